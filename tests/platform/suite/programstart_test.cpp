// Cheap password hashes are a setting of the test run only: the test
// programs take it from their environment, the programs users run never do.
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Secrets.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

const QString kInteractiveCost = QStringLiteral("$m=65536,t=2,");
const QString kMinimumCost = QStringLiteral("$m=8,t=1,");

// Puts the setting and the process's hash cost back as the test program
// started.
class HashCostRestorer {
public:
    ~HashCostRestorer()
    {
        if (m_setting.isNull()) qunsetenv("ARAP_TEST_HASH_COST");
        else qputenv("ARAP_TEST_HASH_COST", m_setting);
        secrets::setHashCost(m_setting == "minimum" ? secrets::HashCost::Minimum : secrets::HashCost::Interactive);
    }
    bool minimum() const { return m_setting == "minimum"; }

private:
    const QByteArray m_setting = qgetenv("ARAP_TEST_HASH_COST");
};

TEST(ProgramStartTest, TheTestRunsCheapHashesStayInTheTestPrograms)
{
    HashCostRestorer restore;
    if (restore.minimum()) {
        const QString hash = secrets::hashPassword(QStringLiteral("pw"));
        EXPECT_TRUE(hash.contains(kMinimumCost)) << hash.toStdString();
        EXPECT_TRUE(secrets::verifyPassword(hash, QStringLiteral("pw")));
    }

    // The desktop starts as every program does and sets no cost itself:
    // with the test run's setting in its environment it still hashes at the
    // interactive cost (arapctl's own test runs the program).
    secrets::setHashCost(secrets::HashCost::Interactive);
    qputenv("ARAP_TEST_HASH_COST", "minimum");
    startProgram();
    const QString hash = secrets::hashPassword(QStringLiteral("pw"));
    EXPECT_TRUE(hash.contains(kInteractiveCost)) << hash.toStdString();
    EXPECT_TRUE(secrets::verifyPassword(hash, QStringLiteral("pw")));
    EXPECT_FALSE(secrets::verifyPassword(hash, QStringLiteral("pw ")));
}

}  // namespace
