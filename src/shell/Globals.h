#pragma once
// The module-wide objects of one login. The facade owns the one Globals of
// the process and installs it; tests install a fresh one per test.
#include "shell/PrintCaption.h"

#include <QDate>
#include <QString>
#include <memory>

namespace arap {

class Db;
class MessageSink;
class CardPrintSource;

// What the shell needs of the system information before the login layer
// provides it: the side and the module options.
class ISysInfo {
public:
    virtual ~ISysInfo() = default;
    virtual QString SysID() const = 0;
    // A module option's stored text ("" when absent).
    virtual QString option(const QString& name) const = 0;
};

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
// Whether an operator may print the documents of a card (card number such
// as "AR04"). The login layer answers from the user's function rights.
class IPrintRights {
public:
    virtual ~IPrintRights() = default;
    virtual bool mayPrintCard(const QString& userId, const QString& sysId, const QString& cardNum) const = 0;
};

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

    // Printing. The account set's unit name and the login date, printed in
    // report heads and tails (filled at login).
    QString unitName;
    QDate loginDate;
    // The program's report template folder; empty: the templates shipped
    // with the program.
    QString reportDir;
    // The caption record of report printing (gPrnCaption).
    PrintCaption gPrnCaption;
    // The card number last named by CardKeyInfo, printed by PrintCard.
    QString gPrnCardNum;
    // Card print rights; without it every card print is refused.
    std::shared_ptr<IPrintRights> gPrintRights;
    // Print templates and data of bill cards, filled by the card layer.
    std::shared_ptr<CardPrintSource> gCardPrint;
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
