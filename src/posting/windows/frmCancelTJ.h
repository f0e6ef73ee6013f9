#pragma once
// The condition dialog "取消操作条件" of the undo of processings; it fills
// the list frmCancel it was shown from, or opens one handed the claim.
#include "posting/UndoList.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace arap {

class frmCancel;

class frmCancelTJ : public QDialog {
    Q_OBJECT
public:
    explicit frmCancelTJ(QWidget* parent = nullptr);

    // Kinds of the side, help, icon; every reference button hidden.
    void Start();
    // The condition of the entries; false after the refusal was shown.
    bool BuildCondition(UndoListCondition& c);
    // "确定": the condition into the open list (or a new one, handed the
    // claim), the dialog closed.
    void OkClick();
    // "退出": with no list open the command's claim goes back.
    void ExitClick();
    // A field left for `next`: the lookup, refused with the message and
    // the focus kept.
    bool LeaveField(QLineEdit* box, QWidget* next);

    // The list that "查询" showed the dialog from; null from the command.
    QPointer<frmCancel> list;
    // The claim the command took, handed to the list the dialog opens.
    TaskClaim claim;

    QComboBox* cmbType = nullptr;
    QLineEdit* edtDw = nullptr;
    QLineEdit* edtDept = nullptr;
    QLineEdit* edtPsn = nullptr;
    QLineEdit* edtDate1 = nullptr;
    QLineEdit* edtDate2 = nullptr;
    QLineEdit* edtAmount1 = nullptr;
    QLineEdit* edtAmount2 = nullptr;
    QToolButton* cmdDw = nullptr;
    QToolButton* cmdDept = nullptr;
    QToolButton* cmdPsn = nullptr;
    QToolButton* cmdDate1 = nullptr;
    QToolButton* cmdDate2 = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* buttonOf(const QLineEdit* box) const;
    void showButtonOf(const QLineEdit* box);
    QString m_sysId;
    bool m_leaving = false;
};

}  // namespace arap
