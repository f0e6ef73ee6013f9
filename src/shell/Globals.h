#pragma once
// The module-wide objects of one login. The facade owns the one Globals of
// the process and installs it; tests install a fresh one per test.
#include "platform/session/Side.h"
#include "platform/suite/ISysInfo.h"
#include "shell/PrintCaption.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

namespace arap {

class CmdLink;
class Db;
class DbHelper;
class DocLockSvc;
class IReferRunner;
class Login;
class MessageSink;
class PubSvc;
class SysInfo;
class ZzPub;
class CardPrintSource;
class DefaultDataSource;

// The progress window; SysMsgBox closes it before every message.
class IWaitWindow {
public:
    virtual ~IWaitWindow() = default;
    virtual void ShowWait(const QString& text) = 0;
    virtual void CloseWait() = 0;
    virtual bool isOpen() const = 0;
    // Progress of a long loop: the maximum, and the position read and set.
    virtual void setMax(int max) { (void)max; }
    virtual int position() const { return 0; }
    virtual void setPosition(int position) { (void)position; }
};

// The application title and version text of the running module.
struct AppInfo {
    QString Title = QStringLiteral("应收款管理");
    QString Version = QStringLiteral("V3.20");
};

// Window-side objects the session holds without knowing their classes
// (defined with the windows, in src/shell/windows).
class ModalRunner;
class WindowRegistry;
class FormProxy;
// The host's report manager (platform/host/HostReports.h).
class IReportMgr;
class clsVoucherTemplate;
class TempLocalDb;

// The connection record: the account database used by every statement,
// the temporary local database and its path, and the amount decimals.
struct DbRecord {
    std::shared_ptr<Db> Conn;
    std::shared_ptr<Db> TmpDb;
    QString TmpDbPath;
    int AmtDecimals = 2;
    // The connection wrapper over Conn (record sets of the Parts).
    std::shared_ptr<arap::DbHelper> DbHelper;
};

// The desktop's appearance settings (ReadAppearance). Colours are the
// numbers the settings file holds (0xBBGGRR).
struct DesktopAppearance {
    bool UserDefine = false;
    QString PicturePath;
    quint32 PictureBackColor = 0xFFFFFF;
    QString TextContent = QStringLiteral("OrvellePelo-中小企业管理软件");
    QString TextFontName = QStringLiteral("宋体");
    quint32 TextFontColor = 0;
    int TextFontSize = 16;
};

struct Globals {
    QString sysId = QStringLiteral("AR");
    Side side() const { return sideOf(sysId); }
    QString appTitle = QStringLiteral("应收款管理");
    // Folder of error.log and other per-user files.
    QString dataDir;

    DbRecord gDb;
    std::shared_ptr<SysInfo> gSysInfo;
    std::shared_ptr<IWaitWindow> gWait;
    std::shared_ptr<MessageSink> messageSink;

    // The logged-in operator and work station, filled at login.
    QString userId;
    QString userName;
    QString machineName;

    // The login-time objects of the suite: the login (claims, locks,
    // rights), the public service, the general ledger's public object and
    // the command-link object that carries each command's line.
    std::shared_ptr<Login> gLogin;
    std::shared_ptr<PubSvc> gPubSvc;
    std::shared_ptr<ZzPub> gZzPub;
    std::shared_ptr<CmdLink> gCmdLink;

    // The record-lock service of the login (LockDoc/UnlockDoc).
    std::shared_ptr<DocLockSvc> gDocLockSvc;

    // Printing: the program's report template folder (empty: the templates
    // shipped with the program), the caption record of report printing
    // (gPrnCaption), the card number last named by CardKeyInfo, and the
    // card layer's print templates and document texts.
    QString reportDir;
    PrintCaption gPrnCaption;
    QString gPrnCardNum;
    std::shared_ptr<CardPrintSource> gCardPrint;
    // Start-up and log-off (the facade): the start command line, title and
    // version, whether the host's portal started us, whether this year is
    // carried forward, and the result of the last log-off.
    QString gCmdLine;
    AppInfo gAppInfo;
    bool gPortal = false;
    bool gYearClosed = false;
    bool gLogOffDone = false;
    // Names of voucher making's two work tables (connection-local).
    QString gTmpZD1;
    QString gTmpZD2;
    // The template server and the rule colours it gave (0xRRGGBB).
    std::shared_ptr<clsVoucherTemplate> gVouchTpl;
    quint32 gRuleColor1 = 0;
    quint32 gRuleColor2 = 0;
    // The private folder of the temporary local database (gDb.TmpDb).
    std::shared_ptr<TempLocalDb> gTmpLocal;
    // Window plumbing: the main window, the host's form proxy and report
    // manager, the window openers, and the runner of modal windows (tests
    // install a scripted one; none = the window's own event loop).
    QPointer<QObject> gMainForm;
    std::shared_ptr<FormProxy> gFrmProxy;
    std::shared_ptr<IReportMgr> gRptMgr;
    std::shared_ptr<WindowRegistry> gWindows;
    std::shared_ptr<ModalRunner> modalRunner;
    // Load order of the module's windows (the window collection's order).
    qint64 formSerial = 0;
    // Set while a function started from the flow chart runs: the main
    // window's timer then minimises it when no function window is left.
    bool gFlowStarted = false;
    // Folder of the per-user settings file; empty = the user's config folder.
    QString settingsDir;
    // The help file; empty or missing = no help.
    QString helpFile;
    // The reference dialog every reference runs in (the desktop installs
    // it; tests their own).
    std::shared_ptr<IReferRunner> gReferRunner;
    // Number formats of the account set's decimals, set by LoadDecDigits:
    // quantities, prices, bill prices, piece numbers, exchange rates and
    // tax rates ("#,##0.00" style).
    QString gQuanFmt;
    QString gPriceFmt;
    QString gBillPriceFmt;
    QString gNumFmt;
    QString gExchRateFmt;
    QString gRateFmt;
    // The desktop appearance read from the read-only system settings file
    // (ReadAppearance): big tool-bar buttons unless "Toolbar Style" is "P",
    // the picture style; and whether the command tree shows (our desktop
    // shows it pinned from the start).
    DesktopAppearance gAppearance;
    bool gBigButton = true;
    int gAppearanceStyle = 1;
    bool gTreeShown = true;
    // The read-only system settings file (the machine-wide settings); empty
    // = the default place (ARAP_SYSTEM_SETTINGS, else /etc/arap/system.ini).
    QString systemSettingsFile;
    // The data source every card control of the login is given
    // (SetVoucherDataSource), made on first use.
    std::shared_ptr<DefaultDataSource> gDataSource;
};

// The installed Globals; throws when none is installed.
Globals& globals();
bool hasGlobals();
// Installs g (not owned) for the scope's lifetime and restores the previous.
class GlobalsScope {
public:
    explicit GlobalsScope(Globals& g);
    ~GlobalsScope();
    GlobalsScope(const GlobalsScope&) = delete;
    GlobalsScope& operator=(const GlobalsScope&) = delete;

private:
    Globals* m_previous;
};

// The application title for a side: "应收款管理" or "应付款管理".
QString appTitleFor(const QString& sysId);

}  // namespace arap
