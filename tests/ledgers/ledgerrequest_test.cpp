// The ledger request filled from the kind table: levels, columns, master
// tables and account conditions by kind, side and accounting model; the
// item tables of item classes; the bound selection and the switches.
#include "ledgers/LedgerKinds.h"
#include "ledgers/LedgerRequest.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "support/DemoSession.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// The fields are table, code column and name column. The loop below passes it with each kind, yet
// its table appears only in the expectations of kind 4, so the other kinds must ignore it.
const DimensionMaster kItems01{QStringLiteral("fitemss01"), QStringLiteral("citemcode"), QStringLiteral("citemname")};

// Fills a new request from every row and compares levels, columns, tables and account condition. A
// kind and side pair has one row with one model, so covering the other model of a pair takes a row
// of its own. Where a partner column appears, the simple rows name it ccus_id or csup_id by side,
// the detailed rows cDwCode on both sides.
TEST(LedgerKindsTest, EveryKindInBothModelsAndOnBothSides)
{
    struct Case {
        int icx;
        Side side;
        bool simple;
        // Turns the order of the levels for kinds 3 and 4: false puts the partner first, true puts
        // the department or the item first.
        bool statistic;
        // Chooses the second level of kinds 6 and 7: 0 gives accounts, 1 gives partners. The other
        // kinds take 0 here, and the next test has kind 1 refuse a 1.
        int second;
        const char* fl;   // StrFLXM
        const char* cx;   // StrCXXM
        const char* mx;   // StrMXXM
        const char* flTable;
        const char* mxTable;
        AccountCondition condition;
    };
    const AccountCondition none = AccountCondition::None;
    const AccountCondition dept = AccountCondition::DepartmentAccounts;
    const AccountCondition item = AccountCondition::ItemAccounts;
    const Case cases[] = {
        {0, Side::AR, true, false, 0, "cCode", "cCode", "ccus_id", "Code", "Customer", none},
        {0, Side::AP, false, false, 0, "cCode", "cCode", "cDwCode", "Code", "vendor", none},
        {1, Side::AR, false, false, 0, "cDwCode", "cDwCode", "cCode", "Customer", "Code", none},
        {1, Side::AP, true, false, 0, "csup_id", "csup_id", "cCode", "vendor", "Code", none},
        {2, Side::AR, true, false, 0, "ccus_id", "ccus_id", "ccus_id", "Customer", "Customer", none},
        {2, Side::AP, false, false, 0, "cDwCode", "cDwCode", "cDwCode", "vendor", "vendor", none},
        {3, Side::AR, true, false, 0, "ccus_id", "cdept_id", "cdept_id", "Customer", "Department", dept},
        {3, Side::AP, false, true, 0, "cDeptCode", "cDeptCode", "cDwCode", "Department", "vendor", dept},
        {4, Side::AR, false, false, 0, "cDwCode", "cDwCode", "cItemCode", "Customer", "fitemss01", item},
        {4, Side::AP, true, true, 0, "citem_id", "csup_id", "csup_id", "fitemss01", "vendor", item},
        {5, Side::AR, true, false, 0, "cName", "cName", "ccus_id", "Person", "Customer", none},
        {5, Side::AP, false, false, 0, "cPerson", "cPerson", "cDwCode", "Person", "vendor", none},
        {6, Side::AR, false, false, 0, "cDwCCode", "cDwCCode", "cCode", "CustomerClass", "Code", none},
        {6, Side::AP, true, false, 1, "cDwCCode", "cDwCCode", "csup_id", "VendorClass", "vendor", none},
        {7, Side::AR, true, false, 1, "cDwDCode", "cDwDCode", "ccus_id", "DistrictClass", "Customer", none},
        {7, Side::AP, false, false, 0, "cDwDCode", "cDwDCode", "cCode", "DistrictClass", "Code", none},
        {8, Side::AR, false, false, 0, "cDwCode", "cDwCode", "cDwCode", "Customer", "Customer", none},
        {8, Side::AP, true, false, 0, "csup_id", "csup_id", "csup_id", "vendor", "vendor", none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.icx << (c.side == Side::AP ? " AP" : " AR")
                                        << (c.simple ? " simple" : " detailed") << (c.statistic ? " statistic" : "")
                                        << " second " << c.second);
        LedgerRequest r;
        // Set before the call so that the last check can tell a cleared object from one never set:
        // kind 0 must empty it, the others must leave it filled.
        r.StrYyy = QStringLiteral("C001");
        ASSERT_TRUE(ApplyLedgerKind(r, c.side, c.simple, {c.icx, c.statistic, c.second, kItems01}));
        EXPECT_EQ(r.icx, c.icx);
        EXPECT_EQ(r.StrFLXM, QLatin1String(c.fl));
        EXPECT_EQ(r.StrCXXM, QLatin1String(c.cx));
        EXPECT_EQ(r.StrMXXM, QLatin1String(c.mx));
        EXPECT_EQ(r.FLTable, QLatin1String(c.flTable));
        EXPECT_EQ(r.MXTable, QLatin1String(c.mxTable));
        EXPECT_EQ(r.strcode, c.condition);
        // The account kind has no object: its request covers every account.
        EXPECT_EQ(r.StrYyy.isEmpty(), c.icx == 0);
    }
}

TEST(LedgerKindsTest, NamesMastersAndRefusedChoices)
{
    const std::optional<LedgerKind> ar = LedgerKindOf(Side::AR, 6);
    const std::optional<LedgerKind> ap = LedgerKindOf(Side::AP, 6);
    ASSERT_TRUE(ar && ap);
    EXPECT_EQ(ar->balanceName, QStringLiteral("客户分类余额表"));
    EXPECT_EQ(ap->detailName, QStringLiteral("供应商分类明细账"));
    // Kind 8 has an entry without a balance name, while 9 lies past the last kind and has no
    // entry.
    EXPECT_TRUE(LedgerKindOf(Side::AR, 8)->balanceName.isEmpty());
    EXPECT_FALSE(LedgerKindOf(Side::AR, 9));

    LedgerRequest r;
    // With statistic false the vendor is the first level and the department the second. The filled
    // request then serves as the state the refused calls must keep.
    ASSERT_TRUE(ApplyLedgerKind(r, Side::AP, false, {3, false, 0, std::nullopt}));
    EXPECT_EQ(r.FLCode, QStringLiteral("cVenCode"));
    EXPECT_EQ(r.FLName, QStringLiteral("cVenAbbName"));
    EXPECT_EQ(r.MXCode, QStringLiteral("cDepCode"));
    EXPECT_EQ(r.MXName, QStringLiteral("cDepName"));

    const LedgerRequest before = r;
    struct Refused {
        const char* name;
        LedgerKindChoice choice;
    };
    const Refused refused[] = {
        {"unknown kind", {9, false, 0, std::nullopt}},
        {"second level out of range", {1, false, 1, std::nullopt}},
        {"item level without its table", {4, false, 0, std::nullopt}},
    };
    for (const Refused& f : refused) {
        SCOPED_TRACE(f.name);
        // Side and model differ from the accepted call, so an apply that wrote a level before
        // refusing would change what the two checks compare. Kind 1 has no second choice 1, and
        // kind 4 needs the item table from its caller.
        EXPECT_FALSE(ApplyLedgerKind(r, Side::AR, true, f.choice));
        EXPECT_EQ(r.StrFLXM, before.StrFLXM);
        EXPECT_EQ(r.MXTable, before.MXTable);
    }
}

TEST(LedgerRequestTest, SwitchesAndDrillCopy)
{
    struct Include {
        bool unposted, credit;
        int flags;
    };
    for (const Include& c : {Include{false, false, 0}, Include{true, false, 1}, Include{false, true, 2},
                             Include{true, true, 3}}) {
        LedgerRequest r;
        // Two independent bits: 1 for unposted lines, 2 for the credit line, so both together give
        // 3 and the two readers must separate them again.
        r.IntInclude = IncludeFlags(c.unposted, c.credit);
        EXPECT_EQ(r.IntInclude, c.flags);
        EXPECT_EQ(r.includesUnposted(), c.unposted);
        EXPECT_EQ(r.showsCreditLine(), c.credit);
    }
    // Both choices on and both off give the same 0; 1 stands for the first alone and 2 for the
    // second alone.
    EXPECT_EQ(DirectionFlag(true, true), 0);
    EXPECT_EQ(DirectionFlag(false, false), 0);
    EXPECT_EQ(DirectionFlag(true, false), 1);
    EXPECT_EQ(DirectionFlag(false, true), 2);

    LedgerRequest balance;
    ASSERT_TRUE(ApplyLedgerKind(balance, Side::AR, true, {1, false, 0, std::nullopt}));
    balance.StrYyy = QStringLiteral("C003");
    balance.IntMonth1 = 2;
    balance.IntMonth2 = 5;
    balance.StrYE1 = QStringLiteral("100");
    balance.StrYE2 = QStringLiteral("900");
    balance.IntDir = 1;
    balance.StrIn = LedgerSelection::accounts({QStringLiteral("112201")});
    // The detail request starts with its own lower bound, 5 against the balance's 100, so a copy
    // that took too much would be seen. The upper bound must stay empty although the balance holds
    // 900.
    LedgerRequest detail;
    detail.StrYE1 = QStringLiteral("5");
    detail.bJeYe = true;
    CopyForDrill(balance, detail);
    EXPECT_EQ(detail.StrYyy, QStringLiteral("C003"));
    EXPECT_EQ(detail.StrFLXM, QStringLiteral("ccus_id"));
    EXPECT_EQ(detail.IntMonth2, 5);
    EXPECT_EQ(detail.IntDir, 1);
    EXPECT_EQ(detail.StrIn.codes, QStringList{QStringLiteral("112201")});
    // The detail window keeps its own bounds and analysis.
    EXPECT_EQ(detail.StrYE1, QStringLiteral("5"));
    EXPECT_EQ(detail.StrYE2, QString());
    EXPECT_TRUE(detail.bJeYe);
}

class LedgerRequestDbTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        loginSupervisor();
    }
};

// The class code becomes part of a table name, which SQL cannot take as a bound parameter, so the
// class has to be known to the database first. Class 01 leads to fitemss01, while ch leads to the
// inventory table with its own columns.
TEST_F(LedgerRequestDbTest, ItemClassNamesATableOnlyWhenTheAccountSetHasIt)
{
    const std::optional<DimensionMaster> items = ItemMaster(db(), QStringLiteral("01"));
    ASSERT_TRUE(items);
    EXPECT_EQ(items->table, QStringLiteral("fitemss01"));
    EXPECT_EQ(items->code, QStringLiteral("citemcode"));
    const std::optional<DimensionMaster> inventory = ItemMaster(db(), QStringLiteral("ch"));
    ASSERT_TRUE(inventory);
    EXPECT_EQ(inventory->table, QStringLiteral("inventory"));
    EXPECT_EQ(inventory->name, QStringLiteral("cInvName"));

    // A table of that name without its class row names nothing either.
    db().exec(QStringLiteral("CREATE TABLE fitemss77 (citemcode TEXT, citemname TEXT)"));
    // 77 has a table by now but no class row. The last two texts begin with the valid class 01, so
    // a lookup that read just the start of the text would accept them.
    for (const QString& cls : {QStringLiteral("02"), QStringLiteral("77"), QStringLiteral(""),
                               QStringLiteral("01 x"), QStringLiteral("01;DROP TABLE code")}) {
        SCOPED_TRACE(cls.toStdString());
        EXPECT_FALSE(ItemMaster(db(), cls));
    }
}

TEST_F(LedgerRequestDbTest, SelectionsBindTheirCodes)
{
    // No codes, or codes without a class, make an item selection empty. A blank account code is
    // dropped, so the condition text is empty as well.
    EXPECT_TRUE(LedgerSelection::items(QStringLiteral("01"), {}).isEmpty());
    EXPECT_TRUE(LedgerSelection::items(QString(), {QStringLiteral("0101")}).isEmpty());
    EXPECT_TRUE(LedgerSelection::accounts({QStringLiteral(" ")}).term(QStringLiteral("l.citem_class"),
                                                                      QStringLiteral("l.citem_id"),
                                                                      QStringLiteral("code.cCode"))
                    .where.isEmpty());

    // Spliced into the SQL text this would close the list and make the condition true for every
    // row. Bound as a parameter it is one more code that matches nothing, which leaves 112201 and
    // 2203: count 2.
    const QString hostile = QStringLiteral("1001') OR ('1'='1");
    const LedgerSelection accounts = LedgerSelection::accounts({QStringLiteral("112201"), hostile, QStringLiteral("2203")});
    // The account selection uses the third column alone; x and y name no column of the table and
    // would fail if they entered the text.
    const SqlCondition a = accounts.term(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("code.cCode"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM code WHERE ") + a.where, a.params).toInt(), 2);

    const LedgerSelection items = LedgerSelection::items(QStringLiteral("01"), {QStringLiteral("A001"), hostile});
    const SqlCondition i = items.term(QStringLiteral("t.citem_class"), QStringLiteral("t.citem_id"), QStringLiteral("z"));
    db().exec(QStringLiteral("CREATE TEMP TABLE sel_lines (citem_class TEXT, citem_id TEXT)"));
    // The first row matches class and code, the second has another class and the third another
    // code, so a condition that dropped either half would count 2.
    db().exec(QStringLiteral("INSERT INTO sel_lines VALUES ('01', 'A001'), ('02', 'A001'), ('01', 'A002')"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM sel_lines t WHERE ") + i.where, i.params).toInt(), 1);

    // Column names are written into the SQL text and not bound, so a name carrying more than a
    // column has to be refused.
    EXPECT_THROW(accounts.term(QString(), QString(), QStringLiteral("code.cCode) OR (1=1")), Error);
}

}  // namespace
}  // namespace arap::test
