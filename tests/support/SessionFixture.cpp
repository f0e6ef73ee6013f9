/*
 * Wires a new account database and the scripted sink and modal runner into the globals before each
 * test, then checks both plans and takes the session down.
 */
#include "support/SessionFixture.h"

#include <ostream>

namespace arap::test {

void SessionFixture::SetUp()
{
    account = std::make_unique<TestDatabase>(SchemaKind::Account);
    g.gDb.Conn = std::shared_ptr<Db>(account->connect());
    g.dataDir = dataDir.path();
    g.settingsDir = dataDir.path();
    m_sink = std::make_shared<ScriptedSink>();
    g.messageSink = m_sink;
    m_modals = std::make_shared<ScriptedModal>();
    g.modalRunner = m_modals;
    m_scope = std::make_unique<GlobalsScope>(g);
}

void SessionFixture::TearDown()
{
    if (m_sink) m_sink->verifyPlanUsed();
    if (m_modals) m_modals->verifyPlanUsed();
    m_scope.reset();
    // Let go before the database object, whose destructor waits for open PostgreSQL sessions to
    // end.
    g.gDb.Conn.reset();
    account.reset();
}

}  // namespace arap::test

// GoogleTest finds PrintTo by argument-dependent lookup, so it must share QString's namespace.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
