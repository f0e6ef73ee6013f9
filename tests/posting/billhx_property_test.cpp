// Random sequences of lowerings and restores on every kind of document:
// open amounts stay between 0 and the amount, a whole-invoice request moves
// the settled amounts by exactly the request, a refusal changes nothing;
// and a failure at any write leaves the database as before the rollback.
#include "PostingTestKit.h"

#include "platform/db/Error.h"
#include "posting/OpenAmounts.h"

#include <random>

using namespace arap;
using namespace arap::test;

namespace {

// The bounds are inclusive and follow the sign of the amount: 500 allows 0 to 500, -500 allows
// -500 to 0, and an amount of 0 allows only 0.
bool within(Money value, Money amount)
{
    return amount >= Money() ? value >= Money() && value <= amount : value <= Money() && value >= amount;
}

// The random tests send their requests through step(), which checks refusals against a snapshot
// and then has outOfRange() scan the tables. settledSum() adds the invoice check that needs the
// amounts from before and after a request.
class BillHxPropertyTest : public PostingFixture {
protected:
    // Every open amount that left its range, as text; empty when none did.
    QStringList outOfRange() const
    {
        QStringList out;
        // Collects each violation instead of stopping at the first, so a failing step shows the
        // whole damage at once.
        const auto check = [&](const QString& what, Money open, Money amount) {
            if (!within(open, amount)) out << QStringLiteral("%1: %2 of %3").arg(what, open.toString(), amount.toString());
        };
        RecordSet v = conn->query(QStringLiteral("SELECT cLink, iAmount, iAmount_f, iRAmount, iRAmount_f FROM Ap_Vouch"));
        for (; !v.eof(); v.moveNext()) {
            check(v.field(0).toString(), v.field(3).toMoney(), v.field(1).toMoney());
            check(v.field(0).toString() + "_f", v.field(4).toMoney(), v.field(2).toMoney());
        }
        RecordSet c = conn->query(QStringLiteral("SELECT ID, iAmt, iAmt_f, iRAmt, iRAmt_f FROM Ap_CloseBills"));
        for (; !c.eof(); c.moveNext()) {
            check("line " + c.field(0).toString(), c.field(3).toMoney(), c.field(1).toMoney());
            check("line_f " + c.field(0).toString(), c.field(4).toMoney(), c.field(2).toMoney());
        }
        // A head's open amounts must equal the sum over its lines of types 0 and 1. For lines of
        // 400, -100 and 50 with types 0, 1 and 2 the untouched head is 300; the type 2 line does
        // not count.
        RecordSet h = conn->query(QStringLiteral(
            "SELECT h.iID, h.iRAmount, h.iRAmount_f, (SELECT CAST(SUM(l.iRAmt) AS BIGINT) FROM Ap_CloseBills l WHERE "
            "l.iID = h.iID AND l.iType IN (0, 1)), (SELECT CAST(SUM(l.iRAmt_f) AS BIGINT) FROM Ap_CloseBills l WHERE "
            "l.iID = h.iID AND l.iType IN (0, 1)) FROM Ap_CloseBill h"));
        for (; !h.eof(); h.moveNext())
            if (h.field(1).toMoney() != h.field(3).toMoney() || h.field(2).toMoney() != h.field(4).toMoney())
                out << "head " + h.field(0).toString() + " differs from its lines";
        // The column lists share one order: id, local amount, foreign amount, settled local,
        // settled foreign. The loop below reads by position, so another table has to follow it.
        for (const auto& [table, cols] : {std::pair{"SaleBillVouchs", "AutoID, iNatSum, iSum, iMoneySum, iExchSum"},
                                          std::pair{"PurBillVouchs", "ID, iSum, iOriSum, iTotal, iOriTotal"},
                                          std::pair{"OM_PurBillVouchs", "ID, iSum, iOriSum, iTotal, iOriTotal"}}) {
            RecordSet l = conn->query(QStringLiteral("SELECT %1 FROM %2").arg(cols, table));
            for (; !l.eof(); l.moveNext()) {
                const QString id = QString::fromLatin1(table) + " " + l.field(0).toString();
                // Invoice lines hold the settled amount, so the open one is derived: 700 with 210
                // settled leaves 490, which must lie between 0 and 700.
                check(id, l.field(1).toMoney() - l.field(3).toMoney(), l.field(1).toMoney());
                check(id + "_f", l.field(2).toMoney() - l.field(4).toMoney(), l.field(2).toMoney());
            }
        }
        return out;
    }

    // Sum of settled local and foreign over an invoice's lines.
    std::pair<Money, Money> settledSum(InvoiceKind kind, const QString& type, const QString& number) const
    {
        Money local, foreign;
        // Each entry is one line's settled amounts as "local/foreign", split at the slash.
        for (const QString& pair : settledOf(kind, type, number)) {
            local += m(pair.section(u'/', 0, 0).toLatin1().constData());
            foreign += m(pair.section(u'/', 1, 1).toLatin1().constData());
        }
        return {local, foreign};
    }

    // Runs one request and checks the rules every answer keeps.
    bool step(const Session& s, BillHxInfo info, int signMode)
    {
        // No transaction is opened here, so a partly written refusal would show up in the
        // comparison instead of being hidden by a rollback of the test.
        const QString before = snapshot();
        QString err;
        const bool ok = UpdateBillHx(s, info, signMode, 0, err);
        if (!ok) {
            EXPECT_EQ(err, kBillHxShort);
            EXPECT_EQ(snapshot(), before) << "a refusal changed the database";
        }
        // Checked after acceptances and refusals alike, over all documents and not just the one
        // requested, so a change to the wrong document is noticed as well.
        const QStringList bad = outOfRange();
        EXPECT_TRUE(bad.isEmpty()) << bad.join("; ");
        return ok;
    }
};

// Both bounds are inclusive and in cents: -30000 to 30000 means -300.00 to 300.00.
Money cents(std::mt19937& rng, int low, int high) { return Money::fromCents(std::uniform_int_distribution<int>(low, high)(rng)); }

TEST_F(BillHxPropertyTest, OtherDocumentsAndReceiptLines)
{
    // The fixed seed repeats the same sequence on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20240611);
    otherDoc("R0", "A1", Side::AR, true, "500", "500");
    otherDoc("R0", "A2", Side::AR, true, "-500", "-500");
    const auto lines = closeBill("48", "B1", Side::AR, {{0, "400", "400"}, {1, "-100", "-100"}, {2, "50", "50"}});
    const Session s = session();
    int accepted = 0, refused = 0;
    for (int i = 0; i < 300; ++i) {
        BillHxInfo info;
        // 0 and 1 choose the positive and the negative document, 2 to 4 one of the three receipt
        // lines, hence the index pick - 2 below.
        const int pick = std::uniform_int_distribution<int>(0, 4)(rng);
        if (pick < 2) {
            info.cVouchType = QStringLiteral("R0");
            info.cVouchID = pick == 0 ? QStringLiteral("A1") : QStringLiteral("A2");
            info.iAmount = info.iAmount_f = cents(rng, -30000, 30000);
            // About one request in twenty has no local amount while the foreign one stays.
            if (std::uniform_int_distribution<int>(0, 19)(rng) == 0) info.iAmount = Money();
        } else {
            info.cVouchType = QStringLiteral("48");
            info.cVouchID = QStringLiteral("B1");
            info.iInvID = lines[std::size_t(pick - 2)];
            info.iAmount = info.iAmount_f = cents(rng, -20000, 20000);
            info.bHx = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
            if (!info.bHx) info.cInvCode = QStringLiteral("UnHx");
        }
        const int signMode = std::uniform_int_distribution<int>(0, 1)(rng);
        (step(s, info, signMode) ? accepted : refused)++;
    }
    // Guards against a run that proves nothing: if nearly all of the 300 requests were accepted,
    // or nearly all refused, one half of the rules would go untested.
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 10);
}

TEST_F(BillHxPropertyTest, InvoicesMoveTheirLinesByExactlyTheRequest)
{
    std::mt19937 rng(7);
    currency("美元", true);
    struct Doc { InvoiceKind kind; const char* type; const char* number; Side side; bool red; int rate; std::vector<qint64> lines; };
    // The invoices mix signs on purpose, with a line against the invoice's direction in S1 and P1
    // and a zero line in O1. S1 is the foreign one, each local amount being 7 times the foreign:
    // 700 for 100, -210 for -30.
    const Doc docs[] = {
        {InvoiceKind::Sales, "26", "S1", Side::AR, false, 7,
         invoice(InvoiceKind::Sales, "26", "S1", {{"700", "100"}, {"1400", "200"}, {"-210", "-30"}}, false, "美元")},
        {InvoiceKind::Purchase, "01", "P1", Side::AP, true, 1,
         invoice(InvoiceKind::Purchase, "01", "P1", {{"-100", "-100"}, {"-250", "-250"}, {"40", "40"}}, true)},
        {InvoiceKind::Outsourcing, "11", "O1", Side::AP, false, 1,
         invoice(InvoiceKind::Outsourcing, "11", "O1", {{"80", "80"}, {"0", "0"}, {"120", "120"}})}};
    int accepted = 0, refused = 0;
    for (int i = 0; i < 400; ++i) {
        const Doc& d = docs[std::uniform_int_distribution<int>(0, 2)(rng)];
        BillHxInfo info;
        info.cVouchType = d.type;
        info.cVouchID = d.number;
        // One request in three names a line of the invoice.
        if (std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
            info.cInvCode = QStringLiteral("I1");
            info.iInvID = d.lines[std::size_t(std::uniform_int_distribution<int>(0, 2)(rng))];
        }
        info.iAmount_f = cents(rng, -25000, 25000);
        // The local amount near the rate's, off by a rounding rest at most.
        info.iAmount = info.iAmount_f.multipliedBy(d.rate, 2) + cents(rng, -3, 3);
        const bool whole = std::uniform_int_distribution<int>(0, 24)(rng) == 0;
        // A zero local amount asks for the whole; what moves is then not the requested figure, so
        // these requests skip the exact comparison below.
        if (whole) info.iAmount = Money();
        const int signMode = std::uniform_int_distribution<int>(0, 1)(rng);
        const auto before = settledSum(d.kind, d.type, d.number);
        const bool ok = step(session(d.side), info, signMode);
        (ok ? accepted : refused)++;
        if (ok && !whole) {
            // On a red invoice the request counts in reverse unless signMode is 1: 50.00 on P1 in
            // mode 0 must move the settled sum by -50.00, in mode 1 by 50.00.
            const int sign = d.red && signMode != 1 ? -1 : 1;
            const auto after = settledSum(d.kind, d.type, d.number);
            EXPECT_EQ(after.first - before.first, sign < 0 ? -info.iAmount : info.iAmount) << d.number;
            EXPECT_EQ(after.second - before.second, sign < 0 ? -info.iAmount_f : info.iAmount_f) << d.number;
        }
    }
    EXPECT_GT(accepted, 50);
    EXPECT_GT(refused, 10);
}

TEST_F(BillHxPropertyTest, AFailureAtAnyWriteLeavesAllAsBefore)
{
    const auto lines = closeBill("49", "B1", Side::AP, {{0, "400", "400"}});
    otherDoc("P0", "A1", Side::AP, false, "500", "500");
    invoice(InvoiceKind::Purchase, "01", "P1", {{"100", "100"}, {"200", "200"}, {"-30", "-30"}});
    const QString before = snapshot();
    struct Case { const char* type; const char* number; qint64 line; int writes; };
    // The last figure is the number of writes expected of a request for 270. That amount fits
    // within the 400 and the 500, and is exactly the invoice's total of 100 + 200 - 30.
    const Case cases[] = {{"49", "B1", lines[0], 2}, {"P0", "A1", 0, 1}, {"01", "P1", 0, 4}};
    for (const Case& c : cases) {
        // Count the writes of the request first, then fail each in turn.
        int writes = 0;
        Session s = session(Side::AP);
        s.beforeWrite = [&](const QString&) { ++writes; };
        BillHxInfo info;
        info.cVouchType = c.type;
        info.cVouchID = c.number;
        info.iInvID = c.line;
        info.bHx = true;
        info.iAmount = info.iAmount_f = m("270");
        QString err;
        {
            // Never committed, so the counting run is undone at the end of the scope and the
            // failing runs start from the untouched documents.
            Transaction t(*conn);
            ASSERT_TRUE(UpdateBillHx(s, info, err)) << err;
        }
        // Must hold before the loop below, which goes by c.writes: with a wrong count some writes
        // would never be failed, or a pass would meet no failure.
        ASSERT_EQ(writes, c.writes) << c.type;
        for (int failAt = 1; failAt <= c.writes; ++failAt) {
            SCOPED_TRACE(QStringLiteral("%1 write %2").arg(c.type).arg(failAt).toStdString());
            int n = 0;
            // Replaces the counting hook on the same session; n starts anew for each pass, so
            // exactly the write numbered failAt throws.
            s.beforeWrite = [&](const QString&) {
                if (++n == failAt) throw Error(1, "test", "injected");
            };
            {
                // The transaction ends with this scope, after the error was caught, so the
                // snapshot that follows sees the state after the rollback.
                Transaction t(*conn);
                EXPECT_THROW(UpdateBillHx(s, info, err), Error);
            }
            EXPECT_EQ(snapshot(), before);
        }
    }
}

}  // namespace
