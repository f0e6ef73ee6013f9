/*
 * Turns the desktop's arguments into a filled DeskOptions and builds the line that a portal start
 * hands to the module. Parsing stops at the first problem, stores its text when the caller passed
 * a place for it, and returns false; options assigned before that point stay changed, so the
 * struct has a meaning only after true. The portal line is built separately, from the account,
 * user, date and ticket that the parser has by then required together.
 */
#include "DeskOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

namespace arapdesk {

bool ParseDeskOptions(const QStringList& arguments, DeskOptions& o, QString* error)
{
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("应收应付款管理 — 桌面"));
    p.addHelpOption();
    const QCommandLineOption side(QStringLiteral("side"), QStringLiteral("AR (应收, default) or AP (应付)."),
                                  QStringLiteral("AR|AP"), QStringLiteral("AR"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Data folder (system database, error log)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption db(QStringLiteral("db"), QStringLiteral("System database URL (default DATA/system.db)."),
                                QStringLiteral("URL"));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("Login date."), QStringLiteral("yyyy-MM-dd"));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Run this command after start-up (repeatable)."),
                                  QStringLiteral("ID"));
    const QCommandLineOption shot(QStringLiteral("screenshot"),
                                  QStringLiteral("Write a picture of the desktop to FILE (PNG) and exit."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption account(QStringLiteral("account"), QStringLiteral("Account set number (no dialog)."),
                                     QStringLiteral("NUMBER"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("User (no dialog)."), QStringLiteral("NAME"));
    const QCommandLineOption pwFile(QStringLiteral("password-file"),
                                    QStringLiteral("File whose first line is the password (default: standard input)."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption portal(QStringLiteral("portal"),
                                    QStringLiteral("Start from the portal with a one-time ticket (with --account, "
                                                   "--user and --date)."),
                                    QStringLiteral("TICKET"));
    p.addOptions({side, data, db, date, open, shot, account, user, pwFile, portal});
    // parse() only reports a problem, where process() would print and end the program itself; the
    // caller keeps control of the message and the exit code.
    if (!p.parse(arguments)) {
        if (error) *error = p.errorText();
        return false;
    }
    // Help comes back as a false result with the help text as the error. main finds "Usage:" in it
    // and exits with 0 instead of 2.
    if (p.isSet(QStringLiteral("help"))) {
        if (error) *error = p.helpText();
        return false;
    }
    if (!p.positionalArguments().isEmpty()) {
        if (error) *error = QStringLiteral("unexpected argument: ") + p.positionalArguments().first();
        return false;
    }
    // Without --side the value is the option's default AR. Spaces and case don't matter: " ap "
    // becomes "AP".
    o.side = p.value(side).trimmed().toUpper();
    if (o.side != QLatin1String("AR") && o.side != QLatin1String("AP")) {
        if (error) *error = QStringLiteral("--side must be AR or AP");
        return false;
    }
    o.dataDir = p.value(data);
    if (o.dataDir.isEmpty()) o.dataDir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/arap");
    // Made absolute before the database default below is derived from it: --data /srv/x gives
    // /srv/x/system.db.
    o.dataDir = QDir(o.dataDir).absolutePath();
    o.dbUrl = p.value(db);
    if (o.dbUrl.isEmpty()) o.dbUrl = QDir(o.dataDir).filePath(QStringLiteral("system.db"));
    // Without --date the login date is left as it was, invalid in a fresh DeskOptions; the portal
    // check below relies on that. A well-formed but impossible date such as 2023-02-30 is refused
    // too.
    if (p.isSet(date)) {
        o.loginDate = QDate::fromString(p.value(date), QStringLiteral("yyyy-MM-dd"));
        if (!o.loginDate.isValid()) {
            if (error) *error = QStringLiteral("--date must be yyyy-MM-dd");
            return false;
        }
    }
    o.open = p.values(open);
    o.screenshot = p.value(shot);
    o.account = p.value(account);
    o.user = p.value(user);
    o.passwordFile = p.value(pwFile);
    o.portalTicket = p.value(portal);
    if (!o.portalTicket.isEmpty() && (o.account.isEmpty() || o.user.isEmpty() || !o.loginDate.isValid())) {
        if (error) *error = QStringLiteral("--portal needs --account, --user and --date");
        return false;
    }
    // scriptedLogin() looks at the user alone, so a user without an account would start a login
    // that names no account set.
    if (o.portalTicket.isEmpty() && !o.user.isEmpty() && o.account.isEmpty()) {
        if (error) *error = QStringLiteral("--user needs --account");
        return false;
    }
    return true;
}

QString PortalCommandLine(const QString& account, int year, const QString& user, const QDate& date,
                          const QString& ticket)
{
    const QChar tab = QLatin1Char('\t');
    // Account 001, year 2024, user u1 and ticket T give -L{001, 2024, u1, 2024-05-31, T and } with
    // a TAB at each comma; the TAB before the brace belongs to the format.
    return QStringLiteral("-L{") + account + tab + QString::number(year) + tab + user + tab
        + date.toString(QStringLiteral("yyyy-MM-dd")) + tab + ticket + tab + QStringLiteral("}");
}

}  // namespace arapdesk
