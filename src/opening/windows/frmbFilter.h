#pragma once
// "期初余额--查询": the conditions of the opening-balance list. "确认"
// checks the fields, takes the list's claim (system id + "36") again and
// hands the where condition and the amount filter to the list, opening it
// or reloading the open one. The dialog stays loaded while hidden, so the
// list's "过滤" shows the last conditions; the list unloads it.
#include "opening/OpeningList.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class WindowRegistry;

class frmbFilter : public QDialog {
    Q_OBJECT
public:
    explicit frmbFilter(QWidget* parent = nullptr);
    ~frmbFilter() override;

    // Lists, labels and the first kind.
    void Start();
    // The kind's types and the direction list; the type's direction.
    void KindChanged();
    void TypeChanged();
    // The checks of "确认" in their order; false after the refusal.
    bool CheckFields();
    // The fields and held codes as the conditions read them.
    OpeningFilterInput Input() const;
    SqlCondition BuildVouchWhere() const;
    SqlCondition BuildVouchFilter() const;
    virtual void Confirm();
    virtual void CancelClick();
    // The item reference within the account's item class.
    void ReferItemBox();
    // Unloading forgets the held codes.
    void ClearHeld();

    QString heldUnit() const { return m_unit; }
    QString heldDept() const { return m_dept; }
    QString heldItem() const { return m_item; }
    QString heldPerson() const { return m_person; }

    QLabel* lblDw = nullptr;
    QComboBox* CboVouchName = nullptr;
    QComboBox* CboVouchType = nullptr;
    QComboBox* CboTypeCode = nullptr;  // hidden, parallel to CboVouchType
    QComboBox* CboDirection = nullptr;
    QLineEdit* txtKm = nullptr;
    QToolButton* cmdKm = nullptr;
    QComboBox* cboExchName = nullptr;
    QLineEdit* txtDwName = nullptr;
    QToolButton* cmdDwName = nullptr;
    QLineEdit* txtDept = nullptr;
    QToolButton* cmdDept = nullptr;
    QLineEdit* txtPsn = nullptr;
    QToolButton* cmdPsn = nullptr;
    QLineEdit* txtItem = nullptr;
    QToolButton* cmdItem = nullptr;
    QLineEdit* txtVouchCode = nullptr;
    QLineEdit* txtVouchCode1 = nullptr;
    QLineEdit* txtVouchDate = nullptr;
    QToolButton* cmdVouchDate = nullptr;
    QLineEdit* txtVouchDate1 = nullptr;
    QToolButton* cmdVouchDate1 = nullptr;
    QLineEdit* txtWbAmount = nullptr;
    QLineEdit* txtWbAmount1 = nullptr;
    QLineEdit* txtBaseAmount = nullptr;
    QLineEdit* txtBaseAmount1 = nullptr;
    QLineEdit* txtContractType = nullptr;
    QToolButton* cmdContractType = nullptr;
    QLineEdit* txtContractID1 = nullptr;
    QToolButton* cmdContractID1 = nullptr;
    QLineEdit* txtContractID2 = nullptr;
    QToolButton* cmdContractID2 = nullptr;
    QPushButton* cmdSure = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    // The locate dialog's form of the same fields: single values, a blank
    // first kind and type, its own field order.
    frmbFilter(bool locate, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool ap() const;
    const QString& sysId() const { return m_sysId; }

private:
    bool refuse(QLineEdit* box, const QString& text, bool empty = false);
    QToolButton* buttonOf(const QObject* box) const;
    void showButtonOf(const QObject* box);
    void leaveAmount(QLineEdit* box, QWidget* next);
    // The next (step 1) or previous (-1) field of the order, disabled lists
    // skipped.
    void moveFocus(QWidget* from, int step);
    void colourLists();

    QString m_sysId;
    bool m_locate = false;
    QString m_unit, m_dept, m_item, m_person;
    QList<QPair<QLineEdit*, QToolButton*>> m_pairs;
    QList<QWidget*> m_order;
};

// The dialog kept loaded between its showings (made and started at the
// first call), and its unload when the list unloads.
frmbFilter* OpeningFilter();
bool OpeningFilterLoaded();
void UnloadOpeningFilter();

// "frmbFilter" (commands system id + "10106", modal, no claim), the
// list "frmBegin" and the opening cards it opens.
void RegisterOpeningBalanceWindows(WindowRegistry& registry);

}  // namespace arap
