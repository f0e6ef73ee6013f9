// The verification detail report's server over a small ledger of both
// sides: documents with their settlement events and balances, the options,
// spread style, verification by line, each filter term alone, the data
// rights, refused conditions and requests; and the condition document the
// report's filter gives.
#include "platform/db/Db.h"
#include "platform/reportmgr/RptTypes.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "queries/VerifyDetailServer.h"
#include "support/LoginEnv.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// Texts shown as texts in the failures.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace arap;
using namespace arap::test;

namespace {

// One row of Ap_Detail as fillLedger writes it. The members from the currency on have defaults, so
// a receipt's or write-off's row can stop after its amounts; a null pointer becomes SQL NULL.
struct Row {
    const char* flag;
    const char* partner;
    const char* date;
    // On a document's or receipt's own row this pair and the coType/coId pair are equal. On a "9P"
    // row this pair is the receipt and the co pair the document it settles: HX1 carries 48/K1
    // against 26/I1.
    const char* type;
    const char* id;
    const char* coType;
    const char* coId;
    const char* proc;
    // Ledger rows with the same number belong to one write-off: both HX4 rows, 40 and 50, show as
    // a single event of 90 unless verification is by line.
    const char* cancelNo;
    // Whole units. A receivable is debited and its receipts credited; payables are the other way
    // round, so P1 is a credit of 700 and F1 a debit of 250.
    qint64 debit;
    qint64 credit;
    const char* currency = "人民币";
    const char* dept = nullptr;
    const char* person = nullptr;
    const char* inv = nullptr;
    const char* code = nullptr;
    // Key of the document line, which ties a write-off row to the line it settles; 0 means the row
    // names no line.
    qint64 line = 0;
};

// AR: invoice I1 (C01) written off by receipts K1 and K2; invoice I2 (C02)
// settled in full by K1; other document D1 of the partner "O'K%_1" in
// dollars, never settled; invoice I3 (C01, two lines) with a write-off of
// each line. AP: invoice P1 (V01) partly paid by F1.
void fillLedger(Db& db)
{
    // Class 0101 lies under 01 and holds C01, so a term on class 01 can be seen to reach the
    // classes below it.
    db.insertRow("CustomerClass", {{"cCCCode", "01"}, {"cCCName", "批发"}});
    db.insertRow("CustomerClass", {{"cCCCode", "0101"}, {"cCCName", "华东批发"}});
    db.insertRow("CustomerClass", {{"cCCCode", "02"}, {"cCCName", "零售"}});
    db.insertRow("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"iid", 1},
                              {"cCCCode", "0101"}, {"cDCCode", "11"}});
    db.insertRow("Customer", {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCusAbbName", "二号"}, {"iid", 2},
                              {"cCCCode", "02"}, {"cDCCode", "12"}});
    // The quote, percent sign and underscore in the code show whether a term's value is taken
    // literally: unescaped they would end an SQL string or act as LIKE wildcards.
    db.insertRow("Customer", {{"cCusCode", "O'K%_1"}, {"cCusName", "撇号客户"}, {"cCusAbbName", "撇号"}, {"iid", 3},
                              {"cCCCode", "02"}, {"cDCCode", "12"}});
    // K1 alone has a receipt header. K2 stays without one, so its note and bank columns come out
    // null in the report.
    db.insertRow("Ap_CloseBill", {{"cFlag", "AR"}, {"cVouchType", "48"}, {"cVouchID", "K1"}, {"cNoteNo", "N'1"},
                                  {"cBank", "工行"}, {"cBankAccount", "6222"}});
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1}});
    // Balances that follow from these rows: I1 1000 - 300 - 200 = 500, I2 300 - 300 = 0, I3 (100 +
    // 200) - (40 + 50) = 210, D1 50. Seen from the receipts: K1 600 - 300 - 300 = 0, K2 400 - 200
    // - 90 = 110. A changed amount here shifts the expected texts of several tests.
    const Row rows[] = {
        {"AR", "C01", "2026-03-01", "26", "I1", "26", "I1", "26", "JZ26I1", 1000, 0, "人民币", "D1", "P1", "A1", "1122"},
        {"AR", "C01", "2026-03-05", "48", "K1", "48", "K1", "48", "JZ48K1", 0, 600},
        {"AR", "C01", "2026-03-08", "48", "K2", "48", "K2", "48", "JZ48K2", 0, 400},
        {"AR", "C01", "2026-03-10", "48", "K1", "26", "I1", "9P", "HX1", 0, 300},
        {"AR", "C01", "2026-03-12", "48", "K2", "26", "I1", "9P", "HX2", 0, 200},
        {"AR", "C02", "2026-03-02", "26", "I2", "26", "I2", "26", "JZ26I2", 300, 0, "人民币", "D2", "P2", "A2", "112201"},
        {"AR", "C02", "2026-03-11", "48", "K1", "26", "I2", "9P", "HX3", 0, 300},
        {"AR", "O'K%_1", "2026-04-03", "R0", "D1", "R0", "D1", "R0", "JZR0D1", 50, 0, "美元", "D'%_", "P1", nullptr, "2202"},
        {"AR", "C01", "2026-03-20", "26", "I3", "26", "I3", "26", "JZ26I3", 100, 0, "人民币", "D1", "P1", "A1", "1122", 31},
        {"AR", "C01", "2026-03-20", "26", "I3", "26", "I3", "26", "JZ26I3", 200, 0, "人民币", "D1", "P1", "A2", "1122", 32},
        {"AR", "C01", "2026-03-25", "48", "K2", "26", "I3", "9P", "HX4", 0, 40, "人民币", nullptr, nullptr, "A1", nullptr, 31},
        {"AR", "C01", "2026-03-25", "48", "K2", "26", "I3", "9P", "HX4", 0, 50, "人民币", nullptr, nullptr, "A2", nullptr, 32},
        {"AP", "V01", "2026-03-01", "01", "P1", "01", "P1", "01", "JZ01P1", 0, 700},
        {"AP", "V01", "2026-03-02", "49", "F1", "49", "F1", "49", "JZ49F1", 250, 0},
        {"AP", "V01", "2026-03-15", "49", "F1", "01", "P1", "9P", "HY1", 250, 0},
    };
    for (const Row& r : rows) {
        // Turns a missing text into SQL NULL rather than an empty string, and reads the literals
        // as UTF-8 because some are Chinese.
        const auto text = [](const char* t) { return t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); };
        // Both date columns take the same day, and the _f amounts repeat the plain ones even for
        // the dollar document, so these tests cannot tell one column of such a pair from the
        // other.
        ColumnValues v{{"cFlag", r.flag},        {"cDwCode", text(r.partner)}, {"iPeriod", 3},
                       {"dRegDate", r.date},     {"dVouchDate", r.date},       {"cVouchType", r.type},
                       {"cVouchID", r.id},       {"cCoVouchType", r.coType},   {"cCoVouchID", r.coId},
                       {"cProcStyle", r.proc},   {"cCancelNo", r.cancelNo},    {"cExch_Name", text(r.currency)},
                       {"iDAmount", Money::fromWhole(r.debit)}, {"iCAmount", Money::fromWhole(r.credit)},
                       {"iDAmount_f", Money::fromWhole(r.debit)}, {"iCAmount_f", Money::fromWhole(r.credit)},
                       {"cDeptCode", text(r.dept)}, {"cPerson", text(r.person)}, {"cInvCode", text(r.inv)},
                       {"cCode", text(r.code)},  {"cDigest", QStringLiteral("摘要") + QLatin1String(r.id)},
                       {"cPZID", QStringLiteral("PZ-") + QLatin1String(r.cancelNo)}};
        // Rows without a line leave the column out altogether instead of storing 0, which would
        // look like a line key.
        if (r.line) v.push_back({"iBVid", r.line});
        db.insertRow("Ap_Detail", v);
    }
}

// The expected texts below follow this order. Fields ending in 1 belong to the listed document,
// those ending in 2 to the event that settled it, and iramount is the balance after that event.
const char* kFields = "cdwcode, cvouchid1, ctypename1, iamount1, dregdate2, cprocname, ctypename2, cvouchid2, "
                      "iamount2, iramount";

// The ledger is filled once for the suite and the tests only query it, each through a connection
// and session of its own. A test that has to write rows must use another database, as DataRights
// does.
class VerifyDetailTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("verify-detail-2"), fillLedger); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        // A fresh session for each test. It has neither sysInfo nor pub; the tests on options and
        // on data rights set these themselves.
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.operatorId = QStringLiteral("demo");
        s.loginDate = QDate(2026, 3, 31);
        s.calendar = AccountCalendar(2026);
    }

    // The widest condition: unverified and fully settled documents are both in, with no terms.
    // Tests start here and narrow one thing at a time, so a missing document can be put down to
    // that change.
    static VerifyDetailCondition all(Side side = Side::AR)
    {
        VerifyDetailCondition c;
        c.side = side;
        c.includeUnverified = true;
        c.includeZero = true;
        return c;
    }

    // The rows as "a|b|..." texts; amounts as money.
    QStringList rows(const VerifyDetailCondition& c, const QString& select = QLatin1String(kFields),
                     const QString& order = QStringLiteral("cdwcode, dvouchdate1, cvouchid1"))
    {
        // A new server for each call keeps one condition from carrying over into the next. The
        // condition goes in as XML, so each use of this helper also exercises toXml and the
        // server's reading of it.
        ArReportServer server;
        QString prompt;
        EXPECT_TRUE(server.prepare(s, c.toXml(), prompt, 4)) << prompt.toStdString();
        const std::optional<RecordSet> rs = server.Rows(VerifyDetailRowRequest(select, order));
        EXPECT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
        // The checks above do not stop the function, since a fatal gtest assertion cannot be used
        // where a value is returned; this return keeps the loop off an empty result.
        if (!rs) return {};
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < rs->fieldCount(); ++f) {
                // Field names come back in the case in which they were requested, so they are
                // lowered before the amount columns are recognised.
                const QString name = rs->fieldNames().at(f).toLower();
                const QVariant v = rs->at(r, f).value();
                // Tested before the amount branch, so a document without events shows "~" and not
                // a zero amount: D1 ends in "~|~|50".
                if (v.isNull()) cells << QStringLiteral("~");
                else if (name.startsWith(QLatin1String("iamount")) || name.startsWith(QLatin1String("iramount")))
                    cells << Money::fromVariant(v).toString(0);
                else cells << v.toString();
            }
            out << cells.join(u'|');
        }
        return out;
    }

    // Owned by the suite: set before the first test and released after the last, while each test's
    // connection lives in its session.
    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
};

// Each document with its settlement events one per row, the receipts'
// fields and the balance after each; a document without any only when
// unverified ones are included; settled ones dropped with "否".
TEST_F(VerifyDetailTest, DocumentsWithTheirEventsAndTheOptions)
{
    VerifyDetailCondition c = all();
    // The balance runs down within a document and starts anew at the next: I1 goes 1000, 700, 500.
    // I3 is one document here, its lines added up to 300 and the HX4 rows to 90.
    const QStringList whole{
        "C01|I1|专用发票|1000|2026-03-10|核销|收款单|K1|300|700",
        "C01|I1|专用发票|1000|2026-03-12|核销|收款单|K2|200|500",
        "C01|I3|专用发票|300|2026-03-25|核销|收款单|K2|90|210",
        "C02|I2|专用发票|300|2026-03-11|核销|收款单|K1|300|0",
        "O'K%_1|D1|应收单|50|~|~|~|~|~|50",
    };
    EXPECT_EQ(rows(c), whole);
    c.includeUnverified = false;
    // D1 is the only document without an event and sorts last by partner code, so dropping it
    // leaves the first four rows.
    EXPECT_EQ(rows(c), whole.mid(0, 4));
    c.includeZero = false;
    // I2, settled to 0 by K1, is the next to go. I1 and I3 still have balances and stay.
    EXPECT_EQ(rows(c), whole.mid(0, 3));
    // The requested fields exactly, in the requested order; the rows of a
    // document together whatever the event order asked.
    ArReportServer server;
    QString prompt;
    ASSERT_TRUE(server.prepare(s, all().toXml(), prompt, 4));
    // By amount alone I1's events of 300 and 200 would come before I3's 90. The expected order has
    // I3 first, because the document's key (descending) ranks documents and the amount only orders
    // the events inside one.
    const std::optional<RecordSet> rs =
        server.Rows(VerifyDetailRowRequest(QStringLiteral("iRAmount, cVouchID1, cVouchID2"),
                                           QStringLiteral("iamount2 desc, cvouchid1 desc")));
    ASSERT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
    EXPECT_EQ(rs->fieldNames(), (QStringList{"iRAmount", "cVouchID1", "cVouchID2"}));
    QStringList docs;
    // D1 has no settling receipt; its null turns into an empty text, hence "D1:".
    for (int r = 0; r < rs->recordCount(); ++r) docs << rs->at(r, 1).toString() + QLatin1Char(':') + rs->at(r, 2).toString();
    EXPECT_EQ(docs, (QStringList{"I3:K2", "I2:K1", "I1:K1", "I1:K2", "D1:"}));
    // Row 2 is I1 with K1: 1000 - 300 = 700. The balance follows the events even though it is
    // requested as the first field.
    EXPECT_EQ(rs->at(2, 0).toMoney().toString(0), QStringLiteral("700"));
}

// The payables side, and spread style: each receipt with the documents it
// settled.
TEST_F(VerifyDetailTest, PayablesAndSpreadStyle)
{
    // F1's own ledger row does not appear as a listed document; it shows only as the event that
    // takes P1 from 700 to 450.
    EXPECT_EQ(rows(all(Side::AP)), QStringList{"V01|P1|专用发票|700|2026-03-15|核销|付款单|F1|250|450"});
    VerifyDetailCondition c = all();
    c.spreadStyle = true;
    // The partner is that of the listed receipt: K1 belongs to C01, and so its second row says C01
    // although I2 is C02's. K1 runs 600, 300, 0 and K2 400, 200, 110. D1 is missing because no
    // receipt touched it.
    EXPECT_EQ(rows(c), (QStringList{"C01|K1|收款单|600|2026-03-10|核销|专用发票|I1|300|300",
                                    "C01|K1|收款单|600|2026-03-11|核销|专用发票|I2|300|0",
                                    "C01|K2|收款单|400|2026-03-12|核销|专用发票|I1|200|200",
                                    "C01|K2|收款单|400|2026-03-25|核销|专用发票|I3|90|110"}));
    // The note and bank of the receipt: the settling one, or the listed one.
    const QString note = QStringLiteral("cvouchid1, cvouchid2, cnoteno, cbank, cbankaccount");
    // In spread style the receipt is the listed document, otherwise the settling one; the bank
    // fields follow the receipt in both. K2 has no header row and gives nulls.
    EXPECT_EQ(rows(c, note), (QStringList{"K1|I1|N'1|工行|6222", "K1|I2|N'1|工行|6222", "K2|I1|~|~|~", "K2|I3|~|~|~"}));
    EXPECT_EQ(rows(all(), note).mid(0, 2), (QStringList{"I1|K1|N'1|工行|6222", "I1|K2|~|~|~"}));
    c.side = Side::AP;
    // The same payment seen from its own side is used up, 250 - 250 = 0, while P1 above still owes
    // 450.
    EXPECT_EQ(rows(c), QStringList{"V01|F1|付款单|250|2026-03-15|核销|专用发票|P1|250|0"});
}

// Verification by document line: an invoice's rows per line, each line's
// inventory with the event that settled it.
TEST_F(VerifyDetailTest, VerificationByLineSplitsAnInvoiceByInventory)
{
    auto info = std::make_shared<SysInfo>();
    // The report takes this option from the session's SysInfo. With the value 3 it lists document
    // lines; the sessions of the other tests lack it and get whole documents.
    info->setOption(QStringLiteral("ApHXStyle"), QStringLiteral("3"));
    s.sysInfo = info;
    VerifyDetailCondition c = all();
    // A one-value term: the two range ends stay empty and the value comes last. It leaves C01's
    // documents I1 and I3.
    c.where.append({QStringLiteral("cdwcode"), false, {}, {}, QStringLiteral("C01")});
    // Each line keeps its own balance: A1 100 - 40 = 60, A2 200 - 50 = 150. I1 was entered without
    // a line key and still shows as one row per event.
    EXPECT_EQ(rows(c, QStringLiteral("cvouchid1, cinvcode, iamount1, cvouchid2, iamount2, iramount")),
              (QStringList{"I1|A1|1000|K1|300|700", "I1|A1|1000|K2|200|500", "I3|A1|100|K2|40|60",
                           "I3|A2|200|K2|50|150"}));
}

// Each term alone: the documents it leaves, values found exactly as typed.
TEST_F(VerifyDetailTest, EachTermAlone)
{
    // One term and the documents that must remain, in order of document date.
    struct Case {
        const char* field;
        const char* from;
        const char* to;  // nullptr: a one-value term
        QStringList docs;
    };
    // Codes match literally: "O'K_" and "D%" find nothing although codes of that shape exist.
    // Class 01 and account 1122 also take in what lies below them, 0101 and 112201. Both ends of a
    // range count: I2 falls on the first day and I3 on the last. An empty upper end leaves the
    // range open. The date is the document's own: I1 of 1 March is out although its write-offs
    // fall inside the range. Item A2 finds I3 through its second line alone.
    const Case cases[] = {
        {"cdwcode", "C02", "O'K%_1", {"I2", "D1"}},
        {"cdwcode", "O'K%_1", nullptr, {"D1"}},
        {"cdwcode", "O'K_", nullptr, {}},
        {"cdwccode", "01", nullptr, {"I1", "I3"}},
        {"cdwccode", "0101", "02", {"I1", "I2", "I3", "D1"}},
        {"cdwdcode", "12", "12", {"I2", "D1"}},
        {"cdeptcode", "D'%_", nullptr, {"D1"}},
        {"cdeptcode", "D%", nullptr, {}},
        {"cperson", "P2", nullptr, {"I2"}},
        {"cinvcode", "A2", "A2", {"I2", "I3"}},
        {"ccode", "1122", nullptr, {"I1", "I2", "I3"}},
        {"ccode", "2202", "2202", {"D1"}},
        {"ddate", "2026-03-02", "2026-03-20", {"I2", "I3"}},
        {"ddate", "2026-04-01", "", {"D1"}},
        {"cexch_name", "美元", nullptr, {"D1"}},
    };
    for (const Case& k : cases) {
        VerifyDetailCondition c = all();
        // A term is either a range or a single value, and the members of the unused form stay
        // empty. An empty but non-null "to" still makes a range.
        const FilterTerm t{QLatin1String(k.field), k.to != nullptr, k.to ? QString::fromUtf8(k.from) : QString(),
                           k.to ? QString::fromUtf8(k.to) : QString(), k.to ? QString() : QString::fromUtf8(k.from)};
        // The date has a member of its own in the condition and does not go into the list of
        // terms.
        if (t.field == QLatin1String("ddate")) c.date = t;
        else c.where.append(t);
        QStringList docs = rows(c, QStringLiteral("cvouchid1"), QStringLiteral("dvouchdate1"));
        // A document comes back once for each of its events, I1 twice for instance; only the set
        // of documents matters here.
        docs.removeDuplicates();
        EXPECT_EQ(docs, k.docs) << k.field << " " << k.from;
    }
}

// The operator's partner and department rights limit the documents.
TEST_F(VerifyDetailTest, DataRights)
{
    // This test needs a real login and writes rights, so it fills the same ledger into an account
    // of its own and leaves the suite's database as it was.
    LoginEnv env(2026);
    std::shared_ptr<Db> conn = env.account();
    fillLedger(*conn);
    env.addUser(QStringLiteral("u1"), QStringLiteral("张三"));
    const std::shared_ptr<Login> login = env.login(QStringLiteral("u1"), QStringLiteral("AR"), QDate(2026, 3, 31));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    // The rights rows below are inserted through this same connection, the one the report reads
    // from.
    s.db = conn;
    s.pub = pub;
    const auto docs = [&] {
        QStringList d = rows(all(), QStringLiteral("cvouchid1"));
        d.removeDuplicates();
        return d;
    };
    // With no right switched on, the operator sees all four documents.
    EXPECT_EQ(docs(), (QStringList{"I1", "I3", "I2", "D1"}));
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    // Customers are granted by their iid and not by their code: 1 is C01 and 2 is C02. The partner
    // of D1 has iid 3, gets no grant, and D1 drops out.
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '2', 0)");
    EXPECT_EQ(docs(), (QStringList{"I1", "I3", "I2"}));
    login->SetDataRightSwitches(QStringLiteral("customer=True,department=True"));
    // Departments are granted by code. Both rights now have to hold: I1 and I3 pass on the
    // customer but belong to D1, which leaves I2 in D2.
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', 'D2', 0)");
    EXPECT_EQ(docs(), QStringList{"I2"});
}

// A malformed condition, an unknown term and a field outside the list are
// refused with the prompt naming the element.
TEST_F(VerifyDetailTest, RefusedConditionsAndRequests)
{
    // The bad conditions are made from this valid text by replacement. Should toXml write these
    // elements differently, a replacement would change nothing and the condition would be
    // accepted, failing the check below.
    const QString good = all().toXml();
    QString unknown = good;
    // The field name carries SQL of its own. It has to be refused as an unknown field, since a
    // column name cannot be bound as a parameter the way a value can.
    unknown.replace(QStringLiteral("<where></where>"),
                    QStringLiteral("<where><term><field>cdwcode) or (1=1</field><value>x</value></term></where>"));
    QString noPage = good;
    noPage.replace(QStringLiteral("<page>1</page>"), QString());
    QString badFlag = good;
    badFlag.replace(QStringLiteral("includezero='1'"), QStringLiteral("includezero='yes'"));
    // Each condition with the element its prompt must name. The first is cut off and is not
    // well-formed XML, so the prompt can only name the whole condition.
    const QPair<QString, QString> cases[] = {
        {QStringLiteral("<condition><page>1"), QStringLiteral("condition")},
        {noPage, QStringLiteral("page")},
        {unknown, QStringLiteral("<term><field>cdwcode) or (1=1</field><value>x</value></term>")},
        {badFlag, QStringLiteral("option includezero='yes'")},
    };
    for (const auto& [xml, element] : cases) {
        ArReportServer server;
        QString prompt;
        EXPECT_FALSE(server.prepare(s, xml, prompt, 4));
        EXPECT_EQ(prompt, QStringLiteral("核销明细表条件错误：") + element);
    }
    ArReportServer server;
    QString prompt;
    ASSERT_TRUE(server.prepare(s, good, prompt, 4));
    // The condition is good here, so the refusal comes from Rows: once for a selected field
    // outside the list, once for an order text that is no field.
    for (const auto& [select, order] : {QPair<QString, QString>{QStringLiteral("cVouchID1, cAuthID"), QString()},
                                        {QStringLiteral("cVouchID1"), QStringLiteral("1; DROP TABLE Ap_Detail")}}) {
        EXPECT_FALSE(server.Rows(VerifyDetailRowRequest(select, order)).has_value());
        EXPECT_TRUE(server.lastPrompt().startsWith(QStringLiteral("核销明细表条件错误："))) << server.lastPrompt().toStdString();
    }
}

// The condition the report's filter gives: items in order, the options,
// the kept currency and spread style; every text escaped and read back.
TEST(VerifyDetailCondition, FromTheFilterAndBack)
{
    // The second value defaults to an empty text, as an item without a range has none.
    const auto item = [](const char* name, bool range, const QVariant& a, const QVariant& b = QString()) {
        RptFilterItem i;
        i.Name = QLatin1String(name);
        i.range = range;
        i.setValue1(a);
        i.setValue2(b);
        return i;
    };
    RptFilter f;
    f.add(item("cDwCode", true, QStringLiteral("A'<&\"1"), QStringLiteral("Z%_")));
    // A range with both ends empty must leave no term behind; the where line below goes straight
    // from cdwcode to cexch_name.
    f.add(item("cDeptCode", true, QString(), QString()));
    f.add(item("dDate", true, QDate(2026, 3, 1), QDate(2026, 3, 31)));
    f.add(item("cExch_Name", false, QStringLiteral("美元")));
    f.add(item("UnVerify", false, QStringLiteral("包含")));
    f.add(item("includezero", false, QStringLiteral("否")));
    f.add(item("spreadstyle", false, QStringLiteral("根据回款展开其应收")));
    f.add(item("other", false, QStringLiteral("x")));
    // Starts with values that differ from the filter's, so the checks show that the call writes
    // both back.
    QString exch = QStringLiteral("英镑");
    bool spread = false;
    const VerifyDetailCondition c = CancelConditionOf(Side::AR, f, exch, spread);
    EXPECT_EQ(exch, QStringLiteral("美元"));
    EXPECT_TRUE(spread);
    const QString xml = c.toXml();
    const QStringList lines = xml.split(QStringLiteral("\r\n"));
    // Fatal, because the checks below pick lines by position.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"<condition update='1'>", "<page>1</page>", "<pagesize>100000</pagesize>",
                                            "<bar>1</bar>", "<updatetable>[Dep][Person][ItemClass]</updatetable>"}));
    // Field names are written in lower case. The less-than sign, ampersand and double quote are
    // escaped, while the apostrophe stays as it is in element text.
    EXPECT_EQ(lines.at(5), QStringLiteral("<where><term><field>cdwcode</field><from>A'&lt;&amp;&quot;1</from><to>Z%_</to>"
                                          "</term><term><field>cexch_name</field><value>美元</value></term></where>"));
    EXPECT_EQ(lines.at(6), QStringLiteral("<datewhere><term><field>ddate</field><from>2026-03-01</from>"
                                          "<to>2026-03-31</to></term></datewhere>"));
    EXPECT_EQ(lines.mid(7), (QStringList{"<cexch_name>美元</cexch_name>",
                                         "<option includeunverify='1' includezero='0'></option>",
                                         "<spreadstyle>1</spreadstyle>", "</condition>"}));
    // Reading the text back must undo the escaping and rebuild the members, which is how the
    // condition reaches the server.
    const std::optional<VerifyDetailCondition> back = VerifyDetailCondition::fromXml(xml);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->where.size(), 2);
    EXPECT_EQ(back->where.at(0).from, QStringLiteral("A'<&\"1"));
    EXPECT_EQ(back->where.at(0).to, QStringLiteral("Z%_"));
    EXPECT_EQ(back->date->to, QStringLiteral("2026-03-31"));
    EXPECT_TRUE(back->includeUnverified);
    EXPECT_FALSE(back->includeZero);
    EXPECT_TRUE(back->spreadStyle);
    // A filter without a currency item empties the module's value and asks
    // for no currency; the other side's spread text is not by receipts.
    RptFilter g;
    g.add(item("spreadstyle", false, QStringLiteral("根据回款展开其应收")));
    // exch and spread still hold the dollar and true from the first call, so the checks prove that
    // they are reset and not merely left alone.
    const VerifyDetailCondition d = CancelConditionOf(Side::AP, g, exch, spread);
    EXPECT_TRUE(exch.isEmpty());
    EXPECT_TRUE(d.currency.isEmpty());
    EXPECT_FALSE(spread);
    EXPECT_TRUE(d.toXml().contains(QStringLiteral("<bar>0</bar>")));
}

}  // namespace
