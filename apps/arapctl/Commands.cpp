#include "Commands.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/Migrations.h"

#include <QTextStream>
#include <functional>
#include <map>

namespace arapctl {

namespace {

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

void usage()
{
    err() << "usage: arapctl VERB ARGS\n"
             "  create-system URL     create a system database at the current schema version\n"
             "  create-account URL    create an account database at the current schema version\n"
             "  migrate system|account URL\n"
             "                        bring an existing database to the current version\n"
             "  version               the schema versions this program ships\n"
             "URL: a SQLite file path (or sqlite:PATH) or postgresql://user@host:port/db;\n"
             "a PostgreSQL password comes from PGPASSWORD or ~/.pgpass, never the command line.\n";
    err().flush();
}

int createOrMigrate(arap::SchemaKind kind, const QString& url, bool mustBeNew)
{
    auto db = arap::Db::open(url);
    const auto applied = arap::appliedMigrations(*db);
    if (mustBeNew && !applied.isEmpty()) {
        err() << "database already holds a schema (version " << applied.last() << "): " << db->displayUrl() << "\n";
        return 1;
    }
    const int n = arap::migrate(*db, kind);
    out() << db->displayUrl() << ": " << n << " migration(s) applied, version " << arap::latestVersion(kind) << "\n";
    return 0;
}

arap::SchemaKind kindOf(const QString& s, bool* ok)
{
    *ok = s == QLatin1String("system") || s == QLatin1String("account");
    return s == QLatin1String("system") ? arap::SchemaKind::System : arap::SchemaKind::Account;
}

}  // namespace

int run(const QStringList& args)
{
    if (args.isEmpty()) {
        usage();
        return 2;
    }
    const QString verb = args.first();
    try {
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
    } catch (const arap::Error& e) {
        err() << "arapctl: " << e.description() << "\n";
        return 1;
    }
    usage();
    return 2;
}

}  // namespace arapctl
