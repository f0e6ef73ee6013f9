// The connection wrapper and its record sets, the field converter, the
// command link and the column layouts.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/CmdLink.h"
#include "platform/suite/ColSet.h"
#include "platform/suite/DbHelper.h"
#include "platform/suite/FieldHelper.h"
#include "support/TestDatabase.h"

#include <QDomDocument>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// The fixture object is built anew for each test, with its own test database object, connection
// and rows. The counts expected below start from the two departments that SetUp inserts, 01 and
// 02.
class DbHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Attach gives the helper a connection that is already open, so these tests do without
        // Open, which has a test of its own further down.
        helper.Attach(std::shared_ptr<Db>(account.connect()));
        Db& db = *helper.Connection();
        // The codes are plain ASCII and can be read as Latin-1, but the names have to go through
        // fromUtf8: read as Latin-1, every byte of a Chinese character would become a character of
        // its own.
        for (const auto& [code, name] : {std::pair{"01", "总部"}, std::pair{"02", "财务部"}})
            db.insertRow(QStringLiteral("Department"), {{QStringLiteral("cDepCode"), QLatin1String(code)},
                                                        {QStringLiteral("cDepName"), QString::fromUtf8(name)},
                                                        {QStringLiteral("iDepGrade"), 1},
                                                        {QStringLiteral("bDepEnd"), true}});
    }

    // Reads the name with a query of its own instead of through the record set under test, so a
    // value that was set there but not written to the table is noticed.
    QString nameOf(const char* code)
    {
        return helper.Connection()
            ->scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {QLatin1String(code)})
            .toString();
    }

    // Declared before the helper because members are destroyed in reverse order: the helper lets
    // go of its connection before the test database goes away.
    test::TestDatabase account{SchemaKind::Account};
    DbHelper helper;
};

// With no rows there is no current row, so both end markers are set at once and reading a value
// throws instead of returning an empty one.
TEST_F(DbHelperTest, EmptyResultIsAtBeginningAndEnd)
{
    RsWrap rs = helper.OpenRs(QStringLiteral("SELECT * FROM Department WHERE cDepCode = ?"), {QStringLiteral("none")});
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.IsEmpty());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_THROW(rs.Value(QStringLiteral("cDepName")), Error);

    // OpenRs takes a bare table name as well as a SELECT text; this form opens the whole table.
    RsWrap all = helper.OpenRs(QStringLiteral("Department"), {}, 2);
    EXPECT_EQ(all.RecordCount(), 2);
    int seen = 0;
    // Counting the steps checks the movement itself: a MoveNext that skipped or repeated a row
    // would disagree with RecordCount.
    for (all.MoveFirst(); !all.Eof(); all.MoveNext()) ++seen;
    EXPECT_EQ(seen, 2);
    // MoveLast stops on the last row, not behind it, so Eof is still false. After Close it turns
    // true, which lets a loop of the form above end without reading a row.
    all.MoveLast();
    EXPECT_FALSE(all.Eof());
    all.Close();
    EXPECT_FALSE(all.IsOpen());
    EXPECT_TRUE(all.Eof());
}

// Walks one record set through an edit, an insert, a cancelled insert and a failing update. The
// steps build on one another: the counts of 3 further down depend on department 03 having been
// added first.
TEST_F(DbHelperTest, TableRecordSetsWriteEditsAndNewRows)
{
    RsWrap rs = helper.OpenRs(QStringLiteral("Department"));
    // No sort order is asked for when the table is opened, so the loop searches for code 02
    // instead of taking it to be the second row.
    rs.MoveFirst();
    while (!rs.Eof() && rs[QStringLiteral("cDepCode")].toString() != QLatin1String("02")) rs.MoveNext();
    // An ASSERT, because the edits that follow need a current row.
    ASSERT_FALSE(rs.Eof());
    EXPECT_THROW(rs.SetValue(QStringLiteral("cDepName"), QStringLiteral("x")), Error);  // not editing
    // Edit has to come before SetValue, and Update then writes the row to the table.
    rs.Edit();
    rs.SetValue(QStringLiteral("cDepName"), QStringLiteral("财务中心"));
    rs.Update();
    EXPECT_EQ(nameOf("02"), QStringLiteral("财务中心"));
    // Department 01 must keep its name, which shows that the update was limited to the current row
    // and did not run over the whole table.
    EXPECT_EQ(nameOf("01"), QStringLiteral("总部"));

    rs.AddNew();
    rs.SetValue(QStringLiteral("cDepCode"), QStringLiteral("03"));
    rs.SetValue(QStringLiteral("cDepName"), QStringLiteral("销售部"));
    rs.Update();
    EXPECT_EQ(nameOf("03"), QStringLiteral("销售部"));
    // The added row counts in the record set that is already open: 2 rows from SetUp and 1 new one
    // make 3.
    EXPECT_EQ(rs.RecordCount(), 3);

    rs.AddNew();
    rs.SetValue(QStringLiteral("cDepCode"), QStringLiteral("04"));
    // Cancelling drops the pending row 04. Both the record set and the table are counted, since a
    // row could linger in one of them alone.
    rs.CancelUpdate();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(helper.Connection()->scalar(QStringLiteral("SELECT count(*) FROM Department")).toInt(), 3);

    // A row another session deleted cannot be updated.
    rs.MoveFirst();
    // The code is remembered before the delete, because which department comes first is not fixed
    // here.
    const QString code = rs[QStringLiteral("cDepCode")].toString();
    // The delete runs on a second connection, so the record set is not told about it and still
    // holds the row.
    account.connect()->exec(QStringLiteral("DELETE FROM Department WHERE cDepCode = ?"), {code});
    rs.Edit();
    rs.SetValue(QStringLiteral("cDepName"), QStringLiteral("不存在"));
    // The update no longer meets a row in the table. It has to throw, or the caller would take the
    // lost edit for a saved one.
    EXPECT_THROW(rs.Update(), Error);

    // Record sets of a query are read-only.
    RsWrap query = helper.OpenRs(QStringLiteral("SELECT cDepCode FROM Department"));
    EXPECT_THROW(query.Edit(), Error);
    EXPECT_THROW(query.AddNew(), Error);
}

// The two calls report trouble differently: OpenRs without a connection throws, while Open returns
// false and leaves the reason in LastError.
TEST(DbHelperOpen, OpensByConnectionStringOrReportsWhyNot)
{
    test::TestDatabase account(SchemaKind::Account);
    DbHelper helper;
    EXPECT_THROW(helper.OpenRs(QStringLiteral("Department")), Error);
    EXPECT_TRUE(helper.Open(account.url()));
    // This test does not use the fixture, so the Department table exists but has no rows.
    EXPECT_TRUE(helper.OpenRs(QStringLiteral("Department")).IsEmpty());
    // A path below a plain file can never be created, whoever runs the test.
    QTemporaryFile notAFolder;
    // The temporary file gets its name when it is opened; before that, fileName() would give
    // nothing to build the path from.
    ASSERT_TRUE(notAFolder.open());
    DbHelper bad;
    EXPECT_FALSE(bad.Open(QStringLiteral("sqlite:") + notAFolder.fileName() + QStringLiteral("/x/y.db")));
    EXPECT_FALSE(bad.LastError().isEmpty());
}

TEST(FieldHelper, NullsTextsAndRowsetAttributes)
{
    const FieldHelper f;
    EXPECT_EQ(f.Text(QVariant()), QString());
    // QString compares a null and an empty string as equal, so the line above cannot tell them
    // apart. This one makes sure that a null value turns into an empty text and not into a null
    // one.
    EXPECT_FALSE(f.Text(QVariant()).isNull());
    // A variant can also be null while carrying a type, here QString, and is to be treated like
    // the untyped one.
    EXPECT_EQ(f.Text(QVariant(QMetaType::fromType<QString>())), QString());
    EXPECT_EQ(f.Text(QVariant(12)), QStringLiteral("12"));
    // Text made up of blanks alone counts as empty too.
    EXPECT_TRUE(f.NullIfEmpty(QStringLiteral("  ")).isNull());
    EXPECT_EQ(f.NullIfEmpty(QStringLiteral("a")).toString(), QStringLiteral("a"));

    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QStringLiteral(
        "<xml xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><rs:data>"
        "<z:row cVouchID='0001' iAmount='10'/><z:row cVouchID='0002'/></rs:data></xml>")));
    // Both rows carry a cVouchID, 0001 and 0002, so the result shows that the first row is the one
    // read.
    EXPECT_EQ(f.GetRowAttr(doc, QStringLiteral("cVouchID")), QStringLiteral("0001"));
    EXPECT_EQ(f.GetRowAttr(doc, QStringLiteral("missing")), QString());
    EXPECT_TRUE(f.SetRowAttr(doc, QStringLiteral("cVouchID"), QStringLiteral("0009")));
    EXPECT_EQ(f.GetRowAttr(doc, QStringLiteral("cVouchID")), QStringLiteral("0009"));
    QDomDocument empty;
    ASSERT_TRUE(empty.setContent(QStringLiteral("<xml><rs:data xmlns:rs='urn:schemas-microsoft-com:rowset'/></xml>")));
    // There is no row element in this document to hold the attribute, so SetRowAttr reports false.
    EXPECT_FALSE(f.SetRowAttr(empty, QStringLiteral("a"), QStringLiteral("b")));

    // Option lists: the stored value follows from the position.
    const int sizes[] = {2, 3, 2, 3, 2, 2, 2, 4};
    // The kind is the index into sizes, so a new option list needs its length added there and the
    // loop bound raised with it.
    for (int kind = 0; kind < 8; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(f.OptionList(kind, QStringLiteral("AR")).size(), sizes[kind]);
    }
    EXPECT_TRUE(f.OptionList(1, QStringLiteral("AP")).first().contains(QStringLiteral("供应商")));
    // Kind 8 is one past the last list and gives an empty list instead of an error.
    EXPECT_TRUE(f.OptionList(8, QStringLiteral("AR")).isEmpty());
}

TEST(CmdLink, LinkedCallsCarryTheCallerAndTheDocument)
{
    CmdLink link;
    EXPECT_FALSE(link.IsLinked());
    link.SetCmdLine(QStringLiteral("x\t12345"));  // a receipt key: not a linked call
    EXPECT_FALSE(link.IsLinked());
    // The parts are name=value pairs separated by a tab. The number stays text, so the leading
    // zeros of 0000012 survive.
    link.SetCmdLine(QStringLiteral("FromFunction=SAM030401\tVouchNo=0000012"));
    EXPECT_TRUE(link.IsLinked());
    EXPECT_EQ(link.FromFunction(), QStringLiteral("SAM030401"));
    EXPECT_EQ(link.VouchNo(), QStringLiteral("0000012"));
    // Setting a new line replaces what the earlier one left behind; otherwise the old document
    // number would still be reported here.
    link.SetCmdLine(QString());
    EXPECT_FALSE(link.IsLinked());
    EXPECT_EQ(link.VouchNo(), QString());
}

// Swaps the shipped AR_DJCL layout for a small known one, so the expected columns, page size and
// order text do not depend on what is shipped.
class ColSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sys = std::shared_ptr<Db>(system.connect());
        // A layout of this test's own in place of the shipped one.
        sys->exec(QStringLiteral("DELETE FROM arap_ColLayoutItem WHERE cListKey = 'AR_DJCL'"));
        sys->exec(QStringLiteral("DELETE FROM arap_ColLayout WHERE cListKey = 'AR_DJCL'"));
        sys->insertRow(QStringLiteral("arap_ColLayout"), {{QStringLiteral("cUser_Id"), QStringLiteral("")},
                                                          {QStringLiteral("cListKey"), QStringLiteral("AR_DJCL")},
                                                          {QStringLiteral("cOrderText"), QStringLiteral("dVouchDate DESC, cVouchID")},
                                                          {QStringLiteral("iPageSize"), 50}});
        struct Col {
            const char* field;
            const char* caption;
            int pos;
            bool select;
        };
        // SelCol is not marked as selected, and the last field name is not a plain column name.
        // Both count towards the 4 columns, but neither may turn up in the select list, which
        // leaves cVouchID and dVouchDate.
        const Col cols[] = {{"SelCol", "选择", 0, false},
                            {"cVouchID", "单据编号", 1, true},
                            {"dVouchDate", "单据日期", 2, true},
                            {"iAmount) FROM x --", "坏", 3, true}};
        for (const Col& c : cols)
            sys->insertRow(QStringLiteral("arap_ColLayoutItem"), {{QStringLiteral("cUser_Id"), QStringLiteral("")},
                                                                  {QStringLiteral("cListKey"), QStringLiteral("AR_DJCL")},
                                                                  {QStringLiteral("cFieldName"), QLatin1String(c.field)},
                                                                  {QStringLiteral("iPos"), c.pos},
                                                                  {QStringLiteral("cCaption"), QString::fromUtf8(c.caption)},
                                                                  {QStringLiteral("bSelect"), c.select}});
    }

    // Declared before sys so that the fixture releases its connection before the database object
    // is destroyed.
    test::TestDatabase system{SchemaKind::System};
    std::shared_ptr<Db> sys;
};

// Two users share one stored layout: wang changes a width and saves it, and li must still see the
// original.
TEST_F(ColSetTest, UsersSeeTheDefaultUntilTheySaveTheirOwn)
{
    ColSet mine;
    ASSERT_TRUE(mine.Init(sys, QStringLiteral("wang")));
    EXPECT_FALSE(mine.Load(QStringLiteral("AP_NoSuchList")));
    ASSERT_TRUE(mine.Load(QStringLiteral("AR_DJCL"), 1));
    EXPECT_TRUE(mine.IsLoaded());
    EXPECT_EQ(mine.ColCount(), 4);
    EXPECT_EQ(mine.PageSize(), 50);
    EXPECT_EQ(mine.OrderText(), QStringLiteral("dVouchDate DESC, cVouchID"));
    // Only plain column names reach a select list.
    EXPECT_EQ(mine.SelectList(), QStringLiteral("cVouchID, dVouchDate"));
    // The lookup by name ignores case: cvouchid finds cVouchID.
    ASSERT_TRUE(mine.Cols().Item(QStringLiteral("cvouchid")));
    // The lookup by number counts from 1, unlike iPos, which starts at 0 here: Item(2) is the
    // column with iPos 1. One past the end, Item(5), gives a null pointer.
    EXPECT_EQ(mine.Cols().Item(2)->Caption, QStringLiteral("单据编号"));
    EXPECT_EQ(mine.Cols().Item(5), nullptr);
    QDomDocument format;
    ASSERT_TRUE(format.setContent(mine.ListFormat()));
    EXPECT_EQ(format.documentElement().elementsByTagName(QStringLiteral("Column")).size(), 4);

    // The new width lives in this object alone until SaveWidths stores it.
    mine.Cols().Item(QStringLiteral("cVouchID"))->Width = 2400;
    ASSERT_TRUE(mine.SaveWidths());

    // A second object for the same user has to read the width back from the database.
    ColSet again;
    again.Init(sys, QStringLiteral("wang"));
    ASSERT_TRUE(again.Load(QStringLiteral("AR_DJCL")));
    EXPECT_EQ(again.Cols().Item(QStringLiteral("cVouchID"))->Width, 2400);
    ColSet other;
    other.Init(sys, QStringLiteral("li"));
    ASSERT_TRUE(other.Load(QStringLiteral("AR_DJCL")));
    // SetUp gives no width, so 1000 is what a column has without one; wang's 2400 must not show
    // here.
    EXPECT_EQ(other.Cols().Item(QStringLiteral("cVouchID"))->Width, 1000);
}

// SaveWidths stores the sort settings along with the widths. After saving and loading, DESC comes
// back in lower case, and a word that is no direction comes back empty.
TEST_F(ColSetTest, SortSettingsAreKeptPerUserAndOnlyAscOrDesc)
{
    ColSet mine;
    mine.Init(sys, QStringLiteral("wang"));
    ASSERT_TRUE(mine.Load(QStringLiteral("AR_DJCL")));
    EXPECT_EQ(mine.Cols().Item(QStringLiteral("cVouchID"))->Sort, QString());
    mine.Cols().Item(QStringLiteral("cVouchID"))->Sort = QStringLiteral("DESC");
    mine.Cols().Item(QStringLiteral("dVouchDate"))->Sort = QStringLiteral("sideways");
    ASSERT_TRUE(mine.SaveWidths());
    ColSet again;
    again.Init(sys, QStringLiteral("wang"));
    ASSERT_TRUE(again.Load(QStringLiteral("AR_DJCL")));
    EXPECT_EQ(again.Cols().Item(QStringLiteral("cVouchID"))->Sort, QStringLiteral("desc"));
    EXPECT_EQ(again.Cols().Item(QStringLiteral("dVouchDate"))->Sort, QString());
    ColSet other;
    other.Init(sys, QStringLiteral("li"));
    ASSERT_TRUE(other.Load(QStringLiteral("AR_DJCL")));
    EXPECT_EQ(other.Cols().Item(QStringLiteral("cVouchID"))->Sort, QString());
}

TEST_F(ColSetTest, TheShippedDocumentListLayoutsNameTheListsColumns)
{
    // A second system database is needed because SetUp has already replaced the AR_DJCL layout in
    // the fixture's own.
    test::TestDatabase fresh{SchemaKind::System};
    ColSet set;
    set.Init(std::shared_ptr<Db>(fresh.connect()), QStringLiteral("wang"));
    for (const char* key : {"AR_DJCL", "AP_DJCL"}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(set.Load(QLatin1String(key)));
        for (const char* field : {"SelCol", "cVouchType", "cVouchID", "LinkID", "cTypeName", "cCheckMan", "cItem_Class",
                                  "cItemCode", "cItemName", "iAmount", "iAmount_f"})
            EXPECT_TRUE(set.Cols().Item(QLatin1String(field))) << field;
        // iAmount is marked for a total, while LinkID is part of the layout but hidden.
        EXPECT_TRUE(set.Cols().Item(QStringLiteral("iAmount"))->Sum);
        EXPECT_FALSE(set.Cols().Item(QStringLiteral("LinkID"))->Visible);
    }
    set.Load(QStringLiteral("AP_DJCL"));
    EXPECT_EQ(set.Cols().Item(QStringLiteral("cDwName"))->Caption, QStringLiteral("供应商名称"));
}

TEST_F(ColSetTest, AnOrderTextThatIsNotAListOfColumnsIsDropped)
{
    // The text is bound as a parameter, so it is stored as it stands, semicolon included.
    sys->exec(QStringLiteral("UPDATE arap_ColLayout SET cOrderText = ? WHERE cListKey = 'AR_DJCL'"),
              {QStringLiteral("cVouchID; DROP TABLE UA_User")});
    ColSet set;
    set.Init(sys, QStringLiteral("wang"));
    // Loading still succeeds: an unusable order text costs the layout its sort order and nothing
    // else.
    ASSERT_TRUE(set.Load(QStringLiteral("AR_DJCL")));
    EXPECT_EQ(set.OrderText(), QString());
}

}  // namespace
