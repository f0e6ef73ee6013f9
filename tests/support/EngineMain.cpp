// The main of the engine test programs: no widgets, no display. Password
// hashes are cheap under ARAP_TEST_HASH_COST=minimum, as in TestMain.
#include "platform/suite/Secrets.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariable("ARAP_TEST_HASH_COST") == QLatin1String("minimum"))
        arap::secrets::setHashCost(arap::secrets::HashCost::Minimum);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
