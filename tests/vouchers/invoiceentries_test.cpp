// Entries of sales, purchase and outsourcing invoices: accounts from the
// settings, sides and signs, entry numbers, tax entries, summaries, items,
// rates and links; a database error leaves the builder; every complete
// invoice balances, as entries and as waiting vouchers.
#include "EntryKit.h"
#include "VoucherKit.h"

#include "support/EntryBalance.h"
#include "vouchers/EntryBuilding.h"
#include "vouchers/InvoiceEntries.h"

using namespace arap;
using namespace arap::test;

namespace {

// Amounts are text so that money() parses them exactly. The nat fields hold local currency, the
// others the invoice's own currency. Tests fill the struct by position, so a new text field put
// between existing ones would silently shift values. `{{}}` as a line list means one line of these
// defaults: I001, 100 net, no tax.
struct Line {
    const char* inventory = "I001";
    const char* natMoney = "100";
    const char* money = "100";
    const char* natTax = "0";
    const char* tax = "0";
    double quantity = 1;
    // An empty class or code reaches the table as Null through orNull, which is how a line without
    // an item of its own is written.
    const char* itemClass = "";
    const char* itemCode = "";
};

class InvoiceEntriesTest : public VoucherFixture {
protected:
    InvoiceEntriesTest()
    {
        // The third text goes to cass_item, with empty written as Null. It decides what item an
        // entry on the account carries: entries on 1402 and 6051 get class ch with the inventory
        // code, those on 112201 class 00.
        for (const auto& [code, name, item] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"600102", "销售退回", ""}, {"222101", "销项税额", ""}, {"222102", "进项税额", ""},
                 {"1402", "在途物资", "ch"}, {"6051", "其他业务收入", "ch"}, {"112201", "应收美元", "00"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cass_item", *item ? SqlValue(QString::fromUtf8(item)) : SqlValue(kNull)}});
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"cInvCCode", "01"}, {"cInvStd", "Y2-90"}});
        // I001 is in class 01, which has no row in Ap_InvCode here, so its accounts come from the
        // basic settings. I002 is in class 02, whose receivables row below replaces 6001 with
        // 6051. Purchases of I002 still go to 1402, because that row is for AR.
        conn->insertRow("Inventory", {{"cInvCode", "I002"}, {"cInvName", "线缆"}, {"cInvCCode", "02"}});
        // Class 02 of either side on the accounts kept by inventory.
        conn->insertRow("Ap_InvCode", {{"itag", 1}, {"cKeyCode", "02"}, {"cFlag", "AR"}, {"cInpCode1", "6051"}});
        // As the expected entries show, row 11 supplies revenue, 12 sales tax, 13 the return
        // account, 21 the purchase account, 22 purchase tax and 31 the partner account for local
        // currency.
        basicAccount("11", "6001", "");
        basicAccount("12", "222101", "");
        basicAccount("13", "600102", "");
        basicAccount("21", "", "1402");
        basicAccount("22", "", "222102");
        basicAccount("31", "1122", "2202");
        // Row 32 holds the dollar partner accounts, matched by currency name. This is an UPDATE,
        // so the row must already exist; without it nothing would change and dollar invoices would
        // lose 112201 and 220201.
        conn->exec("UPDATE Ap_InputCode SET cArCode = '112201', cArCodeName = '美元', cApCode = '220201', "
                   "cApCodeName = '美元' WHERE cNum = '32'");
    }

    // Null pointer and empty text both become Null, so a case can pass "" as currency to store an
    // invoice without one.
    static SqlValue orNull(const char* t) { return t && *t ? SqlValue(QString::fromUtf8(t)) : SqlValue(kNull); }

    // A sales invoice of C001 with the lines; gross = net + tax.
    void sale(const char* number, const std::vector<Line>& lines, const char* currency = "美元", double rate = 7,
              const char* headCode = nullptr, const char* type = "26")
    {
        // A Null cHeadCode leaves the partner account to the settings, while a filled one
        // overrides them. The two cDefine values are there to be found again in the entries.
        conn->insertRow("SaleBillVouch", {{"cSBVCode", number}, {"cVouchType", type}, {"dDate", "2025-06-10"},
                                          {"cCusCode", "C001"}, {"cDepCode", "01"}, {"cPersonCode", "P01"},
                                          {"cexch_name", orNull(currency)}, {"iExchRate", rate}, {"cMemo", "销售电机"},
                                          {"cHeadCode", orNull(headCode)}, {"cDefine1", "甲"}, {"cDefine5", 3}});
        // The lines need the id the database gave the head, and it is looked up by number. A
        // number may therefore be used only once per test.
        const qint64 id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {number}).toLongLong();
        for (const Line& l : lines)
            conn->insertRow("SaleBillVouchs",
                            {{"SBVID", id}, {"cInvCode", l.inventory}, {"iQuantity", l.quantity},
                             {"iNatMoney", money(l.natMoney)}, {"iMoney", money(l.money)}, {"iNatTax", money(l.natTax)},
                             {"iTax", money(l.tax)}, {"iNatSum", money(l.natMoney) + money(l.natTax)},
                             {"iSum", money(l.money) + money(l.tax)}, {"cItem_Class", orNull(l.itemClass)},
                             {"cItemCode", orNull(l.itemCode)}});
    }

    // A purchase (or, with the OM tables, outsourcing) invoice of V001.
    void purchase(const char* number, const std::vector<Line>& lines, const char* headCode = nullptr,
                  const char* type = "01", const char* currency = "人民币", double rate = 1)
    {
        // Types starting with 1 (11, 12, 13) go to the outsourcing tables, the rest to the
        // purchase tables. The line table is the head's name with an s appended.
        const bool om = QString::fromUtf8(type).startsWith(u'1');
        const QString head = om ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
        conn->insertRow(head, {{"cPBVCode", number}, {"cPBVBillType", type}, {"dPBVDate", "2025-06-08"},
                               {"cUnitCode", "V001"}, {"cVenCode", "V001"}, {"cDepCode", "01"}, {"cPersonCode", "P01"},
                               {"cExch_Name", orNull(currency)}, {"cExchRate", rate}, {"cPBVMemo", "采购钢材"},
                               {"cHeadCode", orNull(headCode)}});
        const qint64 id =
            conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(head), {number}).toLongLong();
        // Column names differ from the sales tables: here iMoney is the local amount and iOriMoney
        // the invoice currency, whereas in SaleBillVouchs iMoney is the invoice currency. The
        // gross is rounded to cents but the tax is passed as given: 50 + 12.345 gives 62.35 beside
        // a tax of 12.345, so the entries balance only if the builder rounds the tax to 12.35.
        for (const Line& l : lines)
            conn->insertRow(head + QLatin1Char('s'),
                            {{"PBVID", id}, {"cInvCode", l.inventory}, {"iPBVQuantity", l.quantity},
                             {"iMoney", money(l.natMoney)}, {"iOriMoney", money(l.money)}, {"iTaxPrice", money(l.natTax)},
                             {"iOriTaxPrice", money(l.tax)}, {"iSum", (money(l.natMoney) + money(l.natTax)).rounded(2)},
                             {"iOriSum", (money(l.money) + money(l.tax)).rounded(2)},
                             {"cItem_Class", orNull(l.itemClass)}, {"cItemCode", orNull(l.itemCode)}});
    }

    Session of(Side side) const
    {
        // The fixture's info is copied in at each call, so a test can change it before building.
        Session x = session(side);
        x.sysInfo = info;
        return x;
    }

    // The "3" is the entry number asked for; it comes back as coutno_id and as cProcNo in the
    // entries.
    static clsZD request(const char* type, const char* number) { return entryRequest(type, number, "3"); }

    // BuildFL must answer true even when the invoice does not exist; the empty list is what tells
    // the caller. Tests of missing invoices rely on both.
    clsFLList build(Side side, const clsZD& r)
    {
        clsFLList out;
        EXPECT_TRUE(BuildFL(of(side), r, out));
        return out;
    }

    // Reads as entry number, account, side, local/invoice amount, quantity and rate. "2 222101
    // C119.00/17.00 q0 r7" is entry 2, a credit of 119.00 local and 17.00 in currency, with no
    // quantity at rate 7. An empty account shows as "-", and local currency shows r0.
    static QString brief(const clsFL& e) { return entryBrief(e); }
    static QStringList briefs(const clsFLList& list) { return entryBriefs(list); }
};

TEST_F(InvoiceEntriesTest, SalesLinesGiveRevenueTaxAndReceivable)
{
    // At rate 7 the first line gives 700 + 119 = 819 local and 100 + 17 = 117 dollars on the
    // receivable. The second line has no tax and so no tax entry, which makes three entries and
    // then two.
    sale("XS1", {{"I001", "700", "100", "119", "17", 2}, {"I001", "350", "50", "0", "0", 1}});
    const clsZD r = request("26", "XS1");
    const clsFLList out = build(Side::AR, r);
    EXPECT_EQ(briefs(out), (QStringList{"1 6001 C700.00/100.00 q2 r7 ! AR AP #", "2 222101 C119.00/17.00 q0 r7 ! AR AP # tax",
                                        "3 112201 D819.00/117.00 q2 r7 AR", "4 6001 C350.00/50.00 q1 r7 ! AR AP #",
                                        "5 112201 D350.00/50.00 q1 r7 AR"}));
    // Empty text means debits equal credits. The entry lists alone would not show that a wrong
    // expected value was copied into them.
    EXPECT_EQ(entryImbalance(out), QString());

    // Every entry of the first line: header, links, partner, defines.
    const QStringList lineIds{conn->scalar("SELECT MIN(AutoID) FROM SaleBillVouchs").toString(),
                              conn->scalar("SELECT MAX(AutoID) FROM SaleBillVouchs").toString()};
    // The list counts from 1. Entries 1 to 3 come from the first invoice line and 4 and 5 from the
    // second, which is what the choice of lineIds below relies on.
    for (long i = 1; i <= out.count(); ++i) {
        const clsFL& e = *out.item(i);
        SCOPED_TRACE(brief(e).toStdString());
        EXPECT_EQ(e.coutsign, QStringLiteral("AR"));
        EXPECT_EQ(e.coutno_id, 3);
        EXPECT_EQ(e.doutdate, QDate(2025, 6, 10));
        EXPECT_EQ(e.coutbillsign + e.coutid + e.cSign, QStringLiteral("26XS1记"));
        EXPECT_EQ(e.idoc, 1);
        EXPECT_EQ(e.cDigest, QStringLiteral("销售电机"));
        EXPECT_EQ(e.cProcNo + e.cProcStyle + e.cCancelNo, QStringLiteral("326JZ26XS1"));
        EXPECT_EQ(e.cTableName + e.cFieldName, QStringLiteral("SaleBillVouchsAutoID"));
        EXPECT_EQ(e.iBillno_id, lineIds[i <= 3 ? 0 : 1]);
        EXPECT_EQ(e.iLink, 0);
        EXPECT_EQ(e.cdept_id + e.cPerson_id + e.ccus_id + e.csup_id, QStringLiteral("01P01C001"));
        // cDefine counts from 0, so cDefine1 is at index 0 and cDefine5 at index 4. The numeric 3
        // arrives as text.
        EXPECT_EQ(e.cDefine[0].value_or(QString()) + e.cDefine[4].value_or(QString()), QStringLiteral("甲3"));
        EXPECT_TRUE(e.bvouchedit && e.bvouchAddordele && e.bcodeedit);
        // Only the receivable entry has the plain control "AR", and its amount and the field after
        // it must stay locked, while the revenue and tax entries can be edited.
        EXPECT_EQ(e.bvalueedit, e.ccodecontrol != QLatin1String("AR"));
        EXPECT_EQ(e.bPCSedit, e.ccodecontrol != QLatin1String("AR"));
        // The receivable account carries item class 00: the line has no
        // item of its own.
        EXPECT_EQ(e.cItem_Class, e.cCode == QLatin1String("112201") ? QStringLiteral("00") : QString());
    }
}

TEST_F(InvoiceEntriesTest, SalesReturnsCurrencyAndTheHeadsAccount)
{
    struct Case {
        const char* name;
        std::vector<Line> lines;
        const char* currency;
        double rate;
        const char* headCode;
        QStringList expected;
    };
    // A revenue amount of zero or less goes to 600102 but stays on the credit side with its sign:
    // -100 is a credit of -100, not a debit of 100. The first case stores rate 1.5 with local
    // currency and still expects r0, so the stored rate must not leak into local entries.
    const std::vector<Case> cases = {
        {"negative line: return account, its own sign, tax to the tax account",
         {{"I001", "-100", "-100", "-17", "-17", -1}}, "人民币", 1.5, nullptr,
         {"1 600102 C-100.00/-100.00 q-1 r0 ! AR AP #", "2 222101 C-17.00/-17.00 q0 r0 ! AR AP # tax",
          "3 1122 D-117.00/-117.00 q-1 r0 AR"}},
        {"zero line goes to the return account", {{"I001", "0", "0", "0", "0", 1}}, "人民币", 1, nullptr,
         {"1 600102 C0.00/0.00 q1 r0 ! AR AP #", "2 1122 D0.00/0.00 q1 r0 AR"}},
        {"no currency counts as foreign", {{"I001", "10", "5", "0", "0", 1}}, "", 2, nullptr,
         {"1 6001 C10.00/5.00 q1 r2 ! AR AP #", "2 1122 D10.00/5.00 q1 r2 AR"}},
        {"the head's account", {{"I001", "10", "10", "0", "0", 1}}, "人民币", 1, "1123",
         {"1 6001 C10.00/10.00 q1 r0 ! AR AP #", "2 1123 D10.00/10.00 q1 r0 AR"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so each gets its own number, XR1 to XR4.
        const QByteArray number = QByteArray("XR") + QByteArray::number(++n);
        sale(number.constData(), c.lines, c.currency, c.rate, c.headCode);
        const clsFLList out = build(Side::AR, request("26", number.constData()));
        EXPECT_EQ(briefs(out), c.expected);
        EXPECT_EQ(entryImbalance(out), QString());
    }
}

TEST_F(InvoiceEntriesTest, RevenueKeptByInventoryTakesTheSpecificationIntoTheSummary)
{
    // I002 is of class 02, whose revenue account 6051 is kept by inventory.
    conn->exec("UPDATE Inventory SET cInvStd = 'YJV-3x4' WHERE cInvCode = 'I002'");
    // I003 has no specification, which leaves cInvStd Null. The summary then ends in a bare
    // underscore.
    conn->insertRow("Inventory", {{"cInvCode", "I003"}, {"cInvName", "端子"}, {"cInvCCode", "02"}});
    // Without a return account for class 02 the negative line would go to 600102. With 6051 here
    // it stands on an account kept by inventory, so the missing specification in its summary is
    // due to the return alone.
    conn->exec("UPDATE Ap_InvCode SET cInpCode3 = '6051' WHERE cKeyCode = '02'");
    sale("XC1", {{"I002", "10", "10"}, {"I003", "20", "20", "0", "0", 1, "97", "X9"}, {"I002", "-5", "-5"}}, "人民币", 1);
    const clsFLList out = build(Side::AR, request("26", "XC1"));
    // Three untaxed lines give two entries each. This has to be an ASSERT, since the code below
    // dereferences items up to the sixth.
    ASSERT_EQ(out.count(), 6);
    QStringList summaries, items;
    // With no tax entries the revenue entries are the odd ones: 1, 3 and 5.
    for (long i = 1; i <= out.count(); i += 2) {
        summaries << out.item(i)->cDigest;
        items << out.item(i)->cItem_Class + QLatin1Char('/') + out.item(i)->citem_id;
    }
    // A return line on such an account keeps the head's memo.
    EXPECT_EQ(summaries, (QStringList{"销售电机_YJV-3x4", "销售电机_", "销售电机"}));
    // The second line has its own item 97/X9, yet its revenue entry shows ch/I003: the account's
    // inventory item replaces the line's.
    EXPECT_EQ(items, (QStringList{"ch/I002", "ch/I003", "ch/I002"}));
    // The receivable entry keeps the plain memo and the row's own item.
    EXPECT_EQ(out.item(4)->cDigest, QStringLiteral("销售电机"));
    EXPECT_EQ(out.item(4)->cItem_Class + QLatin1Char('/') + out.item(4)->citem_id, QStringLiteral("97/X9"));
}

TEST_F(InvoiceEntriesTest, PurchaseDebitsFirstThenPayables)
{
    // The second line is untaxed, so the three lines give five debits, followed by three payables.
    // The third line checks rounding: 12.345 becomes 12.35, and its payable is 50 + 12.35 = 62.35.
    purchase("CG1", {{"I001", "100", "100", "17", "17", 2}, {"I002", "200", "200", "0", "0", 3},
                     {"I001", "50", "50", "12.345", "12.345", 1}});
    const clsZD r = request("01", "CG1");
    const clsFLList out = build(Side::AP, r);
    EXPECT_EQ(briefs(out), (QStringList{"1 1402 D100.00/100.00 q2 r0 ! AR AP #", "2 222102 D17.00/17.00 q0 r0 ! AR AP # tax",
                                        "3 1402 D200.00/200.00 q3 r0 ! AR AP #", "4 1402 D50.00/50.00 q1 r0 ! AR AP #",
                                        "5 222102 D12.35/12.35 q0 r0 ! AR AP # tax", "6 2202 C117.00/117.00 q2 r0 AP",
                                        "7 2202 C200.00/200.00 q3 r0 AP", "8 2202 C62.35/62.35 q1 r0 AP"}));
    EXPECT_EQ(entryImbalance(out), QString());
    const RecordSet ids = conn->query("SELECT ID FROM PurBillVouchs ORDER BY ID");
    const QStringList lineOf{ids.at(0, 0).toString(), ids.at(0, 0).toString(), ids.at(1, 0).toString(),
                             ids.at(2, 0).toString(), ids.at(2, 0).toString(), ids.at(0, 0).toString(),
                             ids.at(1, 0).toString(), ids.at(2, 0).toString()};
    for (long i = 1; i <= out.count(); ++i) {
        const clsFL& e = *out.item(i);
        SCOPED_TRACE(brief(e).toStdString());
        const bool payable = i > 5;
        EXPECT_EQ(e.coutsign, QStringLiteral("AP"));
        // The two halves take their dates from different places: debits from the invoice, payables
        // from the request's bill date.
        EXPECT_EQ(e.doutdate, payable ? r.dBillDate : QDate(2025, 6, 8));
        EXPECT_EQ(e.idoc, payable ? 2 : 1);
        EXPECT_EQ(e.cDigest, QStringLiteral("采购钢材"));
        EXPECT_EQ(e.cTableName + e.cFieldName + e.iBillno_id, QStringLiteral("PurBillVouchsID") + lineOf[i - 1]);
        EXPECT_EQ(e.csup_id + e.ccus_id + e.cdept_id + e.cPerson_id, QStringLiteral("V00101P01"));
        EXPECT_EQ(e.bvalueedit, !payable);
        // The purchase account is kept by inventory.
        EXPECT_EQ(e.cItem_Class + e.citem_id, e.cCode == QLatin1String("1402") ? QStringLiteral("ch") + QString(i == 3 ? "I002" : "I001") : QString());
    }
}

TEST_F(InvoiceEntriesTest, PurchaseAccountsTaxRoundingAndOutsourcing)
{
    struct Case {
        const char* name;
        const char* type;
        std::vector<Line> lines;
        const char* headCode;
        const char* currency;
        double rate;
        QStringList expected;
    };
    // Each case also checks the order of debits before payables. In the dollar case 10 at rate 7
    // is 70 local and the payable moves to 220201. In the negative case -12.345 becomes -12.35, so
    // the payable is -50 - 12.35 = -62.35, still a credit.
    const std::vector<Case> cases = {
        {"three taxed lines", "01", {{"I001", "10", "10", "1", "1"}, {"I001", "20", "20", "2", "2"}, {"I001", "30", "30", "3", "3"}},
         nullptr, "人民币", 1,
         {"1 1402 D10.00/10.00 q1 r0 ! AR AP #", "2 222102 D1.00/1.00 q0 r0 ! AR AP # tax", "3 1402 D20.00/20.00 q1 r0 ! AR AP #",
          "4 222102 D2.00/2.00 q0 r0 ! AR AP # tax", "5 1402 D30.00/30.00 q1 r0 ! AR AP #",
          "6 222102 D3.00/3.00 q0 r0 ! AR AP # tax", "7 2202 C11.00/11.00 q1 r0 AP", "8 2202 C22.00/22.00 q1 r0 AP",
          "9 2202 C33.00/33.00 q1 r0 AP"}},
        {"the head's account for every payable", "02", {{"I001", "10", "10"}, {"I001", "20", "20"}}, "2203", "人民币", 1,
         {"1 1402 D10.00/10.00 q1 r0 ! AR AP #", "2 1402 D20.00/20.00 q1 r0 ! AR AP #", "3 2203 C10.00/10.00 q1 r0 AP",
          "4 2203 C20.00/20.00 q1 r0 AP"}},
        {"Null head account: the vendor's of the currency", "01", {{"I001", "70", "10"}}, nullptr, "美元", 7,
         {"1 1402 D70.00/10.00 q1 r7 ! AR AP #", "2 220201 C70.00/10.00 q1 r7 AP"}},
        {"negative tax rounds away from zero", "01", {{"I001", "-50", "-50", "-12.345", "-12.345", -1}}, nullptr, "人民币",
         1, {"1 1402 D-50.00/-50.00 q-1 r0 ! AR AP #", "2 222102 D-12.35/-12.35 q0 r0 ! AR AP # tax",
             "3 2202 C-62.35/-62.35 q-1 r0 AP"}},
        {"outsourcing", "11", {{"I001", "30", "30", "5.1", "5.1", 1}}, nullptr, "人民币", 1,
         {"1 1402 D30.00/30.00 q1 r0 ! AR AP #", "2 222102 D5.10/5.10 q0 r0 ! AR AP # tax", "3 2202 C35.10/35.10 q1 r0 AP"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray number = QByteArray("CP") + QByteArray::number(++n);
        purchase(number.constData(), c.lines, c.headCode, c.type, c.currency, c.rate);
        const clsFLList out = build(Side::AP, request(c.type, number.constData()));
        EXPECT_EQ(briefs(out), c.expected);
        EXPECT_EQ(entryImbalance(out), QString());
        for (long i = 1; i <= out.count(); ++i)
            EXPECT_EQ(out.item(i)->cTableName,
                      QString::fromUtf8(c.type).startsWith(u'1') ? QStringLiteral("OM_PurBillVouchs") : QStringLiteral("PurBillVouchs"));
    }
    // An outsourcing number is not read as a purchase invoice's.
    purchase("CP9", {{"I001", "1", "1"}});
    // The number exists only in PurBillVouch, and the cases above used up to CP5, so nothing else
    // can answer. Type 11 must look in the outsourcing tables alone.
    EXPECT_EQ(build(Side::AP, request("11", "CP9")).count(), 0);
}

TEST_F(InvoiceEntriesTest, MissingInvoicesAndAccounts)
{
    // Not found: no entries, for every invoice kind.
    sale("XS9", {{}});
    // XS9 is stored as type 26. Asking for it under another sales type must find nothing, so the
    // type counts as well as the number.
    for (const char* type : {"27", "28", "29"}) EXPECT_EQ(build(Side::AR, request(type, "XS9")).count(), 0) << type;
    for (const char* type : {"01", "06", "12", "13"}) EXPECT_EQ(build(Side::AP, request(type, "none")).count(), 0) << type;

    // No account anywhere: the entries are there with empty accounts.
    conn->exec("UPDATE Ap_InputCode SET cArCode = NULL, cApCode = NULL");
    // The class accounts must go as well as the basic ones, since either could supply an account.
    conn->exec("DELETE FROM Ap_InvCode");
    sale("XS8", {{"I001", "10", "10", "1", "1"}}, "人民币", 1);
    purchase("CG8", {{"I001", "10", "10", "1", "1"}});
    // A missing account drops no entry: amounts, tax and order stay as usual, so the user can fill
    // in the account later.
    EXPECT_EQ(briefs(build(Side::AR, request("26", "XS8"))),
              (QStringList{"1 - C10.00/10.00 q1 r0 ! AR AP #", "2 - C1.00/1.00 q0 r0 ! AR AP # tax", "3 - D11.00/11.00 q1 r0 AR"}));
    EXPECT_EQ(briefs(build(Side::AP, request("01", "CG8"))),
              (QStringList{"1 - D10.00/10.00 q1 r0 ! AR AP #", "2 - D1.00/1.00 q0 r0 ! AR AP # tax", "3 - C11.00/11.00 q1 r0 AP"}));
}

TEST_F(InvoiceEntriesTest, ADatabaseErrorLeavesTheBuilder)
{
    sale("XS1", {{}});
    purchase("CG1", {{}});
    // Each read of the builders fails in turn: none is passed over.
    for (const char* table : {"Ap_InputCode", "Inventory", "code", "Ap_InvCode"}) {
        SCOPED_TRACE(table);
        // Renaming makes each query on the table fail while keeping its rows, so it can be put
        // back unchanged for the next round.
        conn->exec(QStringLiteral("ALTER TABLE %1 RENAME TO gone_x").arg(QLatin1String(table)));
        for (const auto& [side, type, number] : {std::tuple{Side::AR, "26", "XS1"}, std::tuple{Side::AP, "01", "CG1"}}) {
            clsFLList out;
            EXPECT_THROW(BuildFL(of(side), request(type, number), out), Error) << type;
        }
        // Reached even when an expectation above fails, as EXPECT_THROW does not leave the test.
        // Otherwise the next table would fail for the wrong reason.
        conn->exec(QStringLiteral("ALTER TABLE gone_x RENAME TO %1").arg(QLatin1String(table)));
    }
}

TEST_F(InvoiceEntriesTest, AssemblyWithTheRunsBuilderGivesBalancedVouchers)
{
    // The two invoices together touch each expected account: 6001 and 6051 for the two classes,
    // 222101 for tax, 600102 for the negative XS2, and 112201 because both are in dollars.
    sale("XS1", {{"I001", "700", "100", "119", "17", 2}, {"I002", "350", "50", "0", "0", 1}});
    sale("XS2", {{"I001", "-70", "-10", "-11.9", "-1.7", -1}});
    Session x = of(Side::AR);
    clsZDList list;
    for (const char* number : {"XS1", "XS2"}) {
        auto r = std::make_shared<clsZD>(request("26", number));
        // The last digit of the number gives each invoice its own cPH, "1" and "2", and two
        // separate vouchers are expected below.
        r->cPH = QString::fromLatin1(number).right(1);
        list.Add(r);
    }
    CreateZDTmp(x, T1);
    const AssemblyAnswer a = AssemblePZ(x, list, T1, T2);
    ASSERT_TRUE(a.ok) << a.refusal.toStdString();
    EXPECT_EQ(count("SELECT COUNT(DISTINCT coutno_id) FROM arap_VouchWb"), 2);
    // Equal counts mean no row stands on another account. A row with a Null account would be
    // missing from the first count and so fail here too.
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_VouchWb WHERE ccode IN ('112201', '6001', '6051', '222101', '600102')"),
              count("SELECT COUNT(*) FROM arap_VouchWb"));
    EXPECT_EQ(unbalancedWaitingVouchers(*conn), QString());
}

}  // namespace
