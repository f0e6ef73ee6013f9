#pragma once
// A test with a fresh account database and a fresh module session: the
// Globals installed, its connection open, messages going to a scripted sink.
#include "shell/Globals.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedSink.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Db& db() { return *g.gDb.Conn; }
    ScriptedSink& sink() { return *m_sink; }
    // Modal windows shown go to a scripted runner.
    ScriptedModal& modals() { return *m_modals; }

    Globals g;
    std::unique_ptr<TestDatabase> account;
    QTemporaryDir dataDir;

private:
    std::shared_ptr<ScriptedSink> m_sink;
    std::shared_ptr<ScriptedModal> m_modals;
    std::unique_ptr<GlobalsScope> m_scope;
};

}  // namespace arap::test

// Prints QString values in assertion failures.
QT_BEGIN_NAMESPACE
void PrintTo(const QString& s, std::ostream* os);
QT_END_NAMESPACE
