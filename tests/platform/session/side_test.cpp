#include "platform/session/Direction.h"
#include "platform/session/Side.h"

#include <gtest/gtest.h>

using namespace arap;

TEST(SideText, OnlyTheTwoSidesAreRead)
{
    struct Case { const char* text; std::optional<Side> side; };
    const Case cases[] = {
        {"AR", Side::AR}, {"AP", Side::AP}, {" ap ", Side::AP}, {"Ar", Side::AR},
        {"", std::nullopt}, {"GL", std::nullopt}, {"APX", std::nullopt}, {"A P", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sideFromText(QString::fromLatin1(c.text)), c.side);
        // The long-standing reading: anything but payables is receivables.
        EXPECT_EQ(sideOf(QString::fromLatin1(c.text)), c.side.value_or(Side::AR));
    }
    for (const Side s : {Side::AR, Side::AP}) EXPECT_EQ(sideFromText(sideText(s)), s);
    EXPECT_EQ(sideLetter(Side::AR), QStringLiteral("R"));
    EXPECT_EQ(sideLetter(Side::AP), QStringLiteral("P"));
}

// The rule as the documents and the ledger state it: a blue receivable is
// a debit and posts positive into the debit column; a blue payable is a
// credit and posts positive into the credit column; red ones turn the
// direction and the sign.
TEST(SignRule, BlueAndRedOnEachSide)
{
    struct Case { Side side; bool blue; bool debit; const char* column; qint64 posted; const char* sign; };
    const Case cases[] = {
        {Side::AR, true, true, "D", 12345, "Z"},
        {Side::AR, false, false, "D", -12345, "F"},
        {Side::AP, true, false, "C", 12345, "Z"},
        {Side::AP, false, true, "C", -12345, "F"},
    };
    const Money amount = Money::fromUnits(12345);
    for (const Case& c : cases) {
        SCOPED_TRACE(sideText(c.side).toStdString() + (c.blue ? " blue" : " red"));
        EXPECT_EQ(debitOf(c.blue, c.side), c.debit);
        EXPECT_EQ(blueOf(c.debit, c.side), c.blue);
        EXPECT_EQ(naturalColumn(c.side), QLatin1String(c.column));
        EXPECT_EQ(signedAmount(amount, c.blue), Money::fromUnits(c.posted));
        EXPECT_EQ(signedQuantity(2.5, c.blue), c.blue ? 2.5 : -2.5);
        EXPECT_EQ(signText(c.blue), QLatin1String(c.sign));
    }
}
