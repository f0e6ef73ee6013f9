#pragma once
// The undo of processings: the condition dialog "取消操作条件" (frmCancelTJ)
// and the list "取消操作" (frmCancel) of the processings of one kind that
// can still be undone. "确认" undoes every marked row, latest first as
// listed, each under the locks of its partners; undone rows leave the
// list, refused ones lose their mark. The function's claim (system id +
// "0807") is taken by the command's guard and held until the list closes.
#include "posting/UndoList.h"
#include "shell/clsTask.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QWidget>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace arap {

class BigButtonBar;
class VouchList;
class WindowRegistry;
class frmCancel;

inline const QString kUndoClaim = QStringLiteral("0807");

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

class frmCancel : public QWidget {
    Q_OBJECT
public:
    explicit frmCancel(QWidget* parent = nullptr);
    ~frmCancel() override;

    void Start(TaskClaim claim);
    // Fills the list for the condition (the kind label and partner text
    // shown above it).
    void Fill(const UndoListCondition& c, const QString& kindText, const QString& partnerText);
    void ButtonClick(const QString& key);
    // "确认": every marked row, top to bottom.
    void UndoMarked();
    void toggleMark(int row);

    VouchList& Grid() const { return *m_grid; }
    QAction* button(const QString& key) const { return m_buttons.value(key.toLower()); }
    QLabel* lblType = nullptr;
    QLabel* lbl = nullptr;
    QLabel* lblDw = nullptr;
    QLabel* lblTitle = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    VouchList* m_grid = nullptr;
    QToolBar* Toolbar1 = nullptr;
    BigButtonBar* CTBCtrl1 = nullptr;
    QFrame* m_panel = nullptr;
    QHash<QString, QAction*> m_buttons;
    QString m_sysId;
    QString m_kindText;
    TaskClaim m_claim;
};

// The command's guard: an open list to the front; the login period's
// refusals; the claim; the dialog, modally.
void OpenCancelTJ();

// "frmCancelTJ" (the command system id + "10502").
void RegisterPostingWindows(WindowRegistry& registry);

}  // namespace arap
