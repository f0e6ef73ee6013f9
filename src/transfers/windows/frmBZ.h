#pragma once
// "应收冲应收" / "应付冲应付" (frmBZ): the open documents of one partner (the
// source, "转出户") listed with the amounts to move, moved to another
// partner of the side (the target, "转入户") as one merge processing. The
// rules and the move are the sheet's (transfers/BzSheet); the window holds
// the source partner's lock and the function's claim until it closes.
#include "shell/clsTask.h"
#include "transfers/BzSheet.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace arap {

class VouchList;
class WindowRegistry;

inline const QString kBzClaim = QStringLiteral("050504");

class frmBZ : public QDialog {
    Q_OBJECT
public:
    explicit frmBZ(QWidget* parent = nullptr);
    ~frmBZ() override;

    // Captions of the side, currencies, the grid laid out, the login date,
    // kinds 0 and 1 ticked.
    void Start();
    // Takes over the claim the command took; released when the window closes.
    void adoptClaim(const QString& claim);

    void FindClick();      // "过滤"
    void AllClick();       // "全选"
    void NoneClick();      // "全消"
    void OkClick();        // "确定"
    void CurrencyClick();  // a currency chosen
    // Double-click on a list row (as the list counts rows).
    void RowDoubleClick(int row, const QString& field);
    // A field left for `next`: false after the refusal was shown.
    bool LeaveField(QLineEdit* box, QWidget* next);

    const BzSheet& sheet() const { return m_sheet; }
    VouchList& Grid() const { return *SuperGrid1; }
    QString lockedPartner() const { return m_lock.held(); }

    QLineEdit* edtDw1 = nullptr;
    QLineEdit* edtDw2 = nullptr;
    QLineEdit* edtDept = nullptr;
    QLineEdit* edtPsn = nullptr;
    QComboBox* cmdBz = nullptr;
    QLineEdit* edtRate = nullptr;
    QLineEdit* edtDate = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QCheckBox* ChkType[4] = {};
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QPushButton* cmdFind = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdNone = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void layOutGrid();
    void fillGrid();
    void emptyGrid();
    void showTotals();
    bool checkCell(int row, const QString& field, QString& text);
    bool refuse(QWidget* focus, const QString& text, int flags = 48);
    bool showAnswer(const TransferAnswer& a);
    QToolButton* buttonOf(const QObject* box) const;
    void showButtonOf(const QObject* box);
    QString partnerCode(const QString& text) const;
    QDate dateOfField() const;
    void refer(QLineEdit* box);
    void referContract();

    VouchList* SuperGrid1 = nullptr;
    QToolButton* cmdDw1 = nullptr;
    QToolButton* cmdDw2 = nullptr;
    QToolButton* cmdDept = nullptr;
    QToolButton* cmdPsn = nullptr;
    QToolButton* cmdDate = nullptr;
    QToolButton* CmdContractID1 = nullptr;
    QString m_sysId;
    Side m_side = Side::AR;
    BzSheet m_sheet;
    PartnerLock m_lock;
    QString m_lockedText;  // the source field's text at the last list (sLockDw)
    TaskClaim m_claim;
    bool m_listed = false;  // a list was asked for since the window opened
    bool m_leaving = false;
    bool m_closed = false;
};

// "frmBZ", opened modally by 应收冲应收 / 应付冲应付 with the command's claim.
void RegisterTransferWindows(WindowRegistry& registry);

}  // namespace arap
