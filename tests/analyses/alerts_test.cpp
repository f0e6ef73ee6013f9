// The due-date and discount alert query and the credit alert over a small
// book of both sides: each attribute alone, the due window, the discount
// deadlines of a two-step payment condition, audited and unaudited
// documents with and without a voucher, data rights, an apostrophe in a
// number and attributes outside the grammar; the credit alert's rates,
// zero lines, voucher status, cut-off date, currency and side.
#include "analyses/AlertQuery.h"
#include "analyses/CreditAlert.h"
#include "platform/db/Db.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "queries/VerifyDetailServer.h"
#include "support/LoginEnv.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

// Tests the due-date and discount alert and the credit alert against one small book kept as a
// table of documents. A fill function turns each table row into the header and line records of its
// document kind and, if the document is audited, into ledger rows. The fixture builds that
// database once for the suite and gives each test its own connection and session. Two helpers run
// a condition and flatten the result to strings, so a case is a condition and the expected list.
// The alert list shows open documents, while the credit alert sums balances per partner, so
// changing a table row can move expectations in both.
static void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

using namespace arap;
using namespace arap::test;

namespace {

// One row of the book, expanded by fillBook according to kind. Invoices, other documents and
// contract settlements may be unaudited. Kinds P and K need an audit date, because their header is
// written with a checker in any case while the ledger rows depend on the date.
struct Doc {
    char kind;  // I invoice, O other document, S contract settlement, K receipt, P purchase invoice
    const char* no;
    const char* partner;
    const char* date;
    const char* due;
    qint64 amount;
    // Settled part in local currency. It reaches the document tables for kinds I, P and O, and for
    // an audited document it also produces a second ledger row. S and K write their records
    // without it.
    qint64 paid;
    const char* audited;  // audit date; null: not audited
    bool voucher;
    const char* pay = nullptr;
    const char* currency = "人民币";
    qint64 amountF = 0;  // 0: the local amount
    const char* dept = "D1";
    const char* person = "E1";
    const char* code = "1122";
    const char* item = nullptr;
};

// Receivables at the alert date 2026-03-31: I1 overdue, R'1 due that day,
// I2 partly paid and due 04-05, I3 in dollars due 04-06, I4 paid in full,
// I5 far off; U1, U2 and S1 not audited; receipt K1 open. Payables: F1.
const Doc kDocs[] = {
    {'I', "I1", "C01", "2026-03-01", "2026-03-20", 500, 0, "2026-03-02", true, "P2"},
    {'I', "I2", "C01", "2026-03-25", "2026-04-05", 300, 200, "2026-03-26", false, "P2", "人民币", 0, "D1", "E1", "1122", "X1"},
    {'I', "I3", "C02", "2026-03-28", "2026-04-06", 210, 0, "2026-03-28", true, nullptr, "美元", 30, "D2", "E2"},
    {'I', "I4", "C01", "2026-03-05", "2026-03-10", 100, 100, "2026-03-06", true, "P2"},
    {'I', "I5", "C02", "2026-03-20", "2026-04-19", 400, 0, "2026-03-21", true, "P2"},
    {'O', "R'1", "O'K", "2026-03-15", "2026-03-31", 80, 0, "2026-03-16", true, nullptr, "人民币", 0, "D2", "E2", "2202"},
    {'I', "U1", "C02", "2026-03-22", "2026-03-30", 50, 0, nullptr, false},
    {'O', "U2", "C01", "2026-03-23", "2026-04-01", 40, 0, nullptr, false},
    {'S', "S1", "C02", "2026-03-24", "2026-04-02", 60, 0, nullptr, false},
    {'K', "K1", "C01", "2026-03-10", "2026-03-10", 70, 0, "2026-03-10", true},
    {'P', "F1", "V01", "2026-03-05", "2026-03-25", 700, 100, "2026-03-06", true},
};

// Passed to TestDatabase for the shared copy and called again by DataRights on an account of its
// own, so both work on identical data.
void fillBook(Db& db)
{
    // Discount steps fall 10 and 20 days after the document date and the full term is 30 days. An
    // invoice of 03-25 thus has its deadlines on 04-04 and 04-14.
    db.insertRow("PayCondition", {{"cPayCode", "P2"}, {"cPayName", "2/10,1/20,n/30"}, {"iPayCreDays", 30},
                                  {"iPayFaDays1", 10}, {"iPayFaDays2", 20}});
    // The iid values matter beyond this insert: DataRights grants customers by iid, not by code.
    // C01 is 1, C02 is 2 and O'K is 3.
    db.insertRow("Customer", {{"cCusCode", "C01"}, {"cCusName", "一号客户"}, {"cCusAbbName", "一号"}, {"iid", 1},
                              {"iCusCreLine", Money::fromWhole(1000)}});
    // No credit line on purpose. The alert list shows it as 0, and the credit alert leaves this
    // customer out unless zero lines are asked for.
    db.insertRow("Customer", {{"cCusCode", "C02"}, {"cCusName", "二号客户"}, {"cCusAbbName", "二号"}, {"iid", 2}});
    db.insertRow("Customer", {{"cCusCode", "O'K"}, {"cCusName", "撇号客户"}, {"cCusAbbName", "撇号"}, {"iid", 3},
                              {"iCusCreLine", Money::fromWhole(100)}});
    db.insertRow("Vendor", {{"cVenCode", "V01"}, {"cVenName", "一号供应商"}, {"cVenAbbName", "供一"}, {"iid", 1},
                            {"iVenCreLine", Money::fromWhole(1000)}});
    db.insertRow("Department", {{"cDepCode", "D1"}, {"cDepName", "销售部"}});
    db.insertRow("Department", {{"cDepCode", "D2"}, {"cDepName", "二部"}});
    db.insertRow("Person", {{"cPersonCode", "E1"}, {"cPersonName", "张三"}});
    db.insertRow("Person", {{"cPersonCode", "E2"}, {"cPersonName", "李四"}});
    int key = 0;
    for (const Doc& d : kDocs) {
        // One counter runs over all kinds, so a key ties a header to its lines within its own pair
        // of tables and is unique across the book as well.
        ++key;
        // A null pointer becomes a database null instead of an empty string, which keeps "no item"
        // or "no payment condition" distinct from a blank one.
        const auto text = [](const char* t) { return t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); };
        const QString no = QString::fromUtf8(d.no);
        const Money amount = Money::fromWhole(d.amount), paid = Money::fromWhole(d.paid);
        const Money amountF = d.amountF ? Money::fromWhole(d.amountF) : amount;
        // A row with its own foreign amount is written as unpaid in that currency, so such a row
        // must have paid at 0, as I3 does. Otherwise the local and foreign remainders would
        // disagree.
        const Money paidF = d.amountF ? Money() : paid;
        // A fixed rate of 7 for foreign rows: the table must keep amount equal to 7 times amountF,
        // as I3 does with 30 and 210.
        const double rate = d.amountF ? 7.0 : 1.0;
        const bool ap = d.kind == 'P';
        QString type = QStringLiteral("26");
        if (d.kind == 'I') {
            db.insertRow("SaleBillVouch", {{"SBVID", key}, {"cSBVCode", no}, {"cVouchType", type}, {"dDate", d.date},
                                           {"cCusCode", text(d.partner)}, {"cDepCode", text(d.dept)},
                                           {"cPersonCode", text(d.person)}, {"cPayCode", text(d.pay)},
                                           {"cAccountPDate", d.due}, {"cexch_name", text(d.currency)},
                                           {"iExchRate", rate}, {"cHeadCode", text(d.code)}, {"cMemo", "摘要" + no},
                                           {"cVerifier", d.audited ? SqlValue("审核人") : SqlValue(kNull)},
                                           {"bReturnFlag", 0}});
            // Invoices store the settled amount and leave the remainder to be worked out: I2 holds
            // 300 and 200, which the alert list shows as 100 open.
            db.insertRow("SaleBillVouchs", {{"SBVID", key}, {"iNatSum", amount}, {"iSum", amountF}, {"iMoneySum", paid},
                                            {"iExchSum", paidF}, {"cItem_Class", d.item ? SqlValue("00") : SqlValue(kNull)},
                                            {"cItemCode", text(d.item)}});
        } else if (d.kind == 'P') {
            type = QStringLiteral("01");
            db.insertRow("PurBillVouch", {{"PBVID", key}, {"cPBVCode", no}, {"cPBVBillType", type}, {"dPBVDate", d.date},
                                          {"cUnitCode", text(d.partner)}, {"cVenCode", text(d.partner)},
                                          {"cDepCode", text(d.dept)}, {"cPersonCode", text(d.person)},
                                          {"cAccountPDate", d.due}, {"cExch_Name", text(d.currency)}, {"cExchRate", rate},
                                          {"cPBVVerifier", "审核人"}, {"bNegative", 0}, {"iNetLock", 0}});
            db.insertRow("PurBillVouchs", {{"PBVID", key}, {"iSum", amount}, {"iOriSum", amountF}, {"iTotal", paid},
                                           {"iOriTotal", paidF}});
        } else if (d.kind == 'O') {
            type = QStringLiteral("R0");
            // Unlike the invoices, these documents store the remainder itself, amount less paid,
            // and carry their amounts in the header without a line record.
            db.insertRow("Ap_Vouch", {{"cFlag", "AR"}, {"cVouchType", type}, {"cVouchID", no}, {"dVouchDate", d.date},
                                      {"cDwCode", text(d.partner)}, {"cDeptCode", text(d.dept)},
                                      {"cPerson", text(d.person)}, {"cCode", text(d.code)}, {"bd_c", 1},
                                      {"cexch_name", text(d.currency)}, {"iExchRate", rate}, {"iAmount", amount},
                                      {"iAmount_f", amountF}, {"iRAmount", amount - paid}, {"iRAmount_f", amountF - paidF},
                                      {"cAccountPDate", d.due}, {"cPayCode", text(d.pay)},
                                      {"cCheckMan", d.audited ? SqlValue("审核人") : SqlValue(kNull)}});
        } else if (d.kind == 'S') {
            type = QStringLiteral("60");
            db.insertRow("CM_Balance", {{"cBalanceID", no}, {"cFlag", "AR"}, {"dtProduceDate", d.date},
                                        {"cDwCode", text(d.partner)}, {"cExch_Name", text(d.currency)}, {"iExchRate", rate},
                                        {"cAccountPDate", d.due}, {"cDeptCode", text(d.dept)}, {"cPerson", text(d.person)}});
            // The lines hold the foreign amount in iMoney and the local one in iNatMoney. No
            // settled amount or checker is written, which suits S1, an unpaid and unaudited
            // document.
            db.insertRow("CM_Balances", {{"balancesguid", "G-" + no}, {"cBalanceID", no}, {"bd_c", 1},
                                         {"iMoney", amountF}, {"iNatMoney", amount}, {"cKmCode", text(d.code)}});
        } else {
            type = QStringLiteral("48");
            db.insertRow("Ap_CloseBill", {{"iID", key}, {"cFlag", "AR"}, {"cVouchType", type}, {"cVouchID", no},
                                          {"dVouchDate", d.date}, {"cDwCode", text(d.partner)}, {"cCheckMan", "审核人"}});
            // The same amount goes into the local and the currency columns, and the original
            // equals the remainder, so a receipt here is in local currency and fully open.
            db.insertRow("Ap_CloseBills", {{"iID", key}, {"iType", 0}, {"cCusVen", text(d.partner)}, {"iAmt", amount},
                                           {"iAmt_f", amount}, {"iRAmt", amount}, {"iRAmt_f", amount}});
        }
        // Unaudited documents get no ledger rows. The credit alert can therefore count U1, U2 and
        // S1 only from their own documents, when iCheck is 3.
        if (!d.audited) continue;
        // The ledger: the document's own row, and its settlement (always
        // with a voucher) a day after the audit.
        const QString flag = ap ? QStringLiteral("AP") : QStringLiteral("AR");
        // Receivable documents are debits and a receipt is a credit; for payables the two swap. I1
        // gives false == false, so debit; K1 gives true == false, so credit; F1 gives false ==
        // true, so credit.
        const bool debit = (d.kind == 'K') == ap;
        // The sign of the amount is kept on the document's own side: a settlement is a negative
        // debit for a receivable, not a credit. The voucher id joins number and process, so a
        // document's own row and its settlement get different vouchers.
        const auto ledger = [&](const QString& proc, const QString& reg, Money m, bool withVoucher) {
            db.insertRow("Ap_Detail", {{"cFlag", flag}, {"iPeriod", 3}, {"cVouchType", type}, {"cVouchID", no},
                                       {"cProcStyle", proc}, {"dVouchDate", d.date}, {"dRegDate", reg},
                                       {"cDwCode", text(d.partner)}, {"cExch_Name", text(d.currency)}, {"iFlag", 0},
                                       {"iDAmount", debit ? m : Money()}, {"iCAmount", debit ? Money() : m},
                                       {"cPZID", withVoucher ? SqlValue("PZ-" + no + proc) : SqlValue(kNull)}});
        };
        ledger(type, QString::fromLatin1(d.audited), amount, d.voucher);
        // The day's delay lets a cut-off fall between the two rows. I2 is audited on 03-26 and
        // settled on 03-27, so a cut-off of 03-26 still counts its full 300. The audit date must
        // be in ISO form to be parsed here.
        if (d.paid) ledger(QStringLiteral("9P"), QDate::fromString(QLatin1String(d.audited), Qt::ISODate).addDays(1).toString(Qt::ISODate),
                           Money() - paid, true);
    }
}

// The database is shared by the whole suite, so a test that writes must bring its own, as
// DataRights does. A row added through s.db would show up in the tests that follow.
class AlertsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("alerts-1"), fillBook); }
    static void TearDownTestSuite() { s_db.reset(); }

    void SetUp() override
    {
        s.db = std::shared_ptr<Db>(s_db->connect());
        s.side = Side::AR;
        s.operatorId = QStringLiteral("demo");
        // The alert date of the conditions built from this session. The windows and deadlines
        // expected below are counted from it.
        s.loginDate = QDate(2026, 3, 31);
    }

    // The default of five days ends the window on 04-05, the due date of I2, so the usual list
    // sits exactly on the boundary.
    AlertCondition condition(int days = 5) const
    {
        AlertCondition c = AlertCondition::forSession(s);
        c.iAlertDays = days;
        return c;
    }

    // The document numbers listed, in the list's order; "!" when the
    // builder or the query refused.
    QStringList numbers(const AlertCondition& c) const
    {
        // An empty list and a refusal must stay apart: several cases expect no documents, and a
        // query that failed would otherwise pass them.
        const std::optional<RecordSet> rs = QueryAlerts(s, c);
        if (!rs) return {QStringLiteral("!")};
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r) out << rs->at(r, QStringLiteral("cVouchID")).toString();
        return out;
    }

    QStringList credit(const CreditAlertCondition& c) const
    {
        // Goes through the server with the XML text, so writing the condition, reading it back and
        // running the query are all covered. A row reads partner, credit line, balance, remaining
        // credit and rate, joined by bars.
        ArReportServer server;
        const std::optional<RecordSet> rs = server.CreditAlert(s, c.toXml());
        if (!rs) return {QStringLiteral("!")};
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r)
            out << QStringList{rs->at(r, QStringLiteral("cDwCode")).toString(),
                               rs->at(r, QStringLiteral("iCreLine")).toMoney().toString(0),
                               rs->at(r, QStringLiteral("iRAmount")).toMoney().toString(0),
                               rs->at(r, QStringLiteral("iRCredit")).toMoney().toString(0),
                               QString::number(rs->at(r, QStringLiteral("iCreRate")).value().toDouble())}
                       .join(u'|');
        return out;
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    Session s;
};

// Due on or before the alert date plus the days ahead, overdue included;
// paid documents and receipts never; each row's columns.
TEST_F(AlertsTest, CreditTermWindowAndColumns)
{
    // Lists compare in order, and the order is that of the due date: R'1 (03-31) stands between I1
    // (03-20) and I2 (04-05). I4 is due on 03-10 but paid in full, so it appears in no window.
    const struct {
        int days;
        QStringList docs;
    } cases[] = {
        {0, {"I1", "R'1"}},                // overdue, and due on the alert date
        {5, {"I1", "R'1", "I2"}},          // due on the window's last day
        {6, {"I1", "R'1", "I2", "I3"}},    // one day further
        {30, {"I1", "R'1", "I2", "I3", "I5"}},
    };
    for (const auto& k : cases) EXPECT_EQ(numbers(condition(k.days)), k.docs) << k.days;

    const std::optional<RecordSet> rs = QueryAlerts(s, condition(6));
    ASSERT_TRUE(rs);
    // Names and order are both fixed here, because the loop below reads the cells by position.
    EXPECT_EQ(rs->fieldNames(),
              (QStringList{"cTypeName", "cVouchID", "dVouchDate", "cDwCode", "cDwName", "cDwAbbName", "cDepName",
                           "cPersonName", "cItemCode", "cItem_Class", "cExch_Name", "iExchRate", "iAmount_f",
                           "iRAmount_f", "iAmount", "iRAmount", "cPayName", "dExpireDate", "cDigest", "iCreLine"}));
    QStringList rows;
    for (int r = 0; r < rs->recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < rs->fieldCount(); ++f) {
            const QVariant v = rs->at(r, f).value();
            const QString name = rs->fieldNames().at(f);
            // Nulls print as a tilde so that they can't be mistaken for empty text. Amounts go
            // through Money and are printed without decimals, which makes the result independent
            // of how the driver returns them.
            if (v.isNull()) cells << QStringLiteral("~");
            else if (name.startsWith(QLatin1String("iAmount")) || name.startsWith(QLatin1String("iRAmount")) || name == QLatin1String("iCreLine"))
                cells << Money::fromVariant(v).toString(0);
            else if (name == QLatin1String("iExchRate")) cells << QString::number(v.toDouble());
            else cells << v.toString();
        }
        rows << cells.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{
                        "专用发票|I1|2026-03-01|C01|一号客户|一号|销售部|张三|~|~|人民币|1|500|500|500|500|2/10,1/20,n/30|2026-03-20|摘要I1|1000",
                        "应收单|R'1|2026-03-15|O'K|撇号客户|撇号|二部|李四|~|~|人民币|1|80|80|80|80|~|2026-03-31|~|100",
                        "专用发票|I2|2026-03-25|C01|一号客户|一号|销售部|张三|X1|00|人民币|1|300|100|300|100|2/10,1/20,n/30|2026-04-05|摘要I2|1000",
                        "专用发票|I3|2026-03-28|C02|二号客户|二号|二部|李四|~|~|美元|7|30|30|210|210|~|2026-04-06|摘要I3|0",
                    }));
}

// The discount term: the next deadline of the payment condition not
// before the alert date, within the days ahead, shown as the due date.
TEST_F(AlertsTest, DiscountDeadlinesOfATwoStepCondition)
{
    // I2 of 03-25 has its first step on 04-04. I5 of 03-20 passed 03-30 and moves on to 04-09. I1
    // of 03-01 had its steps on 03-11 and 03-21, both before the alert date.
    const struct {
        int days;
        QStringList docs;
    } cases[] = {
        {3, {}},                // I2's first deadline 04-04 is four days off
        {4, {"I2"}},            // on it
        {8, {"I2"}},            // I5's first step has passed; its second (04-09) is nine days off
        {9, {"I2", "I5"}},      // I1's two steps have both passed: never
    };
    for (const auto& k : cases) {
        AlertCondition c = condition(k.days);
        c.iAlertType = 1;
        EXPECT_EQ(numbers(c), k.docs) << k.days;
    }
    AlertCondition c = condition(9);
    c.iAlertType = 1;
    const std::optional<RecordSet> rs = QueryAlerts(s, c);
    ASSERT_TRUE(rs);
    // Must stop the test on failure, since the two reads below need both rows.
    ASSERT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->at(0, QStringLiteral("dExpireDate")).toString(), QStringLiteral("2026-04-04"));
    EXPECT_EQ(rs->at(1, QStringLiteral("dExpireDate")).toString(), QStringLiteral("2026-04-09"));
}

// Audited, unaudited (invoices, other documents, contract settlements)
// and both; with a voucher, without, and both.
TEST_F(AlertsTest, AuditAndVoucherStatus)
{
    // I2 is the audited document whose own ledger row has no voucher. Its settlement has one, yet
    // I2 is listed under 2 and not under 1, so the document's own row decides. Unaudited documents
    // have no voucher, which leaves check 2 with bill 1 empty.
    const struct {
        int check, bill;
        QStringList docs;
    } cases[] = {
        {1, 3, {"I1", "R'1", "I2"}},
        {2, 3, {"U1", "U2", "S1"}},
        {3, 3, {"I1", "U1", "R'1", "U2", "S1", "I2"}},
        {1, 1, {"I1", "R'1"}},
        {1, 2, {"I2"}},
        {2, 1, {}},
        {3, 2, {"U1", "U2", "S1", "I2"}},
    };
    for (const auto& k : cases) {
        AlertCondition c = condition();
        c.iCheck = k.check;
        c.iBill = k.bill;
        EXPECT_EQ(numbers(c), k.docs) << k.check << "/" << k.bill;
    }
}

// Each attribute alone, with the literals as the dialog writes them.
TEST_F(AlertsTest, EachAttributeAlone)
{
    // The base list at 30 days is I1, R'1, I2, I3, I5, and each case narrows it. Amount bounds
    // apply to the document's currency: I3 passes an upper bound of 80 because it is 30 in its own
    // currency, although 210 locally. Type 60 finds nothing because S1 is unaudited. Codes compare
    // as text, so O'K comes after C02 and R'1 after I3.
    const struct {
        QString AlertCondition::*field;
        const char* literal;
        QStringList docs;
    } cases[] = {
        {&AlertCondition::cDwCode1, "'C02'", {"R'1", "I3", "I5"}},
        {&AlertCondition::cDwCode2, "'C01'", {"I1", "I2"}},
        {&AlertCondition::cDwCode1, "'O''K'", {"R'1"}},
        {&AlertCondition::cVouchClass, "'R'", {"R'1"}},
        {&AlertCondition::cVouchClass, "'2'", {"I1", "I2", "I3", "I5"}},
        {&AlertCondition::cVouchType, "'R0'", {"R'1"}},
        {&AlertCondition::cVouchType, "'60'", {}},
        {&AlertCondition::cVouchID1, "'I3'", {"R'1", "I3", "I5"}},
        {&AlertCondition::cVouchID2, "'I2'", {"I1", "I2"}},
        {&AlertCondition::dVouchDate1, "'2026-3-20'", {"I2", "I3", "I5"}},
        {&AlertCondition::dVouchDate2, "'2026-3-15'", {"I1", "R'1"}},
        {&AlertCondition::dRegDate1, "'2026-3-21'", {"I2", "I3", "I5"}},
        {&AlertCondition::dRegDate2, "'2026-3-2'", {"I1"}},
        {&AlertCondition::cExchName, "'美元'", {"I3"}},
        {&AlertCondition::iAmount1, "300", {"I1", "I2", "I5"}},
        {&AlertCondition::iAmount2, "80", {"R'1", "I3"}},
        {&AlertCondition::iRAmount1, "400", {"I1", "I5"}},
        {&AlertCondition::iRAmount2, "100.00", {"R'1", "I2", "I3"}},
        {&AlertCondition::cDepCode, "'D2'", {"R'1", "I3"}},
        {&AlertCondition::cPersonCode, "'E2'", {"R'1", "I3"}},
        {&AlertCondition::cCode, "'2202'", {"R'1"}},
        {&AlertCondition::cItemCode, "'X1'", {"I2"}},
    };
    for (const auto& k : cases) {
        // A fresh condition for each case, so that one attribute at a time differs from the
        // defaults.
        AlertCondition c = condition(30);
        c.*k.field = QString::fromUtf8(k.literal);
        EXPECT_EQ(numbers(c), k.docs) << k.literal;
    }
    // An apostrophe in a number, both ends.
    AlertCondition c = condition(30);
    // AlertLiteral has to add the outer quotes and double the inner one, the form the table above
    // writes by hand for O'K. Equal ends make a range of one number.
    c.cVouchID1 = c.cVouchID2 = AlertLiteral(QStringLiteral("R'1"));
    EXPECT_EQ(numbers(c), QStringList{"R'1"});
}

// An attribute outside the grammar gives no statement; nothing of it runs.
TEST_F(AlertsTest, AttributesOutsideTheGrammar)
{
    // Each value replaces one attribute of an otherwise valid element, so a refusal can be put
    // down to that value alone.
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"cDwCode1", "'C01"},                 // unterminated
        {"cDwCode1", "C01"},                  // bare word
        {"cDwCode2", "'C01' OR '1'='1'"},     // quotes not doubled
        {"cVouchID1", "'a'); DROP TABLE Customer; --'"},
        {"cVouchClass", "'26'"},              // a class is one letter
        {"iAmount1", "'5'"},                  // a text for an amount
        {"iAmount2", "1e3"},
        {"dVouchDate1", "'2026-13-1'"},
        {"iAlertType", "2"},
        {"iAlertDays", "-1"},
        {"iCheck", "0"},
        {"iBill", "3 OR 1=1"},
        {"cFlag", "'XX'"},
        {"dCurDate", "''"},
    };
    for (const auto& k : cases) {
        QDomDocument doc;
        QDomElement e = WriteAlertCondition(doc, condition());
        e.setAttribute(QLatin1String(k.name), QString::fromUtf8(k.value));
        EXPECT_FALSE(AlertSqlBuilder(s.db->dialect(), QString(), e)) << k.name << " " << k.value;
    }
    QDomDocument doc;
    QDomElement e = WriteAlertCondition(doc, condition());
    // An attribute that does not filter is written empty, not left out; a missing one is refused.
    e.removeAttribute(QStringLiteral("cCode"));
    EXPECT_FALSE(AlertSqlBuilder(s.db->dialect(), QString(), e));
    // Built anew because the element above has lost cCode, which would cause a refusal whatever
    // the tag.
    e = WriteAlertCondition(doc, condition());
    e.setTagName(QStringLiteral("Alarm"));
    EXPECT_FALSE(AlertSqlBuilder(s.db->dialect(), QString(), e));
    // Three is the number of customers fillBook inserts, so the table named in the DROP case is
    // still whole.
    EXPECT_EQ(s.db->scalar(QStringLiteral("SELECT COUNT(*) FROM Customer")).toInt(), 3);
    // The defaults are inside it.
    EXPECT_TRUE(AlertSqlBuilder(s.db->dialect(), QString(), WriteAlertCondition(doc, AlertCondition::forSession(s))));
}

// The payables side reads its own documents.
TEST_F(AlertsTest, PayablesSide)
{
    // Has to come before the condition is built, because forSession takes the side from the
    // session.
    s.side = Side::AP;
    EXPECT_EQ(numbers(condition()), QStringList{"F1"});
    AlertCondition c = condition();
    // The class is the first character of the document type, here 0 for the 01 of F1.
    c.cVouchClass = QStringLiteral("'0'");
    EXPECT_EQ(numbers(c), QStringList{"F1"});
}

// The operator's partner and department rights limit the alert list and
// the credit alert.
TEST_F(AlertsTest, DataRights)
{
    // Uses a separate account because the rights rows inserted below would otherwise remain in the
    // suite's shared book.
    LoginEnv env(2026);
    std::shared_ptr<Db> conn = env.account();
    fillBook(*conn);
    env.addUser(QStringLiteral("u1"), QStringLiteral("张三"));
    const std::shared_ptr<Login> login = env.login(QStringLiteral("u1"), QStringLiteral("AR"), QDate(2026, 3, 31));
    ASSERT_TRUE(login) << env.lastError().toStdString();
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    s.db = conn;
    s.pub = pub;
    // With no right switched on the full list comes back, which shows that attaching the service
    // alone restricts nothing.
    EXPECT_EQ(numbers(condition(30)), (QStringList{"I1", "R'1", "I2", "I3", "I5"}));
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    // Partner rights name the customer's iid: 2 and 3 allow C02 and O'K. C01 has no row, so I1 and
    // I2 drop out.
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '2', 0)");
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '3', 0)");
    EXPECT_EQ(numbers(condition(30)), (QStringList{"R'1", "I3", "I5"}));
    CreditAlertCondition k = CreditAlertCondition::forSession(s);
    // C02 is allowed too but has no credit line, and zero lines are not asked for, so O'K is left
    // with 80 of 100.
    EXPECT_EQ(credit(k), QStringList{"O'K|100|80|20|0.8"});
    login->SetDataRightSwitches(QStringLiteral("customer=True,department=True"));
    // Department rights use the code itself, unlike the customers. Both rights must hold: R'1 and
    // I3 belong to D2, which leaves I5, of C02 and D1.
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', 'D1', 0)");
    EXPECT_EQ(numbers(condition(30)), QStringList{"I5"});
}

// The credit alert: balances in the side's direction over the credit line.
TEST_F(AlertsTest, CreditAlert)
{
    // Rows with and without a voucher unless a case says otherwise.
    const auto base = [&] {
        // The session default counts vouchered rows only, as the condition document test shows, so
        // base widens it to both.
        CreditAlertCondition c = CreditAlertCondition::forSession(s);
        c.iBill = 3;
        return c;
    };
    // C01: 500 + 300 + 100 - 100 (I4 paid) - 200 (I2 paid) - 70 (K1) = 530
    // of 1000; C02: 610 without a line; O'K: 80 of 100. Without a voucher:
    // I2's own row alone.
    const QString c01 = QStringLiteral("C01|1000|530|470|0.53");
    const QString ok = QStringLiteral("O'K|100|80|20|0.8");
    // The threshold is inclusive: 530 of 1000 passes 53 and fails 54. Zero lines ignore it, so C02
    // appears at 54 with rate 0. The currency case picks rows by currency but still reports I3's
    // local 210. The cut-off of 03-26 gives C01 500 + 300 - 70 = 730, as I2's settlement is
    // registered a day later; on 03-01 nothing is registered yet, the first row being that of
    // 03-02.
    const struct {
        const char* what;
        std::function<void(CreditAlertCondition&)> set;
        QStringList rows;
    } cases[] = {
        {"rate reached exactly", [](CreditAlertCondition& c) { c.fCreditRate = 53; }, {c01, ok}},
        {"rate just above", [](CreditAlertCondition& c) { c.fCreditRate = 54; }, {ok}},
        {"rate above all", [](CreditAlertCondition& c) { c.fCreditRate = 81; }, {}},
        {"zero lines", [](CreditAlertCondition& c) { c.fCreditRate = 54; c.iZeroCredit = 1; }, {"C02|0|610|-610|0", ok}},
        {"no voucher status", [](CreditAlertCondition& c) { c.iBill = 0; c.iZeroCredit = 1; }, {}},
        {"with a voucher", [](CreditAlertCondition& c) { c.iBill = 1; }, {"C01|1000|230|770|0.23", ok}},
        {"without a voucher", [](CreditAlertCondition& c) { c.iBill = 2; c.iZeroCredit = 1; }, {"C01|1000|300|700|0.3"}},
        {"cut-off", [](CreditAlertCondition& c) { c.dDate = QStringLiteral("2026-3-26"); }, {"C01|1000|730|270|0.73", ok}},
        {"cut-off before any", [](CreditAlertCondition& c) { c.dDate = QStringLiteral("2026-03-01"); c.iZeroCredit = 1; }, {}},
        {"no cut-off", [](CreditAlertCondition& c) { c.dDate.clear(); }, {c01, ok}},
        {"currency", [](CreditAlertCondition& c) { c.cExchName = QStringLiteral("美元"); c.iZeroCredit = 1; }, {"C02|0|210|-210|0"}},
        {"partner range", [](CreditAlertCondition& c) { c.cDwCode1 = QStringLiteral("C02"); c.cDwCode2 = QStringLiteral("O'K"); }, {ok}},
        {"unaudited too", [](CreditAlertCondition& c) { c.iCheck = 3; c.iZeroCredit = 1; },
         {"C01|1000|570|430|0.57", "C02|0|720|-720|0", ok}},
        // Unaudited documents (C01: U2 40; C02: U1 50, S1 60) have no
        // voucher: the tick counts them whatever the voucher choice.
        {"unaudited with vouchered rows", [](CreditAlertCondition& c) { c.iCheck = 3; c.iBill = 1; c.iZeroCredit = 1; },
         {"C01|1000|270|730|0.27", "C02|0|720|-720|0", ok}},
        {"unaudited with rows lacking a voucher", [](CreditAlertCondition& c) { c.iCheck = 3; c.iBill = 2; },
         {"C01|1000|340|660|0.34"}},
        {"unaudited with no voucher status", [](CreditAlertCondition& c) { c.iCheck = 3; c.iBill = 0; c.iZeroCredit = 1; },
         {"C01|1000|40|960|0.04", "C02|0|110|-110|0"}},
    };
    for (const auto& k : cases) {
        CreditAlertCondition c = base();
        k.set(c);
        EXPECT_EQ(credit(c), k.rows) << k.what;
    }
    // Payables read credit less debit: 700 - 100 of 1000.
    s.side = Side::AP;
    // base reads the session when it is called, so it follows the change of side made just before.
    EXPECT_EQ(credit(base()), QStringList{"V01|1000|600|400|0.6"});
}

// The condition document: nine elements in order, the rate as a fraction;
// a malformed one gives nothing.
TEST_F(AlertsTest, CreditConditionDocument)
{
    CreditAlertCondition c = CreditAlertCondition::forSession(s);
    c.cDwCode1 = QStringLiteral("A<&'");
    c.fCreditRate = 80;
    c.dDate.clear();
    // Empty values still get their element. The apostrophe stays as it is in element text, while
    // the angle bracket and the ampersand are escaped.
    EXPECT_EQ(c.toXml(), QStringLiteral("<condition><cDwCode1>A&lt;&amp;'</cDwCode1><cDwCode2></cDwCode2><dDate></dDate>"
                                        "<iBill>1</iBill><iCheck>1</iCheck><fCreditRate>0.8</fCreditRate>"
                                        "<bZeroCredit>0</bZeroCredit><cFlag>AR</cFlag><cExchName></cExchName></condition>"));
    const std::optional<CreditAlertRequest> r = ReadCreditAlertCondition(c.toXml());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->from, QStringLiteral("A<&'"));
    // The reader keeps the fraction; it does not turn 0.8 back into the 80 set on the condition.
    EXPECT_DOUBLE_EQ(r->rate, 0.8);
    // The replacements below search for the exact default texts. If a default changes, its pattern
    // matches nothing, the document stays valid and that case fails.
    const QString good = CreditAlertCondition::forSession(s).toXml();
    // The cases cover a value out of range, a missing element, an unknown side, a rate that is not
    // a number, a day that does not exist, and an opening tag that no longer matches its closing
    // one.
    for (const auto& [from, to] : {std::pair{"<iBill>1</iBill>", "<iBill>4</iBill>"},
                                   {"<iBill>1</iBill>", ""},
                                   {"<cFlag>AR</cFlag>", "<cFlag>GL</cFlag>"},
                                   {"<fCreditRate>0</fCreditRate>", "<fCreditRate>x</fCreditRate>"},
                                   {"<dDate>2026-03-31</dDate>", "<dDate>2026-02-30</dDate>"},
                                   {"<condition>", "<cond>"}}) {
        QString bad = good;
        bad.replace(QLatin1String(from), QLatin1String(to));
        ArReportServer server;
        EXPECT_FALSE(server.CreditAlert(s, bad)) << to;
    }
}

}  // namespace
