// Entries of merges and red-letter offsets: one bound entry per ledger row
// on its side and amount; merges over rows posted by the merge itself (the
// account the row was posted to, kept only when this side controls it; the
// rate from the amounts), offsets over rows of the shapes the offset leaves
// (the account recorded on the document, by its kind); links, switches,
// dates; the balance of every complete processing.
#include "EntryKit.h"
#include "LedgerRowKit.h"
#include "VoucherKit.h"

#include "posting/MergePosting.h"
#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"
#include "vouchers/MergeEntries.h"

using namespace arap;
using namespace arap::test;

namespace {

// Ledger rows reach Ap_Detail in two ways: posted by JZ_BZ through merge, or written directly by
// insertLedgerRow. BuildFL then turns the rows of one cancel number into entries, and a brief puts
// each on one line. In "1 1122 D-90.00/-90.00 q0 r0 AR" stand the number, the account ("-" when
// there is none), the side with its local and foreign amounts, the quantity, the rate and the
// controlling side.
class MergeEntriesTest : public VoucherFixture {
protected:
    MergeEntriesTest()
    {
        // Default accounts, receivables column first. Rows 31 and 41 give the partner's and the
        // advance account; 32 and 42 give the same for 美元 through their name columns. A fallback
        // on a 美元 row therefore lands on 112201 or 220301, not on 1122 or 2203.
        for (const auto& [row, ar, ap, name] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"31", "1122", "2202", ""}, {"32", "112201", "220201", "美元"}, {"41", "2203", "1151", ""},
                 {"42", "220301", "115101", "美元"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ?, cArCodeName = ?, cApCodeName = ? WHERE cNum = ?",
                       {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(name), QString::fromUtf8(name),
                        QString::fromUtf8(row)});
        // The cother value decides whether an entry may keep an account: a receivables entry needs
        // AR there, a payables entry AP. The tests use 6001, which is not listed here, as an
        // account outside the side's control.
        for (const auto& [code, side] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"2203", "AR"}, {"1151", "AP"}, {"112201", "AR"}, {"220201", "AP"}, {"112203", "AR"}, {"112204", "AR"},
                 {"220203", "AP"}, {"220209", "AP"}, {"220301", "AR"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", code}, {"bend", 1}, {"cother", side}});
        // A receivable kept by item class "00".
        conn->exec("UPDATE code SET cass_item = '00' WHERE ccode = '112203'");
        // With bcal 0 the rate is foreign over local: 700 against 100 日元 gives 100 / 700 =
        // 0.142857, where 美元 gives 700 / 100 = 7.
        conn->insertRow("foreigncurrency", {{"cexch_name", "日元"}, {"cexch_code", "JPY"}, {"bcal", 0}, {"idec", 2}});
    }

    Session of(Side side, bool simple = false) const
    {
        Session x = session(side);
        // The option goes on a copy, because info belongs to the fixture and a change there would
        // reach later sessions of the same test. The model is given both as an option and as the
        // session's own field, so code reading either one sees the same model.
        auto i = std::make_shared<SysInfo>(*info);
        if (simple) i->setOption(QStringLiteral("SysAppStyle"), QStringLiteral("1"));
        x.sysInfo = i;
        x.SysAppStyle = simple;
        return x;
    }

    clsFLList build(Side side, const char* code, const QString& cancelNo, bool simple = false)
    {
        clsZD r = entryRequest(code, "", "6");
        r.cCancelNo = cancelNo;
        clsFLList out;
        // A request that matches no rows must still succeed and leave the list empty; the check on
        // vouchered rows relies on that. This is an EXPECT because ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(BuildFL(of(side, simple), r, out));
        return out;
    }

    // A merge by the posting: the document's balance moved to the target.
    QString merge(Side side, const QString& type, const QString& number, const char* amount, const QString& target,
                  qint64 closeLine = 0)
    {
        auto r = std::make_shared<ClsNewDJ>();
        r->cVouchType = type;
        r->cVouchID = number;
        r->cDwCode = side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001");
        r->cExch_Name = QStringLiteral("人民币");
        r->iExchRate = 1;
        // Both amounts are the same because the row is in 人民币 at rate 1, which is why the merged
        // entries show -90.00/-90.00.
        r->iAmount = r->iAmount_f = money(amount);
        // Stays 0 for a whole document. For a receipt it is the id of the line whose balance
        // moves, as the lines of one receipt can differ in kind.
        r->iClosesID = closeLine;
        r->dVouchDate = day(3, 10);
        // Differs from the document date of March 10, so the later check for June 20 cannot pass
        // on dVouchDate by mistake.
        r->dRegDate = day(6, 20);
        clsNewDJList rows;
        rows.Add(r);
        bool flag = false;
        const QString no = JZ_BZ(session(side), rows, target, flag);
        // Stops the test at once; with an empty number the later queries would select the wrong
        // rows or none, and the failure would show far from its cause.
        if (no.isEmpty()) throw std::runtime_error("no merge");
        return no;
    }

    qint64 line(const char* table, const char* account, const char* itemClass = nullptr, const char* item = nullptr)
    {
        // Sales lines name their columns differently: AutoID, SBVID and cIncomeSub. The purchase
        // and outsourcing tables share ID, PBVID and cDebitHead, so one flag is enough for the
        // three tables.
        const bool sales = QLatin1String(table) == QLatin1String("SaleBillVouchs");
        conn->insertRow(table, {{sales ? "SBVID" : "PBVID", 1}, {"cInvCode", "I001"}, {sales ? "cIncomeSub" : "cDebitHead", rowText(account)},
                                {"cItem_Class", rowText(itemClass)}, {"cItemCode", rowText(item)}});
        // The highest id is that of the row just inserted, as long as ids grow and nothing else
        // writes to the table in between.
        return conn->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(sales ? "AutoID" : "ID", QLatin1String(table))).toLongLong();
    }

    static QStringList briefs(const clsFLList& list) { return entryBriefs(list, true); }
};

// A receivable and a payable document moved from one partner to another:
// two bound entries with amounts locked, the first partner's and the
// second's, balancing each other.
TEST_F(MergeEntriesTest, MergeMovesADocumentBetweenPartners)
{
    for (const Side side : {Side::AR, Side::AP}) {
        const bool ap = side == Side::AP;
        SCOPED_TRACE(ap ? "payables" : "receivables");
        const QString doc = otherDoc(side, ap ? QStringLiteral("P0") : QStringLiteral("R0"), ap ? QStringLiteral("V001") : QStringLiteral("C001"),
                                     "90", !ap);
        const QString no = merge(side, ap ? QStringLiteral("P0") : QStringLiteral("R0"), doc, "90", ap ? QStringLiteral("V002") : QStringLiteral("C002"));
        const clsFLList out = build(side, "BZ", no);
        // Both entries stand on the same side and cancel out by sign: the first partner gets -90,
        // the second 90, sum 0. The side is the document's own, debit for a receivable and credit
        // for a payable.
        EXPECT_EQ(briefs(out), ap ? (QStringList{"1 2202 C-90.00/-90.00 q0 r0 AP L0", "2 2202 C90.00/90.00 q0 r0 AP L0"})
                                  : (QStringList{"1 1122 D-90.00/-90.00 q0 r0 AR L0", "2 1122 D90.00/90.00 q0 r0 AR L0"}));
        EXPECT_EQ(entryImbalance(out), QString());
        QStringList partners;
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            // The part after the bar is the partner field of the other side, which must stay
            // empty.
            partners << (ap ? e.csup_id : e.ccus_id) + u'|' + (ap ? e.ccus_id : e.csup_id);
            EXPECT_EQ(e.cSign + e.cProcStyle + e.cCancelNo, QStringLiteral("记BZ") + no);
            // The second partner's entry also refers to the original document, since the merge
            // moves its balance without creating a new one.
            EXPECT_EQ(e.coutbillsign + e.coutid, (ap ? QStringLiteral("P0") : QStringLiteral("R0")) + doc);
            EXPECT_EQ(e.idoc, 0);
            EXPECT_EQ(e.doutdate, day(6, 20)) << "the merge's date";
            EXPECT_EQ(e.cTableName + u' ' + e.cFieldName + u' ' + e.iBillno_id,
                      QStringLiteral("AP_Vouch cLink ") + (ap ? QStringLiteral("P0") : QStringLiteral("R0")) + doc);
            EXPECT_FALSE(e.bvalueedit);
            EXPECT_TRUE(e.bcodeedit);
        }
        EXPECT_EQ(partners, ap ? (QStringList{"V001|", "V002|"}) : (QStringList{"C001|", "C002|"}));
        // Once vouchered the rows give nothing.
        conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ1' WHERE cCancelNo = ?", {no});
        // Offsets behave differently: there a row that already has a voucher id still gives its
        // entry.
        EXPECT_EQ(build(side, "BZ", no).count(), 0);
    }
}

// Rows without an account: the advance account for receipts and payments,
// the partner's otherwise; an account this side does not control is dropped
// in the detailed model and kept in the simple one.
TEST_F(MergeEntriesTest, MergeAccountsAndControl)
{
    // The receipt has two lines, 100 of kind 0 and 40 of kind 1. The merge takes the second
    // through firstLineId + 1, which relies on the lines having consecutive ids.
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "100"}, {1, "40"}});
    const QString prepay = merge(Side::AR, QStringLiteral("48"), rec.cVouchID, "40", QStringLiteral("C002"), rec.firstLineId + 1);
    const QString doc = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "70", true);
    const QString other = merge(Side::AR, QStringLiteral("R0"), doc, "70", QStringLiteral("C002"));
    // Clears the account on the rows of both merges, so the next two checks see nothing but the
    // fallback. The 40 from the receipt goes to 2203 and the 70 from the other document to 1122.
    conn->exec("UPDATE Ap_Detail SET cCode = NULL WHERE cProcStyle = 'BZ'");
    EXPECT_EQ(briefs(build(Side::AR, "BZ", prepay)), (QStringList{"1 2203 C-40.00/-40.00 q0 r0 AR L0", "2 2203 C40.00/40.00 q0 r0 AR L0"}));
    EXPECT_EQ(briefs(build(Side::AR, "BZ", other)), (QStringList{"1 1122 D-70.00/-70.00 q0 r0 AR L0", "2 1122 D70.00/70.00 q0 r0 AR L0"}));

    conn->exec("UPDATE Ap_Detail SET cCode = '6001' WHERE cCancelNo = ?", {other});
    // Losing the account does not lose the entry: both remain with their amounts and the AR
    // binding, and the account is left blank.
    EXPECT_EQ(briefs(build(Side::AR, "BZ", other)), (QStringList{"1 - D-70.00/-70.00 q0 r0 AR L0", "2 - D70.00/70.00 q0 r0 AR L0"}));
    EXPECT_EQ(briefs(build(Side::AR, "BZ", other, true)),
              (QStringList{"1 6001 D-70.00/-70.00 q0 r0 AR L0", "2 6001 D70.00/70.00 q0 r0 AR L0"}));
    // The payables' account is not this side's either.
    conn->exec("UPDATE Ap_Detail SET cCode = '2202' WHERE cCancelNo = ?", {other});
    // 2202 is a controlled account, but by payables. Being controlled by some side is not enough;
    // it has to be the side of the request.
    EXPECT_EQ(build(Side::AR, "BZ", other).item(1)->cCode, QString());
}

// A rate of 0 is worked out from the two amounts, on whichever side they stand. A stored rate wins
// even when the amounts disagree: 6.5 stays although 700 / 100 is 7. Without a foreign amount
// there is nothing to divide by and the rate stays 0. In local currency the stored 1 comes out as
// 0.
TEST_F(MergeEntriesTest, MergeRateFromTheAmounts)
{
    const struct {
        const char* name;
        LedgerRow row;
        const char* expected;
    } cases[] = {
        {"multiplying currency, rate 0", {.debit = "700", .currency = "美元", .rate = 0, .debitF = "100"}, "1 1122 D700.00/100.00 q0 r7 AR L0"},
        {"dividing currency, rate 0", {.debit = "700", .currency = "日元", .rate = 0, .debitF = "100"},
         "1 1122 D700.00/100.00 q0 r0.142857 AR L0"},
        {"credit side, rate 0", {.credit = "700", .currency = "美元", .rate = 0, .creditF = "100"}, "1 1122 C700.00/100.00 q0 r7 AR L0"},
        {"no foreign amount: rate 0 stays", {.debit = "700", .currency = "美元", .rate = 0}, "1 1122 D700.00/0.00 q0 r0 AR L0"},
        {"a stored rate", {.debit = "700", .currency = "美元", .rate = 6.5, .debitF = "100"}, "1 1122 D700.00/100.00 q0 r6.5 AR L0"},
        {"local currency", {.debit = "700", .currency = "人民币", .rate = 1, .debitF = "700"}, "1 1122 D700.00/700.00 q0 r0 AR L0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row gets a pointer into these bytes, so the array has to live until the insert is
        // done. A new number for each case keeps earlier rows out of the build.
        const QByteArray no = QStringLiteral("BZ-%1").arg(++n).toUtf8();
        LedgerRow r = c.row;
        r.proc = "BZ";
        r.cancelNo = no.constData();
        r.code = "1122";
        insertLedgerRow(*conn, r);
        const clsFLList out = build(Side::AR, "BZ", QString::fromUtf8(no));
        ASSERT_EQ(out.count(), 1);
        EXPECT_EQ(entryBrief(*out.item(1), true), QString::fromUtf8(c.expected));
    }
}

// Offsets: each row on the account its document records, with the item of
// the line; fallbacks to the partner's account of the side the document
// belongs to; receipts bound with "KZ".
TEST_F(MergeEntriesTest, OffsetAccountsByTheDocumentsKind)
{
    // 112203 is kept by item class 00, so this line's X1 is expected on the entry. The red line
    // below has neither an item nor an account with a class.
    const qint64 blue = line("SaleBillVouchs", "112203", "00", "X1");
    const qint64 red = line("SaleBillVouchs", "112204");
    const qint64 purchase = line("PurBillVouchs", "220203", "00", "Y1");
    const qint64 outsourcing = line("OM_PurBillVouchs", "220209");
    // Has no account of its own, so its entry falls back to the vendor's 220201, while the line
    // before it keeps 220209.
    const qint64 outsourcingBlank = line("OM_PurBillVouchs", nullptr);
    conn->insertRow("Ap_Vouch", {{"cLink", "R0D1"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D1"}, {"cCode", "112201"},
                                 {"cItem_Class", "00"}, {"cItemCode", "Z1"}});
    conn->insertRow("Ap_Vouch", {{"cLink", "R0D2"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D2"}});
    conn->insertRow("Ap_Vouch", {{"cLink", "R0D3"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D3"}, {"cCode", "6001"}});
    // An empty account counts as recorded and gives an entry without one, whereas the NULL of D2
    // falls back to the partner's. Code that treats the two alike would break one of these
    // expectations.
    conn->insertRow("Ap_Vouch", {{"cLink", "R0D4"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D4"}, {"cCode", ""}});
    conn->insertRow("Ap_CloseBills", {{"iID", 1}, {"iType", 0}, {"cKm", "112201"}, {"cXmClass", "00"}, {"cXm", "W1"}});
    const qint64 closeLine = conn->scalar("SELECT MAX(ID) FROM Ap_CloseBills").toLongLong();
    const QString contract = contractSettlement({"300", "200"});
    // The order by guid decides which contract line loses its account below. Either may, because
    // the expected amounts come from the ledger rows and not from the 300 and 200.
    const RecordSet guids = conn->query("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ? ORDER BY balancesguid", {contract});
    conn->exec("UPDATE CM_Balances SET cKmCode = NULL WHERE balancesguid = ?", {guids.at(1, 0).toString()});
    const QByteArray g1 = guids.at(0, 0).toString().toUtf8();
    const QByteArray g2 = guids.at(1, 0).toString().toUtf8();

    struct Case {
        const char* name;
        Side side;
        std::vector<LedgerRow> rows;
        QStringList expected;  // brief, item
    };
    // Debits equal credits within each case, or the balance check in the loop would fail; in the
    // third, credits 5 + 7 and debits 5 + 6 + 1 are both 12. D9 has no document at all and is
    // treated like D2. Ids such as 999999 stand for lines that are gone. The fallbacks are the 美元
    // accounts of rows 32 and 42.
    const std::vector<Case> cases = {
        {"red against blue sales invoice: each on its line's account, the item of the account's class",
         Side::AR,
         {{.type = "26", .number = "S1", .credit = "30", .line = blue, .inventory = "I001"},
          {.type = "26", .number = "S2", .debit = "30", .line = red}},
         {"1 112203 C30.00/0.00 q0 r6.5 AR L0 00/X1", "2 112204 D30.00/0.00 q0 r6.5 AR L0 /"}},
        {"a row whose lookup finds nothing has no item after a row with one",
         Side::AR,
         {{.type = "26", .number = "S1", .credit = "10", .line = blue}, {.type = "26", .number = "S3", .debit = "10", .line = 999999}},
         {"1 112203 C10.00/0.00 q0 r6.5 AR L0 00/X1", "2 112201 D10.00/0.00 q0 r6.5 AR L0 /"}},
        {"other documents: recorded (item as stored), Null: the partner's, uncontrolled or empty: none",
         Side::AR,
         {{.type = "R0", .number = "D1", .credit = "5"}, {.type = "R0", .number = "D2", .debit = "5"},
          {.type = "R0", .number = "D3", .credit = "7"}, {.type = "R0", .number = "D4", .debit = "6"},
          {.type = "R0", .number = "D9", .debit = "1"}},
         {"1 112201 C5.00/0.00 q0 r6.5 AR L0 00/Z1", "2 112201 D5.00/0.00 q0 r6.5 AR L0 /", "3 - C7.00/0.00 q0 r6.5 AR L0 /",
          "4 - D6.00/0.00 q0 r6.5 AR L0 /", "5 112201 D1.00/0.00 q0 r6.5 AR L0 /"}},
        {"receipt lines: the line's account, else advance or partner by prepayment",
         Side::AR,
         {{.type = "48", .number = "B1", .debit = "8", .closeLine = closeLine},
          {.type = "48", .number = "B1", .credit = "4", .closeLine = 999999, .prepay = true},
          {.type = "48", .number = "B1", .credit = "4", .closeLine = 999998}},
         {"1 112201 D8.00/0.00 q0 r6.5 AR L0 00/W1", "2 220301 C4.00/0.00 q0 r6.5 AR L0 /", "3 112201 C4.00/0.00 q0 r6.5 AR L0 /"}},
        {"contract lines of the side's view, else the partner's",
         Side::AR,
         {{.type = "60", .number = "H1", .credit = "3", .guid = g1.constData()},
          {.type = "60", .number = "H1", .debit = "3", .guid = g2.constData()}},
         {"1 1122 C3.00/0.00 q0 r6.5 AR L0 /", "2 112201 D3.00/0.00 q0 r6.5 AR L0 /"}},
        {"payables: purchase line's account, line gone: the vendor's; outsourcing lines on their own lines",
         Side::AP,
         {{.side = "AP", .type = "01", .number = "P1", .debit = "20", .line = purchase},
          {.side = "AP", .type = "01", .number = "P2", .credit = "20", .line = 999999},
          {.side = "AP", .type = "11", .number = "W1", .debit = "7", .line = outsourcing},
          {.side = "AP", .type = "11", .number = "W2", .credit = "7", .line = outsourcingBlank}},
         {"1 220203 D20.00/0.00 q0 r6.5 AP L0 00/Y1", "2 220201 C20.00/0.00 q0 r6.5 AP L0 /", "3 220209 D7.00/0.00 q0 r6.5 AP L0 /",
          "4 220201 C7.00/0.00 q0 r6.5 AP L0 /"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray no = QStringLiteral("HC-%1").arg(++n).toUtf8();
        // Taken by value, because the cases are const and each row still needs its processing code
        // and number.
        for (LedgerRow r : c.rows) {
            r.proc = "9N";
            r.cancelNo = no.constData();
            insertLedgerRow(*conn, r);
        }
        // A vouchered row counts; the other side's does not.
        conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ7' WHERE Auto_ID = (SELECT MIN(Auto_ID) FROM Ap_Detail WHERE cCancelNo = ?)",
                   {QString::fromUtf8(no)});
        // If the build picked up this row, the list would have one entry too many and be 99 out of
        // balance.
        insertLedgerRow(*conn, {.proc = "9N", .cancelNo = no.constData(), .side = c.side == Side::AP ? "AR" : "AP", .debit = "99"});
        const clsFLList out = build(c.side, "9N", QString::fromUtf8(no));
        QStringList got;
        for (long i = 1; i <= out.count(); ++i)
            got << entryBrief(*out.item(i), true) + u' ' + out.item(i)->cItem_Class + u'/' + out.item(i)->citem_id;
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(entryImbalance(out), QString());
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            EXPECT_EQ(e.idoc, 0);
            EXPECT_EQ(e.doutdate, QDate(2025, 6, 20));
            EXPECT_EQ(e.cProcStyle + e.cCancelNo, QStringLiteral("9N") + QString::fromUtf8(no));
            EXPECT_FALSE(e.bvalueedit);
            // Expected even where the document or its line does not exist, as with D9, so the
            // value cannot come from there.
            EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
        }
    }
}

// Offsets read the row's quantities, date and currency rule; links as the
// exchange differences give them.
TEST_F(MergeEntriesTest, OffsetDatesRatesAndLinks)
{
    const QDate regDate(2025, 6, 28);
    insertLedgerRow(*conn, {.proc = "9N", .cancelNo = "HC-L", .type = "R0", .number = "D1", .credit = "5", .code = "1122",
                            .currency = "人民币", .rate = 1, .creditF = "5", .creditQ = 3});
    // Three dates could be confused here; moving the registration date to June 28 separates it
    // from the June 20 that is expected.
    conn->exec("UPDATE Ap_Detail SET dRegDate = ? WHERE cCancelNo = 'HC-L'", {regDate});
    const clsFLList out = build(Side::AR, "9N", QStringLiteral("HC-L"));
    ASSERT_EQ(out.count(), 1);
    const clsFL& e = *out.item(1);
    EXPECT_EQ(entryBrief(e, true), QStringLiteral("1 1122 C5.00/5.00 q3 r0 AR L0"));
    EXPECT_EQ(e.doutdate, QDate(2025, 6, 20)) << "the document's date, not the registration date";
    // No Ap_Vouch row is inserted for D1 in this test; the link is put together from the row's
    // type and number, R0 and D1.
    EXPECT_EQ(e.cTableName + u' ' + e.cFieldName + u' ' + e.iBillno_id, QStringLiteral("AP_Vouch cLink R0D1"));
    EXPECT_EQ(e.coutsign, entryRequest("9N", "", "6").cProcSign);
}

}  // namespace
