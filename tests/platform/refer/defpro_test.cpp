/*
 * Checks typed values, codes and chosen references for user-defined fields against a small account
 * database that is seeded anew for each test. The source number decides where a value is looked
 * up: 0 in the UserDefine rows of the field, 1 in a named table and column, 2 in another archive.
 * Dialogs are played by a scripted runner, so a test says choose or cancel first and then makes
 * the call that would open one. Both clsDefPro and UserDefRefSvc need a successful init before
 * use.
 */
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/refer/DefPro.h"
#include "platform/refer/UserDefRefSvc.h"
#include "support/ScriptedRefer.h"
#include "support/SessionFixture.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Members are destroyed in reverse order, so pro goes first and the connection closes before its
// database. ctx holds only the plain pointer from conn, which is why conn must stay declared ahead
// of it.
class DefProTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        conn = account->connect();
        // HD is stored twice under 01, once as the alias of 华东区 and once as a value with alias X.
        // That overlap is what the code tests rely on. Field cDefine1 reads the rows of 01 and
        // cDefine22 those of 22.
        conn->exec(QStringLiteral("INSERT INTO UserDefine (cID, cValue, cAlias) VALUES ('01', '华东区', 'HD'), "
                                  "('01', 'HD', 'X'), ('22', '红色', 'R')"));
        conn->exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, iDepGrade) VALUES ('01', '总部', 1), "
                                  "('02', 'O''Brien', 1)"));
        // The fixture keeps its own share of the runner, so tests can script answers and look at
        // what was listed after handing it to the context.
        runner = std::make_shared<test::ScriptedReferRunner>();
        ctx.account = conn.get();
        ctx.runner = runner;
        // Account and runner must be in ctx by now, as init answers false for an empty context. A
        // fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(pro.init(false, ctx, QStringLiteral("u1")));
    }

    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> conn;
    std::shared_ptr<test::ScriptedReferRunner> runner;
    ReferContext ctx;
    clsDefPro pro;
};

TEST_F(DefProTest, ValidityOfTypedValuesBySource)
{
    // Source 1 reads table and column, source 2 reads sourceName and column, and source 0 needs
    // neither. The build flag asks for an unknown value to be added.
    struct Case {
        const char* name;
        int source;
        const char* field;
        const char* table;
        const char* column;
        const char* value;
        const char* sourceName;
        bool build;
        int answer;
    };
    // Order matters, since the cases share one database: 西南区 is illegal, then added with build
    // set, then valid without it. The flag adds nothing for cDefine18, which has no archive, nor
    // for a table column, where 分部 stays illegal.
    const Case cases[] = {
        {"archive value", 0, "cDefine1", "", "", "华东区", "", false, clsDefPro::kValid},
        {"archive alias is no value", 0, "cDefine1", "", "", "X", "", false, clsDefPro::kIllegal},
        {"unknown value", 0, "cDefine1", "", "", "西南区", "", false, clsDefPro::kIllegal},
        {"unknown value added", 0, "cDefine1", "", "", "西南区", "", true, clsDefPro::kAdded},
        {"added value now valid", 0, "cDefine1", "", "", "西南区", "", false, clsDefPro::kValid},
        {"field without archive", 0, "cDefine18", "", "", "x", "", true, clsDefPro::kIllegal},
        {"table column", 1, "cDefine22", "Department", "cDepName", "总部", "", false, clsDefPro::kValid},
        {"table column, apostrophe", 1, "cDefine22", "department", "CDEPNAME", "O'Brien", "", false,
         clsDefPro::kValid},
        {"table column, not there", 1, "cDefine22", "Department", "cDepName", "分部", "", true, clsDefPro::kIllegal},
        {"number column compared as text", 1, "cDefine22", "Department", "iDepGrade", "1", "", false,
         clsDefPro::kValid},
        {"other archive", 2, "cDefine23", "", "cDepCode", "02", "Department", false, clsDefPro::kValid},
        {"other archive, not there", 2, "cDefine23", "", "cDepCode", "03", "Department", false, clsDefPro::kIllegal},
        {"unknown source", 5, "cDefine23", "", "", "x", "", false, clsDefPro::kIllegal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pro.ValidateAr(c.source, 0, QString::fromUtf8(c.field), QString::fromUtf8(c.table),
                                 QString::fromUtf8(c.column), QString::fromUtf8(c.value), QString::fromUtf8(c.sourceName),
                                 QString(), c.build),
                  c.answer);
    }
    // Two seeded rows plus 西南区 make three, so the value was stored once and the refused cases left
    // nothing under 01.
    EXPECT_EQ(conn->scalar(QStringLiteral("SELECT count(*) FROM UserDefine WHERE cID = '01'")).toInt(), 3);
}

TEST_F(DefProTest, SourcesNamedBySettingsMustExist)
{
    // Table and column names cannot be bound as parameters, so each must be found in the schema
    // before it enters a statement. The last two pairs begin with a real name and go on with SQL,
    // which a check of the beginning alone would let through.
    for (const auto& [table, column] : std::vector<std::pair<QString, QString>>{
             {QStringLiteral("NoSuch"), QStringLiteral("cValue")},
             {QStringLiteral("Department"), QStringLiteral("cNoSuch")},
             {QStringLiteral("Department; DROP TABLE Department"), QStringLiteral("cDepCode")},
             {QStringLiteral("Department"), QStringLiteral("cDepCode) OR (1=1")}}) {
        SCOPED_TRACE(table.toStdString() + "," + column.toStdString());
        EXPECT_THROW(pro.ValidateAr(1, 0, QStringLiteral("cDefine22"), table, column, QStringLiteral("01"), QString(),
                                    QString(), false),
                     Error);
        EXPECT_THROW(pro.GetRefVal(1, 0, QStringLiteral("cDefine22"), table, column, QString(), QString()), Error);
    }
    EXPECT_TRUE(conn->tableExists(QStringLiteral("Department")));
    // The bad name is refused before the runner is asked for anything.
    EXPECT_TRUE(runner->seen().empty());
}

TEST_F(DefProTest, CodesTurnIntoValues)
{
    EXPECT_EQ(pro.UsrDefCodeToValue(0, QStringLiteral("cDefine1"), QStringLiteral("华东区")), QStringLiteral("华东区"));
    // "HD" is a value itself and the alias of another: the value wins.
    EXPECT_EQ(pro.UsrDefCodeToValue(0, QStringLiteral("cDefine1"), QStringLiteral("HD")), QStringLiteral("HD"));
    // X is no value under 01, so it is looked up as an alias and gives HD.
    EXPECT_EQ(pro.UsrDefCodeToValue(0, QStringLiteral("cDefine1"), QStringLiteral("X")), QStringLiteral("HD"));
    // A code that matches neither value nor alias comes back unchanged, not empty.
    EXPECT_EQ(pro.UsrDefCodeToValue(0, QStringLiteral("cDefine1"), QStringLiteral("zz")), QStringLiteral("zz"));
    // Aliases count for source 0 only here: the same X that became HD above stays X with source 1.
    EXPECT_EQ(pro.UsrDefCodeToValue(1, QStringLiteral("cDefine1"), QStringLiteral("X")), QStringLiteral("X"));
}

TEST_F(DefProTest, ReferencesAnswerTheChosenValue)
{
    // The scripted "r" ends at 红色, the one row seeded under 22, whose alias is R.
    runner->choose(QStringLiteral("r"));
    EXPECT_EQ(pro.GetRefVal(0, 0, QStringLiteral("cDefine22"), QStringLiteral("UserDefine"), QStringLiteral("cValue"),
                            QString(), QString()),
              QStringLiteral("红色"));
    runner->cancel();
    // After a cancel GetRefVal answers an empty text and drops the "old" passed in, unlike
    // reference below.
    EXPECT_EQ(pro.GetRefVal(1, 0, QStringLiteral("cDefine22"), QStringLiteral("Department"), QStringLiteral("cDepName"),
                            QString(), QStringLiteral("old")),
              QString());
    // Both departments had been listed by the time the cancel was answered.
    EXPECT_EQ(runner->last().listed.recordCount(), 2);

    UserDefRefSvc svc;
    ASSERT_TRUE(svc.init(0, ctx, QStringLiteral("u1")));
    runner->cancel();
    // The service keeps the current value on a cancel, so a caller can assign the result straight
    // back to the field.
    EXPECT_EQ(svc.reference(1, 0, QStringLiteral("cDefine22"), QStringLiteral("Department"), QStringLiteral("cDepName"),
                            QString(), QStringLiteral("old")),
              QStringLiteral("old"));
    runner->choose(QStringLiteral("总"));
    // For source 2 the archive name goes in the argument after the column, and the table stays
    // empty.
    EXPECT_EQ(svc.reference(2, 0, QStringLiteral("cDefine22"), QString(), QStringLiteral("cDepName"),
                            QStringLiteral("Department"), QStringLiteral("old")),
              QStringLiteral("总部"));

    clsDefPro notStarted;
    // A failed init is reported by its result, and only later calls throw, so callers have to
    // check it.
    EXPECT_FALSE(notStarted.init(false, ReferContext{}, QStringLiteral("u1")));
    EXPECT_THROW(notStarted.ValidateAr(0, 0, QStringLiteral("cDefine1"), {}, {}, QStringLiteral("x"), {}, {}, false),
                 Error);
    UserDefRefSvc noSvc;
    EXPECT_FALSE(noSvc.init(0, ReferContext{}, QStringLiteral("u1")));
    EXPECT_THROW(noSvc.reference(0, 0, QStringLiteral("cDefine22"), {}, {}, {}, {}), Error);
}

}  // namespace
