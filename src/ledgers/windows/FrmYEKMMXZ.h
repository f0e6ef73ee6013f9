#pragma once
// "单位往来科目明细账": the one detail-ledger window. The ledger conditions
// (or the balance window's drill) write its request and fill its two
// selectors; selecting an entry runs the detail grid's refresh, which fills
// the grid through the detail-ledger engines. From here the user changes
// account, second item or format, stops a running query, opens the voucher
// of a line, goes to the balance table of the same selection, prints the
// ledger or prints it partner by partner.
#include "ledgers/LedgerRequest.h"
#include "ledgers/MultiLedger.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QToolBar;

namespace arap {

class BigButtonBar;
class LedgerSheet;
class ZorvGridSP;
namespace print {
class ReportPrinter;
}

class FrmYEKMMXZ : public QWidget {
    Q_OBJECT
public:
    explicit FrmYEKMMXZ(QWidget* parent = nullptr);
    ~FrmYEKMMXZ() override;

    // The open window, or a new one (deleted when it closes).
    static FrmYEKMMXZ* instance();
    static FrmYEKMMXZ* openInstance();

    // The request the conditions (or a drill) wrote; the engines rewrite
    // its column fields and the window keeps what they wrote.
    LedgerRequest request;
    // Stop request of the running query, read by the fill between blocks.
    bool bStop = true;
    // A refresh of either grid is running: the unload is refused.
    bool refreshing() const { return m_refreshing; }

    void ShowWindow();
    void TBReDraw();
    void Form_Resize();
    void ButtonClick(const QString& key);
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }

    // The handlers of the selectors, the format list and the stop button.
    void CombItemClick();
    void CombItem1Click();
    void ApplyOutFormat();
    void StopClick();
    // The refresh event of the detail grid.
    void RefreshDetail();
    // The refresh event of the multi-column grid.
    void RefreshMulti();
    // The subordinate accounts of the multi-column ledger shown.
    const SubKmList& subKms() const { return m_subKms; }
    // The column query of the detail grid.
    void DetailColumnQuery(int col, bool& shown) const;
    // The double click and "总账": the balance table of the same selection.
    void DrillBalance();
    // The voucher keys of the current row (posted flag, period, sign,
    // number); none on rows without a voucher.
    std::optional<QStringList> VoucherKeys() const;
    // "凭证": the general-ledger voucher of the current row.
    void OpenVoucher();

    // 1 print, 2 preview, 3 output. A grid with an item text is one group
    // of the continuous print. errorFlag comes back with the print
    // routine's answer (0 done).
    void PrnSet(int prntype, LedgerSheet* grid, const QString& itemText, int& errorFlag);
    // "连打": one print job per second-level code.
    void StartConPrint();

    QLabel *LblCaption, *LabSum, *LabPeriod, *LblPeriod, *LabItem, *LabItem1;
    QComboBox *CombItem, *CombItem1, *CombOut;
    ZorvGridSP *zorvGrid1, *ZorvGrid2;
    QWidget* Picture1 = nullptr;
    QWidget* Picture2 = nullptr;
    QPushButton* cmdStop = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    print::ReportPrinter* RTPrn1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setBusy(bool on);
    void showMultiColumn(bool on);
    // The multi-column ledger of the account: its columns, then its build.
    void multiColumnQuery(const QString& account);
    void fillFixedFormats();
    void setHeadPair(int col, const QString& text);
    void setSecondLevelTexts();
    QString partnerWord() const;

    QHash<QString, QAction*> m_buttons;
    SubKmList m_subKms;
    QString m_sysId;
    bool m_refreshing = false;
    bool m_closing = false;
};

// Gives the target list every entry of the source in order, then selects
// the source's text there as choosing it does (its handlers run).
void CopySelector(const QComboBox* from, QComboBox* to);

// Prints the source rows group by group: a group is the run of rows with
// the same text in the key column; rows with an empty key belong to none.
// Each group goes to print(page grid, key + " " + name) on its own page
// grid; a flag other than 0 ends the run, and so does a closing group
// whose key holds "合计". A run-time error is shown (64).
void MXConPrint(const LedgerSheet& source, LedgerSheet& page, int keyCol, const QString& itemName,
                const std::function<int(LedgerSheet& page, const QString& title)>& print);

}  // namespace arap
