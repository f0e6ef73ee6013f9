#pragma once
// The session a benchmark works as: one operator ("基准") on one side, the
// login date and the calendar of its year, and record locks held by this
// one session.
#include "platform/session/Guards.h"
#include "platform/session/Session.h"

#include <QDate>
#include <QSet>
#include <memory>

namespace arap::bench {

// Locks of the one session a benchmark is: nobody else asks for them.
class SoleLocks : public DocLocks {
public:
    bool lock(const QString& type, const QString&, const QString&, const QString&, const QString& key) override
    {
        m_held.insert(type + QLatin1Char('|') + key);
        return true;
    }
    bool unlock(const QString& type, const QString& key) override { return m_held.remove(type + QLatin1Char('|') + key); }

private:
    QSet<QString> m_held;
};

// Operator "基准" (id "bench") on the side, logged in on loginDate with the
// calendar of its year; no locks unless the caller adds them.
Session benchSession(const std::shared_ptr<Db>& conn, Side side, const QDate& loginDate);

}  // namespace arap::bench
