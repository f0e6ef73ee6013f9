#pragma once
// The desktop's command line.
#include <QDate>
#include <QString>
#include <QStringList>

namespace arapdesk {

struct DeskOptions {
    QString side = QStringLiteral("AR");
    QString dataDir;
    QString dbUrl;       // the system database; default DATA/system.db
    QDate loginDate;     // default today
    QStringList open;    // commands to run after start-up
    QString screenshot;  // PNG to write, then exit
    // Logging in without the dialog.
    QString account;
    QString user;
    QString passwordFile;  // "-" or empty: standard input
    QString portalTicket;  // a start from the portal with this ticket
    bool scriptedLogin() const { return !user.isEmpty(); }
};

// Fills the options from the arguments; false with the reason in *error.
bool ParseDeskOptions(const QStringList& arguments, DeskOptions& options, QString* error);

// The portal's command line: "-L{" + account, year, user, login date and
// ticket, each followed by a TAB + "}".
QString PortalCommandLine(const QString& account, int year, const QString& user, const QDate& date,
                          const QString& ticket);

}  // namespace arapdesk
