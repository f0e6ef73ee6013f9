// Advances against documents: the sort of a list by a header click (number
// columns with empty cells first, text columns, ties kept, totals of the
// sorted rows) and the conditions that list the advances and documents.
#include "transfers/YscysTransfer.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

struct Spec {
    const char* id;
    const char* type;
    const char* whole;
    const char* balance;
    const char* amount;  // nullptr: an empty cell
};

YscysGrid grid(YscysList list, std::initializer_list<Spec> specs)
{
    YscysGrid g;
    g.list = list;
    for (const Spec& s : specs) {
        YscysRow r;
        r.vouchId = QString::fromLatin1(s.id);
        r.typeName = QString::fromUtf8(s.type);
        r.whole = *Money::parse(QString::fromLatin1(s.whole));
        r.balance = *Money::parse(QString::fromLatin1(s.balance));
        if (s.amount) r.amount = *Money::parse(QString::fromLatin1(s.amount));
        g.rows.push_back(r);
    }
    return g;
}

QString order(const YscysGrid& g)
{
    QStringList ids;
    for (const YscysRow& r : g.rows) ids << r.vouchId;
    return ids.join(QLatin1Char(' '));
}

// Advances: A–E with amounts empty, 20, empty, 5, 20; whole 100, 50, 80,
// 50, 100; balances 100, 50, 80, 50, 30. Documents with type names.
TEST(YscysSort, NumbersBlanksTiesAndText)
{
    const auto advances = [] {
        return grid(YscysList::Advances, {{"A", "", "100", "100", nullptr},
                                          {"B", "", "50", "50", "20"},
                                          {"C", "", "80", "80", nullptr},
                                          {"D", "", "50", "50", "5"},
                                          {"E", "", "100", "30", "20"}});
    };
    const auto documents = [] {
        return grid(YscysList::Documents, {{"3", "普通发票", "10", "10", "1"},
                                           {"1", "其他应收单", "30", "-30", nullptr},
                                           {"2", "普通发票", "20", "20", "2"},
                                           {"4", "专用发票", "40", "40", nullptr}});
    };
    struct Case {
        YscysList list;
        int column;
        bool ascending;
        const char* expected;
    } cases[] = {
        {YscysList::Advances, 8, true, "A C D B E"},   // empty cells first, ties in order
        {YscysList::Advances, 8, false, "A C B E D"},  // still first when descending
        {YscysList::Advances, 6, true, "B D C A E"},
        {YscysList::Advances, 6, false, "A E C B D"},
        {YscysList::Advances, 7, true, "E B D C A"},
        {YscysList::Advances, 0, false, "E D C B A"},
        {YscysList::Documents, 11, true, "1 3 2 4"},  // negative balances by number, not by text
        {YscysList::Documents, 12, false, "1 4 2 3"},
        {YscysList::Documents, 2, true, "4 1 3 2"},    // text: type names, ties in order
        {YscysList::Documents, 3, false, "4 3 2 1"},
    };
    for (const Case& c : cases) {
        YscysGrid g = c.list == YscysList::Advances ? advances() : documents();
        const Money balance = g.balanceTotal();
        const Money amount = g.amountTotal();
        SortYscysRows(g, c.column, c.ascending);
        EXPECT_EQ(order(g), QString::fromLatin1(c.expected)) << "column " << c.column << (c.ascending ? " up" : " down");
        EXPECT_EQ(g.balanceTotal(), balance);
        EXPECT_EQ(g.amountTotal(), amount);
    }
}

// The conditions: the advance's type by direction, code ranges with open
// ends left out, the currency, the sign of the documents, and order and
// contract numbers bound as typed (a quote is a character).
TEST(YscysConditions, TypesRangesAndTypedNumbers)
{
    YscysFilter f;
    f.side = Side::AR;
    f.partner = QStringLiteral("C001");
    f.deptFrom = QStringLiteral("01");
    f.personTo = QStringLiteral("P9");
    f.currency = QStringLiteral(" 人民币 ");
    f.date = QDate(2025, 3, 31);
    f.orderNo = QStringLiteral(" O'1 ");
    EXPECT_EQ(YscysAdvanceCondition(f).toText(),
              QStringLiteral("cVouchType='48' and dVouchDate<='2025-03-31' and cDwCode='C001' and cDeptCode>='01' and "
                             "cPerson<='P9' and cExch_Name='人民币' and cOrderNo='O''1'"));
    f.normal = false;
    f.orderNo.clear();
    f.contract = QStringLiteral("HT'2");
    EXPECT_EQ(YscysDocumentCondition(f).toText(),
              QStringLiteral("dVouchDate<='2025-03-31' and cDwCode='C001' and cDeptCode>='01' and cPerson<='P9' and "
                             "cExch_Name='人民币' and cSign='F' and cContractID='HT''2'"));
    EXPECT_EQ(YscysAdvanceType(Side::AR, true), "48");
    EXPECT_EQ(YscysAdvanceType(Side::AR, false), "49");
    EXPECT_EQ(YscysAdvanceType(Side::AP, true), "49");
    EXPECT_EQ(YscysAdvanceType(Side::AP, false), "48");
}

}  // namespace
