/*
 * Signs a user in to one account set and keeps the resulting session. A portal login with a
 * one-time ticket and a login with a password both end in verifyAndOpen, which checks user,
 * account set, database and date before it replaces a former login. The system database is opened
 * on first need and survives a log-out, while the account database goes with the login. Refusals
 * return false and leave a number and a text in the error fields. Claims and the workstation name
 * hang on the session id, which can change during a login when the session was declared dead.
 */
#include "platform/suite/Login.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Secrets.h"
#include "platform/suite/SessionStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSysInfo>

Q_LOGGING_CATEGORY(lcLogin, "arap.login")

namespace arap {

namespace {

// Applies what is missing; a database at the current version costs one query.
void ensureSchema(Db& db, SchemaKind kind)
{
    // Only the number of applied migrations is compared with the number available, not which ones
    // they are. A database with none goes to migrate() in any case.
    const auto applied = appliedMigrations(db);
    if (!applied.isEmpty() && applied.size() == availableMigrations(kind).size()) return;
    migrate(db, kind);
}

QString sideWord(Side side) { return side == Side::AP ? QStringLiteral("应付") : QStringLiteral("应收"); }

// Anything but these three spellings reads as off, empty text included, so an option that is not
// stored counts as switched off.
bool isTrue(const QString& text)
{
    const QString t = text.trimmed();
    return t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1")
        || t == QLatin1String("-1");
}

QString accountOption(Db& acc, const QString& sysId, const QString& name)
{
    // An account database without this table gives an empty text instead of a query error, and the
    // login goes on with the option off.
    if (!acc.tableExists(QStringLiteral("AccInformation"))) return QString();
    return acc.scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = ?"), {sysId, name})
        .toString();
}

}  // namespace

// Touches no database; the system database is opened by the first method that needs it. The
// machine name is cut to 40 characters and later stored in the session row.
Login::Login(QString systemUrl) : m_systemUrl(std::move(systemUrl)), m_machine(QSysInfo::machineHostName().left(40)) {}

Login::~Login()
{
    // An exception that leaves a destructor ends the program, so whatever LogOut does not catch
    // itself is logged here.
    try {
        LogOut();
    } catch (const std::exception& e) {
        qCWarning(lcLogin) << "log-out:" << e.what();
    }
}

// The result is always false, which lets a caller record the error and leave in one statement.
bool Login::fail(int number, const QString& text)
{
    m_errNo = number;
    m_errText = text;
    return false;
}

// The login methods start with this. The other methods do not clear on success, so the error
// fields mean something only after a failed call.
void Login::ClearError()
{
    m_errNo = 0;
    m_errText.clear();
}

std::shared_ptr<Db> Login::openSystemDb()
{
    // One connection is shared by all later calls. A failed opening leaves m_sys empty, so the
    // next call tries again.
    if (m_sys) return m_sys;
    try {
        std::shared_ptr<Db> sys(Db::openExisting(m_systemUrl, SchemaKind::System));
        ensureSchema(*sys, SchemaKind::System);
        // Stored only after the schema is up to date. The claim book is made along with it, which
        // is why methods that have made sure of the system database use m_claims without a test.
        m_sys = sys;
        m_claims = std::make_unique<ClaimBook>(*m_sys);
    } catch (const MissingDatabaseError& e) {
        fail(loginerr::SystemDatabase, e.description());
        return nullptr;
    } catch (const Error& e) {
        fail(loginerr::SystemDatabase, QStringLiteral("无法打开系统数据库：%1").arg(e.description()));
        return nullptr;
    }
    return m_sys;
}

QList<AccountSetChoice> Login::AccountSetChoices()
{
    QList<AccountSetChoice> out;
    if (!openSystemDb()) return out;
    // Years run downwards within an account set, so the first entry is the latest year of the
    // lowest code; LogIn offers that one as the default.
    RecordSet rs = m_sys->query(
        QStringLiteral("SELECT cAcc_Id, iYear, cAcc_Name, cCompany FROM arap_AccountSet ORDER BY cAcc_Id, iYear DESC"));
    for (; !rs.eof(); rs.moveNext())
        out.append({rs[QStringLiteral("cAcc_Id")].toString(), rs[QStringLiteral("iYear")].toInt(),
                    rs[QStringLiteral("cAcc_Name")].toString(), rs[QStringLiteral("cCompany")].toString()});
    return out;
}

// Clears what belongs to one login. The system database, the claim book, the machine name and the
// error fields stay, so a failure can reset and still report its reason.
void Login::reset()
{
    m_acc.reset();
    m_sysId.clear();
    m_accId.clear();
    m_year = 0;
    m_userId.clear();
    m_userName.clear();
    m_supervisor = false;
    m_loginDate = QDate();
    m_accountUrl.clear();
    m_workStation.clear();
    m_glText.clear();
    m_session = 0;
    m_partnerRights = m_deptRights = false;
}

bool Login::LogIn(const QString& sysId, const QString& f1, const QString& f2, const QString& f3, const QString& f4,
                  const QString& f5, const QString& remainder, const QString& extra)
{
    Q_UNUSED(extra);
    ClearError();
    // One filled field is enough to make it a portal login. A partly filled set is therefore
    // refused below and does not fall back to the dialog.
    const bool portal = !(f1.trimmed().isEmpty() && f2.trimmed().isEmpty() && f3.trimmed().isEmpty()
                          && f4.trimmed().isEmpty() && f5.trimmed().isEmpty());
    if (!openSystemDb()) return false;

    if (portal) {
        LoginFields fields;
        fields.accId = f1.trimmed();
        bool yearOk = false;
        fields.year = f2.trimmed().toInt(&yearOk);
        fields.userId = f3.trimmed();
        fields.loginDate = dateFromText(f4.trimmed());
        if (fields.accId.isEmpty() || !yearOk || fields.userId.isEmpty() || !fields.loginDate.isValid()
            || f5.trimmed().isEmpty())
            return fail(loginerr::BadPortalText, QStringLiteral("门户登录信息不完整，请重新登录。"));
        try {
            // The ticket is spent by the first attempt, whatever follows.
            const int spent = m_sys->exec(
                QStringLiteral("UPDATE arap_LoginTicket SET bUsed = 1 WHERE cTicketHash = ? AND bUsed = 0 "
                               "AND cUser_Id = ? AND cAcc_Id = ? AND iYear = ? AND dLogin = ? AND dExpires >= %1")
                    .arg(m_sys->dialect().utcNow()),
                {secrets::ticketHash(f5), fields.userId, fields.accId, fields.year, fields.loginDate});
            if (spent != 1)
                return fail(loginerr::BadTicket, QStringLiteral("门户登录凭据无效、已使用或已过期，请重新登录。"));
        } catch (const Error& e) {
            return fail(loginerr::SystemDatabase, QStringLiteral("登录失败：%1").arg(e.description()));
        }
        // The spent ticket stands in for the password; all the other checks still apply.
        if (!verifyAndOpen(sysId, fields, false)) return false;
        // Set only now, because verifyAndOpen resets the login fields on its way and would clear
        // it.
        m_glText = remainder;
        return true;
    }

    if (!m_prompt) return fail(loginerr::NoDialog, QStringLiteral("没有可用的登录界面。"));
    const QList<AccountSetChoice> choices = AccountSetChoices();
    LoginFields fields;
    fields.loginDate = QDate::currentDate();
    if (!choices.isEmpty()) {
        fields.accId = choices.first().accId;
        fields.year = choices.first().year;
    }
    QString refusal;
    // At least one attempt is made, even when the limit is zero or negative. Every refusal uses
    // one up, not just a wrong password.
    for (int attempt = 0; attempt < qMax(1, m_maxAttempts); ++attempt) {
        if (!m_prompt->ask(choices, fields, refusal)) {
            secrets::wipe(fields.password);
            return fail(loginerr::Cancelled, QStringLiteral("用户取消了登录。"));
        }
        if (verifyAndOpen(sysId, fields, true)) return true;
        // The reason is shown with the next prompt. After the last attempt it stays in the error
        // fields for the caller.
        refusal = m_errText;
    }
    return false;
}

// A login without a dialog: one attempt with the given fields, so no prompt has to be set.
bool Login::LogInWith(const QString& sysId, LoginFields fields)
{
    ClearError();
    if (!openSystemDb()) return false;
    return verifyAndOpen(sysId, fields, true);
}

// Everything is first gathered in local variables. Up to the LogOut call a refusal leaves a former
// login working; from there on a failure leaves no login at all.
bool Login::verifyAndOpen(const QString& sysId, LoginFields& fields, bool checkPassword)
{
    // The password lives only for this check.
    struct Wiped {
        QString text;
        // The destructor runs on every way out, early return or exception, so none of the returns
        // below has to wipe the password itself.
        ~Wiped() { secrets::wipe(text); }
    } held{fields.password};
    const QString& password = held.text;
    secrets::wipe(fields.password);
    // An unknown side is refused before any query. From here on the normalised text is used in
    // place of what the caller passed.
    const std::optional<Side> parsed = sideFromText(sysId);
    if (!parsed) return fail(loginerr::SystemDatabase, QStringLiteral("系统标识[%1]无效。").arg(sysId));
    const QString sideId = sideText(*parsed);
    bool switched = false;
    try {
        RecordSet user = m_sys->query(QStringLiteral("SELECT cUser_Id, cUser_Name, cPassHash, bSupervisor, bDisabled "
                                                     "FROM UA_User WHERE cUser_Id = ?"),
                                      {fields.userId.trimmed()});
        if (checkPassword) {
            const bool known = !user.isEmpty();
            // An unknown user still goes through a dummy check and then gets the same number and
            // text as a wrong password, so the answer does not tell which of the two it was.
            if (!known) secrets::verifyDummy(password);
            if (!known || !secrets::verifyPassword(user[QStringLiteral("cPassHash")].toString(), password))
                return fail(loginerr::BadCredentials, QStringLiteral("用户名或口令不正确，请重新输入。"));
        } else if (user.isEmpty()) {
            return fail(loginerr::BadCredentials, QStringLiteral("用户[%1]不存在。").arg(fields.userId));
        }
        // The id is taken as the table spells it, and this form goes into the session and the
        // claims.
        const QString userId = user[QStringLiteral("cUser_Id")].toString();
        const QString userName = user[QStringLiteral("cUser_Name")].toString();
        // Comes after the password check, so only someone who passed it learns that the user is
        // disabled.
        if (user[QStringLiteral("bDisabled")].toBool())
            return fail(loginerr::UserDisabled, QStringLiteral("用户[%1]已被停用，不能登录。").arg(userId));
        const bool supervisor = user[QStringLiteral("bSupervisor")].toBool();

        RecordSet set = m_sys->query(
            QStringLiteral("SELECT cDbUrl FROM arap_AccountSet WHERE cAcc_Id = ? AND iYear = ?"),
            {fields.accId.trimmed(), fields.year});
        if (set.isEmpty())
            return fail(loginerr::NoAccountSet,
                        QStringLiteral("账套[%1]没有[%2]年度。").arg(fields.accId).arg(fields.year));
        // The right is held per account set and covers all its years; a supervisor needs no entry.
        if (!supervisor
            && m_sys->scalar(QStringLiteral("SELECT count(*) FROM arap_UserAccountSet WHERE cUser_Id = ? AND cAcc_Id = ?"),
                             {userId, fields.accId.trimmed()})
                       .toInt()
                   == 0)
            return fail(loginerr::AccountSetDenied,
                        QStringLiteral("用户[%1]无权进入账套[%2]。").arg(userId, fields.accId.trimmed()));

        const QString accountUrl = admin::resolveAccountUrl(m_systemUrl, set[QStringLiteral("cDbUrl")].toString());
        std::shared_ptr<Db> acc;
        // The inner try gives failures of the account database their own number; an Error from the
        // steps after it ends in the outer catch as a system database error.
        try {
            acc = std::shared_ptr<Db>(Db::openExisting(accountUrl, SchemaKind::Account));
            ensureSchema(*acc, SchemaKind::Account);
        } catch (const MissingDatabaseError& e) {
            return fail(loginerr::AccountDatabase, e.description());
        } catch (const Error& e) {
            return fail(loginerr::AccountDatabase,
                        QStringLiteral("无法打开账套[%1]的数据库：%2").arg(fields.accId, e.description()));
        }
        // The limits come from the calendar of the account and not from the year number. Period 0
        // means that the date lies in none of its periods.
        const AccountCalendar calendar = AccountCalendar::load(*acc, fields.year);
        if (!fields.loginDate.isValid() || calendar.periodOf(fields.loginDate) == 0)
            return fail(loginerr::DateOutsideYear,
                        QStringLiteral("登录日期[%1]不在账套[%2]的[%3]会计年度内（%4至%5）。")
                            .arg(fields.loginDate.isValid() ? dateText(fields.loginDate) : QStringLiteral("空"),
                                 fields.accId.trimmed())
                            .arg(fields.year)
                            .arg(dateText(calendar.yearBegin()), dateText(calendar.yearEnd())));
        // The options are read while the former login still stands, so an error here does not cost
        // the user that login.
        const QString partnerOption = *parsed == Side::AR ? QStringLiteral("CustAuthCtrl") : QStringLiteral("VendAuthCtrl");
        const bool partnerRights = isTrue(accountOption(*acc, sideId, partnerOption));
        const bool deptRights = isTrue(accountOption(*acc, sideId, QStringLiteral("DeptAuthCtrl")));

        // The former login (re-register) ends only now that the new one holds.
        LogOut();
        // Tells the catch below how far things went: before this point an Error leaves the former
        // login alone, after it the half-filled fields have to be cleared.
        switched = true;
        m_sysId = sideId;
        m_accId = fields.accId.trimmed();
        m_year = fields.year;
        m_userId = userId;
        m_userName = userName;
        m_supervisor = supervisor;
        m_loginDate = fields.loginDate;
        m_accountUrl = DbUrl::parse(accountUrl).display();
        m_acc = acc;
        m_partnerRights = partnerRights;
        m_deptRights = deptRights;
        // Needs the fields set above, since the session row is written from them. Its error text
        // survives the reset.
        if (!openSession()) {
            reset();
            return false;
        }
        // A month-end stopped half-way is finished or undone by its flags.
        if (!AlignClosedMonth()) {
            // The login holds even when the months could not be aligned. The error is cleared so
            // that a true result does not come with a leftover message.
            qCWarning(lcLogin).noquote() << "closed month not aligned:" << m_errText;
            ClearError();
        }
        qCInfo(lcLogin).noquote() << "login" << m_userId << "account set" << m_accId << m_year << m_sysId << "session"
                                  << m_session;
        return true;
    } catch (const Error& e) {
        if (switched) reset();
        return fail(loginerr::SystemDatabase, QStringLiteral("登录失败：%1").arg(e.description()));
    }
}

// Also called in the middle of a login when the session was lost; it then registers the same user
// and account set again under a new id.
bool Login::openSession()
{
    sessions::releaseDeadSessions(*m_sys);
    // The workstation name contains the id, which exists only after the insert. The transaction
    // keeps others from seeing the row with its name still empty.
    Transaction t(*m_sys);
    const QString now = m_sys->dialect().utcNow();
    const QVariant id = m_sys->scalar(
        QStringLiteral("INSERT INTO arap_Session (cUser_Id, cAcc_Id, iYear, cSysID, cMachine, cWorkStation, dStart, "
                       "dLastSeen) VALUES (?, ?, ?, ?, ?, '', %1, %1) RETURNING iSession")
            .arg(now),
        {m_userId, m_accId, m_year, m_sysId, m_machine});
    if (!id.isValid()) return fail(loginerr::SystemDatabase, QStringLiteral("无法登记本次登录。"));
    m_session = id.toLongLong();
    // A plain identifier: list windows put it into temporary table names.
    m_workStation = QStringLiteral("WS%1").arg(m_session);
    // Session 57 becomes "WS57". A session opened later in the same login brings another name with
    // it.
    m_sys->exec(QStringLiteral("UPDATE arap_Session SET cWorkStation = ? WHERE iSession = ?"), {m_workStation, m_session});
    t.commit();
    return true;
}

void Login::LogOut()
{
    // Without a session only the fields are reset, so a repeated call does no harm and
    // verifyAndOpen can call it on a first login too.
    if (m_sys && m_session) {
        try {
            sessions::endSession(*m_sys, m_session);
        } catch (const Error& e) {
            // The session then dies by its timeout.
            qCWarning(lcLogin).noquote() << "log-out:" << e.description();
        }
    }
    reset();
}

ClaimScope Login::scope() const
{
    // Built afresh on each call, so that after openSession() the next claim runs under the new
    // session id.
    return {m_accId, m_year, m_sysId, m_session, m_userId, m_supervisor};
}

bool Login::FunctionClaim(const QString& name, int mode, int reserved)
{
    Q_UNUSED(reserved);
    if (!isLoggedIn()) return fail(loginerr::NotLoggedIn, QStringLiteral("尚未登录。"));
    if (name.trimmed().isEmpty()) return fail(loginerr::NoRight, QStringLiteral("功能名称为空。"));
    ClaimAnswer answer;
    // Any mode other than test and release takes the claim.
    if (mode == kClaimTest) {
        answer = m_claims->test(scope(), name);
    } else if (mode == kClaimRelease) {
        answer = m_claims->release(scope(), name);
    } else {
        answer = m_claims->take(scope(), name);
        if (answer.error == loginerr::SessionLost) {
            // Declared dead while the desktop slept: start over with a new
            // session (the former claims are gone) and try once more.
            qCWarning(lcLogin) << "session" << m_session << "had been declared dead; opening a new one";
            // There is a single retry. If no new session can be opened, the answer stays
            // SessionLost and is what the caller gets to see.
            if (openSession()) answer = m_claims->take(scope(), name);
        }
    }
    if (!answer.granted) return fail(answer.error, answer.text);
    return true;
}

bool Login::YearCarriedForward(const QString& sysId, int year, bool& flag)
{
    // Needs only a chosen account set, and may be asked for any year and either side.
    if (!m_sys || m_accId.isEmpty()) return fail(loginerr::NotLoggedIn, QStringLiteral("尚未登录。"));
    try {
        // A missing row reads as 0, that is, not carried forward. On an error flag keeps the
        // caller's value.
        flag = m_sys->scalar(QStringLiteral("SELECT bCarriedForward FROM arap_SysState WHERE cAcc_Id = ? AND iYear = ? "
                                            "AND upper(cSysID) = upper(?)"),
                             {m_accId, year, sysId})
                   .toInt()
            != 0;
        return true;
    } catch (const Error& e) {
        return fail(loginerr::SystemDatabase, e.description());
    }
}

// What value means depends on the code: 105, 120 and 200 write the answer into it, while 202 reads
// the month from it.
bool Login::GetAccInfo(int code, QVariant& value)
{
    if (!isLoggedIn()) return fail(loginerr::NotLoggedIn, QStringLiteral("尚未登录。"));
    try {
        switch (code) {
        case 105:
            value = m_sys->scalar(QStringLiteral("SELECT cCompany FROM arap_AccountSet WHERE cAcc_Id = ? AND iYear = ?"),
                                  {m_accId, m_year})
                        .toString();
            return true;
        case 120: {
            // A supervisor makes the first test true for every row; other users get the account
            // sets assigned to them.
            RecordSet rs = m_sys->query(
                QStringLiteral("SELECT a.cAcc_Id, a.cAcc_Name, a.iYear, a.cCompany FROM arap_AccountSet a "
                               "WHERE ? = 1 OR EXISTS (SELECT 1 FROM arap_UserAccountSet u WHERE u.cUser_Id = ? "
                               "AND u.cAcc_Id = a.cAcc_Id) ORDER BY a.cAcc_Id, a.iYear"),
                {m_supervisor ? 1 : 0, m_userId});
            QVariantList rows;
            for (; !rs.eof(); rs.moveNext())
                rows.append(QVariant(QStringList{rs[QStringLiteral("cAcc_Id")].toString(),
                                                 rs[QStringLiteral("cAcc_Name")].toString(),
                                                 rs[QStringLiteral("iYear")].toString(),
                                                 rs[QStringLiteral("cCompany")].toString()}));
            // The answer is a pair of the row count and the rows, each row holding code, name,
            // year and company. Two account sets give {2, {row, row}}.
            value = QVariantList{rows.size(), rows};
            return true;
        }
        case 200: {
            // The side is part of the option name: for AR it is "dARStartDate". The first ten
            // characters are enough for the date, so "2024-01-01 00:00:00" is read as 2024-01-01.
            const QString name = QStringLiteral("d%1StartDate").arg(m_sysId);
            const QDate d = dateFromText(accountOption(*m_acc, m_sysId, name).left(10));
            // Without a readable date the call still succeeds and value stays as it was, so the
            // caller has to preset it to notice.
            if (d.isValid()) value = d;
            return true;
        }
        case 202: {
            bool ok = false;
            const int month = value.toInt(&ok);
            // 0 is allowed and means that no month is closed.
            if (!ok || month < 0 || month > 12)
                return fail(loginerr::SystemDatabase, QStringLiteral("结账月[%1]无效。").arg(value.toString()));
            Transaction t(*m_sys);
            const int n = m_sys->exec(QStringLiteral("UPDATE arap_SysState SET iMaxCloseMonth = ? WHERE cAcc_Id = ? "
                                                     "AND iYear = ? AND cSysID = ?"),
                                      {month, m_accId, m_year, m_sysId});
            // No row changed means that this side has none for the year yet, so one is inserted in
            // the same transaction, not carried forward.
            if (n == 0)
                m_sys->insertRow(QStringLiteral("arap_SysState"), {{QStringLiteral("cAcc_Id"), m_accId},
                                                                   {QStringLiteral("iYear"), m_year},
                                                                   {QStringLiteral("cSysID"), m_sysId},
                                                                   {QStringLiteral("iMaxCloseMonth"), month},
                                                                   {QStringLiteral("bCarriedForward"), 0}});
            t.commit();
            return true;
        }
        default:
            return fail(loginerr::SystemDatabase, QStringLiteral("不支持的账套信息代码[%1]。").arg(code));
        }
    } catch (const Error& e) {
        return fail(loginerr::SystemDatabase, e.description());
    }
}

// Compares the closed month recorded in the system database with the one the flags of the account
// database give; where they disagree, the flags win.
bool Login::AlignClosedMonth()
{
    if (!isLoggedIn() || !m_acc) return fail(loginerr::NotLoggedIn, QStringLiteral("尚未登录。"));
    try {
        // The login's month is read before the flags: a closing commits its
        // flag before it records the month, so one that runs meanwhile is
        // seen done (or not yet begun), never undone.
        const SqlParams key{m_accId, m_year, m_sysId};
        const QVariant stored = m_sys->scalar(QStringLiteral("SELECT iMaxCloseMonth FROM arap_SysState WHERE cAcc_Id = ? "
                                                             "AND iYear = ? AND cSysID = ?"),
                                              key);
        // A missing row or a Null counts as 0, no month closed.
        const int recorded = stored.isValid() && !stored.isNull() ? stored.toInt() : 0;
        const int flagged = ClosedMonthOfFlags(*m_acc, m_sysId);
        const int first = FirstPeriodOf(*m_acc, m_sysId);
        // The same month to close next is the same closing state.
        const auto next = [first](int closed) { return qMin(13, qMax(closed + 1, first)); };
        // With first period 4, a recorded 0 and a flagged 3 both lead to month 4, so nothing is
        // written. Recorded 5 against flagged 6 leads to 6 and 7, and 6 is stored. After month 12
        // the result is 13, no month left.
        if (next(recorded) == next(flagged)) return true;
        qCWarning(lcLogin).noquote() << m_sysId << "closed month" << recorded << "set to" << flagged
                                     << "as the GL_mend flags say";
        if (stored.isValid()) {
            // Only over the month read: a closing that recorded its own since wins.
            m_sys->exec(QStringLiteral("UPDATE arap_SysState SET iMaxCloseMonth = ? WHERE cAcc_Id = ? AND iYear = ? "
                                       "AND cSysID = ? AND iMaxCloseMonth = ?"),
                        {flagged, m_accId, m_year, m_sysId, recorded});
        } else {
            // If another login has inserted the row in the meantime, that row stands and this
            // insert does nothing.
            m_sys->exec(QStringLiteral("INSERT INTO arap_SysState (cAcc_Id, iYear, cSysID, iMaxCloseMonth, bCarriedForward) "
                                       "VALUES (?, ?, ?, ?, 0) ON CONFLICT (cAcc_Id, iYear, cSysID) DO NOTHING"),
                        {m_accId, m_year, m_sysId, flagged});
        }
        return true;
    } catch (const Error& e) {
        return fail(loginerr::SystemDatabase, e.description());
    }
}

DatabaseObject Login::DbObject() const
{
    const DbUrl url = DbUrl::parse(m_systemUrl);
    // SQLite has no database name, so the file name without its last suffix serves: "suite.sys.db"
    // gives "suite.sys".
    const QString name = url.backend == Backend::Sqlite ? QFileInfo(url.path).completeBaseName() : url.database;
    return {name, url.display()};
}

QString Login::InstallPath() const
{
    // Qt knows the program's directory only once an application object exists; before that the
    // current directory is used.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString Login::SubSysName() const { return sideWord(side()); }

// Takes a text such as "customer=1,department=0". Parts without "=" and unknown names are skipped,
// and a switch that is not mentioned keeps its value.
void Login::SetDataRightSwitches(const QString& text)
{
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = part.left(eq).trimmed().toLower();
        const bool on = isTrue(part.mid(eq + 1));
        // Both names set the same switch, so if a text holds both, the later one counts.
        if (key == QLatin1String("customer") || key == QLatin1String("vendor")) m_partnerRights = on;
        else if (key == QLatin1String("department")) m_deptRights = on;
    }
}

bool Login::DataRightsOn(const QString& archive) const
{
    const QString a = archive.trimmed().toLower();
    if (a == QLatin1String("department")) return m_deptRights;
    // The partner switch covers only the archive of the login's own side: in an AR login "vendor"
    // is off even when the switch is on. Unknown archives are off as well.
    if (a == QLatin1String("customer")) return m_partnerRights && side() == Side::AR;
    if (a == QLatin1String("vendor")) return m_partnerRights && side() == Side::AP;
    return false;
}

void Login::HandOverDate(const QDate& today, QVariant& a, QVariant& b, QVariant& c)
{
    Q_UNUSED(today);
    Q_UNUSED(a);
    Q_UNUSED(b);
    Q_UNUSED(c);
}

// True only when the session row was still there. The caller must take false after a lost session
// as the loss of its claims, even though a new session may be open by then.
bool Login::Heartbeat()
{
    if (!isLoggedIn()) return false;
    try {
        const int n = m_sys->exec(QStringLiteral("UPDATE arap_Session SET dLastSeen = %1 WHERE iSession = ?")
                                      .arg(m_sys->dialect().utcNow()),
                                  {m_session});
        // The own time stamp is renewed first, so this session counts as alive when the dead ones
        // are released.
        sessions::releaseDeadSessions(*m_sys);
        if (n > 0) return true;
        qCWarning(lcLogin) << "session" << m_session << "had been declared dead; opening a new one";
        openSession();
        return false;
    } catch (const Error& e) {
        qCWarning(lcLogin).noquote() << "heartbeat:" << e.description();
        return false;
    }
}

int Login::HeartbeatIntervalSeconds()
{
    // Can be asked before any login; if the system database does not open, the default interval is
    // used.
    if (!openSystemDb()) return sessions::kDefaultHeartbeatSeconds;
    return sessions::setting(*m_sys, QStringLiteral("HeartbeatInterval"), sessions::kDefaultHeartbeatSeconds);
}

QString Login::IssueTicket(const QDate& loginDate)
{
    if (!isLoggedIn()) {
        fail(loginerr::NotLoggedIn, QStringLiteral("尚未登录。"));
        return QString();
    }
    // Without a valid date the ticket is issued for the date of the current login.
    return admin::issueTicket(*m_sys, m_userId, m_accId, m_year, loginDate.isValid() ? loginDate : m_loginDate);
}

// Without a login the answer is simply no, and the error fields are left alone.
bool Login::HasRight(const QString& authId)
{
    if (!isLoggedIn()) return false;
    return m_claims->hasRight(scope(), authId);
}

// Asks for many rights in one call to the claim book; without a login the set is empty.
QSet<QString> Login::HeldRights(const QStringList& authIds)
{
    if (!isLoggedIn()) return {};
    return m_claims->heldRights(scope(), authIds);
}

QString Login::FunctionName(const QString& authId)
{
    // Works without a login. When the system database cannot be opened, the id itself serves as
    // the name.
    if (!openSystemDb()) return authId;
    return m_claims->functionName(authId);
}

}  // namespace arap
