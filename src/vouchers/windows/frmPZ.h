#pragma once
// The voucher query: the condition dialog "凭证查询条件" (frmPZ) and the
// list "凭证查询" (frmPZCX1) of the vouchers this side's voucher making
// made, one row per voucher, from which a voucher is viewed, modified,
// deleted or reversed and its documents opened. The dialog's OK takes the
// claim system id + "060104" and hands it to the list, which gives it back
// when it closes.
#include "shell/clsTask.h"
#include "vouchers/VoucherQuery.h"
#include "vouchers/VoucherUndo.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class WindowRegistry;
class frmPZCX1;

inline const QString kVoucherQueryClaim = QStringLiteral("060104");

class frmPZ : public QDialog {
    Q_OBJECT
public:
    static constexpr qint64 kHelpAr = 99350013;
    static constexpr qint64 kHelpAp = 99300013;

    explicit frmPZ(QWidget* parent = nullptr);

    // Help, the voucher types (none: "请先输入凭证类别" and OK disabled),
    // the side's business types and partner caption, the makers, the login
    // date as the "to" date.
    void Start();
    // The conditions of the boxes; false after the refusal was shown.
    bool BuildConditions(VoucherQueryConditions& c);
    // OK: the conditions, the claim, the query into the list (opened when
    // none is), the dialog closed. A failed query keeps the dialog open.
    void OkClick();
    void CancelClick();
    // A box left for `next`: dates and the partner checked, refused with
    // the message and the focus kept.
    bool LeaveField(QLineEdit* box, QWidget* next);

    // The list that "过滤" showed the dialog from.
    QPointer<frmPZCX1> list;

    QComboBox* cmbCType = nullptr;
    QComboBox* cmbPType = nullptr;
    QLineEdit* edtcNum1 = nullptr;
    QLineEdit* edtcNum2 = nullptr;
    QLineEdit* edtDate1 = nullptr;
    QLineEdit* edtDate2 = nullptr;
    QLineEdit* edtPnum1 = nullptr;
    QLineEdit* edtPnum2 = nullptr;
    QLineEdit* edtDw = nullptr;
    QComboBox* cmbPz = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QToolButton* cmdDw = nullptr;
    QLabel* lblDw = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    QToolButton* buttonOf(const QLineEdit* box) const;
    void showButtonOf(const QLineEdit* box);
    bool refuse(QLineEdit* box, const QString& text);
    QString m_sysId;
    bool m_leaving = false;
};

// "frmPZ": the condition dialog, modal (the commands system id + "10304"
// and "106").
void RegisterVoucherQueryWindows(WindowRegistry& registry);

}  // namespace arap
