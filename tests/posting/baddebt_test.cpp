// Bad debts: the occurrence's credit rows and lowered open amounts, the
// recovery's audit of its receipt with the customer's lines reinstated and
// settled, their refusals, and the database as before after any failure.
#include "ProcessingKit.h"

#include "platform/db/Error.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/suite/Login.h"
#include "posting/BadDebtPosting.h"
#include "posting/SystemLock.h"

#include <QDomDocument>

using namespace arap;
using namespace arap::test;

namespace {

// Supplies requests and receipts for the two bad-debt postings. A test builds a request with
// occurrence() or recovery(), passes it to JZ_HZFS or JZ_HZSH, then reads the tables through conn.
// An empty return value stands for a refusal and a non-empty one is the number the rows were
// posted under.
class BadDebtTest : public ProcessingFixture {
protected:
    // Builds one chosen document of C001 purely in memory. Nothing is looked up here, so a test
    // can name a document that does not exist or ask for more than is open, and leave the posting
    // to refuse it.
    std::shared_ptr<clsDJ> pick(const QString& type, const QString& number, const char* amount)
    {
        auto p = std::make_shared<clsDJ>(session(Side::AR));
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = QStringLiteral("C001");
        // Local and foreign amounts are equal because the request built by occurrence() is in 人民币
        // at rate 1.
        p->iAmount = p->iAmount_f = money(amount);
        return p;
    }

    // The pick list starts empty, so the request passed on unchanged is the "nothing to post"
    // case. The date, 20 June, is what the tests later expect as dRegDate and as period 6 on the
    // rows.
    clsHzfs occurrence()
    {
        clsHzfs r;
        r.CDJs = std::make_shared<clsDJList>();
        r.cCustCode = QStringLiteral("C001");
        r.cDeptCode = QStringLiteral("01");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        return r;
    }

    // An unaudited receipt of C001 with one line per (kind, partner,
    // amount); its bill.
    GeneratedBill receipt(const std::vector<std::tuple<int, const char*, const char*>>& lines)
    {
        QDomDocument body;
        Money total;
        for (const auto& [kind, partner, amount] : lines) {
            AddGeneratedLine(body, {{"iType", QString::number(kind)}, {"cCusVen", partner}, {"iAmt", amount}, {"iAmt_f", amount},
                                    {"cDepCode", "01"}, {"cXmClass", "00"}, {"cXm", "X1"}});
            // The head amount is the sum of the lines, whatever their kind: 300, 200, 100, 50 and
            // 20 give a head of 670.
            total += money(amount);
        }
        GeneratedBill bill;
        QString err;
        // The commit comes only after the bill was created. A failure throws instead of using an
        // ASSERT, since GoogleTest's fatal assertions cannot be used in a helper that returns a
        // value.
        Transaction t(*conn);
        if (!CreateBillByBO(session(Side::AR), kGeneratedCloseBill,
                            GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-15"}, {"cDwCode", "C001"},
                                           {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", total.toString(2)},
                                           {"iAmount_f", total.toString(2)}, {"cSSCode", "2"}, {"cDefine1", "追回"}}),
                            body, bill, err, QStringLiteral("AR")))
            throw std::runtime_error(("receipt: " + err).toStdString());
        t.commit();
        return bill;
    }

    // Call this after the last change to the receipt: the version is read from the database now
    // and travels with the request, which is refused when the two no longer agree.
    clsHzsh recovery(const GeneratedBill& bill)
    {
        clsHzsh r;
        r.CJsd = std::make_shared<clsDJ>(session(Side::AR));
        r.CJsd->cVouchType = QStringLiteral("48");
        r.CJsd->cVouchID = bill.cVouchID;
        r.Zorvts = conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toString();
        r.cCustCode = QStringLiteral("C001");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        r.dDate = day(6, 20);
        return r;
    }

    // Ascending ID order is taken as the order in which the lines were given to receipt(), so
    // ids[2] stands for the third line. Tests depend on that when they match rows to lines.
    std::vector<qint64> lineIds(qint64 bill) const
    {
        std::vector<qint64> ids;
        const RecordSet rs = conn->query("SELECT ID FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {bill});
        for (int r = 0; r < rs.recordCount(); ++r) ids.push_back(rs.at(r, 0).toInt64());
        return ids;
    }
    // Adds up all number counters, 0 for an empty table. The same sum before and after a call
    // shows that no number was drawn.
    int numbers() const { return count("SELECT COALESCE(SUM(iCancelNo), 0) FROM Ap_CancelNo"); }
};

// Two documents declared lost: a credit row per document or invoice line,
// all under one "9G" number; each open amount lowered by what was posted;
// a digest kept, an empty one filled.
TEST_F(BadDebtTest, OccurrenceCreditsEachDocumentAndLowersItsOpenAmount)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
    const QString h = contractSettlement({"60", "30"});
    const auto [inv, lines] = salesInvoice({300, 200});
    // Picks one of the settlement's balance rows by its lowest GUID. The test need not know which
    // one that is, because its open amount is read before the posting and compared afterwards as a
    // difference of 25.
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    const Money contractOpen = Money::fromVariant(conn->scalar("SELECT iRAmount FROM AR_V_Balance WHERE BalancesGUID = ?", {guid}));
    clsHzfs r = occurrence();
    r.CDJs->Add(pick("R0", r1, "200"));
    // No invoice line is named and 500 is the whole invoice, so the posting has to spread the
    // amount over the lines: 300 on the first and 200 on the second, each with a row of its own.
    r.CDJs->Add(pick("26", inv, "500"));
    auto c = pick("60", h, "25");
    // The contract pick needs its GUID besides the number, as it refers to a single balance row of
    // the settlement.
    c->GUID = guid;
    r.CDJs->Add(c);
    QString err;
    const QString no = JZ_HZFS(session(Side::AR), r, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    // The contract row is left out so that positions are fixed in posting order: row 0 is the R0
    // document, rows 1 and 2 are the two invoice lines. The contract row is checked separately by
    // its amount.
    const RecordSet rows = conn->query(
        "SELECT cVouchType, iBVid, iDAmount, iCAmount, cDigest, cDwCode, iPeriod, dRegDate FROM Ap_Detail "
        "WHERE cProcStyle = '9G' AND cVouchType <> '60' ORDER BY Auto_ID");
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9G' AND cVouchType = '60' AND iCAmount = ?", {money("25")}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_ContractMove WHERE cprocstyle = '9G' AND ccancelno = ? AND decexchangerate = 1", {no}),
              1);
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iRAmount FROM AR_V_Balance WHERE BalancesGUID = ?", {guid})),
              contractOpen - money("25"));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cProcStyle = '9G' AND cCancelNo = ?", {no}), 1);
    EXPECT_EQ(rows.at(0, "cVouchType").toString(), QStringLiteral("R0"));
    EXPECT_EQ(rows.at(0, "iCAmount").toMoney(), money("200"));
    EXPECT_EQ(rows.at(0, "cDigest").toString(), QStringLiteral("期初"));
    EXPECT_EQ(rows.at(1, "iBVid").toInt64(), lines[0]);
    EXPECT_EQ(rows.at(1, "iCAmount").toMoney(), money("300"));
    EXPECT_EQ(rows.at(2, "iCAmount").toMoney(), money("200"));
    EXPECT_EQ(rows.at(1, "cDigest").toString(), QStringLiteral("坏账发生"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rows.at(i, "iDAmount").toMoney(), Money());
        EXPECT_EQ(rows.at(i, "iPeriod").toInt(), 6);
        EXPECT_EQ(rows.at(i, "dRegDate").toDate(), day(6, 20));
    }
    EXPECT_EQ(openOf("R0" + r1), money("300"));
    // Invoice lines store what is settled, not what is open, so here the amount goes up: 300 + 200
    // = 500.
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT SUM(iMoneySum) FROM SaleBillVouchs WHERE AutoID IN (?, ?)", {lines[0], lines[1]})),
              money("500"));
    EXPECT_EQ(broken(), QString());
}

// Nothing to post: no number drawn, nothing written, the lock left free;
// a pick that cannot be loaded or lowered fails the whole occurrence.
TEST_F(BadDebtTest, OccurrenceRefusals)
{
    logIn();
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "100", true);
    // The one baseline for all refusals below. Each of them has to lead back to exactly this
    // state, so no refusal may leave something behind for the next.
    const QString before = snapshot();
    const int drawn = numbers();
    QString err;
    clsHzfs none = occurrence();
    EXPECT_EQ(JZ_HZFS(session(Side::AR), none, err), QString());
    EXPECT_EQ(numbers(), drawn);

    struct Case {
        const char* label;
        QString number;
        const char* amount;
        QString text;
    };
    const Case cases[] = {
        {"a document not there", QStringLiteral("NOPE"), "100", QString()},
        {"more than the open amount", r2, "150", QString()},
    };
    // The good pick of 100 comes first and the bad one second, so the refusal must also cancel
    // whatever was done for the first. In the second case 150 is asked of a document with 100
    // open.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        clsHzfs r = occurrence();
        r.CDJs->Add(pick("R0", r1, "100"));
        r.CDJs->Add(pick("R0", c.number, c.amount));
        err.clear();
        EXPECT_EQ(JZ_HZFS(session(Side::AR), r, err), QString());
        EXPECT_FALSE(err.isEmpty());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(systemLockClaims(), 0);
    }
    {
        // The lock is taken under another login and kept while the occurrence runs. The refused
        // call must not free a lock it does not own, hence the check that it is still held. The
        // scope gives it back before the failure loop starts.
        Session holder = session(Side::AR);
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        clsHzfs r = occurrence();
        r.CDJs->Add(pick("R0", r1, "100"));
        err.clear();
        EXPECT_EQ(JZ_HZFS(session(Side::AR), r, err), QString());
        EXPECT_FALSE(err.isEmpty());
        EXPECT_TRUE(held.held());
    }
    EXPECT_EQ(snapshot(), before);

    // Fails the first write, then the second, and so on, until k exceeds the number of writes and
    // the posting succeeds. Each failed pass must restore the baseline and release the lock, or
    // the next pass would start from a different state.
    for (int k = 1;; ++k) {
        Session s = session(Side::AR);
        int writes = 0;
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        clsHzfs r = occurrence();
        r.CDJs->Add(pick("R0", r1, "100"));
        r.CDJs->Add(pick("R0", r2, "40"));
        err.clear();
        if (!JZ_HZFS(s, r, err).isEmpty()) {
            // Success at k means k - 1 writes were made, so this demands at least two; otherwise
            // the loop would have proved little.
            EXPECT_GT(k, 2) << "rows and open amounts";
            break;
        }
        EXPECT_EQ(err, QStringLiteral("injected")) << k;
        EXPECT_EQ(snapshot(), before) << "write " << k;
        EXPECT_EQ(systemLockClaims(), 0) << k;
        // Ends the loop if the posting keeps failing for some reason other than the injected
        // error.
        ASSERT_LT(k, 40);
    }
    EXPECT_EQ(broken(), QString());
}

// A recovery receipt with two receivable lines and one advance line of the
// customer, a receivable line of another customer and an expense line:
// a credit row per line (the advance marked, the expense as iFlag 10), a
// debit row per receivable line of the customer, those lines settled, the
// receipt audited by the operator.
TEST_F(BadDebtTest, RecoveryAuditsTheReceiptAndReinstatesTheCustomersLines)
{
    const GeneratedBill bill =
        receipt({{0, "C001", "300"}, {0, "C001", "200"}, {1, "C001", "100"}, {0, "C002", "50"}, {2, "C001", "20"}});
    const std::vector<qint64> ids = lineIds(bill.iID);
    ASSERT_EQ(ids.size(), 5u);
    // Kept from before the recovery, to show later that auditing the receipt raised its version.
    const qint64 version = conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toLongLong();
    clsHzsh r = recovery(bill);
    QString err;
    const QString no = JZ_HZSH(session(Side::AR), r, err);
    ASSERT_FALSE(no.isEmpty()) << err;

    // Credit and debit rows share the style 9H and are told apart by the non-zero amount column.
    // Ordering by line id makes row i belong to ids[i].
    const RecordSet credit = conn->query(
        "SELECT iCoClosesID, iCAmount, bPrePay, iFlag, cDwCode, cDigest, dVouchDate, cDefine1, cItemCode FROM Ap_Detail "
        "WHERE cProcStyle = '9H' AND cCancelNo = ? AND iCAmount <> 0 ORDER BY iCoClosesID",
        {no});
    ASSERT_EQ(credit.recordCount(), 5);
    const char* amounts[] = {"300", "200", "100", "50", "20"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(credit.at(i, "iCoClosesID").toInt64(), ids[i]);
        EXPECT_EQ(credit.at(i, "iCAmount").toMoney(), money(amounts[i]));
        // The positions follow the receipt's lines: 2 is the advance, 3 the line of C002 and 4 the
        // expense.
        EXPECT_EQ(credit.at(i, "bPrePay").toBool(), i == 2);
        EXPECT_EQ(credit.at(i, "iFlag").toInt(), i == 4 ? 10 : 0);
        EXPECT_EQ(credit.at(i, "cDwCode").toString(), i == 3 ? QStringLiteral("C002") : QStringLiteral("C001"));
        EXPECT_EQ(credit.at(i, "cDigest").toString(), QStringLiteral("坏账收回"));
        // The request is dated 20 June, so 30 June can only have come from the session's login,
        // not from the request.
        EXPECT_EQ(credit.at(i, "dVouchDate").toDate(), day(6, 30)) << "the login date";
        EXPECT_EQ(credit.at(i, "cDefine1").toString(), QStringLiteral("追回"));
        EXPECT_EQ(credit.at(i, "cItemCode").toString(), QStringLiteral("X1"));
    }
    const RecordSet debit = conn->query(
        "SELECT iCoClosesID, iDAmount, cDwCode FROM Ap_Detail WHERE cProcStyle = '9H' AND iDAmount <> 0 ORDER BY iCoClosesID");
    ASSERT_EQ(debit.recordCount(), 2);
    EXPECT_EQ(debit.at(0, "iCoClosesID").toInt64(), ids[0]);
    EXPECT_EQ(debit.at(0, "iDAmount").toMoney(), money("300"));
    EXPECT_EQ(debit.at(1, "iCoClosesID").toInt64(), ids[1]);
    EXPECT_EQ(debit.at(1, "cDwCode").toString(), QStringLiteral("C001"));

    // Only the two receivable lines of C001 are settled. The advance, the other customer's line
    // and the expense keep their full open amounts.
    const std::pair<int, const char*> open[] = {{0, "0"}, {1, "0"}, {2, "100"}, {3, "50"}, {4, "20"}};
    for (const auto& [i, amount] : open) EXPECT_EQ(lineOpen(ids[i]), money(amount)) << "line " << i;
    const RecordSet head = conn->query("SELECT cCheckMan, iRAmount, Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID});
    EXPECT_EQ(head["cCheckMan"].toString(), operatorName);
    // 150 is the open advance of 100 plus the 50 of C002. The expense line's open 20 is not part
    // of the head's open amount.
    EXPECT_EQ(head["iRAmount"].toMoney(), money("150"));
    EXPECT_GT(head["Zorvts"].toInt64(), version);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '48'"), 0) << "no own rows";
    EXPECT_EQ(broken(), QString());
}

// The receipt gone, audited meanwhile, or changed since it was read: the
// refusal's text and nothing written; a failure at any write of the
// recovery leaves the database as before.
TEST_F(BadDebtTest, RecoveryRefusalsAndFailuresWriteNothing)
{
    const GeneratedBill bill = receipt({{0, "C001", "300"}, {1, "C001", "100"}});
    const GeneratedBill audited = receipt({{0, "C001", "80"}});
    // Marks the receipt as audited directly in the table, before the snapshot is taken, so the
    // mark belongs to the baseline.
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = '乙' WHERE iID = ?", {audited.iID});
    const QString before = snapshot();
    struct Case {
        const char* label;
        std::function<void(clsHzsh&)> change;
    };
    // Each case spoils one thing in an otherwise valid request. The audited case swaps in a
    // complete request with that receipt's current version, so that the audit mark alone has to
    // cause the refusal.
    const Case cases[] = {
        {"no such receipt", [](clsHzsh& r) { r.CJsd->cVouchID = QStringLiteral("NONE"); }},
        {"a stale version", [](clsHzsh& r) { r.Zorvts = QString::number(r.Zorvts.toLongLong() + 1); }},
        {"a version that is no number", [](clsHzsh& r) { r.Zorvts = QStringLiteral("1 OR 1=1"); }},
        {"an audited receipt", [&](clsHzsh& r) { r = recovery(audited); }},
        {"a payment of the other side's number", [](clsHzsh& r) { r.CJsd->cVouchType = QStringLiteral("49"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh request for each case keeps one case's change out of the next.
        clsHzsh r = recovery(bill);
        c.change(r);
        QString err;
        EXPECT_EQ(JZ_HZSH(session(Side::AR), r, err), QString());
        EXPECT_EQ(err, kRecoveryReceiptGone);
        EXPECT_EQ(snapshot(), before);
    }
    // Same scheme as for the occurrence: the k-th write throws until a pass gets through. Success
    // requires k above 3, that is, at least three writes that were each made to fail first.
    for (int k = 1;; ++k) {
        Session s = session(Side::AR);
        int writes = 0;
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        clsHzsh r = recovery(bill);
        QString err;
        if (!JZ_HZSH(s, r, err).isEmpty()) {
            EXPECT_GT(k, 3) << "the audit, rows and the settled line";
            break;
        }
        EXPECT_EQ(snapshot(), before) << "write " << k;
        ASSERT_LT(k, 40);
    }
    // The mark was set by hand without any posting behind it, so it is taken back before the final
    // consistency check.
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = NULL WHERE iID = ?", {audited.iID});
    EXPECT_EQ(broken(), QString());
}

}  // namespace
