// Lowering and restoring the open amounts of other documents, receipt and
// payment lines and invoice lines; the whole-invoice spread; refusals that
// leave everything as it was; versions; the copy of a posting side.
#include "PostingTestKit.h"

#include "platform/suite/SysInfo.h"
#include "posting/OpenAmounts.h"

using namespace arap;
using namespace arap::test;

namespace {

// One figure serves as both the local and the foreign amount unless amountF is given. The other
// fields, such as iInvID, cInvCode, bHx and localSlack, keep their defaults, so a test that
// assigns a new request to the same variable also drops the line and the flags it had set before.
BillHxInfo request(const QString& type, const QString& number, const char* amount, const char* amountF = nullptr)
{
    BillHxInfo info;
    info.cVouchType = type;
    info.cVouchID = number;
    info.iAmount = m(amount);
    info.iAmount_f = m(amountF ? amountF : amount);
    return info;
}

// The helpers read the stored rows through conn, so the tests compare what reached the database
// and not what a call left in its BillHxInfo.
class OpenAmountsTest : public PostingFixture {
protected:
    struct Open { QString local, foreign, quantity; };
    // The order of the selected columns must match the order of the members of Open. The quantity
    // goes through a double and prints without padding, hence "4.67" and "0" in the expectations,
    // while the amounts print with two decimals.
    Open openOf(qint64 autoId) const
    {
        RecordSet rs = conn->query(
            QStringLiteral("SELECT iRAmount, iRAmount_f, iRAmount_s FROM Ap_Vouch WHERE Auto_ID = ?"), {autoId});
        return {rs.field(0).toMoney().toString(), rs.field(1).toMoney().toString(),
                QString::number(rs.field(2).toDouble())};
    }
    QString lineOpen(qint64 id) const
    {
        RecordSet rs = conn->query(QStringLiteral("SELECT iRAmt, iRAmt_f FROM Ap_CloseBills WHERE ID = ?"), {id});
        return rs.field(0).toMoney().toString() + "/" + rs.field(1).toMoney().toString();
    }
    // Takes the ID of a line, not of the head, and joins up through iID. Whichever line of a
    // receipt is passed, the answer is the open amount of their common head.
    QString headOpen(qint64 lineId) const
    {
        RecordSet rs = conn->query(QStringLiteral("SELECT h.iRAmount, h.iRAmount_f FROM Ap_CloseBill h JOIN "
                                                  "Ap_CloseBills l ON l.iID = h.iID WHERE l.ID = ?"),
                                   {lineId});
        return rs.field(0).toMoney().toString() + "/" + rs.field(1).toMoney().toString();
    }
};

// Drives UpdateBillHx over a table of documents. An open amount has to stay between 0 and the
// document's amount, on the negative side for a red one: -300 lowered by -100 gives -200.00, while
// restoring -100.01 onto an open -100 would end at 0.01 and is refused.
TEST_F(OpenAmountsTest, OtherDocumentsFollowTheRequestAndTheSignMode)
{
    struct Case {
        const char* name;
        Side side;
        bool debit;
        const char* amount;
        const char* open;
        const char* request;
        // Under mode 1 the side and the direction together decide the sign. A receivable credit or
        // a payable debit adds the request (200 + 100 = 300), the other two pairings subtract it
        // (200 - 100 = 100). Mode 0 subtracts whatever the direction.
        int signMode;
        bool ok;
        const char* expected;  // open local after
    };
    const Case cases[] = {
        {"lowered by the amount", Side::AR, true, "300", "300", "100", 0, true, "200.00"},
        {"amount 0 closes the whole", Side::AR, true, "300", "250", "0", 0, true, "0.00"},
        {"sign mode 1, receivable credit: added", Side::AR, false, "300", "200", "100", 1, true, "300.00"},
        {"sign mode 1, receivable debit: lowered", Side::AR, true, "300", "200", "100", 1, true, "100.00"},
        {"sign mode 1, payable debit: added", Side::AP, true, "300", "200", "100", 1, true, "300.00"},
        {"sign mode 1, payable credit: lowered", Side::AP, false, "300", "200", "100", 1, true, "100.00"},
        {"sign mode 0 never negates", Side::AR, false, "300", "200", "100", 0, true, "100.00"},
        {"a negative request restores", Side::AR, true, "300", "100", "-150", 0, true, "250.00"},
        {"more than is open: refused", Side::AR, true, "300", "100", "100.01", 0, false, "100.00"},
        {"restored beyond the amount: refused", Side::AR, true, "300", "250", "-50.01", 0, false, "250.00"},
        {"red document stays within its sign", Side::AR, true, "-300", "-300", "-100", 0, true, "-200.00"},
        {"red document: restoring past zero refused", Side::AR, true, "-300", "-100", "-100.01", 0, false, "-100.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own document, padded to ten digits (the first is 0000000001), so no
        // case sees the open amount another one left.
        const QString number = QString::number(++n).rightJustified(10, u'0');
        const QString type = c.side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0");
        const qint64 id = otherDoc(type, number, c.side, c.debit, c.amount, c.open);
        BillHxInfo info = request(type, number, c.request);
        QString err;
        EXPECT_EQ(UpdateBillHx(session(c.side), info, c.signMode, 0, err), c.ok);
        EXPECT_EQ(err, c.ok ? QString() : kBillHxShort);
        EXPECT_EQ(openOf(id).local, c.expected);
        // The request carries the same figure for both currencies, so the foreign open amount must
        // land on the same value as the local one.
        EXPECT_EQ(openOf(id).foreign, c.expected);
        // An accepted change raises the version from 0 to 1. A refusal must leave it at 0, or
        // other readers of the row would take it for changed.
        EXPECT_EQ(versionOf("Ap_Vouch", "Auto_ID", id), c.ok ? 1 : 0);
    }
}

TEST_F(OpenAmountsTest, QuantityFollowsTheForeignOpenAmountProRata)
{
    // The document has 900 local, 300 foreign and a quantity of 7, all still open. The request of
    // 300 local and 100 foreign leaves 600 and 200.
    const qint64 id = otherDoc("R0", "Q1", Side::AR, true, "900", "900", 7, "300", "300");
    BillHxInfo info = request("R0", "Q1", "300", "100");
    QString err;
    ASSERT_TRUE(UpdateBillHx(session(), info, err)) << err;
    EXPECT_EQ(openOf(id).local, "600.00");
    EXPECT_EQ(openOf(id).foreign, "200.00");
    EXPECT_EQ(openOf(id).quantity, "4.67");  // 7 x 200 / 300, two decimals
    // Amount 0 closes what is left, here 600 local and 200 foreign, and the quantity has to reach
    // exactly 0 with them.
    info = request("R0", "Q1", "0");
    ASSERT_TRUE(UpdateBillHx(session(), info, err));
    EXPECT_EQ(openOf(id).quantity, "0");
    EXPECT_EQ(versionOf("Ap_Vouch", "Auto_ID", id), 2);
    // Closing what is closed already changes nothing, the version neither.
    ASSERT_TRUE(UpdateBillHx(session(), info, err));
    EXPECT_EQ(versionOf("Ap_Vouch", "Auto_ID", id), 2);
}

TEST_F(OpenAmountsTest, TypesWithoutOpenAmountsAndMissingDocuments)
{
    otherDoc("R0", "X1", Side::AR, true, "100", "100");
    invoice(InvoiceKind::Sales, "26", "S1", {{"100", "100"}});
    const QString before = snapshot();
    // Two kinds of failure are told apart: a type that has no open amounts returns false with an
    // empty err, a document or line that cannot be found returns false with kBillHxNotFound. Type
    // 60 is accepted although no such document was created.
    struct Case { const char* name; const char* type; const char* number; const char* invCode; bool ok; QString err; };
    const Case cases[] = {
        {"contract settlement: nothing to do", "60", "H1", "", true, QString()},
        {"note", "50", "N1", "", false, QString()},
        {"processing code", "9A", "N1", "", false, QString()},
        {"unknown type", "ZZ", "N1", "", false, QString()},
        {"other document not there", "R0", "X2", "", false, kBillHxNotFound},
        {"invoice not there", "26", "S2", "", false, kBillHxNotFound},
        {"invoice line not there", "26", "S1", "I1", false, kBillHxNotFound},
        {"purchase invoice not there", "01", "S1", "", false, kBillHxNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillHxInfo info = request(c.type, c.number, "10");
        info.cInvCode = c.invCode;
        // No line has this ID. It matters in the case that names I1, where the invoice S1 exists
        // but the line does not.
        info.iInvID = 999999;
        // The preset text proves that err is written on every path, the accepted one and the
        // refusals without a message included. A call that left err alone would fail the
        // comparison below.
        QString err = QStringLiteral("stale");
        EXPECT_EQ(UpdateBillHx(session(), info, err), c.ok);
        EXPECT_EQ(err, c.err);
    }
    EXPECT_EQ(snapshot(), before);
    // Refusals come back through the return value and err; the sink must not have received
    // anything.
    EXPECT_TRUE(sink->shown().empty());
}

// A netting's rounding rest that no document had room for: the local open
// amount may pass 0 .. its amount by the slack and no further; the foreign
// one is held to its range whatever the slack.
TEST_F(OpenAmountsTest, ALocalSlackLetsTheLocalOpenAmountPassByThatMuchOnly)
{
    struct Case {
        const char* name;
        const char* open;
        const char* local;
        const char* foreign;
        const char* slack;
        bool ok;
        const char* expected;  // open local/foreign after
    };
    // With 100 open, a request of 100.01 ends at -0.01 and passes with a slack of 0.01, while
    // 100.02 ends at -0.02 and does not. At the upper end 250 + 50.01 = 300.01 is one cent beyond
    // the amount of 300. In the last case the local side fits exactly, yet the foreign side would
    // end at -0.01 and refuses the whole request.
    const Case cases[] = {
        {"past 0 by the slack", "100", "100.01", "100", "0.01", true, "-0.01/0.00"},
        {"a negative slack counts as its size", "100", "100.01", "100", "-0.01", true, "-0.01/0.00"},
        {"past 0 by more than the slack", "100", "100.02", "100", "0.01", false, "100.00/100.00"},
        {"no slack", "100", "100.01", "100", "0", false, "100.00/100.00"},
        {"restored past the amount by the slack", "250", "-50.01", "-50", "0.01", true, "300.01/300.00"},
        {"the foreign open amount keeps its range", "100", "100", "100.01", "0.01", false, "100.00/100.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("SL%1").arg(++n);
        const qint64 id = otherDoc("R0", number, Side::AR, true, "300", c.open);
        BillHxInfo info = request("R0", number, c.local, c.foreign);
        info.localSlack = m(c.slack);
        QString err;
        EXPECT_EQ(UpdateBillHx(session(Side::AR), info, 0, 0, err), c.ok);
        EXPECT_EQ(openOf(id).local + u'/' + openOf(id).foreign, QString::fromLatin1(c.expected));
    }
    // A receipt line alike.
    const auto ids = closeBill("48", "SLK", Side::AR, {{0, "100", "100"}});
    BillHxInfo info = request("48", "SLK", "100.01", "100");
    info.iInvID = ids[0];
    // For receipt and payment lines bHx marks the request as one that lowers. Without it, and
    // without the UnHx code, the call would succeed and change nothing.
    info.bHx = true;
    QString err;
    // The same request is first sent without slack and then with it, so the slack alone makes the
    // difference.
    EXPECT_FALSE(UpdateBillHx(session(Side::AR), info, err));
    info.localSlack = m("0.01");
    EXPECT_TRUE(UpdateBillHx(session(Side::AR), info, err)) << err;
    EXPECT_EQ(lineOpen(ids[0]), "-0.01/0.00");
}

TEST_F(OpenAmountsTest, ReceiptLinesAndTheirHead)
{
    // The first number of a line is its kind. Kinds 0 and 1 count towards the head, kind 2 is the
    // other-expense line, so the head starts with 100 + 80 = 180 open and not 210.
    const auto ids = closeBill("48", "SK1", Side::AR, {{0, "100", "100"}, {1, "80", "80"}, {2, "30", "30"}});
    QString err;
    const Session s = session();

    BillHxInfo info = request("48", "SK1", "50", "50");
    info.iInvID = ids[0];
    info.bHx = true;
    ASSERT_TRUE(UpdateBillHx(s, info, err)) << err;
    EXPECT_EQ(lineOpen(ids[0]), "50.00/50.00");
    EXPECT_EQ(headOpen(ids[0]), "130.00/130.00");

    // The restore of an undo comes with negative amounts under sign mode 1.
    info = request("48", "SK1", "-50", "-50");
    info.iInvID = ids[0];
    // This code turns a request for a receipt line into a restore. bHx is off again because info
    // was assigned anew.
    info.cInvCode = QStringLiteral("UnHx");
    ASSERT_TRUE(UpdateBillHx(s, info, 1, 0, err)) << err;
    EXPECT_EQ(lineOpen(ids[0]), "100.00/100.00");
    EXPECT_EQ(headOpen(ids[0]), "180.00/180.00");

    // Sign mode 0 takes the restore as given: -50 lowers.
    info.iAmount = info.iAmount_f = m("-50");
    // The restore adds the signed amount to what is open: 100 + (-50) = 50. Under mode 1 the same
    // -50 raised the line from 50 to 100, so a caller that passes the wrong mode moves the amount
    // the opposite way.
    ASSERT_TRUE(UpdateBillHx(s, info, 0, 0, err)) << err;
    EXPECT_EQ(lineOpen(ids[0]), "50.00/50.00");

    // An other-expense line leaves the head's open amount alone.
    info = request("48", "SK1", "30", "30");
    info.iInvID = ids[2];
    info.bHx = true;
    ASSERT_TRUE(UpdateBillHx(s, info, err)) << err;
    EXPECT_EQ(lineOpen(ids[2]), "0.00/0.00");
    // 130 is what the preceding call left (180 - 50). The 30 settled on the expense line does not
    // show here.
    EXPECT_EQ(headOpen(ids[0]), "130.00/130.00");
    const qint64 head = conn->scalar(QStringLiteral("SELECT iID FROM Ap_CloseBills WHERE ID = ?"), {ids[0]}).toLongLong();
    // Four accepted requests, four versions. The one for the expense line counts as well: it
    // leaves the head's amount alone but still raises the head's version.
    EXPECT_EQ(versionOf("Ap_CloseBill", "iID", head), 4);

    // Neither lowered nor restored: nothing happens.
    const QString before = snapshot();
    info = request("48", "SK1", "10", "10");
    info.iInvID = ids[1];
    EXPECT_TRUE(UpdateBillHx(s, info, err));
    // More than is open, a restore beyond the amount, a missing line.
    info.bHx = true;
    // The second line has 80 open and nothing settled, so it is one cent short for the lowering
    // here and one cent too full for the restore that follows.
    info.iAmount = info.iAmount_f = m("80.01");
    EXPECT_FALSE(UpdateBillHx(s, info, err));
    EXPECT_EQ(err, kBillHxShort);
    info.bHx = false;
    info.cInvCode = QStringLiteral("UnHx");
    info.iAmount = info.iAmount_f = m("0.01");
    EXPECT_FALSE(UpdateBillHx(s, info, err));
    EXPECT_EQ(err, kBillHxShort);
    info.iInvID = 999999;
    EXPECT_FALSE(UpdateBillHx(s, info, err));
    EXPECT_EQ(err, kBillHxNotFound);
    // Compares against the state taken before the request without a direction, so it covers that
    // one and the three refusals after it.
    EXPECT_EQ(snapshot(), before);
}

// Without cInvCode and iInvID the request is for the invoice as a whole and is spread over its
// lines. Each case compares the settled amounts per line, as local/foreign, and not the open ones.
TEST_F(OpenAmountsTest, WholeInvoiceSpreadsOverItsLines)
{
    struct Case {
        const char* name;
        // A line gives its local and foreign amount, then what is already settled of each; left
        // out, nothing is settled.
        std::vector<LineSpec> lines;
        const char* local;
        const char* foreign;
        QStringList expected;
    };
    // In the first case the -30 line is settled in full, which leaves 170 + 30 = 200 for the
    // others: 100 on the first and 100 on the second. With -10 of the -30 already settled, 20 more
    // is taken, so 50 + 20 = 70 goes to the first line and none to the second. In the rounding
    // case the foreign 100 fills both lines, whose local parts make 700; the request says 699.98,
    // so the first line takes the missing 0.02 and ends at 419.98.
    const Case cases[] = {
        {"opposite line first, then in line order",
         {{"100", "100"}, {"200", "200"}, {"-30", "-30"}}, "170", "170",
         {"100.00/100.00", "100.00/100.00", "-30.00/-30.00"}},
        {"amount 0 settles every line in full",
         {{"100", "100"}, {"200", "200", "50", "50"}, {"-30", "-30"}}, "0", "0",
         {"100.00/100.00", "200.00/200.00", "-30.00/-30.00"}},
        {"a local rounding rest goes onto the first line",
         {{"420", "60"}, {"280", "40"}}, "699.98", "100",
         {"419.98/60.00", "280.00/40.00"}},
        {"an opposite line partly settled counts with what it takes now",
         {{"100", "100"}, {"200", "200"}, {"-30", "-30", "-10", "-10"}}, "50", "50",
         {"70.00/70.00", "0.00/0.00", "-30.00/-30.00"}},
        {"a line already settled is passed over",
         {{"100", "100", "100", "100"}, {"200", "200"}}, "50", "50",
         {"100.00/100.00", "50.00/50.00"}},
        {"a restore re-opens the opposite line first, then in line order",
         {{"100", "100", "100", "100"}, {"200", "200", "100", "100"}, {"-30", "-30", "-30", "-30"}}, "-170", "-170",
         {"0.00/0.00", "0.00/0.00", "0.00/0.00"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("W%1").arg(++n);
        invoice(InvoiceKind::Sales, "26", number, c.lines);
        BillHxInfo info = request("26", number, c.local, c.foreign);
        QString err;
        EXPECT_TRUE(UpdateBillHx(session(), info, err)) << err;
        EXPECT_EQ(settledOf(InvoiceKind::Sales, "26", number), c.expected);
        // The version belongs to the head and rises once per request, however many lines the
        // spread touched.
        EXPECT_EQ(conn->scalar(QStringLiteral("SELECT Zorvts FROM SaleBillVouch WHERE cSBVCode = ?"), {number}).toInt(), 1);
    }
}

TEST_F(OpenAmountsTest, InvoiceRefusalsChangeNothing)
{
    // The first line is fully open and the second has 150 of 200 settled, so the invoice has 150
    // open and 150 settled. Both limits are therefore tested with 150.01, once with each sign.
    invoice(InvoiceKind::Sales, "26", "F1", {{"100", "100"}, {"200", "200", "150", "150"}});
    invoice(InvoiceKind::Purchase, "01", "F2", {{"-100", "-100"}}, true);
    const QString before = snapshot();
    struct Case { const char* name; const char* type; const char* number; const char* local; const char* foreign; };
    // In the third case the foreign 150 fits exactly, but the local 200 exceeds the 150 that is
    // open; without a rate both currencies are checked. For the red invoice a negative request
    // means a restore, and nothing has been settled that could be given back.
    const Case cases[] = {
        {"more than the invoice has open", "26", "F1", "150.01", "150.01"},
        {"a restore of more than was settled", "26", "F1", "-150.01", "-150.01"},
        {"a local amount beyond the local open", "26", "F1", "200", "150"},
        {"a restore of a red invoice with nothing settled", "01", "F2", "-10", "-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BillHxInfo info = request(c.type, c.number, c.local, c.foreign);
        QString err;
        EXPECT_FALSE(UpdateBillHx(session(), info, err));
        EXPECT_EQ(err, kBillHxShort);
    }
    EXPECT_EQ(snapshot(), before);
}

// Runs the same steps against the three invoice kinds, which keep their lines in different tables,
// so a change for one kind has to hold for the others.
TEST_F(OpenAmountsTest, OneLineOfAnInvoice)
{
    for (InvoiceKind kind : {InvoiceKind::Sales, InvoiceKind::Purchase, InvoiceKind::Outsourcing}) {
        SCOPED_TRACE(linesTable(kind));
        const QString type = kind == InvoiceKind::Sales ? "27" : kind == InvoiceKind::Purchase ? "02" : "11";
        const auto ids = invoice(kind, type, "L1", {{"100", "100"}, {"200", "200"}});
        BillHxInfo info = request(type, "L1", "60", "60");
        // cInvCode and iInvID together aim the request at one line. The first line staying at 0.00
        // shows that nothing is spread.
        info.cInvCode = QStringLiteral("I1");
        info.iInvID = ids[1];
        QString err;
        ASSERT_TRUE(UpdateBillHx(session(), info, err)) << err;
        EXPECT_EQ(settledOf(kind, type, "L1"), (QStringList{"0.00/0.00", "60.00/60.00"}));
        // A zero amount settles what is still open on this line: after 60 of 200 the remaining 140
        // follow. The next request for 0.01 then finds nothing open.
        info.iAmount = info.iAmount_f = Money();
        ASSERT_TRUE(UpdateBillHx(session(), info, err)) << err;
        EXPECT_EQ(settledOf(kind, type, "L1"), (QStringList{"0.00/0.00", "200.00/200.00"}));
        info.iAmount = info.iAmount_f = m("0.01");
        EXPECT_FALSE(UpdateBillHx(session(), info, err));
        EXPECT_EQ(err, kBillHxShort);
    }
}

TEST_F(OpenAmountsTest, RateRecomputesLocalPartsByTheCurrencysFlag)
{
    currency("美元", true);
    currency("日元", false);
    // The local amount a caller sends agrees with the rate; each line's
    // local part is its foreign part converted, not its own local total.
    struct Case { const char* currency; double rate; const char* local; QStringList expected; };
    // The foreign 120 fills the first line with 100 and leaves 20 for the second. With the flag
    // set the rate multiplies: 100 x 7 = 700 and 20 x 7 = 140, together 840. Without it the rate
    // divides: 100 / 20 = 5 and 20 / 20 = 1, together 6.
    const Case cases[] = {
        {"美元", 7, "840", {"700.00/100.00", "140.00/20.00"}},
        {"日元", 20, "6", {"5.00/100.00", "1.00/20.00"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currency);
        const QString number = QStringLiteral("X%1").arg(++n);
        invoice(InvoiceKind::Sales, "26", number, {{"650", "100"}, {"1300", "200"}}, false, c.currency);
        BillHxInfo info = request("26", number, c.local, "120");
        QString err;
        ASSERT_TRUE(UpdateBillHx(session(), info, 0, c.rate, err)) << err;
        EXPECT_EQ(settledOf(InvoiceKind::Sales, "26", number), c.expected);
    }
    // With a rate the local amounts go unchecked, the foreign ones not.
    const auto ids = invoice(InvoiceKind::Sales, "26", "X9", {{"650", "100"}}, false, "美元");
    const QString before = snapshot();
    // The local amount agrees with the rate (100.01 x 7 = 700.07), so what refuses the request is
    // the foreign amount, one cent above the 100 that is open.
    BillHxInfo info = request("26", "X9", "700.07", "100.01");
    info.cInvCode = QStringLiteral("I1");
    info.iInvID = ids[0];
    QString err;
    EXPECT_FALSE(UpdateBillHx(session(), info, 0, 7, err));
    EXPECT_EQ(err, kBillHxShort);
    info.iAmount = m("700");
    info.iAmount_f = m("100");
    EXPECT_TRUE(UpdateBillHx(session(), info, 0, 7, err)) << err;  // local 700 of 650: a currency difference
    EXPECT_NE(snapshot(), before);
}

TEST_F(OpenAmountsTest, RedInvoicesUnderBothSignModes)
{
    struct Case { const char* name; int signMode; const char* amount; bool ok; const char* first; };
    // A red invoice settles towards negative amounts. Mode 0 turns 30 into -30, mode 1 expects the
    // caller to send -30 itself. A positive 30 under mode 1 counts as a restore and fails, since
    // nothing is settled yet.
    const Case cases[] = {
        {"sign mode 0 negates a positive request", 0, "30", true, "-30.00/-30.00"},
        {"sign mode 1 takes the amounts as given", 1, "-30", true, "-30.00/-30.00"},
        {"sign mode 1, a positive request restores", 1, "30", false, "0.00/0.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString number = QStringLiteral("H%1").arg(++n);
        invoice(InvoiceKind::Purchase, "01", number, {{"-100", "-100"}, {"-50", "-50"}}, true);
        BillHxInfo info = request("01", number, c.amount);
        QString err;
        EXPECT_EQ(UpdateBillHx(session(Side::AP), info, c.signMode, 0, err), c.ok) << err;
        EXPECT_EQ(settledOf(InvoiceKind::Purchase, "01", number).value(0), c.first);
    }
}

TEST_F(OpenAmountsTest, SettlementDateOfPurchaseLines)
{
    // Maps a null date to a visible text, so that a cleared date cannot be mistaken for an empty
    // string. The table name is put into the statement because a placeholder can stand for a value
    // but not for a table.
    const auto inDate = [this](qint64 id, InvoiceKind kind = InvoiceKind::Purchase) {
        const QVariant v =
            conn->scalar(QStringLiteral("SELECT dInDate FROM %1 WHERE ID = ?").arg(linesTable(kind)), {id});
        return v.isNull() ? QStringLiteral("<null>") : v.toString();
    };
    // Settles or, with a negative amount, restores one line of a document numbered D1. The
    // purchase and the outsourcing invoice share that number and are told apart by the type.
    const auto settle = [this](const Session& s, const QString& type, qint64 id, const char* amount) {
        BillHxInfo info = request(type, "D1", amount);
        info.cInvCode = QStringLiteral("I1");
        info.iInvID = id;
        QString err;
        EXPECT_TRUE(UpdateBillHx(s, info, err)) << err;
    };
    const auto ids = invoice(InvoiceKind::Purchase, "01", "D1", {{"100", "100"}, {"100", "100"}});
    const auto om = invoice(InvoiceKind::Outsourcing, "11", "D1", {{"100", "100"}});
    // Gives the second line a date of its own beforehand, to show that settling fills in a missing
    // date but does not replace an existing one.
    conn->exec(QStringLiteral("UPDATE PurBillVouchs SET dInDate = '2024-01-02' WHERE ID = ?"), {ids[1]});
    const Session ap = session(Side::AP);

    settle(ap, "01", ids[0], "40");
    EXPECT_EQ(inDate(ids[0]), "2024-06-30");
    settle(ap, "11", om[0], "40");
    EXPECT_EQ(inDate(om[0], InvoiceKind::Outsourcing), "2024-06-30");
    settle(ap, "01", ids[1], "40");
    EXPECT_EQ(inDate(ids[1]), "2024-01-02");  // kept
    // Takes back exactly the 40 settled before, so the line is at 0 again and loses its date.
    settle(ap, "01", ids[0], "-40");
    EXPECT_EQ(inDate(ids[0]), "<null>");  // nothing settled any more

    // Settled from the receivables side (a transfer) the line is stamped too.
    Session ar = session(Side::AR);
    // A login date different from the other session's shows that the stamp comes from the session
    // that settles, not from the invoice.
    ar.loginDate = QDate(2024, 7, 3);
    settle(ar, "01", ids[0], "10");
    EXPECT_EQ(inDate(ids[0]), "2024-07-03");
    settle(ar, "01", ids[0], "-10");
    EXPECT_EQ(inDate(ids[0]), "<null>");
    Session keep = ap;
    auto info = std::make_shared<SysInfo>();
    info->setSysID(QStringLiteral("AP"));
    // With this option on, settling still changes the amounts but leaves the date alone, so the
    // line has 10 settled and no date.
    info->setOption(QStringLiteral("KeepInDate"), QStringLiteral("True"));
    keep.sysInfo = info;
    settle(keep, "01", ids[0], "10");
    EXPECT_EQ(inDate(ids[0]), "<null>");
    EXPECT_EQ(settledOf(InvoiceKind::Purchase, "01", "D1"), (QStringList{"10.00/10.00", "40.00/40.00"}));
}

TEST_F(OpenAmountsTest, CopyBillCompletesCounterDocumentAndTerms)
{
    invoice(InvoiceKind::Sales, "26", "C1", {{"100", "100"}}, false, QStringLiteral("人民币"), QStringLiteral("03"));
    clsBill src;
    src.cVouchType = QStringLiteral("26");
    src.cVouchID = QStringLiteral("C1");
    src.cDwCode = QStringLiteral("C001");
    src.iAmount = m("12.34");
    src.cDefine[15] = 5;
    src.InvList->Add(std::make_shared<clsBillInv>());
    clsBill dst;
    // src names no counter document and no terms. The copy then takes src's own type and number as
    // the counter document and reads the terms, 03, from that invoice.
    CopyBill(session(), src, dst);
    EXPECT_EQ(dst.cCoVouchType, "26");
    EXPECT_EQ(dst.cCoVouchID, "C1");
    EXPECT_EQ(dst.cPayCode, "03");
    EXPECT_EQ(dst.iAmount, m("12.34"));
    EXPECT_EQ(dst.cDefine[15].toInt(), 5);
    // Both sides point to the same list, so an entry added through one of them also appears in the
    // other.
    EXPECT_EQ(dst.InvList, src.InvList);  // shared, not copied

    struct Case { const char* name; const char* coType; const char* coId; const char* payCode; const char* expected; };
    otherDoc("P0", "T7", Side::AP, false, "10", "10");
    invoice(InvoiceKind::Purchase, "01", "C2", {{"100", "100"}}, false, QStringLiteral("人民币"), QStringLiteral("05"));
    // Terms given in src are kept even though the invoice C1 holds 03. Otherwise they come from
    // the counter document, if its type has terms and it exists; in the remaining cases the code
    // stays empty and the copy still goes through.
    const Case cases[] = {
        {"own terms win", "26", "C1", "09", "09"},
        {"a receipt as counter: none read", "48", "SK1", "", ""},
        {"other document's terms", "P0", "T7", "", "P7"},
        {"purchase invoice's terms", "01", "C2", "", "05"},
        {"a note has none", "50", "N1", "", ""},
        {"counter not there", "26", "C9", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        src.cCoVouchType = c.coType;
        src.cCoVouchID = c.coId;
        src.cPayCode = c.payCode;
        clsBill out;
        CopyBill(session(), src, out);
        EXPECT_EQ(out.cPayCode, c.expected);
        // A counter document that src already names is kept; src's own type 26 does not replace
        // it.
        EXPECT_EQ(out.cCoVouchType, c.coType);
    }
}

}  // namespace
