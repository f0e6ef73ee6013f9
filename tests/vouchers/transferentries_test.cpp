// Entries of transfers over the rows the transfer posting writes: rows of
// both ledgers, each on the account its counter document was booked with
// and bound to the ledger that document belongs to; the difference bill's
// offset row skipped; advances on the line's or the partner's advance
// account; contract balances, outsourcing lines and other documents; the
// balance of every transfer of the fixtures.
#include "ProcessingEntryKit.h"

using namespace arap;
using namespace arap::test;

namespace {

class TransferEntriesTest : public ProcessingEntryFixture {
protected:
    // The entries' links as "table|column|key".
    static QStringList links(const clsFLList& list)
    {
        QStringList out;
        for (long i = 1; i <= list.count(); ++i) {
            const clsFL& e = *list.item(i);
            out << e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id;
        }
        return out;
    }
};

// Receivables against payables, from each side: every row on its line's
// or document's account, the partner by the row's ledger, the code control
// the ledger of the counter document; the difference bill's first row an
// advance entry, its offset row none and no number used.
TEST_F(TransferEntriesTest, ReceivablesAgainstPayablesBindEachRowToItsLedger)
{
    // 9I on receivables: an invoice line of 100 against a payable of 160.
    const auto [sale, saleLines] = salesInvoice({100});
    conn->exec("UPDATE SaleBillVouchs SET cIncomeSub = '112209' WHERE AutoID = ?", {saleLines[0]});
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "160", false);
    clsZZ r = transfer();
    r.CDJlist1->Add(pick(Side::AR, "26", sale, "100", saleLines[0]));
    r.CDJlist1->item(1)->cInvCode = QStringLiteral("I001");
    r.CDJlist2->Add(pick(Side::AP, "P0", p1, "160"));
    const QString no = post(Side::AR, "9I", r);
    const clsFLList out = build(Side::AR, processing("9I", no));
    ASSERT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo = ? AND iFlag = 6", {no}), 1);
    EXPECT_EQ(briefs(out, true), (QStringList{"1 112209 C100.00/100.00 q1 r0 AR L0 26 c:C001",
                                              "2 2202 D160.00/160.00 q0 r0 AP L0 P0 s:V001",
                                              "3 2203 C60.00/60.00 q0 r0 AR L1 48 c:C001"}));
    const QString bill = conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills l JOIN Ap_CloseBill h ON h.iID = l.iID "
                                      "WHERE h.cDigest = '应收冲应付形成预收款'")
                             .toString();
    EXPECT_EQ(links(out), (QStringList{QStringLiteral("SaleBillVouchs|AutoID|%1").arg(saleLines[0]),
                                       QStringLiteral("AP_Vouch|cLink|P0") + p1, QStringLiteral("AP_CloseBills|ID|") + bill}));
    EXPECT_EQ(entryImbalance(out), QString());
    const RecordSet rows = conn->query("SELECT dVouchDate, cDigest, cCoVouchID FROM Ap_Detail WHERE cCancelNo = ? AND cProcStyle = '9I' "
                                       "AND iFlag <> 6 ORDER BY Auto_ID",
                                       {no});
    ASSERT_EQ(rows.recordCount(), out.count());
    for (long i = 1; i <= out.count(); ++i) {
        const clsFL& e = *out.item(i);
        SCOPED_TRACE(entryBrief(e).toStdString());
        EXPECT_EQ(e.coutsign, QStringLiteral("ZZ"));
        EXPECT_EQ(e.idoc, 0);
        EXPECT_EQ(e.doutdate, rows.at(int(i) - 1, "dVouchDate").toDate());
        EXPECT_EQ(e.cDigest, rows.at(int(i) - 1, "cDigest").toString());
        EXPECT_EQ(e.coutid, rows.at(int(i) - 1, "cCoVouchID").toString());
        EXPECT_FALSE(e.bvalueedit);
        EXPECT_FALSE(e.bPCSedit);
        EXPECT_EQ(e.csettle + e.cn_id, QString());
        EXPECT_FALSE(e.dt_date.isValid());
        EXPECT_EQ(e.bPrePay, i == 3);
        EXPECT_EQ(e.cProcNo + u'|' + e.cProcStyle + u'|' + e.cCancelNo, QStringLiteral("3|9I|") + no);
    }

    // 9J on payables: a purchase line against a receivable, equal sums.
    const auto [purchase, purLines] = purchaseInvoice({80});
    conn->exec("UPDATE PurBillVouchs SET cDebitHead = '220209' WHERE ID = ?", {purLines[0]});
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "80", true);
    clsZZ j = transfer(Side::AP);
    j.CDJlist1->Add(pick(Side::AP, "01", purchase, "80", purLines[0]));
    j.CDJlist1->item(1)->cInvCode = QStringLiteral("I001");
    j.CDJlist2->Add(pick(Side::AR, "R0", r1, "80"));
    const QString jno = post(Side::AP, "9J", j);
    const clsFLList jout = build(Side::AP, processing("9J", jno));
    EXPECT_EQ(briefs(jout, true), (QStringList{"1 220209 D80.00/80.00 q1 r0 AP L0 01 s:V001",
                                               "2 1122 C80.00/80.00 q0 r0 AR L0 R0 c:C001"}));
    EXPECT_EQ(links(jout), (QStringList{QStringLiteral("PurBillVouchs|ID|%1").arg(purLines[0]), QStringLiteral("AP_Vouch|cLink|R0") + r1}));
    EXPECT_EQ(entryImbalance(jout), QString());
}

// Advances against documents: the advance line's own account, else the
// partner's advance account of the bill's currency on this side; bound to
// this side; an other document's stored account and item, or without
// account the partner's account and no item.
TEST_F(TransferEntriesTest, AdvancesTakeTheLinesOrThePartnersAdvanceAccount)
{
    conn->exec("UPDATE Ap_InputCode SET cArCode = '220302', cApCode = '112302', cArCodeName = '美元', cApCodeName = '美元' "
               "WHERE cNum = '42'");
    struct Case {
        const char* name;
        Side side;
        const char* code;
        const char* km;       // the advance line's own account
        const char* docCode;  // the document's account
        bool dollars;
        QStringList expected;
        QString docItem;
    };
    const Case cases[] = {
        {"9K, no line account, document without account", Side::AR, "9K", nullptr, nullptr, false,
         {"1 2203 C-70.00/-70.00 q0 r0 AR L0 48 c:C001", "2 1122 C70.00/70.00 q0 r0 AR L0 R0 c:C001"}, QString()},
        {"9K, the line's account, the document's account", Side::AR, "9K", "2241", "112209", false,
         {"1 2241 C-70.00/-70.00 q0 r0 AR L0 48 c:C001", "2 112209 C70.00/70.00 q0 r0 AR L0 R0 c:C001"}, "00X1"},
        {"9K in US dollars", Side::AR, "9K", nullptr, nullptr, true,
         {"1 220302 C-490.00/-70.00 q0 r7 AR L0 48 c:C001", "2 112202 C490.00/70.00 q0 r7 AR L0 R0 c:C001"}, QString()},
        {"9L, no line account", Side::AP, "9L", nullptr, nullptr, false,
         {"1 112301 D-70.00/-70.00 q0 r0 AP L0 49 s:V001", "2 2202 D70.00/70.00 q0 r0 AP L0 P0 s:V001"}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool ap = c.side == Side::AP;
        const QString currency = c.dollars ? QStringLiteral("美元") : QString();
        const int rate = c.dollars ? 7 : 1;
        const GeneratedBill adv = closeBill(c.side, ap ? "49" : "48", partnerOf(c.side), {{1, "100"}}, day(3, 10), currency, rate);
        conn->exec("UPDATE Ap_CloseBills SET cKm = ?, cXmClass = '01', cXm = 'A1' WHERE ID = ?",
                   {c.km ? SqlValue(QString::fromLatin1(c.km)) : SqlValue(kNull), adv.firstLineId});
        const QString doc = otherDoc(c.side, ap ? "P0" : "R0", partnerOf(c.side), "75", !ap, day(3, 10), currency, rate);
        conn->exec("UPDATE Ap_Vouch SET cCode = ?, cItem_Class = '00', cItemCode = 'X1' WHERE cVouchID = ? AND cFlag = ?",
                   {c.docCode ? SqlValue(QString::fromLatin1(c.docCode)) : SqlValue(kNull), doc, sideText(c.side)});
        clsZZ r = transfer(c.side);
        if (c.dollars) {
            r.cExch_Name = currency;
            r.iExchRate = rate;
        }
        auto a = pick(c.side, ap ? "49" : "48", adv.cVouchID, "70", adv.firstLineId);
        auto d = pick(c.side, ap ? "P0" : "R0", doc, "70");
        for (auto* p : {&a, &d}) {
            (*p)->cExch_Name = currency.isEmpty() ? QStringLiteral("人民币") : currency;
            (*p)->iAmount = money("70").multipliedBy(rate);
        }
        r.CJSDList->Add(a);
        r.CDJlist1->Add(d);
        const QString no = post(c.side, c.code, r);
        const clsFLList out = build(c.side, processing(c.code, no));
        EXPECT_EQ(briefs(out, true), c.expected);
        ASSERT_EQ(out.count(), 2);
        EXPECT_EQ(out.item(1)->cItem_Class + out.item(1)->citem_id, QStringLiteral("01A1"));
        EXPECT_EQ(out.item(2)->cItem_Class + out.item(2)->citem_id, c.docItem);
        EXPECT_EQ(links(out), (QStringList{QStringLiteral("AP_CloseBills|ID|%1").arg(adv.firstLineId),
                                           QStringLiteral("AP_Vouch|cLink|") + (ap ? "P0" : "R0") + doc}));
        EXPECT_TRUE(out.item(1)->bPrePay);
        EXPECT_EQ(entryImbalance(out), QString());
    }
}

// A contract balance reads the view of the row's ledger and names it; an
// outsourcing line links its line table by PBVID; rows with both amounts 0
// give a credit entry of 0.
TEST_F(TransferEntriesTest, ContractOutsourcingAndEmptyRows)
{
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{1, "100"}});
    const QString h = contractSettlement({"60", "30"});
    const QString guid =
        conn->scalar("SELECT BalancesGUID FROM AR_V_Balance WHERE cVouchID = ? AND iAmount = ?", {h, money("60")}).toString();
    conn->exec("UPDATE CM_Balances SET cKmCode = '112209', cItem_Class = 'ch' WHERE balancesguid = ?", {guid});
    clsZZ r = transfer();
    r.CJSDList->Add(pick(Side::AR, "48", rec.cVouchID, "25", rec.firstLineId));
    auto c = pick(Side::AR, "60", h, "25");
    c->GUID = guid;
    r.CDJlist1->Add(c);
    const QString no = post(Side::AR, "9K", r);
    const clsFLList out = build(Side::AR, processing("9K", no));
    EXPECT_EQ(briefs(out, true), (QStringList{"1 2203 C-25.00/-25.00 q0 r0 AR L0 48 c:C001",
                                              "2 112209 C25.00/25.00 q0.416667 r0 AR L0 60 c:C001"}));
    ASSERT_EQ(out.count(), 2);
    EXPECT_EQ(out.item(2)->cTableName + u'|' + out.item(2)->cFieldName + u'|' + out.item(2)->iBillno_id,
              QStringLiteral("AR_V_Balance|balancesguid|{%1}").arg(guid));
    // A balance kept by inventory names the inventory as its item.
    EXPECT_EQ(out.item(2)->cItem_Class + u'|' + out.item(2)->citem_id, QStringLiteral("ch|I001"));
    EXPECT_EQ(entryImbalance(out), QString());

    const auto [om, omLine] = outsourcing(90, "220209");
    const GeneratedBill pay = closeBill(Side::AP, "49", "V001", {{1, "90"}});
    clsZZ l = transfer(Side::AP);
    l.CJSDList->Add(pick(Side::AP, "49", pay.cVouchID, "90", pay.firstLineId));
    auto o = pick(Side::AP, "11", om, "90", omLine);
    o->cInvCode = QStringLiteral("I001");
    l.CDJlist1->Add(o);
    const QString lno = post(Side::AP, "9L", l);
    const clsFLList lout = build(Side::AP, processing("9L", lno));
    EXPECT_EQ(briefs(lout, true), (QStringList{"1 112301 D-90.00/-90.00 q0 r0 AP L0 49 s:V001",
                                               "2 220209 D90.00/90.00 q1 r0 AP L0 11 s:V001"}));
    EXPECT_EQ(links(lout), (QStringList{QStringLiteral("AP_CloseBills|ID|%1").arg(pay.firstLineId),
                                        QStringLiteral("OM_PurBillVouchs|PBVID|%1").arg(omLine)}));
    EXPECT_EQ(entryImbalance(lout), QString());

    // Both amounts 0: a credit entry of 0.
    conn->exec("UPDATE Ap_Detail SET iDAmount = 0, iDAmount_f = 0, iCAmount = 0, iCAmount_f = 0, iDAmount_s = 0, "
               "iCAmount_s = 0 WHERE cCancelNo = ? "
               "AND cCoVouchType = '11'",
               {lno});
    const clsFLList zero = build(Side::AP, processing("9L", lno));
    ASSERT_EQ(zero.count(), 2);
    EXPECT_EQ(entryBrief(*zero.item(2)), QStringLiteral("2 220209 C0.00/0.00 q0 r0 AP"));
}

// Every transfer of the fixtures balances: 9I with and without a
// difference bill (on either ledger), 9J, 9K, 9L; an entry for every row
// but the offset rows.
TEST_F(TransferEntriesTest, EveryTransferBalances)
{
    struct Case {
        const char* name;
        Side side;
        const char* code;
        std::function<void(clsZZ&)> picks;
    };
    const Case cases[] = {
        {"9I, equal sums", Side::AR, "9I", [&](clsZZ& r) {
             r.CDJlist1->Add(pick(Side::AR, "R0", otherDoc(Side::AR, "R0", "C001", "50", true), "50"));
             r.CDJlist2->Add(pick(Side::AP, "P0", otherDoc(Side::AP, "P0", "V001", "50", false), "50"));
         }},
        {"9I, the payables' difference", Side::AR, "9I", [&](clsZZ& r) {
             r.CDJlist1->Add(pick(Side::AR, "R0", otherDoc(Side::AR, "R0", "C001", "90", true), "90"));
             r.CDJlist2->Add(pick(Side::AP, "P0", otherDoc(Side::AP, "P0", "V001", "40", false), "40"));
         }},
        {"9J, the receivables' difference", Side::AP, "9J", [&](clsZZ& r) {
             r.CDJlist1->Add(pick(Side::AP, "P0", otherDoc(Side::AP, "P0", "V001", "30", false), "30"));
             r.CDJlist2->Add(pick(Side::AR, "R0", otherDoc(Side::AR, "R0", "C001", "55", true), "55"));
         }},
        {"9K, two documents", Side::AR, "9K", [&](clsZZ& r) {
             const GeneratedBill b = closeBill(Side::AR, "48", "C001", {{1, "100"}});
             r.CJSDList->Add(pick(Side::AR, "48", b.cVouchID, "80", b.firstLineId));
             r.CDJlist1->Add(pick(Side::AR, "R0", otherDoc(Side::AR, "R0", "C001", "50", true), "50"));
             r.CDJlist1->Add(pick(Side::AR, "R0", otherDoc(Side::AR, "R0", "C001", "30", true), "30"));
         }},
        {"9L", Side::AP, "9L", [&](clsZZ& r) {
             const GeneratedBill b = closeBill(Side::AP, "49", "V001", {{1, "60"}});
             r.CJSDList->Add(pick(Side::AP, "49", b.cVouchID, "60", b.firstLineId));
             r.CDJlist1->Add(pick(Side::AP, "P0", otherDoc(Side::AP, "P0", "V001", "60", false), "60"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsZZ r = transfer(c.side);
        c.picks(r);
        const QString no = post(c.side, c.code, r);
        const clsFLList out = build(c.side, processing(c.code, no));
        EXPECT_EQ(out.count(), count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND iFlag <> 6",
                                     {QString::fromLatin1(c.code), no}));
        EXPECT_GT(out.count(), 1);
        EXPECT_EQ(entryImbalance(out), QString()) << briefs(out).join(u'\n').toStdString();
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            EXPECT_FALSE(e.cCode.isEmpty()) << entryBrief(e).toStdString();
            EXPECT_EQ(e.inid, i);
            // Bound to the ledger of the row's own partner.
            EXPECT_EQ(e.ccodecontrol, e.ccus_id.isEmpty() ? QStringLiteral("AP") : QStringLiteral("AR"));
        }
    }
}

}  // namespace
