// Random invoices of every family, blue and red, with lines of both signs
// and partly settled, loaded whole and in part: a partial load posts
// exactly the pick, no line takes more than it has open (save the first
// line, by the excess of a pick above everything open), and a whole load
// posts the stored totals; the head always posts what its lines post.
#include "PostingTestKit.h"

#include "platform/db/AccountCalendar.h"
#include "platform/ledger/PostingRecords.h"
#include "posting/LoadInvoice.h"

#include <map>
#include <random>

using namespace arap;
using namespace arap::test;

namespace {

bool within(Money value, Money amount)
{
    return amount >= Money() ? value >= Money() && value <= amount : value <= Money() && value >= amount;
}

struct Generated {
    InvoiceKind kind;
    QString type;
    QString number;
    bool red = false;
    std::vector<Money> totalF, settledF;  // local amounts are twice these
    std::vector<qint64> ids;
};

class LoadInvoicePropertyTest : public PostingFixture {};

TEST_F(LoadInvoicePropertyTest, LoadsPostThePickWithinOpenAmounts)
{
    std::mt19937 rng(20241215);
    const auto pickInt = [&rng](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    const auto cents = [](qint64 c) { return Money::fromCents(c); };

    std::vector<Generated> invoices;
    {
        Transaction t(*conn);
        for (int i = 0; i < 300; ++i) {
            Generated g;
            g.kind = InvoiceKind(i % 3);
            g.type = g.kind == InvoiceKind::Sales ? QStringLiteral("26")
                     : g.kind == InvoiceKind::Purchase ? QStringLiteral("01")
                                                       : QStringLiteral("12");
            g.number = QStringLiteral("R%1").arg(i);
            g.red = pickInt(0, 3) == 0;
            std::vector<QByteArray> texts;
            std::vector<LineSpec> specs;
            const int lines = pickInt(1, 4);
            for (int k = 0; k < lines; ++k) {
                const bool against = pickInt(0, 3) == 0;
                const qint64 magnitude = pickInt(1, 50000);
                const qint64 total = (g.red != against) ? -magnitude : magnitude;
                const qint64 settled = pickInt(0, 2) == 0 ? 0 : total * pickInt(0, 100) / 100;
                g.totalF.push_back(cents(total));
                g.settledF.push_back(cents(settled));
                for (const qint64 v : {2 * total, total, 2 * settled, settled})
                    texts.push_back(cents(v).toString().toLatin1());
            }
            for (int k = 0; k < lines; ++k)
                specs.push_back({texts[4 * k].constData(), texts[4 * k + 1].constData(), texts[4 * k + 2].constData(),
                                 texts[4 * k + 3].constData()});
            g.ids = invoice(g.kind, g.type, g.number, specs, g.red);
            invoices.push_back(std::move(g));
        }
        conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = 'r'"));
        t.commit();
    }

    int partials = 0, excesses = 0;
    for (const Generated& g : invoices) {
        SCOPED_TRACE(g.number);
        Session s = session(g.kind == InvoiceKind::Sales ? Side::AR : Side::AP);
        s.calendar = AccountCalendar(2024);
        const int dir = g.red ? -1 : 1;
        std::map<qint64, Money> openF;
        Money netOpenF, storedF;
        for (std::size_t k = 0; k < g.ids.size(); ++k) {
            openF[g.ids[k]] = g.totalF[k] - g.settledF[k];
            netOpenF += g.totalF[k] - g.settledF[k];
            storedF += g.totalF[k];
        }
        const qint64 room = dir * netOpenF.units() / 100;  // cents open in the invoice's direction

        // Whole, within the open amounts, or above them by more than a cent.
        const int mode = room < 1 ? 0 : pickInt(0, 2);
        qint64 picked = 0;
        if (mode == 1) picked = pickInt(1, int(room));
        if (mode == 2) picked = room + pickInt(2, 10000);
        const bool signFlip = pickInt(0, 1) == 1;  // red invoices take the pick's size only
        clsDJ p(s);
        p.cVouchType = g.type;
        p.cVouchID = g.number;
        p.iAmount_f = cents(signFlip && g.red ? -picked : picked);
        p.iAmount = cents(2 * p.iAmount_f.units() / 100);

        clsBill side;
        QString message;
        ASSERT_TRUE(LoadInvoiceBill(s, {QStringLiteral("N"), QStringLiteral("9I"), 0}, p, side, message)) << message;
        Money sum, sumF;
        for (long k = 1; k <= side.InvList->count(); ++k) {
            sum += side.InvList->item(k)->iAmount;
            sumF += side.InvList->item(k)->iAmount_f;
        }
        EXPECT_EQ(side.iAmount, sum);
        EXPECT_EQ(side.iAmount_f, sumF);
        // Only a load within the open amounts may stop before the last line.
        if (mode == 1)
            EXPECT_LE(side.InvList->count(), long(g.ids.size()));
        else
            EXPECT_EQ(side.InvList->count(), long(g.ids.size()));
        if (mode == 0) {
            EXPECT_EQ(sumF, storedF);
            EXPECT_EQ(sum, cents(2 * storedF.units() / 100));
            continue;
        }
        ++partials;
        const Money spread = cents(dir * picked);
        EXPECT_EQ(sumF, spread);
        EXPECT_EQ(sum, cents(2 * spread.units() / 100));
        const Money excess = mode == 2 ? spread - netOpenF : Money();
        excesses += mode == 2;
        for (long k = 1; k <= side.InvList->count(); ++k) {
            const auto inv = side.InvList->item(k);
            const Money beyond = k == 1 ? excess : Money();
            EXPECT_TRUE(within(inv->iAmount_f - beyond, openF.at(inv->iInvID)))
                << "line " << k << ": " << inv->iAmount_f.toString() << " of " << openF.at(inv->iInvID).toString();
        }
    }
    EXPECT_GT(partials, 100);
    EXPECT_GT(excesses, 30);
}

}  // namespace
