// The figures about one partner's debt and credit, on a small account set
// with rows written straight into the tables they read.
#include "DocTestKit.h"

#include "platform/docsvc/PartnerCredit.h"

#include <functional>

namespace arap::test {
namespace {

// These tests write ledger rows, documents, invoices and receipts straight into their tables and
// compare what the partner credit functions return with sums worked out by hand. The helpers all
// write through row(), and the two that store a head with lines read the head's key back before
// adding the lines. They are public because a test body is a class derived from this one and its
// lambdas reach the fixture through a PartnerCreditTest reference, which protected access would
// refuse.
class PartnerCreditTest : public DocFixture {
public:
    // The cases are tables of lambdas that write through the fixture.
    void row(const char* table, std::initializer_list<std::pair<const char*, SqlValue>> values)
    {
        // Names become QString here so that a case can list plain literals; values stay SqlValue,
        // so money, dates, text and null all take the same path.
        ColumnValues cv;
        for (const auto& [k, v] : values) cv.emplace_back(QString::fromLatin1(k), v);
        conn->insertRow(QString::fromLatin1(table), cv);
    }
    // A ledger row of the side for the partner.
    void posted(const char* side, const char* partner, Money debit, Money credit, const char* procStyle = "R0", int flag = 0)
    {
        // The defaults, style R0 and flag 0, make a row that counts in every figure tested here.
        // Passing 9H or flag 6 produces the rows that some figures must leave out.
        row("Ap_Detail", {{"cFlag", side}, {"iPeriod", 3}, {"cDwCode", partner}, {"cProcStyle", procStyle}, {"iFlag", flag},
                          {"iDAmount", debit}, {"iCAmount", credit}});
    }
    // The open amount is given unsigned and bd_c carries the direction, so a credit of 15 is
    // stored as 15 and lowers a customer's debt by 15. Without a checker the document is
    // unaudited.
    void otherDocument(const char* side, const char* partner, bool debit, Money open, const char* checker = nullptr)
    {
        // The counter is static, so numbers do not repeat even when one test stores several
        // documents through separate calls.
        static int n = 0;
        const QString number = QString::number(++n);
        row("Ap_Vouch", {{"cFlag", side}, {"cVouchType", "R0"}, {"cVouchID", number}, {"cLink", "R0" + number},
                         {"cDwCode", partner}, {"bd_c", debit ? 1 : 0}, {"iRAmount", open},
                         {"cCheckMan", checker ? SqlValue(QString::fromUtf8(checker)) : SqlValue(kNull)}});
    }
    // Returns the head's key so that a test can ask for figures that leave this invoice out.
    // Audited and invalid are expressed by a name or a null in cVerifier and cInvalider.
    qint64 invoice(const char* customer, const QDate& date, std::initializer_list<Money> lines, bool audited = false,
                   bool invalid = false)
    {
        static int n = 0;
        row("SaleBillVouch", {{"cSBVCode", QString::number(++n)}, {"cVouchType", "26"}, {"cCusCode", customer}, {"dDate", date},
                              {"cVerifier", audited ? SqlValue(QStringLiteral("王")) : SqlValue(kNull)},
                              {"cInvalider", invalid ? SqlValue(QStringLiteral("王")) : SqlValue(kNull)}});
        // The key comes from the database, so the newest one is read back. This holds while keys
        // ascend and nothing else inserts between the two statements.
        const qint64 id = conn->scalar(QStringLiteral("SELECT MAX(SBVID) FROM SaleBillVouch")).toLongLong();
        // The same figure goes into both amount columns, as for an invoice in local currency.
        for (const Money& m : lines) row("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I1"}, {"iNatSum", m}, {"iSum", m}});
        return id;
    }
    // A receipt ("48") or payment ("49") with lines of kind and open amount.
    void bill(const char* side, const char* type, const char* partner, const QDate& date, Money amount,
              std::initializer_list<std::pair<int, Money>> lines, const char* checker = nullptr, const char* cancelNo = nullptr)
    {
        static int n = 0;
        // The head amount and the lines' open amounts are given separately and not checked against
        // each other, so a case must keep them consistent itself, as 60 = 25 + 5 + 30 does below.
        row("Ap_CloseBill", {{"cFlag", side}, {"cVouchType", type}, {"cVouchID", QString::number(++n)}, {"cDwCode", partner},
                             {"dVouchDate", date}, {"iAmount", amount},
                             {"cCheckMan", checker ? SqlValue(QString::fromUtf8(checker)) : SqlValue(kNull)},
                             {"cCancelNo", cancelNo ? SqlValue(QString::fromUtf8(cancelNo)) : SqlValue(kNull)}});
        const qint64 id = conn->scalar(QStringLiteral("SELECT MAX(iID) FROM Ap_CloseBill")).toLongLong();
        for (const auto& [kind, open] : lines) row("Ap_CloseBills", {{"iID", id}, {"iType", kind}, {"iRAmt", open}});
    }
    // Static, so the lambdas without captures can call it.
    static Money yuan(int v) { return Money::fromWhole(v); }
};

TEST_F(PartnerCreditTest, DueAmountOfACustomerSumsPostedAndUnauditedFigures)
{
    const Session s = session("AR");
    struct Case {
        const char* name;
        std::function<void(PartnerCreditTest&)> arrange;
        // What this case adds to the total in whole yuan, not the total itself.
        int expectedChange;
    };
    // The order matters only for reading the running total: the rows of one case stay in place for
    // the next ones.
    const std::vector<Case> cases{
        {"nothing at all", [](PartnerCreditTest&) {}, 0},
        {"posted debit and credit", [](PartnerCreditTest& t) { t.posted("AR", "C001", yuan(500), yuan(120)); }, 380},
        {"bad-debt recovery rows do not count",
         [](PartnerCreditTest& t) { t.posted("AR", "C001", yuan(70), Money(), "9H"); }, 0},
        {"rows outside the balance (iFlag 6) do not count",
         [](PartnerCreditTest& t) { t.posted("AR", "C001", yuan(70), Money(), "48", 6); }, 0},
        {"another side's rows do not count", [](PartnerCreditTest& t) { t.posted("AP", "C001", yuan(70), Money()); }, 0},
        {"unaudited debit document", [](PartnerCreditTest& t) { t.otherDocument("AR", "C001", true, yuan(40)); }, 40},
        {"unaudited credit document", [](PartnerCreditTest& t) { t.otherDocument("AR", "C001", false, yuan(15)); }, -15},
        {"audited document is in the ledger already",
         [](PartnerCreditTest& t) { t.otherDocument("AR", "C001", true, yuan(99), "王"); }, 0},
        {"unaudited invoice, every line",
         [](PartnerCreditTest& t) { t.invoice("C001", QDate(2024, 3, 1), {yuan(10), yuan(20)}); }, 30},
        {"invalidated unaudited invoice does not count",
         [](PartnerCreditTest& t) { t.invoice("C001", QDate(2024, 3, 1), {yuan(33)}, false, true); }, 0},
        {"audited invoice does not count again",
         [](PartnerCreditTest& t) { t.invoice("C001", QDate(2024, 3, 1), {yuan(33)}, true); }, 0},
        {"unaudited receipt lowers by its kind 0 and 1 lines only",
         [](PartnerCreditTest& t) {
             // Of the 60 received, the lines of kind 0 and 1 count, 25 + 5 = 30; the 30 of kind 2
             // must leave the debt alone.
             t.bill("AR", "48", "C001", QDate(2024, 3, 2), yuan(60), {{0, yuan(25)}, {1, yuan(5)}, {2, yuan(30)}});
         },
         -30},
        {"a processed receipt (processing number) does not lower it",
         [](PartnerCreditTest& t) { t.bill("AR", "48", "C001", QDate(2024, 3, 2), yuan(8), {{0, yuan(8)}}, nullptr, "XJ1"); }, 0},
        {"an audited receipt is in the ledger already",
         [](PartnerCreditTest& t) { t.bill("AR", "48", "C001", QDate(2024, 3, 2), yuan(8), {{0, yuan(8)}}, "王"); }, 0},
        {"an unaudited payment to the customer raises it",
         [](PartnerCreditTest& t) { t.bill("AR", "49", "C001", QDate(2024, 3, 2), yuan(12), {{0, yuan(12)}}); }, 12},
        {"another customer's figures do not count",
         [](PartnerCreditTest& t) {
             t.posted("AR", "C002", yuan(1), Money());
             t.invoice("C002", QDate(2024, 3, 1), {yuan(2)});
         },
         0},
    };
    // The expected total runs along with the rows: 380 after the first posting, 420 and 405 after
    // the two unaudited documents, 435 after the invoice, 405 after the receipt and 417 after the
    // payment.
    Money expected;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange(*this);
        expected += yuan(c.expectedChange);
        // Compared as text so that a failure prints readable amounts.
        EXPECT_EQ(GetArDueAmount(s, QStringLiteral("C001")).toString(), expected.toString());
    }
    // The quote in the code would break a statement that pasted it in as text; an unknown partner
    // simply owes zero.
    EXPECT_EQ(GetArDueAmount(s, QStringLiteral("C'03")), Money());
}

// For a vendor the signs turn round: credit raises the amount due and debit lowers it.
TEST_F(PartnerCreditTest, DueAmountOfAVendorLeavesOutInvoicesLockedElsewhere)
{
    const Session s = session("AP");
    posted("AP", "V001", yuan(10), yuan(300));
    otherDocument("AP", "V001", false, yuan(50));
    bill("AP", "49", "V001", QDate(2024, 3, 2), yuan(20), {{0, yuan(20)}});
    // Stores a purchase invoice with one line; a lock other than 0 is what the figure has to leave
    // out.
    const auto purchase = [this](int lock, Money sum) {
        static int n = 0;
        row("PurBillVouch", {{"cPBVCode", QString::number(++n)}, {"cPBVBillType", "01"}, {"cVenCode", "V001"}, {"iNetLock", lock}});
        const qint64 id = conn->scalar(QStringLiteral("SELECT MAX(PBVID) FROM PurBillVouch")).toLongLong();
        row("PurBillVouchs", {{"PBVID", id}, {"iSum", sum}});
    };
    purchase(0, yuan(7));
    purchase(1, yuan(1000));
    // The ledger gives 300 - 10 = 290, the unaudited credit document adds 50, the payment takes
    // off 20 and the unlocked invoice adds 7, in all 327. The locked 1000 would show at once.
    EXPECT_EQ(GetApDueAmount(s, QStringLiteral("V001")).toString(), yuan(290 + 50 - 20 + 7).toString());
}

// Bounds are stored as percentages while the ratio is a fraction, so 0.5 is compared as 50 and
// falls in the level that starts there, not in the one that ends there.
TEST_F(PartnerCreditTest, AlarmLevelHoldsItsLowerBoundButNotItsUpperOne)
{
    const Session s = session("AR");
    row("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "01"}, {"iRate", 0.0}, {"iRate1", 50.0}, {"iRate2", "0-50%"}});
    row("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "02"}, {"iRate", 50.0}, {"iRate1", 100.0}, {"iRate2", "50-100%"}});
    // An upper bound of 0 stands for no upper bound: both 1.0 and 37.5, that is 3750 percent, must
    // land here.
    row("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "03"}, {"iRate", 100.0}, {"iRate1", 0.0}, {"iRate2", "100%以上"}});
    // This range covers -1 percent, so the ratio -0.01 would find it if the side were ignored. The
    // expected answer is an empty level.
    row("Ap_AlarmSet", {{"cFlag", "AP"}, {"cNum", "01"}, {"iRate", -1000.0}, {"iRate1", 0.0}, {"iRate2", "付方"}});
    const struct {
        double ratio;
        const char* level;
    } cases[] = {{0.0, "0-50%"}, {0.4999, "0-50%"}, {0.5, "50-100%"}, {0.99, "50-100%"}, {1.0, "100%以上"},
                 {37.5, "100%以上"}, {-0.01, ""}};
    for (const auto& c : cases) EXPECT_EQ(GetAlarmRate(s, c.ratio), QString::fromUtf8(c.level)) << c.ratio;
}

TEST_F(PartnerCreditTest, CreditRecordOfEachSideAndOfAnUnknownPartner)
{
    conn->exec(QStringLiteral("UPDATE Customer SET cCusCreGrade = 'A', iCusCreLine = ?, iCusCreDate = 30 WHERE cCusCode = 'C001'"),
               {yuan(5000)});
    // The vendor's grade column starts with i although it holds text, while the customer's starts
    // with c, so one name cannot be had from the other by exchanging Cus and Ven.
    conn->exec(QStringLiteral("UPDATE Vendor SET iVenCreGrade = 'B', iVenCreLine = ?, iVenCreDate = 45 WHERE cVenCode = 'V001'"),
               {yuan(800)});
    const PartnerCreditRecord c = GetDwCredit(session("AR"), QStringLiteral("C001"));
    EXPECT_EQ(c.grade, "A");
    EXPECT_EQ(c.line, yuan(5000));
    EXPECT_EQ(c.days, 30);
    const PartnerCreditRecord v = GetDwCredit(session("AP"), QStringLiteral("V001"));
    EXPECT_EQ(v.grade, "B");
    EXPECT_EQ(v.line, yuan(800));
    EXPECT_EQ(v.days, 45);
    // V001 exists as a vendor, but on the receivable side codes are looked up among customers, so
    // the record comes back with its empty values.
    const PartnerCreditRecord none = GetDwCredit(session("AR"), QStringLiteral("V001"));
    EXPECT_TRUE(none.grade.isEmpty());
    EXPECT_EQ(none.line, Money());
    EXPECT_EQ(none.days, 0);
    EXPECT_EQ(GetCreLine(session("AR"), QStringLiteral("C001")), yuan(5000));
    EXPECT_EQ(GetCreLine(session("AR"), QStringLiteral("C002")), Money());
}

TEST_F(PartnerCreditTest, LastSaleAndLastReceiptOfACustomer)
{
    const Session s = session("AR");
    // Without invoices or receipts the dates are invalid and the amounts zero.
    EXPECT_FALSE(GetLastSaleDate(s, QStringLiteral("C001")).isValid());
    EXPECT_EQ(GetSaleAmount(s, QStringLiteral("C001")), Money());
    EXPECT_FALSE(GetLastPayDate(s, QStringLiteral("C001")).isValid());
    EXPECT_EQ(GetLastPayAmount(s, QStringLiteral("C001")), Money());

    // Two invoices share the latest date, one audited and one not. The amount is that of the whole
    // day, 10 + 20 + 4 = 34, without the older 900 or the other customer's later invoice.
    invoice("C001", QDate(2024, 2, 1), {yuan(900)}, true);
    invoice("C001", QDate(2024, 3, 5), {yuan(10), yuan(20)});
    invoice("C001", QDate(2024, 3, 5), {yuan(4)}, true);
    invoice("C002", QDate(2024, 4, 1), {yuan(1)});
    EXPECT_EQ(GetLastSaleDate(s, QStringLiteral("C001")), QDate(2024, 3, 5));
    EXPECT_EQ(GetSaleAmount(s, QStringLiteral("C001")), yuan(34));

    // Here too the last day counts as a whole, 30 + 5 = 35. The later payment and the later bill
    // of the payable side must not move the date.
    bill("AR", "48", "C001", QDate(2024, 3, 1), yuan(100), {{0, yuan(100)}});
    bill("AR", "48", "C001", QDate(2024, 3, 9), yuan(30), {{0, yuan(30)}}, "王");
    bill("AR", "48", "C001", QDate(2024, 3, 9), yuan(5), {{0, yuan(5)}});
    bill("AR", "49", "C001", QDate(2024, 3, 20), yuan(77), {{0, yuan(77)}});
    bill("AP", "48", "C001", QDate(2024, 3, 25), yuan(66), {{0, yuan(66)}});
    EXPECT_EQ(GetLastPayDate(s, QStringLiteral("C001")), QDate(2024, 3, 9));
    EXPECT_EQ(GetLastPayAmount(s, QStringLiteral("C001")), yuan(35));
}

// Unlike the due amount, this balance includes the 9H row: 100 - 30 - 5 = 65. Flag 6 rows and the
// unaudited invoice stay out, and the whole side adds C002's 7 to give 72.
TEST_F(PartnerCreditTest, PostedBalanceOfAPartnerOrOfTheWholeSide)
{
    posted("AR", "C001", yuan(100), yuan(30));
    posted("AR", "C001", Money(), yuan(5), "9H");
    posted("AR", "C002", yuan(7), Money());
    posted("AR", "C002", yuan(1000), Money(), "48", 6);
    posted("AP", "V001", yuan(9), yuan(400));
    invoice("C001", QDate(2024, 3, 1), {yuan(50)});
    const Session ar = session("AR");
    EXPECT_EQ(GetCusBalance(ar, QStringLiteral("C001")), yuan(65));
    EXPECT_EQ(GetCusBalance(ar), yuan(72));
    // The balance is debit less credit on the payable side too, so what is owed to vendors shows
    // as negative, here -391.
    EXPECT_EQ(GetCusBalance(session("AP")), yuan(9 - 400));
}

TEST_F(PartnerCreditTest, CreditLineIsExceededOnlyAboveItAndOnlyByBlueInvoices)
{
    conn->exec(QStringLiteral("UPDATE Customer SET iCusCreLine = ? WHERE cCusCode = 'C001'"), {yuan(1000)});
    const qint64 stored = invoice("C001", QDate(2024, 3, 1), {yuan(600)});
    posted("AR", "C001", yuan(100), Money());
    const Session s = session("AR");
    // The balance takes the 100 posted and the 600 of the unaudited invoice together.
    const CustomerCredit fresh = CustomerCreditFigures(s, QStringLiteral("C001"));
    EXPECT_TRUE(fresh.controlled);
    EXPECT_EQ(fresh.line, yuan(1000));
    EXPECT_EQ(fresh.balance, yuan(700));
    // Modifying the stored invoice: its old amount is not counted twice.
    EXPECT_EQ(CustomerCreditFigures(s, QStringLiteral("C001"), stored).balance, yuan(100));

    // 700 + 300 reaches the line of 1000 exactly and passes; one cent more is refused. A red
    // invoice passes whatever its amount.
    EXPECT_TRUE(CreditLineRefusal(fresh, yuan(300), true).isEmpty());
    EXPECT_EQ(CreditLineRefusal(fresh, yuan(300) + Money::fromCents(1), true),
              "该客户的应收款余额[700.00]加上该单据的金额[300.01]超出信用额度[1,000.00]。");
    EXPECT_TRUE(CreditLineRefusal(fresh, yuan(5000), false).isEmpty());
    // C002 has no credit line set, which means no control rather than a line of zero, so even 5000
    // passes.
    const CustomerCredit free = CustomerCreditFigures(s, QStringLiteral("C002"));
    EXPECT_FALSE(free.controlled);
    EXPECT_TRUE(CreditLineRefusal(free, yuan(5000), true).isEmpty());
}

}  // namespace
}  // namespace arap::test
