// Random transfers and merges on both sides, local and foreign: every unit
// picked loses exactly its pick, the difference becomes a document, the
// ledger keeps its invariants, and a merge moves each balance whole.
#include "ProcessingKit.h"

#include "posting/MergePosting.h"
#include "posting/TransferPosting.h"

#include <QRandomGenerator>

using namespace arap;
using namespace arap::test;

namespace {

// Posts a run of random transfers, then one merge, and compares amounts before and after. A unit
// is a document, a receipt or payment line, or an invoice; pickOf turns it into the form the
// posting takes, and openOf reads back what is left of it. The currency and rate members are
// shared by the helpers, so a round sets them before it creates anything. The merge at the end
// works on the documents the rounds left open, so its input depends on everything posted before.
class ProcessingPropertyTest : public ProcessingFixture {
protected:
    // Both line keys default to 0, which stands for "no single line"; openOf chooses its table
    // from them and from the type.
    struct Unit {
        Side side;
        QString type;
        QString number;
        QString partner;
        qint64 line = 0;  // receipt and payment lines
        qint64 invoiceLine = 0;  // "26": one line, else the whole invoice
    };

    Money openOf(const Unit& u) const
    {
        // The line key comes first, since a receipt or payment keeps its open amount per line.
        if (u.line != 0) return Money::fromVariant(conn->scalar("SELECT iRAmt_f FROM Ap_CloseBills WHERE ID = ?", {u.line}));
        if (u.type == QLatin1String("26"))
            return Money::fromVariant(conn->scalar(
                "SELECT CAST(SUM(l.iSum - COALESCE(l.iExchSum, 0)) AS BIGINT) FROM SaleBillVouch h JOIN SaleBillVouchs l "
                "ON l.SBVID = h.SBVID WHERE h.cSBVCode = ? AND (? = 0 OR l.AutoID = ?)",
                {u.number, u.invoiceLine, u.invoiceLine}));
        return Money::fromVariant(conn->scalar("SELECT iRAmount_f FROM Ap_Vouch WHERE cLink = ?", {u.type + u.number}));
    }
    // The partner's ledger balance on a document, side-signed.
    Money balanceOf(const Unit& u, const QString& partner) const
    {
        // Debit minus credit for receivables and the reverse for payables, so an open balance is
        // positive on both sides.
        const QString sign = u.side == Side::AR ? "iDAmount_f - iCAmount_f" : "iCAmount_f - iDAmount_f";
        return Money::fromVariant(conn->scalar(
            QStringLiteral("SELECT CAST(SUM(%1) AS BIGINT) FROM Ap_Detail WHERE cFlag = ? AND cCoVouchType = ? AND "
                           "cCoVouchID = ? AND cDwCode = ? AND COALESCE(iFlag, 0) < 3")
                .arg(sign),
            {sideText(u.side), u.type, u.number, partner}));
    }

    QString currency;  // "": local
    // Local rounds use 1, so the same multiplication in pickOf serves both kinds.
    int rate = 1;

    Unit document(Side side, int whole)
    {
        const QString partner = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        const QString type = side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0");
        // Named so that the pointer passed on stays valid during the call.
        const QByteArray a = QByteArray::number(whole);
        return {side, type, otherDoc(side, type, partner, a.constData(), side == Side::AR, day(3, 10), currency, rate), partner};
    }
    Unit advance(Side side, int whole)
    {
        const QString partner = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        const QString type = side == Side::AR ? QStringLiteral("48") : QStringLiteral("49");
        const QByteArray a = QByteArray::number(whole);
        const GeneratedBill b = closeBill(side, type, partner, {{1, a.constData()}}, day(3, 10), currency, rate);
        // Keeps the id of the first line, which is where openOf and pickOf look for an advance.
        return {side, type, b.cVouchID, partner, b.firstLineId};
    }

    std::shared_ptr<clsDJ> pickOf(const Unit& u, Money amount) const
    {
        auto p = std::make_shared<clsDJ>(session(u.side));
        p->cFlag = sideText(u.side);
        p->cVouchType = u.type;
        p->cVouchID = u.number;
        p->cDwCode = u.partner;
        p->iInvID = u.line;
        p->iAmount_f = amount;
        // The local amount follows from the rate: a pick of 100 at 7 is 700.
        p->iAmount = amount.multipliedBy(rate);
        return p;
    }
};

TEST_F(ProcessingPropertyTest, OpenAmountsFallByTheirPicksAndMergesMoveBalancesWhole)
{
    // A fixed seed repeats the same sequence, so a failing round can be run again.
    QRandomGenerator rng(48);
    // The generator excludes its upper bound, hence the + 1 to make hi reachable.
    const auto whole = [&](int lo, int hi) { return int(rng.bounded(lo, hi + 1)); };
    for (int round = 0; round < 6; ++round) {
        // Rounds 0 and 2 are local receivable transfers, and 3 and 5 foreign payable ones. Round 1
        // sets local payable advances against a document, and round 4 foreign receivable ones.
        const Side side = round % 2 == 0 ? Side::AR : Side::AP;
        const Side otherSide = side == Side::AR ? Side::AP : Side::AR;
        const bool againstAdvances = round % 3 == 1;
        currency = round >= 3 ? QStringLiteral("美元") : QString();
        rate = round >= 3 ? 7 : 1;
        clsZZ r;
        // The customer field holds the partner of the posting side, so on the payable side it
        // carries the vendor.
        r.cCustCode = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        r.cVendCode = side == Side::AR ? QStringLiteral("V001") : QStringLiteral("C001");
        r.cExch_Name = currency.isEmpty() ? QStringLiteral("人民币") : currency;
        r.iExchRate = rate;
        r.dDate = day(6, 10 + round);
        std::vector<std::pair<Unit, Money>> picks;
        QString code;
        // Draws from 1 up to the whole open amount, so full and partial settlement both occur. The
        // pick is also recorded for the later comparison.
        const auto pickSome = [&](const Unit& u, clsDJList& list) {
            const Money p = Money::fromWhole(whole(1, int(openOf(u).units() / Money::kScale)));
            list.Add(pickOf(u, p));
            picks.emplace_back(u, p);
            return p;
        };
        if (againstAdvances) {
            code = side == Side::AR ? QStringLiteral("9K") : QStringLiteral("9L");
            Money total;
            for (int i = whole(1, 2); i > 0; --i) total += pickSome(advance(side, whole(50, 300)), *r.CJSDList);
            // The document must cover the advances: picks of 30 and 45 make 75, so it is created
            // with 75 to 115 and picked for exactly 75.
            const Unit doc = document(side, int(total.units() / Money::kScale) + whole(0, 40));
            r.CDJlist1->Add(pickOf(doc, total));
            picks.emplace_back(doc, total);
        } else {
            code = side == Side::AR ? QStringLiteral("9I") : QStringLiteral("9J");
            for (int i = whole(1, 3); i > 0; --i) pickSome(document(side, whole(20, 400)), *r.CDJlist1);
            if (side == Side::AR && currency.isEmpty()) {
                // An invoice, picked whole or by one of its lines.
                const auto [no, ids] = salesInvoice({whole(20, 200), whole(20, 200)});
                const bool byLine = rng.bounded(2) == 1;
                Unit inv{Side::AR, QStringLiteral("26"), no, QStringLiteral("C001")};
                // Has to be set before openOf is asked, or the pick could exceed what the single
                // line has open.
                if (byLine) inv.invoiceLine = ids[1];
                const Money p = Money::fromWhole(whole(1, int(openOf(inv).units() / Money::kScale)));
                auto pk = pickOf(inv, p);
                if (byLine) {
                    pk->cInvCode = QStringLiteral("I001");
                    pk->iInvID = ids[1];
                }
                r.CDJlist1->Add(pk);
                picks.emplace_back(inv, p);
            }
            // The two lists are drawn independently, so their totals can differ and leave a
            // difference to be posted.
            for (int i = whole(1, 3); i > 0; --i) {
                const Unit u = document(otherSide, whole(20, 400));
                pickSome(u, *r.CDJlist2);
            }
        }
        std::vector<Money> before;
        // Read after all documents exist and before the posting, so the change seen is the
        // posting's own.
        for (const auto& [u, p] : picks) before.push_back(openOf(u));
        QString err;
        const QString no = JZ_ZZ(session(side), code, r, false, err);
        ASSERT_FALSE(no.isEmpty()) << round << " " << code << ": " << err;
        for (size_t i = 0; i < picks.size(); ++i)
            EXPECT_EQ(openOf(picks[i].first), before[i] - picks[i].second) << round << " " << code << " unit " << i;
        ASSERT_EQ(broken(), QString()) << round << " " << code;
    }

    // Merge every open document of C001 to C002: each balance moves whole.
    std::vector<Unit> open;
    // Takes whatever the rounds left open, in a fixed order; invoices and receipt lines live in
    // other tables and stay out.
    const RecordSet docs = conn->query("SELECT cVouchType, cVouchID, cexch_name, iExchRate FROM Ap_Vouch WHERE cFlag = 'AR' "
                                       "AND cDwCode = 'C001' AND iRAmount <> 0 ORDER BY Auto_ID");
    clsNewDJList rows;
    std::vector<Money> balances;
    for (int i = 0; i < docs.recordCount(); ++i) {
        const Unit u{Side::AR, docs.at(i, 0).toString(), docs.at(i, 1).toString(), QStringLiteral("C001")};
        open.push_back(u);
        balances.push_back(balanceOf(u, QStringLiteral("C001")));
        auto m = std::make_shared<ClsNewDJ>();
        m->cVouchType = u.type;
        m->cVouchID = u.number;
        m->cDwCode = u.partner;
        m->cExch_Name = docs.at(i, 2).toString();
        m->iExchRate = docs.at(i, 3).toDouble();
        m->iAmount_f = balances.back();
        // The local balance is summed from the ledger under the same conditions as balanceOf, not
        // derived from the rate.
        m->iAmount = Money::fromVariant(conn->scalar(
            "SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail WHERE cFlag = 'AR' AND cCoVouchType = ? "
            "AND cCoVouchID = ? AND cDwCode = 'C001' AND COALESCE(iFlag, 0) < 3",
            {u.type, u.number}));
        m->dVouchDate = day(3, 10);
        m->dRegDate = day(6, 28);
        rows.Add(m);
    }
    // With no open document the loop below would pass without checking anything.
    ASSERT_FALSE(open.empty());
    bool flag = false;
    ASSERT_FALSE(JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag).isEmpty());
    for (size_t i = 0; i < open.size(); ++i) {
        // The old partner falls to zero and the new one takes the full balance, while the open
        // amount stays, because a merge moves a debt and does not settle it.
        EXPECT_EQ(balanceOf(open[i], QStringLiteral("C001")), Money()) << open[i].number;
        EXPECT_EQ(balanceOf(open[i], QStringLiteral("C002")), balances[i]) << open[i].number;
        EXPECT_EQ(openOf(open[i]), balances[i]) << "the document's open amount stays";
    }
    EXPECT_EQ(broken(), QString());
}

}  // namespace
