#pragma once
// The module-wide objects of one login. The facade owns the one Globals of
// the process and installs it; tests install a fresh one per test.
#include "platform/suite/ISysInfo.h"
#include "shell/PrintCaption.h"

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

// The progress window; SysMsgBox closes it before every message.
class IWaitWindow {
public:
    virtual ~IWaitWindow() = default;
    virtual void ShowWait(const QString& text) = 0;
    virtual void CloseWait() = 0;
    virtual bool isOpen() const = 0;
};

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

struct Globals {
    QString sysId = QStringLiteral("AR");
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
