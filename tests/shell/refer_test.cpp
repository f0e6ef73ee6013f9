/*
 * Runs references to the demo company's archives with a scripted runner in place of the dialog. A
 * test first tells the runner what to type and choose, or to cancel, then makes the call.
 * ReferCore turns the kind and the typed text into a filter, the runner records the rows it lists
 * and shows, and the chosen row's return field is written back into the text. Afterwards the tests
 * compare the text with the runner's last record. User-defined fields and accounts are checked
 * through the same runner.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "shell/Refer.h"
#include "support/DemoSession.h"
#include "support/ScriptedRefer.h"

#include <gtest/gtest.h>

using namespace arap;
using test::Column;

namespace {

class ReferTest : public test::DemoSessionFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first; the scripted runner then goes into the g it has set up.
        DemoSessionFixture::SetUp();
        runner = std::make_shared<test::ScriptedReferRunner>();
        g.gReferRunner = runner;
    }

    // Takes a copy and sorts it, for checks in which the order of the rows does not matter.
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }

    // Shared with g.gReferRunner: the tests script the very object that the code under test calls.
    std::shared_ptr<test::ScriptedReferRunner> runner;
};

// The literals hold Chinese text, so they are decoded as UTF-8 explicitly.
QStringList L(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* i : items) out << QString::fromUtf8(i);
    return out;
}

// Each kind on the demo company: the text typed in the field pre-filters
// the dialog, the text typed in the dialog narrows it, and the chosen row's
// return field comes back in the text.
TEST_F(ReferTest, EveryKindFindsTheRowsOfTheTypedText)
{
    // The supervisor's rights hide no rows, so the expected lists depend on the filters alone.
    loginSupervisor();
    struct Case {
        const char* name;
        int kind;
        const char* typed;        // in the field
        const char* codeColumn;
        QStringList listed;       // codes the dialog lists (sorted)
        const char* search;       // typed in the dialog
        QStringList shown;        // codes left (sorted)
        const char* result;       // the field's text after choosing the first
    };
    // Traced for departments: 销售 in the field lists 0301 and 0302, 二 typed in the dialog leaves
    // 0302, and that code ends up in the text. Summaries and banks return a name instead of a
    // code, 预收货款 for row 05. Sale types and currencies list their rows although the text typed for
    // them is 不过滤.
    const Case cases[] = {
        {"departments", 1, "销售", "cDepCode", L({"0301", "0302"}), "二", L({"0302"}), "0302"},
        {"persons", 2, "00", "cPersonCode", L({"001", "002", "003", "004", "005", "006", "007", "008", "009"}), "周",
         L({"009"}), "009"},
        {"sale types", 6, "不过滤", "cSTCode", L({"01", "02", "03"}), "出口", L({"03"}), "03"},
        {"purchase types", 7, "", "cPTCode", L({"01", "02"}), "进口", L({"02"}), "02"},
        {"customers", 11, "机电", "cCusCode", L({"C001", "C006", "C007", "C016", "C027"}), "杭州", L({"C006"}), "C006"},
        {"vendors", 12, "电子", "cVenCode", L({"V005", "V006", "V009", "V028", "V030"}), "汉江", L({"V030"}), "V030"},
        {"inventories", 13, "变频器", "cInvCode", L({"P007", "P008", "P009"}), "30kw", L({"P009"}), "P009"},
        {"inventories too", 14, "轴承", "cInvCode", L({"A001"}), "", L({"A001"}), "A001"},
        {"summaries", 17, "货款", "cid", L({"01", "02", "05", "06"}), "预收", L({"05"}), "预收货款"},
        {"currencies", 18, "不过滤", "cExch_Name", L({"人民币", "欧元", "美元"}), "usd", L({"美元"}), "美元"},
        {"payment conditions", 22, "", "cPayCode", L({"01", "02", "03", "04", "05"}), "n/60", L({"02", "04"}), "02"},
        {"settlement styles", 23, "", "cSSCode", L({"1", "2", "201", "202", "3", "4", "5", "6"}), "支票",
         L({"2", "201", "202"}), "2"},
        {"banks", 24, "", "cBCode", L({"01", "02", "03"}), "招商", L({"03"}), "招商银行上海陆家嘴支行"},
        {"customer classes", 26, "经销", "cCCCode", L({"0101", "0102", "0103"}), "华北", L({"0102"}), "0102"},
        {"vendor classes", 27, "供应商", "cVCCode", L({"01", "0101", "0102", "0103", "02", "03", "04"}), "电子",
         L({"0102"}), "0102"},
        {"district classes", 28, "华", "cDCCode", L({"01", "02", "03"}), "华南", L({"03"}), "03"},
        {"inventory classes", 29, "材料", "cInvCCode", L({"01", "0101", "0103"}), "包装", L({"0103"}), "0103"},
        {"account periods", 37, "", "cAccountPID", L({"01", "02", "03"}), "60", L({"02"}), "02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be scripted before the call, because ReferCore runs the dialog to its
        // end before it returns.
        runner->choose(QString::fromUtf8(c.search));
        QString text = QString::fromUtf8(c.typed);
        const std::optional<RecordSet> rows = ReferCore(c.kind, text);
        // The pointer difference is the index of the case, so this demands exactly one dialog per
        // case. It works because c is a reference into the array.
        ASSERT_EQ(runner->seen().size(), size_t(&c - cases + 1));
        const test::SeenReference& seen = runner->last();
        EXPECT_EQ(sorted(Column(seen.listed, QLatin1String(c.codeColumn))), c.listed);
        EXPECT_EQ(sorted(Column(seen.shown, QLatin1String(c.codeColumn))), c.shown);
        ASSERT_TRUE(rows.has_value());
        // The result holds the chosen row alone, not the rows that were listed.
        EXPECT_EQ(rows->recordCount(), 1);
        EXPECT_EQ(text, QString::fromUtf8(c.result));
    }
}

// In these cases style 2 goes together with the class tree and style 1 without it. The rights flag
// is separate: it is on for departments and customers and off for the others.
TEST_F(ReferTest, StylesTitlesAndDataRightsFlagsFollowTheKind)
{
    loginSupervisor();
    struct Case {
        int kind;
        int style;
        bool classes;
        bool rights;
        const char* title;
    };
    const Case cases[] = {
        {1, 1, false, true, "部门参照"},     {2, 1, false, false, "职员参照"}, {11, 2, true, true, "客户参照"},
        {12, 2, true, false, "供应商参照"}, {13, 2, true, false, "存货参照"}, {17, 1, false, false, "常用摘要参照"},
        {4, 2, true, false, "项目参照"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        QString text;
        // No answer is scripted; the test reads just what the dialog was given.
        ReferCore(c.kind, text);
        EXPECT_EQ(runner->last().style, c.style);
        EXPECT_EQ(runner->last().showsClasses, c.classes);
        EXPECT_EQ(runner->last().rightsOn, c.rights);  // the demo switches customer and department rights on
        EXPECT_EQ(runner->last().title, QString::fromUtf8(c.title));
    }
}

// Rights and typed text both narrow the list, and a row must pass both.
TEST_F(ReferTest, DataRightsHideWhatTheUserMayNotUse)
{
    loginUser();  // customers C001-C010, departments 03, 0301 and (read only) 0302
    QString text;
    ReferCore(11, text);
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cCusCode")),
              L({"C001", "C002", "C003", "C004", "C005", "C006", "C007", "C008", "C009", "C010"}));

    // The supervisor gets C001, C006, C007, C016 and C027 for this text; the last two lie outside
    // the user's customers and disappear.
    text = QStringLiteral("机电");
    ReferCore(11, text);
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cCusCode")), L({"C001", "C006", "C007"}));

    // A department with read-only rights, 0302, is still offered. 03 is missing because
    // departments are listed only at the lowest level.
    text.clear();
    ReferCore(1, text);
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cDepCode")), L({"0301", "0302"}));

    // Archives without data rights list everything.
    ReferCore(12, text);
    EXPECT_EQ(runner->last().listed.recordCount(), 30);

    // The supervisor holds every right.
    loginSupervisor();
    ReferCore(11, text);
    EXPECT_EQ(runner->last().listed.recordCount(), 30);
}

// Whether rights apply depends on the side as well as the kind: on AP the flag is off, and the ten
// lowest-level departments appear.
TEST_F(ReferTest, DataRightsOffOnThePayablesSideListEveryDepartment)
{
    loginUser(QStringLiteral("AP"));
    QString text;
    ReferCore(1, text);
    EXPECT_FALSE(runner->last().rightsOn);
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cDepCode")),
              L({"01", "02", "0301", "0302", "0303", "04", "05", "0601", "0602", "07"}));
}

// Quotes, wildcards and brackets in the typed text: the text is one bound
// value, so nothing breaks; '%' and '_' match as wildcards.
TEST_F(ReferTest, TypedTextWithQuotesPercentSignsAndBracketsBreaksNothing)
{
    loginSupervisor();
    // The new customer holds each of the special characters in its names. It brings the table to
    // 31 rows, the count expected where a wildcard matches everything.
    db().insertRow(QStringLiteral("Customer"), {{QStringLiteral("cCusCode"), QStringLiteral("C099")},
                                                {QStringLiteral("cCusName"), QStringLiteral("O'Neil [HK] 100% Trading")},
                                                {QStringLiteral("cCusAbbName"), QStringLiteral("O'Neil_HK")},
                                                {QStringLiteral("cCCCode"), QStringLiteral("03")},
                                                {QStringLiteral("iid"), 99}});
    struct Case {
        const char* name;
        const char* typed;
        int count;
        bool onlyC099;
    };
    // The text is placed between two % signs. So 100% finds the new name, a lone % matches any
    // row, and _ any row with at least one character. Brackets stand for themselves here, and
    // o'neil finds O'Neil because case is ignored.
    const Case cases[] = {
        {"apostrophe", "O'Neil", 1, true},
        {"brackets", "[HK]", 1, true},
        {"percent sign in the text", "100%", 1, true},
        {"percent alone matches all", "%", 31, false},
        {"underscore matches any character", "_", 31, false},
        {"quote trick", "x' OR '1'='1", 0, false},
        {"statement trick", "x'); DROP TABLE Customer; --", 0, false},
        {"backslash", "C0\\", 0, false},
        {"trailing backslash before the wildcard", "\\", 0, false},
        {"parenthesis", "(", 0, false},
        {"lower case", "o'neil", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancelled on purpose, so that the text must come back exactly as typed while the listed
        // rows can still be examined.
        runner->cancel();
        QString text = QString::fromUtf8(c.typed);
        EXPECT_FALSE(ReferCore(11, text).has_value());
        EXPECT_EQ(text, QString::fromUtf8(c.typed));
        ASSERT_FALSE(runner->seen().empty());
        EXPECT_EQ(runner->last().listed.recordCount(), c.count);
        if (c.onlyC099) {
            EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cCusCode")), L({"C099"}));
        }
    }
    // One dialog per case: text with odd characters leads to an empty list and not to a failed
    // reference.
    EXPECT_EQ(runner->seen().size(), std::size(cases));
    EXPECT_TRUE(db().tableExists(QStringLiteral("Customer")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM Customer")).toInt(), 31);

    // The same text also has to work through to a choice, which replaces [HK] with the code.
    runner->choose(QString());
    QString text = QStringLiteral("[HK]");
    ASSERT_TRUE(ReferCore(11, text).has_value());
    EXPECT_EQ(text, QStringLiteral("C099"));
}

TEST_F(ReferTest, DepartmentsAreLeafOnlyAndTheExtraFilterComesBackExtended)
{
    loginSupervisor();
    // The filter is passed by reference and changed by the call, so a caller that reuses it starts
    // with the added conditions.
    ReferFilter filter = ReferFilter::equal(QStringLiteral("bDepEnd"), 1);
    QString text;
    ReferCore(1, filter, QString(), text);
    // The caller's condition stays in front and the kind's own is appended even if it is the same.
    // An empty text gives the pattern %%, which matches everything.
    EXPECT_EQ(filter.toText(), QStringLiteral("bDepEnd=1 and (cDepCode Like '%%' or cDepName Like '%%') and bDepEnd=1"));
    EXPECT_EQ(runner->last().filterText, filter.toText());
    EXPECT_EQ(runner->last().listed.recordCount(), 10);

    ReferFilter none;
    text = QStringLiteral("部");
    ReferCore(1, none, QString(), text);
    // With an empty filter there is no leading "and".
    EXPECT_EQ(none.toText(), QStringLiteral("(cDepCode Like '%部%' or cDepName Like '%部%') and bDepEnd=1"));
    for (const QString& code : Column(runner->last().listed, QStringLiteral("cDepCode")))
        EXPECT_NE(code, QStringLiteral("03"));  // 销售部 has departments below it
}

TEST_F(ReferTest, CallerConditionsNarrowTheRows)
{
    loginSupervisor();
    // A column may be qualified with the archive's own table name; the last case of this test
    // shows that another table's name is refused.
    ReferFilter filter = ReferFilter::equal(QStringLiteral("Person.cDepCode"), QStringLiteral("0301"));
    QString text;
    ReferCore(2, filter, QString(), text);
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("cPersonCode")), L({"004", "005"}));

    ReferFilter saleable = ReferFilter::equal(QStringLiteral("bsale"), 1);
    text = QStringLiteral("R");  // raw materials are not for sale
    ReferCore(13, saleable, QString(), text);
    // Both conditions apply, the flag and the text, and leave no row. The dialog still opens, with
    // an empty list.
    EXPECT_EQ(runner->last().listed.recordCount(), 0);

    // A column the archive does not have fails the dialog: a cancelled
    // reference, the text as typed.
    ReferFilter bad = ReferFilter::equal(QStringLiteral("cPersonCode; DROP TABLE Person"), 1);
    text = QStringLiteral("王");
    // The count of dialogs is taken first, because an unchanged count is what proves that no
    // dialog opened for the bad filters.
    const size_t before = runner->seen().size();
    EXPECT_FALSE(ReferCore(2, bad, QString(), text).has_value());
    EXPECT_EQ(text, QStringLiteral("王"));
    EXPECT_EQ(runner->seen().size(), before);
    ReferFilter otherTable = ReferFilter::equal(QStringLiteral("Customer.cDepCode"), QStringLiteral("01"));
    EXPECT_FALSE(ReferCore(2, otherTable, QString(), text).has_value());
    EXPECT_EQ(runner->seen().size(), before);
}

// The typed text is added to the caller's filter but not handed to the dialog, so xyz, which
// matches no item, still lists all four.
TEST_F(ReferTest, ItemsIgnoreTheTypedTextAndListTheItemsOfTheChosenClass)
{
    loginSupervisor();
    ReferFilter filter;
    QString text = QStringLiteral("xyz");
    // The second argument picks rows by position, starting at 0: position 2 of 001 to 004 is 003.
    runner->choose(QString(), {2});
    const std::optional<RecordSet> rows = ReferCore(4, filter, QString(), text);
    EXPECT_EQ(filter.toText(), QStringLiteral("(cItemCode Like '%xyz%' or cItemName Like '%xyz%')"));
    EXPECT_TRUE(runner->last().filterText.isEmpty());
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("citemcode")), L({"001", "002", "003", "004"}));
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(text, QStringLiteral("003"));
    // The row also carries its class, so the caller learns both parts of the item.
    EXPECT_EQ(rows->at(0, QStringLiteral("citem_class")).toString(), QStringLiteral("01"));
    EXPECT_EQ(rows->at(0, QStringLiteral("citemname")).toString(), QStringLiteral("电机生产线改造"));
}

TEST_F(ReferTest, NoDialogKindsAndCancelledReferences)
{
    loginSupervisor();
    QString text = QStringLiteral("typed");
    ReferFilter none;
    // An unknown kind opens no dialog, yet the text is replaced by the return field argument. Kind
    // 0 below leaves the text alone.
    EXPECT_FALSE(ReferCore(999, none, QStringLiteral("given"), text).has_value());
    EXPECT_EQ(text, QStringLiteral("given"));

    // A kind without an archive shows nothing and leaves the text.
    text = QStringLiteral("typed");
    EXPECT_FALSE(ReferCore(0, text).has_value());
    EXPECT_EQ(text, QStringLiteral("typed"));
    EXPECT_TRUE(runner->seen().empty());

    // What was typed in the dialog before cancelling must not reach the field.
    runner->cancel(QStringLiteral("东方"));
    text = QStringLiteral("上海");
    EXPECT_FALSE(ReferCore(11, text).has_value());
    EXPECT_EQ(text, QStringLiteral("上海"));
    // Refer returns the text itself, so after a cancel the caller simply gets back what was typed.
    EXPECT_EQ(Refer(11, text), QStringLiteral("上海"));

    // The two searches add up: 上海 from the field lists first, 东方 in the dialog narrows that to
    // C001.
    runner->choose(QStringLiteral("东方"));
    EXPECT_EQ(Refer(11, text), QStringLiteral("C001"));
    EXPECT_EQ(text, QStringLiteral("C001"));

    // Without a dialog the reference counts as cancelled.
    g.gReferRunner.reset();
    // The previous call left C001 in the text, so it is set again to tell an untouched text from a
    // changed one.
    text = QStringLiteral("上海");
    EXPECT_EQ(Refer(11, text), QStringLiteral("上海"));
}

TEST_F(ReferTest, ReturnFieldsByNameOrPosition)
{
    loginSupervisor();
    QString text = QStringLiteral("王");
    runner->choose(QString());
    ReferCore(2, text);
    EXPECT_EQ(text, QStringLiteral("001"));

    text = QStringLiteral("王");
    runner->choose(QString());
    // A number is taken as a column position counted from 0, so position 1 gives the name, where
    // the default above gave the code.
    EXPECT_EQ(Refer(2, QStringLiteral("1"), text), QStringLiteral("王建国"));

    text = QStringLiteral("东方");
    runner->choose(QString());
    ReferFilter none;
    ReferCore(11, none, QStringLiteral("cCusAbbName"), text);
    EXPECT_EQ(text, QStringLiteral("东方机电"));

    // A return field the rows do not have leaves the text as typed.
    text = QStringLiteral("东方");
    runner->choose(QString());
    // The chosen row is still returned, so a result with rows does not guarantee that the text was
    // changed.
    EXPECT_TRUE(ReferCore(11, none, QStringLiteral("cNoSuchField"), text).has_value());
    EXPECT_EQ(text, QStringLiteral("东方"));
}

TEST_F(ReferTest, AccountsGoThroughTheAccountReference)
{
    loginSupervisor();
    QString text = QStringLiteral("2202");
    // Position 1 is the second account listed, 220201.
    runner->choose(QString(), {1});
    ReferFilter filter = ReferFilter::equal(QStringLiteral("bend"), 1);
    // The account reference gives no rows back even after a choice. The choice shows in the text
    // alone, and has_value() cannot tell it from a cancel.
    EXPECT_FALSE(ReferCore(3, filter, QString(), text).has_value());
    EXPECT_EQ(runner->last().title, QStringLiteral("科目参照"));
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("ccode")), L({"2202", "220201", "220202", "220203"}));
    EXPECT_EQ(text, QStringLiteral("220201"));
    EXPECT_EQ(filter.toText(), QStringLiteral("bend=1"));  // not used, not extended

    // Accounts are found by name as well as by code: 2202 matched codes, 应付 matches names.
    runner->cancel();
    text = QStringLiteral("应付");
    EXPECT_EQ(Refer(3, text), QStringLiteral("应付"));
    EXPECT_EQ(Column(runner->last().listed, QStringLiteral("ccode")), L({"2201", "2202", "2211", "2241"}));
}

TEST_F(ReferTest, LineUserDefinedFieldsReferToTheirSources)
{
    loginSupervisor();
    // The ID 23 row is there to be left out: a reference for cDefine22 may list only the values
    // stored under 22.
    db().exec(QStringLiteral("INSERT INTO UserDefine (cID, cValue, cAlias) VALUES ('22', '红色', 'R'), ('22', '蓝色', 'B'), "
                             "('23', '大号', 'L')"));
    QString value;
    runner->choose(QStringLiteral("b"));
    // False is returned although a value was chosen; the outcome is in value. The search b finds
    // 蓝色 through its alias B.
    EXPECT_FALSE(ReferDefine(QStringLiteral("cDefine22"), value, 0, QString()));
    EXPECT_EQ(value, QStringLiteral("蓝色"));
    EXPECT_EQ(sorted(Column(runner->last().listed, QStringLiteral("cValue"))), L({"红色", "蓝色"}));

    runner->choose(QStringLiteral("东方"));
    // Source 1 reads a table and a column from the setting. Thirty customers are listed although
    // value still holds 蓝色, so the old value does not filter the list.
    EXPECT_FALSE(ReferDefine(QStringLiteral("cDefine28"), value, 1, QStringLiteral("Customer,cCusAbbName")));
    EXPECT_EQ(value, QStringLiteral("东方机电"));
    EXPECT_EQ(runner->last().listed.recordCount(), 30);

    runner->choose(QStringLiteral("V003"));
    // Source 2 opens the archive's own reference, as the title shows, and takes the named column
    // of the chosen row instead of its code.
    EXPECT_FALSE(ReferDefine(QStringLiteral("cDefine29"), value, 2, QStringLiteral("Vendor,cVenAbbName")));
    EXPECT_EQ(value, QStringLiteral("华冶金属"));
    EXPECT_EQ(runner->last().title, QStringLiteral("供应商参照"));

    runner->cancel();
    EXPECT_FALSE(ReferDefine(QStringLiteral("cDefine29"), value, 2, QStringLiteral("Vendor,cVenAbbName")));
    EXPECT_EQ(value, QStringLiteral("华冶金属"));

    // Names from the item's settings must exist in the schema.
    const size_t before = runner->seen().size();
    // In turn: an unknown table, extra text after a column name, a missing column and an empty
    // one. Each must raise an Error before a dialog opens.
    for (const char* source : {"NoSuchTable,cValue", "Customer,cCusName FROM Customer; --", "Customer", "Customer,"}) {
        SCOPED_TRACE(source);
        EXPECT_THROW(ReferDefine(QStringLiteral("cDefine30"), value, 1, QString::fromUtf8(source)), Error);
    }
    EXPECT_THROW(ReferDefine(QStringLiteral("cDefine30"), value, 2, QStringLiteral("Vendor,cNoColumn")), Error);
    // The field name is checked too: cDefine17 is refused here with a source that works for
    // cDefine22.
    EXPECT_THROW(ReferDefine(QStringLiteral("cDefine17"), value, 0, QString()), Error);
    EXPECT_EQ(runner->seen().size(), before);
    EXPECT_EQ(value, QStringLiteral("华冶金属"));
}

TEST_F(ReferTest, UserDefinedItemsOfTheFilters)
{
    // Before a login there is no connection: the component cannot start.
    QString value = QStringLiteral("kept");
    EXPECT_FALSE(GetUserDefRefVal(QStringLiteral("cDefine1"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));
    // An ASSERT, because front() needs a message to be there.
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown().front().prompt, QStringLiteral("Init Failed in (JorbDefPro.clsDefPro)"));
    EXPECT_EQ(sink().shown().front().flags, 16);

    loginSupervisor();
    // Installed again after the login, so the calls below surely reach the scripted runner.
    g.gReferRunner = runner;
    // The stored ID does not always follow the field's number: cDefine1 reads ID 01, but cDefine11
    // reads ID 36.
    db().exec(QStringLiteral("INSERT INTO UserDefine (cID, cValue, cAlias) VALUES ('01', '华东区', 'HD'), ('01', '华北区', 'HB'), "
                             "('36', '其他', NULL)"));
    runner->choose(QStringLiteral("hb"));
    EXPECT_TRUE(GetUserDefRefVal(QStringLiteral("cDefine1"), value));
    EXPECT_EQ(value, QStringLiteral("华北区"));
    EXPECT_EQ(runner->last().listed.recordCount(), 2);

    // Even a cancelled reference returns true; false stands for a component that could not start.
    // The value keeps the earlier choice.
    runner->cancel();
    EXPECT_TRUE(GetUserDefRefVal(QStringLiteral("cDefine1"), value));
    EXPECT_EQ(value, QStringLiteral("华北区"));

    // An empty search leaves the list whole, so the first row is taken. The entry has no alias,
    // which must not keep it from being listed.
    runner->choose(QString());
    EXPECT_TRUE(GetUserDefRefVal(QStringLiteral("cDefine11"), value));
    EXPECT_EQ(value, QStringLiteral("其他"));
}

}  // namespace
