// Entries of invoices settled in cash: the partner-side rows on their
// lines' accounts, the money rows on the settlement style's account on the
// side's one side, a main and a tax entry per invoice line; both sides,
// sales, purchase and outsourcing invoices, red invoices, missing money
// rows or lines; links, switches and marks; the balance of every complete
// settlement.
#include "EntryKit.h"
#include "LedgerRowKit.h"
#include "VoucherKit.h"

#include "support/EntryBalance.h"
#include "vouchers/CashSettleEntries.h"
#include "vouchers/EntryBuilding.h"

using namespace arap;
using namespace arap::test;

namespace {

// Each test seeds a sale with insertCashSale, runs the builder through build and compares compact
// texts of the entries. The accounts seeded here are the ones the expected texts name, so a
// changed code has to be changed in both places.
class CashSettleEntriesTest : public VoucherFixture {
protected:
    CashSettleEntriesTest()
    {
        // Each tuple is a row number, its receivables account and its payables account. Row 31
        // supplies 1122 or 2202 for invoice lines without an account of their own. Rows 11 and 12
        // show up as the sales main and tax accounts, 21 and 22 as the purchase ones, and 13 as
        // the return account.
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"11", "6001", ""}, {"12", "222101", ""}, {"13", "6011", ""}, {"21", "", "1402"}, {"22", "", "222102"},
                 {"31", "1122", "2202"}})
            basicAccount(row, ar, ap);
        // Style 3 has a different account on each side, so an entry built from the wrong side's
        // row shows up as 100203 in place of 100201, or the reverse.
        for (const auto& [style, code, side] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"3", "100201", "AR"}, {"3", "100203", "AP"}})
            conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", style}, {"cExch_Name", "人民币"}, {"cCode", code}, {"cFlag", side}});
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"cInvCCode", "01"}});
        // The revenue account is kept by item class "00": the line's item.
        conn->insertRow("code", {{"ccode", "6011"}, {"ccode_name", "销售退回"}, {"bend", 1}, {"cass_item", "00"}});
    }

    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    // The cancel number is what ties the request to the seeded ledger rows: it comes from the same
    // sale, for example JZ26XS7 for XS7. The 8 is the voucher number that the entries must carry.
    static clsZD request(const CashSale& c)
    {
        clsZD r = entryRequest("XJ", c.number, "8");
        r.cCancelNo = cashCancelNo(c);
        return r;
    }

    // Goes through the general BuildFL, so the choice of builder by the XJ style is tested too.
    // The expectation is not fatal: after a false result the list is still returned and compared.
    clsFLList build(const CashSale& c)
    {
        clsFLList out;
        EXPECT_TRUE(BuildFL(of(QLatin1String(c.side) == QLatin1String("AP") ? Side::AP : Side::AR), request(c), out));
        return out;
    }

    // The true flag asks for the longer text, which ends in the link number such as L0 or L5; the
    // plain entryBrief used for the prepayment below leaves that out.
    static QStringList briefs(const clsFLList& list) { return entryBriefs(list, true); }
};

TEST_F(CashSettleEntriesTest, PartnerRowsMoneyAndTheInvoicesLines)
{
    struct Case {
        const char* name;
        CashSale sale;
        QStringList expected;
    };
    // In the first case the lines are 100 + 17 = 117 and 200 + 34 = 234. Each gross amount is
    // debited and credited on the line's own account, 1122 or the recorded 112208, and so cancels
    // out. The money debit of 351 then equals the credits 100 + 17 + 200 + 34.
    const std::vector<Case> cases = {
        {"two sales lines on receivables: one debit money entry, four credits",
         {.number = "XS1", .lines = {{"100", "17"}, {"200", "34", "112208"}}},
         {"1 1122 D117.00/117.00 q0 r0 AR L0", "2 1122 C117.00/117.00 q0 r0 AR L0", "3 112208 D234.00/234.00 q0 r0 AR L0",
          "4 112208 C234.00/234.00 q0 r0 AR L0", "5 100201 D351.00/351.00 q0 r0 ! AR AP # v L5",
          "6 6001 C100.00/100.00 q2 r0 ! AR AP # tax v L5", "7 222101 C17.00/17.00 q2 r0 ! AR AP # v L5",
          "8 6001 C200.00/200.00 q2 r0 ! AR AP # tax v L5", "9 222101 C34.00/34.00 q2 r0 ! AR AP # v L5"}},
        {"a red invoice: the sales-return account",
         {.type = "27", .number = "XS2", .lines = {{"-100", "-17"}}, .bill = "XB2"},
         {"1 1122 D-117.00/-117.00 q0 r0 AR L0", "2 1122 C-117.00/-117.00 q0 r0 AR L0",
          "3 100201 D-117.00/-117.00 q0 r0 ! AR AP # v L5", "4 6011 C-100.00/-100.00 q2 r0 ! AR AP # tax v L5",
          "5 222101 C-17.00/-17.00 q2 r0 ! AR AP # v L5"}},
        {"the money in the debit column: still a debit, yet no credit amount means return",
         {.number = "XS3", .lines = {{"50", "0"}}, .moneyOtherColumn = true, .bill = "XB3"},
         {"1 1122 D50.00/50.00 q0 r0 AR L0", "2 1122 C50.00/50.00 q0 r0 AR L0", "3 100201 D50.00/50.00 q0 r0 ! AR AP # v L5",
          "4 6011 C50.00/50.00 q2 r0 ! AR AP # tax v L5", "5 222101 C0.00/0.00 q2 r0 ! AR AP # v L5"}},
        {"no money rows: the partner-side entries alone",
         {.number = "XS4", .lines = {{"80", "0"}}, .money = false, .bill = "XB4"},
         {"1 1122 D80.00/80.00 q0 r0 AR L0", "2 1122 C80.00/80.00 q0 r0 AR L0"}},
        {"purchase invoice on payables: the sides reversed",
         {.side = "AP", .type = "01", .number = "CG1", .lines = {{"100", "13"}}, .bill = "FK1"},
         {"1 2202 C113.00/113.00 q0 r0 AP L0", "2 2202 D113.00/113.00 q0 r0 AP L0", "3 100203 C113.00/113.00 q0 r0 ! AR AP # v L5",
          "4 1402 D100.00/100.00 q2 r0 ! AR AP # tax v L5", "5 222102 D13.00/13.00 q2 r0 ! AR AP # v L5"}},
        {"outsourcing invoice: its own lines' accounts",
         {.side = "AP", .type = "11", .number = "WW1", .lines = {{"60", "0", "220209"}}, .bill = "FK2"},
         {"1 220209 C60.00/60.00 q0 r0 AP L0", "2 220209 D60.00/60.00 q0 r0 AP L0", "3 100203 C60.00/60.00 q0 r0 ! AR AP # v L5",
          "4 1402 D60.00/60.00 q2 r0 ! AR AP # tax v L5", "5 222102 D0.00/0.00 q2 r0 ! AR AP # v L5"}},
    };
    // All cases run in one database and nothing is removed between them, so each sale needs its
    // own invoice and bill number. A reused number could bring another case's rows into the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The returned ids are those of the invoice lines, in line order; the link check at the
        // end of the loop relies on that order.
        const std::vector<qint64> lines = insertCashSale(*conn, c.sale);
        const clsFLList out = build(c.sale);
        EXPECT_EQ(briefs(out), c.expected);
        // An empty text means balanced. This also holds without money rows, where the 80.00 debit
        // and credit of the partner side cancel out.
        EXPECT_EQ(entryImbalance(out), QString());
        const bool ap = QLatin1String(c.sale.side) == QLatin1String("AP");
        const QString type = QString::fromUtf8(c.sale.type);
        const QString number = QString::fromUtf8(c.sale.number);
        const QString bill = QString::fromUtf8(c.sale.bill);
        // The first digit of the invoice type picks the table: 27 reads the sales lines, 11 the
        // outsourcing lines, and 01 falls through to the purchase lines.
        const QString lineTable = type.startsWith(u'2') ? QStringLiteral("SaleBillVouchs")
                                : type.startsWith(u'1') ? QStringLiteral("OM_PurBillVouchs")
                                                        : QStringLiteral("PurBillVouchs");
        // Entry lists count from 1, so the loop includes count() itself.
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            SCOPED_TRACE(entryBrief(e).toStdString());
            EXPECT_EQ(e.coutsign + e.cSign + e.cProcNo, QStringLiteral("XJ记8"));
            EXPECT_EQ(e.coutno_id, 8);
            EXPECT_EQ(e.idoc, 1);
            EXPECT_EQ(e.doutdate, QDate(2025, 6, 30)) << "the request's date";
            EXPECT_EQ(e.cProcStyle + e.cCancelNo, QStringLiteral("XJ") + cashCancelNo(c.sale));
            EXPECT_EQ(e.cdept_id + e.cPerson_id, QStringLiteral("01P01"));
            // The partner sits in the field of its own side, and the next check makes sure the
            // other side's field stays empty.
            EXPECT_EQ(ap ? e.csup_id : e.ccus_id, ap ? QStringLiteral("V001") : QStringLiteral("C001"));
            EXPECT_EQ(ap ? e.ccus_id : e.csup_id, QString());
            if (e.iLink == 0) {
                // Partner side: the invoice, its line; the row's memo.
                EXPECT_EQ(e.coutbillsign + e.coutid, type + number);
                EXPECT_EQ(e.cDigest, QStringLiteral("汇兑 O'Neil"));
                EXPECT_EQ(e.csettle, QString());
                EXPECT_EQ(e.cTableName + e.cFieldName, lineTable + (type.startsWith(u'2') ? QStringLiteral("AutoID") : QStringLiteral("ID")));
                EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
                EXPECT_FALSE(e.bvalueedit);
                EXPECT_EQ(e.ccodecontrol, QString::fromUtf8(c.sale.side));
            } else if (e.cTableName == QLatin1String("Ap_CloseBill")) {
                // Money: the bill, keyed by the partner; its note and item.
                EXPECT_EQ(e.coutbillsign + e.coutid, (ap ? QStringLiteral("49") : QStringLiteral("48")) + bill);
                EXPECT_EQ(e.cFieldName + u'/' + e.iBillno_id, (ap ? QStringLiteral("V001/") : QStringLiteral("C001/")) + bill);
                // Two fields are joined here: the note number ZP-1 and the settlement style 3.
                EXPECT_EQ(e.cn_id + e.csettle, QStringLiteral("ZP-13"));
                EXPECT_EQ(e.dt_date, QDate(2025, 6, 20));
                EXPECT_EQ(e.cItem_Class + u'/' + e.citem_id, QStringLiteral("00/J1"));
                EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
                EXPECT_TRUE(e.bPCSedit);
            } else {
                // Invoice lines: marked with the invoice, the money row's
                // memo and style; no user-defined items.
                EXPECT_EQ(e.coutbillsign + e.coutid, type + number);
                EXPECT_EQ(e.cDigest + e.csettle, QStringLiteral("汇兑 O'Neil3"));
                EXPECT_EQ(e.cTableName, lineTable);
                // The comparison is case-sensitive: sales line entries say AutoId, while the
                // partner rows above say AutoID for the same table.
                EXPECT_EQ(e.cFieldName, type.startsWith(u'2') ? QStringLiteral("AutoId") : QStringLiteral("ID"));
                // The item must be unset, which is stricter than the value_or checks above, where
                // unset and empty text look alike.
                EXPECT_EQ(e.cDefine[0], std::nullopt);
                EXPECT_TRUE(e.bPCSedit);
            }
        }
        // Partner rows and line entries link to the invoice's lines in
        // line order, two entries per line each.
        QStringList keys;
        QStringList expectedKeys;
        // Money entries are left out because their iBillno_id holds the bill number, not a line
        // id.
        for (long i = 1; i <= out.count(); ++i)
            if (out.item(i)->cTableName != QLatin1String("Ap_CloseBill")) keys << out.item(i)->iBillno_id;
        // The first pass stands for the debit and credit pair of each line, the second for its
        // main and tax entries. Lines a and b give a a b b a a b b; without money rows only the
        // first half is expected.
        for (int pass = 0; pass < (c.sale.money ? 2 : 1); ++pass)
            for (qint64 id : lines) expectedKeys << QString::number(id) << QString::number(id);
        EXPECT_EQ(keys, expectedKeys);
    }
}

// Items on the line entries by the account's class; a prepayment row of
// the bill (counter the bill) links to the bill without a key; an invoice
// gone leaves the partner and money entries, unbalanced.
TEST_F(CashSettleEntriesTest, ItemsPrepaymentsAndAnInvoiceGone)
{
    CashSale sale{.number = "XS7", .lines = {{"-40", "0"}}, .bill = "XB7"};
    insertCashSale(*conn, sale);
    conn->exec("UPDATE SaleBillVouchs SET cItem_Class = '00', cItemCode = 'X9'");
    // The row shares the sale's cancel number, so the builder picks it up with the rows
    // insertCashSale wrote. Its type and number equal its counter type and number, which marks it
    // as the prepayment.
    insertLedgerRow(*conn, {.proc = "XJ", .cancelNo = "JZ26XS7", .type = "48", .number = "XB7", .credit = "5", .coType = "48",
                            .coNumber = "XB7", .currency = "人民币", .rate = 1, .creditF = "5"});
    const clsFLList out = build(sale);
    // Six entries: the partner pair, the prepayment third, the money fourth, then main and tax.
    // The checks below use these positions, so stop here if the count differs.
    ASSERT_EQ(out.count(), 6);
    const clsFL& prepay = *out.item(3);
    EXPECT_EQ(entryBrief(prepay), QStringLiteral("3 1122 C5.00/5.00 q0 r0 AR"));
    EXPECT_EQ(prepay.cTableName + u'|' + prepay.cFieldName + u'|' + prepay.iBillno_id, QStringLiteral("Ap_CloseBill||"));
    EXPECT_EQ(prepay.coutbillsign + prepay.coutid, QStringLiteral("48XB7"));
    // The return account is kept by item class "00": the line's item; the
    // tax account has no class: the line's own.
    EXPECT_EQ(out.item(5)->cCode + u' ' + out.item(5)->cItem_Class + u'/' + out.item(5)->citem_id, QStringLiteral("6011 00/X9"));
    EXPECT_EQ(out.item(6)->cItem_Class + u'/' + out.item(6)->citem_id, QStringLiteral("00/X9"));

    conn->exec("DELETE FROM SaleBillVouchs");
    clsFLList gone;
    // A false result does not mean an empty list: the entries built before the missing lines were
    // noticed stay in it. The builder is called directly here, without BuildFL around it.
    EXPECT_FALSE(BuildCashSettleFL(*std::make_unique<EntryLookups>(of(Side::AR)), request(sale), gone));
    // The partner pair, the prepayment and the money entry remain; only the main and tax entries
    // depend on the deleted lines for their existence.
    EXPECT_EQ(gone.count(), 4);
    EXPECT_EQ(gone.item(1)->cCode, QStringLiteral("1122")) << "line gone: the partner's account";
}

}  // namespace
