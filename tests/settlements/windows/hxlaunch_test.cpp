// What the receipt and payment card hands the verification windows: the
// partners in line order, the direction of the documents verified against,
// the currency, and filters whose values stay values.
#include "platform/docsvc/DocXml.h"
#include "settlements/windows/HxLaunch.h"

#include <gtest/gtest.h>

namespace arap {
namespace {

// Builds a row from column names and texts. Only the named columns are set, so a test shows
// exactly what the code under test gets to see.
RowValues row(std::initializer_list<std::pair<const char*, QString>> values)
{
    RowValues r;
    for (const auto& [k, v] : values) r.set(QLatin1String(k), v);
    return r;
}

TEST(HxLaunch, RequestNamesEachPartnerOnceInLineOrderAndTheDirectionOfTheBill)
{
    const QDate login(2025, 3, 31);
    // Traced through: C009 is on an expense line, iType 2, and is skipped; C002 comes next, then
    // C001; the second C002 line adds nothing. The result is C002, C001, in the order of the lines
    // and not of the codes.
    const QList<RowValues> lines{
        row({{"iType", "2"}, {"cCusVen", "C009"}, {"cCusAbbName", "费用方"}, {"cVenAbbName", "费用方"}}),
        row({{"iType", "1"}, {"cCusVen", "C002"}, {"cCusAbbName", "北方"}, {"cVenAbbName", "北方"}}),
        row({{"iType", "0"}, {"cCusVen", "C001"}, {"cCusAbbName", "东方"}, {"cVenAbbName", "东方"}}),
        row({{"iType", "0"}, {"cCusVen", "C002"}, {"cCusAbbName", "北方"}, {"cVenAbbName", "北方"}}),
    };
    struct Case {
        const char* name;
        Side side;
        const char* type;
        const char* sign;
        int typeEntry;
    };
    // What counts is whether the bill is the side's usual one. A receipt on AR and a payment on AP
    // give Z and entry 0; the opposite pairs give F and entry 1.
    const Case cases[] = {
        {"receipt on AR", Side::AR, "48", "Z", 0},
        {"payment on AR", Side::AR, "49", "F", 1},
        {"payment on AP", Side::AP, "49", "Z", 0},
        {"receipt on AP", Side::AP, "48", "F", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowValues head = row({{"cVouchType", QLatin1String(c.type)},
                                    {"cVouchID", "0000000007"},
                                    {"cexch_name", "美元"},
                                    {"iExchRate", "7.1"}});
        const HxRequest r = BuildHxRequest(c.side, head, lines, login, true);
        EXPECT_EQ(r.partners, QStringList({"C002 北方", "C001 东方"})) << "the expense line's partner is left out";
        // The preselected partner is the first of the list, as the bare code without the name.
        // Both filters below are limited to it.
        EXPECT_EQ(r.partner, "C002");
        EXPECT_EQ(r.sign, QLatin1String(c.sign));
        EXPECT_EQ(r.typeEntry, c.typeEntry);
        // The settlement filter pins down the one bill by type and number, up to the login date.
        EXPECT_EQ(r.settlementFilter.toText(),
                  QStringLiteral("dVouchDate<='2025-03-31' and cDwCode='C002' and cVouchType='%1' and cVouchID='0000000007'")
                      .arg(QLatin1String(c.type)));
        // The documents to verify against are limited by sign, with an empty sign accepted as
        // well, and by currency because the last argument asks for the same currency.
        EXPECT_EQ(r.billFilter.toText(), QStringLiteral("dVouchDate<='2025-03-31' and cDwCode='C002' and "
                                                        "(cSign is Null or cSign='%1') and cExch_Name='美元'")
                                             .arg(QLatin1String(c.sign)));
        // The members are nested: the outer map fills the filter window, and its FrmHx entry holds
        // those of the verification window.
        const QVariantMap tj = r.members();
        EXPECT_EQ(tj.value("txtDwCode1").toString(), "C002");
        EXPECT_EQ(tj.value("CboType").toInt(), c.typeEntry);
        EXPECT_EQ(tj.value("CboExchName").toString(), "美元");
        const QVariantMap hx = tj.value("FrmHx").toMap();
        EXPECT_EQ(hx.value("cRPFlag").toString(), QLatin1String(c.type));
        EXPECT_EQ(hx.value("CombDw").toStringList(), r.partners);
        EXPECT_FALSE(hx.contains("iJSDExchRate")) << "the rate goes with a different-currency verification only";
        // The filter is handed over as an object with its conditions, not as its text.
        EXPECT_EQ(hx.value("Filter2").value<ReferFilter>(), r.billFilter);
    }
}

TEST(HxLaunch, DifferentCurrenciesHandTheRateAndABlankCurrencyAndQuotesStayValues)
{
    const RowValues head = row({{"cVouchType", "48"}, {"cVouchID", "0000000008"}, {"cexch_name", "美元"}, {"iExchRate", "7.1"}});
    const QList<RowValues> lines{row({{"iType", "0"}, {"cCusVen", "O'1"}, {"cCusAbbName", "O'Neil"}})};
    // With false as the last argument the currencies may differ: the currency leaves the bill
    // filter, the currency box stays blank, and the rate 7.1 is handed on.
    const HxRequest r = BuildHxRequest(Side::AR, head, lines, QDate(2025, 3, 31), false);
    EXPECT_FALSE(r.billFilter.toText().contains("cExch_Name"));
    // The conditions are searched instead of the text, because only there can the partner O'1 be
    // seen as typed, with its quote neither doubled nor ending a literal.
    bool partnerBound = false;
    for (const ReferCondition& c : r.billFilter.conditions())
        if (c.columns == QStringList{"cDwCode"}) partnerBound = c.value.toString() == "O'1";
    EXPECT_TRUE(partnerBound) << "the partner travels as the condition's value";
    const QVariantMap tj = r.members();
    EXPECT_FALSE(tj.value("bSameHx").toBool());
    EXPECT_EQ(tj.value("CboExchName").toString(), "");
    EXPECT_EQ(tj.value("FrmHx").toMap().value("iJSDExchRate").toString(), "7.1");
}

}  // namespace
}  // namespace arap
