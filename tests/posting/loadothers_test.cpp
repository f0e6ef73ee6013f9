// Loading an other document, one receipt or payment line and the rows of a
// contract settlement as a posting side: direction, partial picks, rates,
// the own posting's dates, the audit mark and refusals that leave the side
// alone.
#include "LoadTestKit.h"

#include "platform/ledger/PostingRecords.h"
#include "posting/LoadOthers.h"

using namespace arap;
using namespace arap::test;

namespace {

// Runs three loaders, LoadOtherDocBill, LoadCloseLineBill and LoadContractRows, against rows that
// the fixture and direct SQL put in the database. A test stores a document, opens a session for
// one side, builds a pick that names the document and how much of it to take, and passes both with
// a request to the loader. The side handed in comes from marked(), so a refused call can be
// checked for leaving it as it was, and an accepted one for what it overwrote or kept. The tests
// also pin that a processing code equal to the document type makes the call the document's own
// posting.
class LoadOthersTest : public LoadFixture {};

// The stored debit or credit is compared with the side's normal direction: debit for AR, credit
// for AP. A match gives sign Z and positive figures. The opposite direction gives F and turns the
// amounts and the quantity negative.
TEST_F(LoadOthersTest, OtherDocumentsLoadInTheirSidesDirection)
{
    // The two cases with a rate put their documents in this currency, so it has to be registered
    // first.
    currency(QStringLiteral("美元"), true);
    struct Case {
        Side side; const char* type; bool debit; const char* amount; const char* amountF; const char* pickF;
        double rate; const char* sign; const char* local; const char* foreign; double quantity; const char* exch;
    };
    // A pick of 0 takes the whole open amount. A partial pick scales the quantity too: 40 of 100
    // with quantity 10 gives 4. With a rate, the local amount is worked out from the foreign one,
    // so 100 at 7 gives 700.00 and not the stored 650, and a pick of 25 against the side's
    // direction gives -175.00 and quantity -2.5.
    const Case cases[] = {
        {Side::AR, "R0", true, "100", "100", "0", 0, "Z", "100.00", "100.00", 10, "0"},
        {Side::AR, "R0", false, "100", "100", "0", 0, "F", "-100.00", "-100.00", -10, "0"},
        {Side::AP, "P0", false, "100", "100", "0", 0, "Z", "100.00", "100.00", 10, "0"},
        {Side::AP, "P0", true, "100", "100", "0", 0, "F", "-100.00", "-100.00", -10, "0"},
        {Side::AR, "R0", true, "100", "100", "40", 0, "Z", "40.00", "40.00", 4, "0"},
        {Side::AR, "R0", false, "100", "100", "40", 0, "F", "-40.00", "-40.00", -4, "0"},
        {Side::AP, "P0", false, "650", "100", "0", 7, "Z", "700.00", "100.00", 10, "7"},
        {Side::AP, "P0", true, "650", "100", "25", 7, "F", "-175.00", "-25.00", -2.5, "7"},
    };
    // Each case stores its own document, D1 to D8, because all of them share one database within
    // the test.
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("D%1").arg(++n);
        SCOPED_TRACE(number);
        otherDoc(QString::fromLatin1(c.type), number, c.side, c.debit, c.amount, c.amount, 10, c.amountF, c.amountF);
        docDate(number.toLatin1().constData(), "2024-03-10");
        // The document stores 6.5 while the request asks for 7, so the expected 7 shows that the
        // request's rate wins over the stored one.
        if (c.rate != 0)
            conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cexch_name = ?, iExchRate = 6.5 WHERE cVouchID = ?"),
                       {QStringLiteral("美元"), number});
        const Session s = at(c.side);
        clsBill side = marked();
        QString message;
        // 9I matches none of the document types used here, so these loads are not own postings and
        // the period stays 0.
        const LoadRequest r{QStringLiteral("ZZ0001"), QStringLiteral("9I"), c.rate};
        ASSERT_TRUE(LoadOtherDocBill(s, r, pick(s, QString::fromLatin1(c.type), number, c.pickF, c.pickF), side,
                                     message));
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(side.cSign, QString::fromLatin1(c.sign));
        EXPECT_EQ(side.iAmount.toString(), QString::fromLatin1(c.local));
        EXPECT_EQ(side.iAmount_f.toString(), QString::fromLatin1(c.foreign));
        EXPECT_DOUBLE_EQ(side.iAmount_s, c.quantity);
        EXPECT_EQ(QString::number(side.iExchRate), QString::fromLatin1(c.exch));
        // bd_c follows the session's side and not the document's direction. An AR credit document
        // still has it true, and the reversal shows only in the sign and the negative figures.
        EXPECT_EQ(side.bd_c, c.side == Side::AR);
        EXPECT_EQ(side.cFlag, sideText(c.side));
        EXPECT_EQ(side.iPeriod, 0);  // not its own posting
        EXPECT_EQ(side.cProcStyle, QString::fromLatin1(c.type));
        EXPECT_EQ(side.cCancelNo, QStringLiteral("ZZ0001"));
        EXPECT_EQ(side.cDwCode, QStringLiteral("C001"));
        EXPECT_EQ(showLines(side), showLines(marked()));  // lines untouched
    }
}

// For an own posting, option 0 tests the document's date and takes the period from it, so
// 2024-08-10 gives period 8. Option 1 uses the session's registration date, so a document from
// closed May or from next year still posts in period 6 on 2024-06-30. The last case keeps the
// number JZR0D1 but changes the code to 9I, which shows that the code, not the number, decides
// whether the date is tested.
TEST_F(LoadOthersTest, OwnPostingDatesAndRefusals)
{
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "100", "100");
    struct Case {
        const char* date; int option; const char* proc; bool ok; int period; const char* regDate; const char* message;
    };
    const Case cases[] = {
        {"2024-05-10", 0, "R0", false, 0, "", "5月份已结账，请修改选项中的[单据审核日期依据]。"},
        {"2024-05-10", 1, "R0", true, 6, "2024-06-30", ""},
        {"2025-01-02", 0, "R0", false, 0, "", "下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。"},
        {"2025-01-02", 1, "R0", true, 6, "2024-06-30", ""},
        {"2024-08-10", 0, "R0", true, 8, "2024-08-10", ""},
        {"2024-05-10", 0, "9I", true, 0, "2024-05-10", ""},  // another processing: no period test
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " option " << c.option << " " << c.proc);
        docDate("D1", c.date);
        // The session is a fresh, non-const copy for each case because the date option is changed
        // on it.
        Session s = at(Side::AR);
        s.regDateRefer = c.option;
        clsBill side = marked();
        QString message;
        const bool ok = LoadOtherDocBill(s, {QStringLiteral("JZR0D1"), QString::fromLatin1(c.proc), 0},
                                         pick(s, QStringLiteral("R0"), QStringLiteral("D1")), side, message);
        expectOutcome(ok, message, side, c.ok, QString::fromUtf8(c.message), c.period, c.regDate, c.date);
    }
}

// A document that doesn't exist fails silently, with the message left as the caller had it. An
// unaudited one fails with a text, unless the call is its own posting, since that load has to work
// before the audit mark is there.
TEST_F(LoadOthersTest, UnauditedOrMissingDocumentsAreRefusedUntouched)
{
    otherDoc(QStringLiteral("R0"), QStringLiteral("D1"), Side::AR, true, "100", "100");
    docDate("D1", "2024-07-10");
    // Here the missing auditor is NULL; the receipt test below uses an empty string. Both count as
    // unaudited.
    conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cCheckMan = NULL"));
    const Session s = at(Side::AR);
    struct Case { const char* number; const char* proc; bool ok; const char* message; };
    for (const Case& c : {Case{"D1", "9I", false, "单据尚未审核，不能处理。"}, Case{"D1", "R0", true, "before"},
                          Case{"D9", "9I", false, "before"}}) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.proc);
        clsBill side = marked();
        // The preset text tells a message that was never written from one that was cleared.
        QString message = QStringLiteral("before");
        const bool ok = LoadOtherDocBill(s, {QStringLiteral("N1"), QString::fromLatin1(c.proc), 0},
                                         pick(s, QStringLiteral("R0"), QString::fromLatin1(c.number)), side, message);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (!ok) {
            expectMarked(side);
        }
    }
}

TEST_F(LoadOthersTest, ReceiptLineIsFoundByItsIdAlone)
{
    // The ids come back in line order, so ids[1] is the line with 30. They are known only at run
    // time, which is why the expected text gets them appended later.
    const std::vector<qint64> ids =
        closeBill(QStringLiteral("48"), QStringLiteral("S1"), Side::AR, {{0, "100", "100"}, {1, "30", "30"}});
    // The head gets department HD and the second line gets LD. LD is expected for that line and an
    // empty department for the first, so HD must never stand in for a line without one. cDefine1
    // does come from the head and appears for both lines.
    conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET dVouchDate = '2024-04-12', cSSCode = '1', cDeptCode = 'HD', "
                               "cDigest = 'head', cDefine1 = 'h1'"));
    conn->exec(QStringLiteral("UPDATE Ap_CloseBills SET cDepCode = 'LD', cPersonCode = 'P7', cKm = '2203', "
                               "cXm = 'X1', cOrderID = 'O1', cConID = 'K1' WHERE ID = ?"),
               {ids[1]});
    const Session s = at(Side::AR);
    struct Case { qint64 id; const char* type; const char* pickF; bool ok; const char* expected; };
    const QString id1 = QString::number(ids[1]);
    // The type in the result is the pick's: asking for 49 gives 49 although the receipt was stored
    // as 48. A pick of 12 takes part of the 30. The last id belongs to no line, so the load fails
    // without a message.
    const Case cases[] = {
        {ids[1], "48", "0", true,
         "4|48|S1|2024-04-12|2024-04-12|2024-04-12|C001|LD|P7|2203|D||30.00|30.00|0|人民币|0|AR|pre|1||48|N1|X1|"},
        {ids[1], "49", "12", true,
         "4|49|S1|2024-04-12|2024-04-12|2024-04-12|C001|LD|P7|2203|D||12.00|12.00|0|人民币|0|AR|pre|1||49|N1|X1|"},
        {ids[0], "48", "0", true,
         "4|48|S1|2024-04-12|2024-04-12|2024-04-12|C001|||~|D||100.00|100.00|0|人民币|0|AR|-|1||48|N1|~|"},
        {ids[1] + 100, "48", "0", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.type);
        // No document has this number, so a load can succeed only through iInvID, set on the next
        // line.
        clsDJ p = pick(s, QString::fromLatin1(c.type), QStringLiteral("nothing"), c.pickF, c.pickF);
        p.iInvID = c.id;
        clsBill side = marked();
        QString message;
        EXPECT_EQ(LoadCloseLineBill(s, {QStringLiteral("N1"), QStringLiteral("9I"), 0}, p, side, message), c.ok);
        EXPECT_TRUE(message.isEmpty());
        if (!c.ok) {
            expectMarked(side);
            continue;
        }
        QString expected = QString::fromUtf8(c.expected) + QString::number(c.id) + u'|' + QString::number(c.id);
        expected += c.id == ids[1] ? QStringLiteral("|O1|K1|h1") : QStringLiteral("|||h1");
        EXPECT_EQ(show(side), expected);
    }
}

TEST_F(LoadOthersTest, UnauditedReceiptIsRefusedUnlessItsOwnPosting)
{
    const std::vector<qint64> ids = closeBill(QStringLiteral("49"), QStringLiteral("F1"), Side::AP, {{0, "80", "80"}});
    conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET cCheckMan = '', dVouchDate = '2024-02-01'"));
    const Session s = at(Side::AP);
    clsDJ p = pick(s, QStringLiteral("49"), QStringLiteral("F1"));
    p.iInvID = ids[0];
    clsBill side = marked();
    QString message;
    EXPECT_FALSE(LoadCloseLineBill(s, {QStringLiteral("N1"), QStringLiteral("9P"), 0}, p, side, message));
    EXPECT_EQ(message, QStringLiteral("单据尚未审核，不能处理。"));
    expectMarked(side);
    message.clear();
    // The same unaudited line loads once the processing code equals its type, 49. The side can be
    // used again because the refusal has just been shown to leave it unchanged.
    EXPECT_TRUE(LoadCloseLineBill(s, {QStringLiteral("JZ49F1"), QStringLiteral("49"), 0}, p, side, message));
    EXPECT_EQ(side.iAmount, m("80"));
    EXPECT_FALSE(side.bd_c);
    EXPECT_FALSE(side.bPrePay);
}

// Rows are taken in order until the pick is used up. A pick of 60 on J1 takes all 30 of A1, then
// 30 of A2's 50, which scales its quantity from 10 to 6, and never reaches A3.
TEST_F(LoadOthersTest, ContractRowsSpreadThePickCappedAtEachRowsOpenAmount)
{
    currency(QStringLiteral("美元"), true);
    // In each row the second amount is what is still open, followed by the quantity and, for
    // foreign currency, the local amounts. C1 has 0 open and so never yields a line.
    settlement(Side::AR, QStringLiteral("J1"), {{"A1", "30", "30", 3}, {"A2", "50", "50", 10}, {"A3", "20", "20"}});
    settlement(Side::AR, QStringLiteral("J2"), {{"B1", "-30", "-30", -3}, {"B2", "-50", "-50", -10}});
    settlement(Side::AR, QStringLiteral("J3"), {{"C1", "30", "0"}, {"C2", "50", "50"}});
    settlement(Side::AR, QStringLiteral("J4"), {{"D1", "30", "30", 0, "195", "195"}, {"D2", "50", "50", 0, "325", "325"}},
               true, QStringLiteral("美元"), 6.5);
    settlement(Side::AP, QStringLiteral("J5"), {{"E1", "30", "30"}, {"E2", "50", "50"}});
    struct Case {
        Side side; const char* number; const char* guid; const char* pick; const char* pickF; double rate;
        QStringList lines;
    };
    // A pick of 120 on J1 stops at the 100 that is open and is not refused. A zero pick gives one
    // zero line on J1 but none on J3, whose first row has nothing open. J2 is picked with a
    // positive 60 though its rows are negative. For J4 without a rate, D2 gets what is left of the
    // local pick, 400 - 195 = 205; at rate 7 each line is 30 × 7 = 210.
    const Case cases[] = {
        {Side::AR, "J1", "", "60", "60", 0, {"A1 30.00/30.00 3", "A2 30.00/30.00 6"}},
        {Side::AR, "J1", "", "0", "0", 0, {"A1 0.00/0.00 0"}},
        {Side::AR, "J1", "A2", "20", "20", 0, {"A2 20.00/20.00 4"}},
        {Side::AR, "J1", "", "120", "120", 0, {"A1 30.00/30.00 3", "A2 50.00/50.00 10", "A3 20.00/20.00 0"}},
        {Side::AR, "J2", "", "60", "60", 0, {"B1 -30.00/-30.00 -3", "B2 -30.00/-30.00 -6"}},
        {Side::AR, "J3", "", "0", "0", 0, {}},
        {Side::AR, "J3", "", "40", "40", 0, {"C2 40.00/40.00 0"}},
        // A row taken whole without a rate keeps its open local amount.
        {Side::AR, "J4", "", "400", "60", 0, {"D1 195.00/30.00 0", "D2 205.00/30.00 0"}},
        {Side::AR, "J4", "", "420", "60", 7, {"D1 210.00/30.00 0", "D2 210.00/30.00 0"}},
        {Side::AP, "J5", "", "60", "60", 0, {"E1 30.00/30.00 0", "E2 30.00/30.00 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.guid << " " << c.pickF << " rate " << c.rate);
        const Session s = at(c.side);
        clsDJ p = pick(s, QStringLiteral("60"), QString::fromLatin1(c.number), c.pick, c.pickF);
        // A GUID narrows the load to that one row; an empty one leaves the whole settlement to be
        // spread.
        if (*c.guid) p.GUID = QString::fromLatin1(c.guid);
        clsBill side = marked();
        QString message;
        ASSERT_TRUE(LoadContractRows(s, {QStringLiteral("ZZ0001"), QStringLiteral("9I"), c.rate}, p, side, message));
        EXPECT_TRUE(message.isEmpty());
        EXPECT_EQ(showLines(side), c.lines);
        EXPECT_EQ(side.cSign, c.number == QLatin1String("J2") ? QStringLiteral("F") : QStringLiteral("Z"));
        EXPECT_EQ(side.bd_c, c.side == Side::AR);
        EXPECT_EQ(side.cFlag, sideText(c.side));
        // Without a requested rate the settlement's own is used: 6.5 for J4 and 1 for the home
        // currency, where the other documents above give 0.
        EXPECT_EQ(QString::number(side.iExchRate), c.rate != 0 ? QString::number(c.rate)
                                                   : c.number == QLatin1String("J4") ? QStringLiteral("6.5")
                                                                                     : QStringLiteral("1"));
    }
}

TEST_F(LoadOthersTest, ContractHeadAndLinesCarryTheSettlementsFields)
{
    settlement(Side::AR, QStringLiteral("J1"), {{"A1", "30", "30", 3}, {"A2", "50", "50", 10}});
    const Session s = at(Side::AR);
    clsBill side = marked();
    QString message;
    // A pick of 40 takes 30 from A1 and 10 from A2, so two lines are expected. The head still
    // shows 7.00, because the picked amounts go into the lines only.
    ASSERT_TRUE(LoadContractRows(s, {QStringLiteral("ZZ0001"), QStringLiteral("9I"), 0},
                                 pick(s, QStringLiteral("60"), QStringLiteral("J1"), "40", "40"), side, message));
    // Partner, amounts and processing code stay as the caller set them.
    EXPECT_EQ(show(side).toStdString(), "7|60|J1|2024-07-10|2024-08-10|2024-07-10|keep|D1|P1|1122|D|Z|7.00|0.00|0|"
                                        "人民币|1|AR|-||||ZZ0001|X1|0|0|||d1");
    EXPECT_EQ(side.cItem_Class, QVariant(QStringLiteral("00")));
    EXPECT_EQ(side.cDigest, QStringLiteral("结算"));
    ASSERT_EQ(side.InvList->count(), 2);
    // Items count from 1, so this is A2's line.
    const auto line = side.InvList->item(2);
    EXPECT_EQ(line->cInvCode, QStringLiteral("I1"));
    EXPECT_EQ(line->cCode, QVariant(QStringLiteral("1122")));
    EXPECT_EQ(line->cItemCode, QVariant(QStringLiteral("X1")));
    EXPECT_EQ(line->cContractID, QStringLiteral("K1"));
    EXPECT_EQ(line->iFlag, 0);
}

// Settlement and row must both exist on the side named by the flag, otherwise the load fails
// without touching the message. The audit check also holds when a single row is named. An empty
// flag falls back to the session's side, here AR, so J1 is found.
TEST_F(LoadOthersTest, ContractRefusalsLeaveTheSideAlone)
{
    settlement(Side::AR, QStringLiteral("J1"), {{"A1", "30", "30"}});
    settlement(Side::AR, QStringLiteral("U1"), {{"U1a", "30", "30"}}, false);
    struct Case { const char* flag; const char* number; const char* guid; const char* proc; bool ok; const char* message; };
    const Case cases[] = {
        {"AR", "J9", "", "9I", false, "before"},
        {"AR", "J1", "A9", "9I", false, "before"},
        {"AP", "J1", "", "9I", false, "before"},  // the other side's view
        {"AR", "U1", "", "9I", false, "单据尚未审核，不能处理。"},
        {"AR", "U1", "U1a", "9I", false, "单据尚未审核，不能处理。"},
        {"AR", "U1", "", "60", true, "before"},  // its own posting
        {"", "J1", "", "9I", true, "before"},    // the session's side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.number << " " << c.guid << " " << c.proc);
        const Session s = at(Side::AR);
        clsDJ p = pick(s, QStringLiteral("60"), QString::fromLatin1(c.number), "10", "10");
        p.cFlag = QString::fromLatin1(c.flag);
        if (*c.guid) p.GUID = QString::fromLatin1(c.guid);
        clsBill side = marked();
        QString message = QStringLiteral("before");
        EXPECT_EQ(LoadContractRows(s, {QStringLiteral("N1"), QString::fromLatin1(c.proc), 0}, p, side, message), c.ok);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (c.ok)
            EXPECT_EQ(side.InvList->count(), 1);
        else
            expectMarked(side);
    }
}

}  // namespace
