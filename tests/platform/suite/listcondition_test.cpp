// The list-query condition: its XML form, its translation into a WHERE
// condition over the location views, and the views themselves, on the
// backend under test. Each translated condition runs against a small set
// of documents, so a case checks the rows found rather than the SQL text.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/ListCondition.h"
#include "support/TestDatabase.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// Holds the characters that have a meaning in SQL or XML: the apostrophe, the angle brackets, the
// ampersand and the double quote. It serves as a document number and must come through both forms
// unchanged.
const QString kOdd = QStringLiteral("A'1<2>&\"");

struct Doc {
    const char* flag;
    const char* type;
    QString number;
    const char* date;
    const char* partner;
    const char* dept;
    const char* person;
    const char* currency;
    int bdc;
    const char* amount;    // local
    const char* amountF;   // foreign
    const char* op;
    const char* checker;   // nullptr: Null
};

// Six receivables, one payable. Blue on the receivables side is bd_c 1.
const Doc kDocs[] = {
    {"AR", "R0", "0001", "2026-03-01", "C001", "01", "P01", "人民币", 1, "100", "100", "李秀英", ""},
    {"AR", "R0", "0002", "2026-03-05", "C002", "02", "P02", "美元", 1, "650", "100", "刘洋", "李秀英"},
    {"AR", "R0", "0003", "2026-03-10", "C001", "01", "P01", "人民币", 0, "50", "50", "李秀英", nullptr},
    {"AR", "R1", "0001", "2026-04-01", "C003", "02", "P02", "人民币", 1, "300", "300", "刘洋", "刘洋"},
    {"AR", "R0", kOdd, "2026-03-20", "C002", "01", "P01", "人民币", 1, "12.5", "12.5", "李秀英", ""},
    {"AR", "R0", "0004", "2026-03-31", "C003", "02", "P02", "人民币", 1, "100.01", "100.01", "刘洋", ""},
    {"AP", "P0", "0001", "2026-03-01", "V001", "01", "P01", "人民币", 0, "100", "100", "李秀英", ""},
};

// Fills an account database with the documents above and their partners, so that a test can state
// its expectation as a list of documents.
class ListConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
        int iid = 0;
        // The customers get the ids 1 to 3 and the vendor gets 7, so an id taken from the wrong
        // partner table cannot match by chance.
        for (const char* c : {"C001", "C002", "C003"})
            db->insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), c}, {QStringLiteral("iid"), ++iid}});
        db->insertRow(QStringLiteral("Vendor"), {{QStringLiteral("cVenCode"), "V001"}, {QStringLiteral("iid"), 7}});
        for (const Doc& d : kDocs) {
            // The link is the type followed by the number, such as R00001 and R10001. The number
            // alone would not do, since 0001 occurs under three types.
            db->insertRow(QStringLiteral("Ap_Vouch"),
                          {{QStringLiteral("cLink"), QLatin1String(d.type) + d.number},
                           {QStringLiteral("cFlag"), d.flag},
                           {QStringLiteral("cVouchType"), d.type},
                           {QStringLiteral("cVouchID"), d.number},
                           {QStringLiteral("dVouchDate"), d.date},
                           {QStringLiteral("cDwCode"), d.partner},
                           {QStringLiteral("cDeptCode"), d.dept},
                           {QStringLiteral("cPerson"), d.person},
                           {QStringLiteral("cexch_name"), d.currency},
                           {QStringLiteral("bd_c"), d.bdc},
                           {QStringLiteral("iAmount"), *Money::parse(QLatin1String(d.amount))},
                           {QStringLiteral("iAmount_f"), *Money::parse(QLatin1String(d.amountF))},
                           {QStringLiteral("cOperator"), d.op},
                           {QStringLiteral("cCheckMan"), d.checker ? SqlValue(d.checker) : SqlValue(kNull)}});
        }
    }

    // "type number" of the receivables the condition finds, in number order.
    QStringList found(const ListCondition& c, const QString& view = QStringLiteral("AR_ApVouch"))
    {
        // The condition is translated for the same view that the query reads. The view name
        // becomes part of the SQL text, while the values are passed separately as parameters in
        // the order of their placeholders.
        const SqlCondition sql = TranslateListCondition(c, view);
        // whereOrTrue supplies a condition that holds for every row when nothing is restricted, so
        // the WHERE keyword can stay. The sort makes the result comparable with a list, where
        // order counts.
        RecordSet rs = db->query(QStringLiteral("SELECT cVouchType, cVouchID FROM ") + view + QStringLiteral(" WHERE ")
                                     + sql.whereOrTrue() + QStringLiteral(" ORDER BY cVouchType, cVouchID"),
                                 sql.params);
        QStringList out;
        for (; !rs.eof(); rs.moveNext())
            out << rs[QStringLiteral("cVouchType")].toString() + QLatin1Char(' ') + rs[QStringLiteral("cVouchID")].toString();
        return out;
    }

    std::unique_ptr<test::TestDatabase> account;
    // Declared after account, and so destroyed first: the connection closes before its database is
    // removed.
    std::unique_ptr<Db> db;
};

using Build = std::function<void(ListCondition&)>;

// A case holds a function that fills an empty condition and the documents it should find, in the
// order that found() returns them.
struct FindCase {
    const char* name;
    Build build;
    QStringList expected;
};

// Runs each criterion alone, then several together. An omitted bound or an empty value restricts
// nothing, so such cases expect the full list or the result of the remaining bound.
TEST_F(ListConditionTest, EachCriterionFindsTheDocumentsItDescribes)
{
    const QString odd = QStringLiteral("R0 ") + kOdd;
    // All six receivables, sorted by type first, so R1 0001 comes last. The payable P0 0001 is
    // missing because the default view holds receivables only.
    const QStringList all{QStringLiteral("R0 0001"), QStringLiteral("R0 0002"), QStringLiteral("R0 0003"),
                          QStringLiteral("R0 0004"), odd, QStringLiteral("R1 0001")};
    // The data is chosen so that similar criteria give different results. Document 0002 is 650 in
    // local and 100 in foreign currency: it is found by the foreign amount 100 and by local
    // amounts from 300. The dates 2026.3.5 and 2026/03/10 include both end days and find 0002 and
    // 0003. For the audit state, an empty auditor (0001) and a Null one (0003) both count as
    // unaudited; with both flags off nothing is found.
    const FindCase cases[] = {
        {"nothing given", [](ListCondition&) {}, all},
        {"type", [](ListCondition& c) { c.addValue("cVouchType", "R1"); }, {"R1 0001"}},
        {"partner, both bounds", [](ListCondition& c) { c.addRange("cDwCode", "C001", "C001"); }, {"R0 0001", "R0 0003"}},
        {"partner, lower bound only", [](ListCondition& c) { c.addRange("cDwCode", "C003", ""); }, {"R0 0004", "R1 0001"}},
        {"partner, upper bound only", [](ListCondition& c) { c.addRange("cDwCode", "", "C001"); }, {"R0 0001", "R0 0003"}},
        {"partner range without bounds", [](ListCondition& c) { c.addRange("cDwCode", "", ""); }, all},
        {"department", [](ListCondition& c) { c.addValue("cDeptCode", "02"); }, {"R0 0002", "R0 0004", "R1 0001"}},
        {"person", [](ListCondition& c) { c.addValue("cPerson", "P02"); }, {"R0 0002", "R0 0004", "R1 0001"}},
        {"empty department", [](ListCondition& c) { c.addValue("cDeptCode", ""); }, all},
        {"numbers, both bounds", [](ListCondition& c) { c.addRange("cVouchID", "0002", "0003"); }, {"R0 0002", "R0 0003"}},
        {"number with apostrophe and brackets", [](ListCondition& c) { c.addRange("cVouchID", kOdd, kOdd); }, {odd}},
        {"dates as typed with dots and slashes",
         [](ListCondition& c) { c.addRange("dVouchDate", "2026.3.5", "2026/03/10"); }, {"R0 0002", "R0 0003"}},
        {"date, upper bound only", [](ListCondition& c) { c.addRange("dVouchDate", "", "2026-03-01"); }, {"R0 0001"}},
        {"currency", [](ListCondition& c) { c.addValue("cExch_Name", "美元"); }, {"R0 0002"}},
        {"positive direction", [](ListCondition& c) { c.addValue("bplus", "True"); },
         {"R0 0001", "R0 0002", "R0 0004", odd, "R1 0001"}},
        {"negative direction", [](ListCondition& c) { c.addValue("bplus", "False"); }, {"R0 0003"}},
        {"direction as a digit", [](ListCondition& c) { c.addValue("bplus", "0"); }, {"R0 0003"}},
        {"foreign amount exactly", [](ListCondition& c) { c.addRange("iAmount_f", "100", "100"); }, {"R0 0001", "R0 0002"}},
        {"local amount to the cent", [](ListCondition& c) { c.addRange("iAmount", "100.01", "100.01"); }, {"R0 0004"}},
        {"local amount from", [](ListCondition& c) { c.addRange("iAmount", "300", ""); }, {"R0 0002", "R1 0001"}},
        {"operator", [](ListCondition& c) { c.addValue("cOperator", "刘洋"); }, {"R0 0002", "R0 0004", "R1 0001"}},
        {"empty operator", [](ListCondition& c) { c.addValue("cOperator", ""); }, all},
        {"both audit states", [](ListCondition& c) { c.addFlag("bChecked", true).addFlag("bNoChecked", true); }, all},
        {"audited only", [](ListCondition& c) { c.addFlag("bChecked", true).addFlag("bNoChecked", false); },
         {"R0 0002", "R1 0001"}},
        {"unaudited only, Null auditor included",
         [](ListCondition& c) { c.addFlag("bChecked", false).addFlag("bNoChecked", true); },
         {"R0 0001", "R0 0003", "R0 0004", odd}},
        {"neither audit state", [](ListCondition& c) { c.addFlag("bChecked", false).addFlag("bNoChecked", false); }, {}},
        {"auditor", [](ListCondition& c) { c.addFlag("bChecked", true).addValue("cCheckMan", "李秀英"); }, {"R0 0002"}},
        {"sort columns restrict nothing",
         [](ListCondition& c) { c.addOrder("cVouchID", "desc").setAttribute("type", "1"); }, all},
        {"criteria together",
         [](ListCondition& c) {
             // All criteria must hold at once. Type R0 drops R1 0001, partner C002 leaves 0002 and
             // the odd number, and the positive direction keeps both.
             c.addValue("cVouchType", "R0").addRange("cDwCode", "C002", "C002").addValue("bplus", "True");
             // Document 0002 has an auditor, so asking for unaudited documents leaves the odd
             // number alone.
             c.addFlag("bChecked", false).addFlag("bNoChecked", true);
         },
         {odd}},
    };
    // Each case starts from a new condition, so nothing carries over from the case before.
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListCondition condition;
        c.build(condition);
        EXPECT_EQ(found(condition), c.expected);
    }
    // Typed text travels as a bound value only.
    ListCondition typed;
    // Equal bounds are not merged: the text is bound twice, once for >= and once for <=, which
    // makes 2 parameters.
    typed.addRange("cVouchID", kOdd, kOdd);
    const SqlCondition sql = TranslateListCondition(typed, QStringLiteral("AR_ApVouch"));
    EXPECT_EQ(sql.where, QStringLiteral("cVouchID >= ? AND cVouchID <= ?"));
    // An ASSERT, because the next line reads the first parameter.
    ASSERT_EQ(sql.params.size(), 2u);
    EXPECT_EQ(sql.params[0].variant().toString(), kOdd);
}

// The payable has bd_c 0, which is the positive direction on that side, the reverse of the
// receivables. The same condition finds nothing in the receivables view, which holds no P0
// document.
TEST_F(ListConditionTest, PayablesAreFoundOnlyThroughTheirOwnView)
{
    ListCondition c;
    c.addValue("cVouchType", "P0").addValue("bplus", "True");
    EXPECT_EQ(found(c, QStringLiteral("AP_ApVouch")), QStringList{QStringLiteral("P0 0001")});
    EXPECT_TRUE(found(c).isEmpty());
}

// Pairs a condition that cannot be translated with the element name that the error text has to
// contain.
struct RefusalCase {
    const char* name;
    Build build;
    const char* named;  // the text the refusal must name
};

// A criterion that cannot be read must stop the translation. Leaving it out would widen the
// result, and the user would get documents that were not asked for.
TEST_F(ListConditionTest, WhatTheTargetCannotReadIsRefusedByName)
{
    // 2026-02-30 has the form of a date but is no day of the calendar, so checking the pattern
    // alone would let it pass. The amount case puts its bad text in the upper bound, so both ends
    // of a range are covered.
    const RefusalCase cases[] = {
        {"unknown element", [](ListCondition& c) { c.addValue("cNoSuchField", "x"); }, "cNoSuchField"},
        {"unknown element with a bound", [](ListCondition& c) { c.addRange("cVouchID) OR (1=1", "1", ""); }, "cVouchID) OR (1=1"},
        {"date that is none", [](ListCondition& c) { c.addRange("dVouchDate", "2026-02-30", ""); }, "dVouchDate"},
        {"amount that is none", [](ListCondition& c) { c.addRange("iAmount_f", "", "abc"); }, "iAmount_f"},
        {"direction that is none", [](ListCondition& c) { c.addValue("bplus", "perhaps"); }, "bplus"},
        {"audit state that is none", [](ListCondition& c) { c.addValue("bChecked", "yes"); }, "bChecked"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        ListCondition condition;
        c.build(condition);
        // Written out as try and catch instead of EXPECT_THROW because the description of the
        // error is checked as well. If nothing is thrown, ADD_FAILURE records that and the loop
        // goes on with the next case.
        try {
            TranslateListCondition(condition, QStringLiteral("AR_ApVouch"));
            ADD_FAILURE() << "not refused";
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.named))) << e.description().toStdString();
        }
    }
    // Only a table of the list is a target.
    EXPECT_THROW(TranslateListCondition(ListCondition(), QStringLiteral("Ap_Vouch")), Error);
    // A view name cannot be passed as a parameter and ends up in the SQL text, so it has to match
    // a known name exactly. Ap_Vouch above is refused although it is a real table.
    EXPECT_THROW(TranslateListCondition(ListCondition(), QStringLiteral("AR_ApVouch; DROP TABLE Ap_Vouch")), Error);
}

// Writes a condition to XML, reads it back and compares the parts.
TEST_F(ListConditionTest, XmlFormKeepsEmptyRangesAndLeavesOutEmptyBounds)
{
    ListCondition c;
    c.setAttribute("type", "1").setAttribute("bReport", "TRUE");
    // The elements are expected back in the order they were added: cTypeClass, cDwCode, cVouchID,
    // bChecked.
    c.addValue("cTypeClass", "0").addRange("cDwCode", "", "").addRange("cVouchID", "", kOdd);
    // The sort column is kept apart from the criteria: it comes back through orders(), which is
    // why elements() holds 4 entries and not 5.
    c.addFlag("bChecked", false).addOrder("dVouchDate", "asc");

    const std::optional<ListCondition> back = ListCondition::fromXml(c.toXml());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->attribute("type"), QStringLiteral("1"));
    EXPECT_EQ(back->attribute("bReport"), QStringLiteral("TRUE"));
    const QList<ListCondition::Element> elements = back->elements();
    // An ASSERT, because the checks below index into the list.
    ASSERT_EQ(elements.size(), 4);
    EXPECT_EQ(elements[0].name, QStringLiteral("cTypeClass"));
    EXPECT_FALSE(elements[0].range);
    EXPECT_EQ(elements[0].value, QStringLiteral("0"));
    // A range without bounds is still written, with neither attribute.
    EXPECT_EQ(elements[1].name, QStringLiteral("cDwCode"));
    // An empty bound comes back as no bound at all, not as an empty text.
    EXPECT_FALSE(elements[1].start);
    EXPECT_FALSE(elements[1].end);
    EXPECT_FALSE(back->document().documentElement().firstChildElement("cDwCode").hasAttribute("start"));
    EXPECT_FALSE(elements[2].start);
    // value_or turns a missing bound into a failed comparison instead of a read from an empty
    // optional. The odd number also shows that the XML escaping is undone on reading.
    EXPECT_EQ(elements[2].end.value_or(QString()), kOdd);
    // A flag that is off is stored as the value 0, and an element is found whatever the case of
    // its name.
    EXPECT_EQ(back->element("bchecked")->value, QStringLiteral("0"));
    ASSERT_EQ(back->orders().size(), 1);
    EXPECT_EQ(back->orders()[0].name, QStringLiteral("dVouchDate"));
    EXPECT_EQ(back->orders()[0].value, QStringLiteral("asc"));

    // Text that is not well-formed and a document with another root element both give no
    // condition, instead of an empty one that would match everything.
    EXPECT_FALSE(ListCondition::fromXml(QStringLiteral("<condition><cVouchID")));
    EXPECT_FALSE(ListCondition::fromXml(QStringLiteral("<filter/>")));
}

// Compares each view row by row with the table behind it, so a document that is missing, doubled
// or on the wrong side is noticed.
TEST_F(ListConditionTest, LocationViewsHoldEachSidesDocumentsWithDirectionAndPartnerId)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        const QString view = QLatin1String(side) + QStringLiteral("_ApVouch");
        const bool ap = QLatin1String(side) == QLatin1String("AP");
        // Filtered by side and sorted by cLink like the view, so that both record sets can be
        // stepped through together, one row against one row.
        RecordSet base = db->query(QStringLiteral("SELECT cLink, bd_c, cDwCode FROM Ap_Vouch WHERE cFlag = ? ORDER BY cLink"),
                                   {QLatin1String(side)});
        RecordSet rows = db->query(QStringLiteral("SELECT cLink, bplus, cAuthID, cFlag FROM ") + view + QStringLiteral(" ORDER BY cLink"));
        ASSERT_EQ(rows.recordCount(), base.recordCount());
        // Without any rows the loop below would check nothing and the test would still pass.
        ASSERT_GT(rows.recordCount(), 0);
        for (; !rows.eof(); rows.moveNext(), base.moveNext()) {
            // Confirms that the two cursors stand on the same document before the other columns
            // are compared.
            EXPECT_EQ(rows[QStringLiteral("cLink")].toString(), base[QStringLiteral("cLink")].toString());
            const bool debit = base[QStringLiteral("bd_c")].toInt() == 1;
            // The direction depends on the side: bd_c 1 is positive for receivables, bd_c 0 for
            // payables. Receivable 0003 with bd_c 0 therefore gives 0, and the payable with the
            // same bd_c gives 1.
            EXPECT_EQ(rows[QStringLiteral("bplus")].toInt(), (ap ? !debit : debit) ? 1 : 0);
            const QString partnerTable = ap ? QStringLiteral("Vendor") : QStringLiteral("Customer");
            const QString codeColumn = ap ? QStringLiteral("cVenCode") : QStringLiteral("cCusCode");
            // cAuthID must be the iid of the document's partner, looked up by its code: 2 for
            // customer C002, 7 for vendor V001. Table and column names are put into the text with
            // arg(), while the code is bound.
            EXPECT_EQ(rows[QStringLiteral("cAuthID")].toInt(),
                      db->scalar(QStringLiteral("SELECT iid FROM %1 WHERE %2 = ?").arg(partnerTable, codeColumn),
                                 {base[QStringLiteral("cDwCode")].toString()})
                          .toInt());
        }
    }
}

}  // namespace
