#pragma once
// The note query "票据查询": conditions on the notes and their processings
// by side (the payables side has no endorser, endorsement amount or
// received date, and fewer statuses). OK turns them into the query's
// statement, takes the query's claim (system id + "2401") again, fills
// the register (opening it when none is open) and closes; Cancel only
// closes.
#include "notes/NoteQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace arap {

class frmPjFind : public QDialog {
    Q_OBJECT
public:
    explicit frmPjFind(QWidget* parent = nullptr);

    // Lists, labels and fields of the side; every button hidden.
    void Start();
    // A field left for `next`: its check, refused with the message and the
    // focus kept; the field's button hidden.
    bool LeaveField(QLineEdit* box, QWidget* next);
    // The condition of the fields; false after the refusal was shown.
    bool BuildCondition(NoteQueryCondition& c);
    // "确定".
    void OkClick();

    QComboBox* Combo1 = nullptr;  // kind
    QLineEdit* Edit1 = nullptr;   // unit
    QToolButton* Command1 = nullptr;
    QLineEdit* Edit2 = nullptr;  // endorser
    QToolButton* Command2 = nullptr;
    QComboBox* Combo2 = nullptr;  // accepting bank
    QLineEdit* Edit4 = nullptr;   // number
    QLineEdit* Edit5 = nullptr;
    QLineEdit* Edit6 = nullptr;  // face
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit8 = nullptr;  // endorsement amount
    QLineEdit* Edit9 = nullptr;
    QLineEdit* Edit10 = nullptr;  // sign date
    QLineEdit* Edit11 = nullptr;
    QToolButton* Command3 = nullptr;
    QToolButton* Command4 = nullptr;
    QLineEdit* Edit12 = nullptr;  // expiry
    QLineEdit* Edit13 = nullptr;
    QToolButton* Command5 = nullptr;
    QToolButton* Command6 = nullptr;
    QLineEdit* Edit20 = nullptr;  // department
    QToolButton* cmdDept = nullptr;
    QLineEdit* Edit21 = nullptr;  // person
    QToolButton* cmdPerson = nullptr;
    QLineEdit* edtDate1 = nullptr;  // received
    QLineEdit* edtDate2 = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QLineEdit* edtProcDate1 = nullptr;  // processed
    QLineEdit* edtProcDate2 = nullptr;
    QToolButton* CmdprocDate1 = nullptr;
    QToolButton* CmdprocDate2 = nullptr;
    QComboBox* Combo3 = nullptr;  // status
    QLineEdit* Edit14 = nullptr;  // rate
    QLineEdit* Edit15 = nullptr;
    QLineEdit* Edit16 = nullptr;  // fee
    QLineEdit* Edit17 = nullptr;
    QLineEdit* Edit18 = nullptr;  // interest
    QLineEdit* Edit19 = nullptr;
    QCheckBox* chkBJ = nullptr;
    QLineEdit* txtBJdate = nullptr;
    QSpinBox* UpDown1 = nullptr;
    QPushButton* Command7 = nullptr;  // 确定
    QPushButton* Command8 = nullptr;  // 取消

    QLabel* lblUnit = nullptr;
    QLabel* lblEndorser = nullptr;
    QLabel* lblEndorseAmount = nullptr;
    QLabel* lblReceived = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* buttonOf(const QLineEdit* box) const;
    QLineEdit* boxOf(NoteQueryField field) const;
    void showButtonOf(const QLineEdit* box);
    void statusChosen();
    QString m_sysId;
    bool m_leaving = false;
    QList<QPair<QLineEdit*, QToolButton*>> m_pairs;
    QList<QWidget*> m_receivablesOnly;
};

}  // namespace arap
