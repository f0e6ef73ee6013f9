// The sales invoice service's field checks as the card sends them: a
// line's amounts from quantity, price and tax rate, the head's rate typed
// after the lines, and the head fields the checks derive.
#include "SaleBillKit.h"

namespace arap::test {
namespace {

TEST_F(SaleBillTest, LineAmountsFollowQuantityPriceAndRateOrWorkBackFromATypedTotal)
{
    // The expected results are texts compared character by character, so the format counts too:
    // amounts carry two decimals, while a price keeps the digits it needs, as in 12.5.
    struct Case {
        const char* name;
        // Left empty, the card stays in the currency prepareCard gives it, whose rate is 1, so
        // iNatSum equals iSum.
        QString currency;
        QList<std::pair<QString, QString>> typed;  // in typing order
        const char* money;
        const char* tax;
        const char* sum;
        const char* natSum;
        const char* price;
    };
    const std::vector<Case> cases{
        {"quantity times price, tax on top", {}, {{"iTaxRate", "13"}, {"iQuantity", "3"}, {"iUnitPrice", "100"}},
         "300.00", "39.00", "339.00", "339.00", "100"},
        {"rounded once per amount", {}, {{"iTaxRate", "13"}, {"iQuantity", "3"}, {"iUnitPrice", "0.333"}},
         "1.00", "0.13", "1.13", "1.13", "0.333"},
        {"a typed total works back", {}, {{"iTaxRate", "13"}, {"iQuantity", "2"}, {"iSum", "226"}},
         "200.00", "26.00", "226.00", "226.00", "100"},
        {"a price with tax works back", {}, {{"iTaxRate", "13"}, {"iQuantity", "10"}, {"iTaxUnitPrice", "11.3"}},
         "100.00", "13.00", "113.00", "113.00", "10"},
        {"a typed amount without tax", {}, {{"iTaxRate", "10"}, {"iQuantity", "4"}, {"iMoney", "50"}},
         "50.00", "5.00", "55.00", "55.00", "12.5"},
        {"a multiplying currency", QStringLiteral("美元"), {{"iTaxRate", "0"}, {"iQuantity", "1"}, {"iUnitPrice", "100"}},
         "100.00", "0.00", "100.00", "710.00", "100"},
        {"a dividing currency", QStringLiteral("日元"), {{"iTaxRate", "0"}, {"iQuantity", "1"}, {"iUnitPrice", "1000"}},
         "1000.00", "0.00", "1000.00", "50.00", "1000"},
    };
    auto bo = sales();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        // A card of its own keeps one case's amounts from entering the next case's calculation.
        bo->prepareCard(card.head, false, &card.body);
        // The currency goes in before the line, so iNatSum has to be right from the line's own
        // check. 100 dollars times 7.1 give 710.00; 1000 yen give 50.00, which is a division by
        // 20.
        if (!c.currency.isEmpty()) head(*bo, card, QStringLiteral("cexch_name"), c.currency);
        ASSERT_EQ(cell(*bo, card, 1, QStringLiteral("cInvCode"), QStringLiteral("I001")), QString());
        // cell answers the refusal text, so an empty string means the value was taken.
        for (const auto& [k, v] : c.typed) ASSERT_EQ(cell(*bo, card, 1, k, v), QString()) << k;
        EXPECT_EQ(card.line(1, "iMoney"), c.money);
        EXPECT_EQ(card.line(1, "iTax"), c.tax);
        EXPECT_EQ(card.line(1, "iSum"), c.sum);
        EXPECT_EQ(card.line(1, "iNatSum"), c.natSum);
        EXPECT_EQ(card.line(1, "iUnitPrice"), c.price);
        EXPECT_EQ(card.line(1, "cInvName"), "电机");
    }
    // Refusals quote the value as typed, so the user sees what was wrong.
    Card card;
    bo->prepareCard(card.head, false, &card.body);
    EXPECT_EQ(cell(*bo, card, 1, QStringLiteral("cInvCode"), QStringLiteral("NOPE")), "存货[NOPE]不存在！");
    EXPECT_EQ(cell(*bo, card, 1, QStringLiteral("iQuantity"), QStringLiteral("abc")), "数量[abc]不正确！");
}

// Lines typed while the head has no tax rate show none (not 0); the head's
// rate typed then fills them and adds their tax, keeping each line's amount
// without tax. A line's own rate, 0 included, stays; a rate below 0 is
// refused.
TEST_F(SaleBillTest, TheHeadsRateTypedAfterTheLinesFillsThoseWithoutOne)
{
    auto bo = sales();
    Card c;
    bo->prepareCard(c.head, false, &c.body);
    head(*bo, c, QStringLiteral("cCusCode"), QStringLiteral("C001"));
    // Four lines for the two questions the head's rate raises: does the line have a rate, and what
    // is its amount without tax. The second has an amount but no quantity or price, so its tax can
    // come from the amount alone: 50 * 0.13 = 6.50.
    const struct Line {
        const char* ownRate;  // typed on the line first; null: none
        QList<std::pair<QString, QString>> typed;
        const char* rate;  // the line's rate once the head has 13
        const char* money;
        const char* tax;
        const char* sum;
    } lines[] = {
        {nullptr, {{"iQuantity", "2"}, {"iUnitPrice", "100"}}, "13", "200.00", "26.00", "226.00"},
        {nullptr, {{"iMoney", "50"}}, "13", "50.00", "6.50", "56.50"},
        {"0", {{"iQuantity", "1"}, {"iUnitPrice", "80"}}, "0", "80.00", "0.00", "80.00"},
        {"6", {{"iQuantity", "1"}, {"iUnitPrice", "100"}}, "6", "100.00", "6.00", "106.00"},
    };
    // Lines on the card count from 1, so row is raised before its first use.
    int row = 0;
    for (const Line& l : lines) {
        ++row;
        ASSERT_EQ(cell(*bo, c, row, QStringLiteral("cInvCode"), QStringLiteral("I001")), QString());
        // A null ownRate skips the rate cell altogether; typing "0" is a different case, since 0
        // is a rate the head must not replace.
        if (l.ownRate) ASSERT_EQ(cell(*bo, c, row, QStringLiteral("iTaxRate"), QLatin1String(l.ownRate)), QString());
        for (const auto& [k, v] : l.typed) ASSERT_EQ(cell(*bo, c, row, k, v), QString()) << k;
        EXPECT_EQ(c.line(row, "iTaxRate"), QString::fromLatin1(l.ownRate ? l.ownRate : "")) << row;
    }
    EXPECT_EQ(c.line(1, "iTax"), "0.00") << "no rate, no tax yet";

    // headFieldCheck is given the field's name and no value, so the value has to be on the head
    // before the call.
    setField(c.head, salebill::headFields(), QStringLiteral("iTaxRate"), QStringLiteral("-1"));
    EXPECT_EQ(bo->headFieldCheck(QStringLiteral("iTaxRate"), c.head, c.body), "税率[-1]不正确！");
    // Replaces the refused -1 and starts the recalculation of the lines typed above.
    head(*bo, c, QStringLiteral("iTaxRate"), QStringLiteral("13"));
    row = 0;
    for (const Line& l : lines) {
        // The trace also moves row to the next line, so it has to stay ahead of the reads below.
        SCOPED_TRACE(++row);
        // Compared as numbers, since the rate's text may carry decimals the typed one lacks.
        EXPECT_EQ(c.line(row, "iTaxRate").toDouble(), QString::fromLatin1(l.rate).toDouble());
        EXPECT_EQ(c.line(row, "iMoney"), l.money);
        EXPECT_EQ(c.line(row, "iTax"), l.tax);
        EXPECT_EQ(c.line(row, "iSum"), l.sum);
        // No currency was chosen, so the rate is 1 and the local total equals iSum.
        EXPECT_EQ(c.line(row, "iNatSum"), l.sum);
    }
    // A line typed now takes the head's rate at once.
    ASSERT_EQ(cell(*bo, c, 5, QStringLiteral("cInvCode"), QStringLiteral("I002")), QString());
    ASSERT_EQ(cell(*bo, c, 5, QStringLiteral("iMoney"), QStringLiteral("10")), QString());
    EXPECT_EQ(c.line(5, "iTaxRate").toDouble(), 13.0);
    EXPECT_EQ(c.line(5, "iSum"), "11.30");
}

TEST_F(SaleBillTest, HeadChecksAnswerTheFieldsTheyDeriveAsRElements)
{
    // prepareCard alone supplies the values checked first; no field has been typed yet.
    auto bo = sales();
    Card c;
    bo->prepareCard(c.head, false, &c.body);
    EXPECT_EQ(c.value("cBusType"), "普通销售");
    EXPECT_EQ(c.value("cVouchType"), "26");
    EXPECT_EQ(c.value("bReturnFlag"), "0");
    EXPECT_EQ(c.value("dDate"), "2024-03-15");
    EXPECT_EQ(c.value("iExchRate"), "1");

    // The customer is typed by full name, and the check swaps it for the code C001 before it fills
    // in the department, person and payment terms.
    setField(c.head, salebill::headFields(), QStringLiteral("cCusCode"), QStringLiteral("华东机电有限公司"));
    ASSERT_EQ(bo->headFieldCheck(QStringLiteral("cCusCode"), c.head, c.body), QString());
    EXPECT_EQ(c.value("cCusCode"), "C001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cDepName"), "销售部");
    EXPECT_EQ(c.value("cPersonCode"), "P01");
    EXPECT_EQ(c.value("cPayName"), "月结30天");
    // The due date follows from the 30 days of the payment terms: 2024-03-15 plus 30 days is
    // 2024-04-14.
    EXPECT_EQ(c.value("cAccountPDate"), "2024-04-14");
    // The check also reports what it changed, as R elements directly under the head's document
    // element. The map makes them searchable by field name; for a repeated name the last value
    // would count.
    QMap<QString, QString> changes;
    for (QDomElement r = c.head.documentElement().firstChildElement(QStringLiteral("R")); !r.isNull();
         r = r.nextSiblingElement(QStringLiteral("R")))
        changes.insert(r.attribute(QStringLiteral("name")), r.attribute(QStringLiteral("value")));
    EXPECT_EQ(changes.value(QStringLiteral("cCusCode")), "C001");
    EXPECT_EQ(changes.value(QStringLiteral("cDepCode")), "01");
    EXPECT_EQ(changes.value(QStringLiteral("cAccountPDate")), "2024-04-14");
    // cVouchType was set by prepareCard and is not derived from the customer, so it must not be
    // reported as a change.
    EXPECT_FALSE(changes.contains(QStringLiteral("cVouchType")));

    // A refused value leaves the card as it was.
    setField(c.head, salebill::headFields(), QStringLiteral("cCusCode"), QStringLiteral("NOBODY"));
    EXPECT_EQ(bo->headFieldCheck(QStringLiteral("cCusCode"), c.head, c.body), "客户[NOBODY]不存在！");
    EXPECT_EQ(c.value("cDepCode"), "01");

    // A foreign currency takes its rate and the lines their local amounts.
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("cInvCode"), QStringLiteral("I001")), QString());
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("iQuantity"), QStringLiteral("1")), QString());
    ASSERT_EQ(cell(*bo, c, 1, QStringLiteral("iUnitPrice"), QStringLiteral("10")), QString());
    // Here the line exists before the currency changes, so the head check has to recalculate it:
    // 10 * 7.1 = 71.00, with no tax rate on the card. A rate typed over it does the same, 10 * 7 =
    // 70.00.
    head(*bo, c, QStringLiteral("cexch_name"), QStringLiteral("美元"));
    EXPECT_EQ(c.value("iExchRate"), "7.1");
    EXPECT_EQ(c.line(1, "iNatSum"), "71.00");
    head(*bo, c, QStringLiteral("iExchRate"), QStringLiteral("7"));
    EXPECT_EQ(c.line(1, "iNatSum"), "70.00");
}

}  // namespace
}  // namespace arap::test
