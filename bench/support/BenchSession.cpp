/*
 * Fills a session from the connection, side and login date, loading the calendar over that same
 * connection, so conn must not be null.
 */
#include "support/BenchSession.h"

#include "platform/db/AccountCalendar.h"

namespace arap::bench {

Session benchSession(const std::shared_ptr<Db>& conn, Side side, const QDate& loginDate)
{
    Session s;
    s.db = conn;
    s.side = side;
    s.operatorId = QStringLiteral("bench");
    s.operatorName = QStringLiteral("基准");
    s.loginDate = loginDate;
    s.calendar = AccountCalendar::load(*conn, loginDate.year());
    return s;
}

}  // namespace arap::bench
