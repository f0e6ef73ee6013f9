// The sending side of the remote transfer: the send query's conditions,
// masks, prefixes, signs and sums; the export of the marked bills with the
// master data they name into a new exchange file, each row once, and its
// failures, which leave nothing sent and the file without tables.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "remote/ExchangeFile.h"
#include "remote/RemoteTransfer.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// One database serves the whole suite: it is filled once before the first test, and each session
// opens its own connection to it. What a test writes therefore stays for the tests after it, apart
// from the sending flags that SetUp puts back.
std::unique_ptr<TestDatabase> s_db;

// One bill head for fill. The members are set by position, so a new one belongs at the end with a
// default, or the rows of kBills shift. A null text means that the column is left out of the
// insert.
struct Bill {
    const char* flag;
    const char* type;
    const char* id;
    const char* date;
    const char* partner;
    // Stored positive for receipts and payments alike; the sign belongs to the listing. F1 is
    // stored as 5000 and listed on AR as -5000.
    qint64 cents;
    const char* dept = nullptr;
    const char* person = nullptr;
    const char* settle = nullptr;
    const char* code = nullptr;
    // Goes into both cItemCode and csItemCode. The listed item name also needs an account whose
    // cass_item names the item's class, as 112201 does with class "00" for I1.
    const char* item = nullptr;
    const char* currency = "人民币";
    const char* checkMan = nullptr;
    const char* cancelMan = nullptr;
    int send = 0;
    const char* op = "王芳";
    // R8 carries 2 here and is otherwise an ordinary open bill, so its absence from the default
    // list rests on this field alone. R9 does the same for the start flag below.
    int payForOther = 0;
    int start = 0;
    // 0 stands for "same as cents", so a fully settled bill cannot be written with this field.
    qint64 openCents = 0;
};

// Default-listed AR bills: R1, R2, F1 (a payment), O'1, A%1, A_1, R6,
// R7 (a partner without a name), R10 (a line's partner is missing), R11
// (a department and partner department that no longer exist), R12 and R13
// (an inventory item).
const Bill kBills[] = {
    {"AR", "48", "R1", "2025-03-01", "C01", 70000, "0102", "P1", "12", "112201", "I1", "美元"},
    {"AR", "48", "R2", "2025-03-02", "C02", 20000, "0102", nullptr, "12", "112201", "I2"},
    {"AR", "49", "F1", "2025-03-03", "C01", 5000},
    {"AR", "48", "R3", "2025-03-04", "C01", 100, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", "张三"},
    {"AR", "48", "R4", "2025-03-04", "C01", 200, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", nullptr, "李四"},
    {"AR", "48", "R5", "2025-03-04", "C01", 300, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", nullptr, nullptr, 1},
    {"AR", "48", "O'1", "2025-03-05", "C03", 1000, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", nullptr, nullptr, 0, "a'b%"},
    {"AR", "48", "A%1", "2025-03-05", "C03", 1100},
    {"AR", "48", "A_1", "2025-03-06", "C03", 1200},
    {"AR", "48", "R6", "2025-03-06", "C04", 3000, "02", "P12", "1", "1122"},
    {"AR", "48", "R7", "2025-03-07", "C05", 4000},
    {"AR", "48", "R8", "2025-03-07", "C01", 9900, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", nullptr, nullptr, 0, "王芳", 2},
    {"AR", "48", "R9", "2025-03-07", "C01", 9900, nullptr, nullptr, nullptr, nullptr, nullptr, "人民币", nullptr, nullptr, 0, "王芳", 0, 1},
    {"AR", "48", "R10", "2025-03-08", "C01", 6000},
    {"AR", "48", "R11", "2025-03-09", "C06", 6100, "77"},
    {"AR", "48", "R12", "2025-03-10", "C01", 6200, nullptr, nullptr, nullptr, "1403", "X1"},
    {"AR", "48", "R13", "2025-03-11", "C01", 6300, nullptr, nullptr, nullptr, "1403", "X2"},
    {"AP", "49", "FK1", "2025-03-01", "V01", 8000, "01", "P1"},
    {"AP", "48", "SK1", "2025-03-02", "V01", 500},
};

// One line under a bill head. Its partner may differ from the head's, which is how a bill brings
// in a second customer: R1 belongs to C01, but its second line names C04.
struct Line {
    const char* bill;
    const char* partner;
    qint64 cents;
    const char* km = nullptr;
    const char* dept = nullptr;
    const char* person = nullptr;
};

// The lines of a bill add up to its head: R1 has 40000 + 30000 = 70000 and R10 has 3000 + 3000 =
// 6000. CX has no Customer row on purpose, so that R10 fails only when its lines are exported with
// partners. Bills not named here, such as F1, have no lines.
const Line kLines[] = {
    {"R1", "C01", 40000, "1122", "01"}, {"R1", "C04", 30000, "112201", nullptr, "P1"}, {"R2", "C02", 20000, "1122"},
    {"R6", "C04", 3000},                {"R10", "C01", 3000},                          {"R10", "CX", 3000},
    {"R11", "C06", 6100},               {"FK1", "V01", 8000},
};

// Fills the account database for the suite. Master data comes first, then the heads, then the
// lines; the lines must come last because each looks up the iID its head got on insert.
void fill(Db& db)
{
    const auto rows = [&](const char* table, std::initializer_list<ColumnValues> list) {
        for (const ColumnValues& v : list) db.insertRow(QLatin1String(table), v);
    };
    // Class codes nest by prefix, "0102" lying under "01". An export that reaches "0102" must
    // bring "01" as well, while "02" is there to show that unreached classes stay behind.
    rows("CustomerClass", {{{"cCCCode", "01"}, {"cCCName", "华东"}}, {{"cCCCode", "0102"}, {"cCCName", "上海"}},
                           {{"cCCCode", "02"}, {"cCCName", "华北"}}});
    rows("DistrictClass", {{{"cDCCode", "1"}, {"cDCName", "东区"}}, {{"cDCCode", "11"}, {"cDCName", "东一"}}});
    // Neither "77" nor "7701" has a row here. R11 names the first and customer C06 the second, to
    // test references to departments that are gone.
    rows("Department", {{{"cDepCode", "01"}, {"cDepName", "销售部"}}, {{"cDepCode", "0102"}, {"cDepName", "销售二部"}},
                        {{"cDepCode", "02"}, {"cDepName", "财务部"}}});
    rows("Person", {{{"cPersonCode", "P1"}, {"cPersonName", "赵一"}, {"cDepCode", "0102"}},
                    {{"cPersonCode", "P12"}, {"cPersonName", "钱二"}, {"cDepCode", "02"}}});
    // The head units cover the awkward shapes: C01 names itself, C02 and C03 name each other, and
    // C04 points to C01. An export that followed heads without remembering what it had written
    // would never end on the first two. C05 has an empty name, which makes its bill R7 fail when
    // partners are exported.
    rows("Customer", {{{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCCCode", "0102"}, {"cDCCode", "11"}, {"cCusDepart", "0102"},
                       {"cCusPPerson", "P1"}, {"cCusHeadCode", "C01"}, {"iid", 1}, {"iCusCreLine", Money::fromCents(12345)}},
                      {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCusHeadCode", "C03"}, {"iid", 2}},
                      {{"cCusCode", "C03"}, {"cCusName", "三号客户"}, {"cCusHeadCode", "C02"}, {"iid", 3}},
                      {{"cCusCode", "C04"}, {"cCusName", "四号客户"}, {"cCCCode", "01"}, {"cCusHeadCode", "C01"}, {"iid", 4}},
                      {{"cCusCode", "C05"}, {"cCusName", ""}, {"iid", 5}},
                      {{"cCusCode", "C06"}, {"cCusName", "六号客户"}, {"cCusDepart", "7701"}, {"iid", 6}}});
    rows("Vendor", {{{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVCCode", "01"}, {"iid", 1}}});
    rows("VendorClass", {{{"cVCCode", "01"}, {"cVCName", "原料"}}});
    // cass_item ties an account to an item class: 112201 to "00", which has its own item tables,
    // and 1403 to "98". 1122 has none and is also the parent of 112201, so it must travel whenever
    // 112201 does.
    rows("code", {{{"ccode", "1122"}, {"ccode_name", "应收账款"}, {"igrade", 1}},
                  {{"ccode", "112201"}, {"ccode_name", "应收工程款"}, {"igrade", 2}, {"cass_item", "00"}},
                  {{"ccode", "1403"}, {"ccode_name", "原材料"}, {"igrade", 1}, {"cass_item", "98"}}});
    rows("SettleStyle", {{{"cSSCode", "1"}, {"cSSName", "现金"}}, {{"cSSCode", "12"}, {"cSSName", "现金支票"}}});
    rows("foreigncurrency", {{{"cexch_name", "美元"}, {"cexch_code", "USD"}}});
    // Class "00" with one added column; "98" is kept as inventories.
    AddItemClass(db, QStringLiteral("00"), QStringLiteral("工程"), QStringLiteral("22"));
    // Describes the added column; the ALTER TABLE below creates it. The two must agree in name,
    // because the export has to rebuild the column in the new file and carry its value, "红" for
    // I1.
    db.insertRow("fitemstructure", {{"citem_class", "00"}, {"citem_sqr", 20}, {"cfield_name", "cColor"}, {"ctext", "颜色"},
                                    {"imode", 6}, {"itype", 3}, {"ilength", 10}, {"iSubItem", 0}});
    db.exec(QStringLiteral("ALTER TABLE fitemss00 ADD COLUMN cColor TEXT"));
    // The two items sit in sibling classes, "0101" and "0102", whose common parent "01" must reach
    // the file only once.
    rows("fitemss00", {{{"citemcode", "I1"}, {"citemname", "一号工程"}, {"citemccode", "0101"}, {"cColor", "红"}},
                       {{"citemcode", "I2"}, {"citemname", "二号工程"}, {"citemccode", "0102"}}});
    rows("fitemss00class", {{{"cItemCcode", "01"}, {"cItemCname", "土建"}}, {{"cItemCcode", "0101"}, {"cItemCname", "地基"}},
                            {{"cItemCcode", "0102"}, {"cItemCname", "主体"}}});
    rows("fitem", {{{"citem_class", "98"}, {"citem_name", "存货"}, {"ctable", "Inventory"}, {"cClasstable", "InventoryClass"}}});

    for (const Bill& b : kBills) {
        const Money amount = Money::fromCents(b.cents);
        ColumnValues v{{"cFlag", b.flag},          {"cVouchType", b.type},     {"cVouchID", b.id},
                       {"dVouchDate", b.date},     {"iPeriod", 3},             {"cDwCode", b.partner},
                       {"cexch_name", b.currency}, {"iExchRate", 1.0},         {"iAmount", amount},
                       {"iAmount_f", amount},      {"iRAmount_f", Money::fromCents(b.openCents ? b.openCents : b.cents)},
                       {"bSend", b.send},          {"cOperator", b.op},        {"iPayForOther", b.payForOther},
                       {"bStartFlag", b.start},    {"cDigest", QStringLiteral("摘要") + QLatin1String(b.id)}};
        // Adds a column only when there is a value, so that an absent code is not stored as an
        // empty string.
        const auto opt = [&](const char* col, const char* value) {
            if (value) v.emplace_back(QLatin1String(col), QString::fromUtf8(value));
        };
        opt("cDeptCode", b.dept);
        opt("cPerson", b.person);
        opt("cSSCode", b.settle);
        opt("cCode", b.code);
        opt("cItemCode", b.item);
        opt("csItemCode", b.item);
        opt("cCheckMan", b.checkMan);
        opt("cCancelMan", b.cancelMan);
        db.insertRow("Ap_CloseBill", v);
    }
    for (const Line& l : kLines) {
        // The iID is not set when the head is inserted, so it is read back by bill number. This
        // needs numbers that are unique over both sides in kBills.
        const QVariant head = db.scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ?"), {QString::fromUtf8(l.bill)});
        // The open amounts equal the full amounts here. They are filled so that the export can be
        // shown to leave iRAmt out of the file's lines.
        ColumnValues v{{"iID", head.toLongLong()},
                       {"cCusVen", l.partner},
                       {"iAmt", Money::fromCents(l.cents)},
                       {"iAmt_f", Money::fromCents(l.cents)},
                       {"iRAmt", Money::fromCents(l.cents)},
                       {"iRAmt_f", Money::fromCents(l.cents)},
                       {"iType", 0},
                       {"bPrePay", 0}};
        if (l.km) v.emplace_back(QStringLiteral("cKm"), QString::fromUtf8(l.km));
        if (l.dept) v.emplace_back(QStringLiteral("cDepCode"), QString::fromUtf8(l.dept));
        if (l.person) v.emplace_back(QStringLiteral("cPersonCode"), QString::fromUtf8(l.person));
        db.insertRow("Ap_CloseBills", v);
    }
}

// Each test gets a fresh session on the shared database and a temporary directory of its own for
// the exchange files. Tests start on the AR side; those for AP replace the session.
class SendBillsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("send-bills-1"), fill); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s = session(Side::AR);
        // Exports in earlier tests leave their bills marked as sent, and the default query would
        // then no longer list them. This brings back the seeded state, in which only R5 is sent.
        // It covers both sides, so FK1 is reset too.
        s.db->exec(QStringLiteral("UPDATE Ap_CloseBill SET bSend = CASE WHEN cVouchID = 'R5' THEN 1 ELSE 0 END"));
    }

    // Opens another connection to the suite's database. The local currency must be the one the
    // seeded bills use by default, which leaves R1, in 美元, as the foreign bill.
    static Session session(Side side)
    {
        Session out;
        out.db = std::shared_ptr<Db>(s_db->connect());
        out.side = side;
        out.localCurrency = QStringLiteral("人民币");
        return out;
    }

    // The numbers keep the query's order, so comparing them with a list checks the sorting as well
    // as the selection.
    QStringList numbers(const SendCondition& c) const
    {
        QStringList out;
        for (const SendBill& b : SendQuery(s, c).bills) out << b.vouchId;
        return out;
    }

    // The file lies in the test's own directory and goes with it. A test that needs a second file
    // at the same time must give it another name, or both connections would open out.db.
    std::unique_ptr<Db> newFile(const QString& name = QStringLiteral("out.db"))
    {
        return Db::open(QStringLiteral("sqlite:") + dir.filePath(name));
    }
    // Builds the rows as the list would pass them to the export. The type name is derived from the
    // number: F1 and FK1 start with F and become payments, all others receipts. A new payment in
    // kBills needs a number that follows this rule.
    static QList<SendRow> rows(std::initializer_list<std::pair<bool, const char*>> list)
    {
        QList<SendRow> out;
        for (auto [marked, id] : list) {
            const QString no = QString::fromUtf8(id);
            out.push_back({marked, no.startsWith(u'F') ? QStringLiteral("付款单") : QStringLiteral("收款单"), no});
        }
        return out;
    }
    // There is no DISTINCT on purpose: a master row written twice shows up twice and breaks the
    // comparison. The order is that of text, so "R12" comes before "R2". Table and key are pasted
    // into the SQL and must be plain names.
    static QStringList keys(Db& file, const QString& table, const QString& key)
    {
        QStringList out;
        for (RecordSet rs = file.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(key, table)); !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }
    // R5 is left out because it is seeded as sent; an empty result thus means that the export
    // under test marked nothing.
    QStringList sent() const
    {
        QStringList out;
        for (RecordSet rs = s.db->query(QStringLiteral("SELECT cVouchID FROM Ap_CloseBill WHERE bSend = 1 AND cVouchID <> 'R5' "
                                                       "ORDER BY cVouchID"));
             !rs.eof(); rs.moveNext())
            out << rs.field(0).toString();
        return out;
    }
    // Counts tables rather than rows: after a failed export even the empty tables it had created
    // must be gone.
    static int tableCount(Db& file)
    {
        return file.scalar(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'table'")).toInt();
    }
    // The export's failure text, "" when it succeeded; kExportLinesError
    // texts start with "lines: ".
    QString failure(Db& file, const QList<SendRow>& list, const SendChoice& choice)
    {
        try {
            // The returned value is dropped, so the empty text says only that nothing was thrown.
            // The false returned for an empty list is checked directly in a test below.
            ExportBills(s, file, list, choice);
            return QString();
        } catch (const Error& e) {
            // The prefix separates a failure in a bill's lines from one in its head or master
            // data, which the description alone would not show.
            return (e.number() == kExportLinesError ? QStringLiteral("lines: ") : QString()) + e.description();
        }
    }

    Session s;
    QTemporaryDir dir;
};

// ---- The send query -------------------------------------------------

TEST_F(SendBillsTest, TheDefaultsListUnauditedUnverifiedUnsentBillsInDateOrderWithSignedSums)
{
    const SendList list = SendQuery(s, SendCondition{});
    QStringList ids;
    for (const SendBill& b : list.bills) ids << b.vouchId;
    // Bills of one day are ordered by number, not by insertion: A%1 comes before O'1 although it
    // was inserted after it. Missing are R3 (audited), R4 (verified), R5 (sent), R8 and R9.
    EXPECT_EQ(ids, QStringList({"R1", "R2", "F1", "A%1", "O'1", "A_1", "R6", "R7", "R10", "R11", "R12", "R13"}));
    // The payment lists negative and lowers the sums.
    EXPECT_EQ(list.bills[2].amountF, Money::fromCents(-5000));
    EXPECT_EQ(list.bills[2].typeName, QStringLiteral("付款单"));
    // The expected sum is worked out from the seed with payments subtracted, so that new bills
    // need no new constant. With the present rows it is 124900 in receipts less 5000 for F1, that
    // is 119900 cents.
    qint64 total = 0;
    for (const Bill& b : kBills)
        if (QLatin1String(b.flag) == QLatin1String("AR") && ids.contains(QString::fromUtf8(b.id)))
            total += QLatin1String(b.type) == QLatin1String("48") ? b.cents : -b.cents;
    EXPECT_EQ(list.sumF, Money::fromCents(total));
    // Both sums are equal only because fill stores the same figure in iAmount and iAmount_f, even
    // for the dollar bill R1.
    EXPECT_EQ(list.sum, Money::fromCents(total));
    // The item's name only with an account and an item.
    EXPECT_EQ(list.bills[0].itemName, QStringLiteral("一号工程"));
    EXPECT_EQ(list.bills[0].partnerName, QStringLiteral("一号客户"));
    EXPECT_EQ(list.bills[0].date, QStringLiteral("2025-03-01"));
    // R6 has account 1122 but no item, so the name stays empty.
    EXPECT_EQ(list.bills[6].itemName, QString());

    // On AP a receipt lists negative.
    s = session(Side::AP);
    const SendList ap = SendQuery(s, SendCondition{});
    // Asserted, not just expected, because the next check reads the second element.
    ASSERT_EQ(ap.bills.size(), 2u);
    EXPECT_EQ(ap.bills[1].amount, Money::fromCents(-500));
    // FK1 counts 8000 and the receipt SK1 -500, the reverse of the signs on AR.
    EXPECT_EQ(ap.sum, Money::fromCents(7500));
}

TEST_F(SendBillsTest, EachConditionSelectsAsTyped)
{
    // Starts from the default condition and changes only what the case is about, so the other
    // defaults still apply.
    const auto cond = [](const std::function<void(SendCondition&)>& f) {
        SendCondition c;
        f(c);
        return c;
    };
    // In the masks 2 selects only the bills already audited, verified or sent, and 3 selects both
    // states. The unnamed defaults keep working: with all sending states, C01 has R3, R4 and R5 on
    // 2025-03-04, yet only R5 is listed because R3 is audited and R4 verified.
    const struct {
        const char* name;
        // Amounts are compared as stored, with both ends included: 5000 to 6000 finds F1, though
        // it is listed as -5000, and R10 at exactly 6000. Departments and settle styles match by
        // prefix, so style "1" also finds "12", while person "P1" must not find P12 on R6.
        SendCondition c;
        // The odd numbers prove that wildcards are plain text: as a LIKE pattern, A%1 would also
        // match A_1, and A_1 would match A%1. Each case must return just the one.
        QStringList want;
    } cases[] = {
        {"audited", cond([](SendCondition& c) { c.auditMask = 2; }), {"R3"}},
        {"both audit states", cond([](SendCondition& c) { c.auditMask = 3; c.vouchId1 = c.vouchId2 = "R3"; }), {"R3"}},
        {"verified", cond([](SendCondition& c) { c.verifyMask = 2; }), {"R4"}},
        {"sent", cond([](SendCondition& c) { c.sendMask = 2; }), {"R5"}},
        {"all sending states", cond([](SendCondition& c) { c.sendMask = 3; c.partner = "C01"; c.date1 = QDate(2025, 3, 4); c.date2 = QDate(2025, 3, 4); }), {"R5"}},
        {"department prefix", cond([](SendCondition& c) { c.department = "01"; }), {"R1", "R2"}},
        {"settle style prefix", cond([](SendCondition& c) { c.settleStyle = "1"; }), {"R1", "R2", "R6"}},
        {"settle style exact below", cond([](SendCondition& c) { c.settleStyle = "12"; }), {"R1", "R2"}},
        {"person exact", cond([](SendCondition& c) { c.person = "P1"; }), {"R1"}},
        {"partner exact", cond([](SendCondition& c) { c.partner = "C0"; }), {}},
        {"type", cond([](SendCondition& c) { c.vouchType = "49"; }), {"F1"}},
        {"currency", cond([](SendCondition& c) { c.currency = "美元"; }), {"R1"}},
        {"amount range on the stored amount", cond([](SendCondition& c) { c.amount1 = Money::fromCents(5000); c.amount2 = Money::fromCents(6000); }), {"F1", "R10"}},
        {"open amount", cond([](SendCondition& c) { c.open1 = Money::fromCents(70000); }), {"R1"}},
        {"dates", cond([](SendCondition& c) { c.date1 = QDate(2025, 3, 2); c.date2 = QDate(2025, 3, 3); }), {"R2", "F1"}},
        {"apostrophe", cond([](SendCondition& c) { c.vouchId1 = c.vouchId2 = "O'1"; }), {"O'1"}},
        {"percent", cond([](SendCondition& c) { c.vouchId1 = c.vouchId2 = "A%1"; }), {"A%1"}},
        {"underscore", cond([](SendCondition& c) { c.vouchId1 = c.vouchId2 = "A_1"; }), {"A_1"}},
        {"operator with quote and percent", cond([](SendCondition& c) { c.enteredBy = "a'b%"; }), {"O'1"}},
        {"operator pattern is plain", cond([](SendCondition& c) { c.enteredBy = "%"; }), {}},
        {"department pattern is plain", cond([](SendCondition& c) { c.department = "_"; }), {}},
        {"verifier and auditor", cond([](SendCondition& c) { c.verifyMask = c.auditMask = 3; c.verifiedBy = "李四"; }), {"R4"}},
        {"no match", cond([](SendCondition& c) { c.vouchId1 = "ZZ"; }), {}},
    };
    for (const auto& t : cases) EXPECT_EQ(numbers(t.c), t.want) << t.name;
    // An empty result must still give a usable sum of zero, not a null or an error.
    SendCondition none;
    none.vouchId1 = QStringLiteral("ZZ");
    const SendList empty = SendQuery(s, none);
    EXPECT_TRUE(empty.bills.empty());
    EXPECT_EQ(empty.sum, Money());
}

// ---- The export ----------------------------------------------------------

TEST_F(SendBillsTest, EverythingChosenWritesEachMasterRowOnceAndMarksTheTickedBillsSent)
{
    // Vendors and vendor classes are left off, so the Vendor table checked below has to stay
    // empty.
    SendChoice all;
    all.bCustomer = all.bCustomerClass = all.bDepartment = all.bPerson = all.bCode = all.bSettleStyle = all.bItem =
        all.bForeigncurrency = all.bDistrictClass = true;
    auto file = newFile();
    QList<int> progress;
    // O'1 is in the list but not ticked. It must be neither written nor marked, and the progress
    // must still run from 0 to 6 without a gap.
    ASSERT_TRUE(ExportBills(s, *file, rows({{true, "R1"}, {false, "O'1"}, {true, "R2"}, {true, "F1"}, {true, "R12"}, {true, "R13"}}),
                            all, [&](int n) { progress << n; }));
    EXPECT_EQ(progress, QList<int>({0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sent(), QStringList({"F1", "R1", "R12", "R13", "R2"}));

    EXPECT_EQ(keys(*file, "Ap_CloseBill", "cVouchID"), QStringList({"F1", "R1", "R12", "R13", "R2"}));
    EXPECT_EQ(file->scalar("SELECT count(*) FROM Ap_CloseBills").toInt(), 3);  // F1 has no lines
    // C01 names itself as head unit, C02 and C03 each other; C04 comes with a line.
    EXPECT_EQ(keys(*file, "Customer", "cCusCode"), QStringList({"C01", "C02", "C03", "C04"}));
    // Reads the column as a raw integer and compares it with the Money's own units, so a value
    // rescaled or rounded on the way would be noticed.
    EXPECT_EQ(file->scalar("SELECT iCusCreLine FROM Customer WHERE cCusCode = 'C01'").toLongLong(), Money::fromCents(12345).units());
    EXPECT_EQ(keys(*file, "CustomerClass", "cCCCode"), QStringList({"01", "0102"}));
    EXPECT_EQ(keys(*file, "DistrictClass", "cDCCode"), QStringList({"1", "11"}));
    // "0102" comes from the heads and from customer C01; "01" is both its parent and the
    // department of R1's first line. "02" is named by none of these bills.
    EXPECT_EQ(keys(*file, "Department", "cDepCode"), QStringList({"01", "0102"}));
    EXPECT_EQ(keys(*file, "Person", "cPersonCode"), QStringList({"P1"}));
    // SQLite ignores case in table names, so "Code" here and "code" in the seed are the same name.
    EXPECT_EQ(keys(*file, "Code", "ccode"), QStringList({"1122", "112201", "1403"}));
    EXPECT_EQ(keys(*file, "SettleStyle", "cSSCode"), QStringList({"1", "12"}));
    // The local currency has no row; the dollar travels once.
    EXPECT_EQ(keys(*file, "foreigncurrency", "cexch_name"), QStringList({"美元"}));
    EXPECT_TRUE(keys(*file, "Vendor", "cVenCode").isEmpty());
    // Two items of one new class: its tables and column once; the inventory class only as its class row.
    EXPECT_EQ(keys(*file, "fitem", "citem_class"), QStringList({"00", "98"}));
    // Compared with the source instead of a fixed number, so the check holds however many
    // structure rows AddItemClass puts in beside the added column.
    EXPECT_EQ(file->scalar("SELECT count(*) FROM fitemstructure WHERE citem_class = '00'").toInt(),
              s.db->scalar("SELECT count(*) FROM fitemstructure WHERE citem_class = '00'").toInt());
    EXPECT_EQ(keys(*file, "fitemss00", "citemcode"), QStringList({"I1", "I2"}));
    EXPECT_EQ(file->scalar("SELECT cColor FROM fitemss00 WHERE citemcode = 'I1'").toString(), QStringLiteral("红"));
    EXPECT_EQ(keys(*file, "fitemss00class", "cItemCcode"), QStringList({"01", "0101", "0102"}));
    EXPECT_FALSE(file->tableExists(QStringLiteral("fitemss98")));
    // Heads as the view has them; the sender's fields stay empty.
    RecordSet head = file->query("SELECT * FROM Ap_CloseBill WHERE cVouchID = 'F1'");
    EXPECT_EQ(head["cVouchType"].toString(), QStringLiteral("49"));
    // The file carries the stored, positive amount; the minus sign of the listing must not leak
    // into it.
    EXPECT_EQ(head["iAmount"].toMoney(), Money::fromCents(5000));
    EXPECT_EQ(head["cDwName"].toString(), QStringLiteral("一号客户"));
    EXPECT_EQ(head["cFlag"].toString(), QStringLiteral("AR"));
    EXPECT_TRUE(head["cSrcFlag"].isNull() && head["cItemName"].isNull() && head["iImported"].isNull());
    // The written file is one the receiver opens as this system's.
    EXPECT_EQ(file->scalar("SELECT count(*) FROM AccInformation WHERE cName = 'cBaseExch'").toInt(), 1);
}

// With nothing chosen, the master tables must still be created, only left empty; the counts below
// query each of them.
TEST_F(SendBillsTest, WithoutMasterDataTheFileHoldsSettingsHeadsAndLinesOnly)
{
    auto file = newFile();
    ASSERT_TRUE(ExportBills(s, *file, rows({{true, "R1"}, {true, "R6"}}), SendChoice{}));
    EXPECT_EQ(keys(*file, "Ap_CloseBill", "cVouchID"), QStringList({"R1", "R6"}));
    // Two lines from R1 and one from R6.
    EXPECT_EQ(file->scalar("SELECT count(*) FROM Ap_CloseBills").toInt(), 3);
    for (const char* t : {"Customer", "Vendor", "CustomerClass", "VendorClass", "Department", "Person", "Code", "SettleStyle", "fitem",
                          "fitemstructure", "foreigncurrency", "DistrictClass"})
        EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;
    // The open amounts do not travel.
    EXPECT_FALSE(file->query("SELECT * FROM Ap_CloseBills").hasField(QStringLiteral("iRAmt")));
}

TEST_F(SendBillsTest, PartialChoicesWriteOnlyWhatTheyReach)
{
    // Persons without departments; classes and districts without partners.
    SendChoice choice;
    // R1 reaches a customer class and a district only through its customer C01. With customers
    // off, ticking those two has no effect, and P1's department "0102" stays out because
    // departments are off.
    choice.bPerson = choice.bCustomerClass = choice.bDistrictClass = true;
    auto file = newFile();
    ASSERT_TRUE(ExportBills(s, *file, rows({{true, "R1"}}), choice));
    EXPECT_EQ(keys(*file, "Person", "cPersonCode"), QStringList({"P1"}));
    for (const char* t : {"Department", "Customer", "CustomerClass", "DistrictClass"})
        EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toInt(), 0) << t;

    // A department that no longer exists writes nothing and the export goes on.
    SendChoice deps;
    deps.bCustomer = deps.bDepartment = true;
    auto second = newFile(QStringLiteral("second.db"));
    ASSERT_TRUE(ExportBills(s, *second, rows({{true, "R11"}, {true, "R6"}}), deps));
    // C01 is on neither bill; it comes along as the head unit of C04, R6's partner.
    EXPECT_EQ(keys(*second, "Customer", "cCusCode"), QStringList({"C01", "C04", "C06"}));
    // "02" is R6's own department. "0102" is named only by C01, so this also shows that a head
    // unit brings its department, with the parent "01".
    EXPECT_EQ(keys(*second, "Department", "cDepCode"), QStringList({"01", "0102", "02"}));
}

TEST_F(SendBillsTest, APartnerWithoutANameFailsTheWholeExportAndARetryWithoutItSucceeds)
{
    SendChoice choice;
    choice.bCustomer = true;
    auto file = newFile();
    // The missing name is reported against the bill, not the customer. R1 stands first in the
    // list, so the checks that follow also show that a good bill is not kept when a later one
    // fails.
    EXPECT_EQ(failure(*file, rows({{true, "R1"}, {true, "R7"}}), choice), QStringLiteral("单据[R7]不存在"));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(tableCount(*file), 0);
    // The same open file is used again, which works only if the failed export ended its
    // transaction and removed its tables.
    EXPECT_EQ(failure(*file, rows({{true, "R1"}, {false, "R7"}}), choice), QString());
    EXPECT_EQ(sent(), QStringList({"R1"}));
}

TEST_F(SendBillsTest, AFailingLineFailsTheWholeExportAsALinesFailure)
{
    SendChoice choice;
    choice.bCustomer = true;
    auto file = newFile();
    // R10's head partner C01 exists, so the failure can come only from the line that names CX.
    EXPECT_EQ(failure(*file, rows({{true, "R1"}, {true, "R10"}}), choice), QStringLiteral("lines: Customer[CX]不存在"));
    EXPECT_TRUE(sent().isEmpty());
    EXPECT_EQ(tableCount(*file), 0);
    // Without partners the same bill travels with both lines.
    EXPECT_EQ(failure(*file, rows({{true, "R10"}}), SendChoice{}), QString());
    EXPECT_EQ(file->scalar("SELECT count(*) FROM Ap_CloseBills").toInt(), 2);
}

TEST_F(SendBillsTest, AFailureAtAnyBillOrAtTheCommitLeavesNothingSentAndTheFileEmpty)
{
    SendChoice choice;
    choice.bCustomer = choice.bCode = true;
    const QList<SendRow> list = rows({{true, "R1"}, {true, "R2"}, {true, "F1"}});
    auto file = newFile();
    // The one file serves all rounds, so each round also depends on the cleanup of the one before.
    // Every round expects the failure text, so the export must call beforeWrite at least four
    // times for these three bills; a round in which the hook never throws returns "" and fails.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        SCOPED_TRACE(failAt);
        int writes = 0;
        // The hook holds references to writes and failAt, which live only inside the loop. It must
        // be cleared before the session is used again after the loop.
        s.beforeWrite = [&](const QString&) {
            if (++writes == failAt) throw Error(1, QStringLiteral("test"), QStringLiteral("写入失败"));
        };
        EXPECT_EQ(failure(*file, list, choice), QStringLiteral("写入失败"));
        EXPECT_TRUE(sent().isEmpty());
        EXPECT_EQ(tableCount(*file), 0);
    }
    s.beforeWrite = nullptr;
    EXPECT_EQ(failure(*file, list, choice), QString());
    EXPECT_EQ(sent(), QStringList({"F1", "R1", "R2"}));
    // An empty list is not an error: the export returns false without throwing. It gets its own
    // file so that the finished out.db is left alone.
    EXPECT_FALSE(ExportBills(s, *newFile(QStringLiteral("none.db")), {}, choice));
}

TEST_F(SendBillsTest, ThePayablesSideSendsItsPaymentsWithVendors)
{
    // Replaces the AR session from SetUp; the database behind it is the same.
    s = session(Side::AP);
    SendChoice choice;
    choice.bVendor = choice.bVendorClass = choice.bPerson = true;
    auto file = newFile();
    ASSERT_TRUE(ExportBills(s, *file, rows({{true, "FK1"}}), choice));
    EXPECT_EQ(keys(*file, "Vendor", "cVenCode"), QStringList({"V01"}));
    // The vendor class is reached through V01, as customer classes are through customers.
    EXPECT_EQ(keys(*file, "VendorClass", "cVCCode"), QStringList({"01"}));
    EXPECT_TRUE(keys(*file, "Customer", "cCusCode").isEmpty());
    // No condition is needed, since FK1 is the only head in the file.
    EXPECT_EQ(file->scalar("SELECT cFlag FROM Ap_CloseBill").toString(), QStringLiteral("AP"));
    EXPECT_EQ(s.db->scalar("SELECT bSend FROM Ap_CloseBill WHERE cVouchID = 'FK1'").toInt(), 1);
}

}  // namespace
