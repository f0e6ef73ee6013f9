#pragma once
// The exchange-difference wizard (汇兑损益, both sides): the first page
// takes the calculation date, the rates by currency or by account and the
// document conditions; "下一步" checks them and builds the run's work
// table; the second page shows the revalued lines by a grouping with their
// marks and totals, and "确定" posts the marked lines. The window holds the
// command's claim until it unloads.
#include "exchange_baddebt/ExchangeDifference.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <QList>
#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace arap {

namespace print {
class PrintControl;
}

class SuperGrid;
class SuperGridView;
class WindowRegistry;

inline constexpr int kHdsyHeightTwips = 4785;

class FrmHdsy : public QDialog {
    Q_OBJECT
public:
    explicit FrmHdsy(QWidget* parent = nullptr);
    ~FrmHdsy() override;

    // The opening: date, classes, layouts, "按币种" and the engine; the
    // window holds the claim until it unloads.
    void Start(TaskClaim claim);

    void Option1_Click(int index);
    void CboVouchName_Click();
    void cmdFilter_Click();
    void cmdAll_Click();
    void cmdNone_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdPrint_Click();
    void Combo1_Click();
    void GridExch_DblClick(int row, int col);
    void Grid_DblClick(int row, int col);
    // A code box left for `next`: false after its refusal was shown.
    bool LeaveField(QWidget* field, QWidget* next);

    int page() const { return m_page; }
    int heightTwips() const;
    bool byAccount() const;
    int style() const { return m_style; }
    SuperGrid& rateGrid() const;
    SuperGrid& resultGrid() const;
    // The condition document of the last "下一步" that passed its checks.
    const QString& lastCondition() const { return m_condition; }
    clsHdsy* engine() const { return m_hdsy.get(); }
    // Unload: the claim goes.
    void unload();

    QLineEdit* Edit1 = nullptr;
    QToolButton* cmdDate = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    SuperGridView* GridExch = nullptr;
    SuperGridView* Grid = nullptr;
    QComboBox* Combo1 = nullptr;
    QFrame* Frame1 = nullptr;
    QComboBox* CboVouchName = nullptr;
    QComboBox* CboVouchType = nullptr;
    QLabel* lblDw = nullptr;
    QLineEdit* txtDwCode1 = nullptr;
    QLineEdit* txtDwCode2 = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QLineEdit* txtVouchDate2 = nullptr;
    QLineEdit* txtVouchID1 = nullptr;
    QLineEdit* txtVouchID2 = nullptr;
    QLineEdit* txtDep = nullptr;
    QLineEdit* txtPsn = nullptr;
    QLineEdit* txtContractType = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QToolButton* cmdDep = nullptr;
    QToolButton* cmdPsn = nullptr;
    QToolButton* cmdContractType = nullptr;
    QToolButton* cmdContractID1 = nullptr;
    QToolButton* cmdContractID2 = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdFilter = nullptr;
    QPushButton* cmdPrev = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // One data line of the result page: its summed amount and direction.
    struct Line {
        Money amount;
        bool debit = true;
    };

    bool CheckConditions();
    HdsyCondition BuildCondition() const;
    bool refuse(QLineEdit* box, const QString& text, int flags, bool select = false);
    void loadRates();
    void layOutRates();
    void layOutResult();
    void showGrouping();
    void showTotals();
    void applyHeight();
    void setPage(int page);
    void checkRate(const QString& text, bool& cancel, int row, int col);
    void referDate(QLineEdit* box);
    QToolButton* buttonOf(const QObject* field) const;
    QString partnerWord() const;
    print::PrintControl& printControl();
    // The grid's columns by meaning, in the layout of the exchange style.
    int selectCol() const { return m_style == 2 ? 16 : 10; }
    int directionCol() const { return m_style == 2 ? 14 : 8; }
    int sumCol() const { return m_style == 2 ? 15 : 9; }
    int accountCol() const { return m_style == 2 ? 7 : 5; }
    int currencyCol() const { return m_style == 2 ? 9 : 7; }

    int m_page = 0;
    int m_style = 1;
    bool m_tall = false;
    bool m_leaving = false;
    bool m_unloaded = false;
    QList<Line> m_lines;  // the result page's data lines, in grid order
    QString m_condition;
    QDate m_date;  // the calculation date of the run
    std::unique_ptr<clsHdsy> m_hdsy;
    std::unique_ptr<print::PrintControl> m_print;
    TaskClaim m_claim;
};

// "FrmHdsy": modal, with the command's claim.
void RegisterExchangeWindows(WindowRegistry& registry);

}  // namespace arap
