// Property check of the bill writers over random bill lists: per
// processing the ledger moves exactly the rounded amounts of the items that
// are not below half a cent, in the direction bd_c says, one row per item,
// and no row carries both a debit and a credit amount.
#include "LedgerTestKit.h"

#include <QMap>
#include <random>

using namespace arap;
using namespace arap::test;

namespace {

// The default is zero rows and zero sums, which also stands for a processing that stored nothing.
struct Expected {
    int rows = 0;
    Money net;   // Σ ± rounded local amounts, + for bd_c
    Money netF;  // the same in foreign currency
};

// Draws random bills and works out, independently of the writers, what each one should leave in
// the ledger.
class LedgerPropertyTest : public LedgerFixture {
protected:
    // The fixed seed repeats the same bills on each run with the same library. Adding, removing or
    // reordering a draw changes all later ones.
    std::mt19937 rng{20241214};

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    // Amounts around half a cent, exact halves of a cent, and ordinary ones.
    Money randomAmount()
    {
        // A unit is a ten-thousandth, so half a cent is 50 units. Case 0 spans -0.0080 to 0.0080,
        // on both sides of that limit. Case 1 gives exact halves: 3 becomes 350 units, or 0.0350.
        // The default reaches about a million, 10^10 units, hence the int64_t before multiplying.
        switch (between(0, 3)) {
        case 0: return Money::fromUnits(between(-80, 80));
        case 1: return Money::fromUnits(int64_t(between(-20000, 20000)) * 100 + 50);
        case 2: return Money::fromUnits(0);
        default: return Money::fromUnits(int64_t(between(-1000000, 1000000)) * 10000 + between(0, 9999));
        }
    }

    std::shared_ptr<clsBill> randomBill(const QString& cancelNo, int n)
    {
        auto b = std::make_shared<clsBill>();
        // Flag, type and sign are drawn independently of bd_c, so a writer taking its direction
        // from one of them would give wrong sums.
        b->cFlag = between(0, 1) ? QStringLiteral("AR") : QStringLiteral("AP");
        b->cVouchType = between(0, 1) ? QStringLiteral("R0") : QStringLiteral("9O");
        b->cVouchID = QString::number(n);
        b->cProcStyle = QStringLiteral("9P");
        b->cCancelNo = cancelNo;
        b->bd_c = between(0, 1) == 1;
        b->cSign = between(0, 1) ? QStringLiteral("Z") : QStringLiteral("F");
        b->dRegDate = QDate(2024, 6, 30);
        b->iAmount = randomAmount();
        // Two times in three the foreign amount equals the local one. Otherwise it is drawn anew,
        // so one can be below half a cent while the other is not.
        b->iAmount_f = between(0, 2) ? b->iAmount : randomAmount();
        // Zero lines is a wanted case: the bill's own amounts are then posted.
        const int lines = between(0, 4);
        for (int i = 0; i < lines; ++i) {
            auto l = std::make_shared<clsBillInv>();
            l->iAmount = randomAmount();
            l->iAmount_f = between(0, 2) ? l->iAmount : randomAmount();
            l->iAmount_s = between(-5, 5) * 0.5;
            b->InvList->Add(l);
        }
        return b;
    }

    // Adds to the totals what one bill should store, with the lines as items or, when there are
    // none, the bill itself.
    static void expect(Expected& e, const clsBill& b)
    {
        const auto add = [&](Money local, Money foreign) {
            // The limits are strict: 49 units is below half a cent, 50 is not.
            const auto below = [](Money m) { return m.units() > -50 && m.units() < 50; };
            // An item is skipped when both amounts are below. With 0.0049 local and 0.0200 foreign
            // it still counts as a row, adding 0.00 and 0.02.
            if (below(local) && below(foreign)) return;
            ++e.rows;
            // Each item is rounded before it is summed. Two items of 0.0060 give 0.01 each and
            // 0.02 together, while rounding their sum of 0.0120 would give 0.01.
            e.net += b.bd_c ? local.rounded(2) : -local.rounded(2);
            e.netF += b.bd_c ? foreign.rounded(2) : -foreign.rounded(2);
        };
        if (b.InvList->count() == 0) add(b.iAmount, b.iAmount_f);
        // InvList counts from 1, so the loop includes count() itself.
        for (long i = 1; i <= b.InvList->count(); ++i) add(b.InvList->item(i)->iAmount, b.InvList->item(i)->iAmount_f);
    }
};

TEST_F(LedgerPropertyTest, EachProcessingMovesTheRoundedAmountsOfTheItemsNotSkipped)
{
    QMap<QString, Expected> expected;
    int bills = 0;
    {
        Transaction t(*conn);
        for (int round = 0; round < 60; ++round) {
            // Odd rounds collect their bills and save them as a list; even rounds write each bill
            // at once. Both must meet the same expectation.
            const bool list = round % 2 == 1;
            const QString cancelNo = (list ? QStringLiteral("L") : QStringLiteral("B")) + QString::number(round);
            // This creates the entry even if the round draws no bills, so an empty processing is
            // checked too. The reference is used within this round, before another key is
            // inserted.
            Expected& e = expected[cancelNo];
            clsBillList billList;
            const int count = between(0, 5);
            for (int i = 0; i < count; ++i) {
                auto b = randomBill(cancelNo, ++bills);
                expect(e, *b);
                if (list) {
                    billList.Add(b);
                } else {
                    ASSERT_TRUE(WriteBillDetail(session(), *b));
                }
            }
            QString err;
            if (list) {
                ASSERT_TRUE(SaveBillListDetail(session(), billList, err)) << err;
            }
        }
        t.commit();
    }
    // Debit minus credit gives the signed movement that Expected holds. The mixed column counts
    // rows with a nonzero amount on both sides, in either currency.
    const RecordSet got = conn->query(QStringLiteral(
        "SELECT cCancelNo, COUNT(*) AS n, CAST(SUM(iDAmount - iCAmount) AS BIGINT) AS net, "
        "CAST(SUM(iDAmount_f - iCAmount_f) AS BIGINT) AS netF, "
        "SUM(CASE WHEN (iDAmount <> 0 OR iDAmount_f <> 0) AND (iCAmount <> 0 OR iCAmount_f <> 0) THEN 1 ELSE 0 END) AS mixed "
        "FROM Ap_Detail GROUP BY cCancelNo"));
    QMap<QString, Expected> stored;
    for (int r = 0; r < got.recordCount(); ++r) {
        const QString no = got.at(r, "cCancelNo").toString();
        stored[no] = Expected{got.at(r, "n").toInt(), got.at(r, "net").toMoney(), got.at(r, "netF").toMoney()};
        EXPECT_EQ(got.at(r, "mixed").toInt(), 0) << no << ": a row with debit and credit amounts";
    }
    int checkedRows = 0;
    for (auto it = expected.constBegin(); it != expected.constEnd(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // A processing without rows forms no group in the query, so value() supplies the zero
        // default for it.
        const Expected s = stored.value(it.key());
        EXPECT_EQ(s.rows, it->rows);
        EXPECT_EQ(s.net, it->net) << s.net.toString(4) << " != " << it->net.toString(4);
        EXPECT_EQ(s.netF, it->netF) << s.netF.toString(4) << " != " << it->netF.toString(4);
        checkedRows += it->rows;
    }
    // The loop above looks at expected numbers alone; the total also catches rows stored under any
    // other number.
    EXPECT_EQ(rowCount(), checkedRows);
    EXPECT_GT(checkedRows, 50) << "the random lists wrote too little to show anything";
}

}  // namespace
