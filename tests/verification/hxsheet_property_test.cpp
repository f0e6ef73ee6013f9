// Random sheets under random sequences of edits, toggles, select and clear
// all and allocations, in one currency and through the middle currency:
// the rules keep every bill within its balance, the bills within the
// settlement total, every total the sum of its column; and the batch built
// from a sheet that may be saved pairs every bill row for exactly its
// settled amount, every line for exactly its written-off amount, with the
// local amounts at the line's rate.
#include "HxSheetKit.h"
#include "WriteOffPostingKit.h"

#include "platform/lookups/CurrencyLookups.h"

#include <QRandomGenerator>

using namespace arap;
using namespace arap::test;

namespace {

class HxSheetProperties : public WriteOffPostingFixture {
protected:
    QRandomGenerator rng{20251215};

    int pick(int low, int high) { return int(rng.bounded(low, high + 1)); }
    Money cents(int low, int high) { return Money::fromCents(pick(low, high)); }

    // What a user may type: amounts near the balances, now and then one
    // that is negative, too big or no number at all.
    QString typedAmount(Money around)
    {
        switch (pick(0, 9)) {
        case 0: return QString();
        case 1: return QStringLiteral("-%1").arg(pick(1, 500));
        case 2: return QStringLiteral("1.2.3");
        case 3: return (around + around).toGroupedString(2);
        default: {
            const Money m = around.mulDiv(Money::fromWhole(pick(0, 120)), Money::fromWhole(100), 2);
            return pick(0, 1) ? m.toGroupedString(2) : m.toString(2);
        }
        }
    }

    HxSheet randomSheet(bool same)
    {
        const QString local = QStringLiteral("人民币");
        const QStringList foreign{QStringLiteral("美元"), QStringLiteral("欧元")};
        // One currency: all 人民币, or all 美元 at one rate.
        const bool dollars = same && pick(0, 2) == 0;
        std::vector<HxRow> lines;
        for (int i = 1, n = pick(1, 4); i <= n; ++i) {
            const QString cur = same ? (dollars ? foreign[0] : local) : (pick(0, 1) ? local : foreign[0]);
            lines.push_back(settleLine(i, cents(1, 60000).toString(2).toLatin1(), cur, dollars ? "6.5" : "1"));
            if (!same && cur == foreign[0]) lines.back().setCell("iExchRate", "2");
        }
        std::vector<HxRow> bills;
        const double rates[] = {0, 0, 1, 2, 2.5, 3};
        for (int i = 1, n = pick(1, 6); i <= n; ++i) {
            const QString cur = same ? (dollars ? foreign[0] : local) : (pick(0, 2) == 0 ? local : foreign[pick(0, 1)]);
            bills.push_back(billRow(i, cents(1, 40000).toString(2).toLatin1(), rates[pick(0, 5)], cur));
        }
        HxSheet s = same ? sameSheet(lines, bills, pick(0, 1)) : midSheet(lines, bills, pick(0, 2) == 0 ? "0" : "0.50");
        return s;
    }

    static Money sumOf(const HxGrid& g, const char* column)
    {
        Money sum;
        for (const HxRow& r : g.rows) sum += HxSheet::amountOf(r, column);
        return sum;
    }

    // The rules' invariants; returns what broke.
    static QString ruleBroken(const HxSheet& s)
    {
        for (const char* c : {"iSettle", "iSettleMid"})
            if (HxSheet::amountOf(s.settle.totals, c) != sumOf(s.settle, c)) return QStringLiteral("settle total %1").arg(c);
        for (const char* c : {"iSettle", "iSettleMid", "iZk"})
            if (HxSheet::amountOf(s.bills.totals, c) != sumOf(s.bills, c)) return QStringLiteral("bill total %1").arg(c);
        for (size_t i = 0; i < s.bills.rows.size(); ++i) {
            const HxRow& r = s.bills.rows[i];
            const Money settled = HxSheet::amountOf(r, "iSettle");
            const Money zk = HxSheet::amountOf(r, "iZk");
            if (settled < Money() || zk < Money()) return QStringLiteral("bill %1 negative").arg(i);
            if (settled + zk > HxSheet::amountOf(r, "iRAmount_f")) return QStringLiteral("bill %1 above its balance").arg(i);
        }
        return QString();
    }

    // One random step; bill: it works on the bill grid only.
    HxAnswer step(HxSheet& s, bool& bill)
    {
        const int line = pick(0, int(s.settle.rows.size()) - 1);
        const int row = pick(0, int(s.bills.rows.size()) - 1);
        const HxRow& l = s.settle.rows[size_t(line)];
        const HxRow& b = s.bills.rows[size_t(row)];
        bill = true;
        switch (pick(0, 9)) {
        case 0: return s.bSameHx ? s.Allocate() : s.AllocateMid();
        case 1: return s.toggleBill(row);
        case 2: return s.editBill(row, "iSettle", typedAmount(HxSheet::amountOf(b, "iRAmount_f")));
        case 3: return s.editBill(row, "iZk", typedAmount(HxSheet::amountOf(b, "iRAmount_f").mulDiv(Money::fromWhole(1), Money::fromWhole(20), 2)));
        case 4: return s.editBill(row, "iSettleMid", typedAmount(HxSheet::amountOf(b, "iRAmount_f")));
        default: break;
        }
        bill = false;
        switch (pick(0, 4)) {
        case 0: return s.SelectAllSettle();
        case 1: return pick(0, 3) == 0 ? s.ClearAllSettle() : s.SelectAllSettle();
        case 2: return s.toggleSettle(line);
        case 3: return s.editSettle(line, "iSettle", typedAmount(HxSheet::amountOf(l, "iRAmount_f")));
        default: return s.editSettle(line, s.bSameHx ? "iSettle" : "iSettleMid", typedAmount(HxSheet::amountOf(l, "iRAmount_f")));
        }
    }

    // The batch of a sheet that may be saved.
    void checkBatch(const HxSheet& s, const Session& ses, int& built)
    {
        const HxCheck check = s.CheckBeforeSave();
        if (check.kind == HxCheck::Refuse) return;
        ++built;
        const auto e = s.bSameHx ? s.BuildCloses(ses) : s.BuildClosesMid(ses);
        // Each bill row for exactly its settled amount; the discount once.
        for (const HxRow& b : s.bills.rows) {
            const QString key = b.cell("cVouchType") + b.cell("cVouchID") + b.cell("cInvCode") + b.cell("ID");
            Money paired, discount;
            for (const auto& c : *e->oCloses)
                if (const auto v = c->vouchs().item(key)) {
                    paired += v->iCancelAmount_f;
                    discount += v->iDisAmount_f;
                    EXPECT_GT(v->iCancelAmount_f, Money());
                }
            const Money settled = HxSheet::amountOf(b, "iSettle");
            EXPECT_EQ(paired, settled) << key;
            EXPECT_EQ(discount, settled.isZero() ? Money() : HxSheet::amountOf(b, "iZk")) << key;
        }
        for (const auto& c : *e->oCloses) {
            ASSERT_GT(c->vouchCount(), 0);
            for (const auto& v : c->vouchs()) {
                // Local amounts at the line's rate, or through the middle currency.
                if (s.bSameHx || v->cExchName == c->cExchName) {
                    EXPECT_EQ(v->iCancelAmount, ToNatAmount(ses, v->iCancelAmount_f, c->cExchName, c->iExchRate, 2));
                    EXPECT_EQ(v->iExchRate, c->iExchRate);
                } else {
                    EXPECT_EQ(v->iCancelAmount, s.mid->ToLocalByMidRate(v->iCancelAmount_f, v->cExchName));
                }
            }
            if (!s.bSameHx) continue;
            // Each line for exactly its written-off amount, the rest as advance.
            EXPECT_EQ(c->iJsSum_f(), c->iJsdHxAmount_f);
            EXPECT_EQ(c->iJsdHxAmount, ToNatAmount(ses, c->iJsdHxAmount_f, c->cExchName, c->iExchRate, 2));
            if (s.CancelMode == 1) {
                EXPECT_EQ(c->ipreamount_f, Money());
            }
        }
        if (!s.bSameHx) return;
        Money lines;
        for (const HxRow& l : s.settle.rows) lines += HxSheet::amountOf(l, "iSettle");
        Money used, advance;
        for (const auto& c : *e->oCloses) {
            used += c->iJsdHxAmount_f;
            advance += c->ipreamount_f;
        }
        EXPECT_EQ(used, HxSheet::amountOf(s.bills.totals, "iSettle"));
        // Lines left out stay open: what is neither used nor advanced.
        EXPECT_LE(used + advance, lines);
    }
};

TEST_F(HxSheetProperties, RandomSequencesKeepTheRulesAndPairExactly)
{
    const Session ses = session();
    int built = 0;
    int refusals = 0;
    for (int round = 0; round < 240; ++round) {
        const bool same = round % 2 == 0;
        HxSheet s = randomSheet(same);
        SCOPED_TRACE(round);
        for (int k = 0; k < 30; ++k) {
            const Money total = HxSheet::amountOf(s.settle.totals, "iSettle");
            const bool within = sumOf(s.bills, "iSettle") <= total;
            bool bill = false;
            const HxAnswer a = step(s, bill);
            if (!a.accepted) {
                ++refusals;
                // A column locked in this mode refuses silently.
                EXPECT_TRUE(a.text.isEmpty() ? a.flags == 0 : (a.flags == 16 || a.flags == 48)) << a.text;
            }
            const QString why = ruleBroken(s);
            ASSERT_EQ(why, QString()) << "step " << k;
            // Bills never take more than the settlement total gives them.
            if (same && bill && within) {
                ASSERT_LE(sumOf(s.bills, "iSettle"), total) << "step " << k;
            }
            if (k % 10 == 9) checkBatch(s, ses, built);
        }
        // Allocation of a full total always gives a sheet that may be saved.
        ASSERT_TRUE(s.SelectAllSettle().accepted);
        ASSERT_TRUE((same ? s.Allocate() : s.AllocateMid()).accepted);
        ASSERT_EQ(ruleBroken(s), QString());
        checkBatch(s, ses, built);
    }
    EXPECT_GT(built, 100);
    EXPECT_GT(refusals, 100);
}

}  // namespace
