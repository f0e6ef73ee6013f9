// The invariants processings must keep (open amounts against the ledger,
// receipt heads and write-off marks, coherent postings): they hold over
// audited documents of every family, blue and red, local and foreign, and
// each one fails on a breach made by hand.
#include "DocTestKit.h"

#include "platform/contract/ContractSettlements.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "support/LedgerInvariants.h"

#include <functional>
#include <vector>
#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// A text Money cannot hold throws rather than reading an empty value.
Money money(const char* text) { return Money::parse(QString::fromLatin1(text)).value(); }

// A document of a family as the test stores it, before its audit.
struct Doc {
    const char* name;
    // AR or AP, as stored in cFlag; it also chooses the partner, C001 or V001.
    QString side;
    // False for a red document, which reverses. Invoices and contract settlements show it by
    // negative amounts, receipts and payments by the opposite type.
    bool blue;
    // Chooses US dollars at 7.1 instead of local currency at 1, so that amounts and their local
    // values differ.
    bool foreign;
};

// The helpers store one document of a family and audit it through its own service, which fills the
// ledger; broken() then reports what the invariants find, an empty text meaning that they hold.
// Tests start from auditEveryFamily() and add processings by hand, with row() for the ledger and
// plain updates for the open amounts, inside a transaction that is never committed.
class ProcessingInvariantsTest : public DocFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the rows below are added to the account set it prepares.
        DocFixture::SetUp();
        Db& d = *conn;
        // Master rows the documents refer to: the item on the invoice lines, and one contract for
        // each side, HT-1 with customer C001 and HT-2 with vendor V001.
        d.insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
        d.insertRow("cm_type", {{"cTypeCode", "01"}, {"cTypeName", "销售"}, {"cCharacter", "销售类合同"}});
        d.insertRow("arap_Contract", {{"strContractID", "HT-1"}, {"strContractName", "整机合同"}, {"strContractType", "01"},
                                      {"strContractKind", "销售类合同"}, {"strBisectionUnit", "C001"}});
        d.insertRow("arap_Contract", {{"strContractID", "HT-2"}, {"strContractName", "备件合同"},
                                      {"strContractKind", "应付类合同"}, {"strBisectionUnit", "V001"}});
    }

    QString currencyOf(const Doc& doc) const { return doc.foreign ? QStringLiteral("美元") : QStringLiteral("人民币"); }
    double rateOf(const Doc& doc) const { return doc.foreign ? 7.1 : 1.0; }
    // A foreign amount and its local amount at the document's rate; red
    // documents store negative line amounts.
    Money local(const Doc& doc, const Money& f) const { return f.multipliedBy(rateOf(doc)); }

    // Gives T0001, T0002 and so on. One counter serves the families, so numbers differ across
    // them, and the zero padding makes text order equal to order of creation, on which a MIN over
    // numbers relies.
    QString number() { return QStringLiteral("T%1").arg(++m_numbers, 4, 10, QLatin1Char('0')); }

    // Audits the stored document through the operations of its type.
    void audit(const QString& side, const QString& type, const QString& key, const QString& number)
    {
        // The key identifies the stored row and the number is what the user sees; both go into the
        // reference. An ASSERT here leaves this helper but not the calling test, which runs on
        // with the failure recorded.
        const auto ops = documentOps(type, session(side));
        ASSERT_TRUE(ops) << type;
        QString text;
        // If the audit is refused, the ASSERT returns before the commit and the transaction is
        // rolled back.
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{key, number, QString(), QString()}, text);
        ASSERT_TRUE(a.ok) << type << " " << number << ": " << a.reason << " " << text;
        t.commit();
    }

    void otherDocument(const Doc& doc)
    {
        auto bo = service(doc.side);
        DocSpec spec;
        spec.side = doc.side;
        spec.blue = doc.blue;
        spec.currency = doc.foreign ? currencyOf(doc) : QString();
        // The head amount has to equal the lines: 300.00 + 21.09.
        spec.amountF = QStringLiteral("321.09");
        // The lines stand opposite the head. Blue receivable and red payable documents get credit
        // lines; red receivable and blue payable ones get debit lines.
        const bool debit = !((doc.side == QLatin1String("AR")) == doc.blue);
        spec.lines = {{QStringLiteral("6001"), QStringLiteral("300.00"), debit},
                      {QStringLiteral("6051"), QStringLiteral("21.09"), debit}};
        const QString link = create(*bo, spec);
        QString text;
        // The qualified name is needed because the audit() of this class hides the one of the
        // base.
        ASSERT_TRUE(DocFixture::audit(*bo, link, text)) << text;
    }

    void salesInvoice(const Doc& doc)
    {
        const QString no = number();
        // The type and bReturnFlag both tell a red invoice and must agree.
        const QString type = doc.blue ? QStringLiteral("26") : QStringLiteral("27");
        conn->insertRow("SaleBillVouch", {{"cSBVCode", no}, {"cVouchType", type}, {"dDate", QDate(2024, 3, 10)},
                                          {"cCusCode", "C001"}, {"cDepCode", "01"}, {"cexch_name", currencyOf(doc)},
                                          {"iExchRate", rateOf(doc)}, {"bReturnFlag", !doc.blue}, {"cChecker", "复核人"},
                                          {"cMaker", "开票人"}});
        // The line rows need the key the database gave the head; the number just drawn finds it.
        const qint64 id = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?", {no}).toLongLong();
        const int sign = doc.blue ? 1 : -1;
        // A red line has a negative quantity and negative sums while its price stays positive. In
        // dollars the first line is 113.00 with 802.30 as its local sum.
        for (const char* amount : {"113.00", "56.50"}) {
            const Money f = money(amount);
            conn->insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", sign * 1.0},
                                               {"iTaxUnitPrice", f.toString().toDouble()}, {"iSum", sign > 0 ? f : -f},
                                               {"iNatSum", sign > 0 ? local(doc, f) : -local(doc, f)}});
        }
        audit("AR", type, QString::number(id), no);
    }

    // Ordinary and outsourcing invoices share their columns but live in different tables, so one
    // helper serves both, choosing the type and the head table.
    void purchaseInvoice(const Doc& doc, bool outsourcing)
    {
        const QString no = number();
        const QString type = outsourcing ? QStringLiteral("11") : QStringLiteral("01");
        // The table name is put into the SQL as text, since a name cannot be bound; it is one of
        // these two constants. The lines' table has the same name with an s.
        const QString head = outsourcing ? QStringLiteral("OM_PurBillVouch") : QStringLiteral("PurBillVouch");
        conn->insertRow(head, {{"cPBVCode", no}, {"cPBVBillType", type}, {"dPBVDate", QDate(2024, 3, 10)},
                               {"cVenCode", "V001"}, {"cDepCode", "02"}, {"cExch_Name", currencyOf(doc)},
                               {"cExchRate", rateOf(doc)}, {"bNegative", !doc.blue}, {"cPBVMaker", "采购员"},
                               {"iNetLock", 0}, {"bFirst", 0}});
        const qint64 id = conn->scalar(QStringLiteral("SELECT PBVID FROM %1 WHERE cPBVCode = ?").arg(head), {no}).toLongLong();
        // As with sales invoices, the sign goes on quantity and sums, not on the unit cost.
        const int sign = doc.blue ? 1 : -1;
        for (const char* amount : {"200.00", "33.33"}) {
            const Money f = money(amount);
            conn->insertRow(head + QLatin1Char('s'),
                            {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", sign * 2.0}, {"iOriCost", f.toString().toDouble()},
                             {"iOriSum", sign > 0 ? f : -f}, {"iSum", sign > 0 ? local(doc, f) : -local(doc, f)}});
        }
        audit("AP", type, QString::number(id), no);
    }

    // A receipt or payment: the side's own kind is blue, the other red.
    void closeBill(const Doc& doc)
    {
        const QString no = number();
        const bool ar = doc.side == QLatin1String("AR");
        // A blue receipt (AR) is 48 and a blue payment (AP) 49; a red document takes the other
        // type on its own side, so a red AP one is 48. The amounts stay positive.
        const QString type = doc.blue == ar ? QStringLiteral("48") : QStringLiteral("49");
        const QString partner = ar ? QStringLiteral("C001") : QStringLiteral("V001");
        const Money lines[] = {money("500.00"), money("120.40")};
        const int kinds[] = {0, 1};
        // The local total adds up the converted lines instead of converting the foreign total, so
        // head and lines agree to the cent whatever the rounding. In dollars that is 3550.00 +
        // 854.84 = 4404.84.
        Money total, totalF;
        for (const Money& f : lines) {
            totalF += f;
            total += local(doc, f);
        }
        // Nothing is settled yet, so the open amounts start equal to the full amounts, here and on
        // the lines.
        conn->insertRow("Ap_CloseBill", {{"cFlag", doc.side}, {"cVouchType", type}, {"cVouchID", no},
                                         {"dVouchDate", QDate(2024, 3, 10)}, {"iPeriod", 3}, {"cDwCode", partner},
                                         {"cexch_name", currencyOf(doc)}, {"iExchRate", rateOf(doc)}, {"iAmount", total},
                                         {"iAmount_f", totalF}, {"iRAmount", total}, {"iRAmount_f", totalF},
                                         {"cOperator", "出纳"}});
        // The number alone does not identify a bill; side and type belong to the lookup.
        const qint64 id = conn->scalar("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?",
                                       {doc.side, type, no})
                              .toLongLong();
        // Auto_ID repeats iID, which is known only once the row exists, hence the separate update.
        conn->exec("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID = ?", {id});
        // One line of each kind: 500.00 as kind 0 and 120.40 as kind 1.
        for (int i = 0; i < 2; ++i)
            conn->insertRow("Ap_CloseBills", {{"iID", id}, {"iType", kinds[i]}, {"cCusVen", partner},
                                              {"iAmt", local(doc, lines[i])}, {"iAmt_f", lines[i]},
                                              {"iRAmt", local(doc, lines[i])}, {"iRAmt_f", lines[i]}});
        audit(doc.side, type, QString::number(id), no);
    }

    void contract(const Doc& doc)
    {
        SettlementSpec s;
        s.side = sideOf(doc.side);
        s.number = number();
        s.date = QDate(2024, 3, 10);
        s.partner = doc.side == QLatin1String("AP") ? "V001" : "C001";
        // The contract must belong to the partner: HT-2 to V001, HT-1 to C001.
        s.contract = doc.side == QLatin1String("AP") ? "HT-2" : "HT-1";
        s.currency = doc.foreign ? currencyOf(doc) : QString();
        s.rate = rateOf(doc);
        s.department = "01";
        s.maker = "合同管理员";
        for (const char* amount : {"80.00", "19.99"}) {
            // A red settlement has negative line amounts.
            const Money f = doc.blue ? money(amount) : -money(amount);
            s.lines << SettlementLine{f, Money(), "INV1", "6001", 2, {}};
        }
        {
            // The block commits the settlement and ends its transaction before the one for the
            // audit begins.
            Transaction t(*conn);
            AddContractSettlement(*conn, s);
            t.commit();
        }
        Transaction t(*conn);
        QString reply;
        // Contract settlements are audited through their own balance object, by number, not
        // through audit() above.
        const DocAnswer a = ContractBalanceBO(session(doc.side)).audit({s.number, false, std::nullopt}, reply);
        ASSERT_TRUE(a.ok) << a.reason << " " << reply;
        t.commit();
    }

    // Every family, blue and red, local and foreign, audited.
    void auditEveryFamily()
    {
        // Four rounds, with blue local documents first, so the lowest keys and numbers belong to
        // them; the tests below pick their documents by that.
        for (bool blue : {true, false})
            for (bool foreign : {false, true}) {
                // Three families exist on both sides; sales invoices are receivable only and the
                // two purchase kinds payable only. That makes 3 * 2 + 3 = 9 documents a round.
                for (const QString side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
                    const Doc doc{"", side, blue, foreign};
                    otherDocument(doc);
                    closeBill(doc);
                    contract(doc);
                }
                salesInvoice({"", "AR", blue, foreign});
                purchaseInvoice({"", "AP", blue, foreign}, false);
                purchaseInvoice({"", "AP", blue, foreign}, true);
            }
    }

    // One line for each breach, each starting with the name of the rule; empty when the rules
    // hold.
    QString broken() { return brokenInvariants(*conn, InvariantScope::Processings); }

    // One ledger row of a processing, side-signed amount as given (AR
    // debit, AP credit when positive).
    void row(const QString& side, const QString& proc, const QString& cancelNo, const QString& partner, const Money& amount,
             const Money& amountF, const ColumnValues& more = {})
    {
        // Positive means the side's own direction: AR 10 goes to debit and AP 10 to credit, while
        // AR -10 goes to credit and AP -10 to debit.
        const bool debit = (side == QLatin1String("AR")) == (amount >= Money());
        // The direction is now in the choice of column, so the amounts are stored without sign.
        // The foreign amount follows the direction of the local one.
        const Money a = amount >= Money() ? amount : -amount;
        const Money af = amountF >= Money() ? amountF : -amountF;
        ColumnValues values{{"cFlag", side},
                            {"cProcStyle", proc},
                            {"cCancelNo", cancelNo},
                            {"cDwCode", partner},
                            {"iPeriod", 3},
                            {"dRegDate", QDate(2024, 3, 15)},
                            {"cExch_Name", "人民币"},
                            {"iFlag", 0},
                            {debit ? "iDAmount" : "iCAmount", a},
                            {debit ? "iDAmount_f" : "iCAmount_f", af}};
        // A column given by the caller replaces the default, as a period of 4 does for the default
        // 3. The old entry is erased first, so that no column is named twice in the insert.
        for (const auto& m : more) {
            std::erase_if(values, [&](const auto& v) { return v.first == m.first; });
            values.push_back(m);
        }
        conn->insertRow("Ap_Detail", values);
    }

    // Belongs to the fixture, so numbering starts afresh for each test along with the object.
    int m_numbers = 0;
};

TEST_F(ProcessingInvariantsTest, HoldOverAuditedDocumentsOfEveryFamily)
{
    auditEveryFamily();
    // Each audit posts under a cancel number of its own, so 4 rounds of 9 documents leave 36 of
    // them. A document that posted nothing, or shared a number, would show here.
    EXPECT_EQ(conn->scalar("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail").toInt(), 4 * (3 * 2 + 3));
    EXPECT_EQ(broken(), QString());
    // The scope of postings alone sees nothing of what follows.
    EXPECT_EQ(brokenInvariants(*conn), QString());
}

// Each breach in a transaction of its own, rolled back afterwards: the
// rule it breaks, and no other, names it.
TEST_F(ProcessingInvariantsTest, EachBreachMadeByHandIsNamed)
{
    auditEveryFamily();
    // The lowest line of kind 0 belongs to the blue local receipt, with 500.00 open, which leaves
    // room for the 100 taken off below.
    const qint64 receiptLine =
        conn->scalar("SELECT MIN(l.ID) FROM Ap_CloseBills l JOIN Ap_CloseBill b ON b.iID = l.iID WHERE b.cFlag = 'AR' "
                     "AND b.cVouchType = '48' AND l.iType = 0")
            .toLongLong();
    const RecordSet receipt = conn->query(
        "SELECT b.cVouchID, b.iID FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID WHERE l.ID = ?", {receiptLine});
    const QString receiptNo = receipt["cVouchID"].toString();
    const qint64 receiptId = receipt["iID"].toInt64();
    // Several documents may match; the order makes the first row, which is the one read, always
    // the same.
    const RecordSet other = conn->query("SELECT cVouchType, cVouchID FROM Ap_Vouch WHERE cFlag = 'AR' AND bd_c = 1 "
                                        "AND cexch_name = '人民币' ORDER BY Auto_ID");
    const QString otherType = other["cVouchType"].toString();
    const QString otherNo = other["cVouchID"].toString();
    // The lowest number is the first blue invoice, in local currency.
    const QString sales = conn->scalar("SELECT MIN(cSBVCode) FROM SaleBillVouch WHERE bReturnFlag = 0").toString();
    const qint64 salesLine = conn->scalar("SELECT MIN(l.AutoID) FROM SaleBillVouchs l JOIN SaleBillVouch h ON h.SBVID = l.SBVID "
                                          "WHERE h.cSBVCode = ?",
                                          {sales})
                                 .toLongLong();
    const QString guid = conn->scalar("SELECT MIN(BalancesGUID) FROM AP_V_Balance").toString();
    const Money ten = money("10.00");

    struct Breach {
        const char* name;
        std::function<void()> make;
        const char* named;  // the start of every line expected
    };
    // The lambdas capture the keys above by reference and run later in this same body, while those
    // are still alive.
    const std::vector<Breach> breaches = {
        {"a row without its open amount on an other document",
         [&] {
             // The first row claims 10 of the document although its open amount is unchanged. The
             // second names no document and balances the write-off, so that the rule on its two
             // sides stays quiet.
             row("AR", "9P", "HX9", "C001", -ten, -ten, {{"cCoVouchType", otherType}, {"cCoVouchID", otherNo}});
             row("AR", "9P", "HX9", "C001", ten, ten);
         },
         "I3 other document"},
        {"an other document lowered without a row",
         [&] { conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount - 1 WHERE cVouchType = ? AND cVouchID = ?", {otherType, otherNo}); },
         "I3 other document"},
        {"an invoice line settled without a row",
         [&] { conn->exec("UPDATE SaleBillVouchs SET iMoneySum = 100 WHERE AutoID = ?", {salesLine}); },
         "I3 invoice line"},
        {"a receipt line lowered without a row",
         [&] {
             // Line and head are lowered together by 100. Lowering the line alone would also put
             // the head off its lines and bring in a second rule.
             conn->exec("UPDATE Ap_CloseBills SET iRAmt = iRAmt - 100, iRAmt_f = iRAmt_f - 100 WHERE ID = ?", {receiptLine});
             conn->exec("UPDATE Ap_CloseBill SET iRAmount = iRAmount - 100, iRAmount_f = iRAmount_f - 100 WHERE iID = ?",
                        {receiptId});
         },
         "I3 receipt line"},
        {"a contract movement without a row",
         [&] {
             conn->insertRow("arap_ContractMove", {{"balancesguid", guid}, {"decrmb", ten}, {"decmoney", ten},
                                                   {"cprocstyle", "9P"}, {"ccancelno", "HX9"}});
         },
         "I3 contract line"},
        {"a head off its lines",
         [&] { conn->exec("UPDATE Ap_CloseBill SET iRAmount = iRAmount + 1 WHERE iID = ?", {receiptId}); },
         "I4 head open amount"},
        {"a written-off mark without a write-off",
         [&] { conn->exec("UPDATE Ap_CloseBill SET cCancelMan = '核销员' WHERE iID = ?", {receiptId}); },
         "I4 written-off mark"},
        {"a one-sided merge",
         [&] { row("AR", "BZ", "BZ9", "C001", ten, ten); },
         "I8 merge"},
        {"an advance against documents of two partners",
         [&] {
             // The two rows balance, so the difference of partner is all that is wrong.
             row("AR", "9K", "YCY9", "C001", ten, ten);
             row("AR", "9K", "YCY9", "C002", -ten, -ten);
         },
         "I8 advance"},
        {"a write-off whose sides differ beyond its discount",
         [&] {
             // The sides differ by 1.00 and no discount row explains it.
             row("AR", "9P", "HX9", "C001", -ten, -ten);
             row("AR", "9P", "HX9", "C001", money("9.00"), money("9.00"));
         },
         "I8 same-currency write-off"},
        {"a posting over two periods",
         [&] {
             // Amounts and partner match; the periods 3 and 4 do not.
             row("AR", "9P", "HX9", "C001", -ten, -ten);
             row("AR", "9P", "HX9", "C001", ten, ten, {{"iPeriod", 4}});
         },
         "I8 rows of one posting"},
        {"a posting half vouchered",
         [&] {
             // A balanced merge in which one row has a voucher number and the other none.
             row("AR", "BZ", "BZ9", "C001", -ten, -ten, {{"cPZID", "ZD-1"}});
             row("AR", "BZ", "BZ9", "C002", ten, ten);
         },
         "I8 rows of one posting"},
    };
    for (const Breach& b : breaches) {
        SCOPED_TRACE(b.name);
        // Never committed, so leaving the loop body undoes the breach before the next one is made.
        Transaction t(*conn);
        b.make();
        const QStringList lines = broken().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Needed beside the loop below, which would pass without checking anything if no breach
        // were reported.
        EXPECT_FALSE(lines.isEmpty());
        for (const QString& line : lines) EXPECT_TRUE(line.startsWith(QLatin1String(b.named))) << line;
    }
    // A breach that outlived its transaction would be reported here.
    EXPECT_EQ(broken(), QString()) << "every breach rolled back";
}

// Processings that keep the rules: a write-off of a receipt against an
// other document with a discount, an advance against a document of the
// same partner and a merge moving a balance, each with the open amounts
// they lower.
TEST_F(ProcessingInvariantsTest, ProcessingsThatKeepTheRulesPass)
{
    auditEveryFamily();
    // Local currency keeps foreign and local amounts equal, so one figure serves both columns in
    // the rows and updates below.
    const RecordSet receipt = conn->query(
        "SELECT b.iID, b.cVouchID, l.ID FROM Ap_CloseBill b JOIN Ap_CloseBills l ON l.iID = b.iID WHERE b.cFlag = 'AR' "
        "AND b.cVouchType = '48' AND b.cexch_name = '人民币' AND l.iType = 0 ORDER BY l.ID");
    const RecordSet other = conn->query("SELECT cVouchType, cVouchID FROM Ap_Vouch WHERE cFlag = 'AR' AND bd_c = 1 "
                                        "AND cexch_name = '人民币' ORDER BY Auto_ID");
    const Money settled = money("100.00");
    const Money discount = money("5.00");
    const QString otherType = other["cVouchType"].toString();
    const QString otherNo = other["cVouchID"].toString();
    // A receipt is settled by line, so the row names the line's key as well as the type and number
    // of the bill.
    const ColumnValues onReceipt{{"cCoVouchType", "48"},
                                 {"cCoVouchID", receipt["cVouchID"].toString()},
                                 {"iCoClosesID", receipt["ID"].toInt64()}};
    // An other document has its open amount on the head, so type and number are enough.
    const ColumnValues onDocument{{"cCoVouchType", otherType}, {"cCoVouchID", otherNo}};
    // Left uncommitted, so the processings vanish when the test ends.
    Transaction t(*conn);
    // The bill side lowers the document, "核销" its discount with it; the
    // discount granted is not live; the settlement side lowers the receipt.
    row("AR", "9P", "HX1", "C001", -settled, -settled, onDocument);
    ColumnValues discountRow = onDocument;
    // Only the discount is marked 9O; the copy keeps the reference to the document, so that this 5
    // also counts as lowering it.
    discountRow.emplace_back("cVouchType", "9O");
    row("AR", "9P", "HX1", "C001", -discount, -discount, discountRow);
    // The counterpart of the discount names no document and has flag 7. With it the four rows come
    // to zero: -100 - 5 + 5 + 100.
    row("AR", "9P", "HX1", "C001", discount, discount, {{"cVouchType", "9O"}, {"iFlag", 7}});
    row("AR", "9P", "HX1", "C001", settled, settled, onReceipt);
    // The document falls by the settled amount and the discount, 105 in all, from 321.09 to
    // 216.09.
    conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE cVouchType = ? AND cVouchID = ?",
               {settled + discount, settled + discount, otherType, otherNo});
    // The receipt pays only the 100, so its line goes from 500 to 400. The discount must not be
    // taken off here.
    conn->exec("UPDATE Ap_CloseBills SET iRAmt = iRAmt - ?, iRAmt_f = iRAmt_f - ? WHERE ID = ?",
               {settled, settled, receipt["ID"].toInt64()});
    // The head follows its line by the same 100, from 620.40 to 520.40. The written-off mark is
    // allowed now because a write-off row names this receipt.
    conn->exec("UPDATE Ap_CloseBill SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ?, cCancelMan = '核销员' WHERE iID = ?",
               {settled, settled, receipt["iID"].toInt64()});
    // A merge moves a balance from one partner to another.
    row("AR", "BZ", "BZ1", "C001", -settled, -settled);
    // The merge rows balance between the two partners and name no document, so no open amount has
    // to change with them.
    row("AR", "BZ", "BZ1", "C002", settled, settled);
    EXPECT_EQ(broken(), QString());
}

}  // namespace
