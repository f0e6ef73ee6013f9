// Entries of exchange differences: each unvouchered row of the side on its
// document's account (its own, else looked up by the document's kind), the
// gain/loss account taking the counter side; links by the counter document,
// switches, dates; GetLineKmItem; a database error; the balance of every
// request.
#include "EntryKit.h"
#include "LedgerRowKit.h"
#include "VoucherKit.h"

#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"
#include "vouchers/ExchangeEntries.h"

using namespace arap;
using namespace arap::test;

namespace {

// The tests share one path: ledger rows go in under a cancel number, BuildFL runs for that number
// and side, and the resulting entries are compared with expected text.
class ExchangeEntriesTest : public VoucherFixture {
protected:
    ExchangeEntriesTest()
    {
        // Gain/loss, receivable/payable (local, US dollar), advances.
        for (const auto& [row, ar, ap, name] : std::initializer_list<std::tuple<const char*, const char*, const char*, const char*>>{
                 {"02", "660301", "660302", ""}, {"31", "1122", "2202", ""}, {"32", "112201", "220201", "美元"},
                 {"41", "2203", "1123", ""}, {"42", "220301", "112301", "美元"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ?, cArCodeName = ?, cApCodeName = ? WHERE cNum = ?",
                       {QString::fromUtf8(ar), QString::fromUtf8(ap), QString::fromUtf8(name), QString::fromUtf8(name),
                        QString::fromUtf8(row)});
        // An account kept by inventory: a row on it takes its inventory.
        conn->insertRow("code", {{"ccode", "112209"}, {"ccode_name", "应收存货"}, {"bend", 1}, {"cass_item", "ch"}, {"cother", "AR"}});
    }

    // Builds and lookups here run on this session, which adds the fixture's sysInfo to the plain
    // one for the side.
    Session of(Side side) const
    {
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    // A false result is recorded with EXPECT, because a function that returns a value cannot use
    // ASSERT; the list goes back to the caller either way. An exception passes through to the
    // test.
    clsFLList build(Side side, const QString& cancelNo)
    {
        clsZD r = entryRequest("9M", "", "3");
        // The cancel number picks the processing, so rows stored under another number stay out of
        // the list. Tests rely on this when they leave earlier rows in the table.
        r.cCancelNo = cancelNo;
        clsFLList out;
        EXPECT_TRUE(BuildFL(of(side), r, out));
        return out;
    }

    // Stores an invoice head with one line and returns the line's AutoID, which a ledger row
    // carries as its line. Both ids are read back as the table's maximum, so nothing else may
    // insert into these tables in between.
    qint64 salesLine(const char* account, const char* itemClass = nullptr, const char* item = nullptr)
    {
        // The counter gives each head its own code: S1, S2 and so on.
        conn->insertRow("SaleBillVouch", {{"cSBVCode", QStringLiteral("S%1").arg(++invoices)}, {"cVouchType", "26"}, {"cCusCode", "C001"}});
        const qint64 head = conn->scalar("SELECT MAX(SBVID) FROM SaleBillVouch").toLongLong();
        conn->insertRow("SaleBillVouchs", {{"SBVID", head}, {"cInvCode", "I001"}, {"cIncomeSub", rowText(account)},
                                           {"cItem_Class", rowText(itemClass)}, {"cItemCode", rowText(item)}});
        return conn->scalar("SELECT MAX(AutoID) FROM SaleBillVouchs").toLongLong();
    }

    // Each string starts with the entry's position and account, then D or C with the local and
    // foreign amounts, as in "1 112201 D100.00/0.00".
    static QStringList briefs(const clsFLList& list) { return entryBriefs(list, true); }

    int invoices = 0;
};

TEST_F(ExchangeEntriesTest, RowsOnTheirAccountsAndTheGainLossAccountOpposite)
{
    struct Case {
        const char* name;
        Side side;
        std::vector<LedgerRow> rows;
        QStringList expected;
    };
    // The gain/loss account takes the opposite side with the same sign, so -12.50 debit meets
    // -12.50 credit. Rows on different sides are not netted: 30.00 debit and 80.00 credit give
    // 660302 one credit of 30.00 and one debit of 80.00, not a single 50.00.
    const std::vector<Case> cases = {
        {"a row debiting 100.00: credit on the gain/loss account",
         Side::AR,
         {{.debit = "100", .code = "112201"}},
         {"1 112201 D100.00/0.00 q0 r6.5 AR L0", "2 660301 C100.00/0.00 q0 r0 ! AR AP # v L0"}},
        {"a row crediting 50.00: the mirror",
         Side::AR,
         {{.credit = "50", .code = "112201"}},
         {"1 112201 C50.00/0.00 q0 r6.5 AR L0", "2 660301 D50.00/0.00 q0 r0 ! AR AP # v L0"}},
        {"payables, both directions: two gain/loss entries, the credit one first",
         Side::AP,
         {{.side = "AP", .type = "01", .debit = "30", .code = "220201"},
          {.side = "AP", .type = "P0", .number = "D2", .credit = "80", .code = "220202"}},
         {"1 220201 D30.00/0.00 q0 r6.5 AP L0", "2 220202 C80.00/0.00 q0 r6.5 AP L0", "3 660302 C30.00/0.00 q0 r0 ! AR AP # v L0",
          "4 660302 D80.00/0.00 q0 r0 ! AR AP # v L0"}},
        {"rows with a voucher, of the other side or of another processing give nothing",
         Side::AR,
         {{.debit = "10", .code = "1122", .pzid = "PZ9"}, {.side = "AP", .credit = "20", .code = "2202"},
          {.cancelNo = "HD2", .debit = "40", .code = "1122"}},
         {}},
        {"a red revaluation keeps its side with a negative amount",
         Side::AR,
         {{.debit = "-12.5", .code = "112201"}},
         {"1 112201 D-12.50/0.00 q0 r6.5 AR L0", "2 660301 C-12.50/0.00 q0 r0 ! AR AP # v L0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own number, HD-1, HD-2 and so on, since rows of earlier cases are
        // not deleted and would otherwise join the next build.
        const QString cancelNo = QStringLiteral("HD-%1").arg(++n);
        for (LedgerRow r : c.rows) {
            // HD1 counts as "no number given" and is replaced by the case's number. A row that
            // names another number, such as HD2, keeps it and so falls outside the build.
            if (QLatin1String(r.cancelNo) == QLatin1String("HD1")) r.cancelNo = nullptr;
            // The row holds only a char pointer, so this byte array has to live until the insert
            // is done. The row itself is a copy, which leaves the case table unchanged.
            const QByteArray no = (r.cancelNo ? QString::fromUtf8(r.cancelNo) : cancelNo).toUtf8();
            r.cancelNo = no.constData();
            insertLedgerRow(*conn, r);
        }
        const clsFLList out = build(c.side, cancelNo);
        EXPECT_EQ(briefs(out), c.expected);
        // An empty text means that debits and credits agree; the case without entries must pass
        // this too.
        EXPECT_EQ(entryImbalance(out), QString());
        // The list counts from 1, so the last entry is item(count()).
        for (long i = 1; i <= out.count(); ++i) {
            const clsFL& e = *out.item(i);
            SCOPED_TRACE(entryBrief(e).toStdString());
            // The digest tells the gain/loss entry from the entries of the rows, which carry the
            // partner's name instead.
            const bool gainLoss = e.cDigest == QStringLiteral("汇兑损益");
            EXPECT_EQ(e.coutsign + e.cSign + e.cProcStyle + e.cCancelNo + e.cProcNo, QStringLiteral("SY记9M") + cancelNo + u'3');
            EXPECT_EQ(e.coutno_id, 3);
            EXPECT_EQ(e.idoc, 0);
            EXPECT_EQ(e.doutdate, QDate(2025, 6, 20));
            EXPECT_EQ(e.cdept_id + e.cPerson_id, QStringLiteral("01P01"));
            // The partner sits in the field of its side, V001 in csup_id for payables and C001 in
            // ccus_id for receivables, with the other field empty. This holds for the gain/loss
            // entry as well.
            EXPECT_EQ(c.side == Side::AP ? e.csup_id : e.ccus_id, c.side == Side::AP ? QStringLiteral("V001") : QStringLiteral("C001"));
            EXPECT_EQ(c.side == Side::AP ? e.ccus_id : e.csup_id, QString());
            EXPECT_EQ(e.cDefine[0].value_or(QString()), QStringLiteral("甲"));
            EXPECT_FALSE(e.bTaxFlag || e.bPrePay);
            EXPECT_TRUE(e.csettle.isEmpty() && e.cn_id.isEmpty() && !e.dt_date.isValid() && e.cBlueID.isEmpty());
            if (gainLoss) {
                // Marked like the last row, linked to nothing.
                EXPECT_EQ(e.coutbillsign + e.coutid, QString::fromUtf8(c.rows.back().type) + QString::fromUtf8(c.rows.back().number));
                // Joined, the three fields give a single 0, so two of them are empty and no
                // document is pointed to.
                EXPECT_EQ(e.cTableName + e.cFieldName + e.iBillno_id, QStringLiteral("0"));
                EXPECT_TRUE(e.md_f.isZero() && e.mc_f.isZero());
            } else {
                // The apostrophe in the partner's name must reach the digest unchanged.
                EXPECT_EQ(e.cDigest, QStringLiteral("汇兑 O'Neil"));
            }
        }
    }
}

// Rows without an account of their own: the account recorded on the
// document by its kind, with the fallbacks each kind has; the item from
// the row, the line, or the account's class.
TEST_F(ExchangeEntriesTest, AccountsLookedUpByTheDocumentsKind)
{
    const qint64 line = salesLine("112203", "00", "X1");
    // A line that exists but records no account, as opposed to the id 999999 below, which matches
    // no line.
    const qint64 blank = salesLine("");
    conn->insertRow("PurBillVouchs", {{"PBVID", 1}, {"cDebitHead", "220203"}, {"cItem_Class", "00"}, {"cItemCode", "Y1"}});
    const qint64 purchase = conn->scalar("SELECT MAX(ID) FROM PurBillVouchs").toLongLong();
    conn->insertRow("Ap_Vouch", {{"cLink", "R0D1"}, {"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", "D1"}, {"cCode", "112204"},
                                 {"cItem_Class", "00"}, {"cItemCode", "Z1"}});
    conn->insertRow("Ap_CloseBills", {{"iID", 1}, {"iType", 0}, {"cKm", "112205"}, {"cXmClass", "00"}, {"cXm", "W1"}});
    const qint64 closeLine = conn->scalar("SELECT MAX(ID) FROM Ap_CloseBills").toLongLong();
    conn->insertRow("Ap_CloseBills", {{"iID", 1}, {"iType", 1}});
    // Assumes the line just inserted got the id right after closeLine, so no other insert may come
    // between the two.
    const qint64 noKm = closeLine + 1;
    const QString contract = contractSettlement({"300", "200"});
    // Sorting by guid fixes which of the two balance lines is first: the first gets an account and
    // item, the second has its account cleared to test the fallback.
    const RecordSet guids = conn->query("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ? ORDER BY balancesguid", {contract});
    conn->exec("UPDATE CM_Balances SET cKmCode = '112206', cItem_Class = '00', cItemCode = 'V1' WHERE balancesguid = ?",
               {guids.at(0, 0).toString()});
    conn->exec("UPDATE CM_Balances SET cKmCode = NULL WHERE balancesguid = ?", {guids.at(1, 0).toString()});
    // These byte arrays must outlive the case table, whose rows keep only pointers to their text.
    const QByteArray g1 = guids.at(0, 0).toString().toUtf8();
    const QByteArray g2 = guids.at(1, 0).toString().toUtf8();

    struct Case {
        const char* name;
        LedgerRow row;
        const char* expected;  // account, item class/code
    };
    // Three outcomes are told apart: the document's recorded account, the customer's account when
    // a sales, receipt or contract line has none or is gone, and no account at all for a missing
    // R0 head or type 11. In the first case the row's own account wins over its sales line: 112209
    // has class ch, so the item is ch/I001 and not the line's 00/X1.
    const Case cases[] = {
        {"own account: no document read, the item by the account's class", {.code = "112209", .line = line, .inventory = "I001"},
         "112209 ch/I001"},
        {"sales line's recorded account and item", {.line = line}, "112203 00/X1"},
        {"sales line without account: the customer's of the currency", {.line = blank}, "112201 /"},
        {"sales line gone: the customer's, the row's item", {.line = 999999, .itemClass = "00", .itemCode = "R1"}, "112201 00/R1"},
        {"other document: the head's account and item", {.type = "R0", .number = "D1"}, "112204 00/Z1"},
        {"other document gone: no account, no fallback", {.type = "R0", .number = "D9", .itemClass = "00", .itemCode = "R1"},
         "- 00/R1"},
        {"receipt line's account", {.type = "48", .number = "B1", .closeLine = closeLine}, "112205 00/W1"},
        {"receipt line without account, prepayment: the advance account", {.type = "48", .number = "B1", .closeLine = noKm, .prepay = true},
         "220301 /"},
        {"receipt line gone, not a prepayment: the customer's", {.type = "48", .number = "B1", .closeLine = 999999}, "112201 /"},
        {"contract line of the side's view", {.type = "60", .number = "H1", .guid = g1.constData()}, "112206 00/V1"},
        {"contract line without account: the customer's", {.type = "60", .number = "H1", .guid = g2.constData()}, "112201 /"},
        {"contract line gone: the customer's", {.type = "60", .number = "H1", .guid = "nope"}, "112201 /"},
        {"outsourcing invoice: nothing looked up", {.type = "11", .number = "W1", .itemClass = "00", .itemCode = "R1"}, "- 00/R1"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray no = QStringLiteral("HK-%1").arg(++n).toUtf8();
        LedgerRow r = c.row;
        r.cancelNo = no.constData();
        r.debit = "10";
        insertLedgerRow(*conn, r);
        const clsFLList out = build(Side::AR, QString::fromUtf8(no));
        // One row gives its own entry and one gain/loss entry, even when no account was found.
        // ASSERT stops here because item(1) is dereferenced next.
        ASSERT_EQ(out.count(), 2);
        const clsFL& e = *out.item(1);
        // A dash stands for an empty account, so the expected text shows it plainly.
        EXPECT_EQ(QStringLiteral("%1 %2/%3").arg(e.cCode.isEmpty() ? QStringLiteral("-") : e.cCode, e.cItem_Class, e.citem_id),
                  QString::fromUtf8(c.expected));
    }

    // An AP purchase row whose line is gone: the vendor's payable account.
    insertLedgerRow(*conn, {.cancelNo = "HK-P", .side = "AP", .type = "01", .number = "P1", .credit = "5", .line = 999999});
    insertLedgerRow(*conn, {.cancelNo = "HK-P", .side = "AP", .type = "01", .number = "P1", .credit = "5", .line = purchase});
    const clsFLList ap = build(Side::AP, QStringLiteral("HK-P"));
    // The missing line falls back to 220201, while the existing one gives its recorded 220203.
    // Both rows credit 5.00, so they share one gain/loss debit of 10.00.
    EXPECT_EQ(briefs(ap), (QStringList{"1 220201 C5.00/0.00 q0 r6.5 AP L0", "2 220203 C5.00/0.00 q0 r6.5 AP L0",
                                       "3 660302 D10.00/0.00 q0 r0 ! AR AP # v L0"}));
}

// The link of each row by its counter document.
TEST_F(ExchangeEntriesTest, LinksByTheCounterDocument)
{
    // The expected text is table, key field and key value. Two bare spaces mean that all three are
    // empty, as for type 11.
    const struct {
        LedgerRow row;
        const char* link;
    } cases[] = {
        {{.type = "R0", .number = "D1"}, "AP_Vouch cLink R0D1"},
        {{.type = "26", .number = "S1", .line = 41}, "SaleBillVouchs AutoID 41"},
        {{.side = "AP", .type = "01", .number = "P1", .line = 42}, "PurBillVouchs ID 42"},
        {{.type = "48", .number = "B1", .closeLine = 43}, "Ap_CloseBills ID 43"},
        {{.type = "60", .number = "H1", .guid = "g-1"}, "AR_V_Balance balancesguid g-1"},
        {{.side = "AP", .type = "60", .number = "H2", .guid = "g-2"}, "AP_V_Balance balancesguid g-2"},
        {{.side = "AP", .type = "11", .number = "W1", .line = 44}, "  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        LedgerRow r = c.row;
        r.cancelNo = "HL";
        r.debit = "1";
        // With an account of its own the row needs no lookup, so the link comes from the row's
        // fields alone; the test stores none of these documents.
        r.code = "1";
        r.flag = 1;
        insertLedgerRow(*conn, r);
        const Side side = QLatin1String(r.side) == QLatin1String("AP") ? Side::AP : Side::AR;
        const clsFLList out = build(side, QStringLiteral("HL"));
        // The cases share the number HL, so the row has to go before the next case or the count of
        // two would not hold.
        conn->exec("DELETE FROM Ap_Detail WHERE cCancelNo = 'HL'");
        ASSERT_EQ(out.count(), 2);
        const clsFL& e = *out.item(1);
        EXPECT_EQ(e.cTableName + u' ' + e.cFieldName + u' ' + e.iBillno_id, QString::fromUtf8(c.link));
        EXPECT_EQ(e.iLink, 1);
        EXPECT_EQ(out.item(2)->iLink, 1) << "the gain/loss entry takes the last row's flag";
    }
}

TEST_F(ExchangeEntriesTest, GetLineKmItemByType)
{
    const qint64 line = salesLine("112203", "00", "X1");
    conn->insertRow("Ap_Vouch", {{"cLink", "P0D1"}, {"cFlag", "AP"}, {"cVouchType", "P0"}, {"cVouchID", "D1"}, {"cCode", "2202"}});
    EntryLookups k(of(Side::AR));
    // The value k is a marker: it shows whether a call overwrote the references, even with empty
    // text, or left them alone.
    QString cls = QStringLiteral("k");
    QString code = QStringLiteral("k");
    EXPECT_EQ(GetLineKmItem(k, QStringLiteral("26"), QString(), cls, code, line), QStringLiteral("112203"));
    EXPECT_EQ(cls + u'/' + code, QStringLiteral("00/X1"));
    // A Null class and code come back empty.
    EXPECT_EQ(GetLineKmItem(k, QStringLiteral("P0"), QStringLiteral("D1"), cls, code, 0), QStringLiteral("2202"));
    EXPECT_EQ(cls + u'/' + code, QStringLiteral("/"));
    // Nothing found, or a type of no lookup: the references keep their values.
    cls = code = QStringLiteral("k");
    // Number and line id match nothing here, and 11 and 60 have no lookup in this function, so
    // each type must return an empty account.
    for (const char* type : {"26", "01", "48", "R0", "11", "60"})
        EXPECT_EQ(GetLineKmItem(k, QString::fromLatin1(type), QStringLiteral("none"), cls, code, 999999), QString()) << type;
    EXPECT_EQ(cls + u'/' + code, QStringLiteral("k/k"));
    // A number that reads like SQL is a value.
    EXPECT_EQ(GetLineKmItem(k, QStringLiteral("P0"), QStringLiteral("D1' OR '1'='1"), cls, code, 0), QString());
}

// A failing read is not passed over; a row with its own account reads no
// document at all.
TEST_F(ExchangeEntriesTest, ADatabaseErrorLeavesTheBuilder)
{
    insertLedgerRow(*conn, {.cancelNo = "HE", .debit = "10", .code = "112201", .line = 1});
    // With the table renamed, any read of it fails. The build that follows still gives two
    // entries, which shows that a row with its own account never touches the sales line.
    conn->exec("ALTER TABLE SaleBillVouchs RENAME TO gone_x");
    EXPECT_EQ(build(Side::AR, QStringLiteral("HE")).count(), 2);
    // The same line without an account forces the lookup, so the next build has to run into the
    // missing table.
    insertLedgerRow(*conn, {.cancelNo = "HE", .debit = "10", .line = 1});
    clsZD r = entryRequest("9M", "", "3");
    r.cCancelNo = QStringLiteral("HE");
    clsFLList out;
    // The error must leave BuildFL as an exception; a false return or an entry without an account
    // would hide it.
    EXPECT_THROW(BuildFL(of(Side::AR), r, out), Error);
    // EXPECT_THROW does not end the test when it fails, so the table gets its name back in that
    // case too.
    conn->exec("ALTER TABLE gone_x RENAME TO SaleBillVouchs");
}

}  // namespace
