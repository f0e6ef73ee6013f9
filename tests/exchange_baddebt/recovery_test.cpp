// The bad-debt recovery: the receipts a recovery may pick, the checks of a
// typed receipt, the booking that audits the receipt, posts its "9H" rows
// and raises the reserve in one transaction; and the bad-debt queries over
// the ledger, rights and general-ledger copies included.
#include "UndoKit.h"

#include "exchange_baddebt/BadDebtQuery.h"
#include "exchange_baddebt/BadDebtRecovery.h"
#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/BadDebtPosting.h"
#include "posting/UndoEngine.h"

using namespace arap;
using namespace arap::test;

namespace {

// Currency names as they stand in the bills' cexch_name. A blank currency in a recovery head
// stands for kRmb: the request comes back with this name and rate 1.
const QString kUsd = QStringLiteral("美元");
const QString kRmb = QStringLiteral("人民币");

// The tests chain these helpers: receipt() commits an unaudited bill, head() turns it into what
// the user would have entered, RecoveryRequest() makes the booking request from that, and
// BookRecovery() runs it under a session from withMethod(). The expected reserves build on a
// balance of 1000 in Ar_BadPara.
class RecoveryTest : public UndoFixture {
protected:
    // One receipt line. Kind 0 is a receivable line, which counts towards the balance a recovery
    // may pick; kind 1 is an advance line, which does not. The customer goes on the line only, so
    // a receipt for another customer must name it here as well as in the receipt() call.
    struct Line {
        int kind;
        const char* foreign;
        const char* local;
        const char* customer = "C001";
    };
    // An unaudited receipt of the customer in the currency.
    GeneratedBill receipt(const QString& customer, const QString& currency, const char* rate, const std::vector<Line>& lines)
    {
        QDomDocument body;
        Money local, foreign;
        for (const Line& l : lines) {
            AddGeneratedLine(body, {{"iType", QString::number(l.kind)}, {"cCusVen", QLatin1String(l.customer)},
                                    {"iAmt", l.local}, {"iAmt_f", l.foreign}, {"cDepCode", "01"}});
            // The head amounts are summed from the lines so the two agree. Lines of 100, 20.03 and
            // 5 dollars give a head of 125.03 foreign, and their 685, 137.21 and 34.25 give 856.46
            // local.
            local += money(l.local);
            foreign += money(l.foreign);
        }
        GeneratedBill bill;
        QString err;
        Transaction t(*conn);
        // EXPECT rather than ASSERT, because a gtest ASSERT returns without a value and cannot
        // stand in a function that returns a bill.
        EXPECT_TRUE(CreateBillByBO(session(Side::AR), kGeneratedCloseBill,
                                   GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-15"}, {"cDwCode", customer},
                                                  {"cexch_name", currency}, {"iExchRate", QLatin1String(rate)},
                                                  {"iAmount", local.toString(2)}, {"iAmount_f", foreign.toString(2)},
                                                  {"cSSCode", "2"}, {"cDeptCode", "01"}}),
                                   body, bill, err, QStringLiteral("AR")))
            << err;
        t.commit();
        return bill;
    }
    // Puts a fresh SysInfo holding just the module and BadAccStyle into a copy of the session, so
    // one case's method cannot leak into the next. In these tests methods 1 and 2 raise the
    // reserve and method 4 leaves it.
    Session withMethod(int method) const
    {
        Session s = session(Side::AR);
        auto info = std::make_shared<SysInfo>();
        info->setSysID(QStringLiteral("AR"));
        info->setOption(QStringLiteral("BadAccStyle"), QString::number(method));
        s.sysInfo = info;
        return s;
    }
    // Joins number and balance into one string per receipt, so a single list comparison checks
    // which receipts are offered, their order and their open amounts.
    static QStringList numbers(const std::vector<RecoveryReceipt>& rs)
    {
        QStringList out;
        for (const RecoveryReceipt& r : rs) out << r.number + u' ' + r.balance.toString(2);
        return out;
    }
    RecoveryHead head(const GeneratedBill& bill, const QString& currency, double rate, const char* amount, bool picked = true)
    {
        RecoveryHead h;
        h.customer = QStringLiteral("C001");
        h.department = QStringLiteral("01");
        h.currency = currency;
        h.rate = rate;
        h.date = day(6, 20);
        h.amount = money(amount);
        h.receipt = bill.cVouchID;
        // The version is read at the moment of this call, so a later change to the receipt makes
        // it stale. With picked false it stays empty, as for a number typed by hand, and the
        // booking is expected to refuse it.
        if (picked) h.version = PickedReceipt(session(Side::AR), bill.cVouchID).version;
        return h;
    }
    // An empty answer means the receipt is not audited.
    QString checker(const GeneratedBill& bill) const
    {
        return conn->scalar("SELECT cCheckMan FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toString();
    }
};

// A dollar receipt picked and booked: the pick list shows it with the open
// amount of its receivable lines; the recovery audits it, writes its "9H"
// rows and raises the reserve by the amount typed (not the balance),
// converted at the rate the pick took from the receipt. The receipt is
// then neither offered nor accepted again.
TEST_F(RecoveryTest, ForeignRecoveryAuditsPostsAndRaisesTheReserveByTheConvertedAmount)
{
    // The open amount is 100 + 20.03 = 120.03; the advance line of 5 must stay out of it.
    const GeneratedBill mine = receipt("C001", kUsd, "6.85", {{0, "100", "685"}, {0, "20.03", "137.21"}, {1, "5", "34.25"}});
    receipt("C001", kRmb, "1", {{0, "50", "50"}});                 // another currency
    receipt("C002", kUsd, "6.85", {{0, "70", "479.5", "C002"}});   // another customer
    const GeneratedBill advance = receipt("C001", kUsd, "6.85", {{1, "9", "61.65"}});  // no receivable line
    closeBill(Side::AR, "48", "C001", {{0, "30"}}, day(3, 10), kUsd, 7);           // audited

    // Comparing the whole list also proves that the other four receipts are left out, each for a
    // different reason: currency, customer, no receivable line, already audited.
    EXPECT_EQ(numbers(RecoveryReceipts(session(), "C001", kUsd)), QStringList{mine.cVouchID + " 120.03"});
    EXPECT_EQ(numbers(RecoveryReceipts(session(), "C001", QString())).size(), 1) << "blank is the local currency";
    (void)advance;

    const RecoveryPick pick = PickedReceipt(session(), mine.cVouchID);
    ASSERT_TRUE(pick.found);
    EXPECT_DOUBLE_EQ(pick.rate, 6.85);
    EXPECT_FALSE(pick.version.isEmpty());
    EXPECT_EQ(RecoveryReceiptRefusal(session(), mine.cVouchID, kUsd), "");

    // 150 typed against a balance of 120.03: the amount is not checked.
    clsHzsh request = RecoveryRequest(session(), head(mine, kUsd, pick.rate, "150"));
    EXPECT_EQ(request.iExchRate, 6.85);
    // 150 × 6.85 = 1027.50, the local amount that the reserve has to rise by.
    EXPECT_EQ(request.iAmount, money("1027.50"));
    EXPECT_EQ(request.iAmount_f, money("150"));
    EXPECT_EQ(request.CJsd->cVouchType, "48");
    const RecoveryBooking b = BookRecovery(withMethod(1), request);
    // An empty number means the booking was refused. The test stops here then, since the row
    // counts below look rows up by this number.
    ASSERT_FALSE(b.number.isEmpty()) << b.error;
    EXPECT_TRUE(b.reserveRaised);
    // 1000 + 1027.50. Had the receipt's balance been used instead, 120.03 × 6.85 would have given
    // about 1822.21.
    EXPECT_EQ(reserve(), money("2027.50"));
    EXPECT_EQ(checker(mine), operatorName);
    EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9H' AND cCancelNo = ? AND cDigest = '坏账收回'", {b.number}), 0);
    // The receipt has three lines but only two are receivable, so a third debit here would mean
    // the advance line was reinstated too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9H' AND cCancelNo = ? AND iDAmount <> 0", {b.number}), 2)
        << "the two receivable lines are reinstated";
    EXPECT_TRUE(RecoveryReceipts(session(), "C001", kUsd).empty());
    EXPECT_EQ(RecoveryReceiptRefusal(session(), mine.cVouchID, kUsd), "结算单" + mine.cVouchID + "已被审核");
    EXPECT_EQ(broken(), "");
}

// Where the reserve stays, and what refuses the posting with nothing
// written: a typed number without a version, a receipt changed since its
// pick, a failed reserve write.
TEST_F(RecoveryTest, WhenTheReserveStaysAndWhatRefusesTheRecovery)
{
    // Each flag sets up one departure from the plain recovery. The reserveAfter text is not read
    // when noRow is set, because there is then no balance to compare.
    struct Case {
        const char* name;
        int method;
        bool noRow;
        bool typed;
        bool changed;
        bool failReserve;
        bool posted;
        const char* reserveAfter;
    };
    const Case cases[] = {
        {"local recovery raises the reserve", 1, false, false, false, false, true, "1080"},
        {"method 4 leaves the reserve", 4, false, false, false, false, true, "1000"},
        {"no parameter row", 2, true, false, false, false, true, ""},
        {"a typed number has no version", 1, false, true, false, false, false, "1000"},
        {"a receipt changed since the pick", 1, false, false, true, false, false, "1000"},
        {"a failed reserve rolls the posting back", 1, false, false, false, true, false, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameter row is rebuilt for each case, so a reserve raised by an earlier case does
        // not carry over.
        conn->exec("DELETE FROM Ar_BadPara");
        if (!c.noRow) conn->insertRow("Ar_BadPara", {{"ID", 1}, {"iRemainAmount", money("1000")}, {"iJtAmount", Money()}});
        const GeneratedBill bill = receipt("C001", kRmb, "1", {{0, "80", "80"}});
        // Blank currency and rate 0 are passed on purpose: the request must fill in the local
        // currency and the rate 1 itself.
        RecoveryHead h = head(bill, QString(), 0, "80", !c.typed);
        // This must come after head() has read the version, or the booking would see a matching
        // one, and before state() is taken, or the bump itself would count as a write.
        if (c.changed) conn->exec("UPDATE Ap_CloseBill SET Zorvts = Zorvts + 1 WHERE iID = ?", {bill.iID});
        const QString before = state();
        clsHzsh request = RecoveryRequest(session(), h);
        EXPECT_EQ(request.iExchRate, 1) << "the local currency books at 1";
        EXPECT_EQ(request.cExch_Name, kRmb);
        Session s = withMethod(c.method);
        if (c.failReserve)
            s.beforeWrite = [](const QString& sql) {
                // Throwing only on statements that name Ar_BadPara lets the other writes of the
                // booking go through, so the unchanged state below shows that they were rolled
                // back with it.
                if (sql.contains(QLatin1String("Ar_BadPara"))) throw Error(1, QStringLiteral("test"), QStringLiteral("准备写失败"));
            };
        const RecoveryBooking b = BookRecovery(s, request);
        EXPECT_EQ(!b.number.isEmpty(), c.posted) << b.error;
        if (c.posted) {
            EXPECT_EQ(checker(bill), operatorName);
        } else {
            // The thrown error's text reaches the caller unchanged, while a missing version and a
            // stale one share the same refusal.
            EXPECT_EQ(b.error, c.failReserve ? QStringLiteral("准备写失败") : kRecoveryReceiptGone);
            EXPECT_FALSE(b.reserveRaised);
            EXPECT_EQ(state(), before) << "nothing written";
        }
        if (c.noRow) {
            // Without a parameter row the recovery still posts, but it must not create the row.
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadPara"), 0);
        } else {
            EXPECT_EQ(reserve(), money(c.reserveAfter));
        }
    }
}

// The undo of a recovery takes back what the booking added: the amount
// typed, not the receipt's ledger debits; a recovery booked before its
// amount was recorded still gives back its debits.
TEST_F(RecoveryTest, UndoOfARecoveryGivesTheReserveBackToTheCent)
{
    // typed is in the receipt's currency, raisedTo in local money. The unrecorded flag removes the
    // stored amount after booking, to imitate a recovery that never had one.
    struct Case {
        const char* name;
        const QString currency;
        const char* rate;
        std::vector<Line> lines;
        const char* typed;
        int method;
        bool unrecorded;
        const char* raisedTo;
    };
    // Typed amounts differ from the receivable debits in all cases but the last, so an undo by
    // debits would show. In the first, 1000 + 5424 = 6424; giving back the debit of 20000 would
    // leave -13576 instead of 1000.
    const Case cases[] = {
        {"part of a local receipt", kRmb, "1", {{0, "20000", "20000"}}, "5424", 1, false, "6424"},
        {"cents, with an advance line", kRmb, "1", {{0, "300.10", "300.10"}, {1, "50", "50"}}, "123.45", 2, false, "1123.45"},
        {"dollars beyond the balance", kUsd, "6.85", {{0, "100", "685"}}, "150", 1, false, "2027.50"},
        {"method 4 leaves the reserve", kRmb, "1", {{0, "80", "80"}}, "30", 4, false, "1000"},
        {"booked before the amount was recorded", kRmb, "1", {{0, "80", "80"}}, "80", 1, true, "1080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->exec("UPDATE Ar_BadPara SET iRemainAmount = ?", {money("1000")});
        const GeneratedBill bill = receipt("C001", c.currency, c.rate, c.lines);
        const bool local = c.currency == kRmb;
        const RecoveryPick pick = PickedReceipt(session(), bill.cVouchID);
        clsHzsh request = RecoveryRequest(session(), head(bill, local ? QString() : c.currency, local ? 0 : pick.rate, c.typed));
        const Session s = withMethod(c.method);
        const RecoveryBooking b = BookRecovery(s, request);
        ASSERT_FALSE(b.number.isEmpty()) << b.error;
        EXPECT_EQ(reserve(), money(c.raisedTo));
        // The recorded amount is the converted local one, 1027.50 for the 150 dollars. It is
        // recorded under method 4 too, so the undo must not take the 30 from a reserve that was
        // never raised.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadRecovery WHERE cCancelNo = ? AND iAmount = ?", {b.number, request.iAmount}), 1);
        // With the row gone, the undo has only the debits to go by. Typed amount and debit are
        // both 80 here, so 1080 - 80 still returns to 1000.
        if (c.unrecorded) conn->exec("DELETE FROM Ar_BadRecovery WHERE cCancelNo = ?", {b.number});

        // The undo runs under the same session, and so the same method, as the booking.
        const UndoAnswer a = CancelProc(s, QStringLiteral("9H"), b.number);
        ASSERT_TRUE(a.ok) << a.text.toStdString();
        EXPECT_EQ(reserve(), money("1000"));
        EXPECT_EQ(checker(bill), "") << "the receipt is unaudited";
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9H' AND cCancelNo = ?", {b.number}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadRecovery WHERE cCancelNo = ?", {b.number}), 0);
        EXPECT_EQ(broken(), "");
    }
}

// The checks of a typed receipt, and the number bound as a value.
TEST_F(RecoveryTest, ReceiptChecks)
{
    const GeneratedBill usd = receipt("C001", kUsd, "7", {{0, "10", "70"}});
    const GeneratedBill audited = closeBill(Side::AR, "48", "C001", {{0, "30"}});
    struct Case {
        QString number;
        QString currency;
        QString refusal;
    };
    // A blank currency is judged as the local one, so the dollar receipt is refused for it just as
    // for kRmb. The audited receipt is asked for in its own currency, leaving the audit as the
    // only ground for refusal.
    const Case cases[] = {
        {usd.cVouchID, kUsd, ""},
        {usd.cVouchID, QString(), "结算单币种与选择的不同"},
        {usd.cVouchID, kRmb, "结算单币种与选择的不同"},
        {audited.cVouchID, kRmb, "结算单" + audited.cVouchID + "已被审核"},
        {"NONE", kRmb, "结算单NONE不存在"},
        {"' OR 1=1 --", kRmb, "结算单' OR 1=1 --不存在"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString() + " " + c.currency.toStdString());
        EXPECT_EQ(RecoveryReceiptRefusal(session(), c.number, c.currency), c.refusal);
    }
    EXPECT_FALSE(PickedReceipt(session(), "' OR 1=1 --").found);
}

// The queries over hand-made ledger rows: occurrences' credits and
// recoveries' debits of the side, copies (iFlag 3), the other side and
// zero rows left out; the detail by date; the parameter row's empty cells.
TEST_F(RecoveryTest, QueriesSumAndListTheRowsTheyShould)
{
    // anyRow tells an empty ledger apart from one whose sums happen to be zero.
    EXPECT_FALSE(ReadBadDebtTotals(session()).anyRow);
    EXPECT_EQ(ReadBadDebtTotals(session()).occurred, Money());
    EXPECT_EQ(BadDebtDetailFeed(session()).all().recordCount(), 0);

    // Inserts straight into the ledger, past any booking, with the same figure as local and
    // foreign amount. The rows below are not in date order, so the detail feed has to sort them.
    const auto row = [&](const char* side, const char* code, const char* who, const char* dept, const char* debit,
                         const char* credit, int flag, const char* date) {
        conn->insertRow("Ap_Detail", {{"cFlag", side}, {"cProcStyle", code}, {"cCancelNo", "HZQ"}, {"cDwCode", who},
                                      {"cDeptCode", dept}, {"iDAmount", money(debit)}, {"iCAmount", money(credit)},
                                      {"iDAmount_f", money(debit)}, {"iCAmount_f", money(credit)}, {"iFlag", flag},
                                      {"dRegDate", date}, {"iPeriod", 6}, {"cVouchType", "48"}, {"cVouchID", "Q"}});
    };
    row("AR", "9G", "C001", "01", "0", "300", 0, "2025-06-03");
    row("AR", "9H", "C001", "01", "120", "0", 0, "2025-06-01");
    row("AR", "9H", "C001", "01", "0", "40", 0, "2025-06-02");   // a recovery's credit
    row("AR", "9G", "C002", "02", "0", "50", 0, "2025-06-05");
    // The amounts of the rows to be left out are all different, so a wrong total shows which one
    // slipped in.
    row("AR", "9G", "C001", "01", "0", "999", 3, "2025-06-04");  // a copy
    row("AP", "9G", "C001", "01", "0", "777", 0, "2025-06-04");  // the other side
    row("AR", "9P", "C001", "01", "0", "555", 0, "2025-06-04");  // another processing

    const BadDebtTotals t = ReadBadDebtTotals(session());
    EXPECT_TRUE(t.anyRow);
    // 300 + 50, the credits of the two "9G" rows that count.
    EXPECT_EQ(t.occurred, money("350"));
    // Only the debit of 120 counts; the recovery's credit of 40 is neither added nor netted off.
    EXPECT_EQ(t.recovered, money("120"));
    const RecordSet rs = BadDebtDetailFeed(session()).all();
    QStringList got;
    // iAmount holds the credit for an occurrence and the debit for a recovery, so both appear as
    // positive amounts in one column.
    for (int r = 0; r < rs.recordCount(); ++r)
        got << rs.at(r, "dRegDate").toString().left(10) + u' ' + rs.at(r, "cProcName").toString() + u' '
                   + rs.at(r, "iAmount").toMoney().toString(2);
    EXPECT_EQ(got, (QStringList{"2025-06-01 坏账收回 120.00", "2025-06-03 坏账发生 300.00", "2025-06-05 坏账发生 50.00"}));

    const std::optional<BadDebtReserve> para = ReadBadDebtReserve(session());
    ASSERT_TRUE(para.has_value());
    EXPECT_EQ(para->balance, money("1000"));
    conn->exec("UPDATE Ar_BadPara SET iJtAmount = NULL, nQcYe = ?", {money("250")});
    // Two kinds of absence are kept apart: an empty cell leaves provided without a value while the
    // row is still returned, and a missing row gives no result at all.
    EXPECT_FALSE(ReadBadDebtReserve(session())->provided.has_value()) << "before the provision the cell is empty";
    EXPECT_EQ(ReadBadDebtReserve(session())->opening, money("250"));
    conn->exec("DELETE FROM Ar_BadPara");
    EXPECT_FALSE(ReadBadDebtReserve(session()).has_value());

    // A user limited to C001 sees only its rows.
    logIn();
    // C001 gets iid 1 and the other customers share 2, so the right inserted below for cAuthID '1'
    // covers C001 alone.
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError();
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    // Only this copy carries the limited rights; the fixture's own session is left as it was.
    Session limited = session();
    limited.pub = pub;
    const BadDebtTotals mine = ReadBadDebtTotals(limited);
    EXPECT_EQ(mine.occurred, money("300"));
    EXPECT_EQ(mine.recovered, money("120"));
    // The occurrence of 300 and the recovery of 120 remain; the 50 of C002 drops out of both the
    // totals and the detail.
    EXPECT_EQ(BadDebtDetailFeed(limited).all().recordCount(), 2);
}

}  // namespace
