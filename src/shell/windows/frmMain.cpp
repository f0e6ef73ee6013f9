/*
 * Builds the module's main window with its menus, popups, status panels and command tree, and
 * drives login refresh, re-registration and log-off. Menu items either open a window through a
 * WindowRequest or act on the host's active form, reached through gFrmProxy in the shared globals.
 * RefreshMainWindow brings texts and menu in line with the current login, and ReRegister ends with
 * it after a new login. Closing first unloads the other registered windows, then releases the
 * session and emits unloaded. The window walks compare FormCount before and after each unload to
 * learn whether a window refused.
 */
#include "shell/windows/frmMain.h"

#include "platform/host/CommandTree.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "platform/host/HostReports.h"
#include "shell/Host.h"
#include "shell/Startup.h"
#include "shell/windows/ProductFacade.h"
#include "shell/windows/RelativeDesktop.h"
#include "shell/windows/Appearance.h"
#include "platform/ui/BigButtonBar.h"
#include "shell/MessageBox.h"
#include "platform/mail/MailComponent.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <tuple>

namespace arap {

namespace {

// The object name matters as much as the text: action() and BigButtonTicked find items by it
// later. An empty key leaves the item without a shortcut.
QAction* addItem(QMenu* menu, const QString& objectName, const QString& text, const QKeySequence& key = {})
{
    QAction* a = menu->addAction(text);
    a->setObjectName(objectName);
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
}

}  // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    // Unloaded for good once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    auto* client = new QWidget(this);
    auto* outer = new QVBoxLayout(client);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    Picture1 = new QWidget(client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->hide();
    outer->addWidget(Picture1);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row, 1);
    Picture2 = new QWidget(client);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    // 2640 twips at 15 to the pixel make the tree pane 176 pixels wide.
    Picture2->setFixedWidth(2640 / 15);
    auto* treeLay = new QVBoxLayout(Picture2);
    treeLay->setContentsMargins(0, 0, 0, 0);
    m_oMenu = new CommandTree(Picture2);
    treeLay->addWidget(m_oMenu);
    row->addWidget(Picture2);
    Picture3 = new QWidget(client);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setCursor(Qt::SplitHCursor);
    Picture3->setFixedWidth(4);
    Picture3->hide();
    row->addWidget(Picture3);
    row->addStretch(1);
    setCentralWidget(client);

    sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(sbStatusBar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        // The first panel gets stretch 2 and the other two 1 each, so spare width is shared 2:1:1.
        sbStatusBar->addWidget(m_panels[i], i == 0 ? 2 : 1);
    }
    setStatusBar(sbStatusBar);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer is only prepared here, not started. Once running it calls MainTimerTick every 100
    // ms until that function stops it.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [] { MainTimerTick(); });

    connect(m_oMenu, &CommandTree::OnCommand, this, &frmMain::m_oMenu_OnCommand);

    buildMenus();
    buildPopups();
    // The appearance of the desktop: the big-button item shows the opposite.
    if (hasGlobals()) {
        // ReadAppearance has to run before gBigButton is copied. Without a session m_bigButton
        // keeps its initial true.
        ReadAppearance();
        m_bigButton = globals().gBigButton;
    }
    RegisterForm(this);
}

frmMain::~frmMain() = default;

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    QMenu* sys = bar->addMenu(QStringLiteral("系统(&S)"));
    sys->setObjectName(QStringLiteral("mnuFile"));
    connect(addItem(sys, QStringLiteral("mnuFCXZC"), QStringLiteral("重新注册(&R)")), &QAction::triggered, this,
            &frmMain::ReRegister);
    sys->addSeparator()->setObjectName(QStringLiteral("mnuFCXZCBar"));
    connect(addItem(sys, QStringLiteral("mnuFileExit"), QStringLiteral("退出(&X)")), &QAction::triggered, this,
            [this] { close(); });

    QMenu* tools = bar->addMenu(QStringLiteral("工具(&S)"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    connect(addItem(tools, QStringLiteral("MnuSJSB"), QStringLiteral("记事簿"), QKeySequence(Qt::Key_F11)),
            &QAction::triggered, this, [] {
                WindowRequest r;
                r.name = QStringLiteral("frmNote");
                r.modal = true;
                OpenWindow(r);
            });
    connect(addItem(tools, QStringLiteral("mnuCacl"), QStringLiteral("计算器"), QKeySequence(Qt::Key_F9)),
            &QAction::triggered, this, [] {
                WindowRequest r;
                r.name = QStringLiteral("frmCalculator");
                OpenWindow(r);
            });
    connect(addItem(tools, QStringLiteral("mnuCanlendar"), QStringLiteral("会计日历"), QKeySequence(Qt::Key_F7)),
            &QAction::triggered, this, [] {
                WindowRequest r;
                r.name = QStringLiteral("frmKJYL");
                r.modal = true;
                OpenWindow(r);
            });

    QMenu* win = bar->addMenu(QStringLiteral("窗口(&W)"));
    win->setObjectName(QStringLiteral("mnuWindow"));
    // The arrangements act on the host's work area, offered while a window
    // is open there.
    QList<QAction*> arrangements;
    for (const auto& [name, text, how] :
         {std::tuple{"mnuWindowTileHorizontal", "水平平铺(&H)", FormArrangement::TileHorizontal},
          std::tuple{"mnuWindowTileVertical", "垂直平铺(&V)", FormArrangement::TileVertical},
          std::tuple{"mnuWindowCascade", "层叠(&C)", FormArrangement::Cascade},
          std::tuple{"mnuWindowArrangeIcons", "排列图标(&A)", FormArrangement::ArrangeIcons}}) {
        QAction* a = addItem(win, QString::fromLatin1(name), QString::fromUtf8(text));
        a->setEnabled(false);
        // The lambda captures this plain copy because a structured binding cannot be captured
        // directly before C++20.
        const FormArrangement arrangement = how;
        connect(a, &QAction::triggered, this, [arrangement] {
            if (hasGlobals() && globals().gFrmProxy) globals().gFrmProxy->ArrangeForms(arrangement);
        });
        arrangements << a;
    }
    // The state is worked out each time the menu opens, since host forms come and go without
    // telling this window. The list is captured by value because the local one is gone once
    // buildMenus returns.
    connect(win, &QMenu::aboutToShow, this, [arrangements] {
        const bool any = hasGlobals() && globals().gFrmProxy && globals().gFrmProxy->HasForms();
        for (QAction* a : arrangements) a->setEnabled(any);
    });
    win->addSeparator();
    QAction* wTool = addItem(win, QStringLiteral("mnuWTool"), QStringLiteral("显示状态栏"));
    wTool->setCheckable(true);
    // Ticked before the connect below, so setting the initial state does not emit statusBarShown.
    // The tree item further down keeps the same order to avoid an early ShowCommandTree.
    wTool->setChecked(true);
    connect(wTool, &QAction::toggled, this, [this](bool on) {
        sbStatusBar->setVisible(on);
        emit statusBarShown(on);
    });
    QAction* tree = addItem(win, QStringLiteral("mnuTree"), QStringLiteral("显示命令窗口"), QKeySequence(Qt::Key_F12));
    tree->setCheckable(true);
    tree->setChecked(true);
    connect(tree, &QAction::toggled, this, [](bool on) { ShowCommandTree(on); });
    QAction* big = addItem(win, QStringLiteral("mnuBigButton"), QStringLiteral("显示大按钮"));
    big->setCheckable(true);
    big->setChecked(true);
    // Connected to triggered, not toggled: a user's click reaches toggleBigButton, while the
    // setChecked in RefreshMainWindow does not. With toggled, each refresh that changed the tick
    // would also alter the active window's tool bar.
    connect(big, &QAction::triggered, this, &frmMain::toggleBigButton);

    QMenu* help = bar->addMenu(QStringLiteral("帮助(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(addItem(help, QStringLiteral("mnuHelpContents"), QStringLiteral("系统帮助")), &QAction::triggered, this,
            &frmMain::showHelpContents);
    connect(addItem(help, QStringLiteral("mnuHelpWWW"), QStringLiteral("网上Orvelle")), &QAction::triggered, this, [] {
        WindowRequest r;
        r.name = QStringLiteral("frmBrowser");
        OpenWindow(r);
    });
    connect(addItem(help, QStringLiteral("mnuHelpAbout"), QStringLiteral("关于Orvelle...")), &QAction::triggered, this,
            [] {
                WindowRequest r;
                r.name = QStringLiteral("frmAbout");
                r.modal = true;
                OpenWindow(r);
            });
    m_menus = {sys, tools, win, help};
}

void frmMain::buildPopups()
{
    MnuTB = new QMenu(this);
    MnuTB->setObjectName(QStringLiteral("MnuTB"));
    MnuTB->addAction(QStringLiteral("按钮…"));
    MnuTB->addSeparator();
    QAction* label = MnuTB->addAction(QStringLiteral("文字标签"));
    label->setCheckable(true);

    // The two sort popups differ only in the group number, which is passed on to sortActive
    // together with the direction, true for ascending.
    for (int group = 1; group <= 2; ++group) {
        QMenu* m = new QMenu(QStringLiteral("排序"), this);
        m->setObjectName(QStringLiteral("mnuSort%1").arg(group));
        connect(m->addAction(QStringLiteral("升序")), &QAction::triggered, this, [this, group] { sortActive(group, true); });
        connect(m->addAction(QStringLiteral("降序")), &QAction::triggered, this, [this, group] { sortActive(group, false); });
        (group == 1 ? mnuSort1 : mnuSort2) = m;
    }

    popKm = new QMenu(this);
    popKm->setObjectName(QStringLiteral("popKm"));
    // The settings pages enable them together with their own add and
    // delete buttons; they act on the active window's page.
    for (const auto& [name, text, key] : {std::tuple{"mnuKmAdd", "增加", "add"}, std::tuple{"mnuKmDel", "删除", "delete"}}) {
        QAction* a = addItem(popKm, QString::fromLatin1(name), QString::fromUtf8(text));
        a->setEnabled(false);
        const QString button = QString::fromLatin1(key);
        // The active form is looked up at the click, not when the popup is built. The slot is
        // called by name with "add" or "delete", so a page must declare
        // Toolbar1_ButtonClick(QString) as invokable to take part.
        connect(a, &QAction::triggered, this, [button] {
            if (!hasGlobals() || !globals().gFrmProxy) return;
            if (QWidget* active = globals().gFrmProxy->GetActiveForm())
                QMetaObject::invokeMethod(active, "Toolbar1_ButtonClick", Q_ARG(QString, button));
        });
    }
}

QList<QMenu*> frmMain::menus() const { return m_menus; }

// Gives null for an unknown name. Callers in this class use the result unchecked, so the names set
// in buildMenus must stay in step with the ones they ask for.
QAction* frmMain::action(const QString& objectName) const { return findChild<QAction*>(objectName); }

// Panels count from 1 while the array counts from 0: panel 3 reads m_panels[2]. Numbers outside 1
// to 3 give an empty text.
QString frmMain::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

QString frmMain::panelToolTip(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->toolTip() : QString();
}

// The panel must be 1 to 3, as the index is used directly. Leaving out the tool tip clears the one
// set before.
void frmMain::setPanel(int panel, const QString& text, const QString& toolTip)
{
    m_panels[panel - 1]->setText(text);
    m_panels[panel - 1]->setToolTip(toolTip);
}

void frmMain::SetMenuState(bool bEnabled)
{
    QAction* tree = action(QStringLiteral("mnuTree"));
    tree->setEnabled(bEnabled);
    // Signals are blocked while the tick is brought in line with the tree. Otherwise toggled would
    // call ShowCommandTree and turn a mere display update into a command.
    const QSignalBlocker quiet(tree);
    tree->setChecked(IsTreeShown());
}

// Calls sort(int, bool) on the host's active form by name, so the form's class need not be known
// here but must expose that exact signature to the meta-object system. Nothing happens without a
// proxy or an active form.
void frmMain::sortActive(int group, bool ascending)
{
    if (!hasGlobals() || !globals().gFrmProxy) return;
    if (QWidget* active = globals().gFrmProxy->GetActiveForm())
        QMetaObject::invokeMethod(active, "sort", Q_ARG(int, group), Q_ARG(bool, ascending));
}

void frmMain::toggleBigButton()
{
    // Every step leaves a window without such a tool bar alone.
    const bool big = action(QStringLiteral("mnuBigButton"))->isChecked();
    if (!hasGlobals() || !globals().gFrmProxy) return;
    QWidget* active = globals().gFrmProxy->GetActiveForm();
    if (!active) return;
    auto* bar = active->findChild<BigButtonBar*>(QStringLiteral("CTBCtrl1"));
    if (!bar) return;
    // The bar takes its new state before Form_Resize runs, so the form lays itself out around the
    // changed bar.
    bar->followBigButtonItem(big);
    QMetaObject::invokeMethod(active, "Form_Resize");
}

void frmMain::showHelpContents()
{
    const QString file = hasGlobals() ? globals().helpFile : QString();
    QWidget* active = hasGlobals() && globals().gFrmProxy ? globals().gFrmProxy->GetActiveForm() : nullptr;
    // A form can offer its help topic through the property HelpContextID. With no active form or
    // no such property the context is 0.
    const QVariant context = active ? active->property("HelpContextID") : QVariant();
    ShowHelp(active, file, context.isValid() ? context.toLongLong() : 0);
}

// Needs a session, since globals() is used without a check. The order counts: texts and menu are
// complete before the two signals at the end, so listeners can read panelText and gMenuXml at
// once.
void frmMain::RefreshMainWindow()
{
    Globals& g = globals();
    setWindowTitle(QStringLiteral("Pelo-") + g.appTitle);
    action(QStringLiteral("mnuHelpContents"))->setText(QStringLiteral("Orvelle") + g.appTitle + QStringLiteral("帮助"));
    action(QStringLiteral("mnuHelpAbout"))->setText(QStringLiteral("关于 OrvellePelo-中小企业管理软件"));

    const auto info = sessionSysInfo(g);
    Login* login = g.gLogin.get();
    // Without system information the three panels keep the texts they had.
    if (info) {
        setPanel(1, QStringLiteral("账套：[") + info->AccId() + QStringLiteral("]") + info->AccName(), QStringLiteral("账套"));
        QString op = QStringLiteral("操作员：") + info->OperatorName();
        if (login && login->IsSupervisor()) op += QStringLiteral("(账套主管)");
        setPanel(2, op);
        setPanel(3, QStringLiteral("业务日期：") + info->LoginDate().toString(QStringLiteral("yyyy/MM/dd")));
    }
    if (login) {
        // InitMenu works on the tree and its pane, and the document it returns is kept in gMenuXml
        // for later use.
        gMenuXml = InitMenu(*login, m_oMenu, Picture2);
        QVariant a, b, c;
        login->HandOverDate(QDate::currentDate(), a, b, c);
        if (info) login->SetDataRightSwitches(info->DataRightSwitchText());
    }
    // The item names the opposite of the setting: with m_bigButton true it is unticked.
    action(QStringLiteral("mnuBigButton"))->setChecked(!m_bigButton);
    // The separator is hidden along with the item when gPortal is set, so no stray line is left
    // above the exit item.
    action(QStringLiteral("mnuFCXZC"))->setVisible(!g.gPortal);
    action(QStringLiteral("mnuFCXZCBar"))->setVisible(!g.gPortal);
    emit statusTextsChanged();
    emit menuRebuilt();
}

void frmMain::ReloadMenu()
{
    Globals& g = globals();
    // Checked before the document is dropped, so without a login the present menu stays as it is.
    if (!g.gLogin) return;
    gMenuXml = QDomDocument();
    gMenuXml = InitMenu(*g.gLogin, m_oMenu, Picture2);
    if (g.gFrmProxy) gMenuXml = g.gFrmProxy->ReloadMenu(g.sysId, gMenuXml);
}

// Works in three stages, each of which can end it: unload the function windows, log in again, then
// rebuild what depends on the login. A window that refuses or a cancelled login returns before
// InitSystem, though windows unloaded by then stay closed.
void frmMain::ReRegister()
{
    Globals& g = globals();
    // 1. Every function window goes; the shell's own windows stay.
    QList<QPointer<QWidget>> walk;
    // The walk uses a copy because unloading changes the registry. The guarded pointers turn null
    // when a window is destroyed along with an earlier one, and the check in the loop skips those.
    for (QWidget* w : Forms()) walk << w;
    for (const QPointer<QWidget>& w : walk) {
        if (!w || !IsOpenForm(w)) continue;
        const QString n = w->objectName().toLower();
        if (n == QLatin1String("frmmain") || n == QLatin1String("frmbackground") || n == QLatin1String("frmflow")
            || n == QLatin1String("frmfloat"))
            continue;
        const int before = FormCount();
        UnloadForm(w);
        // An unchanged count means the window refused to unload, and re-registering is given up
        // before any login is tried.
        if (FormCount() == before) return;
    }
    if (!g.gLogin) return;
    // 2. Log in again until it succeeds or the user gives up.
    const auto info = sessionSysInfo(g);
    const QString side = info ? info->SysID() : g.sysId;
    // The loop ends on success, or quietly on a cancel or when no error is recorded. Any other
    // error is shown in a message box, and the login is then tried again.
    while (!g.gLogin->LogIn(side, QString(), QString(), QString(), QString(), QString(), QString(), QString())) {
        const int err = g.gLogin->LastErrorNumber();
        if (err == loginerr::Cancelled || err == loginerr::None) {
            g.gLogin->ClearError();
            return;
        }
        SysMsgBox(g.gLogin->LastErrorText(), mb::Critical);
    }
    // 3. The login-time objects of the new login; without them the module
    // cannot go on and logs off.
    QString reason;
    // An empty reason means no message is shown here before closing. The close goes through
    // closeEvent, so it takes the same path as a normal log-off.
    if (!InitSystem(g, &reason)) {
        if (!reason.isEmpty()) SysMsgBox(reason, mb::Critical);
        close();
        return;
    }
    if (g.gRptMgr) {
        const QStringList reports = g.gRptMgr->openReports();
        // The names are a copy, so closing a report does not shift the indexes still to come. The
        // walk runs from the last entry to the first.
        for (qsizetype i = reports.size() - 1; i >= 0; --i) g.gRptMgr->closeReport(reports.at(i));
    }
    RefreshMainWindow();
}

// The other windows are unloaded before the mail list flag is looked at, so an open mail list
// stops the log-off after they have gone. The session is released only once nothing objects.
// gMainForm is cleared before unloaded is emitted, so listeners get null from MainForm().
void frmMain::closeEvent(QCloseEvent* event)
{
    // Query-unload: every other window first; any refusal, or the mail list
    // still open, keeps the module running.
    if (!CloseOtherWindows() || m_mailListOpen) {
        event->ignore();
        return;
    }
    if (hasGlobals()) {
        ReleaseSession(globals());
        globals().gMainForm.clear();
    }
    event->accept();
    emit unloaded();
}

// Each window is judged by the form count around its unload. With 5 forms open, 4 afterwards is a
// normal close, 5 is a refusal that ends the walk with false, and 3 means another window went too,
// so the walk starts again from a fresh list. Each restart follows a drop of at least two forms.
bool CloseOtherWindows()
{
    bool again = true;
    while (again) {
        again = false;
        QList<QPointer<QWidget>> walk;
        for (QWidget* w : Forms()) walk << w;
        for (const QPointer<QWidget>& w : walk) {
            if (!w || !IsOpenForm(w)) continue;
            if (w->objectName().compare(QLatin1String("frmmain"), Qt::CaseInsensitive) == 0) continue;
            const int before = FormCount();
            UnloadForm(w);
            const int after = FormCount();
            if (after >= before) return false;  // the window refused
            if (before - after > 1) {           // it closed others with it
                again = true;
                break;
            }
        }
    }
    return true;
}

// Opens the modal window frmRemoteTJ with the mail's file name as its cDBName. EndNewMail is
// called here only if that window is not provided.
void frmMain::farMail_AfterNewMail(const QString& cFileName)
{
    WindowRequest r;
    r.name = QStringLiteral("frmRemoteTJ");
    r.modal = true;
    r.members.insert(QStringLiteral("cDBName"), cFileName);
    // A mail never stays waiting for a window that is not there.
    if (OpenWindow(r) == kWindowNotProvided && farMail) farMail->EndNewMail(true);
}

// Unlike the window for new mail, this one is not requested as modal. EndGetFrom is called here
// only if frmRmtLst is not provided.
void frmMain::farMail_OnGetFrom(const QString& cFileName)
{
    WindowRequest r;
    r.name = QStringLiteral("frmRmtLst");
    r.members.insert(QStringLiteral("cDBName"), cFileName);
    r.members.insert(QStringLiteral("bImport"), true);
    r.members.insert(QStringLiteral("FillGrid"), true);
    if (OpenWindow(r) == kWindowNotProvided && farMail) farMail->EndGetFrom(true);
}

void frmMain::farMail_UnloadMailList()
{
    // deleteLater keeps the component alive until control is back in the event loop, so this may
    // run from one of its own signals. Clearing m_mailListOpen lets closeEvent go through again.
    if (farMail) farMail->deleteLater();
    farMail = nullptr;
    m_mailListOpen = false;
}

// Null without a session, after closeEvent has cleared gMainForm, or if the form held there is of
// another class. Callers have to check.
frmMain* MainForm() { return hasGlobals() ? qobject_cast<frmMain*>(globals().gMainForm.data()) : nullptr; }

bool BigButtonTicked()
{
    frmMain* main = MainForm();
    const QAction* item = main ? main->findChild<QAction*>(QStringLiteral("mnuBigButton")) : nullptr;
    return item ? item->isChecked() : true;
}

// Does nothing until gFlowStarted is set. One other form that is visible and not minimised is
// enough to return with the timer still running, so the check repeats at the next tick. Once the
// main window has been minimised, both timer and flag are reset, which makes this happen once per
// arming.
void MainTimerTick()
{
    if (!hasGlobals() || !globals().gFlowStarted) return;
    frmMain* main = MainForm();
    if (!main) return;
    for (QWidget* w : Forms()) {
        const QString n = w->objectName().toLower();
        if (n == QLatin1String("frmmain") || n == QLatin1String("frmflow") || n == QLatin1String("frmfloat")) continue;
        if (w->isVisible() && !w->isMinimized()) return;
    }
    if (main->isMinimized()) return;
    // The minimised flag is added to the present state, so a maximised window comes back maximised
    // when restored.
    main->setWindowState(main->windowState() | Qt::WindowMinimized);
    main->Timer1->stop();
    globals().gFlowStarted = false;
}

}  // namespace arap
