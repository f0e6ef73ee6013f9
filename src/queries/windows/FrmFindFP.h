#pragma once
// "发票查询": the conditions of the invoice query. "确  认" checks the codes,
// exchanges the query claims, hands the conditions to the result list and
// closes; "取  消" closes and changes nothing.
#include "queries/InvoiceQuery.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class FrmFindFP : public QDialog {
    Q_OBJECT
public:
    explicit FrmFindFP(QWidget* parent = nullptr);

    // The lists, labels, defaults and states of an opening.
    void Start();
    // The conditions of the controls (after the checks).
    InvoiceConditions conditions() const;
    // "确  认" and "取  消".
    void OkClick();
    void CancelClick();
    // "辅助条件": shows or hides the auxiliary frame.
    void ToggleAuxiliary();
    // The lookup of a reference button (by index) or F2 in its field.
    void ReferClick(int index);
    // The check of a field being left for `next`; false keeps the focus.
    bool LeaveField(QLineEdit* box, QWidget* next);

    QComboBox *CombType, *CombExch, *EdtZD, *EdtSH, *combPzType, *cboChecker, *Combo1, *Combo2, *Combo3;
    QLineEdit *EdtID1, *EdtID2, *edtDate1, *edtDate2, *edtDw, *EdtBM, *EdtYWY, *EdtJE1, *EdtJE2, *EdtYE1, *EdtYE2,
        *Edit1, *EdtPZ1, *Edit2, *Edit3, *Edit5;
    QCheckBox *chkChecked, *chkNoCheck, *ChkWshh, *ChkShH, *chkiMount, *ChkTotal, *ChkPart;
    QPushButton *ComdOK, *ComdCancel, *ComdDef;
    QMap<int, QToolButton*> ComdRef;
    QFrame* Frame2 = nullptr;
    QLabel* lblDw = nullptr;
    QLabel* lblType = nullptr;
    QLabel* lblChecker = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onAp() const;
    int refIndexOf(const QWidget* field) const;
    QLineEdit* fieldOfRef(int index) const;
    void showRefOf(const QWidget* field);
    bool refuse(QLineEdit* box, const QString& text, int flags);
    // The code checks of "确  认", in their order.
    bool checkCodes();
    bool checkCode(QLineEdit* box, bool onOk);
    QString m_sysId;
    bool m_leaving = false;
};

}  // namespace arap
