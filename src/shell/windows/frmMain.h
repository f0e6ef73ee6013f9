#pragma once
// The module's own main window. Start-up creates it, shows it and hides it
// at once; it stays hidden until log-off and owns the module's shared
// window-side things: the command tree, the status texts, the timer, the
// menus and the popup menus other windows show. Its unload is the log-off.
#include <QDomDocument>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace arap {

class CommandTree;
class MailComponent;
struct CommandRow;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The command dispatcher: the host's commands and the command tree's.
    Q_INVOKABLE void m_oMenu_OnCommand(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId,
                                       const QString& cCmdLine);
    // Caption, status texts and command tree of the current login.
    void RefreshMainWindow();
    // Enables the command-tree menu item and ticks it when the tree shows.
    void SetMenuState(bool bEnabled);
    // Re-register: log in again without unloading the module.
    void ReRegister();
    // After a change of the accounting model: the menu document is dropped
    // and built again, and the host's form proxy reloads its menu with it
    // (the document it hands back is kept).
    void ReloadMenu();

    // While the remote-transfer mail list is open the window refuses to
    // unload.
    bool mailListOpen() const { return m_mailListOpen; }
    void setMailListOpen(bool open) { m_mailListOpen = open; }

    // The remote transfer's mail component, created by its command, and
    // its events.
    MailComponent* farMail = nullptr;
    void farMail_AfterNewMail(const QString& cFileName);
    void farMail_OnGetFrom(const QString& cFileName);
    void farMail_UnloadMailList();

    CommandTree* m_oMenu = nullptr;
    QWidget* Picture2 = nullptr;
    QWidget* Picture3 = nullptr;
    QWidget* Picture1 = nullptr;
    QStatusBar* sbStatusBar = nullptr;
    QTimer* Timer1 = nullptr;
    QDomDocument gMenuXml;

    QString panelText(int panel) const;     // 1 to 3
    QString panelToolTip(int panel) const;  // 1 to 3
    // The menus of the menu bar, for the host to show in its own.
    QList<QMenu*> menus() const;
    QAction* action(const QString& objectName) const;

    // Popup menus other windows show.
    QMenu* MnuTB = nullptr;
    QMenu* mnuSort1 = nullptr;
    QMenu* mnuSort2 = nullptr;
    QMenu* popKm = nullptr;

signals:
    // The status texts changed (the host mirrors them).
    void statusTextsChanged();
    // The command tree is to be shown or hidden.
    void commandTreeShown(bool shown);
    void statusBarShown(bool shown);
    // The menu XML was built again.
    void menuRebuilt();
    // The window has unloaded: the module is logged off.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void runCommand(const CommandRow& row, const QString& cCmdLine, bool* timerStaysOff);
    void openRemoteTransfer();
    void buildMenus();
    void buildPopups();
    void setPanel(int panel, const QString& text, const QString& toolTip = QString());
    void toggleBigButton();
    void sortActive(int group, bool ascending);
    void showHelpContents();

    QLabel* m_panels[3] = {nullptr, nullptr, nullptr};
    QList<QMenu*> m_menus;
    bool m_mailListOpen = false;
    // The big-button item carries the opposite of the appearance setting.
    bool m_bigButton = true;
};

// The walk of log-off: unloads every module window other than the main
// window; false when one refused (the rest stay open).
bool CloseOtherWindows();
// The main window's timer: once armed by the flow chart, minimises the main
// window when no function window is visible any more.
void MainTimerTick();
// The main window of the session, or none.
frmMain* MainForm();
// Whether the main window's "显示大按钮" carries its check mark; without a
// main window, as the item is at design: ticked.
bool BigButtonTicked();

}  // namespace arap
