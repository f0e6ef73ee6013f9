/*
 * Carries out one arapctl verb per call: run() picks the handler by the first argument and passes
 * it the rest. A handler typically sorts its arguments with Args, opens the system database, finds
 * the account database through it when the verb needs one, makes its change and reports on
 * standard output. Wrong usage travels as UsageError, failures as SecretError or arap::Error, and
 * run() turns them into a message and an exit code: 0 for success, 1 for a failed or refused
 * action, 2 for wrong usage. Handlers keep no state between calls apart from the two shared output
 * streams.
 */
#include "Commands.h"

#include "Secret.h"

#include "opening/MonthEnd.h"
#include "platform/bank/BankExport.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"
#include "platform/db/PrivateFiles.h"
#include "platform/suite/AccountAdmin.h"
#include "platform/contract/ContractSettlements.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/docsvc/batch/DemoDocuments.h"
#include "platform/gl/GlVouchers.h"
#include "platform/mail/MailMessage.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/session/Session.h"
#include "platform/workflow/ApprovalFlow.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <functional>
#include <map>
#include <optional>
#include <sodium.h>

namespace arapctl {

namespace {

// One buffered stream for the whole program, built on first use. Text leaves it when the buffer
// fills, on flush() or when the static is destroyed at exit, so its lines and those of err() may
// show up in another order than they were written.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// The stream is a parameter because help that was asked for goes to standard output, while the
// overload without arguments sends it to standard error after wrong usage.
void usage(QTextStream& to)
{
    to << "usage: arapctl VERB ARGS\n"
             "  create-system URL     create a system database at the current schema version\n"
             "  create-account URL    create an account database at the current schema version\n"
             "  migrate system|account URL\n"
             "                        bring an existing database to the current version\n"
             "  version               the schema versions this program ships\n"
             "  create-account-set SYSURL ACC YEAR [--name NAME] [--company NAME] [--currency NAME]\n"
             "                        [--db URL] [--start yyyy-MM-dd]\n"
             "                        register an account set and year and create its account database\n"
             "  add-user SYSURL USER [--name NAME] [--supervisor]\n"
             "  set-password SYSURL USER\n"
             "                        the password is read from the terminal, or from the first line of\n"
             "                        standard input; never from the command line\n"
             "  grant SYSURL USER ACC FUNCTION...\n"
             "                        function rights (ids of the function list; a group grants what lies\n"
             "                        below it); the user may then enter the account set\n"
             "  grant-data SYSURL USER ACC customer|vendor|department CODE... [--read-only]\n"
             "                        data rights on partners (by code) and departments\n"
             "  approval SYSURL ACC AR|AP [USER...]\n"
             "                        the approvers of the side's payments, in order; none: no approval\n"
             "  add-settlement SYSURL ACC AR|AP NUMBER DATE PARTNER AMOUNT_F[/AMOUNT]... [--contract ID]\n"
             "                 [--currency NAME --rate RATE] [--opening] [--department CODE] [--person CODE]\n"
             "                 [--digest TEXT]\n"
             "                        a contract settlement as the contract component records it, unaudited;\n"
             "                        one line per amount, a negative amount is a red line\n"
             "  bank-confirm SYSURL ACC AR|AP NUMBER... [--year YYYY]\n"
             "                        the bank's confirmation of payments exported to online banking, by\n"
             "                        number; a confirmed payment may be audited\n"
             "  demo SYSURL [--year YYYY]\n"
             "                        the demo company (account set 001) of the year, default this year, with\n"
             "                        the supervisor lixy and the user liuyang; their passwords are read like\n"
             "                        set-password (standard input: line 1 lixy, line 2 liuyang, else the same)\n"
             "  gl-book SYSURL ACC YEAR --period N --operator NAME\n"
             "                        audits and books every valid unbooked general-ledger voucher of\n"
             "                        periods 1 to N in the operator's name\n"
             "  ticket SYSURL ACC YEAR USER [--date yyyy-MM-dd]\n"
             "                        prints a one-time login ticket (valid a short while) for\n"
             "                        arap-desk --portal TICKET --account ACC --user USER --date DATE\n"
             "  remote-key FILE       writes a new key of the company's remote mail (32 random bytes, 0600);\n"
             "                        every site of the company gets a copy, named by Options/RemoteKey or\n"
             "                        kept as remote-mail.key in the data folder; an existing file is kept\n"
             "  smtp-password FILE    writes the password of the mail server the remote mail goes through\n"
             "                        (Options/RemoteSmtp) into a new file (0600), read like set-password;\n"
             "                        named by Options/RemoteSmtpPassword or kept as remote-smtp.secret in\n"
             "                        the data folder; an existing file is kept\n"
             "URL: a SQLite file path (or sqlite:PATH) or postgresql://user@host:port/db;\n"
             "a PostgreSQL password comes from PGPASSWORD or ~/.pgpass, never the command line.\n"
             "Every verb but create-system, create-account, create-account-set and demo refuses a\n"
             "SQLite file that does not exist. Files and folders it creates are private (0600, 0700).\n";
    to.flush();
}

void usage() { usage(err()); }

// Carries no text: run() answers it with the whole usage on standard error and exit code 2. Throw
// it for arguments that can't be understood; for a well-formed request that can't be met, print a
// reason and return 1.
class UsageError {};

// Positional arguments and "--name value" / "--flag" options.
struct Args {
    QStringList positional;
    std::map<QString, QString> options;

    // Sorts the arguments in one pass. With value option name and flag supervisor, "S u1 --name Li
    // --supervisor" gives the positionals S and u1, name = Li and supervisor = 1. Only a double
    // dash marks an option, so a negative amount such as -50 stays positional. An option given
    // twice keeps its last value, and the form --name=Li is refused because the whole text after
    // the dashes is taken as the name.
    Args(const QStringList& args, const QStringList& valueOptions, const QStringList& flags)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args[i];
            if (!a.startsWith(QLatin1String("--"))) {
                positional << a;
                continue;
            }
            const QString name = a.mid(2);
            if (flags.contains(name)) {
                options[name] = QStringLiteral("1");
            } else if (valueOptions.contains(name) && i + 1 < args.size()) {
                // Stepping i here takes the value out of the loop, so it isn't also counted as a
                // positional. The bound check above sends a value option at the very end to the
                // usage error. The value is taken as it stands, even when it begins with two
                // dashes.
                options[name] = args[++i];
            } else {
                throw UsageError{};
            }
        }
    }
    // Gives an empty string both for an absent option and for one given an empty value; has()
    // tells the two apart.
    QString option(const QString& name) const
    {
        const auto it = options.find(name);
        return it == options.end() ? QString() : it->second;
    }
    bool has(const QString& name) const { return options.count(name) > 0; }
};

// A database a create verb makes: a SQLite file's missing folders are made
// first, private to the user.
std::unique_ptr<arap::Db> openNew(const QString& url)
{
    // Opening a SQLite file doesn't create the folders above it, so they are made before the open.
    // A PostgreSQL URL names no local folder and skips this step.
    const arap::DbUrl u = arap::DbUrl::parse(url);
    if (u.backend == arap::Backend::Sqlite) arap::MakePrivateDir(QFileInfo(u.path).absolutePath());
    return arap::Db::open(url);
}

// The system database; created when the verb may create it, else it must
// exist.
std::unique_ptr<arap::Db> openSystem(const QString& url, bool mayCreate = false)
{
    auto db = mayCreate ? openNew(url) : arap::Db::openExisting(url, arap::SchemaKind::System);
    // Runs for an existing database as well as a new one, so a verb that comes through here may
    // upgrade the system database before its own work, and its SQL can count on the current
    // tables.
    arap::migrate(*db, arap::SchemaKind::System);
    return db;
}

// Serves both the create verbs and migrate. With mustBeNew the database may be created but must
// not hold a schema yet; without it the database must exist and is brought up from whatever
// version it has.
int createOrMigrate(arap::SchemaKind kind, const QString& url, bool mustBeNew)
{
    auto db = mustBeNew ? openNew(url) : arap::Db::openExisting(url, kind);
    // Read before migrate() runs: afterwards a new database would list applied migrations as well,
    // and the test for an existing schema could no longer tell them apart.
    const auto applied = arap::appliedMigrations(*db);
    if (mustBeNew && !applied.isEmpty()) {
        err() << "database already holds a schema (version " << applied.last() << "): " << db->displayUrl() << "\n";
        return 1;
    }
    const int n = arap::migrate(*db, kind);
    out() << db->displayUrl() << ": " << n << " migration(s) applied, version " << arap::latestVersion(kind) << "\n";
    return 0;
}

// Check *ok before using the result: a word that is neither system nor account still returns
// Account, with *ok false.
arap::SchemaKind kindOf(const QString& s, bool* ok)
{
    *ok = s == QLatin1String("system") || s == QLatin1String("account");
    return s == QLatin1String("system") ? arap::SchemaKind::System : arap::SchemaKind::Account;
}

// The whole text must be a number: "2024" passes, "2024x" and an empty text end in the usage
// message. The range isn't checked here.
int yearOf(const QString& text)
{
    bool ok = false;
    const int y = text.toInt(&ok);
    if (!ok) throw UsageError{};
    return y;
}

// Unlike most verbs, this one may create the system database, so it can be the first command of a
// new installation. An option that wasn't given reaches the spec as an empty string.
int createAccountSet(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("name"), QStringLiteral("company"), QStringLiteral("currency"),
                        QStringLiteral("db"), QStringLiteral("start")},
                 {});
    if (a.positional.size() != 3) throw UsageError{};
    auto sys = openSystem(a.positional[0], true);
    arap::admin::AccountSetSpec spec;
    spec.accId = a.positional[1];
    spec.year = yearOf(a.positional[2]);
    spec.name = a.option(QStringLiteral("name"));
    spec.company = a.option(QStringLiteral("company"));
    spec.localCurrency = a.option(QStringLiteral("currency"));
    spec.dbUrl = a.option(QStringLiteral("db"));
    // The start date is set only when asked for; otherwise the spec keeps its own default. has()
    // is used so that an empty --start is refused rather than taken as absent.
    if (a.has(QStringLiteral("start"))) {
        spec.startDate = arap::dateFromText(a.option(QStringLiteral("start")));
        if (!spec.startDate.isValid()) throw UsageError{};
    }
    // The call returns the database URL as it was stored, which need not be the text of --db; it
    // is parsed again to print its display form.
    const QString stored = arap::admin::createAccountSet(*sys, a.positional[0], spec);
    out() << "account set " << spec.accId << " " << spec.year << ": " << arap::DbUrl::parse(stored).display() << "\n";
    return 0;
}

// Adds the user without asking for a password; set-password does that as a separate step, as the
// closing message says.
int addUser(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("name")}, {QStringLiteral("supervisor")});
    if (a.positional.size() != 2) throw UsageError{};
    auto sys = openSystem(a.positional[0]);
    arap::admin::addUser(*sys, a.positional[1], a.option(QStringLiteral("name")), a.has(QStringLiteral("supervisor")));
    out() << "user " << a.positional[1] << " added; set a password with set-password\n";
    return 0;
}

int setPassword(const QStringList& rest)
{
    const Args a(rest, {}, {});
    if (a.positional.size() != 2) throw UsageError{};
    auto sys = openSystem(a.positional[0]);
    // Looked up before the prompt, so nobody types a password for a user who doesn't exist.
    if (sys->scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {a.positional[1]}).toInt() == 0) {
        err() << "arapctl: no user " << a.positional[1] << "\n";
        return 1;
    }
    SecretReader reader;
    QString password = reader.read(QStringLiteral("password for %1").arg(a.positional[1]));
    // The length is counted in QString's UTF-16 units, so a character outside the basic plane
    // counts as two. The refused text is wiped here because this path returns before the wipe
    // below.
    if (password.size() < arap::admin::kMinPasswordLength) {
        wipe(password);
        err() << "arapctl: a password needs at least " << arap::admin::kMinPasswordLength << " characters\n";
        return 1;
    }
    arap::admin::setPassword(*sys, a.positional[1], password);
    wipe(password);
    out() << "password of " << a.positional[1] << " set\n";
    return 0;
}

int grant(const QStringList& rest)
{
    const Args a(rest, {}, {});
    // Four is the least: system URL, user, account set and one function id. Further ids simply
    // follow.
    if (a.positional.size() < 4) throw UsageError{};
    auto sys = openSystem(a.positional[0]);
    const QString& user = a.positional[1];
    const QString& acc = a.positional[2];
    // Entry to the account set and the function rights belong to one transaction, and the commit
    // is reached only after each grantRight has returned. An error on the third id therefore
    // doesn't commit the first two.
    arap::Transaction t(*sys);
    arap::admin::allowAccountSet(*sys, user, acc);
    for (const QString& id : a.positional.mid(3)) arap::admin::grantRight(*sys, user, acc, id);
    t.commit();
    out() << user << " may use " << a.positional.mid(3).join(QLatin1Char(' ')) << " in account set " << acc << "\n";
    return 0;
}

// The newest year's account database of the account set; null (said on
// standard error) when there is none.
// With a year, that year's.
std::unique_ptr<arap::Db> openAccount(arap::Db& sys, const QString& systemUrl, const QString& acc, int year = 0)
{
    // The year is bound twice: as 0 it switches the filter off, otherwise it must match. With
    // years 2023 and 2024 on record, 0 finds 2024 because of the descending order, 2023 finds
    // 2023, and 2022 finds nothing and leads to the null result.
    const QString stored =
        sys.scalar(QStringLiteral("SELECT cDbUrl FROM arap_AccountSet WHERE cAcc_Id = ? AND (? = 0 OR iYear = ?) "
                                  "ORDER BY iYear DESC LIMIT 1"),
                   {acc, year, year})
            .toString();
    if (stored.isEmpty()) {
        err() << "arapctl: no account set " << acc << (year ? QStringLiteral(" of %1").arg(year) : QString()) << "\n";
        return nullptr;
    }
    // The stored URL is resolved against the system database's URL before use, so pass the same
    // system URL that `sys` was opened with. The caller owns the returned connection.
    return arap::Db::openExisting(arap::admin::resolveAccountUrl(systemUrl, stored), arap::SchemaKind::Account);
}

int grantData(const QStringList& rest)
{
    const Args a(rest, {}, {QStringLiteral("read-only")});
    if (a.positional.size() < 5) throw UsageError{};
    const QString& systemUrl = a.positional[0];
    auto sys = openSystem(systemUrl);
    const QString& user = a.positional[1];
    const QString& acc = a.positional[2];
    const QString kind = a.positional[3].toLower();
    const QStringList codes = a.positional.mid(4);
    QString archive;
    if (kind == QLatin1String("customer")) archive = QStringLiteral("Customer");
    else if (kind == QLatin1String("vendor")) archive = QStringLiteral("Vendor");
    else if (kind == QLatin1String("department")) archive = QStringLiteral("Department");
    else throw UsageError{};

    // For departments the codes themselves are the keys. For partners the list is emptied below
    // and refilled with ids, while `codes` keeps the typed form for the messages.
    QStringList keys = codes;
    if (archive != QLatin1String("Department")) {
        // Partner rights are kept by the partner's internal id.
        auto account = openAccount(*sys, systemUrl, acc);
        if (!account) return 1;
        keys.clear();
        const QString sql = archive == QLatin1String("Customer")
            ? QStringLiteral("SELECT iid FROM Customer WHERE cCusCode = ?")
            : QStringLiteral("SELECT iid FROM Vendor WHERE cVenCode = ?");
        // All codes are looked up before the transaction starts. If C1 exists and C2 doesn't, the
        // verb returns 1 and C1 gets no right either.
        for (const QString& code : codes) {
            const QVariant iid = account->scalar(sql, {code});
            if (!iid.isValid() || iid.isNull()) {
                err() << "arapctl: no " << kind << " " << code << " in account set " << acc << "\n";
                return 1;
            }
            keys << iid.toString();
        }
    }
    const bool write = !a.has(QStringLiteral("read-only"));
    arap::Transaction t(*sys);
    // The constant true is the read right, which each key gets; --read-only turns off just the
    // write right. Running the verb without the flag asks for both.
    for (const QString& key : keys) arap::admin::grantDataRight(*sys, user, acc, archive, key, true, write);
    t.commit();
    out() << user << (write ? " may read and write " : " may read ") << kind << " " << codes.join(QLatin1Char(' '))
          << " in account set " << acc << "\n";
    return 0;
}

// Sets who approves one side's payments, in the order the users are named. With no users the empty
// list is still passed on, and the closing message then says that no approval is needed.
int approval(const QStringList& rest)
{
    const Args a(rest, {}, {});
    if (a.positional.size() < 3) throw UsageError{};
    const QString& systemUrl = a.positional[0];
    const QString& acc = a.positional[1];
    const std::optional<arap::Side> side = arap::sideFromText(a.positional[2].toUpper());
    if (!side) throw UsageError{};
    const QStringList approvers = a.positional.mid(3);
    auto sys = openSystem(systemUrl);
    // Each approver must exist in the system database, and this is checked before the account
    // database is opened, so an unknown name leaves the approval setting as it was.
    for (const QString& user : approvers) {
        if (sys->scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {user}).toInt() == 0) {
            err() << "arapctl: no user " << user << "\n";
            return 1;
        }
    }
    auto account = openAccount(*sys, systemUrl, acc);
    if (!account) return 1;
    arap::Session s;
    // The session takes over the connection, and `account` is null from here on; the transaction
    // and the call below must go through s.db. No login is made: only the database and the side
    // are filled in.
    s.db = std::shared_ptr<arap::Db>(std::move(account));
    s.side = *side;
    arap::Transaction t(*s.db);
    arap::SetApprovalFlow(s, arap::kPaymentBillKind, approvers);
    t.commit();
    if (approvers.isEmpty()) out() << "payments of " << arap::sideText(*side) << " in account set " << acc << " need no approval\n";
    else out() << "payments of " << arap::sideText(*side) << " in account set " << acc << " are approved by "
               << approvers.join(QStringLiteral(", ")) << "\n";
    return 0;
}

// Records what the bank answers for exported payments: without it an
// exported payment cannot be audited.
int bankConfirm(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("year")}, {});
    if (a.positional.size() < 4) throw UsageError{};
    const QString& systemUrl = a.positional[0];
    const std::optional<arap::Side> side = arap::sideFromText(a.positional[2].toUpper());
    if (!side) throw UsageError{};
    // 0 stands for "no year given" and makes openAccount take the newest year. Name the year to
    // confirm payments of an older one.
    const int year = a.has(QStringLiteral("year")) ? yearOf(a.option(QStringLiteral("year"))) : 0;
    auto sys = openSystem(systemUrl);
    auto account = openAccount(*sys, systemUrl, a.positional[1], year);
    if (!account) return 1;
    arap::Session s;
    s.db = std::shared_ptr<arap::Db>(std::move(account));
    s.side = *side;
    s.operatorId = QStringLiteral("arapctl");
    // A refused number doesn't stop the run. With three numbers of which the second is refused,
    // the third is still tried, the reason for the second goes to standard error, and the exit
    // code is 1.
    int failed = 0;
    for (const QString& number : a.positional.mid(3)) {
        QString why;
        if (arap::BankConfirm(s, number, why)) {
            out() << "payment " << number << " of " << arap::sideText(*side) << " confirmed by the bank\n";
        } else {
            err() << "arapctl: " << why << "\n";
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

// Closes the demo's months before the month of `day` on both sides through
// the month-end closing, so the demo works in its own month: the defaults
// that start from the first month not closed (the aging's end date, the
// exchange difference's) fall in it. A month the closing refuses stops
// that side with a notice; the demo stays usable either way.
void closeDemoMonths(const QString& systemUrl, int year, const QString& password, const QDate& day)
{
    // There is nothing to close when the demo is for another year than `day`, or when `day` lies
    // in January.
    if (day.year() != year || day.month() <= 1) return;
    for (const char* side : {"AR", "AP"}) {
        // Each side has a login of its own, since the side is part of logging in. A failure on AR
        // moves on to AP instead of ending the demo.
        auto login = std::make_shared<arap::Login>(systemUrl);
        login->setMachineName(QStringLiteral("demo"));
        arap::LoginFields fields{arap::demo::kAccId, year, arap::demo::kSupervisor, password, day};
        if (!login->LogInWith(QLatin1String(side), fields)) {
            err() << "arapctl: " << side << " months not closed: " << login->LastErrorText() << "\n";
            continue;
        }
        std::shared_ptr<arap::Db> conn;
        std::shared_ptr<arap::SysInfo> info;
        QString why;
        // `conn` and `info` are filled by this call. They are declared inside the loop, so each
        // side starts with empty ones and shares nothing with the other.
        std::optional<arap::Session> s = arap::ServiceSessionOfLogin(*login, conn, info, why);
        if (!s) {
            err() << "arapctl: " << side << " months not closed: " << why << "\n";
            login->LogOut();
            continue;
        }
        s->login = login;
        s->sysInfo = info;
        // Starts after the last closed month and stops before the month of `day`. With nothing
        // closed and `day` in period 5 it closes 1, 2, 3 and 4 and leaves 5 open. A refusal ends
        // the loop, since the later months would follow one that is still open.
        for (int m = info->LastClosedPeriod() + 1; m < s->calendar.periodOf(day); ++m) {
            const arap::MonthEndAnswer a = arap::CloseMonth(*s, m);
            if (!a.ok) {
                err() << "arapctl: " << side << " month " << m << " not closed: " << a.text << "\n";
                break;
            }
        }
        // Reached after a refused month too, because the break leaves only the inner loop. The
        // path without a session logs out by itself, so either way a successful login is ended.
        login->LogOut();
    }
}

// Builds the whole demo in a fixed order: system and account set, settlements and settings, this
// month's documents, then the closing of earlier months. The later steps log in or enter data as
// the supervisor, so they need the users and the password from the first.
int demo(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("year")}, {});
    if (a.positional.size() != 1) throw UsageError{};
    const int year = a.has(QStringLiteral("year")) ? yearOf(a.option(QStringLiteral("year"))) : QDate::currentDate().year();
    auto sys = openSystem(a.positional[0], true);
    // Tested before the passwords are read, so a second run for the same year is refused without a
    // prompt and without touching the existing data. Another year passes this test.
    if (sys->scalar(QStringLiteral("SELECT count(*) FROM arap_AccountSet WHERE cAcc_Id = ? AND iYear = ?"),
                    {arap::demo::kAccId, year})
            .toInt()
        > 0) {
        err() << "arapctl: the demo account set " << arap::demo::kAccId << " " << year << " already exists\n";
        return 1;
    }
    SecretReader reader;
    QString supervisor = reader.read(QStringLiteral("password for %1 (supervisor)").arg(arap::demo::kSupervisor));
    // The second password may be left out: an empty answer gives the user the supervisor's
    // password.
    QString user = reader.readOptional(QStringLiteral("password for %1").arg(arap::demo::kUser));
    if (user.isEmpty()) user = supervisor;
    QElapsedTimer timer;
    timer.start();
    arap::demo::BuildDemoSystem(*sys, a.positional[0], year, supervisor, user);
    if (auto account = openAccount(*sys, a.positional[0], arap::demo::kAccId)) {
        arap::AddDemoSettlements(*account, year);
        arap::AddDemoAccountSettings(*account);
    }
    // Documents of this month on both sides, entered as the supervisor.
    arap::AddDemoDocuments(a.positional[0], arap::demo::kAccId, year, arap::demo::kSupervisor, supervisor, QDate::currentDate());
    // Comes after the documents, which are dated in the current month and so lie outside the
    // months closed here.
    closeDemoMonths(a.positional[0], year, supervisor, QDate::currentDate());
    // Both passwords are still needed by the steps above, the supervisor's up to the closing, so
    // they are wiped only now.
    wipe(supervisor);
    wipe(user);
    out() << "demo company: account set " << arap::demo::kAccId << " " << year << ", users " << arap::demo::kSupervisor
          << " (supervisor) and " << arap::demo::kUser << ", built in " << QString::number(timer.elapsed() / 1000.0, 'f', 1)
          << " s\n";
    return 0;
}

int addSettlement(const QStringList& rest)
{
    const Args a(rest,
                 {QStringLiteral("contract"), QStringLiteral("currency"), QStringLiteral("rate"), QStringLiteral("department"),
                  QStringLiteral("person"), QStringLiteral("digest")},
                 {QStringLiteral("opening")});
    // Six fixed positionals, from the system URL to the partner, and at least one amount.
    if (a.positional.size() < 7) throw UsageError{};
    const QString& systemUrl = a.positional[0];
    const std::optional<arap::Side> side = arap::sideFromText(a.positional[2]);
    const QDate date = QDate::fromString(a.positional[4], QStringLiteral("yyyy-MM-dd"));
    if (!side || !date.isValid()) throw UsageError{};
    arap::SettlementSpec spec;
    spec.side = *side;
    spec.number = a.positional[3];
    spec.date = date;
    spec.partner = a.positional[5];
    spec.contract = a.option(QStringLiteral("contract"));
    spec.currency = a.option(QStringLiteral("currency"));
    // Only a number above zero is taken as a rate. Without --rate the spec keeps the value it was
    // created with.
    if (a.has(QStringLiteral("rate"))) {
        bool ok = false;
        spec.rate = a.option(QStringLiteral("rate")).toDouble(&ok);
        if (!ok || spec.rate <= 0) throw UsageError{};
    }
    spec.opening = a.has(QStringLiteral("opening"));
    spec.department = a.option(QStringLiteral("department"));
    spec.person = a.option(QStringLiteral("person"));
    spec.digest = a.option(QStringLiteral("digest"));
    spec.maker = QStringLiteral("arapctl");
    // One settlement line per argument: "100/720" is 100 foreign and 720 local, "100" leaves the
    // local amount at a default Money, and "-50" is a negative line. "1/2/3" and text that isn't
    // an amount end in the usage message. split() returns at least one part, so parts[0] exists
    // even for an empty argument.
    for (const QString& amounts : a.positional.mid(6)) {
        const QStringList parts = amounts.split(QLatin1Char('/'));
        const std::optional<arap::Money> foreign = arap::Money::parse(parts[0]);
        const std::optional<arap::Money> local = parts.size() > 1 ? arap::Money::parse(parts[1]) : arap::Money();
        if (parts.size() > 2 || !foreign || !local) throw UsageError{};
        spec.lines << arap::SettlementLine{*foreign, *local, {}, {}, 0, {}};
    }
    // Opened only after all arguments have been read, so a mistyped amount is reported before
    // either database is touched.
    auto sys = openSystem(systemUrl);
    auto account = openAccount(*sys, systemUrl, a.positional[1]);
    if (!account) return 1;
    arap::Transaction t(*account);
    arap::AddContractSettlement(*account, spec);
    t.commit();
    out() << "contract settlement " << spec.number << " of " << arap::sideText(spec.side) << " with " << spec.lines.size()
          << " line(s)\n";
    return 0;
}

// Audits and books the general-ledger vouchers up to a period, so that
// booked vouchers can be seen on a demo.
int glBook(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("period"), QStringLiteral("operator")}, {});
    // Period and operator are written as options but are required: there is no default for how far
    // to book or in whose name.
    if (a.positional.size() != 3 || !a.has(QStringLiteral("period")) || !a.has(QStringLiteral("operator")))
        throw UsageError{};
    bool ok = false;
    const int period = a.option(QStringLiteral("period")).toInt(&ok);
    const QString who = a.option(QStringLiteral("operator")).trimmed();
    // The operator is trimmed first, so a name of spaces counts as missing. Periods run from 1 to
    // 12; 3 asks for periods 1, 2 and 3.
    if (!ok || period < 1 || period > 12 || who.isEmpty()) throw UsageError{};
    auto sys = openSystem(a.positional[0]);
    auto account = openAccount(*sys, a.positional[0], a.positional[1], yearOf(a.positional[2]));
    if (!account) return 1;
    const int n = arap::BookGlVouchers(*account, period, who);
    out() << n << " voucher(s) audited and booked\n";
    return 0;
}

// A one-time ticket for a desktop start without a password (scripts/run).
int ticket(const QStringList& rest)
{
    const Args a(rest, {QStringLiteral("date")}, {});
    if (a.positional.size() != 4) throw UsageError{};
    const QString accId = a.positional[1];
    const int year = yearOf(a.positional[2]);
    const QString user = a.positional[3];
    // The date becomes part of the ticket, today unless given. Start the desktop with the same
    // account, user and date, since those are passed along with the ticket in the portal's command
    // line.
    const QDate date = a.has(QStringLiteral("date"))
                           ? QDate::fromString(a.option(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"))
                           : QDate::currentDate();
    if (!date.isValid()) throw UsageError{};
    auto sys = openSystem(a.positional[0]);
    if (sys->scalar(QStringLiteral("SELECT count(*) FROM UA_User WHERE cUser_Id = ?"), {user}).toInt() == 0) {
        err() << "arapctl: no user " << user << "\n";
        return 1;
    }
    // Standard output carries the ticket and a line end, nothing else, so a script can capture it
    // directly; the refusal above goes to standard error.
    out() << arap::admin::issueTicket(*sys, user, accId, year, date) << "\n";
    return 0;
}

// The key the sites of one company sign their remote mail with.
int remoteKey(const QStringList& rest)
{
    const Args a(rest, {}, {});
    if (a.positional.size() != 1) throw UsageError{};
    const QString path = a.positional[0];
    // Asked first to give a clear message. Replacing a key would leave this site with another one
    // than the copies at the company's other sites.
    if (QFileInfo::exists(path)) {
        err() << "arapctl: " << path << " exists; an existing key is never overwritten\n";
        return 1;
    }
    // A negative result is the failure; sodium_init() returns 1 when the library was already
    // initialised, which is fine here.
    if (sodium_init() < 0) return 1;
    // The buffer starts uninitialised because the next call fills every byte of it with random
    // data.
    QByteArray key(arap::kMailKeySize, Qt::Uninitialized);
    randombytes_buf(key.data(), size_t(key.size()));
    QFile f(path);
    // The steps run left to right and stop at the first failure. NewOnly lets the open succeed
    // only if it creates the file, the owner-only mode applies from creation, and the flush brings
    // out a write error, such as a full disk, before success is reported.
    const bool written = f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
                         && f.write(key) == key.size() && f.flush();
    // The copy in memory is cleared whether or not the write worked; from here on the file alone
    // holds the key.
    sodium_memzero(key.data(), size_t(key.size()));
    f.close();
    if (!written) {
        QFile::remove(path);
        err() << "arapctl: cannot write " << path << "\n";
        return 1;
    }
    // The mode given at the open is subject to the process umask, which can take bits away;
    // setting it again gives the owner exactly read and write.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return 0;
}

// The mail server's password, kept in a file of its own like the key.
int smtpPassword(const QStringList& rest)
{
    const Args a(rest, {}, {});
    if (a.positional.size() != 1) throw UsageError{};
    const QString path = a.positional[0];
    if (QFileInfo::exists(path)) {
        err() << "arapctl: " << path << " exists; an existing file is never overwritten\n";
        return 1;
    }
    SecretReader reader;
    QString password = reader.read(QStringLiteral("password of the mail server"));
    // The line end makes the password the first line of the file. It also means that an empty
    // password yields one byte, not none.
    QByteArray bytes = password.toUtf8() + '\n';
    wipe(password);
    QFile f(path);
    // A size of 1 is the line end alone, that is, an empty password: the chain stops before the
    // open and no file is created.
    const bool written = bytes.size() > 1
                         && f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)
                         && f.write(bytes) == bytes.size() && f.flush();
    // Overwrites the encoded copy on success and failure alike; the QString it came from was wiped
    // as soon as it had been converted.
    bytes.fill('\0');
    f.close();
    if (!written) {
        QFile::remove(path);
        err() << "arapctl: cannot write " << path << "\n";
        return 1;
    }
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return 0;
}

}  // namespace

// The entry point. Help that was asked for returns 0, while an empty argument list prints the same
// text to standard error and returns 2.
int run(const QStringList& args)
{
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString verb = args.first();
    const QStringList rest = args.mid(1);
    if (verb == QLatin1String("--help") || verb == QLatin1String("-h") || verb == QLatin1String("help")) {
        usage(out());
        return 0;
    }
    try {
        // The verbs with a fixed number of arguments are tested together with their count, where
        // args includes the verb itself. A wrong count matches no branch: "migrate system" has two
        // instead of three, falls through the table below and ends at the final usage with 2.
        if (verb == QLatin1String("create-system") && args.size() == 2)
            return createOrMigrate(arap::SchemaKind::System, args.at(1), true);
        if (verb == QLatin1String("create-account") && args.size() == 2)
            return createOrMigrate(arap::SchemaKind::Account, args.at(1), true);
        if (verb == QLatin1String("migrate") && args.size() == 3) {
            bool ok = false;
            const auto kind = kindOf(args.at(1), &ok);
            if (!ok) {
                usage();
                return 2;
            }
            return createOrMigrate(kind, args.at(2), false);
        }
        if (verb == QLatin1String("version")) {
            out() << "system " << arap::latestVersion(arap::SchemaKind::System) << ", account "
                  << arap::latestVersion(arap::SchemaKind::Account) << "\n";
            return 0;
        }
        // The verbs that check their own arguments. To add one, write a handler that takes the
        // arguments after the verb and returns the exit code, enter it here and describe it in
        // usage(). The map is built on the first call that gets this far and is then reused.
        static const std::map<QString, std::function<int(const QStringList&)>> verbs{
            {QStringLiteral("create-account-set"), createAccountSet},
            {QStringLiteral("add-user"), addUser},
            {QStringLiteral("set-password"), setPassword},
            {QStringLiteral("grant"), grant},
            {QStringLiteral("grant-data"), grantData},
            {QStringLiteral("approval"), approval},
            {QStringLiteral("bank-confirm"), bankConfirm},
            {QStringLiteral("demo"), demo},
            {QStringLiteral("add-settlement"), addSettlement},
            {QStringLiteral("gl-book"), glBook},
            {QStringLiteral("ticket"), ticket},
            {QStringLiteral("remote-key"), remoteKey},
            {QStringLiteral("smtp-password"), smtpPassword},
        };
        if (const auto it = verbs.find(verb); it != verbs.end()) return it->second(rest);
        // Separates a known verb with wrong arguments from an unknown one, so that only the latter
        // is reported as unknown. A verb handled directly above has to be listed here as well, or
        // a wrong count would be answered with "unknown verb".
        static const QStringList fixedVerbs{QStringLiteral("create-system"), QStringLiteral("create-account"),
                                            QStringLiteral("migrate"), QStringLiteral("version")};
        if (!fixedVerbs.contains(verb)) {
            err() << "arapctl: unknown verb '" << verb << "'\n";
            usage();
            return 2;
        }
    } catch (const UsageError&) {
        usage();
        return 2;
    } catch (const SecretError& e) {
        err() << "arapctl: " << e.text << "\n";
        return 1;
    } catch (const arap::Error& e) {
        err() << "arapctl: " << e.description() << "\n";
        return 1;
    }
    // Reached by a fixed verb whose argument count didn't fit.
    usage();
    return 2;
}

}  // namespace arapctl
