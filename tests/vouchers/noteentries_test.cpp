// Entries of note operations and returned notes over what the note
// posting writes: the four slots with their sides per code and side, the
// numbers of dropped slots, the transferred-out document's account, the
// endorsement on the payables it offset, the partner and endorser, the
// return's payable and note, and the balance of every request.
#include "EntryKit.h"
#include "VoucherKit.h"

#include "posting/NotePosting.h"
#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"
#include "vouchers/NoteEntries.h"

using namespace arap;
using namespace arap::test;

namespace {

// A list as lines, for readable failures.
std::string asText(const QStringList& l) { return l.join(u'\n').toStdString(); }

// A test stores a note, describes an operation with request, books it with post and reads the
// entries with build. The note has to exist before post, and build needs the number that post
// returns.
class NoteEntriesTest : public VoucherFixture {
protected:
    NoteEntriesTest()
    {
        // An empty side is stored as NULL, which leaves the interest, charge and commercial note
        // accounts without a controlling side. 112203, 220201 and 1151 do have one.
        for (const auto& [code, name, side] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"660301", "利息收支", ""}, {"660302", "手续费", ""}, {"112102", "商业承兑汇票", ""}, {"220102", "应付商业汇票", ""},
                 {"112203", "应收账款-其他", "AR"}, {"220201", "应付账款-材料", "AP"}, {"1151", "预付账款", "AP"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
        // Rows 03 and 04 give the interest and charge accounts. Row 06 serves notes of type 50 and
        // row 07 those of type 51, row 31 gives the partner's account and row 41 the advance
        // account.
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"03", "660301", "660301"}, {"04", "660302", "660302"}, {"06", "1121", "2201"}, {"07", "112102", "220102"},
                 {"31", "1122", "2202"}, {"41", "2203", "1151"}})
            basicAccount(row, ar, ap);
    }

    // The fixture's info is shared without a copy, as these tests change no option on it.
    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    // A note of the side signed on March 1 with its open amount.
    void note(Side side, const QString& number, const char* open, const char* type = "50", const QString& endorser = QString())
    {
        // The note starts fully open, with iRAmount equal to iAmount; an endorser, when given,
        // stands for the whole amount as well.
        const Money base = money(open);
        // cLink joins side, type and number, for example AR50T1. The entries' links are expected
        // to carry the same text, so the two must be formed alike.
        conn->insertRow("Ap_Note", {{"cLink", sideText(side) + QString::fromLatin1(type) + number}, {"cVouchType", type},
                                    {"cVouchID", number}, {"cFlag", sideText(side)}, {"cDwCode", side == Side::AR ? "C001" : "V001"},
                                    {"cEndorser", endorser.isEmpty() ? SqlValue(kNull) : SqlValue(endorser)},
                                    {"iEndorAmount", endorser.isEmpty() ? Money() : base}, {"iAmount", base}, {"iRAmount", base},
                                    {"cDeptCode", "01"}, {"cPerson", "P01"}, {"dSignDate", day(3, 1)}, {"cItem_Class", "00"},
                                    {"cItemCode", "N"}});
    }

    // Amounts default to zero, so a caller names just those its operation uses. The type has to
    // match the stored note's, because type and number are what the request gives to identify it.
    clsNoteCL request(Side side, const QString& number, const char* amount = "0", const char* interest = "0",
                      const char* expense = "0", const char* type = "50")
    {
        clsNoteCL r(session(side));
        r.cNote = std::make_shared<clsDJ>(session(side));
        r.cNote->cVouchType = QString::fromLatin1(type);
        r.cNote->cVouchID = number;
        // Later than the signing date of March 1, so the date check on the entries can tell the
        // operation's date from the note's.
        r.dDate = day(6, 20);
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.iFY = money(expense);
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        return r;
    }

    // The request is taken by reference because the posting writes into it: the tests read the
    // numbers of created documents from CJsd and CApVouchs afterwards.
    QString post(Side side, const char* code, clsNoteCL& r)
    {
        QString err;
        const QString no = JZ_PJ(session(side), QString::fromLatin1(code), r, false, err);
        // The posting's own message goes into the exception, so a refused operation fails with its
        // reason instead of an empty list later on.
        if (no.isEmpty()) throw std::runtime_error(("note posting: " + err).toStdString());
        return no;
    }

    // The request's entries through the dispatch; every request balances.
    clsFLList build(Side side, const QString& code, const QString& no)
    {
        EntryLookups k(of(side));
        clsFLList out;
        EXPECT_TRUE(BuildFL(k, processingRequest(code, no), out));
        // Checked here so that no test has to repeat it. An empty list passes too, which the last
        // check on the returned note needs.
        EXPECT_EQ(entryImbalance(entriesAsWritten(out)), QString());
        return out;
    }
};

// The four slots of settlement, interest and discount on each side: the
// accounts, sides, numbers (a slot dropped for its zero amount keeps its
// number), switches and summaries.
TEST_F(NoteEntriesTest, SlotsOfSettlementInterestAndDiscount)
{
    struct Case {
        const char* label;
        Side side;
        const char* code;
        const char* amount, *interest, *expense;
        const char* type;
        // One brief and one digest for each entry that remains, in the same order. A dropped slot
        // has neither, so the two lists stay equally long.
        QStringList entries;
        QStringList digests;
    };
    // For a settlement, slot 2 balances the others: on receivables 1000 - 30 + 5 = 975, on
    // payables 400 - 10 + 5 = 395. For the discount slot 2 is the whole open 1000, and slot 1
    // balances it with 1000 + 10 - 5 = 1005. With charges only, slot 3 is dropped and the numbers
    // run 1, 2, 4.
    const Case cases[] = {
        {"settlement on receivables", Side::AR, "9A", "1000", "30", "5", "50",
         {"1 1002 D1000.00/0.00 q0 r0 ! AR AP # v L3", "2 1121 C975.00/0.00 q0 r0 AR L3",
          "3 660301 C30.00/0.00 q0 r0 ! AR AP # v L3", "4 660302 D5.00/0.00 q0 r0 ! AR AP # v L3"},
         {"票据结算", "票据结算", "票据利息", "票据费用"}},
        {"settlement with charges only", Side::AR, "9A", "600", "0", "4", "50",
         {"1 1002 D600.00/0.00 q0 r0 ! AR AP # v L3", "2 1121 C604.00/0.00 q0 r0 AR L3",
          "4 660302 D4.00/0.00 q0 r0 ! AR AP # v L3"},
         {"票据结算", "票据结算", "票据费用"}},
        {"settlement on payables", Side::AP, "9A", "400", "10", "5", "50",
         {"1 1002 C400.00/0.00 q0 r0 ! AR AP # v L3", "2 2201 D395.00/0.00 q0 r0 AP L3",
          "3 660301 D10.00/0.00 q0 r0 ! AR AP # v L3", "4 660302 C5.00/0.00 q0 r0 ! AR AP # v L3"},
         {"票据结算", "票据结算", "票据利息", "票据费用"}},
        {"a commercial note", Side::AR, "9A", "300", "0", "0", "51",
         {"1 1002 D300.00/0.00 q0 r0 ! AR AP # v L3", "2 112102 C300.00/0.00 q0 r0 AR L3"}, {"票据结算", "票据结算"}},
        {"interest on receivables", Side::AR, "9B", "0", "12", "0", "50",
         {"1 1121 D12.00/0.00 q0 r0 AR L3", "2 660301 C12.00/0.00 q0 r0 ! AR AP # v L3"}, {"收票据利息", "收票据利息"}},
        {"interest on payables", Side::AP, "9B", "0", "12", "0", "50",
         {"1 2201 C12.00/0.00 q0 r0 AP L3", "2 660301 D12.00/0.00 q0 r0 ! AR AP # v L3"}, {"付票据利息", "付票据利息"}},
        {"discount on payables", Side::AP, "9D", "0", "10", "5", "51",
         {"1 1002 D1005.00/0.00 q0 r0 ! AR AP # v L3", "2 220102 C1000.00/0.00 q0 r0 AP L3",
          "3 660301 C10.00/0.00 q0 r0 ! AR AP # v L3", "4 660302 D5.00/0.00 q0 r0 ! AR AP # v L3"},
         {"票据贴现", "票据贴现", "票据利息", "票据费用"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh number for each case, so earlier notes and their postings stay out of the
        // lookup.
        const QString number = QStringLiteral("N%1").arg(++n);
        note(c.side, number, "1000", c.type);
        clsNoteCL r = request(c.side, number, c.amount, c.interest, c.expense, c.type);
        // The account for slot 1. The interest cases get it as well, but their entries use the
        // note and interest accounts alone.
        r.cCode = QStringLiteral("1002");
        const QString no = post(c.side, c.code, r);
        const clsFLList entries = build(c.side, QString::fromLatin1(c.code), no);
        EXPECT_EQ(asText(entryBriefs(entries, true)), asText(c.entries));
        QStringList digests;
        for (long i = 1; i <= entries.count(); ++i) {
            const clsFL& e = *entries.item(i);
            digests << e.cDigest;
            // Every slot stands for the note, including those on the bank, interest and charge
            // accounts; the same goes for the item, department and person below.
            EXPECT_EQ(e.coutbillsign + u'/' + e.coutid, QString::fromLatin1(c.type) + u'/' + number);
            EXPECT_EQ(e.doutdate, day(3, 1)) << "the note's signing date";
            EXPECT_EQ(e.idoc, 1);
            EXPECT_EQ(e.cItem_Class + u'/' + e.citem_id, QStringLiteral("00/N"));
            EXPECT_EQ(e.cdept_id + u'/' + e.cPerson_id, QStringLiteral("01/P01"));
            EXPECT_EQ(e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id,
                      QStringLiteral("AP_Note_Sub|cLink|") + sideText(c.side) + QString::fromLatin1(c.type) + number);
            EXPECT_EQ(c.side == Side::AR ? e.ccus_id : e.csup_id, c.side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001"));
            // The partner field of the other side must be empty, or the entry would carry both a
            // customer and a supplier.
            EXPECT_EQ(c.side == Side::AR ? e.csup_id : e.ccus_id, QString());
        }
        EXPECT_EQ(digests, c.digests);
    }
}

// The endorser stands for the partner: on every slot on receivables, on
// slot 1 only on payables.
TEST_F(NoteEntriesTest, TheEndorserNamesThePartner)
{
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        const QString number = QStringLiteral("E") + sideText(side);
        note(side, number, "1000", "50", QStringLiteral("C002"));
        // Interest and charges are both above zero so that all four slots exist; with a dropped
        // slot the expected list of partners would not line up.
        clsNoteCL r = request(side, number, "500", "10", "5");
        r.cCode = QStringLiteral("1002");
        const clsFLList entries = build(side, QStringLiteral("9A"), post(side, "9A", r));
        ASSERT_EQ(entries.count(), 4);
        QStringList partners;
        for (long i = 1; i <= entries.count(); ++i)
            partners << (side == Side::AR ? entries.item(i)->ccus_id : entries.item(i)->csup_id);
        // On payables the endorser's code goes into the supplier field of slot 1, although C002 is
        // a customer elsewhere in these tests. The other three keep V001.
        EXPECT_EQ(partners, side == Side::AR ? (QStringList{"C002", "C002", "C002", "C002"})
                                             : (QStringList{"C002", "V001", "V001", "V001"}));
    }
}

// A transfer out: the document's account on slot 1, bound and standing for
// the document, then the note account; the partner's account when the
// document has none.
TEST_F(NoteEntriesTest, TransferOutDebitsTheDocumentsAccount)
{
    note(Side::AR, "T1", "1000");
    clsNoteCL r = request(Side::AR, "T1", "0", "20", "5");
    // Just the type is given. The posting creates the document and fills in its number, which is
    // read back below.
    r.CJsd->cVouchType = QStringLiteral("R0");
    r.cCode = QStringLiteral("112203");
    const QString no = post(Side::AR, "9C", r);
    const QString document = r.CJsd->cVouchID;
    clsFLList entries = build(Side::AR, QStringLiteral("9C"), no);
    // The note leaves with its full 1000 although the request's amount is 0. The document gets
    // 1000 + 20 - 5 = 1015, so debits 1015 + 5 equal credits 1000 + 20.
    EXPECT_EQ(asText(entryBriefs(entries, true)), asText((QStringList{"1 112203 D1015.00/0.00 q0 r0 AR L0", "2 1121 C1000.00/0.00 q0 r0 AR L3",
                           "3 660301 C20.00/0.00 q0 r0 ! AR AP # v L3", "4 660302 D5.00/0.00 q0 r0 ! AR AP # v L3"})));
    ASSERT_EQ(entries.count(), 4);
    EXPECT_EQ(entries.item(1)->coutbillsign + u'/' + entries.item(1)->coutid, "R0/" + document);
    EXPECT_EQ(entries.item(2)->coutbillsign + u'/' + entries.item(2)->coutid, QStringLiteral("50/T1"));
    EXPECT_EQ(entries.item(1)->cDigest, QStringLiteral("票据转出"));

    // The same posting is built again after this change. The account follows the document as it is
    // at build time, so clearing it sends slot 1 to 1122 from row 31.
    conn->exec("UPDATE Ap_Vouch SET cCode = NULL WHERE cVouchID = ? AND cVouchType = 'R0'", {document});
    entries = build(Side::AR, QStringLiteral("9C"), no);
    ASSERT_EQ(entries.count(), 4);
    EXPECT_EQ(entryBrief(*entries.item(1), true), QStringLiteral("1 1122 D1015.00/0.00 q0 r0 AR L0"));
}

// An endorsement on receivables against two purchase invoices with an
// advance for the rest: the supplier's debits on the invoices' accounts and
// the advance account, then the note's credit; with an account of its own
// one debit there instead.
TEST_F(NoteEntriesTest, EndorsementStandsOnThePayablesItOffset)
{
    const auto [a, aLines] = purchaseInvoice({300});
    const auto [b, bLines] = purchaseInvoice({200});
    // Just the first invoice gets an account and an item. The second shows the fallback to the
    // supplier's 2202.
    conn->exec("UPDATE PurBillVouchs SET cDebitHead = '220201', cItem_Class = '00', cItemCode = 'X1' WHERE ID = ?", {aLines[0]});
    // Describes one payable to offset. It belongs to the AP side although the note is a
    // receivable, and iInvID ties it to the invoice line whose account the debit will use.
    auto offset = [&](const QString& number, qint64 line, const char* amount) {
        auto p = std::make_shared<clsDJ>(session(Side::AP));
        p->cFlag = QStringLiteral("AP");
        p->cVouchType = QStringLiteral("01");
        p->cVouchID = number;
        p->cDwCode = QStringLiteral("V001");
        p->iAmount = p->iAmount_f = money(amount);
        p->cInvCode = QStringLiteral("I001");
        p->iInvID = line;
        return p;
    };
    // The invoices take 300 + 200 of the 1000; the remaining 500 becomes the advance on 1151.
    note(Side::AR, "E1", "1000");
    clsNoteCL r = request(Side::AR, "E1");
    r.CApVouchs->Add(offset(a, aLines[0], "300"));
    r.CApVouchs->Add(offset(b, bLines[0], "200"));
    const QString no = post(Side::AR, "9E", r);
    const clsFLList entries = build(Side::AR, QStringLiteral("9E"), no);
    EXPECT_EQ(asText(entryBriefs(entries, true)), asText((QStringList{"1 220201 D300.00/300.00 q0 r0 AP L0", "2 2202 D200.00/200.00 q0 r0 AP L0",
                           "3 1151 D500.00/500.00 q0 r0 AP L1", "4 1121 C1000.00/0.00 q0 r0 AR L3"})));
    ASSERT_EQ(entries.count(), 4);
    // The posting creates the advance's line, so its id has to be read back. The query filters by
    // code and flag but not by number, so it must run before the second endorsement is posted.
    const qint64 advanceLine = conn->scalar("SELECT iCoClosesID FROM Ap_Detail WHERE cProcStyle = '9E' AND iFlag = 1").toLongLong();
    const QString links[] = {"PurBillVouchs|ID|" + QString::number(aLines[0]), "PurBillVouchs|ID|" + QString::number(bLines[0]),
                             "AP_CloseBills|ID|" + QString::number(advanceLine)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The list counts from 1 and the links from 0. The fourth entry is left out because it is
        // the note's own credit, with the customer's side.
        const clsFL& e = *entries.item(i + 1);
        EXPECT_EQ(e.cTableName + u'|' + e.cFieldName + u'|' + e.iBillno_id, links[i]);
        EXPECT_EQ(e.csup_id + u'/' + e.ccus_id, QStringLiteral("V001/"));
        EXPECT_EQ(e.idoc, 0);
        EXPECT_EQ(e.bPrePay, i == 2);
    }
    // The line's item on its account; none without a line item.
    EXPECT_EQ(entries.item(1)->cItem_Class + u'/' + entries.item(1)->citem_id, QStringLiteral("00/X1"));
    EXPECT_EQ(entries.item(3)->cItem_Class + u'/' + entries.item(3)->citem_id, QStringLiteral("/"));
    EXPECT_EQ(entries.item(4)->cDigest, QStringLiteral("票据背书"));

    // An account chosen for the endorsement.
    note(Side::AR, "E2", "800");
    clsNoteCL chosen = request(Side::AR, "E2");
    auto whole = std::make_shared<clsDJ>(session(Side::AR));
    // Names the supplier and nothing else: with no document and no amount, the whole 800 goes to
    // the chosen account. The debit on 2202 is then an ordinary slot of the note, without the AP
    // binding of the invoice debits above.
    whole->cDwCode = QStringLiteral("V001");
    chosen.CApVouchs->Add(whole);
    chosen.cCode = QStringLiteral("2202");
    EXPECT_EQ(asText(entryBriefs(build(Side::AR, QStringLiteral("9E"), post(Side::AR, "9E", chosen)), true)), asText((QStringList{"1 2202 D800.00/0.00 q0 r0 ! AR AP # v L3", "2 1121 C800.00/0.00 q0 r0 AR L3"})));
}

// A returned note: the payable restored on its account, then the note
// back on the note account; nothing once the return has its voucher.
TEST_F(NoteEntriesTest, ReturnedNoteRestoresThePayable)
{
    note(Side::AR, "T1", "1000");
    {
        // The note is endorsed to V001 first, so that there is something to return. The block
        // keeps this request apart from the one for the return.
        clsNoteCL r = request(Side::AR, "T1");
        auto whole = std::make_shared<clsDJ>(session(Side::AR));
        whole->cDwCode = QStringLiteral("V001");
        r.CApVouchs->Add(whole);
        post(Side::AR, "9E", r);
    }
    // A partial return: 600 of the 1000 endorsed, which is also the amount of the payable restored
    // below.
    clsNoteCL r = request(Side::AR, "T1", "600");
    auto payable = std::make_shared<clsDJ>(session(Side::AP));
    payable->cFlag = QStringLiteral("AP");
    payable->cVouchType = QStringLiteral("P0");
    payable->cDwCode = QStringLiteral("V001");
    payable->iAmount = payable->iAmount_f = money("600");
    r.CApVouchs->Add(payable);
    const QString no = post(Side::AR, "TP", r);
    // The payable was passed in without a number; the posting puts the number of the document it
    // created into the same object.
    const QString created = r.CApVouchs->item(1)->cVouchID;
    clsFLList entries = build(Side::AR, QStringLiteral("TP"), no);
    ASSERT_EQ(entries.count(), 2);
    const clsFL& p = *entries.item(1);
    const clsFL& n = *entries.item(2);
    // The payable's account as the document has it, else the supplier's.
    const QString account = conn->scalar("SELECT COALESCE(cCode, '') FROM Ap_Vouch WHERE cVouchType = 'P0' AND cVouchID = ?",
                                         {created}).toString();
    EXPECT_EQ(entryBrief(p, true),
              QStringLiteral("1 %1 C600.00/600.00 q0 r0 AP L0").arg(account.isEmpty() ? QStringLiteral("2202") : account));
    EXPECT_EQ(entryBrief(n, true), QStringLiteral("2 1121 D600.00/0.00 q0 r0 AR v L3"));
    EXPECT_EQ(p.coutbillsign + u'/' + p.coutid, "P0/" + created);
    EXPECT_EQ(p.cTableName + u'|' + p.cFieldName + u'|' + p.iBillno_id, "AP_Vouch|cLink|P0" + created);
    // The two entries have different partners: the restored payable belongs to supplier V001, the
    // note goes back to customer C001.
    EXPECT_EQ(p.csup_id + u'/' + n.ccus_id, QStringLiteral("V001/C001"));
    EXPECT_EQ(n.cDigest, QStringLiteral("退票 T1"));
    EXPECT_EQ(n.coutbillsign + u'/' + n.coutid, QStringLiteral("50/T1"));
    EXPECT_EQ(n.cTableName + u'|' + n.cFieldName + u'|' + n.iBillno_id, QStringLiteral("AP_Note_Sub|cLink|AR50T1"));
    // Unlike the slots of the other operations, which have idoc 1.
    EXPECT_EQ(p.idoc + n.idoc, 0);


    // For a return, the voucher id that blocks a second build is the one on the note's own row in
    // Ap_Note_Sub; the test leaves Ap_Detail as it is.
    conn->exec("UPDATE Ap_Note_Sub SET cPZID = '9' WHERE cProcStyle = 'TP' AND cCancelNo = ?", {no});
    EXPECT_EQ(build(Side::AR, QStringLiteral("TP"), no).count(), 0);
}

}  // namespace
