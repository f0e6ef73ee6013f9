#pragma once
// Sessions of the system database: their clock, their settings and their
// end. A session whose last heartbeat is older than the setting
// "SessionTimeout" (seconds) is dead: its claims and record locks go with
// it, so a crashed desktop never blocks a colleague for good. Record-lock
// services call releaseDeadSessions before they judge a conflict.
#include <QString>

namespace arap {

class Db;

namespace sessions {

inline constexpr int kDefaultTimeoutSeconds = 120;
inline constexpr int kDefaultHeartbeatSeconds = 30;
inline constexpr int kDefaultTicketSeconds = 120;

// An installation setting of arap_SysSetting as a number; the fallback
// when it is missing or not a number.
int setting(Db& sys, const QString& name, int fallback);
// The database's UTC time, moved by the seconds, as stored in the tables.
QString utcNow(Db& sys, int offsetSeconds = 0);
// Ends every dead session, and drops claims and locks whose session no
// longer exists. A heartbeat stamped in the future counts as made now.
// Returns the number of sessions ended.
int releaseDeadSessions(Db& sys);
// Ends one session: its claims, its locks and its row.
void endSession(Db& sys, qint64 session);
// True when the session's row exists (it was not declared dead).
bool isAlive(Db& sys, qint64 session);

}  // namespace sessions
}  // namespace arap
