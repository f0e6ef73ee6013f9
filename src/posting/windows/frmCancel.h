#pragma once
// The undo of processings: the condition dialog "取消操作条件" (frmCancelTJ)
// and the list "取消操作" (frmCancel) of the processings of one kind that
// can still be undone. "确认" undoes every marked row, latest first as
// listed, each under the locks of its partners; undone rows leave the
// list, refused ones lose their mark. The function's claim (system id +
// "0807") is taken by the command's guard and held until the list closes.
#include "posting/UndoList.h"
#include "shell/clsTask.h"

#include <QHash>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QToolBar;

namespace arap {

class BigButtonBar;
class VouchList;
class WindowRegistry;

inline const QString kUndoClaim = QStringLiteral("0807");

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
