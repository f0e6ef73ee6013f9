// The signs of write-off entries over side, settlement type, kind of bill
// and blue or red, and random batches written into the ledger (then rolled
// back): each partner's rows balance but for the discount, each bill's
// lines add up to it, and no row is both a debit and a credit.
#include "WriteOffTestKit.h"

#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Direction.h"

#include <deque>
#include <map>
#include <random>
#include <string>

using namespace arap;
using namespace arap::test;

namespace {

// Builds write-offs from many combinations of side, settlement type and bill, and checks rules
// that do not depend on the amounts chosen. billOf creates a document of the asked kind together
// with its bill, and the engine turns the settlement line into entries. The table test compares
// column, sign and mark of two entries per case; the random test saves each list, sums the ledger
// rows by partner and by bill, and rolls the round back. Document numbers come from running
// counters so that cases do not meet each other's documents.
class WriteOffSigns : public WriteOffFixture {
protected:
    // A bill of the kind for the side, blue or red, of which `amount` is
    // written off: A an invoice line, B a whole invoice, C an other
    // document, D a contract settlement (G its row by GUID), E a receipt
    // or payment line.
    std::shared_ptr<Vouch> billOf(clsClose& c, Side side, char kind, bool red, const QString& number,
                                  const char* amount, const char* total)
    {
        const bool ar = side == Side::AR;
        const InvoiceKind invoiceKind = ar ? InvoiceKind::Sales : InvoiceKind::Purchase;
        const QString invoiceType = ar ? QStringLiteral("26") : QStringLiteral("01");
        // Red turns the document's total negative, but the amount written off is passed positive
        // for blue and red alike.
        const std::string signedTotal = red ? std::string("-") + total : std::string(total);
        switch (kind) {
        case 'A': {
            const auto ids = invoice(invoiceKind, invoiceType, number, {{signedTotal.c_str(), signedTotal.c_str()}}, red);
            // Inventory code and line id tie the bill to one line. Kind B sets neither, which
            // leaves the engine to spread the amount over the invoice.
            auto v = bill(c, invoiceType, number, amount);
            v->cInvCode = QStringLiteral("I1");
            v->iInvID = ids[0];
            return v;
        }
        case 'B':
            invoice(invoiceKind, invoiceType, number, {{signedTotal.c_str(), signedTotal.c_str()}}, red);
            return bill(c, invoiceType, number, amount);
        case 'C': {
            const QString type = ar ? QStringLiteral("R0") : QStringLiteral("P0");
            // An other document keeps a positive total even when red: its colour lies in the
            // direction that debitOf works out from !red and the side.
            otherDoc(type, number, side, debitOf(!red, side), total, total);
            return bill(c, type, number, amount);
        }
        case 'D':
        case 'G': {
            // The GUID is built from the number, so it is as unique as the number is. Only kind G
            // puts it on the bill; kind D leaves the engine to find the rows.
            const std::string guid = "g" + number.toStdString();
            settlement(side, number, {{guid.c_str(), signedTotal.c_str(), signedTotal.c_str()}});
            auto v = bill(c, QStringLiteral("60"), number, amount);
            if (kind == 'G') v->GUID = QString::fromStdString(guid);
            return v;
        }
        default: {
            const QString type = ar ? QStringLiteral("49") : QStringLiteral("48");
            const qint64 id = settlementLine(type, number, side, total);
            auto v = bill(c, type, number, amount);
            v->iInvID = id;
            return v;
        }
        }
    }
};

// Column, sign of what is written (the lines, else the entry) and cSign.
QString colSign(const clsBill& b)
{
    // A whole invoice is entered with 0.00 on the entry and the amounts on its lines, so the entry
    // alone would hide the sign. Items count from 1, and a sum of zero comes out as +.
    Money amount = b.iAmount;
    if (b.InvList->count() > 0) {
        amount = Money();
        for (long k = 1; k <= b.InvList->count(); ++k) amount += b.InvList->item(k)->iAmount;
    }
    return QString::fromLatin1(b.bd_c ? "D" : "C") + (amount < Money() ? "-" : "+") + b.cSign;
}

}  // namespace

TEST_F(WriteOffSigns, ColumnSignAndMarkOfEachEntry)
{
    struct Case {
        Side side;
        const char* type;
        char kind;
        bool red;
        const char* expected;  // bill side, then settlement side
    };
    // In this table the column follows the side (C for receivables, D for payables) and the mark
    // follows the settlement type: Z for 48 in receivables and 49 in payables, F for the other
    // two. The mark does not follow the colour: a red invoice under a receivables 48 gives C-Z.
    // The settlement side has no mark and is negative beside Z, positive beside F.
    const Case cases[] = {
        {Side::AR, "48", 'A', false, "C+Z C-"}, {Side::AR, "49", 'A', true, "C-F C+"},
        {Side::AR, "48", 'B', false, "C+Z C-"}, {Side::AR, "49", 'B', true, "C-F C+"},
        {Side::AR, "48", 'B', true, "C-Z C-"},  {Side::AR, "48", 'C', false, "C+Z C-"},
        {Side::AR, "49", 'C', true, "C-F C+"},  {Side::AR, "48", 'D', false, "C+Z C-"},
        {Side::AR, "49", 'D', true, "C-F C+"},  {Side::AR, "48", 'E', false, "C+Z C-"},
        {Side::AR, "49", 'E', false, "C-F C+"}, {Side::AP, "49", 'A', false, "D+Z D-"},
        {Side::AP, "48", 'A', true, "D-F D+"},  {Side::AP, "49", 'B', false, "D+Z D-"},
        {Side::AP, "48", 'B', true, "D-F D+"},  {Side::AP, "49", 'C', false, "D+Z D-"},
        {Side::AP, "48", 'C', true, "D-F D+"},  {Side::AP, "49", 'D', false, "D+Z D-"},
        {Side::AP, "48", 'D', true, "D-F D+"},  {Side::AP, "49", 'E', false, "D+Z D-"},
        {Side::AR, "48", 'G', false, "C+Z C-"}, {Side::AR, "49", 'G', true, "C-F C+"},
        {Side::AP, "49", 'G', false, "D+Z D-"}, {Side::AP, "48", 'G', true, "D-F D+"},
    };
    int n = 0;
    for (const Case& k : cases) {
        ++n;
        const Session s = at(k.side);
        const QString type = QString::fromLatin1(k.type);
        const QString settleNo = QStringLiteral("S%1").arg(n);
        const qint64 id = settlementLine(type, settleNo, k.side, "40");
        cLsCancel engine;
        engine.bSameHx = true;
        auto c = line(engine, id, type, settleNo, "40");
        billOf(*c, k.side, k.kind, k.red, QStringLiteral("B%1").arg(n), "40", "100");
        const auto list = build(s, engine, *c);
        ASSERT_TRUE(built) << n << " " << error;
        ASSERT_EQ(list->count(), 2) << n;
        EXPECT_EQ(colSign(*list->item(1)) + " " + colSign(*list->item(2)), QString::fromLatin1(k.expected))
            << n << ": " << sideText(k.side) << " " << k.type << " " << k.kind << (k.red ? " red" : " blue");
    }
}

TEST_F(WriteOffSigns, RandomBatchesBalanceInTheLedger)
{
    // The fixed seed repeats the same rounds with a given standard library; what the distribution
    // makes of it may differ between libraries.
    std::mt19937 rng(47);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // A deque leaves its elements in place when it grows at the end. A growing vector would move
    // the strings and could leave pointers handed out earlier dangling.
    std::deque<std::string> texts;  // keeps the amounts the builders read
    const auto text = [&texts](Money v) { return texts.emplace_back(v.toString().toStdString()).c_str(); };
    int uid = 0;
    int discountRows = 0, differenceRows = 0;

    for (int round = 0; round < 24; ++round) {
        const Side side = pick(0, 1) ? Side::AP : Side::AR;
        const Session s = at(side);
        Transaction t(*conn);
        cLsCancel engine;
        engine.bSameHx = pick(0, 2) != 0;
        if (!engine.bSameHx && pick(0, 1)) engine.drawBatchNumber(s);

        struct Expected {
            QString cancelNo, type, number;
            Money amount;
        };
        std::vector<Expected> bills;
        QStringList cancelNos;
        const int items = pick(1, 2);
        for (int i = 0; i < items; ++i) {
            const bool reverses = pick(0, 1) != 0;
            // A reversing line is type 49 in receivables and 48 in payables; an ordinary one is
            // the other way round. reverses is also passed to billOf as red, so the colour of the
            // bills fits the type.
            const QString type = reverses == (side == Side::AR) ? QStringLiteral("49") : QStringLiteral("48");
            const QString settleNo = QStringLiteral("S%1").arg(++uid);
            const qint64 id = settlementLine(type, settleNo, side, "99999");
            auto c = line(engine, id, type, settleNo, "0");
            c->cDwCode = pick(0, 1) ? QStringLiteral("C001") : QStringLiteral("C002");
            Money sum;
            for (int b = pick(1, 3); b > 0; --b) {
                const Money amount = Money::fromCents(pick(1, 50000));
                // The total is never below the amount, so no bill asks for more than its document
                // has. It equals the amount whenever either factor is 0, which covers documents
                // written off in full.
                const Money total = amount + Money::fromCents(pick(0, 3) * pick(0, 20000));
                const char kind = "ABCDEG"[pick(0, 5)];
                const QString number = QStringLiteral("B%1").arg(++uid);
                auto v = billOf(*c, side, kind, reverses, number, text(amount), text(total));
                if (pick(0, 2) == 0) v->iDisAmount = v->iDisAmount_f = Money::fromCents(pick(1, 999));
                bills.push_back({QString(), v->cVouchType, number, amount});
                sum += amount;
            }
            c->iJsdHxAmount_f = sum;
            // Across currencies the local amount lies up to 3.00 off the bills' sum either way,
            // which is what calls for a difference entry; an offset of 0 calls for none.
            c->iJsdHxAmount = engine.bSameHx ? sum : sum + Money::fromCents(pick(-300, 300));
            const auto list = build(s, engine, *c);
            ASSERT_TRUE(built) << round << " " << error;
            QString err;
            ASSERT_TRUE(SaveBillListDetail(s, *list, err)) << err;
            // The cancel number is known only after the build. Filling just the empty ones keeps
            // the numbers of the round's earlier settlement line.
            for (auto& b : bills)
                if (b.cancelNo.isEmpty()) b.cancelNo = c->cCancelNo;
            // Settlement lines under a shared batch number have the same one; listing it once
            // keeps its rows from being summed twice.
            if (!cancelNos.contains(c->cCancelNo)) cancelNos << c->cCancelNo;
        }

        // The side-signed sums per partner: every row but the discount
        // granted, and the first discount rows.
        std::map<QString, Money> rows, core, rowsF, coreF;
        for (const QString& no : cancelNos) {
            RecordSet rs = conn->query(
                QStringLiteral("SELECT cDwCode, cVouchType, cCoVouchType, cCoVouchID, iFlag, iDAmount, iCAmount, "
                               "iDAmount_f, iCAmount_f FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = '9P' "
                               "AND cCancelNo = ?"),
                {s.sysId(), no});
            ASSERT_FALSE(rs.isEmpty()) << round;
            for (; !rs.eof(); rs.moveNext()) {
                const Money d = rs[QStringLiteral("iDAmount")].toMoney(), cr = rs[QStringLiteral("iCAmount")].toMoney();
                const Money dF = rs[QStringLiteral("iDAmount_f")].toMoney(), cF = rs[QStringLiteral("iCAmount_f")].toMoney();
                EXPECT_FALSE(!d.isZero() && !cr.isZero()) << round;
                EXPECT_FALSE(!dF.isZero() && !cF.isZero()) << round;
                const Money signedLocal = side == Side::AR ? d - cr : cr - d;
                const Money signedForeign = side == Side::AR ? dF - cF : cF - dF;
                const QString partner = rs[QStringLiteral("cDwCode")].toString();
                const int flag = rs[QStringLiteral("iFlag")].toInt();
                if (flag != 7) {
                    rows[partner] += signedLocal;
                    rowsF[partner] += signedForeign;
                }
                discountRows += flag == 7;
                differenceRows += flag == 4;
                if (flag == 0 && rs[QStringLiteral("cVouchType")].toString() == QLatin1String("9O")) {
                    core[partner] += signedLocal;
                    coreF[partner] += signedForeign;
                }
            }
        }
        for (const auto& [partner, sum] : rows) {
            // For a receivables bill of 100 with a discount of 5 the rows counted are credits of
            // 100, 5 and -100: debit less credit is -100 - 5 + 100 = -5, the same as the first
            // discount row alone. For a partner without discounts core[partner] creates a zero.
            EXPECT_EQ(sum, core[partner]) << round << " " << partner;
            if (engine.bSameHx) {
                EXPECT_EQ(rowsF[partner], coreF[partner]) << round << " " << partner;
            }
        }

        // Each bill's rows add up to what was written off.
        for (const Expected& b : bills) {
            // Since a row has an amount in one column only, debit plus credit is its amount. The
            // 9O rows are left out because the discount is not part of b.amount.
            const QVariant sum = conn->scalar(
                QStringLiteral("SELECT CAST(SUM(iDAmount + iCAmount) AS BIGINT) FROM Ap_Detail WHERE cFlag = ? "
                               "AND cCancelNo = ? AND cCoVouchType = ? AND cCoVouchID = ? AND iFlag = 0 "
                               "AND cVouchType <> '9O'"),
                {s.sysId(), b.cancelNo, b.type, b.number});
            const Money got = Money::fromVariant(sum);
            // Reversing entries are negative while b.amount is positive, so the sizes are
            // compared.
            EXPECT_EQ(got < Money() ? -got : got, b.amount) << round << " " << b.number;
        }
        t.rollback();
    }
    // The batches had discounts and currency differences to balance.
    EXPECT_GT(discountRows, 0);
    EXPECT_GT(differenceRows, 0);
}
