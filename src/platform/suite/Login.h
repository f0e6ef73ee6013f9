#pragma once
// The suite's login (gLogin): who works on which account set, year and side
// from which machine. It checks the user against the system database
// (argon2id password hashes, disabled users, the account sets a user may
// enter, the login date against the account set's year), keeps a session
// row alive by a heartbeat, and holds the session's function claims and
// named locks. The interactive dialog is reached through ILoginPrompt, so
// the engine links no widgets.
//
// Logging in:
//   Login login(systemUrl);                        // system database URL
//   login.setPrompt(dialog);                       // the desktop's dialog
//   login.LogIn("AR", "", "", "", "", "", "", ""); // interactive
//   login.LogIn("AR", acc, year, user, date, ticket, rest, "");  // portal
//   login.LogInWith("AR", fields);                 // scripts and tests
#include "platform/session/Side.h"
#include "platform/suite/Claims.h"
#include "platform/suite/LoginErrors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

namespace arap {

class Db;

// What the person at the keyboard gives. Login wipes the password once it
// has been checked.
struct LoginFields {
    QString accId;
    int year = 0;
    QString userId;
    QString password;
    QDate loginDate;
};

// An account set and year offered by the dialog.
struct AccountSetChoice {
    QString accId;
    int year = 0;
    QString name;
    QString company;
};

// The interactive login dialog.
class ILoginPrompt {
public:
    virtual ~ILoginPrompt() = default;
    // Shows the choices, the fields as last entered and the refusal of the
    // previous attempt (empty the first time); fills the fields. False when
    // the user cancelled.
    virtual bool ask(const QList<AccountSetChoice>& choices, LoginFields& fields, const QString& errorText) = 0;
};

// The login's database object: the system database's name and its
// connection text (never with a password).
struct DatabaseObject {
    QString Name;
    QString DbConnect;
};

// Modes of the function-claim operation.
inline constexpr int kClaimTest = 1;
inline constexpr int kClaimTake = -1;
inline constexpr int kClaimRelease = 0;

class Login {
public:
    // systemUrl: the system database, a SQLite file or a PostgreSQL URL.
    explicit Login(QString systemUrl);
    virtual ~Login();  // logs out
    Login(const Login&) = delete;
    Login& operator=(const Login&) = delete;

    void setPrompt(std::shared_ptr<ILoginPrompt> prompt) { m_prompt = std::move(prompt); }
    // The computer name recorded with the session (default: the host name).
    void setMachineName(const QString& name) { m_machine = name; }
    // Wrong entries the interactive dialog allows before the login fails.
    void setMaxAttempts(int n) { m_maxAttempts = n; }

    // Logs in for the system id. With five empty fields the dialog runs;
    // otherwise the fields are a portal start: account set, year, user,
    // login date ("yyyy-MM-dd") and a one-time ticket from IssueTicket; the
    // remainder is kept as the general-ledger start text. A login already
    // made is logged out first.
    bool LogIn(const QString& sysId, const QString& f1, const QString& f2, const QString& f3, const QString& f4,
               const QString& f5, const QString& remainder, const QString& extra);
    // Logs in with the fields given (scripts, arapctl, tests).
    bool LogInWith(const QString& sysId, LoginFields fields);

    int LastErrorNumber() const { return m_errNo; }
    QString LastErrorText() const { return m_errText; }
    void ClearError();
    // Ends the session: its claims and locks go with it.
    void LogOut();
    bool isLoggedIn() const { return m_session != 0; }

    // The function claim: mode kClaimTest (1) asks, kClaimTake (-1) takes,
    // kClaimRelease (0) releases; also the named system locks ("SYSLOCK2").
    // A refusal leaves its text as the last error; a database failure
    // throws Error for the caller's handler.
    virtual bool FunctionClaim(const QString& name, int mode, int reserved = 0);
    // Query 204: whether this year's data is carried forward to the next.
    bool YearCarriedForward(const QString& sysId, int year, bool& flag);
    // Account information by code: 105 company name (out), 120 the account
    // sets the user may enter (out: a count, then rows of four columns:
    // number, name, year, company), 200 this system's start date (out, kept
    // when there is none), 202 records the maximum closed month (in).
    bool GetAccInfo(int code, QVariant& value);
    // Brings the maximum closed month (code 202) in line with the side's
    // GL_mend flags, which closing and reopening write first: a desktop
    // stopped between the two writes leaves the flags right. Run at login
    // and before every closing and reopening. False with the error set when
    // either database cannot be read or written.
    bool AlignClosedMonth();

    DatabaseObject DbObject() const;
    QString InstallPath() const;
    QString SubSysName() const;  // "应收" or "应付"
    QString SysID() const { return m_sysId; }
    Side side() const { return sideOf(m_sysId); }
    QString AccId() const { return m_accId; }
    int Year() const { return m_year; }
    QString YearText() const { return m_year ? QString::number(m_year) : QString(); }
    QDate LoginDate() const { return m_loginDate; }
    QString UserId() const { return m_userId; }
    QString UserName() const { return m_userName; }
    bool IsSupervisor() const { return m_supervisor; }
    // The account database's connection text (without a password).
    QString AccountConnectString() const { return m_accountUrl; }
    QString WorkStationTag() const { return m_workStation; }
    QString MachineName() const { return m_machine; }
    qint64 SessionId() const { return m_session; }

    // "customer=True,department=False" (AP: "vendor=..."): the data-rights
    // checks follow the switches; at login they are the account set's options.
    void SetDataRightSwitches(const QString& text);
    // Whether rights on "Customer", "Vendor" or "Department" are checked.
    bool DataRightsOn(const QString& archive) const;
    // The main window hands over today's date; nothing depends on it.
    void HandOverDate(const QDate& today, QVariant& a, QVariant& b, QVariant& c);
    QString GLStartText() const { return m_glText; }

    // Keeps the session alive. False when it had been declared dead: the
    // session is then opened again, without its former claims and locks.
    bool Heartbeat();
    int HeartbeatIntervalSeconds();
    // A one-time ticket for a portal start of this user on this account set
    // and year; the login date defaults to this login's. Only its hash is
    // stored; it expires after the setting "TicketLifetime" seconds.
    QString IssueTicket(const QDate& loginDate = QDate());
    // Whether the user holds the function right (or one above it).
    bool HasRight(const QString& authId);
    // Those of authIds HasRight grants, read at once.
    QSet<QString> HeldRights(const QStringList& authIds);
    // The function's name from the function list.
    QString FunctionName(const QString& authId);

    // The connections of the login, for SysInfo, the lock and rights
    // services and the column layouts. Null before a login.
    std::shared_ptr<Db> systemDb() const { return m_sys; }
    std::shared_ptr<Db> accountDb() const { return m_acc; }
    // Opens (and migrates) the system database; null with the error set
    // when it cannot be opened.
    std::shared_ptr<Db> openSystemDb();
    // The account sets and years the dialog offers.
    QList<AccountSetChoice> AccountSetChoices();

protected:
    // Sets the last error; returns false.
    bool fail(int number, const QString& text);

private:
    bool verifyAndOpen(const QString& sysId, LoginFields& fields, bool checkPassword);
    bool openSession();
    ClaimScope scope() const;
    void reset();

    QString m_systemUrl;
    std::shared_ptr<ILoginPrompt> m_prompt;
    std::shared_ptr<Db> m_sys;
    std::shared_ptr<Db> m_acc;
    std::unique_ptr<ClaimBook> m_claims;
    int m_maxAttempts = 3;

    int m_errNo = 0;
    QString m_errText;

    QString m_sysId;
    QString m_accId;
    int m_year = 0;
    QString m_userId;
    QString m_userName;
    bool m_supervisor = false;
    QDate m_loginDate;
    QString m_accountUrl;
    QString m_machine;
    QString m_workStation;
    QString m_glText;
    qint64 m_session = 0;
    bool m_partnerRights = false;
    bool m_deptRights = false;
};

}  // namespace arap
