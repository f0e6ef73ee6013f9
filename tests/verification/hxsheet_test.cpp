// The amount rules of manual verification on the sheet alone: editing the
// cells of both grids, the row toggles, select and clear all, allocation,
// each refusal with its text and flags, and the totals every rule leaves.
#include "HxSheetKit.h"
#include "support/HostileInputs.h"

#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/text/AmountText.h"
#include "verification/MidExch.h"

#include <QSet>

#include <cmath>

using namespace arap;
using namespace arap::test;

namespace {

// One settlement line of `total` against the bills given, every line settled.
HxSheet withTotal(const char* total, std::vector<HxRow> bills)
{
    HxSheet s = sameSheet({settleLine(1, total)}, std::move(bills));
    EXPECT_TRUE(s.SelectAllSettle().accepted);
    return s;
}

TEST(HxSheetRules, DiscountAgainstTheSettledAmountAndTheRest)
{
    // A discount with nothing settled writes 0.00 as the settled amount.
    HxSheet s = withTotal("100", {billRow(1, "200")});
    HxAnswer a = s.editBill(0, "iZk", "5");
    ASSERT_TRUE(a.accepted);
    EXPECT_EQ(billCells(s, 0), "0.00/5.00/");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "/5.00/");

    // Discount plus settled above the balance: settled comes down to
    // balance - discount ...
    s = withTotal("200", {billRow(1, "100")});
    ASSERT_TRUE(s.editBill(0, "iSettle", "90").accepted);
    ASSERT_TRUE(s.editBill(0, "iZk", "20").accepted);
    EXPECT_EQ(billCells(s, 0), "80.00/20.00/");
    // ... and further to what the settlement total leaves.
    ASSERT_TRUE(s.editBill(0, "iSettle", "90").accepted);
    ASSERT_TRUE(s.editSettle(0, "iSettle", "60").accepted);
    ASSERT_TRUE(s.editBill(0, "iZk", "10").accepted);
    EXPECT_EQ(billCells(s, 0), "60.00/10.00/");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "60.00/10.00/");

    // A discount of 0 clears the cell and leaves the settled amount.
    ASSERT_TRUE(s.editBill(0, "iZk", "0").accepted);
    EXPECT_EQ(billCells(s, 0), "60.00//");
}

TEST(HxSheetRules, SettledAmountEarnsItsShareOfTheDiscount)
{
    // Available 30 of 1,000 at 3 %: 485 earns 485 x 30 / 970 = 15.
    HxSheet s = withTotal("2000", {billRow(1, "1000", 3)});
    ASSERT_TRUE(s.editBill(0, "iSettle", "485").accepted);
    EXPECT_EQ(billCells(s, 0), "485.00/15.00/");
    // Settling the balance less the available discount earns all of it.
    ASSERT_TRUE(s.editBill(0, "iSettle", "970").accepted);
    EXPECT_EQ(billCells(s, 0), "970.00/30.00/");
    // Beyond that the discount gives way to the balance.
    ASSERT_TRUE(s.editBill(0, "iSettle", "990").accepted);
    EXPECT_EQ(billCells(s, 0), "990.00/10.00/");
    // Clearing the settled amount clears its discount too.
    const HxAnswer a = s.editBill(0, "iSettle", "");
    ASSERT_TRUE(a.accepted);
    EXPECT_EQ(billCells(s, 0), "//");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "//");
    EXPECT_NE(std::find(a.changed.begin(), a.changed.end(), HxCell{HxGridKind::Bill, HxSheet::kTotalsRow, "iZk"}),
              a.changed.end());
}

TEST(HxSheetRules, SameCurrencyToggleSettlesTheBalanceLessTheDiscount)
{
    struct Case {
        const char* balance;
        double rate;
        const char* settled;
        const char* discount;
    };
    const Case cases[] = {
        {"1000", 3, "970.00", "30.00"},   {"333.33", 2, "326.66", "6.67"}, {"99.99", 0, "99.99", "0.00"},
        {"0.01", 5, "0.01", "0.00"},      {"12,345.67", 1.5, "12,160.48", "185.19"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        HxSheet s = withTotal("100000", {billRow(1, c.balance, c.rate)});
        ASSERT_TRUE(s.toggleBill(0).accepted);
        EXPECT_EQ(billCells(s, 0), QString("%1/%2/").arg(c.settled, c.discount));
        // Settled and discount make the balance exactly.
        EXPECT_EQ(amt(c.settled) + amt(c.discount), amt(c.balance));
        // Toggling again clears the row.
        ASSERT_TRUE(s.toggleBill(0).accepted);
        EXPECT_EQ(billCells(s, 0), "//");
    }
    // Where the rest is short the toggle settles the rest and its share.
    HxSheet s = withTotal("485", {billRow(1, "1000", 3)});
    ASSERT_TRUE(s.toggleBill(0).accepted);
    EXPECT_EQ(billCells(s, 0), "485.00/15.00/");
}

TEST(HxSheetRules, MiddleCurrencyToggleSettlesTheMiddleBalanceOverOnePlusTheRate)
{
    // 103 欧元 is 128.75 美元; at 3 %: 128.75 / 1.03 = 125 settled in 美元,
    // 100 欧元, and a discount of 3.75 美元 = 3 欧元.
    HxSheet s = midSheet({settleLine(1, "1000")}, {billRow(1, "103", 3, "欧元")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettleMid"), "500.00");
    ASSERT_TRUE(s.toggleBill(0).accepted);
    EXPECT_EQ(billCells(s, 0), "100.00/3.00/125.00");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "100.00/3.00/125.00");
    // With the middle rest short: the rest, and its share of discount.
    s = midSheet({settleLine(1, "100")}, {billRow(1, "103", 3, "欧元")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.toggleBill(0).accepted);
    EXPECT_EQ(billCells(s, 0), "40.00/1.20/50.00");
}

TEST(HxSheetRules, TogglesWithTheTotalUsedUpChangeNothing)
{
    HxSheet s = withTotal("100", {billRow(1, "100"), billRow(2, "50")});
    ASSERT_TRUE(s.toggleBill(0).accepted);
    const HxAnswer a = s.toggleBill(1);
    EXPECT_TRUE(a.accepted);
    EXPECT_TRUE(a.changed.empty());
    EXPECT_EQ(billCells(s, 1), "//");

    HxSheet m = midSheet({settleLine(1, "100")}, {billRow(1, "100"), billRow(2, "50")});
    ASSERT_TRUE(m.SelectAllSettle().accepted);
    ASSERT_TRUE(m.toggleBill(0).accepted);
    EXPECT_EQ(billCells(m, 0), "100.00/0.00/50.00");
    const HxAnswer b = m.toggleBill(1);
    EXPECT_TRUE(b.accepted);
    EXPECT_TRUE(b.changed.empty());
}

TEST(HxSheetRules, SelectAllClearAllAndTheSettlementToggle)
{
    HxSheet s = midSheet({settleLine(1, "100"), settleLine(2, "1,000.50", "欧元")}, {billRow(1, "100")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    EXPECT_EQ(s.settle.rows[1].cell("iSettle"), "1,000.50");
    EXPECT_EQ(s.settle.rows[1].cell("iSettleMid"), "1,250.63");
    EXPECT_EQ(s.settle.totals.cell("iSettle"), "1,100.50");
    EXPECT_EQ(s.settle.totals.cell("iSettleMid"), "1,300.63");
    // The bill grid is not touched.
    EXPECT_EQ(billCells(s, 0), "//");

    ASSERT_TRUE(s.toggleSettle(0).accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettle"), "");
    EXPECT_EQ(s.settle.rows[0].cell("iSettleMid"), "");
    EXPECT_EQ(s.settle.totals.cell("iSettleMid"), "1,250.63");
    ASSERT_TRUE(s.toggleSettle(0).accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettleMid"), "50.00");

    ASSERT_TRUE(s.ClearAllSettle().accepted);
    for (const HxRow& r : s.settle.rows) EXPECT_EQ(r.cell("iSettle") + r.cell("iSettleMid"), "");
    EXPECT_EQ(s.settle.totals.cell("iSettle"), "");
    // With the total gone any settled amount typed on a bill is short.
    const HxAnswer a = s.editBill(0, "iSettle", "1");
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.text, hx::kSettleShort);
    EXPECT_EQ(a.flags, mb::Exclamation);

    HxSheet same = withTotal("100", {billRow(1, "100")});
    ASSERT_TRUE(same.ClearAllSettle().accepted);
    EXPECT_EQ(same.editBill(0, "iSettle", "0.01").text, hx::kSettleShort);

    // Only lines of the side's own kind are preset.
    HxSheet p = sameSheet({settleLine(1, "100"), settleLine(2, "40", "人民币", "1", "预收款")}, {});
    ASSERT_TRUE(p.PresetSettle().accepted);
    EXPECT_EQ(p.settle.rows[0].cell("iSettle"), "100.00");
    EXPECT_EQ(p.settle.rows[1].cell("iSettle"), "");
    EXPECT_EQ(p.settle.totals.cell("iSettle"), "100.00");
}

TEST(HxSheetRules, SettlementEditsInBothCurrencies)
{
    HxSheet s = midSheet({settleLine(1, "1,000", "欧元")}, {});
    ASSERT_TRUE(s.editSettle(0, "iSettle", "1,000").accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettle"), "1,000.00");
    EXPECT_EQ(s.settle.rows[0].cell("iSettleMid"), "1,250.00");
    ASSERT_TRUE(s.editSettle(0, "iSettleMid", "125").accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettle"), "100.00");
    EXPECT_EQ(s.settle.totals.cell("iSettle"), "100.00");
    EXPECT_EQ(s.settle.totals.cell("iSettleMid"), "125.00");
    // The middle bound is the balance converted.
    EXPECT_EQ(s.editSettle(0, "iSettleMid", "1250.01").text, hx::kAboveBalance);
    ASSERT_TRUE(s.editSettle(0, "iSettle", "0").accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iSettle") + s.settle.rows[0].cell("iSettleMid"), "");
    EXPECT_EQ(s.settle.totals.cell("iSettleMid"), "");
    // A rate is taken as typed when it is a number above 0.
    ASSERT_TRUE(s.editSettle(0, "iExchRate", "8.12345678").accepted);
    EXPECT_EQ(s.settle.rows[0].cell("iExchRate"), "8.12345678");
}

TEST(HxSheetRules, AllocationStopsWhereTheTotalRunsOut)
{
    HxSheet s = withTotal("150", {billRow(1, "100", 2), billRow(2, "100"), billRow(3, "100")});
    ASSERT_TRUE(s.editBill(2, "iSettle", "10").accepted);
    ASSERT_TRUE(s.Allocate().accepted);
    EXPECT_EQ(billCells(s, 0), "98.00/2.00/");
    EXPECT_EQ(billCells(s, 1), "52.00/0.00/");
    EXPECT_EQ(billCells(s, 2), "//");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "150.00/2.00/");

    // Nothing to allocate: every bill cleared, the discount total 0.00.
    ASSERT_TRUE(s.ClearAllSettle().accepted);
    ASSERT_TRUE(s.Allocate().accepted);
    EXPECT_EQ(billCells(s, 0), "//");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "/0.00/");

    // Through the middle currency: 欧元 103 at 3 % takes 125 美元, then
    // the rest of 75 美元 goes to the next bill of 人民币.
    HxSheet m = midSheet({settleLine(1, "400")}, {billRow(1, "103", 3, "欧元"), billRow(2, "500"), billRow(3, "9")});
    ASSERT_TRUE(m.SelectAllSettle().accepted);
    ASSERT_TRUE(m.AllocateMid().accepted);
    EXPECT_EQ(billCells(m, 0), "100.00/3.00/125.00");
    EXPECT_EQ(billCells(m, 1), "150.00/0.00/75.00");
    EXPECT_EQ(billCells(m, 2), "//");
    EXPECT_EQ(billCells(m, HxSheet::kTotalsRow), "250.00/3.00/200.00");
}

// "分摊" and an amount typed earn one discount for one settled amount, in
// each of the two models: same currency settled x available / (balance -
// available), through the middle currency settled x rate.
TEST(HxSheetRules, AllocationAndTypingEarnTheSameDiscount)
{
    HxSheet allocated = withTotal("500", {billRow(1, "1000", 1)});
    ASSERT_TRUE(allocated.Allocate().accepted);
    HxSheet typed = withTotal("500", {billRow(1, "1000", 1)});
    ASSERT_TRUE(typed.editBill(0, "iSettle", "500").accepted);
    EXPECT_EQ(billCells(allocated, 0), "500.00/5.05/");
    EXPECT_EQ(billCells(typed, 0), billCells(allocated, 0));

    // A total of 100 美元 = 80 欧元 of a bill of 200 欧元 at 4 %.
    HxSheet allocatedMid = midSheet({settleLine(1, "200")}, {billRow(1, "200", 4, "欧元")});
    ASSERT_TRUE(allocatedMid.SelectAllSettle().accepted);
    ASSERT_TRUE(allocatedMid.AllocateMid().accepted);
    HxSheet typedMid = midSheet({settleLine(1, "200")}, {billRow(1, "200", 4, "欧元")});
    ASSERT_TRUE(typedMid.SelectAllSettle().accepted);
    ASSERT_TRUE(typedMid.editBill(0, "iSettle", "80").accepted);
    EXPECT_EQ(billCells(allocatedMid, 0), "80.00/3.20/100.00");
    EXPECT_EQ(billCells(typedMid, 0), billCells(allocatedMid, 0));
}

TEST(HxSheetRules, MiddleCurrencyBillEdits)
{
    // 欧元 200 (250 美元) at 4 %: settled 100 欧元 = 125 美元, discount 4 % of it.
    HxSheet s = midSheet({settleLine(1, "1000")}, {billRow(1, "200", 4, "欧元")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.editBill(0, "iSettle", "100").accepted);
    EXPECT_EQ(billCells(s, 0), "100.00/4.00/125.00");
    // 240 美元 = 192 欧元 and 4 % of it as discount.
    ASSERT_TRUE(s.editBill(0, "iSettleMid", "240").accepted);
    EXPECT_EQ(billCells(s, 0), "192.00/7.68/240.00");
    // 245 美元 = 196 欧元: the discount is held to the balance, 4 欧元.
    ASSERT_TRUE(s.editBill(0, "iSettleMid", "245").accepted);
    EXPECT_EQ(billCells(s, 0), "196.00/4.00/245.00");
    ASSERT_TRUE(s.editBill(0, "iSettleMid", "").accepted);
    EXPECT_EQ(billCells(s, 0), "//");
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "//");
    // Within the tolerance a bill may pass the middle rest.
    HxSheet t = midSheet({settleLine(1, "100")}, {billRow(1, "200", 0, "欧元")}, "1");
    ASSERT_TRUE(t.SelectAllSettle().accepted);
    EXPECT_TRUE(t.editBill(0, "iSettleMid", "50.99").accepted);
    EXPECT_EQ(t.editBill(0, "iSettleMid", "51.01").text, hx::kSettleShort);
    // A discount typed keeps the middle amount within the rest.
    ASSERT_TRUE(t.editBill(0, "iSettleMid", "").accepted);
    ASSERT_TRUE(t.editBill(0, "iSettle", "40").accepted);
    ASSERT_TRUE(t.editBill(0, "iZk", "170").accepted);
    EXPECT_EQ(billCells(t, 0), "30.00/170.00/37.50");
}

TEST(HxSheetRules, EachRefusalWithItsTextAndFlags)
{
    struct Case {
        const char* name;
        HxGridKind grid;
        const char* column;
        const char* text;
        QString want;
        int flags;
        bool clear;
    };
    const int warn = mb::Exclamation;
    const int stop = mb::Critical;
    const Case cases[] = {
        {"settle not a number", HxGridKind::Settle, "iSettle", "12a", hx::kNotAmount, stop, true},
        {"settle negative", HxGridKind::Settle, "iSettle", "-5", hx::kNegativeSettle, warn, false},
        {"settle above its balance", HxGridKind::Settle, "iSettle", "500.01", hx::kAboveBalance, warn, false},
        {"rate zero", HxGridKind::Settle, "iExchRate", "0", hx::kBadRate, warn, false},
        {"rate negative", HxGridKind::Settle, "iExchRate", "-6.5", hx::kBadRate, warn, false},
        {"rate no number", HxGridKind::Settle, "iExchRate", "六", hx::kBadRate, warn, false},
        {"rate beyond any column", HxGridKind::Settle, "iExchRate", "1e20", kRateRangeRule, mb::Information, false},
        {"rate above a million", HxGridKind::Settle, "iExchRate", "1000000.5", kRateRangeRule, mb::Information, false},
        {"discount not a number", HxGridKind::Bill, "iZk", "1..2", hx::kNotAmount, stop, true},
        {"discount negative", HxGridKind::Bill, "iZk", "-1", hx::kNegativeDiscount, warn, false},
        {"discount the whole balance", HxGridKind::Bill, "iZk", "100", hx::kDiscountNotBelow, warn, false},
        {"bill not a number", HxGridKind::Bill, "iSettle", "x", hx::kNotAmount, stop, true},
        {"bill negative", HxGridKind::Bill, "iSettle", "-0.01", hx::kNegativeSettle, warn, false},
        {"bill beyond the total", HxGridKind::Bill, "iSettle", "500.01", hx::kSettleShort, warn, false},
        {"bill beyond its balance", HxGridKind::Bill, "iSettle", "100.01", hx::kAboveBillBalance, warn, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HxSheet s = withTotal("500", {billRow(1, "100")});
        s.bills.rows[0].setCell("iSettle", "10.00");
        const HxGrid before = c.grid == HxGridKind::Settle ? s.settle : s.bills;
        const HxAnswer a = c.grid == HxGridKind::Settle ? s.editSettle(0, c.column, c.text) : s.editBill(0, c.column, c.text);
        EXPECT_FALSE(a.accepted);
        EXPECT_EQ(a.text, c.want);
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(a.clearText, c.clear);
        EXPECT_TRUE(a.changed.empty());
        // A refused edit leaves every cell as it was.
        const HxGrid& after = c.grid == HxGridKind::Settle ? s.settle : s.bills;
        EXPECT_EQ(after.rows[0].cell(c.column), before.rows[0].cell(c.column));
    }
}

// Whatever is typed as a rate, the line keeps either its rate or a number
// every rate column holds: nothing else can price a write-off.
TEST(HxSheetRules, EveryHostileRateIsRefusedOrARateWithinRange)
{
    const QSet<QString> mustRefuse{"1e20", "beyond 64 bits", "NaN", "infinity", "negative", "hexadecimal",
                                   "a date that does not exist", "quote injection"};
    QList<test::HostileValue> values = test::HostileTexts();
    values += test::HostileNumbers();
    for (const test::HostileValue& v : values) {
        SCOPED_TRACE(v.label);
        HxSheet s = withTotal("500", {billRow(1, "100")});
        const QString before = s.settle.rows[0].cell("iExchRate");
        const HxAnswer a = s.editSettle(0, "iExchRate", v.text);
        if (a.accepted) {
            EXPECT_FALSE(mustRefuse.contains(QString::fromLatin1(v.label)));
            const auto rate = readNumber(plainNumberText(s.settle.rows[0].cell("iExchRate")));
            ASSERT_TRUE(rate.has_value());
            EXPECT_TRUE(std::isfinite(*rate) && *rate > 0 && *rate <= 1000000) << *rate;
        } else {
            EXPECT_TRUE(a.text == hx::kBadRate || a.text == kRateRangeRule) << a.text.toStdString();
            EXPECT_TRUE(a.changed.empty());
            EXPECT_EQ(s.settle.rows[0].cell("iExchRate"), before);
        }
    }
}

TEST(HxSheetRules, RunTimeErrorsRefuseWithTheirDescription)
{
    // The whole balance as available discount divides by zero.
    HxSheet s = withTotal("500", {billRow(1, "100", 100)});
    HxAnswer a = s.editBill(0, "iSettle", "10");
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.flags, mb::Critical);
    EXPECT_FALSE(a.text.isEmpty());
    EXPECT_EQ(billCells(s, 0), "//");
    // An unreadable balance or rate cell.
    s = withTotal("500", {billRow(1, "100", 2)});
    s.bills.rows[0].setCell("iZkRate", "两");
    a = s.toggleBill(0);
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.flags, mb::Critical);
    EXPECT_TRUE(a.text.contains("iZkRate"));
    s.bills.rows[0].setCell("iRAmount_f", "--");
    a = s.editBill(0, "iZk", "1");
    EXPECT_FALSE(a.accepted);
    EXPECT_TRUE(a.text.contains("iRAmount_f"));
    // A currency without a middle rate.
    HxSheet m = midSheet({settleLine(1, "100", "日元")}, {});
    a = m.SelectAllSettle();
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(a.text, QStringLiteral("日元的中间币种汇率没有设置！"));
    // Allocation keeps what it wrote before the failure, totals included.
    HxSheet al = withTotal("500", {billRow(1, "100"), billRow(2, "100", 100), billRow(3, "100")});
    a = al.Allocate();
    EXPECT_FALSE(a.accepted);
    EXPECT_EQ(billCells(al, 0), "100.00/0.00/");
    EXPECT_EQ(al.bills.totals.cell("iSettle"), "100.00");
}

}  // namespace

namespace {

TEST(HxMidRates, ConversionsTowardAndBackAndToLocal)
{
    // 美元 divides (local = 美元 / rate, as the table is read); the local
    // currency converts with the middle currency's flag.
    MidRateTable t(QStringLiteral("美元"), QStringLiteral("人民币"), amt("-0.5"),
                   {{QStringLiteral("美元"), 1.0, 0.2, false},
                    {QStringLiteral("人民币"), 8.0, 1.0, true},
                    {QStringLiteral("欧元"), 0.8, 0, true},
                    {QStringLiteral("日元"), 0, 0.05, false}});
    EXPECT_EQ(t.ToMidAmount(amt("100"), QStringLiteral("人民币"), true), amt("12.5"));
    EXPECT_EQ(t.ToMidAmount(amt("12.5"), QStringLiteral("人民币"), false), amt("100"));
    EXPECT_EQ(t.ToMidAmount(amt("100"), QStringLiteral("欧元"), true), amt("80"));
    EXPECT_EQ(t.ToMidAmount(amt("1"), QStringLiteral("欧元"), false), amt("1.25"));
    // Four decimals are kept.
    EXPECT_EQ(t.ToMidAmount(amt("1"), QStringLiteral("人民币"), true), amt("0.125"));
    EXPECT_EQ(t.GetMidRate(QStringLiteral("欧元"), true), 0.8);
    EXPECT_EQ(t.ToLocalByMidRate(amt("10"), QStringLiteral("美元")), amt("50"));
    EXPECT_EQ(t.ToLocalByMidRate(amt("10"), QStringLiteral("欧元")), Money()) << "a local rate of 0 gives 0";
    EXPECT_EQ(t.tolerance(), amt("-0.5"));
    try {
        t.GetMidRate(QStringLiteral("英镑"), false);
        ADD_FAILURE() << "no rate, no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.number(), 50005);
        EXPECT_EQ(e.source(), QStringLiteral("GetMidRate"));
        EXPECT_EQ(e.description(), QStringLiteral("英镑的中间币种汇率没有设置！"));
    }
    // A rate of 0 cannot be divided by.
    EXPECT_THROW(t.ToMidAmount(amt("1"), QStringLiteral("日元"), true), Error);
    // The tolerance counts by its magnitude.
    HxSheet s = sameSheet({}, {});
    s.bSameHx = false;
    s.mid = std::make_shared<MidRateTable>(t);
    s.settle.totals.setCell("iSettleMid", "100.00");
    s.bills.totals.setCell("iSettleMid", "100.50");
    EXPECT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
}

}  // namespace
