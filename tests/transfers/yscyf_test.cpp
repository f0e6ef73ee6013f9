// Receivables against payables: the amount column (check, negative-line
// offset, toggle, spread), the request of a manual transfer and the
// automatic run's choice of documents.
#include "../posting/UndoKit.h"

#include "posting/UndoList.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/YscyfTransfer.h"

using namespace arap;
using namespace arap::test;

namespace {

std::vector<YscyfRow> rowsOf(const std::vector<const char*>& balances, const char* number = "V1")
{
    std::vector<YscyfRow> rows;
    for (const char* b : balances) {
        YscyfRow r;
        r.typeName = QStringLiteral("销售专用发票");
        r.vouchId = QLatin1String(number);
        r.typeCode = QStringLiteral("26");
        r.balance = money(b);
        rows.push_back(r);
    }
    return rows;
}

QStringList amounts(const std::vector<YscyfRow>& rows)
{
    QStringList out;
    for (const YscyfRow& r : rows) out << AmountCellText(r.amount);
    return out;
}

// "分摊": the total over the rows in their order, each taking the rest
// below its balance, a negative balance whole; a second press with both
// totals above 0 empties both grids.
TEST(YscyfAmountColumn, SpreadingATotal)
{
    auto own = rowsOf({"100", "80"});
    auto other = rowsOf({"60", "-20", "200"});
    SpreadTransferTotals(own, other, money("150"));
    EXPECT_EQ(amounts(own), (QStringList{"100.00", "50.00"}));
    EXPECT_EQ(amounts(other), (QStringList{"60.00", "-20.00", "110.00"}));
    EXPECT_EQ(TransferAmountTotal(own).toString(2), "150.00");
    EXPECT_EQ(TransferAmountTotal(other).toString(2), "150.00");
    SpreadTransferTotals(own, other, money("150"));
    EXPECT_EQ(amounts(own), (QStringList{"", ""}));
    EXPECT_EQ(amounts(other), (QStringList{"", "", ""}));
    // A total larger than every balance takes them all; nothing typed spreads nothing.
    EXPECT_EQ(SpreadTransferTotal(own, money("1000")).toString(2), "180.00");
    EXPECT_EQ(SpreadTransferTotal(own, Money()).toString(2), "0.00");
    EXPECT_EQ(amounts(own), (QStringList{"", ""}));
}

// A document of lines 100 and −30: the negative line takes what the
// positive line carries, at most its balance; cleared, it is emptied.
// Another document's negative line is not touched.
TEST(YscyfAmountColumn, NegativeLinesOffsetWithinTheirDocument)
{
    struct Case {
        const char* typed;
        const char* negative;
    } cases[] = {{"100", "-30.00"}, {"20", "-20.00"}, {"", ""}, {"0", ""}};
    for (const Case& c : cases) {
        auto rows = rowsOf({"100", "-30"});
        auto other = rowsOf({"-5"}, "V2");
        rows.insert(rows.end(), other.begin(), other.end());
        rows[2].amount = money("-5");
        ASSERT_TRUE(EnterTransferAmount(rows, 0, QLatin1String(c.typed), true).ok) << c.typed;
        EXPECT_EQ(AmountCellText(rows[1].amount), c.negative) << c.typed;
        EXPECT_EQ(AmountCellText(rows[2].amount), "-5.00");
    }
    // Without the offset (by document on the own side) the line stays.
    auto rows = rowsOf({"100", "-30"});
    EXPECT_FALSE(EnterTransferAmount(rows, 0, "1,000.00", false).ok);
    ASSERT_TRUE(EnterTransferAmount(rows, 0, "40", false).ok);
    EXPECT_EQ(AmountCellText(rows[1].amount), "");
    EXPECT_EQ(AmountCellText(rows[0].amount), "40.00");
}

// The check: above the balance, below 0; a refusal keeps the old amount.
// The double click empties an amount (the cell then reads 0.00) or takes
// the balance.
TEST(YscyfAmountColumn, CheckAndToggle)
{
    auto rows = rowsOf({"100", "-30"});
    rows[0].amount = money("10");
    const TransferAnswer above = EnterTransferAmount(rows, 0, "100.01", true);
    EXPECT_EQ(above.text, "转账金额应小于余额");
    EXPECT_EQ(above.flags, 64);
    EXPECT_EQ(EnterTransferAmount(rows, 0, "-1", true).text, "转账金额应大于0");
    EXPECT_EQ(AmountCellText(rows[0].amount), "10.00");
    EXPECT_TRUE(ToggleTransferAmount(rows, 0, true).ok);
    EXPECT_EQ(AmountCellText(rows[0].amount), "0.00") << "an emptied cell shows 0.00";
    EXPECT_EQ(AmountCellText(rows[1].amount), "");
    EXPECT_TRUE(ToggleTransferAmount(rows, 0, true).ok);
    EXPECT_EQ(AmountCellText(rows[0].amount), "100.00");
    EXPECT_EQ(AmountCellText(rows[1].amount), "-30.00");
    // A negative balance copied is refused by the check but stays.
    auto neg = rowsOf({"-30"});
    EXPECT_EQ(ToggleTransferAmount(neg, 0, false).text, "转账金额应大于0");
    EXPECT_EQ(AmountCellText(neg[0].amount), "-30.00");
}

class YscyfRequestTest : public UndoFixture {
protected:
    YscyfHead head(const char* currency = "人民币", double rate = 1, bool negative = false) const
    {
        YscyfHead h;
        h.custCode = "C001";
        h.vendCode = "V001";
        h.currency = QString::fromUtf8(currency);
        h.rate = rate;
        h.date = day(3, 31);
        h.negative = negative;
        return h;
    }
};

// In a foreign currency each list's local amounts add up to the local
// value of its foreign total, the first entry taking the difference; with
// "负单据" every amount is negated, the correction too.
TEST_F(YscyfRequestTest, RequestRounding)
{
    const Session s = session();
    struct Case {
        std::vector<const char*> typed;
        double rate;
        bool negative;
        QStringList locals;
    } cases[] = {{{"10.01", "20.02"}, 7.1, false, {"71.07", "142.14"}},
                 {{"10.01", "20.02"}, 7.1, true, {"-71.07", "-142.14"}},
                 {{"0.05", "0.05"}, 6.3, false, {"0.31", "0.32"}},
                 {{"0.05", "0.05"}, 6.3, true, {"-0.31", "-0.32"}}};
    for (const Case& c : cases) {
        YscyfGrid own;
        own.rows = rowsOf({"100", "100"});
        YscyfGrid other;
        other.side = Side::AP;
        other.rows = rowsOf({"100", "100"});
        for (size_t i = 0; i < c.typed.size(); ++i) {
            own.rows[i].amount = money(c.typed[i]);
            other.rows[i].amount = money(c.typed[i]);
        }
        const clsZZ z = YscyfRequest(s, head("美元", c.rate, c.negative), own, other);
        for (const auto& list : {z.CDJlist1, z.CDJlist2}) {
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ((QStringList{list->item(1)->iAmount.toString(2), list->item(2)->iAmount.toString(2)}), c.locals);
            EXPECT_EQ(list->item(1)->iAmount_f.toString(2), (c.negative ? "-" : "") + QString::fromLatin1(c.typed[0]));
        }
        EXPECT_EQ(z.CDJlist1->item(1)->cFlag, "AR");
        EXPECT_EQ(z.CDJlist2->item(1)->cFlag, "AP");
        EXPECT_EQ(z.CDJlist1->item(1)->cDwCode, "C001");
        EXPECT_EQ(z.CDJlist2->item(1)->cDwCode, "V001");
        EXPECT_EQ(z.cExch_Name, "美元");
        EXPECT_EQ(z.iExchRate, c.rate);
    }
}

// Line keys: a contract row carries its balance key and no product; an
// invoice line its product from the line, or from the product's name when
// the line is gone; in the mode of advances the line key alone. Rows
// without an amount stay out.
TEST_F(YscyfRequestTest, LineKeysAndProducts)
{
    const Session s = session();
    const auto [number, lines] = salesInvoice({100});
    YscyfGrid own;
    own.level = kYscyfByLine;
    own.rows = rowsOf({"100", "50", "70", "10"});
    own.rows[0].subKey = QString::number(lines[0]);
    own.rows[0].column7 = "电机";
    own.rows[1].typeCode = "60";
    own.rows[1].subKey = "{GUID-1}";
    own.rows[2].subKey = "999999";
    own.rows[2].column7 = "电机";
    for (int i = 0; i < 3; ++i) own.rows[size_t(i)].amount = money("5");
    own.rows[3].amount = Money();
    conn->exec("UPDATE SaleBillVouchs SET cInvCode = 'I001' WHERE AutoID = ?", {lines[0]});
    YscyfGrid other;
    other.side = Side::AP;
    const clsZZ z = YscyfRequest(s, head(), own, other);
    ASSERT_EQ(z.CDJlist1->count(), 3);
    EXPECT_EQ(z.CDJlist2->count(), 0);
    EXPECT_EQ(z.CDJlist1->item(1)->cInvCode, "I001");
    EXPECT_EQ(z.CDJlist1->item(1)->iInvID, lines[0]);
    EXPECT_EQ(z.CDJlist1->item(2)->cInvCode, "");
    EXPECT_EQ(z.CDJlist1->item(2)->GUID.toString(), "{GUID-1}");
    EXPECT_EQ(z.CDJlist1->item(2)->iInvID, 0);
    EXPECT_EQ(z.CDJlist1->item(3)->cInvCode, "I001") << "the product by its name";
    EXPECT_EQ(z.CDJlist1->item(3)->iInvID, 999999);

    // By document a contract row carries neither key.
    own.rows[1].subKey.clear();
    own.level = 2;
    EXPECT_TRUE(YscyfRequest(s, head(), own, other).CDJlist1->item(2)->GUID.isNull());
    // Advances: the line key, no product.
    YscyfHead h = head();
    h.pre = true;
    const clsZZ pre = YscyfRequest(s, h, own, other);
    EXPECT_TRUE(pre.bPre);
    EXPECT_EQ(pre.CDJlist1->item(1)->cInvCode, "");
    EXPECT_EQ(pre.CDJlist1->item(1)->iInvID, lines[0]);
}

// The automatic run: open rows in query order until the total is used up
// on each side; the question only when both sides fall short, naming the
// larger sum; nothing open gives nothing.
TEST_F(YscyfRequestTest, AutomaticAllocation)
{
    const Session s = session();
    const QStringList fields{"cVouchType", "cVouchID", "ID", "cInvCode", "BalancesGUID", "iRAmount_f"};
    const auto rs = [&](const std::vector<const char*>& open) {
        QList<QVariantList> rows;
        int n = 0;
        for (const char* o : open) {
            ++n;
            rows << QVariantList{n == 2 ? "60" : "26", QStringLiteral("D%1").arg(n), n * 10, "I001",
                                 n == 2 ? QVariant("{G}") : QVariant(), money(o).toVariant()};
        }
        return RecordSet(fields, rows);
    };
    const auto listed = [](const clsDJList& l) {
        QStringList out;
        for (int i = 1; i <= l.count(); ++i) out << l.item(i)->iAmount_f.toString(2);
        return out;
    };
    struct Case {
        const char* total;
        std::vector<const char*> own;
        std::vector<const char*> other;
        QStringList ownTaken;
        QStringList otherTaken;
        QString question;
    } cases[] = {
        {"150", {"100", "80"}, {"60", "200"}, {"100.00", "50.00"}, {"60.00", "90.00"}, ""},
        {"500", {"100", "80"}, {"60"}, {"100.00", "80.00"}, {"60.00"},
         "本次可以用来转账的单据总余额小于您所输的转账总金额，若继续将根据转账总金额180.00进行转账"},
        {"100", {"300"}, {"40"}, {"100.00"}, {"40.00"}, ""},
        {"100", {}, {}, {}, {}, ""},
        {"5000", {"1200", "3000"}, {}, {"1200.00", "3000.00"}, {},
         "本次可以用来转账的单据总余额小于您所输的转账总金额，若继续将根据转账总金额4,200.00进行转账"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const YscyfAutoPlan p = YscyfAllocate(s, head(), money(c.total), rs(c.own), 2, rs(c.other), kYscyfByLine);
        EXPECT_EQ(listed(*p.request.CDJlist1), c.ownTaken);
        EXPECT_EQ(listed(*p.request.CDJlist2), c.otherTaken);
        EXPECT_EQ(p.question, c.question);
        EXPECT_EQ(p.found(), !c.own.empty() || !c.other.empty());
    }
    // By line a contract row carries its key and no product; by document
    // no product either; the sign of "负单据" while the rest falls by the
    // open amounts.
    YscyfHead h = head();
    h.negative = true;
    const YscyfAutoPlan p = YscyfAllocate(s, h, money("150"), rs({"100", "80"}), 2, rs({"100", "80"}), kYscyfByLine);
    EXPECT_EQ(listed(*p.request.CDJlist1), (QStringList{"-100.00", "-50.00"}));
    EXPECT_EQ(p.request.CDJlist1->item(1)->cInvCode, "");
    EXPECT_EQ(p.request.CDJlist2->item(1)->cInvCode, "I001");
    EXPECT_EQ(p.request.CDJlist2->item(1)->iInvID, 10);
    EXPECT_EQ(p.request.CDJlist2->item(2)->cInvCode, "");
    EXPECT_EQ(p.request.CDJlist2->item(2)->GUID.toString(), "{G}");
    EXPECT_EQ(p.request.CDJlist2->item(1)->cFlag, "AP");
    EXPECT_EQ(p.ownSum.toString(2), "150.00");
}

// On both sides: the own partner's documents of 100 against the
// counterpart's of 160, listed through the conditions, taken whole and
// posted ("9I" / "9J"); the remainder of 60 becomes an advance of the own
// side; the invariants hold, and the undo gives the database back.
TEST_F(YscyfRequestTest, PostedEndToEndThenUndone)
{
    logIn();
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        const Side other = side == Side::AR ? Side::AP : Side::AR;
        const QString own = side == Side::AR ? "C001" : "V001";
        const QString theirs = side == Side::AR ? "V001" : "C001";
        const QString mine = otherDoc(side, side == Side::AR ? "R0" : "P0", own, "100", side == Side::AR);
        const QString counter = otherDoc(other, other == Side::AR ? "R0" : "P0", theirs, "160", other == Side::AR);
        const QString before = state();
        const Session s = session(side);
        const auto grid = [&](Side of, const QString& partner) {
            YscyfFilter f;
            f.side = of;
            f.partner = partner;
            f.currency = "人民币";
            f.date = day(3, 31);
            YscyfGrid g;
            g.load(GetOpenVouchRst(s, YscyfCondition(f), sideText(of), YscyfKindMask(false)), of,
                   OpenVouchLevel(s, sideText(of), 2), false);
            return g;
        };
        YscyfGrid a = grid(side, own);
        YscyfGrid b = grid(other, theirs);
        // The other pass's documents are listed too: only these two are taken.
        const auto rowOf = [](const YscyfGrid& g, const QString& number) {
            for (size_t i = 0; i < g.rows.size(); ++i)
                if (g.rows[i].vouchId == number) return int(i);
            return -1;
        };
        ASSERT_GE(rowOf(a, mine), 0);
        ASSERT_GE(rowOf(b, counter), 0);
        ASSERT_TRUE(ToggleTransferAmount(a.rows, rowOf(a, mine), false).ok);
        ASSERT_TRUE(ToggleTransferAmount(b.rows, rowOf(b, counter), true).ok);
        YscyfHead h = head();
        h.custCode = own;
        h.vendCode = theirs;
        clsZZ z = YscyfRequest(s, h, a, b);
        QString reason;
        const QString number = PostYscyf(s, z, reason);
        ASSERT_FALSE(number.isEmpty()) << reason;
        const QString code = YscyfCode(side);
        EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?", {code, number}), 0);
        const QString advance = side == Side::AR ? "48" : "49";
        EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT SUM(iAmount) FROM Ap_CloseBill WHERE cVouchType = ? AND cFlag = ? "
                                                 "AND cDwCode = ?",
                                                 {advance, sideText(side), own}))
                      .toString(2),
                  "60.00");
        EXPECT_EQ(broken(), "");
        EXPECT_EQ(systemLockClaims(), 0);
        const UndoRunAnswer undone =
            UndoMarkedRow(s, code, number, side == Side::AR ? "应收冲应付" : "应付冲应收");
        EXPECT_EQ(undone.outcome, UndoRunAnswer::Undone) << undone.answer.text;
        EXPECT_EQ(state(), before);
        EXPECT_EQ(broken(), "");
    }
}

// A refused lock of the system leaves no text: the window is given one.
TEST_F(YscyfRequestTest, APostingWithoutAReasonSaysItFailed)
{
    const Session s = session();
    clsZZ z;
    z.cCustCode = "C001";
    z.cVendCode = "V001";
    z.dDate = day(3, 31);
    auto d = std::make_shared<clsDJ>(s);
    d->cVouchType = "R0";
    d->cVouchID = "NOPE";
    d->iAmount = d->iAmount_f = money("5");
    z.CDJlist1->Add(d);
    QString reason;
    EXPECT_TRUE(PostYscyf(s, z, reason).isEmpty());
    EXPECT_FALSE(reason.trimmed().isEmpty());
}

// The receipt or payment type each side lists in the mode of advances,
// swapped by "负单据".
TEST(YscyfConditions, AdvanceTypesBySide)
{
    EXPECT_EQ(YscyfAdvanceType(Side::AR, false), "48");
    EXPECT_EQ(YscyfAdvanceType(Side::AP, false), "49");
    EXPECT_EQ(YscyfAdvanceType(Side::AR, true), "49");
    EXPECT_EQ(YscyfAdvanceType(Side::AP, true), "48");
    EXPECT_EQ(YscyfKindMask(false), 11);
    EXPECT_EQ(YscyfKindMask(true), 0);
}

}  // namespace
