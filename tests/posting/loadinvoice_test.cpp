// Loading sales, purchase and outsourcing invoices as posting sides: whole
// and partial loads, their signs, rates and quantities, one named line,
// prices, the head's fields, the own posting's dates and the refusals that
// leave the side alone.
#include "LoadTestKit.h"

#include "platform/db/AccountCalendar.h"
#include "platform/ledger/PostingRecords.h"
#include "posting/LoadBill.h"
#include "posting/LoadInvoice.h"

using namespace arap;
using namespace arap::test;

namespace {

// Stores invoices of the three kinds, loads them as posting sides and compares the result as text.
// bill gives an invoice that may be processed, and headUpdate or lineUpdate then changes the
// columns a case is about. at supplies the session and pick names the invoice with its amount,
// where zero asks for a whole load. linesOf and show render the lines and the head of the loaded
// side, and marked supplies a side with known contents, so that a refused load can be seen to have
// changed nothing.
const char* typeOf(InvoiceKind kind)
{
    switch (kind) {
    case InvoiceKind::Sales: return "26";
    case InvoiceKind::Purchase: return "02";
    case InvoiceKind::Outsourcing: return "11";
    }
    // Reached only by a value outside the enumeration, as the switch returns for its three kinds.
    return "";
}

// Name of the column that identifies an invoice line: sales lines use another one than the two
// purchase kinds. lineUpdate puts it into its condition.
const char* keyOf(InvoiceKind kind) { return kind == InvoiceKind::Sales ? "AutoID" : "ID"; }

// The lines of a side as "local/foreign/quantity" texts, in list order.
QStringList linesOf(const clsBill& b)
{
    QStringList out;
    // The list counts from 1, so the loop runs up to and including count().
    for (long k = 1; k <= b.InvList->count(); ++k) {
        const auto inv = b.InvList->item(k);
        // The money parts have two decimals, while the quantity is printed as short as it goes:
        // "50.00/50.00/6.25", but "100.00/100.00/10".
        out << inv->iAmount.toString() + "/" + inv->iAmount_f.toString() + "/" + QString::number(inv->iAmount_s);
    }
    return out;
}

// The head fields a load fills, as one text to compare.
QString show(const clsBill& b)
{
    // A null value is shown as "~", so it can be told from an empty text, which shows as nothing
    // between two bars.
    const auto v = [](const QVariant& x) { return x.isNull() ? QStringLiteral("~") : x.toString(); };
    // The order of the fields is the order of the expected texts in HeadFieldsOfEachFamily, so a
    // field added or moved here has to be added or moved there too. cDefine counts from 0: entries
    // 0 and 15 hold the columns cDefine1 and cDefine16. The number of lines comes last.
    return QStringList{QString::number(b.iPeriod), b.cVouchType, b.cVouchID, b.dVouchDate.toString(Qt::ISODate),
                       b.cAccountPDate.toString(Qt::ISODate), b.dRegDate.toString(Qt::ISODate), b.cDigest,
                       b.cDwCode, b.cDeptCode, b.cPerson, b.bd_c ? "D" : "C", b.cSign, b.iAmount.toString(),
                       b.iAmount_f.toString(), b.cExch_Name, QString::number(b.iExchRate), b.cFlag,
                       b.bCashSale ? "cash" : "-", b.cOrderNo, b.cPayCode, b.cProcStyle, b.cCancelNo,
                       v(b.cDefine[0]), v(b.cDefine[15]), v(b.cCode), QString::number(b.InvList->count())}
        .join(u'|');
}

// The using declaration is needed because a pick declared in this class would otherwise hide the
// versions of the base class, one of which it calls.
class LoadInvoiceTest : public LoadFixture {
protected:
    using LoadFixture::pick;
    // Both amounts default to 0, which the loader takes as a request for the whole invoice.
    clsDJ pick(const Session& s, InvoiceKind kind, const QString& number, const char* amount = "0",
               const char* amountF = "0") const
    {
        return pick(s, QString::fromLatin1(typeOf(kind)), number, amount, amountF);
    }
    // A reviewed, audited invoice dated in an open month.
    std::vector<qint64> bill(InvoiceKind kind, const QString& number, const std::vector<LineSpec>& lines,
                             bool red = false, const QString& currency = QStringLiteral("人民币"))
    {
        const std::vector<qint64> ids =
            invoice(kind, QString::fromLatin1(typeOf(kind)), number, lines, red, currency, QStringLiteral("P1"));
        // The kinds differ in more than column names. A sales invoice also needs its cChecker
        // filled before it may be loaded, so it has its own statement; the purchase kinds only get
        // their date.
        if (kind == InvoiceKind::Sales)
            conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cChecker = '审', dDate = '2024-07-10' "
                                      "WHERE cSBVCode = ?"),
                       {number});
        else
            headUpdate(kind, number, QStringLiteral("dPBVDate = '2024-07-10'"));
        // The IDs come back in the order of the lines given, so a test can change a particular
        // line.
        return ids;
    }
    // Sets columns of the head found by its number. The type is not part of the condition, so the
    // invoices of a test need numbers of their own.
    void headUpdate(InvoiceKind kind, const QString& number, const QString& set)
    {
        const bool sales = kind == InvoiceKind::Sales;
        // The table, the assignments and the key column are put into the text in a single arg
        // call, so a percent sign within the assignments is not taken for a place marker. The
        // number itself is bound as a parameter.
        conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(QLatin1String(headTable(kind)), set,
                            sales ? QStringLiteral("cSBVCode") : QStringLiteral("cPBVCode")),
                   {number});
    }
    // Works by line ID, so a single line can be made to differ from the others of its invoice.
    void lineUpdate(InvoiceKind kind, qint64 id, const QString& set)
    {
        conn->exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(QLatin1String(linesTable(kind)), set, QLatin1String(keyOf(kind))),
                   {id});
    }
    // What a failed load must leave: the marker only.
    static clsBill marked()
    {
        // These values are not those of the invoices set up here, apart from 1122, so a load that
        // writes to the side shows up. The list of lines stays empty.
        clsBill b;
        b.cDwCode = QStringLiteral("keep");
        b.iAmount = Money::fromWhole(7);
        b.cCode = QStringLiteral("1122");
        return b;
    }
};

TEST_F(LoadInvoiceTest, WholeLoadPostsTheStoredTotals)
{
    // The second argument decides how a rate is applied: with true the foreign amount is
    // multiplied by it, with false divided.
    currency(QStringLiteral("美元"), true);
    currency(QStringLiteral("日元"), false);
    struct Case {
        InvoiceKind kind; std::vector<LineSpec> lines; bool red; const char* currency; double rate; const char* proc;
        QStringList expected; const char* head; const char* sign;
    };
    // Without a rate the stored amounts are taken as they are. With 6.6 the dollar lines become
    // 100 x 6.6 = 660 and 50 x 6.6 = 330, so the head is 990 and not the stored 970. The yen line
    // is divided: 100 / 8 = 12.50. Under code 9M the quantity is 0 although the line has 10.
    const Case cases[] = {
        {InvoiceKind::Sales, {{"100", "100"}, {"50", "50"}}, false, "人民币", 0, "9I",
         {"100.00/100.00/10", "50.00/50.00/10"}, "150.00/150.00", "Z"},
        // Settled amounts do not matter to a whole load.
        {InvoiceKind::Sales, {{"100", "100", "60", "60"}, {"-20", "-20"}}, false, "人民币", 0, "9I",
         {"100.00/100.00/10", "-20.00/-20.00/10"}, "80.00/80.00", "Z"},
        // Red lines are stored negative; the head is their sum, not negated again.
        {InvoiceKind::Purchase, {{"-100", "-100"}, {"-50", "-50"}}, true, "人民币", 0, "9J",
         {"-100.00/-100.00/10", "-50.00/-50.00/10"}, "-150.00/-150.00", "F"},
        {InvoiceKind::Sales, {{"-100", "-100"}}, true, "人民币", 0, "9I", {"-100.00/-100.00/10"}, "-100.00/-100.00", "F"},
        {InvoiceKind::Outsourcing, {{"650", "100"}, {"320", "50"}}, false, "美元", 6.6, "9J",
         {"660.00/100.00/10", "330.00/50.00/10"}, "990.00/150.00", "Z"},
        {InvoiceKind::Purchase, {{"12", "100"}}, false, "日元", 8, "9J", {"12.50/100.00/10"}, "12.50/100.00", "Z"},
        {InvoiceKind::Sales, {{"650", "100"}}, false, "美元", 0, "9M", {"650.00/100.00/0"}, "650.00/100.00", "Z"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString number = QStringLiteral("W%1").arg(++n);
        SCOPED_TRACE(number);
        // Quantity 10 on each line makes the loaded quantity easy to check; the column has a
        // different name for sales and for the purchase kinds.
        for (const qint64 id : bill(c.kind, number, c.lines, c.red, QString::fromUtf8(c.currency)))
            lineUpdate(c.kind, id, c.kind == InvoiceKind::Sales ? QStringLiteral("iQuantity = 10")
                                                                : QStringLiteral("iPBVQuantity = 10"));
        const Session s = at(c.kind == InvoiceKind::Sales ? Side::AR : Side::AP);
        clsBill side = marked();
        // A successful load must not touch the message, so it starts with a text that would show a
        // change.
        QString message = QStringLiteral("before");
        // Through the document loader: each family reaches the invoice branch.
        ASSERT_TRUE(LoadBill(s, QStringLiteral("N1"), pick(s, c.kind, number), side, c.rate,
                             QString::fromLatin1(c.proc), message));
        EXPECT_EQ(message, QStringLiteral("before"));
        EXPECT_EQ(linesOf(side), c.expected);
        EXPECT_EQ(side.iAmount.toString() + "/" + side.iAmount_f.toString(), QString::fromLatin1(c.head));
        EXPECT_EQ(side.cSign, QString::fromLatin1(c.sign));
        // A rate of 0 means that none was given, so there is nothing to compare the side's rate
        // with.
        if (c.rate != 0) {
            EXPECT_DOUBLE_EQ(side.iExchRate, c.rate);
        }
    }
}

TEST_F(LoadInvoiceTest, PartialLoadSpreadsThePickOverOpenAmounts)
{
    currency(QStringLiteral("美元"), true);
    // pick and pickF are the local and foreign amounts asked for. The expected lines are in the
    // order in which the loader places them, which need not be the order in the invoice.
    struct Case {
        InvoiceKind kind; std::vector<LineSpec> lines; bool red; const char* pick; const char* pickF; const char* proc;
        double rate; QStringList expected; const char* head;
    };
    // First case: the line of -30 goes first and raises the 120 still to be placed to 150. The
    // first invoice line takes its 100 and the last one 50 of its 80, with quantity 10 x 50 / 80 =
    // 6.25. Where 200 is asked of 80 and 50 open, the 70 too much go to the first line: 150, with
    // quantity 15.
    const Case cases[] = {
        // Lines against the invoice's sign go first and enlarge the amount.
        {InvoiceKind::Sales, {{"100", "100"}, {"-30", "-30"}, {"80", "80"}}, false, "120", "120", "9I", 0,
         {"-30.00/-30.00/10", "100.00/100.00/10", "50.00/50.00/6.25"}, "120.00/120.00"},
        {InvoiceKind::Purchase, {{"100", "100", "40", "40"}, {"80", "80"}}, false, "100", "100", "9J", 0,
         {"60.00/60.00/6", "40.00/40.00/5"}, "100.00/100.00"},
        // More than is open: the excess lands on the first line, the head
        // posts what the lines post.
        {InvoiceKind::Sales, {{"100", "100", "20", "20"}, {"50", "50"}}, false, "200", "200", "9I", 0,
         {"150.00/150.00/15", "50.00/50.00/10"}, "200.00/200.00"},
        {InvoiceKind::Outsourcing, {{"100", "100"}, {"50", "50"}}, false, "160", "160", "9J", 0,
         {"110.00/110.00/11", "50.00/50.00/10"}, "160.00/160.00"},
        // A rest of a cent or less is not placed.
        {InvoiceKind::Sales, {{"100", "100"}}, false, "100.01", "100.01", "9I", 0, {"100.00/100.00/10"},
         "100.00/100.00"},
        // Return and red invoices spread a negative amount whatever was picked.
        {InvoiceKind::Sales, {{"-100", "-100"}, {"-50", "-50"}}, true, "60", "60", "9I", 0, {"-60.00/-60.00/6"},
         "-60.00/-60.00"},
        {InvoiceKind::Sales, {{"-100", "-100"}, {"-50", "-50"}}, true, "-120", "-120", "9I", 0,
         {"-100.00/-100.00/10", "-20.00/-20.00/4"}, "-120.00/-120.00"},
        {InvoiceKind::Purchase, {{"-100", "-100"}, {"30", "30"}}, true, "50", "50", "9J", 0,
         {"30.00/30.00/10", "-80.00/-80.00/8"}, "-50.00/-50.00"},
        // A bad-debt occurrence skips sales lines settled in full; other
        // codes keep them at 0.
        {InvoiceKind::Sales, {{"100", "100", "100", "100"}, {"50", "50"}}, false, "30", "30", "9G", 0,
         {"30.00/30.00/6"}, "30.00/30.00"},
        {InvoiceKind::Sales, {{"100", "100", "100", "100"}, {"50", "50"}}, false, "30", "30", "9I", 0,
         {"0.00/0.00/0", "30.00/30.00/6"}, "30.00/30.00"},
        {InvoiceKind::Purchase, {{"100", "100", "100", "100"}, {"50", "50"}}, false, "30", "30", "9G", 0,
         {"0.00/0.00/0", "30.00/30.00/6"}, "30.00/30.00"},
        {InvoiceKind::Sales, {{"100", "100"}}, false, "40", "40", "9M", 0, {"40.00/40.00/0"}, "40.00/40.00"},
        // A rate converts every foreign part.
        {InvoiceKind::Sales, {{"650", "100"}, {"325", "50"}}, false, "0", "120", "9I", 7,
         {"700.00/100.00/10", "140.00/20.00/4"}, "840.00/120.00"},
        {InvoiceKind::Sales, {{"650", "100"}, {"325", "50"}}, false, "800", "120", "9I", 0,
         {"650.00/100.00/10", "150.00/20.00/4"}, "800.00/120.00"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new number per case keeps the invoices apart, as they stay in the same tables.
        const QString number = QStringLiteral("P%1").arg(++n);
        SCOPED_TRACE(number);
        // Only the case with a rate is stored in dollars, the currency set up above to be
        // multiplied: 100 x 7 = 700 and 20 x 7 = 140. Without a rate the two picks are spread side
        // by side, so 800 less 650 leaves 150 local beside 20 foreign. The quantity there is 10 x
        // 20 / 50 = 4, so it follows the foreign part.
        const QString currencyName = c.rate != 0 ? QStringLiteral("美元") : QStringLiteral("人民币");
        for (const qint64 id : bill(c.kind, number, c.lines, c.red, currencyName))
            lineUpdate(c.kind, id, c.kind == InvoiceKind::Sales ? QStringLiteral("iQuantity = 10")
                                                                : QStringLiteral("iPBVQuantity = 10"));
        const Session s = at(c.kind == InvoiceKind::Sales ? Side::AR : Side::AP);
        clsBill side;
        QString message;
        // Calls the invoice loader directly; the braces hold the cancel number, the processing
        // code and the rate.
        ASSERT_TRUE(LoadInvoiceBill(s, {QStringLiteral("N1"), QString::fromLatin1(c.proc), c.rate},
                                    pick(s, c.kind, number, c.pick, c.pickF), side, message));
        EXPECT_EQ(linesOf(side), c.expected);
        // The head is compared apart from the lines because it must post what they post: 100.00
        // where 100.01 was asked for, as the odd cent is not placed.
        EXPECT_EQ(side.iAmount.toString() + "/" + side.iAmount_f.toString(), QString::fromLatin1(c.head));
        // The sign follows the invoice's red flag. A red invoice gives F even where the pick was
        // entered as a positive amount.
        EXPECT_EQ(side.cSign, c.red ? QStringLiteral("F") : QStringLiteral("Z"));
    }
}

TEST_F(LoadInvoiceTest, NamedLineAndLineFields)
{
    const std::vector<qint64> sales = bill(InvoiceKind::Sales, QStringLiteral("S1"), {{"100", "100"}, {"50", "50"}});
    // The second line alone gets a code of its own, a price and the item fields. The first keeps
    // I1, a price of 0.00 and empty fields, so loading the wrong line would show.
    lineUpdate(InvoiceKind::Sales, sales[1],
               QStringLiteral("cInvCode = 'I2', iTaxUnitPrice = 11.3, cIncomeSub = '6001', cItem_Class = 'C', "
                              "cItemCode = 'X1', cItemName = '项', cSOCode = 'SO9', cMemo = '二'"));
    // Stored through invoice and not bill, because bill would give a purchase invoice type 02 and
    // this case is about type 01.
    const std::vector<qint64> p01 = invoice(InvoiceKind::Purchase, QStringLiteral("01"), QStringLiteral("B1"),
                                            {{"100", "100"}, {"50", "50"}});
    // The head's rate of 17 must differ from the 13 on the first line, or the test could not tell
    // which of them was used.
    headUpdate(InvoiceKind::Purchase, QStringLiteral("B1"), QStringLiteral("dPBVDate = '2024-07-10', iPBVTaxRate = 17"));
    // Type 01 adds the tax to the price: 10 x 1.13 = 11.30 here, and 10 x 1.17 = 11.70 for the
    // next line, which falls back on the head's rate.
    lineUpdate(InvoiceKind::Purchase, p01[0], QStringLiteral("iOriCost = 10, iTaxRate = 13, cDebitHead = '1403'"));
    lineUpdate(InvoiceKind::Purchase, p01[1], QStringLiteral("iOriCost = 10"));  // no line rate: the head's
    const std::vector<qint64> p02 = bill(InvoiceKind::Purchase, QStringLiteral("B2"), {{"100", "100"}});
    // The same cost and line rate as above, but type 02 keeps the price at 10.00 without tax.
    lineUpdate(InvoiceKind::Purchase, p02[0], QStringLiteral("iOriCost = 10, iTaxRate = 13"));

    // An empty code with ID 0 asks for the whole invoice. An empty list of prices means that the
    // load has to fail.
    struct Case {
        InvoiceKind kind; const char* type; const char* number; const char* invCode; qint64 id;
        QStringList prices; const char* line;
    };
    const Case cases[] = {
        {InvoiceKind::Sales, "26", "S1", "I2", sales[1], {"11.30"}, "I2|6001|C|X1|项|SO9"},
        {InvoiceKind::Sales, "26", "S1", "", 0, {"0.00", "11.30"}, "I1|||||"},
        {InvoiceKind::Purchase, "01", "B1", "", 0, {"11.30", "11.70"}, "I1|1403||||"},
        {InvoiceKind::Purchase, "01", "B1", "I1", p01[1], {"11.70"}, "I1|||||"},
        {InvoiceKind::Purchase, "02", "B2", "", 0, {"10.00"}, "I1|||||"},
        // The code and the id must both match.
        {InvoiceKind::Sales, "26", "S1", "I1", sales[1], {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " " << c.invCode);
        const Session s = at(c.kind == InvoiceKind::Sales ? Side::AR : Side::AP);
        clsDJ p = pick(s, c.kind, QString::fromLatin1(c.number));
        // pick has put in the type that belongs to the kind, 02 for purchase. It is replaced
        // because B1 is stored as type 01.
        p.cVouchType = QString::fromLatin1(c.type);
        p.cInvCode = QString::fromLatin1(c.invCode);
        p.iInvID = c.id;
        clsBill side;
        QString message;
        const bool ok = LoadInvoiceBill(s, {QStringLiteral("N1"), QStringLiteral("9I"), 0}, p, side, message);
        // The last case names I1 together with the ID of the I2 line. No line fits both, so the
        // load fails and there are no prices to compare.
        ASSERT_EQ(ok, !c.prices.isEmpty());
        if (!ok) continue;
        QStringList prices;
        for (long k = 1; k <= side.InvList->count(); ++k) prices << side.InvList->item(k)->iPrice.toString();
        EXPECT_EQ(prices, c.prices);
        // With a named line this is the one line loaded; otherwise it is the first of the invoice,
        // and the expected text describes that one.
        const auto inv = side.InvList->item(1);
        if (c.id != 0) {
            EXPECT_EQ(inv->iInvID, c.id);
        }
        const auto v = [](const QVariant& x) { return x.toString(); };
        EXPECT_EQ(QStringList({inv->cInvCode, v(inv->cCode), v(inv->cItem_Class), v(inv->cItemCode),
                               v(inv->cItemName), inv->cOrderNo})
                      .join(u'|'),
                  QString::fromUtf8(c.line));
        EXPECT_EQ(inv->iFlag, 0);
    }
}

TEST_F(LoadInvoiceTest, HeadFieldsOfEachFamily)
{
    bill(InvoiceKind::Sales, QStringLiteral("S1"), {{"100", "100"}, {"50", "50"}});
    // No condition is needed, as S1 is the only sales invoice in this test.
    conn->exec(QStringLiteral("UPDATE SaleBillVouch SET cAccountPDate = '2024-08-09', cDepCode = 'D1', "
                              "cPersonCode = 'E1', cSOCode = 'SO1', iExchRate = 1, cMemo = 'head', cHeadCode = '1122', "
                              "cDefine1 = 'd1', cDefine16 = 2.5"));
    // Each line gets a memo of its own and the head has the memo "head", so the digest reveals
    // where it was taken from.
    conn->exec(QStringLiteral("UPDATE SaleBillVouchs SET cMemo = 'line' || CAST(AutoID AS TEXT)"));
    // The lowest ID belongs to the first line. It is given by the database, so the expected texts
    // hold %1 in its place.
    const qint64 firstLine = conn->scalar(QStringLiteral("SELECT MIN(AutoID) FROM SaleBillVouchs")).toLongLong();
    // The null currency is the point of this invoice: the load has to fill in the session's local
    // currency.
    bill(InvoiceKind::Purchase, QStringLiteral("B1"), {{"100", "100"}}, false, QString());
    headUpdate(InvoiceKind::Purchase, QStringLiteral("B1"),
               QStringLiteral("cAccountPDate = '2024-09-01', cUnitCode = 'V002', cDepCode = 'D2', cPersonCode = 'E2', "
                              "cOrderCode = 'PO1', cExchRate = 1, cPBVMemo = 'memo', cDefine1 = 'p1'"));
    // Marked red but stored with a positive amount: the side gets sign F and still posts 100.00,
    // so a whole load does not derive the amount's sign from the flag.
    bill(InvoiceKind::Outsourcing, QStringLiteral("O1"), {{"100", "100"}}, true);
    headUpdate(InvoiceKind::Outsourcing, QStringLiteral("O1"), QStringLiteral("cUnitCode = 'V003', cExchRate = 1"));

    struct Case { InvoiceKind kind; Side side; const char* number; int option; const char* expected; };
    // S1 is loaded from both sides. The session's side decides bd_c, giving D for receivables and
    // C for payables, while cFlag stays AR because it belongs to the invoice. The second S1 case
    // also uses option 1, which moves the registration date to 2024-06-30 and leaves the invoice
    // date alone. The period is 0 throughout, since 9I is not the invoice's own posting.
    const Case cases[] = {
        {InvoiceKind::Sales, Side::AR, "S1", 0,
         "0|26|S1|2024-07-10|2024-08-09|2024-07-10|line%1|C001|D1|E1|D|Z|150.00|150.00|人民币|1|AR|-|SO1|P1|26|N1|d1|2.5|1122|2"},
        {InvoiceKind::Sales, Side::AP, "S1", 1,
         "0|26|S1|2024-07-10|2024-08-09|2024-06-30|line%1|C001|D1|E1|C|Z|150.00|150.00|人民币|1|AR|-|SO1|P1|26|N1|d1|2.5|1122|2"},
        // No currency on a purchase invoice: the local one.
        {InvoiceKind::Purchase, Side::AP, "B1", 0,
         "0|02|B1|2024-07-10|2024-09-01|2024-07-10|memo|V002|D2|E2|C|Z|100.00|100.00|人民币|1|AP|-|PO1|P1|02|N1|p1|~|1122|1"},
        {InvoiceKind::Outsourcing, Side::AP, "O1", 0,
         "0|11|O1|2024-07-10||2024-07-10||V003|||C|F|100.00|100.00|人民币|1|AP|-||P1|11|N1|~|~|1122|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.number << " option " << c.option);
        Session s = at(c.side);
        s.regDateRefer = c.option;
        // Set here because B1 has no currency and takes this one.
        s.localCurrency = QStringLiteral("人民币");
        clsBill side = marked();
        // Set to true beforehand so that the expected "-" proves the load clears it.
        side.bCashSale = true;
        QString message;
        ASSERT_TRUE(LoadInvoiceBill(s, {QStringLiteral("N1"), QStringLiteral("9I"), 0},
                                    pick(s, c.kind, QString::fromLatin1(c.number)), side, message));
        // Puts the ID of the first line into the digest of the two sales cases; the purchase texts
        // contain no %1 and stay as they are.
        EXPECT_EQ(show(side), QString::fromUtf8(c.expected).replace(QStringLiteral("%1"), QString::number(firstLine)));
    }
}

TEST_F(LoadInvoiceTest, OwnPostingDatesAndRefusals)
{
    bill(InvoiceKind::Sales, QStringLiteral("S1"), {{"100", "100"}});
    bill(InvoiceKind::Purchase, QStringLiteral("B1"), {{"100", "100"}});
    struct Case {
        InvoiceKind kind; const char* date; int option; const char* proc; bool ok; int period; const char* regDate;
        const char* message;
    };
    // With the invoice's own type as code and option 0, the invoice date decides: May is closed,
    // 2025 is another year, and 2024-08-10 gives period 8. Option 1 registers on 2024-06-30 in
    // period 6, so the same dates pass. Code 9I loads the May invoice without a period.
    const Case cases[] = {
        {InvoiceKind::Sales, "2024-05-10", 0, "26", false, 0, "", "5月份已结账，请修改选项中的[单据审核日期依据]。"},
        {InvoiceKind::Sales, "2024-05-10", 1, "26", true, 6, "2024-06-30", ""},
        {InvoiceKind::Purchase, "2025-01-02", 0, "02", false, 0, "",
         "下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。"},
        {InvoiceKind::Purchase, "2025-01-02", 1, "02", true, 6, "2024-06-30", ""},
        {InvoiceKind::Purchase, "2024-08-10", 0, "02", true, 8, "2024-08-10", ""},
        {InvoiceKind::Sales, "2024-05-10", 0, "9I", true, 0, "2024-05-10", ""},  // no period test for others
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.date << " option " << c.option << " " << c.proc);
        const QString number = c.kind == InvoiceKind::Sales ? QStringLiteral("S1") : QStringLiteral("B1");
        // The cases share two invoices, so the date is written again in each pass; its column
        // depends on the kind.
        headUpdate(c.kind, number,
                   QStringLiteral("%1 = '%2'").arg(c.kind == InvoiceKind::Sales ? QStringLiteral("dDate")
                                                                                 : QStringLiteral("dPBVDate"),
                                                   QLatin1String(c.date)));
        Session s = at(c.kind == InvoiceKind::Sales ? Side::AR : Side::AP);
        s.regDateRefer = c.option;
        clsBill side = marked();
        QString message;
        const bool ok = LoadInvoiceBill(s, {QStringLiteral("JZ"), QString::fromLatin1(c.proc), 0},
                                        pick(s, c.kind, number), side, message);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (!ok) {
            // Compared with a fresh marked side over the whole rendered head, so a field written
            // before the refusal would be noticed.
            EXPECT_EQ(show(side), show(marked()));
            continue;
        }
        EXPECT_EQ(side.iPeriod, c.period);
        EXPECT_EQ(side.dRegDate.toString(Qt::ISODate), QString::fromLatin1(c.regDate));
        // The invoice date is kept even when the registration date is another one, as with option
        // 1.
        EXPECT_EQ(side.dVouchDate.toString(Qt::ISODate), QString::fromLatin1(c.date));
    }
}

TEST_F(LoadInvoiceTest, RefusalsLeaveTheSideAlone)
{
    bill(InvoiceKind::Sales, QStringLiteral("S1"), {{"100", "100"}});
    bill(InvoiceKind::Sales, QStringLiteral("S2"), {{"100", "100"}});
    bill(InvoiceKind::Purchase, QStringLiteral("B1"), {{"100", "100"}});
    bill(InvoiceKind::Outsourcing, QStringLiteral("O1"), {{"100", "100"}});
    // S1 is not reviewed, while S2 is reviewed but has an empty cVerifier. B1 and O1 have NULL
    // there, so empty and NULL are both covered as "not audited".
    headUpdate(InvoiceKind::Sales, QStringLiteral("S1"), QStringLiteral("cChecker = NULL"));
    headUpdate(InvoiceKind::Sales, QStringLiteral("S2"), QStringLiteral("cVerifier = ''"));
    headUpdate(InvoiceKind::Purchase, QStringLiteral("B1"), QStringLiteral("cPBVVerifier = NULL"));
    headUpdate(InvoiceKind::Outsourcing, QStringLiteral("O1"), QStringLiteral("cPBVVerifier = NULL"));
    // Taken after the preparations, so the comparison at the end covers the loads alone.
    const QString before = snapshot();

    struct Case { const char* type; const char* number; const char* proc; bool ok; const char* message; };
    // Two conditions are tested separately. A missing audit is forgiven when the code equals the
    // invoice's type, because the own posting is what audits it: S2 under 26 loads. A missing
    // review in sales is not forgiven, so S1 fails under 26 as well. An invoice that is not found,
    // or a type that is no invoice, fails without a message.
    const Case cases[] = {
        {"26", "S1", "9I", false, "此发票尚未在销售系统复核，暂时不能审核。"},
        {"26", "S1", "26", false, "此发票尚未在销售系统复核，暂时不能审核。"},  // its own posting too
        {"26", "S2", "9I", false, "单据尚未审核，不能处理。"},
        {"26", "S2", "26", true, "before"},
        {"02", "B1", "9J", false, "单据尚未审核，不能处理。"},
        {"02", "B1", "02", true, "before"},
        {"11", "O1", "9J", false, "单据尚未审核，不能处理。"},
        {"26", "S9", "9I", false, "before"},  // not there
        {"27", "S2", "9I", false, "before"},  // another type of that number
        {"R0", "S2", "9I", false, "before"},  // no invoice type
        {"50", "S2", "9I", false, "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << c.number << " " << c.proc);
        // One receivables session serves the purchase kinds too, since their refusals do not
        // depend on the session's side.
        const Session s = at(Side::AR);
        clsDJ p(s);
        p.cVouchType = QString::fromLatin1(c.type);
        p.cVouchID = QString::fromLatin1(c.number);
        p.iAmount = p.iAmount_f = m("40");
        clsBill side = marked();
        // Keeps hold of the list object, because show prints only the number of lines and would
        // not notice an empty list put in its place.
        const auto list = side.InvList;
        QString message = QStringLiteral("before");
        EXPECT_EQ(LoadInvoiceBill(s, {QStringLiteral("N1"), QString::fromLatin1(c.proc), 0}, p, side, message), c.ok);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
        if (!c.ok) {
            EXPECT_EQ(show(side), show(marked()));
            // The side must still own the very same list, and the next check wants it empty.
            EXPECT_EQ(side.InvList, list);
            EXPECT_EQ(list->count(), 0);
        }
    }
    EXPECT_EQ(snapshot(), before);  // a load only reads
}

}  // namespace
