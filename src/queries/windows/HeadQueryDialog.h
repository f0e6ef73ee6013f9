#pragma once
// The frame the document query ("应收单查询"/"应付单查询") and the receipt and
// payment query ("收付款单查询") share: the document type, currency, number,
// amount, date, voucher, partner, department, person, payment-term or
// settle-style fields, the operator lists, the sixteen user-defined head
// items with their lookups, the verification and audit boxes, the rule
// that shows a field's reference button only while it has the focus, and
// the hand-over to the result list.
#include "queries/DocumentQuery.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class WindowRegistry;

class HeadQueryDialog : public QDialog {
    Q_OBJECT
public:
    // The fields' lookups and checks: a key of the reference buttons
    // ("Date1", "Date2", "DW", "FK", "BM", "YWY", "Head1"…) or "".
    QString refKeyOf(const QWidget* field) const;
    // Hides every reference button; shows the one of the key.
    virtual void HideRefButtons();
    void ShowRefButton(const QString& key);
    // The lookup of a key (its button, or F2 in its field).
    virtual void ReferClick(const QString& key);
    // The check of a field being left for `next`; false keeps the focus.
    bool LeaveField(QLineEdit* box, QWidget* next);
    void CancelClick() { reject(); }
    virtual void OkClick() = 0;
    // Closes up the rows when the window would be taller than `available`
    // pixels (the receipt query on a 800-pixel screen lost its buttons).
    void fitHeight(int available);

    QComboBox *Combtype, *CombExch, *combPzType, *EdtCZY, *EdtSHR;
    QLineEdit *EdtDj1, *EdtDj2, *EdtJe1, *EdtJe2, *EdtYe1, *EdtYe2, *edtDate1, *edtDate2, *EdtPZ1, *edtDw, *EdtBM, *EdtYWY,
        *EdtFK;
    QMap<int, QLineEdit*> EdtHead;
    QMap<int, QLabel*> labHead;
    QMap<QString, QToolButton*> RefButtons;  // by key
    QCheckBox *chkiMount, *ChkShH, *ChkWshh, *chkNoCheck, *chkChecked;
    QPushButton *OkButton, *CancelButton;
    QLabel* lblDw = nullptr;

protected:
    explicit HeadQueryDialog(const QString& okName, const QString& cancelName, QWidget* parent = nullptr);
    bool onAp() const { return m_sysId == QLatin1String("AP"); }
    // The partner word of the refusals: "客户" or "供应商".
    QString partnerWord() const;
    // The load steps both share: icon, help id, the type list of the
    // class and flag, currencies, voucher signs, the operator lists (the
    // extra lists too), the item captions, the first type chosen.
    void startCommon(qint64 helpId, const QString& typeClass, const QString& typeFlag, const QList<QComboBox*>& moreOperators);
    // The common grid rows; the window adds its own.
    QGridLayout* m_grid = nullptr;
    QGridLayout* m_items = nullptr;
    // Fields whose codes are checked on leaving (FrmFindDJ), and whether the
    // payment-term or settle-style field looks up settle styles.
    bool m_checkCodesOnLeave = true;
    bool m_settleStyles = false;
    // The Enter chain, and the controls from which Enter goes back to its
    // first field.
    QList<QWidget*> m_chain;
    QList<QWidget*> m_enterHome;
    // Checks a code field through its PubSvc lookup (refusal shown, focus
    // back in the field); true when empty or found.
    bool checkCode(QLineEdit* box);
    bool refuse(QWidget* box, const QString& text, int flags);
    // The checks of leaving a field, whatever takes the focus.
    bool checkOnLeaving(QLineEdit* box, QWidget* next);
    // The conditions both windows read alike.
    void readCommon(HeadConditions& c) const;
    // The claims of the three queries released, this one's taken and the
    // list filled; false (OK enabled again) when the claim was refused.
    bool handToList(int indxfrm, const QueryCondition& condition);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Extra F2 handling of a window (true when done).
    virtual bool f2(QWidget*) { return false; }
    // Focus in and out of the window's own fields (contract fields).
    virtual bool focusIn(QWidget*) { return false; }
    virtual void focusOut(QWidget*, QWidget*) {}
    QString m_sysId;

private:
    bool m_leaving = false;
};

// "FrmFindDJ" and "FrmFindJSD": each opening a fresh, modal window.
void RegisterConditionWindows(WindowRegistry& registry);

}  // namespace arap
