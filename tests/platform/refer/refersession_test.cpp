/*
 * Takes reference sessions over the demo company from set-up to the chosen rows. A session is
 * given a kind and an archive or grid, or else a ready source, and load then fills its row and
 * class models. Search text and class narrow what is shown, and choose or cancel decides what the
 * caller gets. Further tests check the sources beneath: which columns a filter may name, how
 * rights limit the rows and how user-defined fields find their archive. Each test has its own
 * connection and context, and a session must be set up before it is loaded.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/refer/ReferArchives.h"
#include "platform/refer/ReferSession.h"
#include "platform/suite/DemoCompany.h"
#include "support/ScriptedRefer.h"
#include "support/SessionFixture.h"
#include "support/TestDatabase.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

using namespace arap;
using test::Column;

namespace {

// Reads the literals as UTF-8, so Chinese texts compare correctly. The order counts, since lists
// are compared entry by entry.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

// The demo company without a login: sessions get the connection directly.
class ReferSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counts and codes expected below, such as 30 customers, rest on what the builder
        // writes for 2025. A change to the demo data has to be carried over to them.
        account = test::TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("demo-account-2025"),
                                             [](Db& db) { BuildDemoAccountData(db, 2025); });
        conn = account->connect();
        // The context borrows the connection, which the fixture owns. No runner is set, and the
        // test of set-up mistakes depends on that.
        ctx.account = conn.get();
    }

    // The codes a loaded session shows.
    static QStringList shown(ReferSession& s, const QString& column)
    {
        // Row numbers are those of the model as it stands, so only rows left by the current search
        // and class are read, in the order shown.
        QList<int> all;
        for (int r = 0; r < s.rows().rowCount(); ++r) all << r;
        return Column(s.rows().rowsAt(all), column);
    }

    // The connection and the context that points to it are declared after the database, so they
    // are gone before it is.
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> conn;
    ReferContext ctx;
};

TEST_F(ReferSessionTest, ModelsPassTheModelTesterThroughLoadingTypingAndClasses)
{
    ReferSession s(ctx);
    // Attached before any set-up, so every later reset and change of the models is checked. Fatal
    // stops the program at the first inconsistent signal. The testers come after the session so
    // that they are destroyed before its models.
    QAbstractItemModelTester rowsTester(&s.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester classesTester(&s.classes(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The kind has to be set before the archive is named, because the name is checked against it.
    s.SetKind(11);
    s.ArchiveReference(QStringLiteral("Customer"), QString(), false);
    // Style 2 puts the classes beside the rows, and without it the class model would stay empty.
    s.Show(2, 0);
    s.load();
    EXPECT_EQ(s.rows().rowCount(), 30);
    EXPECT_EQ(s.rows().columnCount(), 3);
    EXPECT_EQ(s.rows().headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户名称"));
    EXPECT_EQ(s.classes().rowCount(), 7);  // "全部" and six classes
    EXPECT_EQ(s.classes().data(s.classes().index(0, 1)).toString(), QStringLiteral("全部"));

    s.setSearchText(QStringLiteral("北京"));
    EXPECT_EQ(shown(s, QStringLiteral("cCusCode")), L({"C009", "C010"}));
    s.setSearchText(QString());
    // Class 01 and the classes below it.
    const int wholesale = 1;
    // Later steps select classes by row number, so this makes sure that row 1 is class 01 before
    // the count of 17 is trusted.
    ASSERT_EQ(s.classes().text(wholesale, QStringLiteral("cCCCode")), QStringLiteral("01"));
    s.selectClass(wholesale);
    EXPECT_EQ(s.rows().rowCount(), 17);
    s.selectClass(3);  // 0102 华北经销商
    EXPECT_EQ(shown(s, QStringLiteral("cCusCode")), L({"C009", "C010", "C011", "C012"}));
    // Search and class apply together: 天津 within class 0102 leaves only C011.
    s.setSearchText(QStringLiteral("天津"));
    EXPECT_EQ(shown(s, QStringLiteral("cCusCode")), L({"C011"}));
    // Row 0 stands for all classes. It lifts the class limit but keeps the search, so C024 from
    // another class joins C011.
    s.selectClass(0);
    EXPECT_EQ(shown(s, QStringLiteral("cCusCode")), L({"C011", "C024"}));

    // Items switch the rows with the class.
    conn->insertRow(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), QStringLiteral("ch")},
                                              {QStringLiteral("citem_name"), QStringLiteral("存货核算")},
                                              {QStringLiteral("ctable"), QStringLiteral("inventory")}});
    // The same session is set up again with the testers still attached, so the change from
    // customers to items is checked as well.
    s.SetKind(4);
    s.GridReference(QStringLiteral("fitem"));
    s.Show(2, 0);
    s.load();
    // The row for all classes and the one class inserted above.
    EXPECT_EQ(s.classes().rowCount(), 2);
    EXPECT_EQ(shown(s, QStringLiteral("citemcode")), L({"001", "002", "003", "004"}));
    // Typed before the class is chosen, to show that the search survives when the rows are
    // replaced by those of another table.
    s.setSearchText(QStringLiteral("变频"));
    s.selectClass(1);  // "ch": the inventories, the search kept
    EXPECT_EQ(shown(s, QStringLiteral("citemcode")), L({"P007", "P008", "P009"}));
    EXPECT_EQ(shown(s, QStringLiteral("citem_class")), L({"ch", "ch", "ch"}));
    // Counts in the rows shown, not in the whole table: row 1 is the second match, P008. The
    // chosen set holds that row alone, so it is read at position 0.
    s.choose({1});
    ASSERT_TRUE(s.chosenRows().has_value());
    EXPECT_EQ(s.chosenRows()->at(0, QStringLiteral("citemname")).toString(), QStringLiteral("变频器"));
}

TEST_F(ReferSessionTest, StyleDecidesWhetherClassesStandBesideTheRows)
{
    ReferSession s(ctx);
    s.SetKind(13);
    s.ArchiveReference(QStringLiteral("inventory"), QString(), false);  // table names ignore case
    // Style 1 leaves the classes out although this archive has them, as the second half shows.
    s.Show(1, 0);
    s.load();
    EXPECT_FALSE(s.showsClasses());
    EXPECT_EQ(s.classes().rowCount(), 0);
    // Changing the style needs another load to take effect, but the archive need not be named
    // again.
    s.Show(2, 0);
    s.load();
    EXPECT_TRUE(s.showsClasses());
    EXPECT_EQ(s.classTitle(), QStringLiteral("存货分类"));
}

TEST_F(ReferSessionTest, SetUpMistakesAreErrors)
{
    ReferSession s(ctx);
    s.SetKind(11);
    // Kind 11 stands for Customer, so another archive's name is refused even though it may well
    // exist.
    EXPECT_THROW(s.ArchiveReference(QStringLiteral("Vendor"), QString(), false), Error);
    EXPECT_THROW(s.GridReference(QStringLiteral("Customer")), Error);
    // Both set-up calls above were refused and left no source behind, so load has nothing to run.
    EXPECT_THROW(s.load(), Error);  // nothing to list
    // No archive belongs to kind 0, so even a name that was fine for kind 11 fails.
    s.SetKind(0);
    EXPECT_THROW(s.ArchiveReference(QStringLiteral("Customer"), QString(), false), Error);

    // An empty context is accepted by the constructor, and the missing connection shows only when
    // the archive is named.
    ReferSession noDb(ReferContext{});
    noDb.SetKind(2);
    EXPECT_THROW(noDb.ArchiveReference(QStringLiteral("Person"), QString(), false), Error);

    ReferSession noDialog(ctx);
    noDialog.SetKind(2);
    noDialog.ArchiveReference(QStringLiteral("Person"), QString(), false);
    // Set-up needs just the connection. The runner is missed only when the reference is to be
    // shown.
    EXPECT_THROW(RunReference(noDialog, ctx), Error);
}

TEST_F(ReferSessionTest, ConditionsBindTheirValuesAndNameOnlyTheSourcesColumns)
{
    // Kind 2 is the Person archive, so a column is accepted when it belongs to that table.
    const ReferSource persons = ArchiveSource(*conn, 2);
    // For a filter marked invalid the codes are not looked at, as no statement comes out of it.
    struct Case {
        const char* name;
        ReferFilter filter;
        bool valid;
        QStringList codes;
    };
    // A table in front is allowed when it is the source's own, in any case: person.CDEPCODE works,
    // Customer.cDepCode does not. In a pattern the underscore stands for one character, so _强
    // finds a two-character name. O'Hara is a valid value that matches nobody, which shows that
    // the apostrophe does not break the statement. "At most" compares codes as text, giving 001
    // and 002 for 002.
    const Case cases[] = {
        {"equal", ReferFilter::equal(QStringLiteral("cDepCode"), QStringLiteral("0302")), true, L({"006", "007"})},
        {"table in front", ReferFilter::equal(QStringLiteral("person.CDEPCODE"), QStringLiteral("02")), true,
         L({"002", "003"})},
        {"any of two", ReferFilter().andEqualAny({QStringLiteral("cPersonCode"), QStringLiteral("cPersonName")},
                                                 QStringLiteral("胡斌")),
         true, L({"015"})},
        {"pattern", ReferFilter::like({QStringLiteral("cPersonName")}, QStringLiteral("_强")), true, L({"010"})},
        {"apostrophe value", ReferFilter::equal(QStringLiteral("cPersonName"), QStringLiteral("O'Hara")), true, {}},
        {"and", ReferFilter::like({QStringLiteral("cPersonCode")}, QStringLiteral("00%"))
                    .andEqual(QStringLiteral("cDepCode"), QStringLiteral("0303")),
         true, L({"008", "009"})},
        {"at most", ReferFilter().andAtMost(QStringLiteral("cPersonCode"), QStringLiteral("002")), true, L({"001", "002"})},
        {"equal or empty", ReferFilter().andEqualOrNull(QStringLiteral("cPersonCode"), QStringLiteral("003")), true, L({"003"})},
        {"unknown column", ReferFilter::equal(QStringLiteral("cPassword"), 1), false, {}},
        {"expression as a column", ReferFilter::equal(QStringLiteral("1=1 OR cDepCode"), 1), false, {}},
        {"another table", ReferFilter::equal(QStringLiteral("Customer.cDepCode"), QStringLiteral("02")), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SqlParams params;
        if (!c.valid) {
            // The refusal has to come while the SQL is being built, so the database never sees the
            // name.
            EXPECT_THROW(persons.selectSql(c.filter, params, *conn), Error);
            continue;
        }
        const QString sql = persons.selectSql(c.filter, params, *conn);
        for (const ReferCondition& cond : c.filter.conditions())
            EXPECT_FALSE(sql.contains(cond.value.toString())) << sql.toStdString();
        // Running the statement also shows that the values were bound in the order of their
        // placeholders, which the text alone cannot tell.
        EXPECT_EQ(Column(conn->query(sql, params), QStringLiteral("cPersonCode")), c.codes);
    }
}

TEST_F(ReferSessionTest, FilterTextReadsAsTheConditions)
{
    ReferFilter f = ReferFilter::like({QStringLiteral("cPersonCode"), QStringLiteral("cPersonName")}, QStringLiteral("%01%"));
    // The calls change f itself as well as returning it, so the result of the chain can be
    // ignored.
    f.andEqual(QStringLiteral("bDepEnd"), 1).andEqual(QStringLiteral("Person.cDepCode"), QStringLiteral("O'1"));
    // A condition on several columns is put in brackets, or the following "and" would bind to its
    // last part only. The number 1 stays bare, the apostrophe in O'1 is doubled and the table
    // prefix is kept as written.
    EXPECT_EQ(f.toText(), QStringLiteral("(cPersonCode Like '%01%' or cPersonName Like '%01%') and bDepEnd=1 and "
                                         "Person.cDepCode='O''1'"));
    EXPECT_TRUE(ReferFilter().toText().isEmpty());
    EXPECT_EQ(ReferFilter().andAtMost(QStringLiteral("dVouchDate"), QStringLiteral("2025-03-31"))
                  .andEqualOrNull(QStringLiteral("cSign"), QStringLiteral("Z"))
                  .toText(),
              QStringLiteral("dVouchDate<='2025-03-31' and (cSign is Null or cSign='Z')"));
    // Two filters built separately are equal when their conditions are, so comparison goes by
    // content.
    EXPECT_EQ(ReferFilter::equal(QStringLiteral("a"), 1), ReferFilter::equal(QStringLiteral("a"), 1));
}

TEST_F(ReferSessionTest, RightsConditionLimitsTheRowsOnlyWithTheFlag)
{
    // Notes each question put to the rights service as archive and column, so the test can see
    // what was asked and how often.
    QStringList asked;
    // Set before the session is made from ctx. A text is a condition to add to the query, and
    // nullopt means that the service cannot judge.
    ctx.rightsCondition = [&asked](const QString& archive, const QString& column) -> std::optional<QString> {
        asked << archive + QLatin1Char('.') + column;
        if (archive == QLatin1String("Customer")) return column + QStringLiteral(" IN (2, 3)");
        return std::nullopt;
    };
    ReferSession s(ctx);
    s.SetKind(11);
    s.ArchiveReference(QStringLiteral("Customer"), QString(), true);
    s.load();
    EXPECT_EQ(shown(s, QStringLiteral("cCusCode")), L({"C002", "C003"}));
    // The customer archive is judged by its iid, and naming it and loading it put the question
    // only once.
    EXPECT_EQ(asked, L({"Customer.iid"}));

    s.ArchiveReference(QStringLiteral("Customer"), QString(), false);
    s.load();
    // Without the flag the callback's condition is not applied, so all customers are back.
    EXPECT_EQ(s.rows().rowCount(), 30);

    // A rights service that cannot judge lists nothing.
    s.SetKind(1);
    s.ArchiveReference(QStringLiteral("Department"), QString(), true);
    s.load();
    EXPECT_EQ(s.rows().rowCount(), 0);
    // Each archive is judged by a column of its own: the code for departments, the iid for
    // customers.
    EXPECT_EQ(asked.last(), QStringLiteral("Department.cDepCode"));

    // A context with no rights service at all is treated like one that cannot judge: with the flag
    // set, no row is listed.
    ctx.rightsCondition = nullptr;
    ReferSession none(ctx);
    none.SetKind(11);
    none.ArchiveReference(QStringLiteral("Customer"), QString(), true);
    none.load();
    EXPECT_EQ(none.rows().rowCount(), 0);
}

TEST_F(ReferSessionTest, ChoosingAndCancelling)
{
    ReferSession s(ctx);
    s.SetKind(23);
    // The second argument is the text already typed by the user, and it becomes the first search
    // of the session.
    s.ArchiveReference(QStringLiteral("SettleStyle"), QStringLiteral("支票"), false);
    s.load();
    EXPECT_EQ(s.rows().searchText(), QStringLiteral("支票"));
    EXPECT_EQ(shown(s, QStringLiteral("cSSCode")), L({"2", "201", "202"}));
    s.choose({2, 0, 7});  // out of range is skipped
    ASSERT_TRUE(s.chosenRows().has_value());
    // The result follows the order of choosing, not of the list: row 2 gives 202, then row 0 gives
    // 2, and 7 lies beyond the three rows shown.
    EXPECT_EQ(Column(*s.chosenRows(), QStringLiteral("cSSCode")), L({"202", "2"}));
    // With no valid row left there is no result at all, rather than an empty set, and the earlier
    // choice is gone too.
    s.choose({9});
    EXPECT_FALSE(s.chosenRows().has_value());
    s.choose({0});
    // A cancel also takes back a choice already made.
    s.cancel();
    EXPECT_FALSE(s.chosenRows().has_value());
}

TEST_F(ReferSessionTest, UserDefinedSourcesAreCheckedAgainstTheSchema)
{
    struct Case {
        const char* field;
        const char* id;
    };
    // The ids run in blocks, and the cases stand at their edges. cdefine1 to 10 give 01 to 10 with
    // two digits, 11 to 16 add 25 (11 gives 36), 22 to 27 keep their number and 28 to 37 add 14
    // (28 gives 42). cfree1 and 2 give 20 and 21, from 3 on 25 is added. Numbers in the gaps, a
    // leading zero, a missing number and other fields give an empty id.
    const Case ids[] = {
        {"cfree1", "20"},     {"CFREE2", "21"},     {"cfree3", "28"},     {"cfree10", "35"},    {"cfree11", ""},
        {"cdefine1", "01"},   {"cDefine10", "10"},  {"cdefine11", "36"},  {"cdefine16", "41"},  {"cdefine17", ""},
        {"cdefine21", ""},    {"cdefine22", "22"},  {"cdefine27", "27"},  {"cdefine28", "42"},  {"cdefine37", "51"},
        {"cdefine38", ""},    {"cdefine01", ""},    {"cfree", ""},        {"cdefine", ""},      {"cInvCode", ""},
    };
    for (const Case& c : ids) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(UserDefineId(QString::fromUtf8(c.field)), QString::fromUtf8(c.id));
    }

    // Table and column become part of the statement, so both are looked up in the schema. The
    // third call shows that a list of tables does not pass as one name.
    EXPECT_THROW(TableColumnSource(*conn, QStringLiteral("Customer"), QStringLiteral("cNoSuch")), Error);
    EXPECT_THROW(TableColumnSource(*conn, QStringLiteral("NoSuch"), QStringLiteral("cValue")), Error);
    EXPECT_THROW(TableColumnSource(*conn, QStringLiteral("Customer c, Vendor"), QStringLiteral("cCusCode")), Error);
    // Source numbers other than the known ones are refused here with an Error, where ValidateAr
    // answers kIllegal.
    EXPECT_THROW(MakeUserDefItemSource(*conn, 7, QStringLiteral("cdefine22"), {}, {}, {}), Error);
    EXPECT_THROW(MakeUserDefItemSource(*conn, 0, QStringLiteral("cdefine22"), QStringLiteral("Customer"),
                                       QStringLiteral("cValue"), {}),
                 Error);

    const ReferSource cities = TableColumnSource(*conn, QStringLiteral("department"), QStringLiteral("CDEPPROP"));
    ReferSession s(ctx);
    // A ready source brings its own statement, so no kind has to be set first.
    s.StatementReference(cities);
    s.load();
    EXPECT_EQ(s.rows().rowCount(), 6);  // 管理, 销售, 采购, 仓储, 生产, 研发: distinct values

    const UserDefItemSource other =
        MakeUserDefItemSource(*conn, 2, QStringLiteral("cdefine30"), {}, QStringLiteral("ccusabbname"),
                              QStringLiteral("customer"));
    EXPECT_EQ(other.source.title, QStringLiteral("客户参照"));
    // The names were given in lower case, and the result carries the spelling of the archive,
    // which callers use to read the chosen row.
    EXPECT_EQ(other.returnColumn, QStringLiteral("cCusAbbName"));
    const UserDefItemSource extra = MakeUserDefItemSource(*conn, 2, QStringLiteral("cdefine30"), {},
                                                          QStringLiteral("cCusPhone"), QStringLiteral("Customer"));
    EXPECT_EQ(extra.returnColumn.toLower(), QStringLiteral("ccusphone"));
    // The return column must be among those selected, or the chosen row could not supply the
    // value. This comparison respects case, so the spelling has to agree exactly with the source's
    // own, while the check above leaves it open.
    EXPECT_TRUE(extra.source.columnNames().contains(extra.returnColumn));
}

}  // namespace
