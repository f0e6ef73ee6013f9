#pragma once
// What engine code needs of the login: the account connection, the side,
// the operator and work station, the login date, the calendar and closing
// state, the options and decimals engines read, and the guards they
// enforce themselves (data rights, record locks, card templates). Engines
// take it as `const Session&`; a service may keep a copy for its life (the
// cards make a new service per window, so a closing in between is seen).
// Made from a login in one place (platform/docsvc/SessionOfLogin.h); the
// desktop's session comes from its login state (shell/LoginSession.h), and
// tests fill one by hand.
#include "platform/db/AccountCalendar.h"
#include "platform/session/Side.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

namespace arap {

class Db;
class DocLocks;
class DocTypeMemo;
class DocRights;
class CardTemplateSource;
class DocLockSvc;
class Login;
class MessageSink;
class PubSvc;
class SysInfo;

struct Session {
    std::shared_ptr<Db> db;
    Side side = Side::AR;
    QString operatorId;
    QString operatorName;
    QString machineName;
    QDate loginDate;
    AccountCalendar calendar;
    // Highest closed period of this side; 0 when none is closed.
    int lastClosedPeriod = 0;
    QString localCurrency = QStringLiteral("人民币");
    // Option RegDateRefer: 1 posts on the login date, 0 on the document date.
    int regDateRefer = 0;
    // Options the entry builders and the bad-debt and settings rules read:
    // product accounts by inventory class (1) or inventory (2); the simple
    // accounting model; the bad-debt method (1-4).
    int SaPuKMRefer = 1;
    bool SysAppStyle = false;
    int BadAccStyle = 1;
    // Rate basis of the account set: true period rates, false daily rates.
    bool fixedExch = true;
    int amountDecimals = 2;
    int quantityDecimals = 2;

    // Data rights on partners and departments; null: none are checked.
    std::shared_ptr<DocRights> rights;
    // Record locks; cancel audit refuses when there are none to take.
    std::shared_ptr<DocLocks> locks;
    // Display templates of the cards; null: no template is offered.
    std::shared_ptr<CardTemplateSource> templates;

    // What the service reads once per document type (numbering rule, type
    // class); each service starts its own. Null: read each time.
    std::shared_ptr<DocTypeMemo> typeMemo;
    // Called with each statement a service is about to write; a test
    // throws here to fail the write as the database would.
    std::function<void(const QString& sql)> beforeWrite;

    // The login-time objects the session was made from; null when a test
    // fills a session by hand. Engines use them: the login for claims and
    // the system lock (and the options' save), the system information for
    // options (processing numbers' site, KeepInDate, the options' save), the
    // public service for data-rights conditions and type names, the lock
    // service for voucher locks. The reference dialog is the windows' own
    // (Globals::gReferRunner).
    std::shared_ptr<Login> login;
    std::shared_ptr<SysInfo> sysInfo;
    std::shared_ptr<PubSvc> pub;
    std::shared_ptr<DocLockSvc> lockService;

    // Where messages go (null: nobody is asked and the answer that changes
    // nothing is taken) and the caption they carry (empty: the side's
    // application title); the user's data folder (error.log).
    std::shared_ptr<MessageSink> messages;
    QString appTitle;
    QString dataDir;

    bool isAp() const { return side == Side::AP; }
    // "AR" / "AP": the cFlag of the side's rows, the prefix of its ids.
    QString sysId() const { return sideText(side); }
    // "R" / "P".
    QString letter() const { return sideLetter(side); }
};

}  // namespace arap
