// The write-off batch: keyed collections of settlement lines and bill
// items, and the local rounding a settlement line puts on its first bill.
#include "WriteOffTestKit.h"

using namespace arap;
using namespace arap::test;

namespace {

// Lists the bills in collection order as "key=local amount", so one comparison covers the amounts,
// the order and which bills are still there.
QStringList localsOf(clsClose& c)
{
    QStringList out;
    for (const auto& v : c.vouchs()) out << v->Key + "=" + v->iCancelAmount.toString();
    return out;
}

}  // namespace

TEST(WriteOffBatchRecords, KeysPositionsAndAbsentItems)
{
    // Positions start at 1, so with three items both 0 and 4 lie outside the range.
    Vouchs items;
    const auto a = items.Add(QStringLiteral("a"));
    const auto anon = items.Add();
    const auto b = items.Add(QStringLiteral("b"));
    EXPECT_EQ(items.count(), 3);
    EXPECT_EQ(items.item(1), a);
    EXPECT_EQ(items.item(2), anon);
    EXPECT_EQ(items.item(QStringLiteral("b")), b);
    EXPECT_EQ(a->Key, QStringLiteral("a"));
    // Absent positions and keys read null; an empty key names nothing.
    EXPECT_EQ(items.item(0), nullptr);
    EXPECT_EQ(items.item(4), nullptr);
    EXPECT_EQ(items.item(QStringLiteral("zz")), nullptr);
    EXPECT_EQ(items.item(QString()), nullptr);
    EXPECT_EQ(items.KeyValid(QStringLiteral("b")), QStringLiteral("b"));
    EXPECT_EQ(items.KeyValid(QStringLiteral("zz")), QString());

    // A duplicate key throws, and the count afterwards shows that the failed Add left nothing
    // behind.
    EXPECT_THROW(items.Add(QStringLiteral("a")), Error);
    EXPECT_EQ(items.count(), 3);
    // Two items without a key live side by side.
    items.Add();
    EXPECT_EQ(items.count(), 4);

    // Removing by key moves the later items up one position, so the unnamed item becomes number 1
    // and the Remove(1) below takes that one, not "b".
    items.Remove(QStringLiteral("a"));
    EXPECT_EQ(items.item(QStringLiteral("a")), nullptr);
    EXPECT_EQ(items.item(1), anon);
    items.Remove(1);
    EXPECT_EQ(items.item(1), b);
    // A removed key may be added again.
    EXPECT_NO_THROW(items.Add(QStringLiteral("a")));
    QStringList order;
    // A dash stands for an empty key. What remains is "b", the unnamed item added after the
    // duplicate was refused, and the new "a", which goes to the end instead of back to its old
    // place.
    for (const auto& v : items) order << (v->Key.isEmpty() ? QStringLiteral("-") : v->Key);
    EXPECT_EQ(order, (QStringList{"b", "-", "a"}));
}

TEST(WriteOffBatchRecords, RefreshDropsExactZerosOnly)
{
    clsCloses closes;
    // The count is appended to the amount to keep the keys distinct: the two zero lines become
    // "00" and "02", where a bare "0" would throw as a duplicate.
    for (const char* f : {"0", "0.001", "0", "5"}) closes.Add(QString::fromLatin1(f) + QString::number(closes.count()))
                                                         ->iJsdHxAmount_f = m(f);
    closes.Refresh();
    QStringList left;
    for (const auto& c : closes) left << c->iJsdHxAmount_f.toString(4);
    // Four decimals are needed to tell 0.001 from zero; at cents both would read 0.00.
    EXPECT_EQ(left, (QStringList{"0.0010", "5.0000"}));

    Vouchs zeros;
    zeros.Add(QStringLiteral("x"));
    zeros.Add();
    zeros.Refresh();
    EXPECT_EQ(zeros.count(), 0);
    // Refresh has to clear the key lookup together with the list, or a dropped item could still be
    // found by its key.
    EXPECT_EQ(zeros.item(QStringLiteral("x")), nullptr);
}

TEST(WriteOffBatchRecords, SumsAreRoundedToCents)
{
    clsClose c;
    EXPECT_EQ(c.vouchCount(), 0);
    EXPECT_TRUE(c.iJsSum().isZero());
    // The exact sum is 20.011, which gives 20.01. Rounding each amount before adding would give
    // 20.00, so the rounding must come last.
    for (const char* a : {"10.004", "10.004", "0.003"}) {
        auto v = c.vouchs().Add();
        v->iCancelAmount = v->iCancelAmount_f = m(a);
    }
    EXPECT_EQ(c.iJsSum(), m("20.01"));
    EXPECT_EQ(c.iJsSum_f(), m("20.01"));
}

class WriteOffRounding : public WriteOffFixture {};

TEST_F(WriteOffRounding, TheFirstBillWithAForeignAmountTakesTheLocalRounding)
{
    currency(QStringLiteral("美元"), true);
    const Session s = at(Side::AR);
    struct Case {
        const char* name;
        std::vector<const char*> foreign;  // each bill's foreign amount
        QStringList expected;              // locals after RemoveRest
    };
    const Case cases[] = {
        // 30.00 × 6.6667 = 200.00 against 3 × 66.67 = 200.01.
        {"three of ten", {"10", "10", "10"}, {"1=66.66", "2=66.67", "3=66.67"}},
        // The first leaves with Refresh, the second takes the difference.
        {"first is zero", {"0", "10", "10", "10"}, {"2=66.66", "3=66.67", "4=66.67"}},
    };
    for (const Case& k : cases) {
        clsClose c;
        c.cExchName = QStringLiteral("美元");
        c.iExchRate = 6.6667;
        for (const char* f : k.foreign) {
            auto v = c.vouchs().Add(QString::number(c.vouchCount() + 1));
            // The key records the bill's original place, so the expected list still shows which
            // bill took the difference after a zero one has gone.
            v->iCancelAmount_f = m(f);
            v->iCancelAmount = m(f).isZero() ? Money() : m("66.67");
        }
        c.RemoveRest(s);
        EXPECT_EQ(localsOf(c), k.expected) << k.name;
        // The locals now equal the converted foreign total, 66.66 + 66.67 + 66.67, which leaves a
        // second run no difference to move.
        EXPECT_EQ(c.iJsSum(), m("200.00")) << k.name;
        // A second run changes nothing.
        c.RemoveRest(s);
        EXPECT_EQ(localsOf(c), k.expected) << k.name;
    }

    // A local-currency line keeps its amounts; the engine runs every line.
    cLsCancel engine;
    EXPECT_FALSE(engine.bSameHx);
    auto local = engine.oCloses->Add(QStringLiteral("L"));
    local->cExchName = QStringLiteral("人民币");
    local->iExchRate = 1;
    auto v = local->vouchs().Add();
    v->iCancelAmount = v->iCancelAmount_f = m("12.34");
    auto foreign = engine.oCloses->Add(QStringLiteral("F"));
    foreign->cExchName = QStringLiteral("美元");
    foreign->iExchRate = 6.6667;
    for (int i = 0; i < 3; ++i) {
        // These bills have no key, so the check after the run finds the first one by position.
        auto w = foreign->vouchs().Add();
        w->iCancelAmount_f = m("10");
        w->iCancelAmount = m("66.67");
    }
    engine.RemoveRest(s);
    EXPECT_EQ(v->iCancelAmount, m("12.34"));
    EXPECT_EQ(foreign->vouchs().item(1)->iCancelAmount, m("66.66"));
}
