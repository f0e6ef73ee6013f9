// The batch audit of receipts and payments, by condition and by name.
#include "CloseBillFixture.h"
#include "platform/db/Error.h"
#include "platform/workflow/ApprovalFlow.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;
using namespace arap::test::closebilltest;

namespace {

// Three batches run over the same five bills. The first, with restricted rights, audits only the
// receipt of C002; the second, without restriction, takes the one of C001; the third, without a
// condition, is left with the refund payment. Each relies on what the one before has audited.
TEST_F(CloseBillTest, BatchAuditByConditionAuditsWhatTheServiceAndTheRightsAllow)
{
    auto bo = bills("AR");
    const QString first = create(*bo, {});
    BillIn other;
    other.partner = "C002";
    other.amountF = "200.00";
    const QString second = create(*bo, other);
    const QString cash = create(*bo, {});
    setStored(cash, "cCancelNo", QStringLiteral("XJ0001"));
    const QString done = create(*bo, {});
    QString text;
    ASSERT_TRUE(audit(*bo, done, text)) << text;
    // Kept to show later that a batch meeting an already audited bill does not raise its version.
    const QString doneVersion = stored(done, "Zorvts");
    BillIn refund;
    refund.type = "49";
    const QString payment = create(*bo, refund);

    ListCondition receipts;
    receipts.addValue(QStringLiteral("cVouchType"), QStringLiteral("48"));
    // The operator may read both partners but write C002 only.
    rights = std::make_shared<TableRights>();
    // Reading is allowed for both partners, so the first receipt can only be held back by the
    // missing right to write.
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C001"), QStringLiteral("C002")};
    rights->writePartners = {QStringLiteral("C002")};
    BatchAnswer answer = batch(session("AR"), receipts);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 1);
    EXPECT_EQ(rowValues(answer), QStringList{stored(second, "cVouchID")});
    EXPECT_EQ(stored(first, "cCheckMan"), "");

    rights.reset();
    answer = batch(session("AR"), receipts);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 1);
    // Two receipts are audited by now and are not counted as passed over; the number covers only
    // open bills that the batch could not take.
    EXPECT_EQ(answer.passedOver, 1) << "the cash-settled receipt";
    EXPECT_EQ(rowValues(answer), QStringList{stored(first, "cVouchID")});
    EXPECT_EQ(rowValues(answer, "cTypeName"), QStringList{QStringLiteral("收款单")});
    EXPECT_EQ(rowValues(answer, "iAmount"), QStringList{QStringLiteral("100.00")});
    EXPECT_FALSE(rowValues(answer, "cCusName").value(0).isEmpty());
    EXPECT_EQ(stored(first, "cCheckMan"), QStringLiteral("张会计"));
    EXPECT_EQ(stored(cash, "cCheckMan"), "");
    EXPECT_EQ(stored(done, "Zorvts"), doneVersion) << "an audited bill is not touched";
    EXPECT_EQ(stored(payment, "cCheckMan"), "") << "outside the condition";
    // Six rows, from the receipt audited singly and the one receipt of each batch so far.
    EXPECT_EQ(ownRows("AR"), 2 * 3) << "line and settlement rows of three audited receipts";

    // The refund payment is left, and nothing else.
    answer = batch(session("AR"), ListCondition());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(rowValues(answer), QStringList{stored(payment, "cVouchID")});
    // The cash mark was the test's own; no bill of this service writes one.
    conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET cCancelNo = NULL WHERE iID = ?"), {cash.toLongLong()});
    expectInvariants();
}

// The batch audits its receipts as a set: a batch of many costs the
// statements of a batch of few, and what one receipt's audit would refuse
// is passed over without holding up the others.
TEST_F(CloseBillTest, BatchAuditOfManyReceiptsCostsWhatAFewCostAndPassesOverTheRefusedOnes)
{
    auto bo = bills("AR");
    // Adds the statements of the second connection, so that work done there for each bill would
    // show up as well.
    const auto runs = [this] { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; };
    const auto batchOf = [&](int count, QStringList& ids) {
        // Every batch finds the receipts made since the one before.
        for (int i = 0; i < count; ++i) ids << create(*bo, {});
        // Read after the bills are created, since creating 40 of them costs more than creating 2
        // and would spoil the comparison.
        const qint64 at = runs();
        const BatchAnswer answer = batch(session("AR"), ListCondition());
        EXPECT_TRUE(answer.ok) << answer.error;
        return std::make_pair(answer, runs() - at);
    };
    QStringList few, many;
    const auto [fewAnswer, fewRuns] = batchOf(2, few);
    const auto [manyAnswer, manyRuns] = batchOf(40, many);
    EXPECT_EQ(fewAnswer.audited, 2);
    EXPECT_EQ(manyAnswer.audited, 40);
    // Equality is the point: one statement more for each receipt would already make the 40 cost 38
    // more than the 2.
    EXPECT_EQ(manyRuns, fewRuns);
    EXPECT_EQ(ownRows("AR"), 2 * 42);
    for (const QString& id : many) EXPECT_EQ(stored(id, "cCheckMan"), QStringLiteral("张会计")) << id;

    // Among others: one whose own rows are there already, one of a closed
    // month, one exported to the bank and not confirmed.
    QStringList mixed;
    for (int i = 0; i < 5; ++i) mixed << create(*bo, {});
    // Writes a row under the very cancel number this receipt's audit would use, JZ48 and the bill
    // number, so the number is taken before the batch starts.
    conn->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cProcStyle, cCancelNo, cDwCode, iDAmount, "
                              "iCAmount, iDAmount_f, iCAmount_f) VALUES ('AR', '48', ?, '48', ?, 'C001', 0, 0, 0, 0)"),
               {stored(mixed[1], "cVouchID"), QStringLiteral("JZ48") + stored(mixed[1], "cVouchID")});
    // Only this receipt is moved to month 1. Closing month 1 therefore stops it alone, and the
    // others stay in an open month.
    setStored(mixed[2], "iPeriod", 1);
    setLastClosed(1);
    setStored(mixed[3], "bToBank", 1);
    // Counted after the row added by hand, so the difference at the end is purely the batch's: two
    // receipts with two rows each.
    const int rowsBefore = ownRows("AR");
    const BatchAnswer answer = batch(session("AR"), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 3);
    EXPECT_EQ(rowValues(answer), (QStringList{stored(mixed[0], "cVouchID"), stored(mixed[4], "cVouchID")}));
    // The version must still be 0, so a bill passed over was not marked first and reset
    // afterwards.
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(stored(mixed[i], "cCheckMan"), "") << i;
        EXPECT_EQ(stored(mixed[i], "Zorvts"), "0") << i;
    }
    EXPECT_EQ(ownRows("AR"), rowsBefore + 2 * 2);
}

// The first batch is made to fail halfway and must leave nothing. The second runs over the same
// bills with an ordinary session and audits both receipts, which also shows that the failed one
// left nothing in its way. The payment under approval is passed over, as a batch carries no
// opinion.
TEST_F(CloseBillTest, BatchAuditPassesOverPaymentsUnderApprovalAndAFaultRollsAllBack)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString payment = create(*bo, in);
    setStored(payment, "bEAFControl", 1);
    BillIn receipt = in;
    receipt.type = "48";
    const QString first = create(*bo, receipt);
    const QString second = create(*bo, receipt);

    // A fault at the ledger rows, after the heads of both receipts were
    // marked, undoes those marks too.
    const QString before = bills();
    Session faulty = session("AP");
    int headUpdates = 0;
    faulty.beforeWrite = [&headUpdates](const QString& sql) {
        // The blank after the table name matters: without it an update of the lines in
        // Ap_CloseBills would count as a head update too.
        if (sql.contains(QLatin1String("UPDATE Ap_CloseBill "), Qt::CaseInsensitive)) ++headUpdates;
        // The fault waits for at least one head update, so there is something to undo when it
        // strikes. Were the rows written before the heads, it would not fire there and the
        // expected failure would be missing.
        if (headUpdates > 0 && sql.contains(QLatin1String("INSERT INTO Ap_Detail"), Qt::CaseInsensitive))
            throw Error(50001, QStringLiteral("test"), QStringLiteral("磁盘已满"));
    };
    // The error comes back inside the answer with its own text; it does not leave the call as an
    // exception.
    const BatchAnswer failed = batch(faulty, ListCondition());
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, QStringLiteral("磁盘已满"));
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(ownRows("AP"), 0);

    const BatchAnswer answer = batch(session("AP"), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 1);
    EXPECT_EQ(rowValues(answer), (QStringList{stored(first, "cVouchID"), stored(second, "cVouchID")}));
    EXPECT_FALSE(rowValues(answer, "cVenName").value(0).isEmpty());
    EXPECT_EQ(stored(payment, "cCheckMan"), "");
    clsJorbExamine flow;
    flow.init(session("AP"));
    EXPECT_TRUE(flow.steps(kPaymentBillKind, payment).isEmpty()) << "the batch gives no opinion";
    expectInvariants();
}

// The text argument works both ways: it carries the approver's opinion in and the answer out. It
// is therefore set again before each approving call, or the last answer would go in as the next
// opinion.
TEST_F(CloseBillTest, AuditByNameCarriesTheOpinionThroughATwoStepFlow)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*bo, in);
    setStored(id, "bEAFControl", 1);
    const QString number = stored(id, "cVouchID");
    // The list sends the id as key and the number beside it.
    const QString condition = billAuditCondition(id, QString(), "49", number);

    QString text;
    EXPECT_FALSE(byName("Sign_CloseBill", session("AP", 1), condition, text)) << "no opinion";
    EXPECT_EQ(text, kApprovalGoesOn);
    text = QStringLiteral("同意付款");
    // True although the bill is not yet audited. A caller has to read the text to tell a recorded
    // step from a finished audit.
    EXPECT_TRUE(byName("Sign_CloseBill", session("AP", 1), condition, text));
    EXPECT_EQ(text, kApprovalGoesOn) << "the first step alone";
    EXPECT_EQ(stored(id, "cCheckMan"), "");
    text = QStringLiteral("准予支付");
    EXPECT_TRUE(byName("Sign_CloseBill", session("AP", 2), condition, text));
    EXPECT_EQ(text, "TRUE");
    EXPECT_EQ(stored(id, "cCheckMan"), QStringLiteral("刘出纳"));
    clsJorbExamine flow;
    flow.init(session("AP"));
    const QList<ApprovalStep> steps = flow.steps(kPaymentBillKind, id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].opinion, QStringLiteral("准予支付"));

    // Cancel audit by the number alone (the key attribute left empty).
    text.clear();
    // The number moves to the last argument and the key stays empty, the reverse of a call by id
    // alone. The text is cleared beforehand so that the last answer is not passed in. It is u1 who
    // takes back an audit completed by u2.
    EXPECT_TRUE(byName("CancelSign_CloseBill", session("AP", 1), billAuditCondition(QString(), QString(), "49", number), text))
        << text;
    EXPECT_EQ(stored(id, "cCheckMan"), "");
    EXPECT_EQ(ownRows("AP"), 0);
    expectInvariants();
}

}  // namespace
