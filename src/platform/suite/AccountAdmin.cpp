/*
 * Administers the system database: it registers account sets and manages users, passwords, login
 * tickets, function rights and data rights, refusing bad input with an Error before writing. The
 * largest path is createAccountSet, which works out a URL to store, makes and migrates the account
 * database behind it, and writes the registry rows last. Two forms of URL run through the code:
 * the stored one carries no PostgreSQL password and may hold a relative path, and
 * resolveAccountUrl turns it into one that opens. Grants go through existence checks first and are
 * written so that repeating them adds no second row.
 */
#include "platform/suite/AccountAdmin.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/suite/AccountYear.h"
#include "platform/suite/Secrets.h"
#include "platform/suite/SessionStore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace arap::admin {

namespace {

constexpr int kAdminError = 50210;

[[noreturn]] void refuse(const QString& source, const QString& text) { throw Error(kAdminError, source, text); }

// The id goes unbound into a database name and a file name in defaultAccountUrl, so only letters
// and digits pass; that keeps path separators, dots and quotes out of both.
void checkAccId(const QString& accId)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{1,3}$"));
    if (!re.match(accId).hasMatch()) refuse(QStringLiteral("createAccountSet"), QStringLiteral("账套号[%1]应为一至三位字母或数字。").arg(accId));
}

// Called ahead of updates and grants, because an UPDATE that matches no row would otherwise pass
// as success for a mistyped user.
void checkUser(Db& sys, const QString& userId)
{
    if (sys.scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {userId}).toInt() == 0)
        refuse(QStringLiteral("admin"), QStringLiteral("用户[%1]不存在。").arg(userId));
}

// One account set has a row per year, so the count may be above one; rights are kept per account
// set and hold for whichever years it has.
void checkAccountSet(Db& sys, const QString& accId)
{
    if (sys.scalar(QStringLiteral("SELECT count(*) FROM arap_AccountSet WHERE cAcc_Id = ?"), {accId}).toInt() == 0)
        refuse(QStringLiteral("admin"), QStringLiteral("账套[%1]不存在。").arg(accId));
}

// Inserts the row unless one with the same key exists.
void insertOnce(Db& sys, const QString& table, const ColumnValues& values, const QString& keyWhere, const SqlParams& key)
{
    // An existing row is left as it is, not updated: the values other than the key are ignored
    // then. Table and condition are put into the SQL as text, so they must come from literals in
    // the code, while the key values are bound.
    if (sys.scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(table, keyWhere), key).toInt() > 0) return;
    sys.insertRow(table, values);
}

}  // namespace

// Builds the name from the id and year alone, without looking whether such a database exists. On
// PostgreSQL the host, port and user are those of the system database.
QString defaultAccountUrl(const QString& systemUrl, const QString& accId, int year)
{
    checkAccId(accId);
    const DbUrl sys = DbUrl::parse(systemUrl);
    if (sys.backend == Backend::Postgres) {
        DbUrl u = sys;
        // The result is meant to be stored, so the system database's password must not travel with
        // it.
        u.password.clear();
        // PostgreSQL folds unquoted names to lower case, and CREATE DATABASE below is sent
        // unquoted. Lower-casing here keeps the stored name equal to the created one: "A01" and
        // 2024 give arap_a01_2024.
        u.database = QStringLiteral("arap_%1_%2").arg(accId.toLower()).arg(year);
        return u.toString();
    }
    // The path stays relative on purpose of resolution later: resolveAccountUrl places it, so the
    // stored text does not depend on the folder.
    return QStringLiteral("sqlite:account_%1_%2.db").arg(accId).arg(year);
}

QString resolveAccountUrl(const QString& systemUrl, const QString& stored)
{
    DbUrl url = DbUrl::parse(stored);
    if (url.backend == Backend::Postgres) {
        // A database on the system database's server opens with its password.
        const DbUrl sys = DbUrl::parse(systemUrl);
        // Host, port and user must all match before the password is lent, so it is not sent to
        // another server or tried for another user. A password already in the URL wins.
        if (url.password.isEmpty() && sys.backend == Backend::Postgres && sys.host == url.host && sys.port == url.port
            && sys.user == url.user)
            url.password = sys.password;
        return url.toString();
    }
    QString path = url.path;
    if (QFileInfo(path).isRelative()) {
        const DbUrl sys = DbUrl::parse(systemUrl);
        // With a SQLite system database at /data/sys.db, "sqlite:account_001_2024.db" becomes
        // "sqlite:/data/account_001_2024.db". A PostgreSQL system database has no folder, so there
        // the result depends on the process's working directory.
        const QDir base = sys.backend == Backend::Sqlite ? QFileInfo(sys.path).absoluteDir() : QDir::current();
        path = base.absoluteFilePath(path);
    }
    return QStringLiteral("sqlite:") + QDir::cleanPath(path);
}

// The returned text is the one chance to get the ticket, since the table receives only its hash.
QString issueTicket(Db& sys, const QString& userId, const QString& accId, int year, const QDate& loginDate)
{
    const QString ticket = secrets::newTicket();
    const int lifetime = sessions::setting(sys, QStringLiteral("TicketLifetime"), sessions::kDefaultTicketSeconds);
    Transaction t(sys);
    // Each issue also clears out expired tickets. Expiry is written and compared with the
    // database's clock, so the clock of the calling machine plays no part.
    sys.exec(QStringLiteral("DELETE FROM arap_LoginTicket WHERE dExpires < %1").arg(sys.dialect().utcNow()));
    // The "?" handed to utcNow becomes the sixth placeholder, which is why the lifetime in seconds
    // comes last in the values.
    sys.exec(QStringLiteral("INSERT INTO arap_LoginTicket (cTicketHash, cUser_Id, cAcc_Id, iYear, dLogin, dExpires, "
                            "bUsed) VALUES (?, ?, ?, ?, ?, %1, 0)")
                 .arg(sys.dialect().utcNow(QStringLiteral("?"))),
             {secrets::ticketHash(ticket), userId, accId, year, loginDate, lifetime});
    t.commit();
    return ticket;
}

// The order matters: checks, then the account database, then the registry. A failure on the way
// can leave a database behind, but no account set that points to it.
QString createAccountSet(Db& sys, const QString& systemUrl, const AccountSetSpec& spec)
{
    checkAccId(spec.accId);
    if (spec.year < 1900 || spec.year > 9999)
        refuse(QStringLiteral("createAccountSet"), QStringLiteral("年度[%1]无效。").arg(spec.year));
    // The key is id and year together, so account set 001 may be registered for 2024 and again for
    // 2025.
    if (sys.scalar(QStringLiteral("SELECT count(*) FROM arap_AccountSet WHERE cAcc_Id = ? AND iYear = ?"),
                   {spec.accId, spec.year})
            .toInt()
        > 0)
        refuse(QStringLiteral("createAccountSet"),
               QStringLiteral("账套[%1]的[%2]年度已经存在。").arg(spec.accId).arg(spec.year));

    QString localCurrency = spec.localCurrency;
    QString stored = spec.dbUrl.isEmpty() ? defaultAccountUrl(systemUrl, spec.accId, spec.year) : spec.dbUrl;
    DbUrl target = DbUrl::parse(stored);
    if (target.backend == Backend::Postgres) {
        // Stored without a password: it comes from PGPASSWORD or ~/.pgpass.
        target.password.clear();
        // The text is rebuilt from the parsed URL so that a password given in the request is not
        // stored either.
        stored = target.toString();
        // A database name cannot be bound as a parameter, so it must be a plain identifier before
        // it is joined into CREATE DATABASE.
        if (!Db::isPlainIdentifier(target.database))
            refuse(QStringLiteral("createAccountSet"), QStringLiteral("数据库名[%1]无效。").arg(target.database));
        const DbUrl sysUrl = DbUrl::parse(systemUrl);
        // The system connection can create databases only on its own server. On another host or
        // port the database must already exist, or the open below fails.
        if (sysUrl.backend == Backend::Postgres && sysUrl.host == target.host && sysUrl.port == target.port) {
            const bool exists = sys.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"),
                                           {target.database})
                                    .toInt()
                > 0;
            // PostgreSQL refuses CREATE DATABASE inside a transaction block, so this has to stay
            // ahead of the transaction on sys. An existing database is reused and migrated.
            if (!exists) sys.exec(QStringLiteral("CREATE DATABASE %1").arg(target.database));
        }
    }
    {
        // Opened by the resolved URL, while the unresolved text in stored is what gets registered
        // and returned.
        auto acc = Db::open(resolveAccountUrl(systemUrl, stored));
        // Migration comes first because the fill, the calendar and the currency lines all need the
        // tables.
        migrate(*acc, SchemaKind::Account);
        if (spec.fill) {
            // A fill takes over completely: neither the calendar nor spec.startDate is written for
            // it, so it has to supply them itself.
            spec.fill(*acc);
        } else {
            Transaction t(*acc);
            // The calendar must exist before the start dates, since SetSystemStartDate looks up
            // the start period in it to flag the earlier months.
            BuildAccountCalendar(*acc, spec.year);
            if (spec.startDate.isValid())
                for (const char* side : {"AR", "AP"}) SetSystemStartDate(*acc, QLatin1String(side), spec.startDate);
            t.commit();
        }
        // One local currency: the account database's, unless the request names it.
        if (spec.localCurrency.isEmpty())
            localCurrency = acc->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' "
                                                       "AND cName = 'cBaseExch'"))
                                .toString();
        else
            acc->exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AA' AND cName = 'cBaseExch'"),
                      {spec.localCurrency});
    }
    Transaction t(sys);
    sys.insertRow(QStringLiteral("arap_AccountSet"), {{QStringLiteral("cAcc_Id"), spec.accId},
                                                      {QStringLiteral("iYear"), spec.year},
                                                      {QStringLiteral("cAcc_Name"), spec.name},
                                                      {QStringLiteral("cCompany"), spec.company},
                                                      {QStringLiteral("cDbUrl"), stored},
                                                      {QStringLiteral("cLocalExch"), localCurrency}});
    // Both sides start with no month closed and nothing carried forward. State rows already there
    // for this account set and year are kept.
    for (const char* side : {"AR", "AP"})
        insertOnce(sys, QStringLiteral("arap_SysState"),
                   {{QStringLiteral("cAcc_Id"), spec.accId},
                    {QStringLiteral("iYear"), spec.year},
                    {QStringLiteral("cSysID"), side},
                    {QStringLiteral("iMaxCloseMonth"), 0},
                    {QStringLiteral("bCarriedForward"), 0}},
                   QStringLiteral("cAcc_Id = ? AND iYear = ? AND cSysID = ?"), {spec.accId, spec.year, side});
    t.commit();
    return stored;
}

// The id is limited to 1 to 20 characters without whitespace or quotes. An empty name falls back
// to the id, and the password hash stays null until setPassword is called.
void addUser(Db& sys, const QString& userId, const QString& userName, bool supervisor)
{
    static const QRegularExpression re(QStringLiteral("^[^\\s'\"]{1,20}$"));
    if (!re.match(userId).hasMatch())
        refuse(QStringLiteral("addUser"), QStringLiteral("用户编号[%1]应为一至二十个非空白字符。").arg(userId));
    if (sys.scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {userId}).toInt() > 0)
        refuse(QStringLiteral("addUser"), QStringLiteral("用户[%1]已经存在。").arg(userId));
    sys.insertRow(QStringLiteral("UA_User"), {{QStringLiteral("cUser_Id"), userId},
                                              {QStringLiteral("cUser_Name"), userName.isEmpty() ? userId : userName},
                                              {QStringLiteral("cPassHash"), kNull},
                                              {QStringLiteral("bSupervisor"), supervisor},
                                              {QStringLiteral("bDisabled"), false}});
}

void setPassword(Db& sys, const QString& userId, const QString& password)
{
    checkUser(sys, userId);
    if (password.isEmpty()) refuse(QStringLiteral("setPassword"), QStringLiteral("口令不能为空。"));
    sys.updateRows(QStringLiteral("UA_User"), {{QStringLiteral("cPassHash"), secrets::hashPassword(password)}},
                   {{QStringLiteral("cUser_Id"), userId}});
}

void setDisabled(Db& sys, const QString& userId, bool disabled)
{
    checkUser(sys, userId);
    sys.updateRows(QStringLiteral("UA_User"), {{QStringLiteral("bDisabled"), disabled}},
                   {{QStringLiteral("cUser_Id"), userId}});
}

void allowAccountSet(Db& sys, const QString& userId, const QString& accId)
{
    checkUser(sys, userId);
    checkAccountSet(sys, accId);
    insertOnce(sys, QStringLiteral("arap_UserAccountSet"),
               {{QStringLiteral("cUser_Id"), userId}, {QStringLiteral("cAcc_Id"), accId}},
               QStringLiteral("cUser_Id = ? AND cAcc_Id = ?"), {userId, accId});
}

void grantRight(Db& sys, const QString& userId, const QString& accId, const QString& authId)
{
    checkUser(sys, userId);
    checkAccountSet(sys, accId);
    // The id is matched in any case but stored as UA_Auth spells it. The duplicate check compares
    // exactly, so storing the typed spelling could give one function two rows.
    const QVariant id = sys.scalar(QStringLiteral("SELECT cAuth_ID FROM UA_Auth WHERE upper(cAuth_ID) = upper(?)"),
                                   {authId.trimmed()});
    if (!id.isValid()) refuse(QStringLiteral("grantRight"), QStringLiteral("功能[%1]不在功能表中。").arg(authId));
    insertOnce(sys, QStringLiteral("arap_UserRight"),
               {{QStringLiteral("cUser_Id"), userId},
                {QStringLiteral("cAcc_Id"), accId},
                {QStringLiteral("cAuth_ID"), id.toString()}},
               QStringLiteral("cUser_Id = ? AND cAcc_Id = ? AND cAuth_ID = ?"), {userId, accId, id.toString()});
}

// Needs no existence checks: revoking a right that is not there deletes nothing. Only the row of
// this very id goes, so a grant on a node above it remains.
void revokeRight(Db& sys, const QString& userId, const QString& accId, const QString& authId)
{
    sys.exec(QStringLiteral("DELETE FROM arap_UserRight WHERE cUser_Id = ? AND cAcc_Id = ? AND upper(cAuth_ID) = upper(?)"),
             {userId, accId, authId.trimmed()});
}

// Replaces the user's right on one archive entry. With read and write both false only the deletion
// happens, which is how a data right is withdrawn.
void grantDataRight(Db& sys, const QString& userId, const QString& accId, const QString& archive,
                    const QString& authId, bool read, bool write)
{
    checkUser(sys, userId);
    checkAccountSet(sys, accId);
    static const QStringList archives{QStringLiteral("Customer"), QStringLiteral("Vendor"), QStringLiteral("Department")};
    QString name;
    // Takes the list's spelling, so "vendor" is stored as "Vendor" and the exact comparison in the
    // DELETE finds the earlier row.
    for (const QString& a : archives)
        if (a.compare(archive, Qt::CaseInsensitive) == 0) name = a;
    if (name.isEmpty())
        refuse(QStringLiteral("grantDataRight"), QStringLiteral("档案[%1]应为 Customer、Vendor 或 Department。").arg(archive));
    if (authId.trimmed().isEmpty()) refuse(QStringLiteral("grantDataRight"), QStringLiteral("档案编码不能为空。"));
    // Deletion and insertion share one transaction, so a changed right is not seen as missing in
    // between.
    Transaction t(sys);
    sys.exec(QStringLiteral("DELETE FROM arap_DataRight WHERE cUser_Id = ? AND cAcc_Id = ? AND cArchive = ? AND cAuthID = ?"),
             {userId, accId, name, authId.trimmed()});
    // Writing implies reading: read false with write true is stored as bRead and bWrite both true.
    if (read || write)
        sys.insertRow(QStringLiteral("arap_DataRight"), {{QStringLiteral("cUser_Id"), userId},
                                                         {QStringLiteral("cAcc_Id"), accId},
                                                         {QStringLiteral("cArchive"), name},
                                                         {QStringLiteral("cAuthID"), authId.trimmed()},
                                                         {QStringLiteral("bRead"), read || write},
                                                         {QStringLiteral("bWrite"), write}});
    t.commit();
}

}  // namespace arap::admin
