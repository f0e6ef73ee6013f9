// Red-letter offsets: the rows of each kind of red and blue document by
// the "9N" sign rules, the open amounts they lower, the contract movements,
// the invariants and the undo giving everything back; the ledger queries
// against the views; the lock, refusals and failures leaving nothing.
#include "../posting/ProcessingKit.h"
#include "../posting/UndoKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/ledger/PostingLookups.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/OpenAmounts.h"
#include "posting/SystemLock.h"
#include "posting/UndoEngine.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"

#include <algorithm>
#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Fixture for posting offsets straight through clsHpdc. The helpers build picks in memory, post
// them under a chosen session, and read the resulting rows and open amounts back by the cancel
// number that post returns.
class RedOffsetTest : public ProcessingFixture {
protected:
    // Builds one picked document as it would be handed to the offset; nothing is written to the
    // database. The amount is given positive for red and blue alike, and the sign rules turn it
    // into signed rows. A contract pick also needs its GUID, which callers set afterwards.
    std::shared_ptr<clsDJ> pick(Side side, const QString& type, const QString& number, const QString& partner,
                                const char* amount, qint64 line = 0, const QString& invCode = QString())
    {
        auto p = std::make_shared<clsDJ>(session(side));
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = partner;
        p->cExch_Name = QStringLiteral("人民币");
        // Local and foreign amounts are set equal, which fits the tests' posting in 人民币 at rate 1.
        p->iAmount = p->iAmount_f = money(amount);
        // Holds an invoice line id or a payment or receipt line id, depending on the document
        // type. The default 0 names no line, as when an invoice is settled by document.
        p->iInvID = line;
        p->cInvCode = invCode;
        return p;
    }

    // The side's session verifying by line (3) or by document (2).
    Session byLevel(Side side, int level) const
    {
        Session s = session(side);
        // A new SysInfo replaces the one in this copy of the session, so the level does not leak
        // into other sessions the fixture hands out. Options set on the replaced object are not
        // carried over.
        auto info = std::make_shared<SysInfo>();
        info->setSysID(sideText(side));
        info->setOption(QStringLiteral("ApHXStyle"), QString::number(level));
        s.sysInfo = info;
        return s;
    }

    // Posts the two lists as one offset and returns its cancel number. An empty result means
    // nothing was posted, and for a refusal or failure the reason is in err. The posting date is
    // fixed at 20 June, which the period check in the first test relies on.
    QString post(const Session& s, const std::vector<std::shared_ptr<clsDJ>>& red,
                 const std::vector<std::shared_ptr<clsDJ>>& blue, QString& err, double rate = 1, bool automatic = false)
    {
        clsHpdc h;
        h.iExchRate = rate;
        h.dDate = day(6, 20);
        for (const auto& p : red) h.CRedVouchs().Add(p);
        for (const auto& p : blue) h.CBlueVouchs().Add(p);
        return h.AP_JZ_HPDC(s, err, automatic);
    }

    // The tables an offset and its undo write, row versions left out (a
    // quantity held as none reads 0).
    QString state() const
    {
        // Each query is ordered by a key, so two calls can be compared as plain text without row
        // order causing differences. Ap_CancelNo is not among the tables, so a number drawn by an
        // offset does not count as a difference after its undo.
        return TableState(*conn, {"SELECT * FROM Ap_Detail ORDER BY Auto_ID", "SELECT * FROM Ap_Vouch ORDER BY Auto_ID",
                                  "SELECT * FROM Ap_CloseBill ORDER BY iID", "SELECT * FROM Ap_CloseBills ORDER BY ID",
                                  "SELECT * FROM arap_ContractMove ORDER BY balancesguid",
                                  "SELECT * FROM SaleBillVouchs ORDER BY AutoID", "SELECT * FROM PurBillVouchs ORDER BY ID"});
    }

    // Debit minus credit of the offset's rows on a document, local.
    Money signedRows(const QString& no, const QString& type, const QString& number)
    {
        // Matches on cCoVouchType and cCoVouchID, the document the row settles. Being a net
        // figure, it cannot tell a positive debit from a negative credit: a debit of 40 and a
        // credit of -40 both give 40. Use column() where that difference matters.
        return Money::fromVariant(conn->scalar("SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail WHERE "
                                               "cProcStyle = '9N' AND cCancelNo = ? AND cCoVouchType = ? AND cCoVouchID = ?",
                                               {no, type, number}));
    }
    // Sums one amount column as stored, so a negative credit stays visible as such. It selects by
    // cVouchType alone and so covers that type's rows across the whole offset. The column name is
    // spliced into the SQL text, so pass a fixed column name; the other values are bound.
    Money column(const QString& no, const QString& type, const char* col)
    {
        return Money::fromVariant(conn->scalar(QStringLiteral("SELECT CAST(SUM(%1) AS BIGINT) FROM Ap_Detail WHERE "
                                                              "cProcStyle = '9N' AND cCancelNo = ? AND cVouchType = ?")
                                                   .arg(QLatin1String(col)),
                                               {no, type}));
    }
    // A line that has never been settled may hold NULL in iMoneySum, which counts as 0 here;
    // without that the subtraction would give NULL instead of the full amount.
    Money saleOpen(qint64 line)
    {
        // The settled part of a sales line; its open amount is the rest.
        return Money::fromVariant(conn->scalar("SELECT iNatSum - COALESCE(iMoneySum, 0) FROM SaleBillVouchs WHERE AutoID = ?", {line}));
    }
    // Counterpart of saleOpen for purchase lines, where iTotal is the settled part. NULL in either
    // column counts as 0.
    Money purchaseOpen(qint64 line)
    {
        return Money::fromVariant(conn->scalar("SELECT COALESCE(iSum, 0) - COALESCE(iTotal, 0) FROM PurBillVouchs WHERE ID = ?", {line}));
    }
};

// Each kind of red and blue document, posted and undone: the rows by the
// sign rules, the open amounts, the invariants after the offset and the
// database as before after the undo.
TEST_F(RedOffsetTest, OffsetsPostByTheSignRulesAndUndoWhole)
{
    // These documents are shared by the cases below. Each case undoes its offset, so the next one
    // starts from the same open amounts. The last argument is false for a red AR document but true
    // for a red AP one, as the two sides carry red balances on opposite columns.
    const QString redR0 = otherDoc(Side::AR, "R0", "C001", "150", false);
    const auto [inv, lines] = salesInvoice({60, 40});
    const GeneratedBill pay = closeBill(Side::AR, "49", "C001", {{0, "40"}});
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "60"}});
    const QString h = contractSettlement({"60", "30"});
    // The settlement has two lines, 60 and 30, and MIN simply settles on one of them. Either holds
    // at least the 20 picked later, so it does not matter which line it is.
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    const QString redP0 = otherDoc(Side::AP, "P0", "V001", "90", true);
    const auto [pur, purLines] = purchaseInvoice({50, 70});
    const GeneratedBill apRec = closeBill(Side::AP, "48", "V001", {{0, "25"}});
    const GeneratedBill apPay = closeBill(Side::AP, "49", "V001", {{0, "45"}});

    // One offset to post and undo. The check runs between the two, while the rows exist, and
    // receives the cancel number to find them by.
    struct Case {
        const char* name;
        Side side;
        int level;
        std::vector<std::shared_ptr<clsDJ>> red, blue;
        std::function<void(const QString& no)> check;
    };
    // A contract line is identified by its balance GUID, not by iInvID, so the pick is completed
    // here before the table copies the pointer.
    auto contractPick = pick(Side::AR, "60", h, "C001", "20");
    contractPick->GUID = guid;
    const Case cases[] = {
        {"AR red document against a blue invoice by document", Side::AR, 2,
         {pick(Side::AR, "R0", redR0, "C001", "100")},
         {pick(Side::AR, "26", inv, "C001", "100")},
         [&](const QString& no) {
             EXPECT_EQ(signedRows(no, "R0", redR0), money("100")) << "red: + on the debit";
             EXPECT_EQ(signedRows(no, "26", inv), money("-100")) << "blue: - on the debit";
             // 150 less the 100 offset leaves 50 open.
             EXPECT_EQ(openOf("R0" + redR0), money("50"));
             // The pick of 100 names no line, so it covers both invoice lines, 60 + 40, and leaves
             // each at 0.
             EXPECT_EQ(saleOpen(lines[0]), Money());
             EXPECT_EQ(saleOpen(lines[1]), Money());
             EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cVouchType = '26'", {no}), 2)
                 << "one row per invoice line";
         }},
        {"AR payment against a receipt", Side::AR, 2,
         {pick(Side::AR, "49", pay.cVouchID, "C001", "40", pay.firstLineId)},
         {pick(Side::AR, "48", rec.cVouchID, "C001", "40", rec.firstLineId)},
         [&](const QString& no) {
             // Both rows are expected in the credit column, 40 and -40. column() is used because
             // signedRows would accept the same amounts booked on the debit with the opposite
             // sign.
             EXPECT_EQ(column(no, "49", "iCAmount"), money("40")) << "against the payment's own debit";
             EXPECT_EQ(column(no, "48", "iCAmount"), money("-40")) << "the receipt's flag inverted, blue negative";
             EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND iCoClosesID IN (?, ?)",
                             {no, pay.firstLineId, rec.firstLineId}),
                       2);
             // The payment's 40 is used up, while the receipt keeps 60 - 40 = 20.
             EXPECT_EQ(lineOpen(pay.firstLineId), Money());
             EXPECT_EQ(lineOpen(rec.firstLineId), money("20"));
         }},
        {"AR red document against a contract line", Side::AR, 2,
         {pick(Side::AR, "R0", redR0, "C001", "20")},
         {contractPick},
         [&](const QString& no) {
             EXPECT_EQ(signedRows(no, "60", h), money("-20"));
             // The contract movement is written beside the ledger row with the opposite sign: the
             // row nets to -20, so decmoney and decrmb are 20. The count is asserted first because
             // the fields are then read from the current record.
             const RecordSet m = conn->query("SELECT decmoney, decrmb, cprocstyle, cbillclass FROM arap_ContractMove "
                                             "WHERE ccancelno = ?", {no});
             ASSERT_EQ(m.recordCount(), 1);
             EXPECT_EQ(m[QStringLiteral("decmoney")].toMoney(), money("20")) << "minus the row's amount";
             EXPECT_EQ(m[QStringLiteral("decrmb")].toMoney(), money("20"));
             EXPECT_EQ(m[QStringLiteral("cprocstyle")].toString(), QStringLiteral("9N"));
         }},
        {"AP red document against a purchase line by line", Side::AP, 3,
         {pick(Side::AP, "P0", redP0, "V001", "30")},
         {pick(Side::AP, "01", pur, "V001", "30", purLines[1], "I001")},
         [&](const QString& no) {
             // signedRows is debit minus credit, so a positive 30 on the credit reads as -30 here.
             EXPECT_EQ(signedRows(no, "P0", redP0), money("-30")) << "red: + on the credit";
             EXPECT_EQ(signedRows(no, "01", pur), money("30"));
             // At level 3 the offset touches just the line named in the pick: the first stays at
             // 50, the second drops from 70 to 40. Spread by document, the 30 would have come off
             // the first line instead.
             EXPECT_EQ(purchaseOpen(purLines[0]), money("50"));
             EXPECT_EQ(purchaseOpen(purLines[1]), money("40"));
         }},
        {"AP receipt against a payment", Side::AP, 2,
         {pick(Side::AP, "48", apRec.cVouchID, "V001", "25", apRec.firstLineId)},
         {pick(Side::AP, "49", apPay.cVouchID, "V001", "25", apPay.firstLineId)},
         [&](const QString& no) {
             // Mirror of the AR payment case: on the AP side both rows sit in the debit column, 25
             // for the receipt and -25 for the payment.
             EXPECT_EQ(column(no, "48", "iDAmount"), money("25"));
             EXPECT_EQ(column(no, "49", "iDAmount"), money("-25"));
             // The receipt's 25 is used up and the payment keeps 45 - 25 = 20.
             EXPECT_EQ(lineOpen(apRec.firstLineId), Money());
             EXPECT_EQ(lineOpen(apPay.firstLineId), money("20"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case and compared after the undo. The assertions on posting and undo
        // end the whole test, since later cases could not rely on the shared documents if an
        // offset were left standing.
        const QString before = state();
        const Session s = byLevel(c.side, c.level);
        QString err;
        const QString no = post(s, c.red, c.blue, err);
        ASSERT_FALSE(no.isEmpty()) << err;
        // The rows of one offset must share a single period, the one holding the posting date set
        // in post(). With one distinct value proven, MIN in the next check stands for all rows.
        EXPECT_EQ(count("SELECT COUNT(DISTINCT iPeriod) FROM Ap_Detail WHERE cCancelNo = ?", {no}), 1);
        EXPECT_EQ(conn->scalar("SELECT MIN(iPeriod) FROM Ap_Detail WHERE cCancelNo = ?", {no}).toInt(),
                  s.calendar.periodOf(day(6, 20)));
        c.check(no);
        // An empty string means that no ledger invariant is violated while the offset is in force;
        // the undo has its own check through state().
        EXPECT_EQ(broken(), QString());
        const UndoAnswer a = CancelProc(s, "9N", no);
        ASSERT_TRUE(a.ok) << a.text;
        EXPECT_EQ(state(), before);
    }
}

// A red invoice of three lines offset by document: one row per line, each
// the line's part with its sign changed, adding up to the offset.
TEST_F(RedOffsetTest, ARedInvoiceOfThreeLines)
{
    // The red invoice is inserted by hand as a return: bReturnFlag is set and its quantities and
    // sums are negative.
    conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    conn->insertRow("SaleBillVouch", {{"cSBVCode", "HC01"}, {"cVouchType", "26"}, {"dDate", day(3, 10)}, {"cCusCode", "C001"},
                                      {"cDepCode", "01"}, {"cexch_name", "人民币"}, {"iExchRate", 1.0},
                                      {"bReturnFlag", true}, {"cChecker", "复核人"}, {"cMaker", "开票人"}});
    const qint64 id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = 'HC01'").toLongLong();
    // The three parts add up to -31, matching the 31 picked below, so the offset must consume each
    // line in full. Two equal parts make sure that lines with the same amount still get a row
    // each.
    for (const char* a : {"-10.25", "-10.25", "-10.50"})
        conn->insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", -1.0}, {"iSum", money(a)},
                                           {"iNatSum", money(a)}});
    const auto ops = documentOps(QStringLiteral("26"), session(Side::AR));
    {
        // The invoice is audited through the document operations in a transaction of its own,
        // committed before the offset is posted. The block ends that transaction's scope first.
        QString text;
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(id), "HC01", QString(), QString()}, text);
        ASSERT_TRUE(a.ok) << a.reason << text;
        t.commit();
    }
    const QString blue = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString before = state();
    QString err;
    // The pick is positive although the invoice's lines are negative, and it names no line, which
    // leaves the split into 10.25, 10.25 and 10.50 to the offset.
    const QString no = post(session(Side::AR), {pick(Side::AR, "26", "HC01", "C001", "31")},
                            {pick(Side::AR, "R0", blue, "C001", "31")}, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    // Auto_ID follows the order of insertion, so the rows are expected in the order of the
    // invoice's lines.
    const RecordSet rows =
        conn->query("SELECT iDAmount FROM Ap_Detail WHERE cCancelNo = ? AND cVouchType = '26' ORDER BY Auto_ID", {no});
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.at(0, "iDAmount").toMoney(), money("10.25"));
    EXPECT_EQ(rows.at(1, "iDAmount").toMoney(), money("10.25"));
    EXPECT_EQ(rows.at(2, "iDAmount").toMoney(), money("10.50"));
    EXPECT_EQ(signedRows(no, "R0", blue), money("-31"));
    EXPECT_EQ(broken(), QString());
    const UndoAnswer a = CancelProc(session(Side::AR), "9N", no);
    ASSERT_TRUE(a.ok) << a.text;
    EXPECT_EQ(state(), before);
}

// By document both offsets spread the amount over the invoice's lines (the
// first line alone would go below 0); by line the line given. Rate 0 posts
// at 1.
TEST_F(RedOffsetTest, TheLineSettledByLevelAndRoad)
{
    // The level and the automatic flag vary independently, to show that the level decides which
    // line is settled and the road does not. The two amounts are what must stay open on the
    // invoice's first and second line.
    struct Case {
        const char* name;
        int level;
        bool automatic;
        bool byLine;
        Money first, second;  // open amounts left
    };
    // By document, 80 against lines of 60 and 40 takes 60 from the first and 20 from the second,
    // leaving 0 and 20. By line, 40 goes to the second line alone, leaving 60 and 0.
    const Case cases[] = {
        {"manual by document", 2, false, false, Money(), money("20")},
        {"automatic by document", 2, true, false, Money(), money("20")},
        {"manual by line", 3, false, true, money("60"), Money()},
        {"automatic by line", 3, true, true, money("60"), Money()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass creates its own documents because nothing is undone here; an invoice settled
        // in an earlier pass would have less left open than the table expects.
        const QString red = otherDoc(Side::AR, "R0", "C001", "80", false);
        const auto [inv, lines] = salesInvoice({60, 40});
        // By line the pick needs the line id and its inventory code; by document it gives neither.
        // The red pick takes the same amount, so both sides of the offset balance.
        const auto blue = c.byLine ? pick(Side::AR, "26", inv, "C001", "40", lines[1], "I001")
                                   : pick(Side::AR, "26", inv, "C001", "80");
        const char* amount = c.byLine ? "40" : "80";
        QString err;
        const QString no = post(byLevel(Side::AR, c.level), {pick(Side::AR, "R0", red, "C001", amount)}, {blue}, err, 0,
                                c.automatic);
        ASSERT_FALSE(no.isEmpty()) << err;
        EXPECT_EQ(saleOpen(lines[0]), c.first);
        EXPECT_EQ(saleOpen(lines[1]), c.second);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND iExchRate <> 1", {no}), 0) << "rate 0 posts at 1";
        EXPECT_EQ(broken(), QString());
    }
}

// The ledger queries list what the views list: the open red and blue
// documents, a document whose balance went below 0 left out, by due date
// (the document date plus its terms' credit days); the rights hold on the
// partner's iid.
TEST_F(RedOffsetTest, LedgerQueriesAgreeWithTheViews)
{
    conn->insertRow("PayCondition", {{"cPayCode", "30"}, {"cPayName", "月结30天"}, {"iPayCreDays", 30}});
    // Created with the earlier document date but the later due date: 1 February plus 30 days is 3
    // March, after 20 February. Sorting by document date would therefore give the wrong order and
    // fail the check below.
    const QString late = otherDoc(Side::AR, "R0", "C001", "10", false, day(2, 1));   // due 2-01 + 30
    const QString early = otherDoc(Side::AR, "R0", "C001", "20", false, day(2, 20));  // due 2-20
    // The credit terms are put on the ledger rows themselves, since that is where the ledger query
    // takes the due date from.
    conn->exec("UPDATE Ap_Detail SET cPayCode = '30' WHERE cVouchID = ? AND cVouchType = 'R0'", {late});
    const QString blue = otherDoc(Side::AR, "R0", "C001", "70", true, day(1, 5));
    const QString over = otherDoc(Side::AR, "R0", "C001", "5", true, day(1, 6));
    // Another partner's red document: the C001 conditions must leave it out, and the rights check
    // at the end depends on it.
    otherDoc(Side::AR, "R0", "C002", "15", false, day(1, 7));
    const GeneratedBill pay = closeBill(Side::AR, "49", "C001", {{0, "12"}}, day(1, 8));
    // A row taking the blue document below 0, as a wrong hand-made entry would.
    conn->exec("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cDwCode, dVouchDate, iCAmount, "
               "iCAmount_f, cSign, iFlag, cProcStyle, cCancelNo) VALUES ('AR', 'R0', ?, 'R0', ?, 'C001', '2025-01-06', 60000, "
               "60000, 'Z', 0, 'XX', 'XX1')",
               {over, over});

    const Session s = session(Side::AR);
    // Equal bounds narrow the partner range to C001. The same terms are built twice: direction 0
    // gives red against blue documents, direction 1 gives payments against receipts.
    RedConditionTerms t;
    t.date = day(6, 30);
    t.partner = t.partnerTo = QStringLiteral("C001");
    t.automatic = true;
    const RedConditionPair docs = BuildRedConditions(s, t);
    t.direction = 1;
    const RedConditionPair bills = BuildRedConditions(s, t);

    // Joins type and number into one key such as "R0" plus the number, so that results whose
    // columns are named differently, cCoVouchID on the ledger and cVouchID on the views, can be
    // compared.
    const auto numbers = [](RecordSet rs, const char* type, const char* number) {
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) out << rs[QString::fromLatin1(type)].toString() + rs[QString::fromLatin1(number)].toString();
        return out;
    };
    EXPECT_EQ(numbers(clsHpdc::getRedRst2(s, docs.red), "cCoVouchType", "cCoVouchID"), (QStringList{"R0" + early, "R0" + late}))
        << "due 2-20 before 3-03";
    EXPECT_EQ(numbers(clsHpdc::getBlueRst2(s, docs.blue), "cCoVouchType", "cCoVouchID"), (QStringList{"R0" + blue}))
        << "the document gone below 0 is left out";
    EXPECT_EQ(numbers(clsHpdc::getRedRst2(s, bills.red), "cCoVouchType", "cCoVouchID"), (QStringList{"49" + pay.cVouchID}));
    // The first record is the document due earliest, the one of 20, and nothing has been settled
    // on it yet.
    const RecordSet r = clsHpdc::getRedRst2(s, docs.red);
    EXPECT_EQ(r[QStringLiteral("iRAmount_f")].toMoney(), money("20"));

    // The views: the same documents and amounts.
    QStringList views = numbers(clsHpdc::getRedRst(s, docs.red, "cVouchID"), "cVouchType", "cVouchID");
    // Both lists are sorted before comparing, because the agreement tested here is about which
    // documents are listed, not about their order.
    std::sort(views.begin(), views.end());
    QStringList ledger = numbers(clsHpdc::getRedRst2(s, docs.red), "cCoVouchType", "cCoVouchID");
    std::sort(ledger.begin(), ledger.end());
    EXPECT_EQ(views, ledger);
    // No receipt was created, so the blue side of the payment direction is empty.
    EXPECT_EQ(numbers(clsHpdc::getBlueRst(s, bills.blue), "cVouchType", "cVouchID"), QStringList());
    // The two sides treat an empty filter differently: red throws, blue lists what is open. The 5
    // are the two red documents and the blue one of C001, the red one of C002 and the payment; the
    // document below 0 is missing here too.
    EXPECT_THROW(clsHpdc::getRedRst2(s, ReferFilter()), Error) << "the red condition may not be empty";
    EXPECT_EQ(clsHpdc::getBlueRst2(s, ReferFilter()).recordCount(), 5) << "without a filter every open item of the side";

    // A user limited to C001.
    logIn();
    // Rights are matched on iid, so C001 gets 1 and the other customers 2. The right inserted
    // below for cAuthID '1' then covers C001 alone.
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    Session limited = session(Side::AR);
    limited.pub = pub;
    // Back to red documents, with the partner range cleared so that nothing but the user's rights
    // can narrow the result. The unrestricted session sees 3 with the same condition, which shows
    // that the condition itself does not exclude C002.
    t.direction = 0;
    t.partner.clear();
    t.partnerTo.clear();
    const RedConditionPair all = BuildRedConditions(limited, t);
    EXPECT_EQ(clsHpdc::getRedRst2(limited, all.red).recordCount(), 2) << "C002's red document is not his";
    EXPECT_EQ(clsHpdc::getRedRst2(s, all.red).recordCount(), 3);
    EXPECT_EQ(clsHpdc::getRedRst(limited, all.red).recordCount(), 2);
}

// Refusals and failures: two empty lists draw no number; another session's
// "SYSLOCK2" answers its refusal; the contract service's refusal and a
// failed write at any step leave everything as before and the lock free.
TEST_F(RedOffsetTest, RefusalsAndFailuresLeaveNothingBehind)
{
    logIn();
    const QString red = otherDoc(Side::AR, "R0", "C001", "100", false);
    const auto [inv, lines] = salesInvoice({60, 40});
    const QString h = contractSettlement({"30"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    // Counts the lock's claims in the system database, which is reached through env.sys() and not
    // through conn. It shows whether a refused or failed offset left the lock taken.
    const auto claims = [&] {
        return env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt();
    };
    const QString before = snapshot();
    const int numbers = count("SELECT COUNT(*) FROM Ap_CancelNo");

    // A marker text, to prove that posting two empty lists returns without writing to err, besides
    // drawing no number.
    QString err = QStringLiteral("untouched");
    EXPECT_EQ(post(session(Side::AR), {}, {}, err), QString());
    EXPECT_EQ(err, QStringLiteral("untouched"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CancelNo"), numbers);

    {
        // The holder runs under a different login, so the lock belongs to another session. It is
        // held until this block ends.
        Session holder = session(Side::AR);
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        err.clear();
        EXPECT_EQ(post(session(Side::AR), {pick(Side::AR, "R0", red, "C001", "10")}, {pick(Side::AR, "26", inv, "C001", "10")}, err),
                  QString());
        EXPECT_FALSE(err.isEmpty()) << "the lock's refusal";
        // The refused offset must not release a lock it never got: the holder still has it, and
        // exactly one claim remains.
        EXPECT_TRUE(held.held());
        EXPECT_EQ(claims(), 1);
    }
    EXPECT_EQ(snapshot(), before);

    // More than the contract line holds: the service refuses.
    auto c = pick(Side::AR, "60", h, "C001", "40");
    c->GUID = guid;
    err.clear();
    EXPECT_EQ(post(session(Side::AR), {pick(Side::AR, "R0", red, "C001", "40")}, {c}, err), QString());
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(claims(), 0);

    // Makes the first write fail, then the second, and so on, until k exceeds the number of writes
    // and the offset succeeds. With n writes that happens at k = n + 1, so k > 4 proves at least
    // four of them.
    for (int k = 1;; ++k) {
        Session s = session(Side::AR);
        int writes = 0;
        // Called ahead of each write. The counter starts again on each pass, so the error hits the
        // k-th write of that attempt.
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        auto line = pick(Side::AR, "60", h, "C001", "10");
        line->GUID = guid;
        err.clear();
        // Red 50 is set against 40 on the invoice and 10 on the contract line, so one offset
        // writes ledger rows, open amounts and a contract movement, and a failure can fall on each
        // of these.
        const QString no = post(s, {pick(Side::AR, "R0", red, "C001", "50")}, {pick(Side::AR, "26", inv, "C001", "40"), line}, err);
        if (!no.isEmpty()) {
            EXPECT_GT(k, 4) << "rows, open amounts and the contract movement";
            break;
        }
        // The exception does not leave the call; its text arrives in err and the result is empty,
        // like a refusal.
        EXPECT_EQ(err, QStringLiteral("injected")) << k;
        EXPECT_EQ(snapshot(), before) << "write " << k;
        EXPECT_EQ(claims(), 0) << k;
        // Bounds the loop, which would run forever if the offset failed for a reason other than
        // the injected error.
        ASSERT_LT(k, 60);
    }
    // The offset that finally succeeded is left in place, and the ledger must be consistent with
    // it.
    EXPECT_EQ(broken(), QString());
}

// A document that is not there fails the offset with the loader's answer.
TEST_F(RedOffsetTest, AMissingDocumentFailsTheOffset)
{
    // The blue document exists with enough open, so the missing red one is the sole reason for the
    // failure.
    const QString blue = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString before = snapshot();
    QString err;
    EXPECT_EQ(post(session(Side::AR), {pick(Side::AR, "R0", "NONE", "C001", "10")}, {pick(Side::AR, "R0", blue, "C001", "10")}, err),
              QString());
    EXPECT_EQ(err, kBillHxNotFound);
    EXPECT_EQ(snapshot(), before);
}

// Conditions: AR "贷方" sets payments against receipts without a sign
// term; typed values stay values, so a number holding an apostrophe and
// "cVouchID" is found as typed on the views and on the ledger.
TEST_F(RedOffsetTest, ConditionsKeepTypedValuesAsValues)
{
    const Session s = session(Side::AR);
    RedConditionTerms t;
    t.date = day(6, 30);
    t.direction = 1;
    const RedConditionPair bills = BuildRedConditions(s, t);
    // The type alone separates the two sides here: 49 is red and 48 is blue, with no cSign term in
    // either condition.
    EXPECT_EQ(bills.red, ReferFilter().andAtMost("dVouchDate", day(6, 30)).andEqual("cVouchType", "49"));
    EXPECT_EQ(bills.blue, ReferFilter().andAtMost("dVouchDate", day(6, 30)).andEqual("cVouchType", "48"));
    t.direction = 0;
    t.automatic = true;
    t.currency = QStringLiteral("人民币");
    // Set on purpose although it must have no effect: the condition expected below holds no amount
    // term.
    t.red.amountFrom = money("5");  // the automatic road has no amount terms
    EXPECT_EQ(BuildRedConditions(s, t).red, ReferFilter()
                                                .andAtMost("dVouchDate", day(6, 30))
                                                .andEqual("cExch_Name", "人民币")
                                                .andNotIn("cVouchType", {"48", "49"})
                                                .andEqual("cSign", "F"));

    // The second document, of 40, also meets the lower bound of 30 used below, so a single result
    // proves that the number term was applied.
    const QString red = otherDoc(Side::AR, "R0", "C001", "30", false);
    otherDoc(Side::AR, "R0", "C001", "40", false);
    // The apostrophe would end a quoted literal if the number were pasted into SQL, and the
    // embedded column name would be altered by a text replacement of column names. Finding the
    // document proves that neither happens.
    const QString odd = QStringLiteral("O'cVouchID-1");
    conn->exec("UPDATE Ap_Vouch SET cVouchID = ? WHERE cVouchID = ? AND cVouchType = 'R0'", {odd, red});
    // Both number columns are renamed, because the view query is checked on cVouchID and the
    // ledger query on cCoVouchID.
    conn->exec("UPDATE Ap_Detail SET cVouchID = ?, cCoVouchID = ? WHERE cVouchID = ? AND cVouchType = 'R0'", {odd, odd, red});
    t.automatic = false;
    t.partner = QStringLiteral("C001");
    t.red.numberFrom = t.red.numberTo = odd;
    t.red.amountFrom = money("30");
    const RecordSet views = clsHpdc::getRedRst(s, BuildRedConditions(s, t).red);
    ASSERT_EQ(views.recordCount(), 1);
    EXPECT_EQ(views[QStringLiteral("cVouchID")].toString(), odd);
    // The amount bound is cleared before switching to the ledger query, so that the search there
    // rests on the odd number, with the partner, currency and date terms still in force.
    t.red.amountFrom.reset();
    t.automatic = true;
    const RecordSet ledger = clsHpdc::getRedRst2(s, BuildRedConditions(s, t).red);
    ASSERT_EQ(ledger.recordCount(), 1);
    EXPECT_EQ(ledger[QStringLiteral("cCoVouchID")].toString(), odd);
    // An empty name means that the ledger has no column for this term.
    EXPECT_EQ(RedLedgerColumn("iAmount_f"), QString()) << "amount bounds are the views' alone";
}

}  // namespace
