#pragma once
// The module-wide objects of one login. The facade owns the one Globals of
// the process and installs it; tests install a fresh one per test.
#include "platform/suite/ISysInfo.h"

#include <QString>
#include <memory>

namespace arap {

class Db;
class MessageSink;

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
};

struct Globals {
    QString sysId = QStringLiteral("AR");
    QString appTitle = QStringLiteral("应收款管理");
    // Folder of error.log and other per-user files.
    QString dataDir;

    DbRecord gDb;
    std::shared_ptr<ISysInfo> gSysInfo;
    std::shared_ptr<IWaitWindow> gWait;
    std::shared_ptr<MessageSink> messageSink;

    // The logged-in operator and work station, filled at login.
    QString userId;
    QString userName;
    QString machineName;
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
