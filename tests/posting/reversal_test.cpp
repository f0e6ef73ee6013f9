// The reversal rule of write-off entries: the side's counter settlement
// kind reverses, its own kind and anything else do not.
#include "platform/session/Direction.h"

#include <gtest/gtest.h>

using namespace arap;

TEST(WriteOffReversal, TheCounterKindOfTheSideReverses)
{
    struct Case {
        Side side;
        const char* type;
        bool reverses;
    };
    const Case cases[] = {
        {Side::AR, "48", false}, {Side::AR, "49", true}, {Side::AP, "48", true}, {Side::AP, "49", false},
        {Side::AR, "", false},   {Side::AP, "", false},  {Side::AR, "R0", false}, {Side::AP, "60", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(writeOffReverses(QString::fromLatin1(c.type), c.side), c.reverses)
            << sideText(c.side).toStdString() << " " << c.type;
}
