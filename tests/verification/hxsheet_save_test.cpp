// Saving a sheet loaded from the open-document queries, on the database:
// every open amount comes down by exactly its settled amount plus its
// discount, the rest of a line becomes an advance, the invariants of the
// processings hold, and a refused post leaves the sheet as it was.
#include "HxSheetKit.h"
#include "WriteOffPostingKit.h"

#include "platform/session/Messages.h"
#include "platform/suite/SysInfo.h"

using namespace arap;
using namespace arap::test;

namespace {

// Each test writes documents to the database, loads them into a sheet as the two open-document
// queries return them, edits the sheet and saves it. Results are then read back by loading again
// or from single balances. opens() and expected() build their keys the same way, so a sheet before
// saving can be compared directly with one loaded afterwards.
class HxSheetSave : public WriteOffPostingFixture {
protected:
    HxSheet load(Side side, const QString& type, const QString& partner, int mode)
    {
        return load(session(side), type, partner, mode);
    }
    // The side comes from the session, so the sheet and both queries cannot disagree about it. The
    // settlement query filters on partner and type, while the bill query filters on the partner
    // alone and gets the type only through cRPFlag on the engine object.
    HxSheet load(const Session& s, const QString& type, const QString& partner, int mode)
    {
        const Side side = s.side;
        HxSheet sheet;
        sheet.side = side;
        sheet.bSameHx = true;
        sheet.CancelMode = mode;
        sheet.cRPFlag = type;
        sheet.cDwCode = partner;
        sheet.dHxDate = hxDate();
        cLsCancel e;
        e.cRPFlag = type;
        sheet.loadSettle(e.getCloseRst(s, QStringLiteral("iID, cVouchType, cVouchID, ID, cDwCode, dVouchDate, cExch_Name, "
                                                         "iExchRate, iType, bPrePay, iRAmount_f"),
                                       ReferFilter::equal(QStringLiteral("cDwCode"), partner)
                                           .andEqual(QStringLiteral("cVouchType"), type)
                                           .andAtLeast(QStringLiteral("iRAmount_f"), 1),
                                       QString()));
        sheet.loadBills(s, e.getCancelRst(s, ReferFilter::equal(QStringLiteral("cDwCode"), partner), QString()));
        return sheet;
    }

    // Compares the number only, not the type, so two documents sharing a number would give the
    // first. A missing number throws, which fails the test instead of handing a wrong index to an
    // edit.
    static int rowOf(const HxSheet& s, const QString& number)
    {
        for (size_t i = 0; i < s.bills.rows.size(); ++i)
            if (s.bills.rows[i].cell("cVouchID") == number) return int(i);
        throw std::runtime_error(number.toStdString());
    }

    // Open amounts by "type number ID".
    static QMap<QString, Money> opens(const HxGrid& g)
    {
        // The ID is part of the key because lines of one receipt share type and number; without it
        // a later line would overwrite an earlier one in the map.
        QMap<QString, Money> out;
        for (const HxRow& r : g.rows)
            out.insert(r.cell("cVouchType") + " " + r.cell("cVouchID") + " " + r.cell("ID"), HxSheet::amountOf(r, "iRAmount_f"));
        return out;
    }

    // What each row should leave open once the sheet is saved.
    static QMap<QString, Money> expected(const HxGrid& g, bool bills)
    {
        // Must be called before saving, while the cells still hold the amounts about to be posted.
        // A bill of 250 settled by 95 with a discount of 5 gives 250 - 95 - 5 = 150.
        QMap<QString, Money> out;
        for (const HxRow& r : g.rows) {
            Money left = HxSheet::amountOf(r, "iRAmount_f") - HxSheet::amountOf(r, "iSettle");
            // A discount counts only beside a settled amount: a bill with a discount but 0 settled
            // is expected to stay open in full.
            if (bills && !HxSheet::amountOf(r, "iSettle").isZero()) left -= HxSheet::amountOf(r, "iZk");
            // Rows with nothing left are dropped, since the reloaded sheet is expected to list
            // open documents only.
            if (left > Money()) out.insert(r.cell("cVouchType") + " " + r.cell("cVouchID") + " " + r.cell("ID"), left);
        }
        return out;
    }
};

TEST_F(HxSheetSave, ASavedSheetLowersEveryOpenAmountByItsSettledAmountAndDiscount)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString b = otherDoc(Side::AR, "R0", "C001", "250", true);
    const QString c = otherDoc(Side::AR, "R0", "C001", "80", true);
    const auto [xs, lines] = salesInvoice({80, 40});
    closeBill(Side::AR, "48", "C001", {{0, "150"}});
    // Two lines on one receipt give two settlement rows, so the two receipts load as three rows
    // with a total of 300.
    closeBill(Side::AR, "48", "C001", {{0, "120"}, {0, "30"}});
    // A document of another partner, which the load for C001 has to leave out.
    otherDoc(Side::AR, "R0", "C002", "70", true);

    HxSheet s = load(Side::AR, "48", "C001", 1);
    ASSERT_EQ(s.settle.rows.size(), 3u);
    // Three R0 documents and the invoice, whose lines of 80 and 40 appear as a single row.
    ASSERT_EQ(s.bills.rows.size(), 4u);
    ASSERT_TRUE(s.PresetSettle().accepted);
    EXPECT_EQ(s.settle.totals.cell("iSettle"), "300.00");
    // 100 in full; 250 settled by 95 with a discount of 5; the invoice by
    // what is left of the total with a discount of 1.
    ASSERT_TRUE(s.toggleBill(rowOf(s, a)).accepted);
    ASSERT_TRUE(s.editBill(rowOf(s, b), "iSettle", "95").accepted);
    ASSERT_TRUE(s.editBill(rowOf(s, b), "iZk", "5").accepted);
    // 300 - 100 - 95 = 105 uses up the settlement total exactly, so the next edit is refused even
    // for 0.01.
    ASSERT_TRUE(s.editBill(rowOf(s, xs), "iSettle", "105").accepted);
    EXPECT_EQ(s.editBill(rowOf(s, c), "iSettle", "0.01").text, hx::kSettleShort);
    // Still accepted with the total used up, because a discount does not draw on the settlement
    // total.
    ASSERT_TRUE(s.editBill(rowOf(s, xs), "iZk", "1").accepted);
    EXPECT_EQ(billCells(s, HxSheet::kTotalsRow), "300.00/6.00/");

    // Both maps are taken before the save. The invoice should keep 120 - 105 - 1 = 14, and the map
    // of lines is empty because all three are settled in full.
    const QMap<QString, Money> billsLeft = expected(s.bills, true);
    const QMap<QString, Money> linesLeft = expected(s.settle, false);
    const HxSaved saved = s.SaveWriteOff(session());
    ASSERT_TRUE(saved.posted) << saved.text;
    ASSERT_TRUE(saved.batch);
    // One close for each settlement line, not one for each receipt.
    EXPECT_EQ(saved.batch->oCloses->count(), 3);

    const HxSheet after = load(Side::AR, "48", "C001", 1);
    EXPECT_EQ(opens(after.bills), billsLeft);
    EXPECT_EQ(opens(after.settle), linesLeft);
    EXPECT_EQ(openOf("R0" + a), Money());
    EXPECT_EQ(openOf("R0" + b), money("150"));
    EXPECT_EQ(openOf("R0" + c), money("80"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Payment terms of 5 % within 30 days and 2 % within 120: the discount
// cells of each bill on the write-off date, the toggles that settle the
// balance less its discount, and the documents closed by both.
TEST_F(HxSheetSave, CashDiscountByPaymentTermsClosesTheDocuments)
{
    conn->insertRow("PayCondition", {{"cPayCode", "01"}, {"cPayName", "5/30,2/120"}, {"iPayFaDays1", 30}, {"iPayFaRate1", 5.0},
                                     {"iPayFaDays2", 120}, {"iPayFaRate2", 2.0}});
    const QString early = otherDoc(Side::AR, "R0", "C001", "1000", true, day(6, 20));
    const QString late = otherDoc(Side::AR, "R0", "C001", "333.33", true, day(3, 10));
    const QString none = otherDoc(Side::AR, "R0", "C001", "50", true, day(6, 1));
    // The third document gets no payment code, so its rate stays 0 whatever its date.
    conn->exec("UPDATE Ap_Vouch SET cPayCode = '01' WHERE cLink IN (?, ?)", {"R0" + early, "R0" + late});
    closeBill(Side::AR, "48", "C001", {{0, "2000"}});

    Session ses = session();
    // The session shares this object, so changing the option through info later affects the next
    // load without building a new session.
    auto info = std::make_shared<SysInfo>();
    info->setSysID(QStringLiteral("AR"));
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("True"));
    ses.sysInfo = info;
    HxSheet s = load(ses, "48", "C001", 0);
    const auto row = [&](const QString& n) -> HxRow& { return s.bills.rows[size_t(rowOf(s, n))]; };
    EXPECT_EQ(row(early).cell("iZkRate"), "5");
    EXPECT_EQ(row(early).cell("iCanZk"), "50.00");
    EXPECT_EQ(row(late).cell("iZkRate"), "2");
    // 2 % of 333.33 is 6.6666, rounded to 6.67; the toggle then settles 333.33 - 6.67 = 326.66.
    EXPECT_EQ(row(late).cell("iCanZk"), "6.67");
    EXPECT_EQ(row(none).cell("iZkRate"), "0");
    EXPECT_EQ(row(none).cell("iCanZk"), "0.00");
    // Without the option no discount is offered.
    info->setOption(QStringLiteral("DispCurAgio"), QStringLiteral("False"));
    // This loads a separate sheet; s keeps the discounts it was loaded with and is the one saved
    // below.
    EXPECT_EQ(load(ses, "48", "C001", 0).bills.rows[size_t(rowOf(s, early))].cell("iZkRate"), "0");

    ASSERT_TRUE(s.PresetSettle().accepted);
    for (const QString& n : {early, late, none}) ASSERT_TRUE(s.toggleBill(rowOf(s, n)).accepted);
    EXPECT_EQ(billCells(s, rowOf(s, early)), "950.00/50.00/");
    EXPECT_EQ(billCells(s, rowOf(s, late)), "326.66/6.67/");
    EXPECT_EQ(billCells(s, rowOf(s, none)), "50.00/0.00/");
    // The bills take 950 + 326.66 + 50 = 1,326.66 of 2,000, so the check asks about the rest.
    // Passing true to the save answers that question.
    EXPECT_EQ(s.CheckBeforeSave().kind, HxCheck::Ask);
    const HxSaved saved = s.SaveWriteOff(ses, true);
    ASSERT_TRUE(saved.posted) << saved.text;
    for (const QString& n : {early, late, none}) EXPECT_EQ(openOf("R0" + n), Money()) << n;
    // The receipt's rest is an advance of 2,000 - 1,326.66.
    EXPECT_EQ(saved.batch->oCloses->item(1)->ipreamount_f, money("673.34"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

TEST_F(HxSheetSave, OneDocumentOnPayablesTurnsTheRestIntoAnAdvance)
{
    const QString p = otherDoc(Side::AP, "P0", "V001", "180", false);
    const GeneratedBill fk = closeBill(Side::AP, "49", "V001", {{0, "250"}});

    HxSheet s = load(Side::AP, "49", "V001", 0);
    ASSERT_EQ(s.settle.rows.size(), 1u);
    ASSERT_EQ(s.bills.rows.size(), 1u);
    ASSERT_TRUE(s.PresetSettle().accepted);
    // The bill of 180 is smaller than the total of 250, so allocation settles it in full and
    // leaves 70.
    ASSERT_TRUE(s.Allocate().accepted);
    EXPECT_EQ(billCells(s, 0), "180.00/0.00/");

    // Not answered Yes: nothing posted.
    const QString before = snapshot();
    const HxSaved asked = s.SaveWriteOff(session(Side::AP));
    EXPECT_TRUE(asked.ask);
    EXPECT_EQ(asked.text, QStringLiteral("是否将剩余金额作为预付款处理"));
    EXPECT_EQ(snapshot(), before);

    // The unanswered save left the sheet usable, so the same sheet is saved again, now with the
    // answer given.
    const HxSaved saved = s.SaveWriteOff(session(Side::AP), true);
    ASSERT_TRUE(saved.posted) << saved.text;
    EXPECT_EQ(saved.batch->oCloses->item(1)->ipreamount_f, money("70"));
    EXPECT_EQ(openOf("P0" + p), Money());
    // The line is written off by 180; its rest of 70 is a new advance line.
    EXPECT_EQ(lineOpen(fk.firstLineId), Money());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ? AND iType = 1 AND iRAmt_f = ?",
                    {fk.iID, money("70").toVariant()}),
              1);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AP);
}

// The sheet is loaded and filled first, then the document is reduced behind its back, so the post
// meets a balance lower than the one the sheet shows.
TEST_F(HxSheetSave, ARefusedPostLeavesTheSheetAsTheUserLeftIt)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    const GeneratedBill other = closeBill(Side::AR, "48", "C001", {{0, "60"}});
    HxSheet s = load(Side::AR, "48", "C001", 1);
    ASSERT_EQ(s.settle.rows.size(), 2u);
    // Only the first receipt is used now.
    ASSERT_TRUE(s.editSettle(1, "iSettle", "").accepted);
    ASSERT_TRUE(s.editSettle(0, "iSettle", "100").accepted);
    ASSERT_TRUE(s.toggleBill(rowOf(s, a)).accepted);

    // Meanwhile someone else writes the document off by 60.
    cLsCancel e = engine();
    // Uses the second receipt, so only the document is contested: 40 of it stays open while the
    // sheet still settles 100.
    bill(*line(e, "48", other, "C001", "60"), "R0", a, "60");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;

    // Copies, not references: the sheet itself goes through the save and could not serve as its
    // own reference.
    const HxGrid settleBefore = s.settle;
    const HxGrid billsBefore = s.bills;
    const HxSaved saved = s.SaveWriteOff(session());
    EXPECT_FALSE(saved.posted);
    EXPECT_FALSE(saved.text.isEmpty());
    EXPECT_EQ(saved.flags, mb::Critical);
    // 100 - 60 = 40: only the other write-off counts, and the refused one took nothing.
    EXPECT_EQ(docOpen("R0" + a), money("40"));
    for (size_t i = 0; i < s.bills.rows.size(); ++i)
        EXPECT_EQ(billCells(s, int(i)), QString(billsBefore.rows[i].cell("iSettle") + "/" + billsBefore.rows[i].cell("iZk") + "/" +
                                               billsBefore.rows[i].cell("iSettleMid")));
    EXPECT_EQ(s.settle.rows[0].cell("iSettle"), settleBefore.rows[0].cell("iSettle"));
    EXPECT_EQ(s.settle.totals.cell("iSettle"), "100.00");
    EXPECT_EQ(lineOpen(sk.firstLineId), money("100"));
    EXPECT_EQ(broken(), QString());
}

}  // namespace

namespace {

// A rate typed on a foreign line prices the line's local amounts.
TEST_F(HxSheetSave, ATypedRateIsTheLinesRateWhenPairing)
{
    // Document and receipt both carry a rate of 6, so any 6.5 found below can only come from the
    // rate typed on the line.
    otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10), QStringLiteral("美元"), 6);
    closeBill(Side::AR, "48", "C001", {{0, "100"}}, day(3, 10), QStringLiteral("美元"), 6);
    HxSheet s = load(Side::AR, "48", "C001", 1);
    ASSERT_EQ(s.settle.rows.size(), 1u);
    ASSERT_TRUE(s.PresetSettle().accepted);
    EXPECT_EQ(s.editSettle(0, "iExchRate", "0").text, hx::kBadRate);
    ASSERT_TRUE(s.editSettle(0, "iExchRate", "6.5").accepted);
    ASSERT_TRUE(s.editBill(0, "iSettle", "99").accepted);
    ASSERT_TRUE(s.editBill(0, "iZk", "1").accepted);
    // Only builds the closes from the sheet, so the amounts can be checked without a save.
    const auto e = s.BuildCloses(session());
    const auto c = e->oCloses->item(1);
    EXPECT_EQ(c->iExchRate, 6.5);
    // 99 x 6.5 = 643.5; at the original rate of 6 it would be 594.
    EXPECT_EQ(c->iJsdHxAmount, money("643.5"));
    const auto v = c->vouchs().item(1);
    EXPECT_EQ(v->iCancelAmount, money("643.5"));
    EXPECT_EQ(v->iDisAmount, money("6.5"));
    // The paired document takes the line's rate as well, not the 6 it was entered with.
    EXPECT_EQ(v->iExchRate, 6.5);
}

}  // namespace
