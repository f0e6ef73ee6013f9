// Entries of write-offs over the rows the write-off engine posts, on both
// sides: the discount and difference entries first on the basic accounts,
// every other row on the account of its counter document (invoice line,
// other document, receipt or payment line, contract balance), the edit
// switches, headers, links and partner; a source that is gone; the
// balance of every write-off of the fixtures.
#include "ProcessingEntryKit.h"

using namespace arap;
using namespace arap::test;

namespace {

class WriteOffEntriesTest : public ProcessingEntryFixture {
protected:
    // The settlement bill's type and its counter document's type of a side:
    // receipts settle receivables, payments payables.
    static const char* billType(Side side) { return side == Side::AP ? "49" : "48"; }
};

// A cash discount: its entry comes first, on basic account "01" of the
// side, free; the pair's other row and the settled invoice's row go to the
// account the invoice line was booked with, bound; the settlement line to
// the partner's account. Both sides, each balanced.
TEST_F(WriteOffEntriesTest, ADiscountComesFirstAndThePairGoesToTheSettledDocument)
{
    struct Case {
        Side side;
        QStringList expected;
    };
    const Case cases[] = {
        {Side::AR,
         {"1 660301 D5.00/5.00 q0.047619 r0 ! AR AP # v L7 26 c:C001", "2 112209 C100.00/100.00 q0.952381 r0 AR L0 26 c:C001",
          "3 112209 C5.00/5.00 q0.047619 r0 AR L0 26 c:C001", "4 1122 C-100.00/-100.00 q0 r0 AR L0 48 c:C001"}},
        {Side::AP,
         {"1 660311 C5.00/5.00 q0.047619 r0 ! AR AP # v L7 01 s:V001", "2 220209 D100.00/100.00 q0.952381 r0 AP L0 01 s:V001",
          "3 220209 D5.00/5.00 q0.047619 r0 AP L0 01 s:V001", "4 2202 D-100.00/-100.00 q0 r0 AP L0 49 s:V001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sideText(c.side).toStdString());
        const bool ap = c.side == Side::AP;
        const auto [invoice, lines] = ap ? purchaseInvoice({105}) : salesInvoice({105});
        conn->exec(ap ? "UPDATE PurBillVouchs SET cDebitHead = '220209' WHERE ID = ?"
                      : "UPDATE SaleBillVouchs SET cIncomeSub = '112209' WHERE AutoID = ?",
                   {lines[0]});
        const GeneratedBill bill = closeBill(c.side, billType(c.side), partnerOf(c.side), {{0, "100"}});
        cLsCancel e = hxEngine();
        auto v = hxBill(*hxLine(e, billType(c.side), bill, partnerOf(c.side), "100"), ap ? "01" : "26", invoice, "100",
                        lines[0], "I001");
        v->iDisAmount = v->iDisAmount_f = money("5");
        const QString no = writeOff(c.side, e);
        const clsZD r = processing("9P", no);
        const clsFLList out = build(c.side, r);
        EXPECT_EQ(briefs(out, true), c.expected);
        EXPECT_EQ(entryImbalance(out), QString());

        // Headers, settlement facts and links of every entry.
        const RecordSet rows = conn->query("SELECT Auto_ID, cCoVouchID, dVouchDate, cDigest, iBVid, iCoClosesID, cSSCode FROM "
                                           "Ap_Detail WHERE cCancelNo = ? AND cFlag = ? ORDER BY iFlag DESC, Auto_ID",
                                           {no, sideText(c.side)});
        ASSERT_EQ(rows.recordCount(), out.count());
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& en = *out.item(i);
            const int k = int(i) - 1;
            SCOPED_TRACE(entryBrief(en).toStdString());
            EXPECT_EQ(en.coutsign, QStringLiteral("HX"));
            EXPECT_EQ(en.coutno_id, 3);
            EXPECT_EQ(en.idoc, 1);
            EXPECT_EQ(en.cSign, QStringLiteral("记"));
            EXPECT_EQ(en.coutid, rows.at(k, "cCoVouchID").toString());
            EXPECT_EQ(en.doutdate, rows.at(k, "dVouchDate").toDate());
            EXPECT_EQ(en.dt_date, en.doutdate);
            EXPECT_EQ(en.cDigest, rows.at(k, "cDigest").toString());
            EXPECT_EQ(en.csettle, rows.at(k, "cSSCode").toString());
            EXPECT_EQ(en.cProcNo + u'|' + en.cProcStyle + u'|' + en.cCancelNo, QStringLiteral("3|9P|") + no);
            // Discount rows and the invoice row name the line; the last the
            // receipt or payment line.
            const bool settlement = i == out.count();
            EXPECT_EQ(en.cTableName + u'|' + en.cFieldName + u'|' + en.iBillno_id,
                      settlement ? QStringLiteral("Ap_CloseBills|ID|") + rows.at(k, "iCoClosesID").toString()
                      : ap       ? QStringLiteral("PurBillVouchs|ID|") + rows.at(k, "iBVid").toString()
                                 : QStringLiteral("SaleBillVouchs|AutoID|") + rows.at(k, "iBVid").toString());
            EXPECT_EQ(en.bPCSedit, i == 1);
            EXPECT_FALSE(en.bPrePay);
        }
        // The invoice line's own item: no item class on the line account.
        EXPECT_EQ(out.item(2)->cItem_Class + out.item(2)->citem_id, QString());
    }
}

// A write-off across currencies: one entry for the difference on basic
// account "49", its counter "9Q", linked to its own ledger row; the other
// entries carry their own currencies.
TEST_F(WriteOffEntriesTest, ACrossCurrencyDifferenceGoesToBasicAccount49)
{
    struct Case {
        Side side;
        const char* bill;  // local amount of the document settled
        QStringList expected;
    };
    const Case cases[] = {
        {Side::AR, "690",
         {"1 660302 C10.00/0.00 q0 r0 ! AR AP # v L4 9Q c:C001", "2 1122 C690.00/690.00 q0 r0 AR L0 R0 c:C001",
          "3 112202 C-700.00/-100.00 q0 r7 AR L0 48 c:C001"}},
        {Side::AP, "710",
         {"1 660312 C10.00/0.00 q0 r0 ! AR AP # v L4 9Q s:V001", "2 2202 D710.00/710.00 q0 r0 AP L0 P0 s:V001",
          "3 220202 D-700.00/-100.00 q0 r7 AP L0 49 s:V001"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(sideText(c.side).toStdString());
        const bool ap = c.side == Side::AP;
        const QString doc = otherDoc(c.side, ap ? "P0" : "R0", partnerOf(c.side), c.bill, !ap);
        const GeneratedBill bill = closeBill(c.side, billType(c.side), partnerOf(c.side), {{0, "100"}}, day(3, 10),
                                             QStringLiteral("美元"), 7);
        cLsCancel e = hxEngine(false);
        hxBill(*hxLine(e, billType(c.side), bill, partnerOf(c.side), "100", QStringLiteral("美元"), 7, "700"),
               ap ? "P0" : "R0", doc, c.bill);
        const QString no = writeOff(c.side, e);
        const clsFLList out = build(c.side, processing("9P", no));
        EXPECT_EQ(briefs(out, true), c.expected);
        ASSERT_EQ(out.count(), 3);
        const clsFL& diff = *out.item(1);
        EXPECT_EQ(diff.cTableName + u'|' + diff.cFieldName, QStringLiteral("AP_detail|Auto_id"));
        EXPECT_EQ(diff.iBillno_id, QString::number(rowOf(no, "9Q", 4, ap ? "AP" : "AR")));
        EXPECT_TRUE(diff.bPCSedit);
        // Other documents link their own row too.
        EXPECT_EQ(out.item(2)->iBillno_id, QString::number(rowOf(no, ap ? "P0" : "R0", 0, ap ? "AP" : "AR")));
        EXPECT_EQ(entryImbalance(out), QString());
    }
}

// The settlement line's account: its own cKm; without one the partner's
// advance account for an advance line, else the partner's receivable or
// payable account; the line's item as stored.
TEST_F(WriteOffEntriesTest, ASettlementLineTakesItsAccountOrThePartnersByItsType)
{
    struct Case {
        const char* name;
        Side side;
        int type;
        const char* km;
        const char* expected;
    };
    const Case cases[] = {
        {"receivable line", Side::AR, 0, nullptr, "1122"},   {"advance receipt line", Side::AR, 1, nullptr, "2203"},
        {"payable line", Side::AP, 0, nullptr, "2202"},      {"advance payment line", Side::AP, 1, nullptr, "112301"},
        {"the line's own account", Side::AR, 1, "1002", "1002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ap = c.side == Side::AP;
        const QString doc = otherDoc(c.side, ap ? "P0" : "R0", partnerOf(c.side), "80", !ap);
        const GeneratedBill bill = closeBill(c.side, billType(c.side), partnerOf(c.side), {{c.type, "80"}});
        conn->exec("UPDATE Ap_CloseBills SET cKm = ?, cXmClass = '00', cXm = 'X9' WHERE ID = ?",
                   {c.km ? SqlValue(QString::fromLatin1(c.km)) : SqlValue(kNull), bill.firstLineId});
        cLsCancel e = hxEngine();
        hxBill(*hxLine(e, billType(c.side), bill, partnerOf(c.side), "80"), ap ? "P0" : "R0", doc, "80");
        const QString no = writeOff(c.side, e);
        const clsFLList out = build(c.side, processing("9P", no));
        ASSERT_EQ(out.count(), 2);
        const clsFL& s = *out.item(2);
        EXPECT_EQ(s.cCode, QLatin1String(c.expected));
        EXPECT_EQ(s.cItem_Class + u'|' + s.citem_id, QStringLiteral("00|X9"));
        EXPECT_EQ(s.ccodecontrol, sideText(c.side));
        EXPECT_FALSE(s.bvalueedit);
        EXPECT_EQ(entryImbalance(out), QString());
    }
}

// An outsourcing invoice settled on payables takes its line's cDebitHead
// but names its own ledger row as the link; a contract balance reads the
// side's view and names it.
TEST_F(WriteOffEntriesTest, OutsourcingLinesAndContractBalances)
{
    const auto [om, omLine] = outsourcing(80, "220209");
    const GeneratedBill pay = closeBill(Side::AP, "49", "V001", {{0, "80"}});
    cLsCancel e = hxEngine();
    hxBill(*hxLine(e, "49", pay, "V001", "80"), "11", om, "80", omLine, "I001");
    const QString no = writeOff(Side::AP, e);
    const clsFLList out = build(Side::AP, processing("9P", no));
    EXPECT_EQ(briefs(out, true),
              (QStringList{"1 220209 D80.00/80.00 q1 r0 AP L0 11 s:V001", "2 2202 D-80.00/-80.00 q0 r0 AP L0 49 s:V001"}));
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out.item(1)->cTableName + u'|' + out.item(1)->cFieldName + u'|' + out.item(1)->iBillno_id,
              QStringLiteral("AP_detail|Auto_id|%1").arg(rowOf(no, "11")));

    const QString h = contractSettlement({"60"});
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    conn->exec("UPDATE CM_Balances SET cKmCode = '112209' WHERE balancesguid = ?", {guid});
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "60"}});
    cLsCancel c = hxEngine();
    auto v = hxBill(*hxLine(c, "48", rec, "C001", "60"), "60", h, "60");
    v->GUID = guid;
    const QString cno = writeOff(Side::AR, c);
    const clsFLList contract = build(Side::AR, processing("9P", cno));
    EXPECT_EQ(briefs(contract, true),
              (QStringList{"1 112209 C60.00/60.00 q1 r0 AR L0 60 c:C001", "2 1122 C-60.00/-60.00 q0 r0 AR L0 48 c:C001"}));
    ASSERT_EQ(contract.count(), 2);
    EXPECT_EQ(contract.item(1)->cTableName + u'|' + contract.item(1)->cFieldName + u'|' + contract.item(1)->iBillno_id,
              QStringLiteral("AR_V_Balance|balancesguid|{%1}").arg(guid));
    EXPECT_EQ(entryImbalance(contract), QString());
}

// What the rows hold, the entries hold: a row with both amounts gives one
// entry with both. A source that is gone leaves the account empty (the
// partner's does not stand in) and the item unset; other documents keep
// their stored item. No row of the side: no entry.
TEST_F(WriteOffEntriesTest, BothAmountsSourcesGoneAndNoRows)
{
    const auto [invoice, lines] = salesInvoice({50});
    const QString doc = otherDoc(Side::AR, "R0", "C001", "40", true);
    conn->exec("UPDATE Ap_Vouch SET cCode = '112209', cItem_Class = '00', cItemCode = 'X1' WHERE cVouchID = ? AND cFlag = 'AR'",
               {doc});
    const GeneratedBill bill = closeBill(Side::AR, "48", "C001", {{0, "90"}});
    cLsCancel e = hxEngine();
    auto c = hxLine(e, "48", bill, "C001", "90");
    hxBill(*c, "26", invoice, "50", lines[0], "I001");
    hxBill(*c, "R0", doc, "40");
    const QString no = writeOff(Side::AR, e);
    const clsZD r = processing("9P", no);
    const clsFLList before = build(Side::AR, r);
    EXPECT_EQ(briefs(before),
              (QStringList{"1 1122 C50.00/50.00 q1 r0 AR L0", "2 112209 C40.00/40.00 q0 r0 AR L0", "3 1122 C-90.00/-90.00 q0 r0 AR L0"}));
    ASSERT_EQ(before.count(), 3);
    EXPECT_EQ(before.item(2)->cItem_Class + before.item(2)->citem_id, QStringLiteral("00X1"));

    conn->exec("UPDATE Ap_Detail SET iDAmount = ?, iDAmount_f = ? WHERE Auto_ID = ?", {money("30"), money("30"), rowOf(no, "R0")});
    conn->exec("DELETE FROM SaleBillVouchs WHERE AutoID = ?", {lines[0]});
    conn->exec("UPDATE Ap_CloseBills SET cXmClass = '00', cXm = 'X9' WHERE ID = ?", {bill.firstLineId});
    conn->exec("UPDATE Ap_Detail SET iCoClosesID = 999999 WHERE Auto_ID = ?", {rowOf(no, "48")});
    const clsFLList out = build(Side::AR, r);
    ASSERT_EQ(out.count(), 3);
    EXPECT_EQ(out.item(1)->cCode + u'|' + out.item(1)->cItem_Class + u'|' + out.item(1)->citem_id, QStringLiteral("||"));
    EXPECT_EQ(out.item(2)->md.toString(2) + u'/' + out.item(2)->mc.toString(2), QStringLiteral("30.00/40.00"));
    EXPECT_EQ(out.item(3)->cCode + u'|' + out.item(3)->cItem_Class + u'|' + out.item(3)->citem_id, QStringLiteral("||"));

    // The other side's request and an unknown number: nothing.
    EXPECT_EQ(build(Side::AP, r).count(), 0);
    EXPECT_EQ(build(Side::AR, processing("9P", QStringLiteral("nope"))).count(), 0);
}

// Every write-off of the fixtures balances: same currency with and without
// a discount, across currencies, with a rest split into a new advance line
// (also when the line's own row is under a voucher), and a receipt on
// payables or a payment on receivables.
TEST_F(WriteOffEntriesTest, EveryWriteOffBalances)
{
    struct Case {
        const char* name;
        std::function<std::pair<Side, QString>()> post;
    };
    const Case cases[] = {
        {"same currency, two documents", [&] {
             const QString a = otherDoc(Side::AR, "R0", "C001", "70", true);
             const auto [inv, lines] = salesInvoice({60, 40});
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "150"}});
             cLsCancel e = hxEngine();
             auto c = hxLine(e, "48", b, "C001", "150");
             hxBill(*c, "R0", a, "70");
             hxBill(*c, "26", inv, "80");
             return std::make_pair(Side::AR, writeOff(Side::AR, e));
         }},
        {"discounts on two bills", [&] {
             const QString a = otherDoc(Side::AP, "P0", "V001", "70", false);
             const auto [inv, lines] = purchaseInvoice({60});
             const GeneratedBill b = closeBill(Side::AP, "49", "V001", {{0, "120"}});
             cLsCancel e = hxEngine();
             auto c = hxLine(e, "49", b, "V001", "120");
             auto p = hxBill(*c, "P0", a, "65");
             p->iDisAmount = p->iDisAmount_f = money("5");
             auto v = hxBill(*c, "01", inv, "55", lines[0], "I001");
             v->iDisAmount = v->iDisAmount_f = money("5");
             return std::make_pair(Side::AP, writeOff(Side::AP, e));
         }},
        {"across currencies", [&] {
             const QString a = otherDoc(Side::AR, "R0", "C001", "652", true);
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "100"}}, day(3, 10), QStringLiteral("美元"), 7);
             cLsCancel e = hxEngine(false);
             hxBill(*hxLine(e, "48", b, "C001", "100", QStringLiteral("美元"), 7, "700"), "R0", a, "652");
             return std::make_pair(Side::AR, writeOff(Side::AR, e));
         }},
        {"a rest split into an advance line", [&] {
             const QString a = otherDoc(Side::AR, "R0", "C001", "800", true);
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{0, "1000"}});
             cLsCancel e = hxEngine();
             auto c = hxLine(e, "48", b, "C001", "800");
             c->ipreamount = c->ipreamount_f = money("200");
             hxBill(*c, "R0", a, "800");
             return std::make_pair(Side::AR, writeOff(Side::AR, e));
         }},
        {"a rest split off a line already under a voucher", [&] {
             const QString a = otherDoc(Side::AP, "P0", "V001", "800", false);
             const GeneratedBill b = closeBill(Side::AP, "49", "V001", {{0, "1000"}});
             conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ-7' WHERE cCancelNo = ?", {"JZ49" + b.cVouchID});
             conn->exec("UPDATE Ap_CloseBill SET cPZID = 'PZ-7' WHERE iID = ?", {b.iID});
             cLsCancel e = hxEngine();
             auto c = hxLine(e, "49", b, "V001", "800");
             c->ipreamount = c->ipreamount_f = money("200");
             hxBill(*c, "P0", a, "800");
             return std::make_pair(Side::AP, writeOff(Side::AP, e));
         }},
        {"a payment on receivables against a red document", [&] {
             const QString a = otherDoc(Side::AR, "R0", "C001", "45", false);
             const GeneratedBill b = closeBill(Side::AR, "49", "C001", {{0, "45"}});
             cLsCancel e = hxEngine();
             hxBill(*hxLine(e, "49", b, "C001", "45"), "R0", a, "45");
             return std::make_pair(Side::AR, writeOff(Side::AR, e));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [side, no] = c.post();
        const clsFLList out = build(side, processing("9P", no));
        EXPECT_EQ(out.count(), count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND cFlag = ?", {no, sideText(side)}));
        EXPECT_EQ(entryImbalance(out), QString()) << briefs(out).join(u'\n').toStdString();
        for (long i = 1; i <= out.count(); ++i) EXPECT_FALSE(out.item(i)->cCode.isEmpty()) << entryBrief(*out.item(i)).toStdString();
    }
}

}  // namespace
