// The command dispatcher of the main window: whether a command may run now,
// the refusal while the year is carried forward, the function's guard and
// claim, and its first window through the window openers.
#include "platform/docsvc/DocKinds.h"
#include "platform/db/Db.h"
#include "platform/mail/MailComponent.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/suite/VoucherTemplate.h"
#include "shell/CommandTable.h"
#include "shell/CurrentSession.h"
#include "shell/TempLocalDb.h"
#include "shell/FunctionGuards.h"
#include "shell/Globals.h"
#include "shell/Host.h"
#include "shell/Machine.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/RelativeDesktop.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/tavoMod.h"

#include <QApplication>
#include <QTimer>

namespace arap {

namespace {

// Remote use stays off until the site is named in the options.
const QString kRemoteOff = QStringLiteral(
    "此项功能未启用！\n请在 设置 ▸ 选项 的“常规”页勾选“是否远程使用”，填写两位数字的“远程标志号”（本站点号）并保存，"
    "再进入远程应用。");

// Fails while a modal window of the module is open: one the module runs
// through ShowModal, or one the application shows modally on its behalf.
bool CanOpenFunction()
{
    if (ModalForm()) return false;
    for (QWidget* w = QApplication::activeModalWidget(); w; w = w->parentWidget())
        if (IsOpenForm(w)) return false;
    return true;
}

// The pages of the settings window, each behind its own claim, in the order
// they are tried.
bool openInitialSettings(WindowRequest r)
{
    Globals& g = globals();
    const auto info = sessionSysInfo(g);
    struct Page {
        const char* claim;
        const char* page;
        bool receivablesOnly;
    };
    static const Page pages[] = {
        {"0401", "ywkm", false}, {"0405", "SetBad", true}, {"0403", "SetZl", false}, {"0404", "SetAlarm", false}};
    clsTask task;
    QString granted;
    QString page;
    for (const Page& p : pages) {
        if (p.receivablesOnly && g.side() != Side::AR) continue;
        const QString claim = g.sysId + QLatin1String(p.claim);
        if (task.TaskBegin(claim, nullptr, false)) {
            granted = claim;
            page = QLatin1String(p.page);
            break;
        }
    }
    if (granted.isEmpty()) {
        const QString claim = g.sysId + QStringLiteral("0301");
        if ((info && info->SysAppStyle()) || !task.TaskBegin(claim, nullptr, false)) {
            SysMsgBox(QStringLiteral("您没有执行[初始设置]的权利！"), mb::Exclamation);
            return false;
        }
        granted = claim;
        page = QStringLiteral("SetDj");
    }
    // The window owns the claim from here on; NodeClick shows the page.
    r.claim = granted;
    r.members.insert(QStringLiteral("NodeClick"), page);
    OpenWindow(r);
    return true;
}

// The options are read at each use: another user's saved change counts
// from this command on, in the session's posting date basis and in the
// login's data-rights switches alike.
void RefreshOptions(Globals& g)
{
    const auto info = sessionSysInfo(g);
    if (!info || !info->RefreshOptions()) return;
    if (g.gLogin) g.gLogin->SetDataRightSwitches(info->DataRightSwitchText());
}

}  // namespace

void frmMain::m_oMenu_OnCommand(const QString& cMenuId, const QString& cMenuName, const QString& cAuthId,
                                const QString& cCmdLine)
{
    (void)cMenuName;
    (void)cAuthId;
    Globals& g = globals();
    if (!HasFreeResources(15)) {
        PlainMsgBox(QStringLiteral("系统资源不足,请退出不用的程序或功能后再试"), QString(), mb::Exclamation);
        return;
    }
    if (!CanOpenFunction()) {
        SysMsgBox(QStringLiteral("有其他未确认的功能,请先确认后再试"), mb::Exclamation);
        return;
    }
    Timer1->stop();
    if (g.gPortal) setWindowState(windowState() | Qt::WindowMaximized);
    RefreshOptions(g);

    bool timerStaysOff = false;
    if (const CommandRow* row = FindCommand(cMenuId)) {
        if (row->yearCheck && g.gYearClosed) {
            SysMsgBox(QStringLiteral("本年度数据已结转下年，不能进入此功能。"), mb::Information);
            timerStaysOff = true;
        } else if (const QString refusal = g.gLogin ? CommandRightRefusal(*g.gLogin, row->id) : QString();
                   !refusal.isEmpty()) {
            // The command tree offers only what the user may run; a command
            // reaching us from elsewhere is held to the same rights.
            SysMsgBox(refusal, mb::Information);
        } else {
            runCommand(*row, cCmdLine, &timerStaysOff);
        }
    }
    if (g.gPortal && !timerStaysOff) Timer1->start();
}

void frmMain::runCommand(const CommandRow& row, const QString& cCmdLine, bool* timerStaysOff)
{
    Globals& g = globals();
    const QString claim = CommandClaim(row, g.sysId);
    WindowRequest r;
    r.name = CommandWindow(row, g.sysId);
    r.modal = row.modal;
    r.members = row.members;
    r.cmdLine = cCmdLine;
    clsTask task;

    switch (row.action) {
    case CommandAction::Window:
        if (!claim.isEmpty()) {
            if (!task.TaskBegin(claim)) return;
            r.claim = claim;
        }
        OpenWindow(r);
        return;

    case CommandAction::ClaimedEditor:
        if (!task.TaskBegin(claim)) return;
        OpenWindow(r);
        task.TaskEnd(claim);
        // The bill design may have changed the rule colours.
        if (r.name == kBillDesignWindow && g.gVouchTpl && g.gDb.Conn)
            g.gVouchTpl->GetRuleColor(*g.gDb.Conn, g.gRuleColor1, g.gRuleColor2);
        return;

    case CommandAction::InitialSettings:
        openInitialSettings(r);
        return;

    case CommandAction::Options:
        OpenOptions();
        return;

    case CommandAction::ReceiptEntry: {
        if (!task.TaskBegin(claim)) return;
        const bool ap = g.side() == Side::AP;
        r.claim = claim;
        const QString type = ownReceiptType(ap ? Side::AP : Side::AR);
        r.members.insert(QStringLiteral("sCardNum"), docKind(type)->card.number(sideText(g.side())));
        r.members.insert(QStringLiteral("iVoucherState"), 0);
        r.members.insert(QStringLiteral("cVouchType"), type);
        const QStringList fields = cCmdLine.split(QLatin1Char('\t'));
        if (fields.size() >= 2) r.members.insert(QStringLiteral("LinkID"), fields.at(1));
        OpenWindow(r);
        return;
    }

    case CommandAction::BadDebtProvision:
        OpenBadDebtProvision();
        return;
    case CommandAction::BadDebtOccurrence:
        OpenBadDebtOccurrence();
        return;
    case CommandAction::BadDebtRecovery:
        OpenBadDebtRecovery();
        return;
    case CommandAction::BadDebtQuery:
        OpenBadDebtQuery();
        return;

    case CommandAction::MonthEnd:
        if (!task.TaskBegin(claim)) {
            *timerStaysOff = true;
            return;
        }
        r.claim = claim;
        OpenWindow(r);
        return;

    case CommandAction::CancelClosing:
        if (!task.TaskBegin(claim)) {
            *timerStaysOff = true;
            return;
        }
        OpenCancelClosing();
        return;

    case CommandAction::Reconciliation: {
        const auto info = sessionSysInfo(g);
        if (info && info->StartDate(QStringLiteral("GL")).isValid()) {
            OpenWindow(r);
        } else {
            SysMsgBox(QStringLiteral("总账系统尚未启用，不能执行此功能！"), mb::Information);
        }
        return;
    }

    case CommandAction::RemoteTransfer:
        openRemoteTransfer();
        return;

    case CommandAction::TreeSwitch:
        ShowCommandTree(!IsTreeShown());
        return;
    }
}

void frmMain::openRemoteTransfer()
{
    Globals& g = globals();
    const auto info = sessionSysInfo(g);
    // The site is the mailbox's folder name: one or two digits.
    if (!info || info->RemoteID().trimmed().isEmpty() || !IsSiteId(info->RemoteID().trimmed())) {
        PlainMsgBox(kRemoteOff, QString(), mb::Information);
        return;
    }
    if (farMail) return;
    // The main window now refuses to unload until the mail list closes.
    m_mailListOpen = true;
    farMail = new MailComponent(this);
    connect(farMail, &MailComponent::AfterNewMail, this, &frmMain::farMail_AfterNewMail);
    connect(farMail, &MailComponent::OnGetFrom, this, &frmMain::farMail_OnGetFrom);
    connect(farMail, &MailComponent::UnloadMailList, this, &frmMain::farMail_UnloadMailList);
    farMail->SetMachineInfo(GetMachineName());
    farMail->SetSysID(g.sysId);
    const QString dataDir = CurrentSession().dataDir;
    const auto settings = OpenUserSettings();
    const QString root = settings->value(QStringLiteral("Options/RemoteMailbox")).toString().trimmed();
    const QString key = settings->value(QStringLiteral("Options/RemoteKey")).toString().trimmed();
    farMail->SetSite(info->RemoteID().trimmed());
    farMail->SetRoot(root.isEmpty() ? Mailbox::defaultRoot(dataDir) : root);
    farMail->SetKey(ReadMailKey(key.isEmpty() ? DefaultMailKeyFile(dataDir) : key));
    // A mail server for offices that share no folder; its password is read
    // from a private file the setting names, never from the settings.
    QString smtpError;
    if (auto relay = ParseSmtpSetting(settings->value(QStringLiteral("Options/RemoteSmtp")).toString(), &smtpError)) {
        relay->sites = ParseSiteAddresses(settings->value(QStringLiteral("Options/RemoteSites")).toString());
        relay->caFile = settings->value(QStringLiteral("Options/RemoteSmtpCa")).toString().trimmed();
        const QString passwordFile = settings->value(QStringLiteral("Options/RemoteSmtpPassword")).toString().trimmed();
        if (!relay->user.isEmpty())
            relay->password = ReadSmtpPassword(passwordFile.isEmpty() ? DefaultSmtpPasswordFile(dataDir) : passwordFile);
        farMail->SetRelay(std::move(relay));
    } else if (!smtpError.isEmpty()) {
        PlainMsgBox(smtpError, QString(), mb::Exclamation);
    }
    if (g.gTmpLocal) farMail->SetTempDir(g.gTmpLocal->folder());
    farMail->SetMessages(g.messageSink);
    farMail->Start();
    farMail->OpenMailList();
}

}  // namespace arap
