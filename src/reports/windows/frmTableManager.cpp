/*
 * Runs the report management window: a list of reports with a tool bar to create, open, format,
 * delete and refresh them. List signals and button clicks end in the same private steps, which
 * read the current selection from Zorvzbgl1 at the moment they run, so no copy of it is kept here.
 * Opening splits in two: a standard name goes to the standard report window, and another name must
 * first pass mayOpen, which also prepares the manager's host data. The registration at the end
 * keeps a single window that later requests bring to the front.
 */
#include "reports/windows/frmTableManager.h"

#include "platform/reportmgr/RptDefinitions.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/reportmgr/windows/ZbglFormatEditor.h"
#include "platform/reportmgr/windows/ZbglMaintDialog.h"
#include "platform/reportmgr/windows/Zorvzbgl.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "reports/ReportCallBack.h"
#include "reports/windows/StdDrillWindows.h"
#include "reports/windows/StdReportWindows.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QRegularExpression>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

const ToolBarButton kButtons[] = {{"New", "新建"},    {"Delete", "删除"},  {"", ""},
                                  {"Open", "打开"},   {"Format", "格式"},  {"Refresh", "刷新"},
                                  {"Help", "帮助"},   {"Quit", "退出"}};
// Key, resource id of the picture, the picture shown here, tool tip.
struct Picture {
    const char* key;
    int resource;
    const char* shown;
    const char* tip;
};
// The keys must match those of kButtons, since TBReDraw finds the buttons by them. With an empty
// tip Qt falls back to the button's own text.
const Picture kPictures[] = {{"New", 323, "add", "新建"},        {"Delete", 326, "delete", "删除"},
                             {"Open", 302, "vouch", "打开"},     {"Format", 1132, "column", ""},
                             {"Refresh", 154, "refresh", ""},    {"Help", 396, "help", ""},
                             {"Quit", 1118, "quit", "退出"}};

// Null without globals or when the manager held there is of another type, so callers have to test
// the result.
RptDesk* desk() { return hasGlobals() ? dynamic_cast<RptDesk*>(globals().gRptMgr.get()) : nullptr; }

// The whole number a text starts with; 0 when it starts with none.
int leadingNumber(const QString& text)
{
    // "12abc" gives 12 and "-5" gives -5. Digits too large for an int give 0, which deleteSelected
    // rejects like a missing number.
    static const QRegularExpression number(QStringLiteral("^\\s*([-+]?\\d+)"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The kind of one of the eight standard names, compared exactly.
std::optional<StdReportKind> standardKind(const QString& name)
{
    // The name is resolved and then turned back into its standard spelling. If the two differ, the
    // report counts as an ordinary one, which matters for opening and for the ban on deleting.
    const std::optional<StdReport> r = StdReportOf(name);
    if (!r || StdReportName(r->side, r->kind) != name) return std::nullopt;
    return r->kind;
}

}  // namespace

frmTableManager::frmTableManager(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTableManager"));
    setWindowTitle(QStringLiteral("报表管理"));
    m_sysId = hasGlobals() ? globals().sysId : QStringLiteral("AR");
    const bool ap = m_sysId == QLatin1String("AP");
    // 1. icon and help of the side.
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", ap ? qint64(99300022) : qint64(99350022));
    // Whole-number division gives 435 by 334 pixels. The window is still hidden, so Qt holds the
    // resize event back until it is shown, by which time the CTBCtrl1 used in resizeEvent exists.
    resize(6525 / 15, 5010 / 15);

    // 3. the buttons and their pictures.
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    // Looks the buttons up in m_buttons, so it can only follow the line that fills it.
    TBReDraw();

    // 2. the list on the login's connection and the side.
    Zorvzbgl1 = new Zorvzbgl(this);
    // The connection and side must be set before the first Refresh below, which fills the list
    // from them.
    if (HasCurrentSession()) Zorvzbgl1->SetContext(CurrentSession(), m_sysId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    // 5. the compact bar, styled as the main window's "显示大按钮" says.
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->setObjectName(QStringLiteral("CTBCtrl1"));
    layout->addWidget(CTBCtrl1);
    auto* list = new QVBoxLayout;
    list->setContentsMargins(60 / 15, 4, 60 / 15, 200 / 15);
    list->addWidget(Zorvzbgl1);
    layout->addLayout(list, 1);
    // Connected before the first Refresh, so a selection change raised during it already reaches
    // the handlers; the tool bar and compact bar they use exist by now.
    connect(Zorvzbgl1, &Zorvzbgl::NodeChange, this, &frmTableManager::Zorvzbgl1_NodeChange);
    connect(Zorvzbgl1, &Zorvzbgl::OpenRequest, this, &frmTableManager::Zorvzbgl1_OpenRequest);
    connect(Zorvzbgl1, &Zorvzbgl::MaintRequest, this, &frmTableManager::Zorvzbgl1_MaintRequest);

    // 4. the reports.
    Zorvzbgl1->Refresh();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // 6. nothing to create in or delete yet.
    button(QStringLiteral("New"))->setEnabled(false);
    button(QStringLiteral("Delete"))->setEnabled(false);
    CTBCtrl1->Redraw();
    CTBCtrl1->arrange();
}

frmTableManager::~frmTableManager() = default;

frmTableManager* frmTableManager::openInstance()
{
    return qobject_cast<frmTableManager*>(FindForm(QStringLiteral("frmTableManager")));
}

void frmTableManager::TBReDraw()
{
    for (const Picture& p : kPictures) {
        QAction* a = button(QLatin1String(p.key));
        if (!a) continue;
        a->setToolTip(QString::fromUtf8(p.tip));
        a->setProperty("imageKey", QLatin1String(p.shown));
        // Kept on the action as data only; the icon itself is looked up by the shown name, and a
        // missing picture leaves the old icon in place.
        a->setProperty("resourceId", p.resource);
        const QIcon icon = BigButtonBar::picture(this, QLatin1String(p.shown));
        if (!icon.isNull()) a->setIcon(icon);
    }
}

void frmTableManager::CTBCtrl1_Click(int kind, const QString& key)
{
    // Kinds other than 0 are ignored. A press passes through the same enabled check as a tool bar
    // click.
    if (kind == 0) Toolbar1_ButtonClick(key);
}

void frmTableManager::Zorvzbgl1_NodeChange()
{
    // A new report needs a group to go into, while deleting and opening need a report node. A
    // report node with a group key therefore enables all three.
    button(QStringLiteral("New"))->setEnabled(!Zorvzbgl1->GroupKey().isEmpty());
    const bool report = Zorvzbgl1->NodeKind() == Zorvzbgl::kReportNode;
    button(QStringLiteral("Delete"))->setEnabled(report);
    button(QStringLiteral("Open"))->setEnabled(report);
    if (CTBCtrl1->isVisible()) CTBCtrl1->Redraw();
}

// Opening from the list does not pass through idUsable, which guards only the buttons; here a
// report name is enough.
void frmTableManager::Zorvzbgl1_OpenRequest() { openSelected(); }

void frmTableManager::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // A disabled QAction does not fire by itself, but CTBCtrl1_Click calls this method directly,
    // so the state is tested again. An unknown key finds no button and matches no branch below.
    if (QAction* a = button(k); a && !a->isEnabled()) return;
    if (k == QLatin1String("new")) {
        Zorvzbgl1->NewReport();
    } else if (k == QLatin1String("delete")) {
        deleteSelected();
    } else if (k == QLatin1String("open")) {
        if (idUsable()) openSelected();
    } else if (k == QLatin1String("format")) {
        if (idUsable()) formatSelected();
    } else if (k == QLatin1String("refresh")) {
        Zorvzbgl1->Refresh();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, property("HelpContextID").toLongLong());
    } else if (k == QLatin1String("quit")) {
        close();
    }
}

bool frmTableManager::idUsable() const
{
    const QString id = Zorvzbgl1->ReportID().trimmed();
    bool ok = false;
    // The whole text must be a number above zero: " 12 " passes, while "12a", "0" and an empty id
    // do not. This is stricter than leadingNumber, which would read 12 from "12a".
    const double n = id.toDouble(&ok);
    return !id.isEmpty() && ok && n > 0;
}

bool frmTableManager::mayOpen(const QString& reportName)
{
    RptDesk* d = desk();
    if (!d) return false;
    const Session s = CurrentSession();
    // The host data belongs to the manager and outlives this call, so it is set anew from the
    // current session before each check. Otherwise CheckReport could work with the side or login
    // of an earlier use.
    HostSys& host = d->manager().hostSys();
    host.SetSysID(m_sysId);
    host.SetConnection(s.db);
    host.SetLogin(s.login);
    host.SetHelpPath(hasGlobals() ? globals().helpFile : QString());
    return d->manager().CheckReport(m_sysId, reportName, QString());
}

void frmTableManager::openSelected()
{
    const QString name = Zorvzbgl1->ReportName();
    if (name.isEmpty()) return;
    RptDesk* d = desk();
    if (!d) {
        PlainMsgBox(QStringLiteral("此功能暂未提供。"));
        return;
    }
    // The window types have to be known to the manager before either way of opening below.
    InstallStandardReportWindows(d->manager());
    const QString help = hasGlobals() ? globals().helpFile : QString();
    // A standard name opens the current side's report of its kind.
    if (const std::optional<StdReportKind> kind = standardKind(name)) {
        ShowStandardReport(d->manager(), CurrentSession(), *kind, CurrentStdReportActions(), help);
        return;
    }
    // The check comes first because it also sets up the host data with which the report is then
    // opened.
    if (mayOpen(name)) OpenSysReport(d->manager(), CurrentSession(), name, QString(), help);
}

void frmTableManager::formatSelected()
{
    const QString name = Zorvzbgl1->ReportName();
    if (name.isEmpty() || !mayOpen(name)) return;
    // Created on the first use and reused afterwards; as a child of this window it is destroyed
    // with it.
    if (!m_formatEditor) m_formatEditor = new ZbglFormatEditor(this);
    const Session s = CurrentSession();
    m_formatEditor->Edit(s, name, m_sysId, s.operatorName);
}

void frmTableManager::deleteSelected()
{
    const int id = leadingNumber(Zorvzbgl1->ReportID());
    if (id <= 0) return;
    const QString name = Zorvzbgl1->ReportName();
    const QString caption = QStringLiteral("删除报表");
    // Standard reports are refused before the question is asked, so the user never confirms a
    // deletion that cannot happen.
    if (standardKind(name)) {
        PlainMsgBox(QStringLiteral("报表“") + name + QStringLiteral("”为系统固定报表，不能删除！"), caption,
                    mb::Information);
        return;
    }
    if (PlainMsgBox(QStringLiteral("报表“") + name + QStringLiteral("”删除后将无法恢复！是否继续"), caption,
                    mb::Critical | mb::YesNo)
        != mb::IdYes)
        return;
    // The manager drops the name before the definition is removed from the database, and it stays
    // dropped even if that removal throws.
    if (RptDesk* d = desk()) d->manager().ForgetReport(name);
    const Session s = CurrentSession();
    try {
        if (s.db) rptdefs::Remove(*s.db, id, s.beforeWrite);
    } catch (const std::exception& e) {
        SysMsgBox(ExceptionText(caption, e), mb::Critical);
    }
    // Also reached after a failed removal, so the list is read again and does not depend on the
    // outcome assumed here.
    Zorvzbgl1->Refresh();
}

void frmTableManager::Zorvzbgl1_MaintRequest()
{
    if (Zorvzbgl1->GroupNo() <= 0) return;
    const QString function = QStringLiteral("AS11RP");
    // The claim must succeed before the dialog runs. TaskBegin and TaskEnd are called on separate
    // temporary objects, so the function text is what ties them together and must be the same in
    // both.
    if (!clsTask().TaskBegin(function)) return;
    if (!m_maintDialog) m_maintDialog = new ZbglMaintDialog(this);
    m_maintDialog->Run(CurrentSession(), m_sysId, Zorvzbgl1->GroupKey());
    Zorvzbgl1->Refresh();
    clsTask().TaskEnd(function);
}

void frmTableManager::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The large-button setting is read again on each resize, before the bar is arranged for the
    // new width.
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->arrange();
}

void RegisterReportListWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmTableManager"), [](const WindowRequest& request) {
        // The claim that came with the request is given back at once, whether a window is already
        // open or not; maintenance takes its own claim when it is needed.
        ReleaseWindowClaim(request.claim);
        frmTableManager* w = frmTableManager::openInstance();
        if (!w) {
            w = new frmTableManager();
            // Closing destroys the window, so the next request finds none and builds a new one
            // with a freshly read list.
            w->setAttribute(Qt::WA_DeleteOnClose, true);
            ShowModeless(w);
        }
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
        w->show();
        w->raise();
        w->activateWindow();
        return 1;
    });
}

}  // namespace arap
