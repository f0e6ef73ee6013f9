// The receiving side of the remote transfer: the settings compared first,
// the missing master data added (leaves losing their flag, partners and
// accounts passed over, item types with their tables), the marked bills
// checked one by one, written as received copies or refused with their
// reason, and the whole run undone, file marks included, by a failure.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/ItemClass.h"
#include "remote/ExchangeFile.h"
#include "remote/RemoteTransfer.h"
#include "support/TestDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace arap;
using namespace arap::test;

// GoogleTest prints a failed QString comparison through this function, so a failure shows the
// Chinese text itself instead of raw bytes. It has to stay in the global namespace: QString is
// declared there, and the framework finds the function by argument-dependent lookup, which does
// not look into the unnamed namespace below.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

// The values with the extra ones replacing those of the same name.
ColumnValues merged(ColumnValues values, const ColumnValues& extra)
{
    // Linear search for each extra name; a hit overwrites the value in its place, so the column
    // order of the first list stays. With bill()'s defaults and an extra cDwCode "C02" the result
    // holds cDwCode once, with "C02"; naming a column twice would break the INSERT built from the
    // list.
    for (const auto& [k, val] : extra) {
        bool replaced = false;
        for (auto& [k2, v2] : values)
            if (k2 == k) {
                v2 = val;
                replaced = true;
            }
        // A name the defaults lack, such as cDeptCode for a bill, is appended as a further column.
        if (!replaced) values.emplace_back(k, val);
    }
    return values;
}

// An UPDATE, not an insert: it relies on the account schema already carrying a RemoteID row and
// would change nothing without one.
void setSite(Db& db, const char* site)
{
    db.exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cName = 'RemoteID'"), {QString::fromLatin1(site)});
}

// The receiving site "02": a department and a customer class that are
// leaves, an account that is a leaf, an item class of its own, and the
// partners, accounts and styles the bills name.
void fillReceiver(Db& db)
{
    setSite(db, "02");
    const auto rows = [&](const char* table, std::initializer_list<ColumnValues> list) {
        for (const ColumnValues& v : list) db.insertRow(QLatin1String(table), v);
    };
    // "01" is flagged a leaf although "0103" already lies under it, so the import has a flag to
    // clear when "0102" arrives. "0103" has another name than in the file, to show that existing
    // rows are kept, and "09" is the department that is no leaf for the bill checks.
    rows("Department", {{{"cDepCode", "01"}, {"cDepName", "本地一部"}, {"iDepGrade", 1}, {"bDepEnd", 1}},
                        {{"cDepCode", "0103"}, {"cDepName", "本地名"}, {"iDepGrade", 2}, {"bDepEnd", 1}},
                        {{"cDepCode", "09"}, {"cDepName", "上级"}, {"iDepGrade", 1}, {"bDepEnd", 0}}});
    rows("CustomerClass", {{{"cCCCode", "01"}, {"cCCName", "本地类"}, {"iCCGrade", 1}, {"bCCEnd", 1}}});
    // Serial 40 is also what the file gives its customer C01. Imported partners therefore have to
    // be numbered from 41 on here instead of keeping the number they came with.
    rows("Customer", {{{"cCusCode", "K1"}, {"cCusName", "本地客户"}, {"iid", 40}}});
    rows("Person", {{{"cPersonCode", "P9"}, {"cPersonName", "本地人"}}});
    // "2202" is a leaf, so the file's "220201" beneath it has a parent that may not be split;
    // "1002" is no leaf and serves the check that refuses such an account on a bill.
    rows("code", {{{"ccode", "2202"}, {"ccode_name", "应付账款"}, {"igrade", 1}, {"bend", 1}},
                  {{"ccode", "1001"}, {"ccode_name", "库存现金"}, {"igrade", 1}, {"bend", 1}},
                  {{"ccode", "1002"}, {"ccode_name", "银行存款"}, {"igrade", 1}, {"bend", 0}}});
    // Style "1" is no leaf, so the file's "12" can be added under it, and a bill naming "1" itself
    // is refused.
    rows("SettleStyle", {{{"cSSCode", "1"}, {"cSSName", "现金"}, {"iSSGrade", 1}, {"bSSEnd", 0}},
                         {{"cSSCode", "2"}, {"cSSName", "支票"}, {"iSSGrade", 1}, {"bSSEnd", 1}}});
    // Gives class "01" its own tables here before any import, so the file's class "01" meets the
    // case of an existing class, where only missing items are added.
    AddItemClass(db, QStringLiteral("01"), QStringLiteral("本地项目"), QStringLiteral("22"));
}

void fillSender(Db& db) { setSite(db, "01"); }

// Made once for the whole suite and shared by its tests. They use it only as the session from
// which CreateExchangeTables sets up a file, while the receiver, which the imports change, is made
// anew for each test.
std::unique_ptr<TestDatabase> s_sender;

// A test goes through the same steps each time: made() writes an exchange file, run() imports it
// into the receiver through session `s`, then marks() reads what the import noted in the file, and
// local() or snapshot() what it did to the account set. Files are opened and closed within each
// helper, so no connection of one step is left open for the next.
class BillImportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_sender = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("bill-import-sender"), fillSender); }
    // Released here, while the framework is still running, rather than with the other static
    // objects at program exit.
    static void TearDownTestSuite() { s_sender.reset(); }

    void SetUp() override
    {
        receiver = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("bill-import-receiver"), fillReceiver);
        s = session(*receiver);
    }

    // Each call opens a connection of its own. The local currency is the one bill() writes, and
    // the calendar covers 2025, the year of the bills' dates, so 2025-03-05 belongs to period 3.
    // The last closed period is left at its default; a test that needs a closed month sets it
    // itself.
    static Session session(const TestDatabase& db, Side side = Side::AR)
    {
        Session out;
        out.db = std::shared_ptr<Db>(db.connect());
        out.side = side;
        out.localCurrency = QStringLiteral("人民币");
        out.calendar = AccountCalendar(2025);
        return out;
    }

    // A file made by the sender; `fill` writes its rows.
    QString made(const std::function<void(Db&)>& fill, const QString& name = QStringLiteral("in.db"))
    {
        // The directory lives as long as the test, so a test that makes several files must give
        // each its own name; two files under the default name would share one path.
        const QString path = dir.filePath(name);
        auto file = Db::open(QStringLiteral("sqlite:") + path);
        // Besides the tables this puts the sender's settings into AccInformation of the file. It
        // has to run before `fill`, because some tests update or delete those settings rows there
        // and would otherwise find nothing to change.
        CreateExchangeTables(session(*s_sender), *file);
        fill(*file);
        return path;
    }

    // Writes a sound receipt: local currency at rate 1, both amounts equal, and one line over the
    // full amount, tied to the head by `iid`. With cents 100 that is a head of 1.00 and a line of
    // 1.00. Pass `lines` as false where the test writes its own lines or where `extra` changes an
    // amount, since the automatic line knows only `cents` and the totals would no longer agree.
    static void bill(Db& file, const QString& no, int iid, qint64 cents, const ColumnValues& extra = {}, bool lines = true)
    {
        ColumnValues v{{"cVouchType", "48"},  {"cVouchID", no},          {"dVouchDate", "2025-03-05"}, {"iPeriod", 3},
                       {"cDwCode", "C01"},    {"cDwName", "一号客户"},   {"cFlag", "AR"},              {"iid", iid},
                       {"cexch_name", "人民币"}, {"iExchRate", 1.0},     {"iAmount", Money::fromCents(cents)},
                       {"iAmount_f", Money::fromCents(cents)}, {"cOperator", "王芳"}, {"cDigest", "货款"}};
        v = merged(v, extra);
        file.insertRow(QStringLiteral("Ap_CloseBill"), v);
        if (lines) line(file, iid, 1, QStringLiteral("C01"), cents);
    }
    // `iid` must be that of the head the line belongs to; `id` is the line's number in the file,
    // which the receiver does not keep. Both amounts get `cents`, so a line in foreign currency
    // overrides iAmt_f through `extra`.
    static void line(Db& file, int iid, int id, const QString& partner, qint64 cents, const ColumnValues& extra = {})
    {
        ColumnValues v{{"iID", iid}, {"ID", id}, {"iType", 0}, {"bPrePay", 0}, {"cCusVen", partner},
                       {"iAmt_f", Money::fromCents(cents)}, {"iAmt", Money::fromCents(cents)}};
        file.insertRow(QStringLiteral("Ap_CloseBills"), merged(v, extra));
    }
    // The master data every bill file carries: customer C01 under a new
    // leaf class, department 0102 under the local leaf 01, person P1,
    // accounts 1122/112201, settle style 12 under 1, item class 00.
    static void masterData(Db& file)
    {
        const auto rows = [&](const char* table, std::initializer_list<ColumnValues> list) {
            for (const ColumnValues& v : list) file.insertRow(QLatin1String(table), v);
        };
        // "01" is a leaf at the receiver but not here, so its flag there has to give way to
        // "0101". "02" is no leaf and makes customer C02 unacceptable, while "0201" under it
        // arrives in the same run and must already count when customer C05 is checked.
        rows("CustomerClass", {{{"cCCCode", "01"}, {"cCCName", "华东"}, {"iCCGrade", 1}, {"bCCEnd", 0}},
                               {{"cCCCode", "0101"}, {"cCCName", "上海"}, {"iCCGrade", 2}, {"bCCEnd", 1}},
                               {{"cCCCode", "02"}, {"cCCName", "华北"}, {"iCCGrade", 1}, {"bCCEnd", 0}},
                               {{"cCCCode", "0201"}, {"cCCName", "北京"}, {"iCCGrade", 2}, {"bCCEnd", 1}}});
        rows("DistrictClass", {{{"cDCCode", "1"}, {"cDCName", "东区"}, {"iDCGrade", 1}, {"bDCEnd", 1}}});
        rows("Department", {{{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 0}},
                            {{"cDepCode", "0102"}, {"cDepName", "销售二部"}, {"iDepGrade", 2}, {"bDepEnd", 1}},
                            {{"cDepCode", "0103"}, {"cDepName", "寄来的名"}, {"iDepGrade", 2}, {"bDepEnd", 1}}});
        rows("Person", {{{"cPersonCode", "P1"}, {"cPersonName", "赵一"}, {"cDepCode", "0102"}}});
        // One customer for each way a partner is accepted or passed over: a new leaf class (C01,
        // C05), a class that is no leaf (C02), neither class nor district (C03), a district that
        // exists nowhere (C04). C01 comes with serial 40, which K1 has at the receiver.
        rows("Customer", {{{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCCCode", "0101"}, {"cDCCode", "1"}, {"iid", 40},
                           {"iCusCreLine", Money::fromCents(12345)}, {"dCusDevDate", "2024-02-03"}},
                          {{"cCusCode", "C02"}, {"cCusName", "非末级类"}, {"cCCCode", "02"}, {"iid", 2}},
                          {{"cCusCode", "C03"}, {"cCusName", "无类无区"}, {"iid", 3}},
                          {{"cCusCode", "C04"}, {"cCusName", "区不在"}, {"cDCCode", "9"}, {"iid", 4}},
                          {{"cCusCode", "C05"}, {"cCusName", "新类"}, {"cCCCode", "0201"}, {"iid", 5}}});
        rows("foreigncurrency", {{{"cexch_name", "美元"}, {"cexch_code", "USD"}}});
        // "220201" comes without its parent, which exists only at the receiver, and "2202" itself
        // is left out so that a bill can name an account known there but not sent. "112201"
        // carries item class "00" in cass_item, which is what lets a bill on that account name an
        // item.
        rows("Code", {{{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"igrade", 1}, {"bend", 0}},
                      {{"ccode", "112201"}, {"ccode_name", "应收工程款"}, {"igrade", 2}, {"bend", 1}, {"cass_item", "00"}},
                      {{"ccode", "220201"}, {"ccode_name", "应付货款"}, {"igrade", 2}, {"bend", 1}},
                      {{"ccode", "1001"}, {"ccode_name", "库存现金"}, {"igrade", 1}, {"bend", 1}},
                      {{"ccode", "1002"}, {"ccode_name", "银行存款"}, {"igrade", 1}, {"bend", 0}}});
        rows("SettleStyle", {{{"cSSCode", "1"}, {"cSSName", "现金"}, {"iSSGrade", 1}, {"bSSEnd", 0}},
                             {{"cSSCode", "12"}, {"cSSName", "现金支票"}, {"iSSGrade", 2}, {"bSSEnd", 1}}});
        // A new item class with an added column, an existing one, inventories.
        rows("fitem", {{{"citem_class", "00"}, {"citem_name", "工程"}, {"ctable", "fitemss00"}, {"cClasstable", "fitemss00class"}},
                       {{"citem_class", "01"}, {"citem_name", "本地项目"}, {"ctable", "fitemss01"}, {"cClasstable", "fitemss01class"}},
                       {{"citem_class", "98"}, {"citem_name", "存货"}, {"ctable", "Inventory"}, {"cClasstable", "InventoryClass"}}});
        // The structure has one standard row and two added ones. cColor is of a type that gets a
        // column in the item table; cNote has itype 2, for which none is made although its
        // structure row is still copied.
        rows("fitemstructure", {{{"citem_class", "00"}, {"citem_sqr", 1}, {"cfield_name", "citemcode"}, {"imode", 0}, {"itype", 3},
                                 {"ilength", 20}, {"iSubItem", 0}},
                                {{"citem_class", "00"}, {"citem_sqr", 20}, {"cfield_name", "cColor"}, {"ctext", "颜色"}, {"imode", 6},
                                 {"itype", 3}, {"ilength", 10}, {"iSubItem", 0}},
                                {{"citem_class", "00"}, {"citem_sqr", 21}, {"cfield_name", "cNote"}, {"imode", 6}, {"itype", 2},
                                 {"ilength", 10}, {"iSubItem", 0}}});
        // Must follow the fitemstructure rows, from which the added columns are worked out, and
        // precede the item rows: inserting I1 with its cColor would fail if the table had been
        // made without that column.
        CreateItemTables(file, QStringLiteral("00"), AddedItemColumns(file, QStringLiteral("00")));
        CreateItemTables(file, QStringLiteral("01"), {});
        rows("fitemss00", {{{"citemcode", "I1"}, {"citemname", "一号工程"}, {"citemccode", "01"}, {"cColor", "红"}}});
        rows("fitemss00class", {{{"cItemCcode", "01"}, {"cItemCname", "土建"}, {"iItemCgrade", 1}, {"bItemCend", 1}}});
        rows("fitemss01", {{{"citemcode", "I9"}, {"citemname", "寄来的项目"}, {"citemccode", "01"}}});
    }

    // The exchange file is opened only for this call and closed on return, so marks() can read it
    // through a fresh connection. Without `with` the fixture's session is used; without `origin`
    // the import runs as from a plain file, with no mail date to compare. Tests that need progress
    // callbacks call ImportBills themselves, because the feedback passed here is empty.
    ImportOutcome run(const QString& path, const QList<SendRow>& rows, const Session* with = nullptr,
                      const std::optional<MailOrigin>& origin = std::nullopt)
    {
        const Session& by = with ? *with : s;
        std::unique_ptr<Db> file = OpenExchangeFile(by, path);
        return ImportBills(by, *file, rows, {}, origin);
    }
    // Each row gets the type name of a receipt, which goes with the cVouchType "48" that bill()
    // writes. A payment needs a row with its own type name, as in the round trip.
    static QList<SendRow> marked(const QStringList& numbers)
    {
        QList<SendRow> out;
        for (const QString& n : numbers) out.push_back({true, QStringLiteral("收款单"), n});
        return out;
    }
    // Reads through the connection the import has just used, and gives the first value of the
    // query.
    QVariant local(const QString& sql, const SqlParams& params = {}) { return s.db->scalar(sql, params); }
    // The file's marks "number:iImported:cMsg" in number order.
    QStringList marks(const QString& path)
    {
        QStringList out;
        auto file = Db::open(QStringLiteral("sqlite:") + path);
        // Null and 0 have to stay apart: "-" means the import left the row alone, 0 that it
        // refused the bill and 1 that it wrote it. So an untouched R6 reads "R6:-:", and a new
        // bill "R1:1:追加".
        for (RecordSet rs = file->query(QStringLiteral("SELECT cVouchID, iImported, cMsg FROM Ap_CloseBill ORDER BY cVouchID")); !rs.eof();
             rs.moveNext())
            out << QStringLiteral("%1:%2:%3").arg(rs.field(0).toString(), rs.field(1).isNull() ? QStringLiteral("-") : rs.field(1).toString(),
                                                  rs.field(2).toString());
        return out;
    }
    // Rows of the tables the import writes, as one text.
    QString snapshot()
    {
        // Row counts, not contents: a bill replaced in place leaves this text unchanged, so a test
        // about replaced values has to read them separately. The two entries after the counts
        // catch what a count cannot show, the leaf flag of department "01" and the table
        // fitemss00, whose creation has to be undone as well when a run fails.
        QStringList out;
        for (const char* t : {"Ap_CloseBill", "Ap_CloseBills", "Customer", "CustomerClass", "Department", "Person", "code", "SettleStyle",
                              "foreigncurrency", "fitem", "fitemstructure", "DistrictClass"})
            out << QString::number(local(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt());
        out << local(QStringLiteral("SELECT bDepEnd FROM Department WHERE cDepCode = '01'")).toString();
        out << QString::number(s.db->tableExists(QStringLiteral("fitemss00")));
        return out.join(u',');
    }

    // Declared before `s`, and so destroyed after it: the session drops its connection before the
    // database it points to is taken away.
    std::unique_ptr<TestDatabase> receiver;
    Session s;
    // Removes the exchange files with itself when the test ends.
    QTemporaryDir dir;
};

// ---- Master data ------------------------------------------------------

TEST_F(BillImportTest, MasterDataAddsOnlyWhatIsMissingAndClearsTheLeafFlagOfAncestors)
{
    const QString path = made(masterData);
    // No bill is marked; the master data are brought in all the same, since they do not depend on
    // which bills are chosen.
    const ImportOutcome out = run(path, {});
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    // "0102" under the local leaf "01": inserted, "01" no leaf any more; the
    // existing "0103" keeps its name.
    EXPECT_EQ(local("SELECT cDepName FROM Department WHERE cDepCode = '0102'").toString(), QStringLiteral("销售二部"));
    // Was 1 in fillReceiver. Only the flag of the ancestor changes; a department with a child may
    // no longer be used as a leaf.
    EXPECT_EQ(local("SELECT bDepEnd FROM Department WHERE cDepCode = '01'").toInt(), 0);
    EXPECT_EQ(local("SELECT cDepName FROM Department WHERE cDepCode = '0103'").toString(), QStringLiteral("本地名"));
    EXPECT_EQ(local("SELECT bDepEnd FROM Department WHERE cDepCode = '0102'").toInt(), 1);
    // The local leaf class "01" gets "0101" and loses its flag.
    EXPECT_EQ(local("SELECT bCCEnd FROM CustomerClass WHERE cCCCode = '01'").toInt(), 0);

    // Partners: class a local leaf (C01, and C05 whose class came in this
    // run), none at all (C03); a class that is no leaf (C02) or a missing
    // district (C04) is passed over. Each gets this site's next serial.
    QStringList customers;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cCusCode, iid FROM Customer ORDER BY cCusCode")); !rs.eof(); rs.moveNext())
        customers << rs.field(0).toString() + u':' + rs.field(1).toString();
    // K1 holds 40, so the three accepted customers get 41, 42 and 43 in code order. C02 and C04
    // use up no number on being passed over.
    EXPECT_EQ(customers, QStringList({"C01:41", "C03:42", "C05:43", "K1:40"}));
    // Amounts are stored in ten-thousandths: 12345 cents are 123.45, kept as 1234500.
    EXPECT_EQ(local("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C01'").toLongLong(), 1234500);
    EXPECT_EQ(local("SELECT dCusDevDate FROM Customer WHERE cCusCode = 'C01'").toString(), QStringLiteral("2024-02-03"));

    // Accounts: "220201" under the local leaf "2202" is passed over; the
    // others come, the existing ones untouched.
    EXPECT_EQ(local("SELECT count(*) FROM code WHERE ccode IN ('1122', '112201')").toInt(), 2);
    // Accounts behave otherwise than departments and customer classes: the local leaf keeps its
    // flag and the new child stays out, instead of the parent giving up its flag for it.
    EXPECT_EQ(local("SELECT count(*) FROM code WHERE ccode = '220201'").toInt(), 0);
    EXPECT_EQ(local("SELECT bend FROM code WHERE ccode = '2202'").toInt(), 1);
    EXPECT_EQ(local("SELECT bSSEnd FROM SettleStyle WHERE cSSCode = '1'").toInt(), 0);
    EXPECT_EQ(local("SELECT count(*) FROM SettleStyle WHERE cSSCode = '12'").toInt(), 1);
    EXPECT_EQ(local("SELECT count(*) FROM foreigncurrency WHERE cexch_name = '美元'").toInt(), 1);
    EXPECT_EQ(local("SELECT count(*) FROM Person WHERE cPersonCode = 'P1'").toInt(), 1);

    // The new item class: its tables, its structure replaced by the file's,
    // one column per added row of a known type, its category and item.
    EXPECT_EQ(local("SELECT count(*) FROM fitemstructure WHERE citem_class = '00'").toInt(), 3);
    EXPECT_EQ(local("SELECT cColor FROM fitemss00 WHERE citemcode = 'I1'").toString(), QStringLiteral("红"));
    EXPECT_EQ(local("SELECT cItemCname FROM fitemss00class WHERE cItemCcode = '01'").toString(), QStringLiteral("土建"));
    // The structure row for cNote was counted above, yet the table has no such column, because its
    // type is not one that gets a column.
    EXPECT_FALSE(s.db->query(QStringLiteral("SELECT * FROM fitemss00")).hasField(QStringLiteral("cNote")));
    // The existing class gets its missing item only; inventories the row only.
    EXPECT_EQ(local("SELECT citemname FROM fitemss01 WHERE citemcode = 'I9'").toString(), QStringLiteral("寄来的项目"));
    // These four come from AddItemClass at the receiver. The file holds no structure rows for
    // class "01", and that must not empty the local ones.
    EXPECT_EQ(local("SELECT count(*) FROM fitemstructure WHERE citem_class = '01'").toInt(), 4);
    EXPECT_EQ(local("SELECT ctable FROM fitem WHERE citem_class = '98'").toString(), QStringLiteral("Inventory"));
    // Class "98" points to Inventory instead of an item table of its own, so creating tables for
    // it would be wrong.
    EXPECT_FALSE(s.db->tableExists(QStringLiteral("fitemss98")));

    // A second run changes nothing.
    const QString before = snapshot();
    ASSERT_TRUE(run(path, {}).ok);
    // The passed-over rows are judged again on the second run and have to be passed over again;
    // had C02 or "220201" slipped in now, the counts would differ.
    EXPECT_EQ(snapshot(), before);
}

// Also the counterpart to the failing cases below: with untouched settings sender and receiver
// agree, so a refusal there comes from the one setting that the case changes.
TEST_F(BillImportTest, AFileWithoutMasterDataComparesTheSettingsOnly)
{
    const QString before = snapshot();
    const QString path = made([](Db&) {});
    ASSERT_TRUE(run(path, {}).ok);
    EXPECT_EQ(snapshot(), before);
}

// Each compared setting that differs stops the run before anything is
// written; the base currency is compared first.
TEST_F(BillImportTest, EachDifferingSettingStopsTheRunBeforeAnythingIsWritten)
{
    // A null `text` means that only the common ending of the message is checked, because the
    // caption before it is not pinned for that setting.
    struct Case {
        const char* name;
        const char* fileValue;  // nullptr: the file's row removed
        const char* text;
    };
    // Five settings get a value that cannot match. In the last case the row is missing altogether,
    // which counts as a difference too, and the message then shows the bare name cDepLevel, as the
    // file offers no caption for it.
    const Case cases[] = {
        {"cCustClass", "9", "客户分类编码级次不一致，不能导入！"},
        {"cAreaClass", "9", nullptr},
        {"cDepLevel", "9", nullptr},
        {"cSettleLevel", "9", nullptr},
        {"cGradeLevel", "9", "科目编码级次不一致，不能导入！"},
        {"cDepLevel", nullptr, "cDepLevel不一致，不能导入！"},
    };
    // One snapshot serves all the cases, since none of them may leave a trace; a case that wrote
    // something would also show in those after it.
    const QString before = snapshot();
    int n = 0;
    for (const Case& c : cases) {
        const QString path = made(
            [&](Db& file) {
                masterData(file);
                bill(file, QStringLiteral("R1"), 1, 100);
                if (c.fileValue)
                    file.exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AA' AND cName = ?"),
                              {QString::fromLatin1(c.fileValue), QString::fromLatin1(c.name)});
                else
                    file.exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {QString::fromLatin1(c.name)});
            },
            QStringLiteral("s%1.db").arg(++n));
        const ImportOutcome out = run(path, marked({"R1"}));
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_EQ(out.flags, 64);
        EXPECT_TRUE(out.message.endsWith(QStringLiteral("不一致，不能导入！"))) << out.message.toStdString();
        if (c.text) {
            EXPECT_EQ(out.message, QString::fromUtf8(c.text)) << c.name;
        }
        EXPECT_EQ(snapshot(), before) << c.name;
        // The bill itself is sound and was marked, yet its row stays untouched rather than
        // refused: the run ends before it gets to bills.
        EXPECT_EQ(marks(path), QStringList({"R1:-:"}));
    }
    // The base currency first, even with another setting differing too.
    const QString path = made([](Db& file) {
        file.exec(QStringLiteral("UPDATE AccInformation SET cValue = '9' WHERE cName = 'cGradeLevel'"));
        file.exec(QStringLiteral("UPDATE AccInformation SET cValue = '美元' WHERE cName = 'cBaseExch'"));
    });
    EXPECT_EQ(run(path, {}).message, QStringLiteral("本位币不一致，不能导入！"));
}

// Hostile or inconsistent master data fails the whole run.
TEST_F(BillImportTest, MasterDataThatCannotBeStoredFailsTheWholeRun)
{
    // `change` is applied after the sound master data and bill R1 are in the file, so it is the
    // only thing wrong with it. A null `cause` leaves the reason inside the brackets unchecked.
    struct Case {
        const char* what;
        std::function<void(Db&)> change;
        const char* cause;
    };
    // Five ways in which the data do not fit: a column that the local item table lacks, a new
    // class whose table is already taken, an item class pointing at the bill table, a name of 60
    // characters that is too long for cCusName, and text in a date column. Each has to stop the
    // whole run, because passing over such a row would leave the master data half brought in.
    const Case cases[] = {
        {"an extra column of an existing item class",
         [](Db& f) {
             f.insertRow(QStringLiteral("fitemstructure"), {{"citem_class", "01"}, {"citem_sqr", 9}, {"cfield_name", "cExtra"},
                                                            {"imode", 6}, {"itype", 1}, {"iSubItem", 0}});
             // Only the last statement is run: masterData has already made the tables of "01", and
             // what remains to be done is to add cExtra to them.
             f.exec(ItemTablesSql(QStringLiteral("01"), {{QStringLiteral("cExtra"), 1, 0}}).last());
         },
         "账套的表[fitemss01]没有列[cExtra]"},
        {"a new class whose tables exist here",
         [](Db& f) {
             f.insertRow(QStringLiteral("fitem"), {{"citem_class", "02"}, {"ctable", "fitemss02"}, {"cClasstable", "fitemss02class"}});
         },
         "项目大类[02]的表已存在"},
        {"an item table that is not the class's",
         [](Db& f) { f.exec(QStringLiteral("UPDATE fitem SET ctable = 'Ap_CloseBill' WHERE citem_class = '00'")); },
         "项目大类[00]的表名不合法"},
        {"a value beyond its column",
         [](Db& f) { f.exec(QStringLiteral("UPDATE Customer SET cCusName = ? WHERE cCusCode = 'C01'"), {QString(60, QChar(0x4e00))}); },
         nullptr},
        {"a date that is none", [](Db& f) { f.exec(QStringLiteral("UPDATE Customer SET dCusDevDate = 'x y' WHERE cCusCode = 'C01'")); },
         "Customer:dCusDevDate[x y]不正确！"},
    };
    const QString before = snapshot();
    // The clash for class "02" in the second case. The snapshot does not look at this table, and
    // no other case has a class "02", so it can stay for the whole loop.
    s.db->exec(QStringLiteral("CREATE TABLE fitemss02 (citemcode TEXT)"));
    int n = 0;
    for (const Case& c : cases) {
        const QString path = made(
            [&](Db& file) {
                masterData(file);
                bill(file, QStringLiteral("R1"), 1, 100);
                c.change(file);
            },
            QStringLiteral("m%1.db").arg(++n));
        const ImportOutcome out = run(path, marked({"R1"}));
        EXPECT_FALSE(out.ok) << c.what;
        EXPECT_TRUE(out.message.startsWith(QStringLiteral("数据导入未成功,原因是["))) << out.message.toStdString();
        if (c.cause) {
            EXPECT_EQ(out.message, QStringLiteral("数据导入未成功,原因是[") + QString::fromUtf8(c.cause) + u']') << c.what;
        }
        EXPECT_EQ(snapshot(), before) << c.what;
        // R1 would have been accepted on its own. Its null mark shows that a failure in the master
        // data leaves no bill half handled.
        EXPECT_EQ(marks(path), QStringList({"R1:-:"})) << c.what;
    }
}

// ---- Bills -------------------------------------------------------------

// One file, one bill per check: the first failing check gives the mark.
TEST_F(BillImportTest, EachCheckRefusesItsBillWithItsText)
{
    // Local bills of the same numbers: entered here, received and banked,
    // received from the bank, received and audited.
    const auto localBill = [&](const char* no, const ColumnValues& extra) {
        ColumnValues v{{"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", no}, {"dVouchDate", "2025-03-01"}, {"iPeriod", 3},
                       {"cDwCode", "K1"}, {"iAmount", Money::fromCents(5)}, {"iAmount_f", Money::fromCents(5)}};
        // Plain appending is enough here, because the extras (bReceived, bToBank, bFromBank,
        // cCheckMan) are not among the columns above; one that was would be named twice.
        for (const auto& e : extra) v.push_back(e);
        s.db->insertRow(QStringLiteral("Ap_CloseBill"), v);
    };
    localBill("D1", {});
    localBill("D2", {{"bReceived", 1}, {"bToBank", 1}});
    localBill("D3", {{"bReceived", 1}, {"bFromBank", 1}});
    localBill("D4", {{"bReceived", 1}, {"cCheckMan", "审核人"}});
    // Closes January. Bill E2 has a date and a period that agree, so it is refused only because
    // period 1 is closed, while period 3 of the other bills remains open.
    s.lastClosedPeriod = 1;

    // With `lines` empty, bill() adds its usual single line. A case that sets it writes its own
    // lines, and G6 uses this to end up with none.
    struct Case {
        const char* no;
        ColumnValues head;
        const char* text;
        std::function<void(Db&, int)> lines = {};
    };
    // Captures by value, since the returned function is called only later, when the file is filled
    // and these parameters are long gone.
    const auto lineWith = [](ColumnValues extra, const char* partner = "C01") {
        return [extra, partner](Db& f, int iid) { line(f, iid, 1, QString::fromUtf8(partner), 100, extra); };
    };
    // Apart from the one thing it tests, each bill is sound, so its text can come only from the
    // check meant. The sums are compared in both currencies: G5 has 1.00 in the head and 0.99 in
    // the line, while in G7 the local amounts agree and only iAmt_f, 0.90 against 1.00, is off. H2
    // is accepted with 1.00 in both amounts at rate 7.1, so rate and amounts are not checked
    // against each other.
    const std::vector<Case> cases = {
        {"D1", {}, "单据号重复"},
        {"D2", {}, "该单据已导出到网上银行，不能重复导入。"},
        {"D3", {}, "该单据来源网上银行，不能重复导入。"},
        {"D4", {}, "单据做过后续处理"},
        {"E1", {{"iPeriod", 4}}, "会计月份不合法"},
        {"E2", {{"dVouchDate", "2025-01-20"}, {"iPeriod", 1}}, "会计月份不合法"},
        {"E3", {{"cDwCode", "C02"}}, "客户不合法"},  // passed over by the master data
        {"E4", {{"cDwCode", kNull}}, "客户不合法"},
        {"E5", {{"cDwCode", "';DROP TABLE code;--"}}, "客户不合法"},
        {"E6", {{"cDeptCode", "77"}}, "部门不合法"},
        {"E7", {{"cDeptCode", "09"}}, "部门非末级"},
        {"E8", {{"cPerson", "PX"}}, "业务员不合法"},
        {"E9", {{"cCode", "9999"}}, "科目不合法"},
        {"F1", {{"cCode", "220201"}}, "科目不合法"},  // passed over: its parent is a leaf here
        {"F2", {{"cCode", "2202"}}, "科目不合法或其辅助信息不一致"},  // not in the file's accounts
        {"F3", {{"cCode", "1002"}}, "科目非末级"},
        {"F4", {{"cSSCode", "7"}}, "结算方式不合法"},
        {"F5", {{"cSSCode", "1"}}, "结算方式非末级"},
        {"F6", {{"cexch_name", "日元"}}, "币种不合法"},
        {"F7", {{"cCode", "112201"}, {"cItemCode", "IX"}}, "项目不合法"},
        {"F8", {{"cItemCode", "I1"}}, "项目不合法"},  // no account, no item class
        {"G1", {}, "客户不合法", lineWith({}, "CX")},
        {"G2", {}, "部门非末级", lineWith({{"cDepCode", "09"}})},
        {"G3", {}, "业务员不合法", lineWith({{"cPersonCode", "PX"}})},
        {"G4", {}, "科目非末级", lineWith({{"cKm", "1002"}})},
        {"G5", {}, "单据表头金额与表体金额不一致", [](Db& f, int iid) { line(f, iid, 1, QStringLiteral("C01"), 99); }},
        {"G6", {}, "单据表头金额与表体金额不一致", [](Db&, int) {}},
        {"G8", {{"iExchRate", 1e308}}, "汇率必须是大于0且不超过1000000的数。"},
        {"G9", {{"iExchRate", -7.0}}, "汇率必须是大于0且不超过1000000的数。"},
        {"G7", {}, "单据表头金额与表体金额不一致",
         [](Db& f, int iid) { line(f, iid, 1, QStringLiteral("C01"), 100, {{"iAmt_f", Money::fromCents(90)}}); }},
        // Passing: the local currency, every field given and sound.
        {"H1", {}, "追加"},
        {"'; DELETE FROM Ap_CloseBill;--", {}, "追加"},  // a number is a number
        {"H2", {{"cDeptCode", "0102"}, {"cPerson", "P1"}, {"cCode", "112201"}, {"cItemCode", "I1"}, {"cSSCode", "12"},
                {"cexch_name", "美元"}, {"iExchRate", 7.1}},
         "追加", lineWith({{"cKm", "112201"}, {"cDepCode", "0102"}, {"cPersonCode", "P1"}})},
    };
    const QString path = made([&](Db& file) {
        masterData(file);
        int iid = 0;
        for (const Case& c : cases) {
            // A different iid for each bill; it is the only tie between a head and its lines in
            // the file.
            ++iid;
            bill(file, QString::fromUtf8(c.no), iid, 100, c.head, !c.lines);
            if (c.lines) c.lines(file, iid);
        }
    });
    QStringList numbers;
    for (const Case& c : cases) numbers << QString::fromUtf8(c.no);
    const int before = local("SELECT count(*) FROM Ap_CloseBill").toInt();
    const ImportOutcome out = run(path, marked(numbers));
    // Refused bills do not make a run fail. `ok` is false only when the run as a whole was stopped
    // and undone.
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    const QStringList got = marks(path);
    ASSERT_EQ(got.size(), int(cases.size()));
    int added = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const QString no = QString::fromUtf8(cases[i].no);
        // marks() sorts by number, the cases do not, so each mark is looked up. The colon ends the
        // number, which keeps one number from matching a longer one that begins alike.
        const QString mark = *std::find_if(got.begin(), got.end(), [&](const QString& m) { return m.startsWith(no + u':'); });
        const QString text = QString::fromUtf8(cases[i].text);
        // The text for a newly added bill is the only one here that goes with mark 1; each other
        // text is a reason for refusal with mark 0.
        const bool in = text == QStringLiteral("追加");
        added += in;
        EXPECT_EQ(mark, QStringLiteral("%1:%2:%3").arg(no, in ? "1" : "0", text)) << cases[i].no;
    }
    // Three bills pass: H1, the one whose number looks like a statement, and H2. The last but one
    // also proves that its text was stored as a value, since otherwise the table would have been
    // emptied.
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBill").toInt(), before + added);
    // The bill entered here under D1 is still there, and still not a received one.
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBill WHERE cVouchID = 'D1' AND bReceived = 0").toInt(), 1);
}

// A bill's first arrival, the same file again, an unmarked row, and a
// failure at the fifth bill that leaves database and marks as they were.
TEST_F(BillImportTest, FirstArrivalThenReplacedCopyAndAFailedRunUndoesEverything)
{
    const QString path = made([&](Db& file) {
        masterData(file);
        // Head and lines agree in both currencies: 700.00 local and 100.00 foreign at rate 7, made
        // up of 400.00 and 300.00 local and 60.00 and 40.00 foreign. The second line names C03, a
        // partner other than that of the head.
        bill(file, QStringLiteral("R1"), 11, 70000,
             {{"cDeptCode", "0102"}, {"cPerson", "P1"}, {"cCode", "112201"}, {"cItem_Class", "00"}, {"cItemCode", "I1"},
              {"csItemCode", "I1"}, {"cSSCode", "12"}, {"cexch_name", "美元"}, {"iExchRate", 7.0},
              {"iAmount_f", Money::fromCents(10000)}, {"cDefine1", "自定义"}, {"cDefine4", "2025-03-02"}},
             false);
        line(file, 11, 101, QStringLiteral("C01"), 40000,
             {{"iAmt_f", Money::fromCents(6000)}, {"cKm", "112201"}, {"cXmClass", "00"}, {"cXm", "I1"}});
        line(file, 11, 102, QStringLiteral("C03"), 30000, {{"iAmt_f", Money::fromCents(4000)}});
        for (int i = 2; i <= 6; ++i) bill(file, QStringLiteral("R%1").arg(i), 10 + i, 100 * i);
    });
    QList<SendRow> rows = marked({"R1", "R2", "R3", "R4", "R5", "R6"});
    // By position: index 5 is R6, the bill in the file that the user did not choose.
    rows[5].marked = false;  // R6

    ImportOutcome out = run(path, rows);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(marks(path), QStringList({"R1:1:追加", "R2:1:追加", "R3:1:追加", "R4:1:追加", "R5:1:追加", "R6:-:"}));
    RecordSet head = s.db->query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchID = 'R1'"));
    ASSERT_FALSE(head.eof());
    const qint64 id = head[QStringLiteral("iID")].toInt64();
    // The file's iid of 11 serves only to join head and lines there; the stored bill gets an id of
    // this site.
    EXPECT_NE(id, 11);
    EXPECT_EQ(head[QStringLiteral("Auto_ID")].toInt64(), id);
    EXPECT_EQ(head[QStringLiteral("cFlag")].toString(), QStringLiteral("AR"));
    EXPECT_EQ(head[QStringLiteral("bReceived")].toInt(), 1);
    EXPECT_EQ(head[QStringLiteral("cSrcFlag")].toString(), QStringLiteral("A"));
    // bill() writes neither iRAmount nor iRAmount_f, so the import has to set them, each to the
    // full amount in its currency.
    EXPECT_EQ(head[QStringLiteral("iRAmount")].toMoney(), Money::fromCents(70000));
    EXPECT_EQ(head[QStringLiteral("iRAmount_f")].toMoney(), Money::fromCents(10000));
    EXPECT_EQ(head[QStringLiteral("iExchRate")].toDouble(), 7.0);
    // The file's bill has the item code only; the name is looked up in the item that arrived with
    // the same file.
    EXPECT_EQ(head[QStringLiteral("cItemName")].toString(), QStringLiteral("一号工程"));
    EXPECT_EQ(head[QStringLiteral("cDefine1")].toString(), QStringLiteral("自定义"));
    EXPECT_EQ(head[QStringLiteral("cDefine4")].toString(), QStringLiteral("2025-03-02"));
    EXPECT_TRUE(head[QStringLiteral("cCheckMan")].isNull());
    const int vt = CardTemplates(*s.db, QString(), false).defaultTemplate(QStringLiteral("AR_R"));
    EXPECT_NE(vt, 0);
    EXPECT_EQ(head[QStringLiteral("VT_ID")].toInt(), vt);
    // The line id comes first, set off by a blank, so that the comparison after the second import
    // can split it from the rest of the row.
    const auto lineRows = [&] {
        QStringList rowsOut;
        for (RecordSet rs = s.db->query(QStringLiteral("SELECT ID, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f, cItemName FROM Ap_CloseBills "
                                                       "WHERE iID = ? ORDER BY ID"),
                                        {id});
             !rs.eof(); rs.moveNext())
            rowsOut << QStringLiteral("%1 %2/%3/%4/%5/%6/%7").arg(rs.field(0).toString(), rs.field(1).toString(), rs.field(2).toString(),
                                                            rs.field(3).toString(), rs.field(4).toString(), rs.field(5).toString(),
                                                            rs.field(6).toString());
        return rowsOut;
    };
    const QStringList first = lineRows();
    ASSERT_EQ(first.size(), 2);
    // Stored units again: 400.00 is 4000000 and 60.00 is 600000, each once as the amount and once
    // as the iR value. Only the end is compared, as the line id in front is not known beforehand.
    // The second line has no item and so ends in an empty name.
    EXPECT_TRUE(first[0].endsWith(QStringLiteral("C01/4000000/600000/4000000/600000/一号工程"))) << first[0].toStdString();
    EXPECT_TRUE(first[1].endsWith(QStringLiteral("C03/3000000/400000/3000000/400000/"))) << first[1].toStdString();
    EXPECT_EQ(local("SELECT count(*) FROM Ap_Detail").toInt(), 0);  // no ledger row

    // The same file again: replaced in place, new line ids, nothing grown.
    const int bills = local("SELECT count(*) FROM Ap_CloseBill").toInt();
    // Read before the second run, to be compared with the value after it.
    const qint64 version = head[QStringLiteral("Zorvts")].toInt64();
    out = run(path, rows);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(marks(path), QStringList({"R1:1:覆盖", "R2:1:覆盖", "R3:1:覆盖", "R4:1:覆盖", "R5:1:覆盖", "R6:-:"}));
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBill").toInt(), bills);
    EXPECT_EQ(local("SELECT iID FROM Ap_CloseBill WHERE cVouchID = 'R1'").toLongLong(), id);
    // The replacement keeps the row and its id and raises Zorvts by exactly one, so a bill counts
    // as changed once and not once per statement.
    EXPECT_EQ(local("SELECT Zorvts FROM Ap_CloseBill WHERE cVouchID = 'R1'").toLongLong(), version + 1);
    const QStringList second = lineRows();
    ASSERT_EQ(second.size(), 2);
    // The lines are not updated but written anew: the id differs while the text after the first
    // blank is the same.
    EXPECT_NE(second[0].section(u' ', 0, 0), first[0].section(u' ', 0, 0));
    EXPECT_EQ(second[0].section(u' ', 1), first[0].section(u' ', 1));

    // A failure at the fifth bill: nothing of the run stays, marks included.
    s.db->exec(QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = 0 WHERE cVouchID = 'R2'"));
    const QString before = snapshot();
    const QStringList marksBefore = marks(path);
    rows[5].marked = true;
    int writes = 0;
    // The hook sees each statement before it is run and throws at the fifth that replaces a bill
    // head. R1 to R5 have copies here, so that is R5, when four replacements have already been
    // made and must be taken back. The match hangs on how the import words this UPDATE; with
    // another wording the hook would not fire and the run would succeed.
    s.beforeWrite = [&](const QString& sql) {
        if (sql.startsWith(QLatin1String("UPDATE Ap_CloseBill SET cVouchType")) && ++writes == 5) throw Error(1, "test", "磁盘已满");
    };
    out = run(path, rows);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("数据导入未成功,原因是[磁盘已满]"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(local("SELECT iRAmount FROM Ap_CloseBill WHERE cVouchID = 'R2'").toLongLong(), 0);
    EXPECT_EQ(marks(path), marksBefore);
    // The same run without the failure goes through.
    s.beforeWrite = {};
    EXPECT_TRUE(run(path, rows).ok);
    // R6, unmarked in the earlier successful runs, arrives for the first time and is added, not
    // replaced.
    EXPECT_EQ(marks(path).last(), QStringLiteral("R6:1:追加"));
}

// The file holds its bills in another order than the list, its lines in
// yet another, and a bill without lines; some bills have received copies
// here already, met after the first batch of the file. Each bill gets its
// own lines and mark, and the new bills take their ids in the list's
// order.
TEST_F(BillImportTest, TheFileIsReadInItsOwnOrderAndWrittenInTheListsOrder)
{
    constexpr int kBills = 250;
    // Padded to three digits, so 7 gives "B007", and sorting by text is sorting by number. The
    // checks below on marks() and on the id order depend on it.
    const auto number = [](int i) { return QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')); };
    const QString path = made([&](Db& file) {
        masterData(file);
        // One transaction around the 501 inserts; SQLite would otherwise commit each by itself,
        // which is slow.
        Transaction t(file);
        // Heads go in from 250 down to 1 and lines from 1 up. B001 to B010 thus stand at places
        // 241 to 250 of the file, far from where the list has them.
        for (int i = kBills; i >= 1; --i) bill(file, number(i), 1000 + i, 100 + i, {}, false);
        for (int i = 1; i <= kBills; ++i) line(file, 1000 + i, 1, QStringLiteral("C01"), 100 + i);
        // A null iid joins with no line, so this bill must come out as one whose lines add up to
        // nothing, not pick up lines of another.
        bill(file, QStringLiteral("BN"), 0, 500, {{"iid", SqlValue(kNull)}}, false);
        t.commit();
    });
    QStringList early;
    for (int i = 1; i <= 10; ++i) early << number(i);
    ASSERT_TRUE(run(path, marked(early)).ok);

    QStringList all;
    for (int i = 1; i <= kBills; ++i) all << number(i);
    all << QStringLiteral("BN");
    QList<int> shown;
    ImportFeedback feedback;
    feedback.progress = [&](int n) { shown << n; };
    std::unique_ptr<Db> file = OpenExchangeFile(s, path);
    const ImportOutcome out = ImportBills(s, *file, marked(all), feedback);
    // Closes the file before marks() opens it again.
    file.reset();
    ASSERT_TRUE(out.ok) << out.message.toStdString();

    const QStringList got = marks(path);
    ASSERT_EQ(got.size(), kBills + 1);
    EXPECT_EQ(got.at(0), QStringLiteral("B001:1:覆盖"));
    EXPECT_EQ(got.at(9), QStringLiteral("B010:1:覆盖"));
    EXPECT_EQ(got.at(10), QStringLiteral("B011:1:追加"));
    EXPECT_EQ(got.at(kBills - 1), QStringLiteral("B250:1:追加"));
    // Sorts last because "N" comes after the digits. Its refusal leaves the other 250 bills
    // unaffected.
    EXPECT_EQ(got.last(), QStringLiteral("BN:0:") + QStringLiteral("单据表头金额与表体金额不一致"));
    // Bill i is over 100 + i cents, here 3.50. As no two amounts are equal, a line attached to the
    // wrong bill would show in the count of differing amounts below.
    EXPECT_EQ(local("SELECT iAmount FROM Ap_CloseBill WHERE cVouchID = 'B250'").toLongLong(), Money::fromCents(350).units());
    QStringList byId;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cVouchID FROM Ap_CloseBill WHERE cVouchID LIKE 'B%' ORDER BY iID")); !rs.eof();
         rs.moveNext())
        byId << rs.field(0).toString();
    // The ten early bills keep the lower ids of the first run and the others follow in list order,
    // although the file holds them the other way round.
    EXPECT_EQ(byId, all.mid(0, kBills));
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBills l JOIN Ap_CloseBill b ON b.iID = l.iID WHERE b.cVouchID LIKE 'B%'").toInt(), kBills);
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBills l JOIN Ap_CloseBill b ON b.iID = l.iID WHERE b.cVouchID LIKE 'B%' AND "
                    "(l.iAmt <> b.iAmount OR l.iRAmt <> b.iAmount)")
                  .toInt(),
              0);
    // The bar moves forward and reaches the end once, after every check.
    ASSERT_FALSE(shown.isEmpty());
    // 251, the refused BN included: progress counts bills checked, not bills written.
    EXPECT_EQ(shown.last(), int(all.size()));
    for (qsizetype i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i - 1], shown[i]);
    // A bill saved here afterwards gets an id past the imported ones.
    s.db->exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, iAmount, iAmount_f) "
                              "VALUES ('AR', '48', 'K9', '2025-03-06', 3, 'K1', 5, 5)"));
    EXPECT_GT(local("SELECT iID FROM Ap_CloseBill WHERE cVouchID = 'K9'").toLongLong(),
              local("SELECT MAX(iID) FROM Ap_CloseBill WHERE cVouchID LIKE 'B%'").toLongLong());

    // A marked number the file lacks fails the run; nothing changes.
    const QString before = snapshot();
    // B005 is in the file and could be replaced, but a list that does not match its file stops the
    // run as a whole, and the marks stay as the last good run left them.
    const ImportOutcome missing = run(path, marked({number(5), QStringLiteral("B999")}));
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message, QStringLiteral("数据导入未成功,原因是[单据[B999]不存在]"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(marks(path), got);
}

// Mails of one site may arrive out of order (one put back into the inbox,
// a late delivery): a bill a newer mail brought is never set back by an
// older one, while the same mail again replaces its copy as before.
TEST_F(BillImportTest, AnOlderMailNeverBringsBackAnOlderCopyOfABill)
{
    // The site, the sending time and the message id are what the import orders mails by and tells
    // them apart with. The hour is fixed, so in this test only the day decides which mail is
    // newer.
    const auto mailOf = [](const QString& site, int day, const QString& id) {
        return MailOrigin{site, QDateTime(QDate(2025, 3, day), QTime(9, 0), Qt::UTC), id};
    };
    const QString newer = made([&](Db& file) {
        masterData(file);
        bill(file, QStringLiteral("R1"), 11, 50000);
        bill(file, QStringLiteral("R2"), 12, 20000);
    }, QStringLiteral("newer.db"));
    const QString older = made([&](Db& file) {
        masterData(file);
        bill(file, QStringLiteral("R1"), 11, 40000);
        bill(file, QStringLiteral("R3"), 13, 30000);
    }, QStringLiteral("older.db"));
    const auto amount = [&](const char* no) {
        return local("SELECT iAmount FROM Ap_CloseBill WHERE cVouchID = ?", {QString::fromLatin1(no)}).toLongLong();
    };

    ASSERT_TRUE(run(newer, marked({"R1", "R2"}), nullptr, mailOf("01", 10, "<b@arap>")).ok);
    EXPECT_EQ(amount("R1"), Money::fromCents(50000).units());

    // The older mail: R1 refused with the newer mail's date, R3 new to this site.
    const ImportOutcome out = run(older, marked({"R1", "R3"}), nullptr, mailOf("01", 9, "<a@arap>"));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // Refusing R1 does not hold back the rest of the mail; R3 had not come with the newer one and
    // is added. The message gives the time of the mail already imported, not of the one refused.
    EXPECT_EQ(marks(older), QStringList({"R1:0:已导入过该单据2025-03-10 09:00:00的较新邮件，较早的邮件不能覆盖", "R3:1:追加"}));
    EXPECT_EQ(amount("R1"), Money::fromCents(50000).units());

    // The newer mail again, another site's older mail, and a mail without a
    // date are not held back.
    ASSERT_TRUE(run(newer, marked({"R1"}), nullptr, mailOf("01", 10, "<b@arap>")).ok);
    EXPECT_EQ(marks(newer).first(), QStringLiteral("R1:1:覆盖"));
    // Dates are compared within one site only, so a mail of 1 March from site "02" replaces what
    // site "01" sent on the 10th, and the amount falls to 400.00.
    ASSERT_TRUE(run(older, marked({"R1"}), nullptr, mailOf("02", 1, "<c@arap>")).ok);
    EXPECT_EQ(amount("R1"), Money::fromCents(40000).units());
    // The copy now comes from site "02", yet the older mail of "01" is still refused: what is
    // remembered of that site's mail of the 10th outlives the replacement by another site.
    ASSERT_TRUE(run(older, marked({"R1"}), nullptr, mailOf("01", 9, "<a@arap>")).ok);
    // Only number and mark are compared, which are the first two parts between colons; the message
    // after them contains colons of its own.
    EXPECT_EQ(marks(older).first().section(u':', 0, 1), QStringLiteral("R1:0"));
    // Without a date there is nothing to compare, so the bill is replaced.
    ASSERT_TRUE(run(older, marked({"R1"}), nullptr, MailOrigin{QStringLiteral("01"), QDateTime(), QStringLiteral("<d@arap>")}).ok);
    EXPECT_EQ(marks(older).first(), QStringLiteral("R1:1:覆盖"));
}

// Bills are checked before the account set is written: a local copy
// audited, a number entered here, or master data another session adds
// while they are checked are seen by the write, which checks those bills
// again rather than write what it checked before.
TEST_F(BillImportTest, WhatAnotherSessionChangesWhileBillsAreCheckedIsCheckedAgain)
{
    const QString first = made([&](Db& file) {
        masterData(file);
        bill(file, QStringLiteral("R1"), 11, 100);
        bill(file, QStringLiteral("R2"), 12, 200);
    }, QStringLiteral("first.db"));
    ASSERT_TRUE(run(first, marked({"R1", "R2"})).ok);

    // The same copies again and two new bills; meanwhile R1 is audited here
    // and N1 entered here by hand.
    const QString second = made([&](Db& file) {
        masterData(file);
        bill(file, QStringLiteral("R1"), 11, 150);
        bill(file, QStringLiteral("R2"), 12, 250);
        bill(file, QStringLiteral("N1"), 13, 300);
        bill(file, QStringLiteral("N2"), 14, 400);
    }, QStringLiteral("second.db"));
    // A second connection to the same account set, standing for another user at work.
    std::unique_ptr<Db> other = receiver->connect();
    const auto meanwhile = [&](const std::function<void()>& act) {
        ImportFeedback feedback;
        int total = 0;
        feedback.begin = [&](int n) { total = n; };
        feedback.progress = [&](int n) {
            if (n == total) act();
        };
        return feedback;
    };
    ImportFeedback feedback = meanwhile([&] {
        // Raises Zorvts together with the audit, just as the import does when it replaces a bill,
        // so the row can be seen to have changed.
        other->exec(QStringLiteral("UPDATE Ap_CloseBill SET cCheckMan = '审核人', Zorvts = Zorvts + 1 WHERE cVouchID = 'R1'"));
        other->exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, iAmount, iAmount_f) "
                                   "VALUES ('AR', '48', 'N1', '2025-03-02', 3, 'K1', 5, 5)"));
    });
    // Opened here instead of through run(), which passes no callbacks.
    std::unique_ptr<Db> file = OpenExchangeFile(s, second);
    ImportOutcome out = ImportBills(s, *file, marked({"R1", "R2", "N1", "N2"}), feedback);
    file.reset();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // In number order. R1 and N1 would both have passed by the state before the other session's
    // changes; their marks must follow the state found when writing. R2 and N2 are untouched by
    // those changes and go through as usual.
    EXPECT_EQ(marks(second), QStringList({"N1:0:单据号重复", "N2:1:追加", "R1:0:单据做过后续处理", "R2:1:覆盖"}));
    // Still the 1.00 of the first file and not the 1.50 of the second, since an audited copy may
    // not be replaced.
    EXPECT_EQ(local("SELECT iAmount FROM Ap_CloseBill WHERE cVouchID = 'R1'").toLongLong(), Money::fromCents(100).units());
    EXPECT_EQ(local("SELECT iAmount FROM Ap_CloseBill WHERE cVouchID = 'R2'").toLongLong(), Money::fromCents(250).units());
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBill WHERE cVouchID = 'N1'").toInt(), 1);
    // The N1 that exists is the one entered by hand, not a received copy.
    EXPECT_EQ(local("SELECT bReceived FROM Ap_CloseBill WHERE cVouchID = 'N1'").toInt(), 0);
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBills WHERE iID = (SELECT iID FROM Ap_CloseBill WHERE cVouchID = 'N2')").toInt(), 1);

    // A department the file adds as a leaf is entered here meanwhile, as no
    // leaf: the master data are not those the bills were checked with.
    const QString third = made([&](Db& f) {
        masterData(f);
        // Under "01" like the other new departments. N3 names it and N4 names none, so only N3
        // depends on who creates it first.
        f.insertRow(QStringLiteral("Department"), {{"cDepCode", "0105"}, {"cDepName", "五部"}, {"iDepGrade", 2}, {"bDepEnd", 1}});
        bill(f, QStringLiteral("N3"), 15, 500, {{"cDeptCode", "0105"}});
        bill(f, QStringLiteral("N4"), 16, 600);
    }, QStringLiteral("third.db"));
    feedback = meanwhile([&] {
        other->exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, iDepGrade, bDepEnd) VALUES ('0105', '本地五部', 2, 0)"));
    });
    file = OpenExchangeFile(s, third);
    out = ImportBills(s, *file, marked({"N3", "N4"}), feedback);
    file.reset();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // By the file's own row "0105" is a leaf and N3 sound. The local row wins, and by it the
    // department is no leaf, so N3 is refused while N4 is added.
    EXPECT_EQ(marks(third), QStringList({"N3:0:部门非末级", "N4:1:追加"}));
    EXPECT_EQ(local("SELECT cDepName FROM Department WHERE cDepCode = '0105'").toString(), QStringLiteral("本地五部"));
}

// While a large file is checked, another session saves its documents: it
// waits only for the short write at the end, not for the whole import.
TEST_F(BillImportTest, AnotherSessionSavesWhileALargeFileIsImported)
{
    constexpr int kBills = 5000;
    const QString path = made([&](Db& file) {
        masterData(file);
        Transaction t(file);
        // Prepared once and run 5000 times, instead of calling bill(), which would build each
        // statement anew. The file's iid and the line's iID are both i, and both amounts are 100 +
        // i cents.
        Statement head = file.prepare(QStringLiteral("INSERT INTO Ap_CloseBill (cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, "
                                                     "cDwName, cFlag, iid, cexch_name, iExchRate, iAmount, iAmount_f, cOperator, "
                                                     "cDigest) VALUES ('48', ?, '2025-03-05', 3, 'C01', '一号客户', 'AR', ?, '人民币', "
                                                     "1, ?, ?, '王芳', '货款')"));
        Statement body = file.prepare(QStringLiteral("INSERT INTO Ap_CloseBills (iID, ID, iType, bPrePay, cCusVen, iAmt_f, iAmt) "
                                                     "VALUES (?, ?, 0, 0, 'C01', ?, ?)"));
        for (int i = 1; i <= kBills; ++i) {
            const Money amount = Money::fromCents(100 + i);
            head.exec({QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0')), i, amount, amount});
            body.exec({i, i, amount, amount});
        }
        t.commit();
    }, QStringLiteral("large.db"));
    QList<SendRow> rows;
    for (int i = 1; i <= kBills; ++i) rows.push_back({true, QStringLiteral("收款单"), QStringLiteral("L%1").arg(i, 6, 10, QLatin1Char('0'))});

    // The two threads share these three, hence atomic. `saveError` needs no guard: the saving
    // thread alone writes it, and it is read only after the join.
    std::atomic<bool> importing{true};
    std::atomic<qint64> longestWaitMs{0};
    std::atomic<int> saves{0};
    std::string saveError;
    const QString url = receiver->url();
    std::thread saver([&] {
        // An exception that leaves a thread's function ends the whole program, so it is caught
        // here and checked as text after the join.
        try {
            std::unique_ptr<Db> db = Db::open(url);
            for (int n = 1; importing; ++n) {
                QElapsedTimer waited;
                // Started before the transaction, so that waiting for the import to release the
                // database is part of the time measured, wherever in the save it occurs.
                waited.start();
                Transaction t(*db);
                db->exec(QStringLiteral("INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, dVouchDate, iPeriod, cDwCode, iAmount, "
                                        "iAmount_f) VALUES ('AR', '48', ?, '2025-03-06', 3, 'K1', 5, 5)"),
                         {QStringLiteral("S%1").arg(n)});
                t.commit();
                if (!importing) break;  // finished after the import: not a save meanwhile
                longestWaitMs = std::max<qint64>(longestWaitMs, waited.elapsed());
                ++saves;
                // A pause between saves, so that this loop does not hold the database all the time
                // and keep the import from its own write.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        } catch (const std::exception& e) {
            saveError = e.what();
        }
    });
    std::unique_ptr<Db> file = OpenExchangeFile(s, path);
    QElapsedTimer took;
    took.start();
    const ImportOutcome out = ImportBills(s, *file, rows);
    const qint64 importMs = took.elapsed();
    // Must come before the join: the loop ends only on this flag, and the join would otherwise
    // wait for ever.
    importing = false;
    saver.join();
    file.reset();

    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(saveError, std::string());
    // The saver's numbers begin with "S" and the imported ones with "L", so neither count takes in
    // rows of the other.
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBill WHERE cVouchID LIKE 'L%' AND bReceived = 1").toInt(), kBills);
    EXPECT_EQ(local("SELECT count(*) FROM Ap_CloseBills l JOIN Ap_CloseBill b ON b.iID = l.iID WHERE b.cVouchID LIKE 'L%'").toInt(), kBills);
    // Saves went on through the import, none waiting a second nor for
    // more than a small part of the import.
    EXPECT_GE(saves.load(), 3) << "import took " << importMs << " ms";
    EXPECT_LT(longestWaitMs.load(), 1000) << "import took " << importMs << " ms";
    // The longest wait has to be less than a quarter of the import: one of 200 ms is accepted only
    // if the import took more than 800 ms. This ties the limit to the machine's speed, which the
    // fixed second above does not.
    EXPECT_LT(longestWaitMs.load() * 4, importMs) << "longest wait " << longestWaitMs.load() << " ms";
}

// An item class "1;" in the file fails the run; nothing is written.
TEST_F(BillImportTest, AHostileItemClassFailsTheRun)
{
    const QString before = snapshot();
    const QString path = made([&](Db& file) {
        masterData(file);
        // The code of an item class becomes part of table names, and a table name cannot be passed
        // as a bound parameter. It is therefore the code itself that must be refused, before any
        // statement is built from it.
        file.insertRow(QStringLiteral("fitem"), {{"citem_class", "1;"}, {"ctable", "fitemss1;"}, {"cClasstable", "x"}});
        bill(file, QStringLiteral("R1"), 1, 100);
    });
    const ImportOutcome out = run(path, marked({"R1"}));
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("数据导入未成功,原因是[项目大类编码[1;]不合法]"));
    EXPECT_EQ(snapshot(), before);
}

// ---- Round trip ---------------------------------------------------------

// The sending site "01" of the round trip: master data of every kind the
// bills name, a receipt with two lines and a payment.
void fillFullSender(Db& db)
{
    setSite(db, "01");
    const auto rows = [&](const char* table, std::initializer_list<ColumnValues> list) {
        for (const ColumnValues& v : list) db.insertRow(QLatin1String(table), v);
    };
    rows("CustomerClass", {{{"cCCCode", "01"}, {"cCCName", "华东"}, {"iCCGrade", 1}, {"bCCEnd", 0}},
                           {{"cCCCode", "0101"}, {"cCCName", "上海"}, {"iCCGrade", 2}, {"bCCEnd", 1}}});
    rows("DistrictClass", {{{"cDCCode", "1"}, {"cDCName", "东区"}, {"iDCGrade", 1}, {"bDCEnd", 1}}});
    rows("Department", {{{"cDepCode", "01"}, {"cDepName", "销售部"}, {"iDepGrade", 1}, {"bDepEnd", 0}},
                        {{"cDepCode", "0102"}, {"cDepName", "销售二部"}, {"iDepGrade", 2}, {"bDepEnd", 1}, {"cDepPhone", "021-1"}}});
    rows("Person", {{{"cPersonCode", "P1"}, {"cPersonName", "赵一"}, {"cDepCode", "0102"}}});
    rows("Customer", {{{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"cCCCode", "0101"}, {"cDCCode", "1"},
                       {"cCusDepart", "0102"}, {"cCusPPerson", "P1"}, {"iid", 7}, {"iCusCreLine", Money::fromCents(12345)},
                       {"dCusDevDate", "2024-02-03"}, {"cCusAddress", "上海路1号"}}});
    rows("code", {{{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"igrade", 1}, {"bend", 0}, {"bcus", 1}},
                  {{"ccode", "112201"}, {"ccode_name", "应收工程款"}, {"igrade", 2}, {"bend", 1}, {"bcus", 1}, {"cass_item", "00"},
                   {"bitem", 1}, {"cother", "AR"}}});
    rows("SettleStyle", {{{"cSSCode", "1"}, {"cSSName", "现金"}, {"iSSGrade", 1}, {"bSSEnd", 0}},
                         {{"cSSCode", "12"}, {"cSSName", "现金支票"}, {"iSSGrade", 2}, {"bSSEnd", 1}}});
    rows("foreigncurrency", {{{"cexch_name", "美元"}, {"cexch_code", "USD"}, {"idec", 2}}});
    AddItemClass(db, QStringLiteral("00"), QStringLiteral("工程"), QStringLiteral("22"));
    db.insertRow("fitemstructure", {{"citem_class", "00"}, {"citem_sqr", 20}, {"cfield_name", "cColor"}, {"ctext", "颜色"},
                                    {"imode", 6}, {"itype", 3}, {"ilength", 10}, {"iSubItem", 0}});
    // AddItemClass makes the table without cColor. Structure row and column have to be added
    // together, and before item I1, which fills the column, is inserted.
    db.exec(QStringLiteral("ALTER TABLE fitemss00 ADD COLUMN cColor TEXT"));
    rows("fitemss00", {{{"citemcode", "I1"}, {"citemname", "一号工程"}, {"citemccode", "01"}, {"cColor", "红"}}});
    rows("fitemss00class", {{{"cItemCcode", "01"}, {"cItemCname", "土建"}, {"iItemCgrade", 1}, {"bItemCend", 1}}});

    // Returns the id the database gave the bill, read back by its number, so that the lines can
    // refer to it; the numbers must therefore be unique here. cSrcFlag is "X" so that the "A"
    // found at the receiver can only have been set by the import.
    const auto head = [&](const char* type, const char* no, qint64 cents, qint64 centsF, const ColumnValues& extra) {
        ColumnValues v{{"cFlag", "AR"}, {"cVouchType", type}, {"cVouchID", no}, {"dVouchDate", "2025-03-05"}, {"iPeriod", 3},
                       {"cDwCode", "C01"}, {"cexch_name", "人民币"}, {"iExchRate", 1.0}, {"iAmount", Money::fromCents(cents)},
                       {"iAmount_f", Money::fromCents(centsF)}, {"iRAmount", Money::fromCents(cents)},
                       {"iRAmount_f", Money::fromCents(centsF)}, {"cOperator", "王芳"}, {"cDigest", "货款"}, {"cSrcFlag", "X"}};
        for (const auto& e : extra) {
            bool replaced = false;
            for (auto& [k, val] : v)
                if (k == e.first) {
                    val = e.second;
                    replaced = true;
                }
            if (!replaced) v.push_back(e);
        }
        db.insertRow("Ap_CloseBill", v);
        return db.scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ?"), {QString::fromUtf8(no)}).toLongLong();
    };
    const auto lineOf = [&](qint64 id, qint64 cents, qint64 centsF, const ColumnValues& extra) {
        // iRAmt and iRAmt_f equal the amounts, as they do in a bill just received. That is why the
        // comparison of both sides need not leave these columns out.
        ColumnValues v{{"iID", id}, {"cCusVen", "C01"}, {"iType", 0}, {"bPrePay", 0}, {"iAmt", Money::fromCents(cents)},
                       {"iAmt_f", Money::fromCents(centsF)}, {"iRAmt", Money::fromCents(cents)}, {"iRAmt_f", Money::fromCents(centsF)}};
        db.insertRow("Ap_CloseBills", merged(v, extra));
    };
    const qint64 r1 = head("48", "R1", 70000, 10000,
                           {{"cDeptCode", "0102"}, {"cPerson", "P1"}, {"cSSCode", "12"}, {"cCode", "112201"}, {"cItem_Class", "00"},
                            {"cItemCode", "I1"}, {"csItemCode", "I1"}, {"cexch_name", "美元"}, {"iExchRate", 7.0},
                            {"cNoteNo", "NO-1"}, {"cBankAccount", "6222"}, {"cDefine1", "自定义"}, {"cDefine5", 5},
                            {"cItemName", "一号工程"}});
    lineOf(r1, 40000, 6000,
           {{"cKm", "112201"}, {"cXmClass", "00"}, {"cXm", "I1"}, {"cDepCode", "0102"}, {"cPersonCode", "P1"}, {"cItemName", "一号工程"}});
    // Differs from the defaults in iType and bPrePay, to show that these are carried over and not
    // set afresh for each line.
    lineOf(r1, 30000, 4000, {{"bPrePay", 1}, {"iType", 1}});
    const qint64 f1 = head("49", "F1", 5000, 5000, {});
    lineOf(f1, 5000, 5000, {});
}

TEST_F(BillImportTest, ARoundTripCarriesBillsAndMasterDataColumnByColumn)
{
    auto sender = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("bill-import-sender-full"), fillFullSender);
    Session from = session(*sender);
    // An empty condition picks both bills, R1 and F1.
    const SendList list = SendQuery(from, SendCondition{});
    ASSERT_EQ(list.bills.size(), 2u);
    QList<SendRow> rows;
    // The type names are taken from the list, since F1 is a payment and marked() would call it a
    // receipt.
    for (const SendBill& b : list.bills) rows.push_back({true, b.typeName, b.vouchId});
    SendChoice all;
    // Everything is sent along. The receiver has neither customer C01 nor account "112201", so the
    // bills would be refused without their master data.
    all.bCustomer = all.bCustomerClass = all.bDepartment = all.bPerson = all.bCode = all.bSettleStyle = all.bItem =
        all.bForeigncurrency = all.bDistrictClass = true;
    const QString path = dir.filePath(QStringLiteral("trip.db"));
    {
        auto file = Db::open(QStringLiteral("sqlite:") + path);
        ASSERT_TRUE(ExportBills(from, *file, rows, all));
    }
    const ImportOutcome out = run(path, rows);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(marks(path), QStringList({"F1:1:追加", "R1:1:追加"}));

    // Each row equal column by column, but for what receiving sets.
    const auto compare = [&](const QString& table, const QString& where, const SqlParams& params, const QStringList& skip) {
        RecordSet a = from.db->query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params);
        RecordSet b = s.db->query(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params);
        ASSERT_EQ(a.recordCount(), b.recordCount()) << table.toStdString();
        for (int r = 0; r < a.recordCount(); ++r)
            for (const QString& c : a.fieldNames()) {
                if (skip.contains(c, Qt::CaseInsensitive)) continue;
                EXPECT_EQ(a.at(r, c).toString(), b.at(r, c).toString()) << table.toStdString() << "." << c.toStdString();
            }
    };
    // The serial is left out because the receiver numbers partners itself: 7 there, and the next
    // after K1's 40 here.
    compare(QStringLiteral("Customer"), QStringLiteral("cCusCode = ?"), {QStringLiteral("C01")}, {QStringLiteral("iid")});
    compare(QStringLiteral("CustomerClass"), QStringLiteral("cCCCode = ?"), {QStringLiteral("0101")}, {});
    compare(QStringLiteral("DistrictClass"), QStringLiteral("cDCCode = ?"), {QStringLiteral("1")}, {});
    compare(QStringLiteral("Department"), QStringLiteral("cDepCode = ?"), {QStringLiteral("0102")}, {});
    compare(QStringLiteral("Person"), QStringLiteral("cPersonCode = ?"), {QStringLiteral("P1")}, {});
    compare(QStringLiteral("code"), QStringLiteral("ccode IN ('1122', '112201') ORDER BY ccode"), {}, {});
    compare(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode = ?"), {QStringLiteral("12")}, {});
    compare(QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name = ?"), {QStringLiteral("美元")}, {});
    compare(QStringLiteral("fitem"), QStringLiteral("citem_class = ?"), {QStringLiteral("00")}, {});
    compare(QStringLiteral("fitemstructure"), QStringLiteral("citem_class = ? ORDER BY citem_sqr"), {QStringLiteral("00")}, {});
    compare(QStringLiteral("fitemss00"), QStringLiteral("citemcode = ?"), {QStringLiteral("I1")}, {QStringLiteral("I_id")});
    compare(QStringLiteral("fitemss00class"), QStringLiteral("cItemCcode = ?"), {QStringLiteral("01")}, {QStringLiteral("i_id")});
    // The export leaves csItemCode out of the file.
    const QStringList headSkip = {"iID", "Auto_ID", "bReceived", "bSend", "cSrcFlag", "VT_ID", "Zorvts", "csItemCode"};
    compare(QStringLiteral("Ap_CloseBill"), QStringLiteral("cVouchID IN ('R1', 'F1') ORDER BY cVouchID"), {}, headSkip);
    // The bill is found by its number, as its id differs between the sites. For the same reason
    // the lines are sorted by amount and not by id, which puts 400.00 before 300.00 on both sides.
    compare(QStringLiteral("Ap_CloseBills"),
            QStringLiteral("iID IN (SELECT iID FROM Ap_CloseBill WHERE cVouchID = 'R1') ORDER BY iAmt DESC"), {},
            {QStringLiteral("iID"), QStringLiteral("ID")});
    EXPECT_EQ(local("SELECT cSrcFlag FROM Ap_CloseBill WHERE cVouchID = 'R1'").toString(), QStringLiteral("A"));
    EXPECT_EQ(local("SELECT bReceived FROM Ap_CloseBill WHERE cVouchID = 'F1'").toInt(), 1);
    // A payment gets the template for AR_P, where the receipt of the earlier test got that for
    // AR_R.
    EXPECT_EQ(local("SELECT VT_ID FROM Ap_CloseBill WHERE cVouchID = 'F1'").toInt(),
              CardTemplates(*s.db, QString(), false).defaultTemplate(QStringLiteral("AR_P")));

    // A second import changes no count.
    const QString before = snapshot();
    ASSERT_TRUE(run(path, rows).ok);
    EXPECT_EQ(snapshot(), before);
    // The marks of the first import are overwritten by those of the second.
    EXPECT_EQ(marks(path), QStringList({"F1:1:覆盖", "R1:1:覆盖"}));
}

}  // namespace
