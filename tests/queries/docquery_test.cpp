// The document query over the four document views and the grouped receipt
// statement: each document once with its amount, open amount and voucher
// number; each invoice condition alone; the defaults' terms; the signs of
// receipts and payments; values found exactly as typed.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "queries/DocQuery.h"
#include "queries/InvoiceQuery.h"

#include <functional>

namespace arap::test {
namespace {

// A column of a row being built.
struct Row {
    // Holds a reference to the caller's list, so a Row must not outlive the head it was made from;
    // what set() adds goes straight into that list.
    ColumnValues& values;
    // Appends without looking for an existing entry, so setting a column the head already holds,
    // such as cMaker on a sales invoice, would leave that name in the list twice. Returns the row
    // so that calls can be chained.
    Row& set(const char* name, SqlValue v)
    {
        values.emplace_back(QString::fromLatin1(name), std::move(v));
        return *this;
    }
};

// The helpers write heads, lines and vouchers straight into the tables, and run() and numbers()
// read them back through the composed statement. Amounts are whole units, 10000 to one of the
// currency: a document entered as 100.00 comes back as 1000000.
class DocQueryTest : public DocFixture {
protected:
    // Adds two master codes that contain the LIKE wildcards. Used as a raw pattern, '0_%' would
    // also match departments such as 0100, so the tests with these codes fail if a typed value
    // reaches the statement unescaped.
    void SetUp() override
    {
        // The base comes first because the lines below already work through conn.
        DocFixture::SetUp();
        Db& d = *conn;
        d.exec(QStringLiteral("INSERT INTO Inventory (cInvCode, cInvName, bsale) VALUES ('I001', '电机', 1), ('I_%', '齿轮', 1)"));
        d.exec(QStringLiteral("INSERT INTO Department (cDepCode, cDepName, iDepGrade, bDepEnd) VALUES ('0_%', '特殊部', 1, 1)"));
    }

    // A sales invoice as its service stores it: head and lines, the first
    // line carrying the voucher id once a voucher was made.
    void salesInvoice(const QString& type, const QString& number, const QString& date, const QString& customer,
                      QList<std::pair<QString, qint64>> lines, qint64 settled = 0, const QString& voucher = QString(),
                      std::function<void(Row&)> more = {})
    {
        // The columns common to the sales invoices of these tests; anything a single test needs
        // beyond them comes in through the callback.
        ColumnValues head{{QStringLiteral("cVouchType"), type},      {QStringLiteral("cSBVCode"), number},
                          {QStringLiteral("dDate"), date},           {QStringLiteral("cCusCode"), customer},
                          {QStringLiteral("cMaker"), QStringLiteral("张会计")}};
        // The callback fills head through this row, so it has to run before the insert below;
        // columns added later would never reach the table.
        Row r{head};
        if (more) more(r);
        conn->insertRow(QStringLiteral("SaleBillVouch"), head);
        // Lines hang on the generated key, which is read back by number. Two sales invoices of one
        // number in a test would make this lookup ambiguous.
        const qint64 id = conn->scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"), {number}).toLongLong();
        bool first = true;
        for (const auto& [inv, units] : lines) {
            // The whole settled amount is booked on the first line. Lines of 1000000 and 500000
            // with 300000 settled therefore leave 1200000 of the invoice open, and a view that
            // read only one line would show another figure.
            const qint64 paid = first ? settled : 0;
            conn->insertRow(QStringLiteral("SaleBillVouchs"),
                            {{QStringLiteral("SBVID"), id}, {QStringLiteral("cInvCode"), inv}, {QStringLiteral("iSum"), units},
                             {QStringLiteral("iNatSum"), units}, {QStringLiteral("iMoneySum"), paid},
                             {QStringLiteral("iExchSum"), paid},
                             {QStringLiteral("cClue"), first && !voucher.isEmpty() ? SqlValue(voucher) : SqlValue(kNull)}});
            first = false;
        }
    }
    // The table argument picks the purchase or the outsourcing invoice. Both have the same head
    // columns, and the invoice gets a single line with nothing settled, so its open amount equals
    // its amount.
    void purchaseInvoice(const QString& table, const QString& type, const QString& number, const QString& date, qint64 units,
                         const QString& inv, std::function<void(Row&)> more = {})
    {
        ColumnValues head{{QStringLiteral("cPBVBillType"), type}, {QStringLiteral("cPBVCode"), number},
                          {QStringLiteral("dPBVDate"), date},     {QStringLiteral("cUnitCode"), QStringLiteral("V001")},
                          {QStringLiteral("cVenCode"), QStringLiteral("V001")}};
        Row r{head};
        if (more) more(r);
        conn->insertRow(table, head);
        // The number is looked up within the given table only, which lets both tables hold a P1
        // with lines of its own.
        const qint64 id = conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(table), {number}).toLongLong();
        // The line table's name is the head table's name with an "s" added, so a table passed in
        // must follow that pattern.
        conn->insertRow(table + QLatin1Char('s'), {{QStringLiteral("PBVID"), id}, {QStringLiteral("cInvCode"), inv},
                                                   {QStringLiteral("iSum"), units}, {QStringLiteral("iOriSum"), units}});
    }
    // A general-ledger voucher of n lines made from a document.
    void voucher(const QString& outId, const QString& sign, int number, const QString& date, int lines)
    {
        // The n rows differ only in inid and share coutno_id, the key a document carries. A plain
        // join on that key would return the document n times, or multiply its sums by n, which is
        // what the tests with several voucher lines guard against.
        for (int l = 1; l <= lines; ++l)
            conn->insertRow(QStringLiteral("GL_accvouch"),
                            {{QStringLiteral("iPeriod"), 3}, {QStringLiteral("csign"), sign}, {QStringLiteral("ino_id"), number},
                             {QStringLiteral("inid"), l}, {QStringLiteral("coutno_id"), outId},
                             {QStringLiteral("coutsysname"), QStringLiteral("AR")}, {QStringLiteral("coutsign"), sign},
                             {QStringLiteral("doutbilldate"), date}, {QStringLiteral("dbill_date"), date}});
    }
    // Writes one head and a line for each amount. The side decides the partner, C001 or V001, and
    // the amounts are stored positive whatever the type; the sign appears only in the query's
    // result. Open amounts equal the amounts, so nothing counts as settled.
    void receipt(const QString& side, const QString& type, const QString& number, QList<qint64> lines,
                 const QString& pzId = QString())
    {
        conn->insertRow(QStringLiteral("Ap_CloseBill"),
                        {{QStringLiteral("cFlag"), side}, {QStringLiteral("cVouchType"), type}, {QStringLiteral("cVouchID"), number},
                         {QStringLiteral("dVouchDate"), QStringLiteral("2024-03-05")},
                         {QStringLiteral("cDwCode"), side == QLatin1String("AR") ? QStringLiteral("C001") : QStringLiteral("V001")},
                         {QStringLiteral("cPZID"), pzId.isEmpty() ? SqlValue(kNull) : SqlValue(pzId)}});
        // The side is part of the lookup, since the number alone need not be unique across
        // receivables and payables.
        const qint64 id = conn->scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ? AND cFlag = ?"), {number, side})
                              .toLongLong();
        for (qint64 units : lines)
            conn->insertRow(QStringLiteral("Ap_CloseBills"), {{QStringLiteral("iID"), id}, {QStringLiteral("iAmt"), units},
                                                              {QStringLiteral("iAmt_f"), units}, {QStringLiteral("iRAmt"), units},
                                                              {QStringLiteral("iRAmt_f"), units}});
    }

    // The rows of a query as "number|columns…" in the statement's order.
    QStringList run(QueryKind kind, Side side, const QString& columns, const QueryCondition& condition = {},
                    const QString& order = QStringLiteral("dVouchDate, cVouchID"))
    {
        // Runs the statement with the parameters composed along with it; the typed values travel
        // in params, so text and params must come from the same object.
        const DocQueryStatement st = composeDocQuery(kind, side, columns, order, condition);
        const RecordSet rs = conn->query(st.text(), st.params);
        QStringList out;
        // The names are split at a comma followed by a space. A column list written without the
        // space would stay one name and not be found in the result.
        const QStringList names = columns.split(QStringLiteral(", "));
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            // A null becomes an empty cell, so a document without a voucher shows as
            // "S2|200000|200000|||…" with nothing between the bars.
            for (const QString& n : names) cells << rs.at(r, n).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList numbers(Side side, const InvoiceConditions& c)
    {
        // Sorted so that the expected lists do not depend on dates. Duplicates are kept on purpose
        // of the comparison: a document listed twice would appear twice and fail the test.
        QStringList out = run(QueryKind::Invoices, side, QStringLiteral("cVouchID"), invoiceQueryCondition(c, side));
        out.sort();
        return out;
    }
};

// Covers invoices and other documents on both sides. The expected rows follow the date and then
// the number, so S2 of 1 March stands before S1 of 2 March although it was inserted later.
TEST_F(DocQueryTest, EachViewListsEveryDocumentOnceWithAmountOpenAmountAndVoucher)
{
    // Two lines, 30.00 of the first settled; its voucher has three lines.
    salesInvoice("26", "S1", "2024-03-02", "C001", {{"I001", 1000000}, {"I001", 500000}}, 300000, "ZD1");
    salesInvoice("27", "S2", "2024-03-01", "C002", {{"I001", 200000}});
    voucher("ZD1", "记", 7, "2024-03-20", 3);
    // S1 is 1000000 + 500000 = 1500000 with 300000 settled, leaving 1200000. Its three voucher
    // lines must neither repeat the row nor triple the sums, and number 7 appears padded to four
    // digits.
    EXPECT_EQ(run(QueryKind::Invoices, Side::AR, "cVouchID, iAmount, iRAmount, cPZNum, doutbilldate, cTypeName"),
              (QStringList{"S2|200000|200000|||普通发票", "S1|1500000|1200000|记-0007|2024-03-20|专用发票"}));

    // Purchase and outsourcing invoices of one number are two documents,
    // each named with its own department and person (several of each).
    purchaseInvoice("PurBillVouch", "01", "P1", "2024-03-03", 400000, "I001",
                    [](Row& h) { h.set("cDepCode", "02"); h.set("cPersonCode", "P02"); });
    // No person is set here, so the expected row ends in an empty name: a missing person must not
    // drop the invoice from the view.
    purchaseInvoice("OM_PurBillVouch", "11", "P1", "2024-03-04", 250000, "I001", [](Row& h) { h.set("cDepCode", "0_%"); });
    EXPECT_EQ(run(QueryKind::Invoices, Side::AP, "cVouchID, iAmount, iRAmount, cVouchType, cDepName, cPersonName"),
              (QStringList{"P1|400000|400000|01|采购部|王采购", "P1|250000|250000|11|特殊部|"}));

    // Other documents made by the service, each on its side's view.
    auto ar = service("AR");
    DocSpec spec;
    spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00"), false}};
    spec.amountF = QStringLiteral("100.00");
    const QString link = create(*ar, spec);
    // Links the document to the voucher by hand, as no voucher is generated in this test. The id
    // has to equal the coutno_id of the voucher rows written next.
    conn->exec(QStringLiteral("UPDATE Ap_Vouch SET cPZID = 'ZD9' WHERE cLink = ?"), {link});
    voucher("ZD9", "收", 12, "2024-03-21", 2);
    auto ap = service("AP");
    DocSpec apSpec;
    apSpec.side = QStringLiteral("AP");
    apSpec.lines = {{QStringLiteral("6601"), QStringLiteral("80.00"), true}};
    apSpec.amountF = QStringLiteral("80.00");
    create(*ap, apSpec);
    // The link begins with two characters that are not part of the document number, so mid(2)
    // gives the value expected in cVouchID.
    EXPECT_EQ(run(QueryKind::Documents, Side::AR, "cVouchID, iAmount, iRAmount, cPZNum, doutbilldate"),
              (QStringList{link.mid(2) + "|1000000|1000000|收-0012|2024-03-21"}));
    // The number is left out of the columns because the link returned for this document is not
    // kept. No voucher was made, hence the empty last cell.
    const QStringList apRows = run(QueryKind::Documents, Side::AP, "iAmount, iRAmount, cPZNum");
    EXPECT_EQ(apRows, QStringList{"800000|800000|"});
}

// Three invoices are built so that the conditions separate them; each case then sets its condition
// on a fresh object and names the invoices that must remain.
TEST_F(DocQueryTest, EachInvoiceConditionAloneKeepsItsDocuments)
{
    // Nothing is settled on A1, so its 100000 stay open. It is the only one with an order, a pay
    // condition, a person, a currency and a voucher, which makes those cases single out one
    // invoice.
    salesInvoice("26", "A1", "2024-03-01", "C001", {{"I001", 100000}}, 0, "ZD1", [](Row& h) {
        h.set("cDepCode", "01"); h.set("cPersonCode", "P01"); h.set("cSTCode", "011"); h.set("cSOCode", "SO1");
            h.set("cPayCode", "01"); h.set("cBusType", "委托"); h.set("cHeadCode", "112201"); h.set("cVerifier", "王");
            h.set("cChecker", "赵"); h.set("cexch_name", "美元");
    });
    // Settled in full, so its open amount is 0 and it disappears unless includeZero is set. It has
    // no verifier and therefore stands for the unaudited invoices.
    salesInvoice("27", "A2", "2024-03-10", "C002", {{"I_%", 300000}}, 300000, QString(), [](Row& h) {
        h.set("cDepCode", "0_%"); h.set("bReturnFlag", 1); h.set("cSTCode", "01"); h.set("cBusType", "普通销售"); h.set("cHeadCode", "1122");
    });
    // Amount 500100 with 200000 settled leaves 300100 open. The apostrophe in the customer code
    // would break a statement that pasted the value into its text, and two different inventories
    // test the search over lines.
    salesInvoice("26", "A3", "2024-03-20", "C'03", {{"I001", 500000}, {"I_%", 100}}, 200000, QString(),
                 [](Row& h) { h.set("cDepCode", "0100"); h.set("cVerifier", "李"); });
    voucher("ZD1", "记", 7, "2024-03-25", 2);

    // One condition under test: name labels a failure, set changes default conditions, and
    // expected lists the remaining numbers in sorted order, as numbers() returns them.
    struct Case {
        const char* name;
        std::function<void(InvoiceConditions&)> set;
        QStringList expected;
    };
    // Amounts are parsed from typed text, so "30" means 300000 units, exactly the amount of A2;
    // this makes the amount limits show that they include their bound.
    const auto m = [](const char* t) { return Money::parse(QString::fromLatin1(t)); };
    // Apart from the case that tests the default, each sets includeZero, since otherwise A2 would
    // be missing for a reason unrelated to its condition. Some expectations are less obvious:
    // sales type 011 finds A2, stored as 01, and not A1, stored as 011, because only two
    // characters count; department 01 also covers 0100; a partly settled invoice such as A3 counts
    // as settled; naming an auditor while unaudited ones are still wanted keeps A2 beside A1.
    const Case cases[] = {
        {"none", [](InvoiceConditions& c) { c.includeZero = true; }, {"A1", "A2", "A3"}},
        {"type", [](InvoiceConditions& c) { c.includeZero = true, c.typeCode = "27"; }, {"A2"}},
        {"currency", [](InvoiceConditions& c) { c.includeZero = true, c.currency = "美元"; }, {"A1"}},
        {"number from", [](InvoiceConditions& c) { c.includeZero = true, c.numberFrom = " A2 "; }, {"A2", "A3"}},
        {"number to", [](InvoiceConditions& c) { c.includeZero = true, c.numberTo = "A2"; }, {"A1", "A2"}},
        {"date from", [](InvoiceConditions& c) { c.includeZero = true, c.dateFrom = QDate(2024, 3, 10); }, {"A2", "A3"}},
        {"date to", [](InvoiceConditions& c) { c.includeZero = true, c.dateTo = QDate(2024, 3, 10); }, {"A1", "A2"}},
        {"partner with apostrophe", [](InvoiceConditions& c) { c.includeZero = true, c.partner = "C'03"; }, {"A3"}},
        {"department prefix", [](InvoiceConditions& c) { c.includeZero = true, c.department = "01"; }, {"A1", "A3"}},
        {"department with % and _ as typed", [](InvoiceConditions& c) { c.includeZero = true, c.department = "0_%"; }, {"A2"}},
        {"person", [](InvoiceConditions& c) { c.includeZero = true, c.person = "P01"; }, {"A1"}},
        {"maker", [](InvoiceConditions& c) { c.includeZero = true, c.maker = "张会计"; }, {"A1", "A2", "A3"}},
        {"sales type by two characters", [](InvoiceConditions& c) { c.includeZero = true, c.purchaseType = "011"; }, {"A2"}},
        {"inventory on any line, listed once", [](InvoiceConditions& c) { c.includeZero = true, c.inventory = "I_%"; }, {"A2", "A3"}},
        {"order", [](InvoiceConditions& c) { c.includeZero = true, c.orderNo = "SO1"; }, {"A1"}},
        {"pay condition", [](InvoiceConditions& c) { c.includeZero = true, c.payCode = "01"; }, {"A1"}},
        {"voucher typed without padding", [](InvoiceConditions& c) { c.includeZero = true, c.voucherSign = "记", c.voucherNo = "7"; }, {"A1"}},
        {"consignment on AR", [](InvoiceConditions& c) { c.includeZero = true, c.busType = "委托代销"; }, {"A1"}},
        {"business type", [](InvoiceConditions& c) { c.includeZero = true, c.busType = "普通销售"; }, {"A2"}},
        {"account prefix", [](InvoiceConditions& c) { c.includeZero = true, c.account = "1122"; }, {"A1", "A2"}},
        {"negative invoice 是", [](InvoiceConditions& c) { c.includeZero = true, c.negative = true; }, {"A2"}},
        {"negative invoice 否", [](InvoiceConditions& c) { c.includeZero = true, c.negative = false; }, {"A1", "A3"}},
        {"amount from", [&](InvoiceConditions& c) { c.includeZero = true, c.amountFrom = m("30"); }, {"A2", "A3"}},
        {"amount to", [&](InvoiceConditions& c) { c.includeZero = true, c.amountTo = m("30"); }, {"A1", "A2"}},
        {"open from", [&](InvoiceConditions& c) { c.includeZero = true, c.openFrom = m("10"); }, {"A1", "A3"}},
        {"open to", [&](InvoiceConditions& c) { c.includeZero = true, c.openTo = m("10"); }, {"A1", "A2"}},
        {"without zero open amounts", [](InvoiceConditions&) {}, {"A1", "A3"}},
        {"only settled", [](InvoiceConditions& c) { c.includeZero = true, c.unverified = false; }, {"A2", "A3"}},
        {"only unsettled", [](InvoiceConditions& c) { c.includeZero = true, c.verified = false; }, {"A1"}},
        {"only unaudited", [](InvoiceConditions& c) { c.includeZero = true, c.audited = false; }, {"A2"}},
        {"only audited", [](InvoiceConditions& c) { c.includeZero = true, c.unaudited = false; }, {"A1", "A3"}},
        {"audited by", [](InvoiceConditions& c) { c.includeZero = true, c.unaudited = false, c.auditor = "李"; }, {"A3"}},
        {"unaudited or audited by", [](InvoiceConditions& c) { c.includeZero = true, c.auditor = "王"; }, {"A1", "A2"}},
        {"rights", [](InvoiceConditions& c) { c.includeZero = true, c.rights = "cAuthID IN (1, 3)"; }, {"A1", "A3"}},
        {"reviewer", [](InvoiceConditions& c) { c.includeZero = true, c.reviewer = "赵"; }, {"A1"}},
    };
    for (const Case& c : cases) {
        // Puts the case's name into the failure message, since all cases fail at the same
        // assertion.
        SCOPED_TRACE(c.name);
        // Built anew for each case so that no condition carries over into the next.
        InvoiceConditions conditions;
        c.set(conditions);
        EXPECT_EQ(numbers(Side::AR, conditions), c.expected);
    }
}

TEST_F(DocQueryTest, PurchaseInvoicesByInventoryNegativeFlagAndReimbursement)
{
    // Only B1 gets a dSDate, the column that separates reimbursed invoices from the others in the
    // last two checks.
    purchaseInvoice("PurBillVouch", "01", "B1", "2024-03-01", 100000, "I001", [](Row& h) { h.set("dSDate", "2024-03-09"); });
    purchaseInvoice("PurBillVouch", "01", "B2", "2024-03-02", 100000, "I_%", [](Row& h) { h.set("bNegative", 1); });
    // Stored in the outsourcing table, so the inventory search has to reach the lines of both
    // tables to find B2 and B3.
    purchaseInvoice("OM_PurBillVouch", "11", "B3", "2024-03-03", 100000, "I_%");
    InvoiceConditions c;
    c.inventory = "I_%";
    EXPECT_EQ(numbers(Side::AP, c), (QStringList{"B2", "B3"}));
    // Back to the defaults first; otherwise the inventory condition would still apply. All three
    // invoices are fully open, so the default that hides zero open amounts removes none of them.
    c = {};
    c.negative = true;
    EXPECT_EQ(numbers(Side::AP, c), QStringList{"B2"});
    // Without the purchase system only the wholly reimbursed are wanted.
    c = {};
    // Excluding the partly reimbursed leaves a demand for a filled dSDate, which only B1 meets.
    // The opposite flag below keeps those without the date.
    c.partReimbursed = false;
    EXPECT_EQ(numbers(Side::AP, c), QStringList{"B1"});
    c = {};
    c.wholeReimbursed = false;
    EXPECT_EQ(numbers(Side::AP, c), (QStringList{"B2", "B3"}));
}

// Compares the SQL text of the terms and their order, so rewording a term or adding a default one
// changes the expected lists here.
TEST_F(DocQueryTest, TheDefaultsMakeTheirTermsInOrder)
{
    InvoiceConditions c;
    c.partReimbursed = false;  // the payables side without the purchase system
    c.rights = QStringLiteral("cAuthID IN (1)");
    QStringList ap;
    const auto apCondition = invoiceQueryCondition(c, Side::AP);  // terms() refers into it
    for (const QueryTerm& t : apCondition.terms()) ap << t.sql;
    EXPECT_EQ(ap, (QStringList{"iRAmount_f <> 0", "dSDate IS NOT NULL", "cAuthID IN (1)"}));
    // The receivables side has no reimbursement.
    QStringList ar;
    // The same conditions are passed on, partReimbursed still false, to show that the flag adds no
    // term on this side.
    const auto arCondition = invoiceQueryCondition(c, Side::AR);
    for (const QueryTerm& t : arCondition.terms()) ar << t.sql;
    EXPECT_EQ(ar, (QStringList{"iRAmount_f <> 0", "cAuthID IN (1)"}));
    // A voucher number is padded as the views write it.
    EXPECT_EQ(voucherNumberOfTyped(" 记", "7 "), QStringLiteral("记-0007"));
    // Four digits are a minimum width: a longer number is neither cut nor refused.
    EXPECT_EQ(voucherNumberOfTyped("记", "12345"), QStringLiteral("记-12345"));
}

TEST_F(DocQueryTest, ReceiptsAreSignedBySideAndListedOnceWhateverTheirVoucherLines)
{
    // Two lines make 1000000 + 500000 = 1500000. With the four voucher lines that follow, a join
    // that did not collapse them would sum to 6000000.
    receipt("AR", "48", "R1", {1000000, 500000}, "ZR1");
    voucher("ZR1", "收", 3, "2024-03-06", 4);
    receipt("AR", "49", "R2", {200000});
    receipt("AP", "49", "F1", {300000});
    receipt("AP", "48", "F2", {100000});
    const QString cols = QStringLiteral("cVouchID, iAmount, iRAmount_f, cPZNum, doutbilldate");
    // On receivables type 48 counts positive and type 49 negative, so R2 stored as 200000 is
    // listed as -200000.
    EXPECT_EQ(run(QueryKind::Receipts, Side::AR, cols),
              (QStringList{"R1|1500000|1500000|收-0003|2024-03-06", "R2|-200000|-200000||"}));
    // On payables the signs are reversed: 49 is positive and 48 negative.
    EXPECT_EQ(run(QueryKind::Receipts, Side::AP, cols), (QStringList{"F1|300000|300000||", "F2|-100000|-100000||"}));

    // A having term on the signed sums, and the side's own term.
    QueryCondition q;
    // This term tests single rows before grouping and lets both R1 and R2 through, so that the
    // having term alone decides between them.
    q.add(QStringLiteral("Ap_CloseBill.cVouchID >= ?"), {QStringLiteral("R")});
    // The condition is on a sum and can only be judged after grouping. R1 gives 1500000 and stays;
    // R2 gives -200000 and is dropped.
    q.addHaving(QStringLiteral("SUM(CASE WHEN Ap_CloseBill.cVouchType = '48' THEN Ap_CloseBills.iAmt ELSE -Ap_CloseBills.iAmt END) > ?"),
                {Money::fromWhole(0)});
    EXPECT_EQ(run(QueryKind::Receipts, Side::AR, cols, q), QStringList{"R1|1500000|1500000|收-0003|2024-03-06"});
}

TEST_F(DocQueryTest, TheStatementOrdersOnlyByALayoutOrderAndRefusesOddColumns)
{
    salesInvoice("26", "O1", "2024-03-01", "C001", {{"I001", 100}});
    // An order of blanks counts as none. The statement must then have no ORDER BY at all, as one
    // without columns would not run.
    const DocQueryStatement none = composeDocQuery(QueryKind::Invoices, Side::AR, "cVouchID", "  ", {});
    EXPECT_FALSE(none.text().contains(QStringLiteral("ORDER BY"), Qt::CaseInsensitive));
    EXPECT_EQ(conn->query(none.text(), none.params).recordCount(), 1);
    const DocQueryStatement ordered = composeDocQuery(QueryKind::Invoices, Side::AR, "cVouchID", "dVouchDate DESC", {});
    // The comma after the layout's order shows that further sort keys follow it.
    EXPECT_TRUE(ordered.text().contains(QStringLiteral(" ORDER BY dVouchDate DESC, ")));
    // Reads the ordered statement through its feed, as a window of up to ten rows from the start,
    // and not as a plain query.
    EXPECT_EQ(ordered.feed(*conn).window(0, 10).recordCount(), 1);
    // Column names become part of the SQL text and cannot be bound as parameters, so a list with
    // anything else in it must throw before a statement exists.
    EXPECT_THROW(composeDocQuery(QueryKind::Invoices, Side::AR, "cVouchID; DROP TABLE x", "", {}), Error);
}

TEST_F(DocQueryTest, VoucherKeysAndOpeningSums)
{
    QString sign;
    int number = 0;
    EXPECT_TRUE(splitVoucherNumber(QStringLiteral("记-0007"), sign, number));
    EXPECT_EQ(sign, QStringLiteral("记"));
    EXPECT_EQ(number, 7);
    // Without the hyphen there is no place to divide sign from number, so the split reports
    // failure, as it does for an empty text.
    EXPECT_FALSE(splitVoucherNumber(QStringLiteral("记0007"), sign, number));
    EXPECT_FALSE(splitVoucherNumber(QString(), sign, number));

    voucher("ZD1", "记", 7, "2024-03-20", 3);
    // The voucher has three lines, yet one set of keys comes back, with the document id and the
    // period its lines share.
    const std::optional<GlVoucherKeys> keys = findListedVoucher(*conn, "2024-03-20", "记", 7);
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->coutno_id, QStringLiteral("ZD1"));
    EXPECT_EQ(keys->period, 3);
    // Sign and number match but the date is a day later, so nothing is found: the date is part of
    // the key.
    EXPECT_FALSE(findListedVoucher(*conn, "2024-03-21", "记", 7));

    // Opening rows: both sums; one without value counts as 0; none at all.
    const auto row = [&](const char* type, const char* no, SqlValue d, SqlValue df) {
        // Period 0 marks the rows as opening ones. The credit columns are written as 0, so the
        // sums expected below come from the debit side alone.
        conn->insertRow(QStringLiteral("Ap_Detail"),
                        {{QStringLiteral("cFlag"), QStringLiteral("AR")}, {QStringLiteral("iPeriod"), 0},
                         {QStringLiteral("cVouchType"), QLatin1String(type)}, {QStringLiteral("cVouchID"), QLatin1String(no)},
                         {QStringLiteral("iDAmount"), d}, {QStringLiteral("iDAmount_f"), df},
                         {QStringLiteral("iCAmount"), 0}, {QStringLiteral("iCAmount_f"), 0}});
    };
    // The two Q1 rows must be added up: 5 + 2 = 7 in amount and 1 + 1 = 2 in amountF.
    row("26", "Q1", Money::fromWhole(5), Money::fromWhole(1));
    row("26", "Q1", Money::fromWhole(2), Money::fromWhole(1));
    // The null must count as zero in the second sum without making the first, 3, or the whole
    // result disappear.
    row("26", "Q2", Money::fromWhole(3), kNull);
    const std::optional<OpeningSums> q1 = openingSums(*conn, "AR", "26", "Q1");
    ASSERT_TRUE(q1);
    EXPECT_EQ(q1->amount, Money::fromWhole(7));
    EXPECT_EQ(q1->amountF, Money::fromWhole(2));
    const std::optional<OpeningSums> q2 = openingSums(*conn, "AR", "26", "Q2");
    ASSERT_TRUE(q2);
    EXPECT_EQ(q2->amount, Money::fromWhole(3));
    EXPECT_EQ(q2->amountF, Money());
    // No rows gives an empty optional, which a caller can tell from an opening balance of zero.
    // The side belongs to the key too, so the receivables' Q1 is not found under AP.
    EXPECT_FALSE(openingSums(*conn, "AR", "26", "Q3"));
    EXPECT_FALSE(openingSums(*conn, "AP", "26", "Q1"));
}

}  // namespace
}  // namespace arap::test
