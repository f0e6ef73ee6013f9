// The main of every test program: widgets run on the offscreen platform.
// ARAP_TEST_HASH_COST=minimum (set by the test run) makes password hashes
// cheap; only test programs read it.
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Secrets.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    arap::startProgram();
    if (qEnvironmentVariable("ARAP_TEST_HASH_COST") == QLatin1String("minimum"))
        arap::secrets::setHashCost(arap::secrets::HashCost::Minimum);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
