// The conditions of the document query and of the receipt and payment
// query over documents, receipts and payments saved by their services:
// each term alone, the defaults, the kinds and the signed sums, voucher
// numbers, and values found exactly as typed.
#include "DocTestKit.h"

#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "queries/DocQuery.h"
#include "queries/DocumentQuery.h"

#include <functional>

namespace arap::test {
namespace {

// The helpers save rows through the services and then overwrite single columns by SQL, so a row
// can stand half settled or audited by a named person without those steps being run. The
// conditions are then judged by the rows the composed statement returns from the database.
class DocumentConditionsTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        // Receipts in the tests point at these styles through cSSCode: a settle style typed as 2
        // must find the receipt with 2 and leave the one with 1.
        conn->insertRow("SettleStyle", {{"cSSCode", "1"}, {"cSSName", "现金支票"}, {"bSSEnd", 1}});
        conn->insertRow("SettleStyle", {{"cSSCode", "2"}, {"cSSName", "电汇"}, {"bSSEnd", 1}});
    }

    // A document saved by the service, then the columns the conditions
    // read set as the card and the processings would leave them.
    QString document(const QString& side, const QString& amount, const ColumnValues& more)
    {
        auto bo = service(side);
        DocSpec spec;
        spec.side = side;
        spec.amountF = amount;
        // One line carries the whole amount, so the head and the lines of the document agree; the
        // account and the last member depend on the side.
        spec.lines = {{side == "AP" ? QStringLiteral("6601") : QStringLiteral("6001"), amount, side == "AP"}};
        const QString link = create(*bo, spec);
        set(QStringLiteral("Ap_Vouch"), QStringLiteral("cLink"), link, more);
        return conn->scalar("SELECT cVouchID FROM Ap_Vouch WHERE cLink = ?", {link}).toString();
    }
    void set(const QString& table, const QString& key, const SqlValue& id, const ColumnValues& more)
    {
        // Names are put into the statement text, values are bound. That lets values such as O'Neil
        // 50%_ reach the column unchanged, while table, key and column names must come from the
        // test's own literals. An empty list runs nothing.
        for (const auto& [column, value] : more)
            conn->exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, key), {value, id});
    }

    // A receipt or payment saved by its service: type, lines of (kind,
    // amount), then the head columns.
    QString receipt(const QString& side, const QString& type, const QList<std::pair<QString, QString>>& lines,
                    const ColumnValues& more = {})
    {
        CloseBillBO bo;
        bo.init(session(side));
        QDomDocument head, body;
        int vtId = 0;
        QString err;
        EXPECT_TRUE(bo.load(billLoadCondition(0, QString(), type, 0, false), head, body, vtId, err)) << err;
        // Cells are entered one at a time through the service, which gets the whole head and body
        // with each change. The order below is partner, head amount, then line by line.
        const auto change = [&](const QString& cell) {
            QString e;
            EXPECT_TRUE(bo.fieldChange(cell, head, body, e)) << cell << " " << e;
        };
        change(headCell("cDwCode", side == "AP" ? QStringLiteral("V001") : QStringLiteral("C001")));
        // The head amount is the sum of the lines and is entered before any of them: 100.00 and
        // 150.00 give 250.00. Each amount must be a text Money can parse, since the result is
        // dereferenced unchecked.
        Money total;
        for (const auto& [kind, amount] : lines) total += *Money::parse(amount);
        change(headCell("iAmount_f", total.toString()));
        int row = 0;
        for (const auto& [kind, amount] : lines) {
            // The call gets a copy, so row keeps counting from 1 and the cells below address the
            // same line whatever happens to the argument.
            int line = ++row;
            bo.newBodyLine(head, body, line);
            change(bodyCell(row, "cType", kind));
            change(bodyCell(row, "iAmt_f", amount));
        }
        // Check and save share one transaction that is committed before the extra head columns are
        // set, so those updates work on a stored row.
        Transaction t(*bo.session().db);
        EXPECT_TRUE(bo.check(head, body, err, true)) << err;
        EXPECT_TRUE(bo.save(head, body, err, true)) << err;
        t.commit();
        const Card c{head, body};
        // The card was loaded with id 0; the id of the stored row is read from the head only after
        // the save.
        const qint64 id = c.value("iID").toLongLong();
        set(QStringLiteral("Ap_CloseBill"), QStringLiteral("iID"), id, more);
        return conn->scalar("SELECT cVouchID FROM Ap_CloseBill WHERE iID = ?", {id}).toString();
    }
    // Two lines of one voucher carry the same outside id. A voucher condition that listed a
    // document once per matching line would return its number twice, and the comparison of lists
    // would fail.
    void voucher(const QString& outId, const QString& sign, int number)
    {
        for (int l = 1; l <= 2; ++l)
            conn->insertRow("GL_accvouch", {{"iPeriod", 3}, {"csign", sign}, {"ino_id", number}, {"inid", l},
                                            {"coutno_id", outId}, {"coutsysname", "AR"}, {"coutsign", sign},
                                            {"doutbilldate", "2024-03-20"}, {"dbill_date", "2024-03-20"}});
    }

    QStringList rows(QueryKind kind, Side side, const QueryCondition& q, const QString& columns = QStringLiteral("cVouchID"))
    {
        const DocQueryStatement st = composeDocQuery(kind, side, columns, QStringLiteral("cVouchID"), q);
        const RecordSet rs = conn->query(st.text(), st.params);
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r) {
            QStringList cells;
            // The column list serves both as the select list and as the names to read back, so its
            // names must be separated by exactly a comma and one blank. Several columns come back
            // joined, as in number|1500000.
            for (const QString& n : columns.split(QStringLiteral(", "))) cells << rs.at(r, n).toString();
            out << cells.join(QLatin1Char('|'));
        }
        // Receipts and payments are numbered apart: compared as sets.
        out.sort();
        return out;
    }
};

// Expected numbers get the same sorting as the rows read. The order then plays no part, but a
// missing or repeated row still shows.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Only the texts of the WHERE terms are taken; their bound values, and the HAVING terms on the
// sums, are left aside.
QStringList sqlOf(const QList<QueryTerm>& terms)
{
    QStringList out;
    for (const QueryTerm& t : terms) out << t.sql;
    return out;
}

// The exact lists matter here: a default that added a harmless looking second term would fail.
// Both verified and unverified, and both audited and unaudited, are on by default, and neither
// pair may leave a term.
TEST_F(DocumentConditionsTest, NothingEnteredGivesOnlyTheOpenAmountTerm)
{
    EXPECT_EQ(sqlOf(documentQueryCondition({}, Side::AR).terms()), QStringList{"iRAmount_f <> 0"});
    const QueryCondition ar = receiptQueryCondition({}, Side::AR);
    EXPECT_EQ(sqlOf(ar.terms()), QStringList{"Ap_CloseBill.iRAmount_f <> 0"});
    EXPECT_TRUE(ar.having().isEmpty());
    // Payables never list what the purchase system paid.
    EXPECT_EQ(sqlOf(receiptQueryCondition({}, Side::AP).terms()),
              (QStringList{"Ap_CloseBill.iRAmount_f <> 0", "COALESCE(Ap_CloseBill.cSrcFlag, '') <> 'P'"}));
    // The grouped statement closes the terms with its grouping by side.
    const QString text = composeDocQuery(QueryKind::Receipts, Side::AR, QString(), QString(), ar).text();
    // Testing the end of the text also shows that nothing follows the grouping: without a filled
    // range there must be no HAVING.
    EXPECT_TRUE(text.endsWith("AND (Ap_CloseBill.iRAmount_f <> 0) GROUP BY Ap_CloseBill.cDwCode, Ap_CloseBill.cVouchType, "
                              "Ap_CloseBill.cVouchID, Customer.iid"))
        << qPrintable(text);
}

TEST_F(DocumentConditionsTest, EachDocumentConditionAloneKeepsItsDocuments)
{
    // d1 is the one document with an auditor 张三, a voucher id and filled items, so many cases
    // expect it alone. Its cDefine1 holds an apostrophe, a percent sign and an underscore.
    const QString d1 = document("AR", "100.00", {{"cDeptCode", "01"}, {"cDefine1", "O'Neil 50%_"}, {"cCheckMan", "张三"},
                                                 {"cPayCode", "01"}, {"cPerson", "P01"}, {"cPZID", "ZD1"},
                                                 {"cDefine5", 12}, {"cDefine4", "2024-03-09"}, {"cDefine7", 1.5}});
    // d2 has 50.00 of 200.00 still open (500000 units of a ten-thousandth), so it counts as
    // verified and yet appears by default. Its item O'Neil 50X_ would match d1's text read as a
    // LIKE pattern; the item case, which expects d1 alone, shows that the text is compared as it
    // stands.
    const QString d2 = document("AR", "200.00", {{"cDeptCode", "0101"}, {"iRAmount_f", 500000}, {"iRAmount", 500000}, {"cPerson", "P02"}, {"cPayCode", "02"},
                                                 {"cDefine1", "O'Neil 50X_"}, {"cDwCode", "C'03"}});
    // d3 has nothing open, so it is expected only where a case includes zero balances.
    const QString d3 = document("AR", "300.00", {{"cDeptCode", "0102"}, {"iRAmount_f", 0}, {"iRAmount", 0}, {"cCheckMan", "李四"}, {"cPerson", "P02"}, {"cPayCode", "02"}});
    // The auditor of d4 is an empty text, while that of d2 is left as the save made it; both must
    // count as unaudited. Its later date also sets it apart in the case with a last date of 19
    // March.
    const QString d4 = document("AR", "400.00", {{"cDeptCode", "02"}, {"cCheckMan", ""}, {"dVouchDate", "2024-03-20"}, {"cPerson", "P02"}, {"cPayCode", "02"}});
    voucher("ZD1", "收", 12);
    const auto m = [](const char* t) { return Money::parse(QString::fromLatin1(t)); };
    struct Case {
        const char* name;
        std::function<void(DocumentConditions&)> set;
        QStringList expected;
    };
    // Cases that don't include zero balances lose d3 whatever else they ask: an amount from 200
    // gives d2 and d4, though d3 is 300. An auditor narrows the audited documents only. With both
    // boxes ticked, 张三 gives d1 and the unaudited d2 and d4, but not d3 of 李四; with audited off
    // his name has no effect. Numbers 0012 and 12 both find voucher 12, and a type name without a
    // code finds nothing.
    const Case cases[] = {
        {"defaults: fully settled documents left out", [](DocumentConditions&) {}, {d1, d2, d4}},
        {"包含余额=0", [](DocumentConditions& c) { c.includeZero = true; }, {d1, d2, d3, d4}},
        {"only verified", [](DocumentConditions& c) { c.includeZero = true, c.unverified = false; }, {d2, d3}},
        {"only unverified", [](DocumentConditions& c) { c.includeZero = true, c.verified = false; }, {d1, d4}},
        {"department 01 and below", [](DocumentConditions& c) { c.includeZero = true, c.department = "01"; }, {d1, d2, d3}},
        {"a type name without code", [](DocumentConditions& c) { c.typeChosen = true; }, {}},
        {"the type", [](DocumentConditions& c) { c.typeChosen = true, c.typeCode = "R0"; }, {d1, d2, d4}},
        {"only unaudited, whatever the auditor", [](DocumentConditions& c) { c.audited = false, c.auditor = "张三"; }, {d2, d4}},
        {"only audited", [](DocumentConditions& c) { c.includeZero = true, c.unaudited = false; }, {d1, d3}},
        {"audited by", [](DocumentConditions& c) { c.includeZero = true, c.unaudited = false, c.auditor = "李四"; }, {d3}},
        {"both boxes with an auditor", [](DocumentConditions& c) { c.includeZero = true, c.auditor = "张三"; }, {d1, d2, d4}},
        {"trimmed numbers", [&](DocumentConditions& c) { c.numberFrom = " " + d2 + " ", c.numberTo = d2 + "  "; }, {d2}},
        {"date to", [](DocumentConditions& c) { c.dateTo = QDate(2024, 3, 19); }, {d1, d2}},
        {"partner with apostrophe", [](DocumentConditions& c) { c.partner = "C'03"; }, {d2}},
        {"person", [](DocumentConditions& c) { c.person = "P01"; }, {d1}},
        {"pay condition", [](DocumentConditions& c) { c.payCode = "01"; }, {d1}},
        {"amount from", [&](DocumentConditions& c) { c.amountFrom = m("200"); }, {d2, d4}},
        {"open to", [&](DocumentConditions& c) { c.openTo = m("100"); }, {d1, d2}},
        {"voucher 0012", [](DocumentConditions& c) { c.voucherSign = "收", c.voucherNo = "0012"; }, {d1}},
        {"voucher 12", [](DocumentConditions& c) { c.voucherSign = "收", c.voucherNo = "12"; }, {d1}},
        {"item with apostrophe, % and _", [](DocumentConditions& c) { c.defines[1] = "O'Neil 50%_"; }, {d1}},
        {"numeric item", [](DocumentConditions& c) { c.defines[5] = "12"; }, {d1}},
        {"numeric item with decimals", [](DocumentConditions& c) { c.defines[7] = "1.5"; }, {d1}},
        {"date item typed with slashes", [](DocumentConditions& c) { c.defines[4] = "2024/03/09"; }, {d1}},
        {"rights", [](DocumentConditions& c) { c.rights = "cAuthID IN (3)"; }, {d2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from fresh defaults, so no setting of an earlier case can narrow a
        // later one.
        DocumentConditions conditions;
        c.set(conditions);
        EXPECT_EQ(rows(QueryKind::Documents, Side::AR, documentQueryCondition(conditions, Side::AR)), sorted(c.expected));
    }
}

TEST_F(DocumentConditionsTest, EachReceiptConditionAloneKeepsItsReceipts)
{
    // Receipt 1: receivable and advance lines; 2: an expense alone (not
    // open to verification); 3: a payment on the receivables side.
    const QString r1 = receipt("AR", "48", {{"应收款", "100.00"}, {"预收款", "150.00"}},
                               {{"cNoteNo", "N'1%"}, {"cOrderNo", "SO_1"}, {"cContractType", "01"}, {"cContractID", "HT-1"},
                                {"cSSCode", "1"}, {"cDeptCode", "0101"}, {"cCheckMan", "张三"}, {"cPZID", "ZR1"},
                                {"cDefine2", "50%_'"}, {"cDefine15", 7}});
    // r2 has no open balance, so it counts as verified and is missing from the defaults. Its
    // cCancelMan is what the verifier case finds.
    const QString r2 = receipt("AR", "48", {{"其他费用", "50.00"}}, {{"cCancelMan", "王五"}, {"cDeptCode", "02"}});
    // A payment on the receivables side counts as negative: r3 sums to -80.00, so an amount up to
    // 100 keeps it and drops r1 with 250.00.
    const QString r3 = receipt("AR", "49", {{"应收款", "80.00"}}, {{"cNoteNo", "N2"}, {"cSSCode", "2"}, {"cDeptCode", "02"}});
    voucher("ZR1", "收", 12);
    const auto m = [](const char* t) { return Money::parse(QString::fromLatin1(t)); };
    struct Case {
        const char* name;
        std::function<void(ReceiptConditions&)> set;
        QStringList expected;
    };
    // The kinds choose lines, not whole receipts. With advances switched off r1 stays through its
    // receivable line; with only expenses left, r2 alone remains. A range filled on one side works
    // too: an order number from SO_1 keeps r1, the one receipt given an order number.
    const Case cases[] = {
        {"defaults: nothing open left out", [](ReceiptConditions&) {}, {r1, r3}},
        {"包含余额=0", [](ReceiptConditions& c) { c.includeZero = true; }, {r1, r2, r3}},
        {"only verified", [](ReceiptConditions& c) { c.includeZero = true, c.unverified = false; }, {r2}},
        {"only unverified", [](ReceiptConditions& c) { c.includeZero = true, c.verified = false; }, {r1, r3}},
        {"only unaudited", [](ReceiptConditions& c) { c.includeZero = true, c.audited = false, c.auditor = "张三"; }, {r2, r3}},
        {"audited by", [](ReceiptConditions& c) { c.unaudited = false, c.auditor = "张三"; }, {r1}},
        {"expense only", [](ReceiptConditions& c) { c.includeZero = true, c.ownKind = false, c.advance = false; }, {r2}},
        {"receivable with expense", [](ReceiptConditions& c) { c.includeZero = true, c.advance = false; }, {r1, r2, r3}},
        {"the type", [](ReceiptConditions& c) { c.typeChosen = true, c.typeCode = "49"; }, {r3}},
        {"note numbers as typed", [](ReceiptConditions& c) { c.noteFrom = "N'1%", c.noteTo = "N'1%"; }, {r1}},
        {"order numbers", [](ReceiptConditions& c) { c.orderFrom = "SO_1"; }, {r1}},
        {"contract type", [](ReceiptConditions& c) { c.contractType = "01"; }, {r1}},
        {"contract numbers", [](ReceiptConditions& c) { c.contractFrom = "HT-0", c.contractTo = "HT-2"; }, {r1}},
        {"department 01 and below", [](ReceiptConditions& c) { c.includeZero = true, c.department = "01"; }, {r1}},
        {"settle style prefix", [](ReceiptConditions& c) { c.settleStyle = "2"; }, {r3}},
        {"verifier", [](ReceiptConditions& c) { c.includeZero = true, c.verifier = "王五"; }, {r2}},
        {"voucher 0012", [](ReceiptConditions& c) { c.voucherSign = "收", c.voucherNo = "0012"; }, {r1}},
        {"voucher 12", [](ReceiptConditions& c) { c.voucherSign = "收", c.voucherNo = "12"; }, {r1}},
        {"voucher 13", [](ReceiptConditions& c) { c.voucherSign = "收", c.voucherNo = "13"; }, {}},
        {"item with %, _ and apostrophe", [](ReceiptConditions& c) { c.defines[2] = "50%_'"; }, {r1}},
        {"numeric item", [](ReceiptConditions& c) { c.defines[15] = "7"; }, {r1}},
        {"amount up to 100 (signed)", [&](ReceiptConditions& c) { c.amountTo = m("100"); }, {r3}},
        {"amount from 1,000.00", [&](ReceiptConditions& c) { c.amountFrom = m("1000"); }, {}},
        {"rights", [](ReceiptConditions& c) { c.rights = "Customer.iid IN (2)"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptConditions conditions;
        c.set(conditions);
        EXPECT_EQ(rows(QueryKind::Receipts, Side::AR, receiptQueryCondition(conditions, Side::AR)), sorted(c.expected));
    }
}

// The kind term cuts lines before they are summed, so the amount of a receipt depends on the kinds
// chosen: 150.00 of 250.00 here, read as 1500000 units.
TEST_F(DocumentConditionsTest, TheAdvanceKindAloneSumsTheAdvanceLines)
{
    const QString r1 = receipt("AR", "48", {{"应收款", "100.00"}, {"预收款", "150.00"}});
    ReceiptConditions c;
    c.ownKind = false;
    c.expense = false;
    const QueryCondition q = receiptQueryCondition(c, Side::AR);
    EXPECT_TRUE(sqlOf(q.terms()).contains("Ap_CloseBills.iType IN (1)"));
    EXPECT_EQ(rows(QueryKind::Receipts, Side::AR, q, "cVouchID, iAmount_f"), QStringList{r1 + "|1500000"});
    // An empty condition has no terms at all, so both lines add up to 2500000. This shows that the
    // smaller sum above comes from the kind term.
    EXPECT_EQ(rows(QueryKind::Receipts, Side::AR, {}, "cVouchID, iAmount_f"), QStringList{r1 + "|2500000"});
}

TEST_F(DocumentConditionsTest, PayablesRangesTestTheSignedSumsInEveryCombination)
{
    // Payments of 60, 120 and 30 (each open), a receipt of 40 on AP
    // (negative), and a payment the purchase system made.
    const QString p1 = receipt("AP", "49", {{"应付款", "60.00"}});
    const QString p2 = receipt("AP", "49", {{"应付款", "120.00"}});
    const QString p3 = receipt("AP", "49", {{"应付款", "30.00"}});
    const QString p4 = receipt("AP", "48", {{"应付款", "40.00"}});
    // The number of this payment is not kept, because no expected list may hold it. Its 10.00
    // would pass both upper bounds used below, so a lost source term would show.
    receipt("AP", "49", {{"应付款", "10.00"}}, {{"cSrcFlag", "P"}});
    // p2's lines half open.
    conn->exec("UPDATE Ap_CloseBills SET iRAmt = iAmt / 2, iRAmt_f = iAmt_f / 2 WHERE iID = "
               "(SELECT iID FROM Ap_CloseBill WHERE cVouchID = ? AND cFlag = 'AP')",
               {p2});
    struct Sums {
        QString number;
        qint64 amount, open;
    };
    // Signed sums in cents: p2 is 120.00 with 60.00 open, and p4, a receipt among payables, is
    // -40.00 on both.
    const QList<Sums> all{{p1, 6000, 6000}, {p2, 12000, 6000}, {p3, 3000, 3000}, {p4, -4000, -4000}};
    // The Part's example: amount up to 100, balance up to 50.
    ReceiptConditions example;
    // Up to 100.00 with up to 50.00 open drops p1 for its open 60.00 and p2 for its 120.00. The
    // negative p4 stays, as the bounds compare signed values and not sizes.
    example.amountTo = Money::fromCents(10000);
    example.openTo = Money::fromCents(5000);
    EXPECT_EQ(rows(QueryKind::Receipts, Side::AP, receiptQueryCondition(example, Side::AP)), sorted({p3, p4}));
    // Every combination of filled range fields: from 30 / to 100 on the
    // amount, from 30 / to 59 on the balance.
    for (int mask = 0; mask < 16; ++mask) {
        // The four bits of the mask stand for the four bounds, so 0 to 15 covers each combination.
        // Mask 9, for example, asks for an amount from 30.00 and a balance up to 59.00, which p3
        // alone meets.
        SCOPED_TRACE(mask);
        ReceiptConditions c;
        if (mask & 1) c.amountFrom = Money::fromCents(3000);
        if (mask & 2) c.amountTo = Money::fromCents(10000);
        if (mask & 4) c.openFrom = Money::fromCents(3000);
        if (mask & 8) c.openTo = Money::fromCents(5900);
        const QueryCondition q = receiptQueryCondition(c, Side::AP);
        // One HAVING term is expected for each filled bound and none for an empty one: mask 11
        // gives three.
        EXPECT_EQ(q.having().size(), (mask & 1) + (mask >> 1 & 1) + (mask >> 2 & 1) + (mask >> 3 & 1));
        QStringList expected;
        // The expected rows are worked out here without SQL. Bounds are inclusive, so p3 with
        // exactly 30.00 passes both lower ones.
        for (const Sums& s : all)
            if ((!(mask & 1) || s.amount >= 3000) && (!(mask & 2) || s.amount <= 10000) && (!(mask & 4) || s.open >= 3000) &&
                (!(mask & 8) || s.open <= 5900))
                expected << s.number;
        EXPECT_EQ(rows(QueryKind::Receipts, Side::AP, q), sorted(expected));
    }
}

}  // namespace
}  // namespace arap::test
