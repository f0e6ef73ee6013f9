// Saving the sheet without a database: the checks of the totals and the
// pairing of settlement lines with bill rows into a write-off batch, in the
// local currency and through the middle currency.
#include "HxSheetKit.h"

#include "platform/session/Messages.h"

using namespace arap;
using namespace arap::test;

namespace {

// The pairings of a batch as "line: bill amount/local discount/local".
QStringList pairings(const cLsCancel& e)
{
    // The list follows the order of the lines in the batch and, within a line, of its bills, so
    // the expected lists below also fix the order of pairing.
    QStringList out;
    for (const auto& c : *e.oCloses)
        for (const auto& v : c->vouchs())
            out << QStringLiteral("%1: %2 %3/%4 %5/%6")
                       .arg(c->cJSDNum, v->cVouchCode, v->iCancelAmount_f.toString(), v->iCancelAmount.toString(),
                            v->iDisAmount_f.toString(), v->iDisAmount.toString());
    return out;
}

// Writes the cells straight into the row, past the rules of editBill. Neither iSettleMid nor the
// totals follow, so totals() has to run before CheckBeforeSave. Called without a discount, it
// overwrites iZk with an empty text.
void settleBill(HxSheet& s, int row, const char* settled, const char* discount = "")
{
    s.bills.rows[size_t(row)].setCell("iSettle", settled);
    s.bills.rows[size_t(row)].setCell("iZk", discount);
}

// CheckBeforeSave decides from the totals rows (ChecksBeforeSaving runs it on grids without rows),
// so cells written directly count there only after this summing.
void totals(HxSheet& s)
{
    for (const char* c : {"iSettle", "iSettleMid"}) s.sumColumn(HxGridKind::Settle, c);
    for (const char* c : {"iSettle", "iSettleMid", "iZk"}) s.sumColumn(HxGridKind::Bill, c);
}

TEST(HxPairing, OneLineAgainstTwoBills)
{
    HxSheet s = sameSheet({settleLine(1, "100")}, {billRow(1, "60"), billRow(2, "40")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.Allocate().accepted);
    ASSERT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
    const auto e = s.BuildCloses(bareSession());
    ASSERT_EQ(e->oCloses->count(), 1);
    const auto c = e->oCloses->item(QStringLiteral("48SK11"));
    // Stops the test when the key finds nothing, because the lines below dereference c.
    ASSERT_TRUE(c);
    EXPECT_EQ(c->iJsdHxAmount_f, amt("100"));
    EXPECT_EQ(c->ipreamount_f, Money());
    EXPECT_EQ(c->ID, 1);
    EXPECT_EQ(c->dJSDDate, QDate(2025, 6, 1));
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 60.00/60.00 0.00/0.00", "SK1: B2 40.00/40.00 0.00/0.00"}));
    EXPECT_EQ(e->dHxDate, s.dHxDate);
    // A pairing is found by the bill row's cVouchType, cVouchID, cInvCode and ID run together
    // without separators.
    EXPECT_TRUE(c->vouchs().item(QStringLiteral("R0B11")));
}

TEST(HxPairing, TwoLinesAgainstOneBillCarryTheDiscountOnTheFirstPairingOnly)
{
    HxSheet s = sameSheet({settleLine(1, "50"), settleLine(2, "50")}, {billRow(1, "102")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    // The lines are settled first, as the bills may not take more than the settlement total, here
    // 50 + 50 = 100. With the discount of 2 the bill then uses its balance of 102 exactly.
    ASSERT_TRUE(s.editBill(0, "iSettle", "100").accepted);
    ASSERT_TRUE(s.editBill(0, "iZk", "2").accepted);
    ASSERT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
    const auto e = s.BuildCloses(bareSession());
    ASSERT_EQ(e->oCloses->count(), 2);
    // The bill's 100 is split 50 and 50, but its discount of 2 is not: it goes whole to SK1, so
    // adding up the pairings counts it once.
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 50.00/50.00 2.00/2.00", "SK2: B1 50.00/50.00 0.00/0.00"}));
}

TEST(HxPairing, ModeZeroAsksAndTheRestBecomesAnAdvance)
{
    HxSheet s = sameSheet({settleLine(1, "100")}, {billRow(1, "80")}, 0);
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    // Settles the bill's whole balance of 80 and leaves 20 of the line's 100 open. In mode 0 that
    // shortfall leads to a question instead of a refusal.
    ASSERT_TRUE(s.toggleBill(0).accepted);
    const HxCheck check = s.CheckBeforeSave();
    EXPECT_EQ(check.kind, HxCheck::Ask);
    EXPECT_EQ(check.text, QStringLiteral("是否将剩余金额作为预收款处理"));
    EXPECT_EQ(check.flags, 36);
    // Switching the side changes the wording of the question; the amounts stay as they are.
    s.side = Side::AP;
    EXPECT_EQ(s.CheckBeforeSave().text, QStringLiteral("是否将剩余金额作为预付款处理"));
    // Asked and not answered Yes: nothing is built.
    const HxSaved asked = s.SaveWriteOff(bareSession(Side::AP));
    EXPECT_TRUE(asked.ask);
    EXPECT_FALSE(asked.posted);
    EXPECT_FALSE(asked.batch);

    // BuildCloses neither checks nor asks, so calling it directly gives the batch that a Yes would
    // lead to: 80 written off and 100 - 80 = 20 as the advance, in both currencies.
    const auto e = s.BuildCloses(bareSession());
    // A number passed to item() is a position counted from 1, while a text is looked up as a key.
    const auto c = e->oCloses->item(1);
    EXPECT_EQ(c->iJsdHxAmount_f, amt("80"));
    EXPECT_EQ(c->iJsdHxAmount, amt("80"));
    EXPECT_EQ(c->ipreamount_f, amt("20"));
    EXPECT_EQ(c->ipreamount, amt("20"));
}

TEST(HxPairing, ALineFindingNothingLeftIsLeftOut)
{
    HxSheet s = sameSheet({settleLine(1, "100"), settleLine(2, "10")}, {billRow(1, "100")}, 0);
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.Allocate().accepted);
    // The lines total 110 against 100 of bills, and mode 0 asks about the difference of 10.
    EXPECT_EQ(s.CheckBeforeSave().kind, HxCheck::Ask);
    const auto e = s.BuildCloses(bareSession());
    // SK1 uses up the bill, so SK2 gets no entry at all: its 10 is neither written off nor turned
    // into an advance.
    ASSERT_EQ(e->oCloses->count(), 1);
    EXPECT_EQ(e->oCloses->item(1)->cJSDNum, "SK1");
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 100.00/100.00 0.00/0.00"}));
}

TEST(HxPairing, RowsSettlingNothingAreNeverPaired)
{
    HxSheet s = sameSheet({settleLine(1, "100"), settleLine(2, "0")}, {billRow(1, "50"), billRow(2, "50"), billRow(3, "50")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    settleBill(s, 0, "50.00");
    settleBill(s, 1, "", "5.00");  // a discount but nothing settled
    settleBill(s, 2, "50.00");
    // Brings the settled total to 50 + 50 = 100, equal to the lines, which the check below needs
    // for Go.
    totals(s);
    ASSERT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
    const auto e = s.BuildCloses(bareSession());
    ASSERT_EQ(e->oCloses->count(), 1);
    // B2 is passed over because it settles nothing, and its discount of 5.00 stays out of the
    // batch with it.
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 50.00/50.00 0.00/0.00", "SK1: B3 50.00/50.00 0.00/0.00"}));
}

TEST(HxPairing, LocalAmountsAtTheLineRate)
{
    // Local amounts of 人民币 at any rate stay the amounts.
    HxSheet s = sameSheet({settleLine(1, "90", "人民币", "0")}, {billRow(1, "100")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.editBill(0, "iSettle", "90").accepted);
    ASSERT_TRUE(s.editBill(0, "iZk", "3").accepted);
    const auto e = s.BuildCloses(bareSession());
    const auto c = e->oCloses->item(1);
    EXPECT_EQ(c->iExchRate, 1.0) << "a rate of 0 counts as 1";
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 90.00/90.00 3.00/3.00"}));
}

// With lineLevel on, a row of cVouchType 60 is identified by the GUID in its ID cell. The pairing
// then carries iInvID 0 and an empty cInvCode, although the row itself has I001.
TEST(HxPairing, ContractRowsByLineArePairedByTheirBalanceRow)
{
    HxSheet s = sameSheet({settleLine(1, "100")}, {billRow(1, "60"), billRow(2, "40")});
    s.lineLevel = true;
    for (HxRow& r : s.bills.rows) {
        r.setCell("cVouchType", "60");
        r.setCell("cVouchID", "HT01");
        r.setCell("cInvCode", "I001");
    }
    s.bills.rows[0].setCell("ID", "{A-1}");
    s.bills.rows[1].setCell("ID", "{A-2}");
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.Allocate().accepted);
    const auto e = s.BuildCloses(bareSession());
    const auto c = e->oCloses->item(1);
    ASSERT_EQ(c->vouchCount(), 2);
    for (long k = 1; k <= 2; ++k) {
        const auto v = c->vouchs().item(k);
        EXPECT_EQ(v->iInvID, 0);
        EXPECT_EQ(v->cInvCode, "");
        EXPECT_EQ(v->GUID.toString(), k == 1 ? "{A-1}" : "{A-2}");
    }
    // Documents of other kinds keep their ids.
    s.lineLevel = false;
    // The rows keep cVouchType 60; with lineLevel off, the number in the ID cell goes to iInvID.
    // The settled amounts are still in the sheet, so it can be built again without a new
    // allocation.
    s.bills.rows[0].setCell("ID", "17");
    s.bills.rows[1].setCell("ID", "18");
    const auto byDoc = s.BuildCloses(bareSession());
    EXPECT_EQ(byDoc->oCloses->item(1)->vouchs().item(1)->iInvID, 17);
}

TEST(HxPairing, ChecksBeforeSaving)
{
    struct Case {
        const char* name;
        bool same;
        // Matters for sheets in one currency; midSheet does not receive it.
        int mode;
        const char* lines;
        const char* bills;
        // Used by the middle currency sheets. Its sign does not count: -1 lets 101 pass against
        // 100. The limit itself is included and works both ways, so 99 passes at 1 too, while
        // 101.01 differs by 1.01 and is refused.
        const char* tolerance;
        HxCheck::Kind want;
        QString text;
    };
    const Case cases[] = {
        {"nothing settled", true, 1, "100", "", "0", HxCheck::Refuse, hx::kNothingSettled},
        {"from the conditions, equal", true, 1, "100", "100", "0", HxCheck::Go, ""},
        {"from the conditions, bills short", true, 1, "100", "99.99", "0", HxCheck::Refuse, hx::kTotalsDiffer},
        {"one document, bills short", true, 0, "100", "99.99", "0", HxCheck::Ask, hx::restAsAdvanceQuestion(Side::AR)},
        {"one document, bills above", true, 0, "100", "100.01", "0", HxCheck::Refuse, hx::kTotalsDiffer},
        {"middle, within the tolerance", false, 0, "100", "101", "-1", HxCheck::Go, ""},
        {"middle, beyond it", false, 0, "100", "101.01", "1", HxCheck::Refuse, hx::kTotalsDiffer},
        {"middle, below within it", false, 0, "100", "99", "1", HxCheck::Go, ""},
        {"middle, no tolerance", false, 0, "100", "99.99", "0", HxCheck::Refuse, hx::kTotalsDiffer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The grids stay without rows, since the check reads nothing but the totals set below.
        HxSheet s = c.same ? sameSheet({}, {}, c.mode) : midSheet({}, {}, c.tolerance);
        const QString column = c.same ? "iSettle" : "iSettleMid";
        s.settle.totals.setCell(column, c.lines);
        s.bills.totals.setCell(column, c.bills);
        const HxCheck check = s.CheckBeforeSave();
        EXPECT_EQ(check.kind, c.want);
        EXPECT_EQ(check.text, c.text);
        EXPECT_EQ(check.flags, c.want == HxCheck::Ask ? 36 : c.want == HxCheck::Refuse ? 16 : 0);
    }
    // An unreadable total refuses with its description.
    HxSheet s = sameSheet({}, {});
    // The text that is no number must come back as a refusal and not escape from the check as an
    // exception.
    s.bills.totals.setCell("iSettle", "abc");
    EXPECT_EQ(s.CheckBeforeSave().kind, HxCheck::Refuse);
    EXPECT_EQ(s.CheckBeforeSave().flags, 16);
    // A refused check posts nothing.
    const HxSaved saved = s.SaveWriteOff(bareSession());
    // SaveWriteOff runs the check itself; posted and ask both being false tells a refusal from an
    // open question.
    EXPECT_FALSE(saved.posted);
    EXPECT_FALSE(saved.ask);
    EXPECT_FALSE(saved.batch);
}

// Through the middle currency: 人民币 lines against 欧元 and 人民币 bills.
TEST(HxPairing, MiddleCurrencyLinesStopWhenUsedUpAndTheNextGoesOn)
{
    // At 2 人民币 to the 美元 the lines are worth 50 + 100 美元. The bills match them: 80 欧元 make 100 美元
    // and 100 人民币 make 50.
    HxSheet s = midSheet({settleLine(1, "100"), settleLine(2, "200")}, {billRow(1, "80", 0, "欧元"), billRow(2, "100")});
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.AllocateMid().accepted);
    EXPECT_EQ(billCells(s, 0), "80.00/0.00/100.00");
    EXPECT_EQ(billCells(s, 1), "100.00/0.00/50.00");
    ASSERT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
    const auto e = s.BuildClosesMid(bareSession());
    // Line 1 (50 美元) takes 40 欧元 of the first bill; line 2 the other
    // 40 欧元 (local at the bill currency's rate 2.5) and the 人民币 bill
    // at the line's rate.
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 40.00/100.00 0.00/0.00", "SK2: B1 40.00/100.00 0.00/0.00",
                                         "SK2: B2 100.00/100.00 0.00/0.00"}));
    EXPECT_EQ(e->oCloses->item(1)->iJsdHxAmount_f, amt("100"));
    EXPECT_EQ(e->oCloses->item(2)->iJsdHxAmount_f, amt("200"));
    EXPECT_EQ(e->oCloses->item(2)->ipreamount_f, Money());
    // Where bill and line differ in currency, the pairing carries the rate of the bill's currency,
    // not that of the line: 40 欧元 at 2.5 give the 100 local.
    EXPECT_EQ(e->oCloses->item(1)->vouchs().item(1)->iExchRate, 2.5);
}

TEST(HxPairing, TheLastMiddleLineTakesARestWithinTheTolerance)
{
    // Lines of 50 and 50.50 美元 (100 and 101 人民币) against 48 欧元 (60
    // 美元) and 82 人民币 (41 美元): the last line is short by 0.50.
    for (const bool tolerant : {true, false}) {
        SCOPED_TRACE(tolerant);
        HxSheet s = midSheet({settleLine(1, "100"), settleLine(2, "101")}, {billRow(1, "48", 0, "欧元"), billRow(2, "82")},
                             tolerant ? "1" : "0");
        ASSERT_TRUE(s.SelectAllSettle().accepted);
        ASSERT_TRUE(s.toggleBill(0).accepted);
        // Written directly to put the bills 0.50 above the lines; the 41.00 美元 must be set
        // separately.
        settleBill(s, 1, "82.00");
        s.bills.rows[1].setCell("iSettleMid", "41.00");
        totals(s);
        // The 130.00 adds 48 欧元 to 82 人民币 and compares with nothing; the check goes by the 101.00
        // 美元, against 100.50 of the lines.
        EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "130.00//101.00");
        EXPECT_EQ(s.CheckBeforeSave().kind, tolerant ? HxCheck::Go : HxCheck::Refuse);
        // Built even where the check refuses, to show the tolerance at work in the pairing. SK2
        // has 50.50 美元, spends 10 on 8 欧元 and keeps 40.50, which is 81 人民币 of the 82.
        const auto e = s.BuildClosesMid(bareSession());
        // The last line takes the whole rest of the bill within the
        // tolerance; without it the line stops when used up.
        EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 40.00/100.00 0.00/0.00", "SK2: B1 8.00/20.00 0.00/0.00",
                                             tolerant ? "SK2: B2 82.00/82.00 0.00/0.00" : "SK2: B2 81.00/81.00 0.00/0.00"}));
    }
    // A last line that finds every bill used up is left out.
    HxSheet s = midSheet({settleLine(1, "100"), settleLine(2, "1")}, {billRow(1, "100")}, "1");
    ASSERT_TRUE(s.SelectAllSettle().accepted);
    ASSERT_TRUE(s.AllocateMid().accepted);
    settleBill(s, 0, "100.00");
    s.bills.rows[0].setCell("iSettleMid", "50.00");
    totals(s);
    // The lines are worth 50.50 美元 and the bill 50.00, so the 0.50 left over lies within the
    // tolerance of 1.
    ASSERT_EQ(s.CheckBeforeSave().kind, HxCheck::Go);
    const auto e = s.BuildClosesMid(bareSession());
    ASSERT_EQ(e->oCloses->count(), 1);
    EXPECT_EQ(pairings(*e), QStringList({"SK1: B1 100.00/100.00 0.00/0.00"}));
}

}  // namespace
