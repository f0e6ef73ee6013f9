// The entries of the ledger lists on the demo company: objects by column
// with data rights, code ranges and the entry to select; months; the
// side's accounts and their parents.
#include "ledgers/LedgerLists.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/gl/GlLedger.h"
#include "platform/suite/DemoSystem.h"
#include "shell/LoginSession.h"
#include "support/DemoSession.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Codes come out in entry order, so an index into the entries, such as items.selected, also picks
// the matching code in this list.
QStringList codesOf(const ItemEntries& items)
{
    QStringList out;
    for (const ListEntry& e : items.entries) out << e.code;
    return out;
}

QStringList codesOf(const QList<ListEntry>& entries)
{
    QStringList out;
    for (const ListEntry& e : entries) out << e.code;
    return out;
}

class LedgerListsTest : public DemoSessionFixture {
protected:
    // Builds a Session from the fixture's g at each call. The tests log in first and take the
    // session afterwards, so that it stands for the user whose rights are under test.
    Session session() const { return SessionOf(g); }
};

TEST_F(LedgerListsTest, CodeRangeBindsTheCodesGiven)
{
    struct Case {
        const char* name;
        QString first, second;
        const char* where;
        int params;
    };
    // An empty bound drops its comparison and its parameter. With both empty the condition is
    // empty text, so a caller must not put a bare AND or WHERE in front of it.
    const Case cases[] = {
        {"both empty", QString(), QString(), "", 0},
        {"first only", QStringLiteral("01"), QString(), "cCusCode >= ?", 1},
        {"second only", QString(), QStringLiteral("05"), "cCusCode <= ?", 1},
        {"both", QStringLiteral("01"), QStringLiteral("05"), "cCusCode >= ? AND cCusCode <= ?", 2},
    };
    for (const Case& c : cases) {
        // The expectations below are shared by all rows; the trace adds the row's name to a
        // failure message.
        SCOPED_TRACE(c.name);
        const SqlCondition r = CodeRangeClause(QStringLiteral("cCusCode"), c.first, c.second);
        EXPECT_EQ(r.where, QLatin1String(c.where));
        EXPECT_EQ(int(r.params.size()), c.params);
    }
    // The codes travel as bound parameters, but the column name becomes part of the SQL text
    // itself. A column that is not a plain name must therefore raise Error instead of returning a
    // condition.
    EXPECT_THROW(CodeRangeClause(QStringLiteral("cCusCode>''--"), QStringLiteral("1"), QString()), Error);
}

TEST_F(LedgerListsTest, ObjectsByColumnRangeAndSelection)
{
    loginSupervisor();
    // Two persons with one name and different codes set up the duplicate-name case, where 902 must
    // win over 901. They also count towards the 17 persons expected there.
    db().insertRow(QStringLiteral("Person"), {{QStringLiteral("cPersonCode"), QStringLiteral("901")},
                                              {QStringLiteral("cPersonName"), QStringLiteral("王芳")}});
    db().insertRow(QStringLiteral("Person"), {{QStringLiteral("cPersonCode"), QStringLiteral("902")},
                                              {QStringLiteral("cPersonName"), QStringLiteral("王芳")}});
    const Session s = session();
    // Read from the table, so the partner cases expect every customer for the supervisor without
    // fixing a number here.
    const int customers = db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt();

    struct Case {
        const char* name;
        // The meaning of first and second depends on range. With range true they are the lower and
        // upper code bounds and nothing is selected; with range false, first is a code or name to
        // select and second has no effect.
        QString column, first, second;
        bool range;
        int count;             // -1: not checked
        QStringList firstCodes;  // the first entries
        QString selected;      // code of the selected entry; empty: none
    };
    const Case cases[] = {
        {"accounts have no object list", QStringLiteral("cCode"), QString(), QString(), false, 0, {}, QString()},
        {"an unknown column", QStringLiteral("cWhatever"), QString(), QString(), false, 0, {}, QString()},
        {"departments up to 05, none selected", QStringLiteral("cDeptCode"), QString(), QStringLiteral("05"), true, 8,
         {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")}, QString()},
        {"departments by the simple model's column from 0302", QStringLiteral("cdept_id"), QStringLiteral("0302"),
         QString(), true, 8, {QStringLiteral("0302"), QStringLiteral("0303")}, QString()},
        {"a name two persons share selects the last", QStringLiteral("cPerson"), QStringLiteral("王芳"), QString(), false,
         17, {QStringLiteral("001")}, QStringLiteral("902")},
        {"a code selects its entry, the second code ignored", QStringLiteral("ccus_id"), QStringLiteral("C003"),
         QStringLiteral("C001"), false, customers, {QStringLiteral("C001")}, QStringLiteral("C003")},
        {"a partner's name selects it", QStringLiteral("cDwCode"), QStringLiteral("苏州新区精密机械有限公司"), QString(),
         false, customers, {}, QStringLiteral("C003")},
        {"customer classes", QStringLiteral("cDwCCode"), QString(), QString(), false, -1, {QStringLiteral("01")},
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItemEntries items = ReadItemEntries(s, c.column, c.first, c.second, c.range);
        if (c.count >= 0) {
            EXPECT_EQ(items.entries.size(), c.count);
        }
        const QStringList codes = codesOf(items);
        // mid() stops at the end of the list, so too few entries show up as a mismatch, not as an
        // out-of-range access. A row with no firstCodes compares two empty lists and passes.
        EXPECT_EQ(codes.mid(0, c.firstCodes.size()), c.firstCodes);
        // A negative selected means no entry is selected; the test on it keeps at() from being
        // called with an invalid index.
        EXPECT_EQ(items.selected >= 0 ? codes.at(items.selected) : QString(), c.selected);
    }
    // A partner's entry is its full name; the short name stands in for an empty one.
    db().exec(QStringLiteral("UPDATE Customer SET cCusName = '' WHERE cCusCode = 'C002'"));
    // With its full name emptied, C002 is listed under its short name, and the same text must also
    // find it: C001 is entry 0, so the selection is 1.
    const ItemEntries partners = ReadItemEntries(s, QStringLiteral("cDwCode"), QStringLiteral("浦江自动化"));
    // ASSERT ends the test here if the list is too short, because at(1) below needs two entries.
    ASSERT_GE(partners.entries.size(), 2);
    EXPECT_EQ(partners.entries.at(0).text(2), QStringLiteral("C001  上海东方机电设备有限公司"));
    EXPECT_EQ(partners.entries.at(1).name, QStringLiteral("浦江自动化"));
    EXPECT_EQ(partners.selected, 1);
}

TEST_F(LedgerListsTest, PartnersAndDepartmentsFollowTheUsersRights)
{
    loginUser();
    const Session s = session();
    EXPECT_EQ(ReadItemEntries(s, QStringLiteral("ccus_id"), QString()).entries.size(), demo::kUserCustomers);
    // The supervisor's list in the test above goes on from 0302 to 0303. Its absence here comes
    // from this user's department rights.
    EXPECT_EQ(codesOf(ReadItemEntries(s, QStringLiteral("cDeptCode"), QString())),
              (QStringList{QStringLiteral("03"), QStringLiteral("0301"), QStringLiteral("0302")}));
    // Rights and range together.
    EXPECT_EQ(codesOf(ReadItemEntries(s, QStringLiteral("cDwCode"), QStringLiteral("C009"), QStringLiteral("C012"), true)),
              (QStringList{QStringLiteral("C009"), QStringLiteral("C010")}));
    // Classes carry no rights.
    EXPECT_EQ(ReadItemEntries(s, QStringLiteral("cDwDCode"), QString()).entries.size(),
              db().scalar(QStringLiteral("SELECT COUNT(*) FROM DistrictClass")).toInt());
}

TEST_F(LedgerListsTest, MonthsAccountsAndParents)
{
    loginSupervisor();
    const Session s = session();
    const QStringList months = MonthEntries(s);
    ASSERT_EQ(months.size(), 12);
    EXPECT_EQ(months.first(), QStringLiteral("2025.01"));
    EXPECT_EQ(months.last(), QStringLiteral("2025.12"));
    // LoginMonthIndex counts from zero into the MonthEntries list: a login in March gives index 2,
    // which holds "2025.03".
    EXPECT_EQ(months.at(LoginMonthIndex(s)), AccMonthText(kYear, s.loginDate.month()));

    // With true only leaf accounts are returned, so 1122 is missing while its children 112201 to
    // 112203 are listed.
    const QList<ListEntry> leaves = ReadSideAccounts(s, true);
    EXPECT_EQ(codesOf(leaves), (QStringList{QStringLiteral("1121"), QStringLiteral("112201"), QStringLiteral("112202"),
                                            QStringLiteral("112203"), QStringLiteral("2203")}));
    EXPECT_EQ(leaves.at(1).text(1), QStringLiteral("112201 人民币"));
    // A controlled parent shows among all accounts, not among the leaves.
    db().exec(QStringLiteral("UPDATE code SET cother = 'AR' WHERE ccode = '1122'"));
    // Six are the five leaves plus 1122, which the update has just made a controlled account.
    EXPECT_EQ(ReadSideAccounts(s, false).size(), 6);
    EXPECT_EQ(ReadSideAccounts(s, true).size(), 5);

    struct Case {
        const char* name;
        QStringList source;
        QStringList parents;
    };
    // Source rows are display texts with the code before the first space; "全部" carries no code and
    // adds nothing. Both 112201 and 112202 lead to 1122, which is listed once. The parent is the
    // next grade up, so 22210101 gives 222101 and not 2221, and a four-digit code has none.
    const Case cases[] = {
        {"grade-1 accounts only", {QStringLiteral("全部"), QStringLiteral("1121 应收票据"), QStringLiteral("2203 预收账款")}, {}},
        {"distinct parents in order",
         {QStringLiteral("全部"), QStringLiteral("1121 应收票据"), QStringLiteral("112201 人民币"),
          QStringLiteral("112202 美元"), QStringLiteral("220201 人民币"), QStringLiteral("22210101 进项税额")},
         {QStringLiteral("1122"), QStringLiteral("2202"), QStringLiteral("222101")}},
        {"an unknown code has no parent", {QStringLiteral("999901 x")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ListEntry> parents = ReadParentAccounts(s, c.source);
        EXPECT_EQ(codesOf(parents), c.parents);
    }
    // The name belongs to the parent account and is looked up in the ledger; the text passed in
    // holds only the child's name.
    EXPECT_EQ(ReadParentAccounts(s, {QStringLiteral("112203 欧元")}).at(0).name, QStringLiteral("应收账款"));
}

}  // namespace
}  // namespace arap::test
