// Payment selection: the open payable documents of the chosen vendors (by
// document and by line, red rows, receipts and payments left out, the
// condition's filters), the netting of a document's negative lines, the
// payments per vendor, and the payments made: audited and written off in
// one transaction, or only saved under an approval flow, with every
// payment gone after any failure.
#include "WriteOffPostingKit.h"

#include "platform/db/Error.h"
#include "platform/suite/PubSvc.h"
#include "platform/workflow/ApprovalFlow.h"
#include "verification/PaySelection.h"
#include "support/HostileInputs.h"
#include "support/LedgerInvariants.h"

using namespace arap;
using namespace arap::test;

namespace {

class PaySelection : public WriteOffPostingFixture {
protected:
    PaySelection() { conn->insertRow("Vendor", {{"cVenCode", "V'03"}, {"cVenName", "O'Brien 五金"}, {"cVenAbbName", "O'B"}}); }

    void byLine(bool line)
    {
        conn->exec("DELETE FROM AccInformation WHERE cSysID = 'AP' AND cName = 'ApHXStyle'");
        conn->insertRow("AccInformation", {{"cSysID", "AP"}, {"cID", "01"}, {"cName", "ApHXStyle"}, {"cValue", line ? "3" : "2"}});
    }

    clsSelectPay condition(const QStringList& vendors = {"V001", "V002", "V'03"})
    {
        clsSelectPay c(session(Side::AP));
        c.dPayDate = hxDate();
        for (const QString& v : vendors) c.AddVendor(v);
        return c;
    }

    // The rows as "vendor type number [line] amount balance".
    static QStringList texts(const std::vector<PayListRow>& rows)
    {
        QStringList out;
        for (const PayListRow& r : rows)
            out << QStringLiteral("%1 %2 %3%4 %5 %6")
                       .arg(r.cDwCode, r.cVouchType, r.cVouchID, r.iBVid ? QStringLiteral(" L") : QString(),
                            r.iAmount_f.toString(2), r.iRAmount_f.toString(2));
        return out;
    }

    static QStringList sorted(QStringList l)
    {
        std::sort(l.begin(), l.end());
        return l;
    }

    // Chooses to pay `pay` (and take `discount`) of the rows of a document.
    static void choose(std::vector<PayItem>& items, const QString& number, const char* pay, const char* discount = "0")
    {
        for (PayItem& i : items)
            if (i.row.cVouchID == number && i.row.iRAmount_f > Money()) {
                i.pay = money(pay);
                i.discount = money(discount);
                return;
            }
        FAIL() << "no row " << number.toStdString();
    }

    static std::vector<PayItem> itemsOf(const std::vector<PayListRow>& rows)
    {
        std::vector<PayItem> items;
        for (const PayListRow& r : rows) items.push_back(PayItem{r, Money(), Money()});
        return items;
    }

    std::vector<PayBillRow> billsOf(const std::vector<PayItem>& items)
    {
        QString message;
        std::vector<PayBillRow> bills = PayBillRows(items, message);
        EXPECT_EQ(message, QString());
        for (PayBillRow& b : bills) b.cSSCode = QStringLiteral("2");
        return bills;
    }

    QStringList payments() const
    {
        QStringList out;
        RecordSet rs = conn->query("SELECT h.cDwCode, h.iAmount_f, h.iAmount, h.cCheckMan, h.bEAFControl, h.cSSCode, "
                                   "h.cSrcFlag, l.iRAmt_f, l.iRAmt FROM Ap_CloseBill h JOIN Ap_CloseBills l ON l.iID = h.iID "
                                   "WHERE h.cVouchType = '49' ORDER BY h.cDwCode");
        for (; !rs.eof(); rs.moveNext())
            out << QStringLiteral("%1 %2/%3 %4 eaf%5 ss%6 src%7 open %8/%9")
                       .arg(rs["cDwCode"].toString(), rs["iAmount_f"].toMoney().toString(2), rs["iAmount"].toMoney().toString(2),
                            rs["cCheckMan"].toString().isEmpty() ? "unaudited" : "audited", rs["bEAFControl"].toString(),
                            rs["cSSCode"].toString(), rs["cSrcFlag"].toString(), rs["iRAmt_f"].toMoney().toString(2),
                            rs["iRAmt"].toMoney().toString(2));
        return out;
    }
};

// The list over a table of documents: blue open documents of the chosen
// vendors in the condition's currency; receipts, payments, red documents,
// settled ones and other vendors' left out; by line the invoice's lines.
TEST_F(PaySelection, ListsTheOpenDocumentsOfTheChosenVendors)
{
    const auto [inv, lines] = purchaseInvoice({300, -50});
    // The kit's purchase invoice posts without its vendor.
    conn->exec("UPDATE Ap_Detail SET cDwCode = 'V001' WHERE cCoVouchID = ?", {inv});
    const QString p1 = otherDoc(Side::AP, "P0", "V002", "100", false);
    const QString red = otherDoc(Side::AP, "P0", "V002", "40", true);
    const QString quote = otherDoc(Side::AP, "P0", "V'03", "70", false);
    const QString usd = otherDoc(Side::AP, "P0", "V002", "10", false, day(3, 10), "美元", 7);
    closeBill(Side::AP, "49", "V001", {{0, "80"}});
    closeBill(Side::AP, "48", "V002", {{0, "15"}});
    conn->insertRow("Vendor", {{"cVenCode", "V004"}, {"cVenName", "别家"}, {"cVenAbbName", "别"}});
    otherDoc(Side::AP, "P0", "V004", "55", false);
    const QString paid = otherDoc(Side::AP, "P0", "V'03", "20", false);
    const GeneratedBill fk = closeBill(Side::AP, "49", "V'03", {{0, "20"}});
    cLsCancel e = engine();
    bill(*line(e, "49", fk, "V'03", "20"), "P0", paid, "20");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(Side::AP), err, true)) << err;

    // The debit document is red and left out.
    const QStringList byDocument{"V'03 P0 " + quote + " 70.00 70.00", "V001 01 " + inv + " 250.00 250.00",
                                 "V002 P0 " + p1 + " 100.00 100.00"};
    EXPECT_EQ(sorted(texts(SelectPayRows(session(Side::AP), condition()))), byDocument);

    clsSelectPay foreign = condition();
    foreign.cExchName = QStringLiteral("美元");
    EXPECT_EQ(texts(SelectPayRows(session(Side::AP), foreign)), QStringList{"V002 P0 " + usd + " 10.00 10.00"});

    // Filters: one vendor with an apostrophe; a department prefix; a person.
    EXPECT_EQ(texts(SelectPayRows(session(Side::AP), condition({"V'03"}))), QStringList{byDocument[0]});
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '0102', cPerson = 'P01' WHERE cCoVouchID = ?", {p1});
    clsSelectPay dept = condition();
    dept.cDeptCode = QStringLiteral("01");
    QStringList inDept{byDocument[1], byDocument[2]};  // the invoice came from department 01
    EXPECT_EQ(sorted(texts(SelectPayRows(session(Side::AP), dept))), inDept);
    dept.cDeptCode = QStringLiteral("0102");
    EXPECT_EQ(texts(SelectPayRows(session(Side::AP), dept)), QStringList{byDocument[2]});
    clsSelectPay person = condition();
    person.cPerson = QStringLiteral("P01");
    EXPECT_EQ(texts(SelectPayRows(session(Side::AP), person)), QStringList{byDocument[2]});

    // The due-date limit keeps documents without a due date.
    conn->exec("UPDATE Ap_Detail SET cAccountPDate = ? WHERE cCoVouchID = ?", {day(7, 31), quote});
    conn->exec("UPDATE Ap_Detail SET cAccountPDate = NULL WHERE cCoVouchID = ?", {p1});
    clsSelectPay due = condition();
    due.cArriveDate = QStringLiteral("2025/06/30");
    const QStringList dueRows = texts(SelectPayRows(session(Side::AP), due));
    EXPECT_FALSE(dueRows.contains(byDocument[0]));
    EXPECT_TRUE(dueRows.contains(byDocument[2]));
    // Discount documents only: no terms here, so nothing.
    clsSelectPay discount = condition();
    discount.bDisCount = true;
    EXPECT_TRUE(SelectPayRows(session(Side::AP), discount).empty());

    byLine(true);
    const std::vector<PayListRow> rows = SelectPayRows(session(Side::AP), condition({"V001"}));
    EXPECT_EQ(texts(rows), (QStringList{"V001 01 " + inv + " L 300.00 300.00", "V001 01 " + inv + " L -50.00 -50.00"}));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].iBVid, lines[0]);
    EXPECT_EQ(rows[0].cInvCode, QStringLiteral("I001"));
    EXPECT_EQ(rows[0].lineKey(), QString::number(lines[0]));
}

// Department rights in force: the documents booked for the user's
// departments and those booked without one, not the others'; the rights
// hold together with the condition's department; switched off, every one.
TEST_F(PaySelection, DepartmentRightsNarrowTheList)
{
    logIn();
    const QString mine = otherDoc(Side::AP, "P0", "V001", "100", false);
    const QString theirs = otherDoc(Side::AP, "P0", "V002", "60", false);
    const QString none = otherDoc(Side::AP, "P0", "V002", "30", false);
    const QString sub = otherDoc(Side::AP, "P0", "V001", "20", false);
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '01' WHERE cCoVouchID = ?", {mine});
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '02' WHERE cCoVouchID = ?", {theirs});
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '0101' WHERE cCoVouchID = ?", {sub});
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    Session s = session(Side::AP);
    s.pub = pub;
    const auto numbers = [&](const clsSelectPay& c) {
        QStringList out;
        for (const PayListRow& r : SelectPayRows(s, c)) out << r.cVouchID;
        return sorted(out);
    };
    const QStringList all = sorted({mine, theirs, none, sub});
    EXPECT_EQ(numbers(condition()), all);

    login->SetDataRightSwitches(QStringLiteral("department=True"));
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', '01', 1)");
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Department', '0101', 1)");
    EXPECT_EQ(numbers(condition()), sorted({mine, none, sub}));
    clsSelectPay dept = condition();
    dept.cDeptCode = QStringLiteral("0101");
    EXPECT_EQ(numbers(dept), QStringList{sub});
    dept.cDeptCode = QStringLiteral("02");
    EXPECT_TRUE(numbers(dept).isEmpty());
    login->SetDataRightSwitches(QStringLiteral("department=False"));
    EXPECT_EQ(numbers(condition()), all);
}

TEST_F(PaySelection, TheConditionKeepsItsVendorsByCode)
{
    clsSelectPay c(session(Side::AP));
    EXPECT_EQ(c.dPayDate, day(6, 30));
    EXPECT_EQ(c.cExchName, QStringLiteral("人民币"));
    EXPECT_EQ(c.iExchRate, 1);
    EXPECT_EQ(c.AddVendor("V1"), QStringLiteral("V1"));
    c.AddVendor("V'2");
    EXPECT_THROW(c.AddVendor("V1"), Error);
    EXPECT_EQ(c.Vendors(2), QStringLiteral("V'2"));
    EXPECT_EQ(c.Vendors(QStringLiteral("V'2")), QStringLiteral("V'2"));
    EXPECT_EQ(c.Vendors(3), QString());
    c.Remove(QStringLiteral("V1"));
    EXPECT_EQ(c.VendorCount(), 1);
    c.Remove(1);
    c.Remove(5);
    EXPECT_EQ(c.VendorCount(), 0);
}

// Netting a document's negative lines, and the payments per vendor.
TEST_F(PaySelection, NegativeLinesReduceWhatIsPaidNeverBelowZero)
{
    const auto row = [](const char* vendor, const char* number, const char* balance) {
        PayListRow r;
        r.cDwCode = vendor;
        r.cVouchType = "01";
        r.cVouchID = number;
        r.iRAmount_f = money(balance);
        return PayItem{r, Money(), Money()};
    };
    struct Case {
        const char* pay;  // of the positive line
        const char* negatives[2];
        const char* expected[2];
    } cases[] = {
        {"300", {"-50", "-20"}, {"-50.00", "-20.00"}},
        {"60", {"-50", "-20"}, {"-50.00", "-10.00"}},
        {"40", {"-50", "-20"}, {"-40.00", "0.00"}},
        {"0", {"-50", "-20"}, {"0.00", "0.00"}},
    };
    for (const Case& c : cases) {
        std::vector<PayItem> items{row("V1", "A", "300"), row("V1", "A", c.negatives[0]), row("V1", "B", "-5"),
                                   row("V1", "A", c.negatives[1])};
        items[0].pay = money(c.pay);
        items[1].pay = money("-99");
        NetDocument(items, 0);
        EXPECT_EQ(items[1].pay.toString(2), c.expected[0]) << c.pay;
        EXPECT_EQ(items[3].pay.toString(2), c.expected[1]) << c.pay;
        EXPECT_TRUE(items[2].pay.isZero());  // another document alone is never paid
    }

    // A vendor netting to 0 gets no payment; the others keep their order.
    std::vector<PayItem> items{row("V2", "C", "10"), row("V1", "A", "300"), row("V2", "C", "-10"), row("V3", "D", "5")};
    items[0].pay = money("10");
    items[1].pay = money("120");
    items[2].pay = money("-10");
    items[3].pay = money("5");
    QString message;
    std::vector<PayBillRow> bills = PayBillRows(items, message);
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[0].cDwCode, QStringLiteral("V1"));
    EXPECT_EQ(bills[0].total, money("120"));
    EXPECT_EQ(bills[1].cDwCode, QStringLiteral("V3"));
    EXPECT_TRUE(message.isEmpty());

    // A total past the largest amount stops the listing at that vendor.
    items[3].pay = kLargestPayment;
    items.push_back(row("V3", "E", "1"));
    items.back().pay = money("1");
    items.push_back(row("V4", "F", "1"));
    items.back().pay = money("1");
    bills = PayBillRows(items, message);
    EXPECT_EQ(message, kPaymentsTooLarge);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].cDwCode, QStringLiteral("V1"));
}

// Two vendors: two audited payments, each written off against exactly the
// chosen amounts, a discount as its "9O" pair; the invariants hold.
TEST_F(PaySelection, TwoVendorsTwoPaymentsWrittenOff)
{
    const auto [inv, lines] = purchaseInvoice({300, 200});
    conn->exec("UPDATE Ap_Detail SET cDwCode = 'V001' WHERE cCoVouchID = ?", {inv});
    const QString p1 = otherDoc(Side::AP, "P0", "V002", "100", false);
    const QString p2 = otherDoc(Side::AP, "P0", "V002", "80", false);
    std::vector<PayItem> items = itemsOf(SelectPayRows(session(Side::AP), condition()));
    choose(items, inv, "450", "10");
    choose(items, p1, "100");
    choose(items, p2, "30");
    int made = 0;
    bool approval = true;
    QString err;
    ASSERT_TRUE(GeneratePayments(session(Side::AP), condition(), billsOf(items), items, made, approval, err)) << err;
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(approval);
    EXPECT_EQ(payments(), (QStringList{"V001 450.00/450.00 audited eaf0 ss2 srcA open 0.00/0.00",
                                       "V002 130.00/130.00 audited eaf0 ss2 srcA open 0.00/0.00"}));
    EXPECT_EQ(docOpen("P0" + p1), Money());
    EXPECT_EQ(docOpen("P0" + p2), money("50"));
    EXPECT_EQ(sorted(texts(SelectPayRows(session(Side::AP), condition()))),
              (QStringList{"V001 01 " + inv + " 500.00 40.00", "V002 P0 " + p2 + " 80.00 50.00"}));
    // A partly paid document keeps its own digest.
    for (const PayListRow& r : SelectPayRows(session(Side::AP), condition()))
        if (r.cVouchID == p2) EXPECT_EQ(r.cDigest, QStringLiteral("期初"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchType = '9O' AND cCoVouchID = ?", {inv}), 2);
    EXPECT_EQ(scalarMoney("SELECT SUM(iDAmount_f) FROM Ap_Detail WHERE cVouchType = '9O' AND iFlag = 0 AND cCoVouchID = ?",
                          {inv}),
              money("10"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AP);
}

// The hostile list as the account of a generated payment: refused before
// any payment of the run is saved, the refusal showing at most 50
// characters of it; the ledger keeps its invariants.
TEST_F(PaySelection, EveryHostileAccountIsRefusedBeforeAnyPayment)
{
    const auto [inv, lines] = purchaseInvoice({300});
    conn->exec("UPDATE Ap_Detail SET cDwCode = 'V001' WHERE cCoVouchID = ?", {inv});
    const QString before = snapshot();
    std::vector<PayItem> items = itemsOf(SelectPayRows(session(Side::AP), condition()));
    choose(items, inv, "300");
    for (const HostileValue& v : HostileTexts()) {
        SCOPED_TRACE(v.label);
        // A blank account is none: the payment takes the side's settings.
        if (v.text.trimmed().isEmpty()) continue;
        std::vector<PayBillRow> bills = billsOf(items);
        ASSERT_FALSE(bills.empty());
        bills[0].cCode = v.text;
        int made = 0;
        bool approval = false;
        QString err;
        EXPECT_FALSE(GeneratePayments(session(Side::AP), condition(), bills, items, made, approval, err));
        EXPECT_EQ(err, QStringLiteral("科目[%1]不存在或不是末级科目。").arg(v.text.left(50)));
        EXPECT_EQ(made, 0);
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_EQ(test::brokenInvariants(*conn, test::InvariantScope::Processings), QString());
}

// Any failure (a refused write-off, a failing audit at the second vendor)
// takes the first vendor's payment with it.
TEST_F(PaySelection, AFailureAtTheSecondVendorRemovesEveryPayment)
{
    const auto [inv, lines] = purchaseInvoice({300});
    conn->exec("UPDATE Ap_Detail SET cDwCode = 'V001' WHERE cCoVouchID = ?", {inv});
    const QString p1 = otherDoc(Side::AP, "P0", "V002", "100", false);
    const QString before = snapshot();
    std::vector<PayItem> items = itemsOf(SelectPayRows(session(Side::AP), condition()));
    choose(items, inv, "300");
    choose(items, p1, "100");
    std::vector<PayBillRow> bills = billsOf(items);

    // More than the document owes: the write-off refuses.
    std::vector<PayItem> over = items;
    over[1].pay = money("150");
    int made = 0;
    bool approval = false;
    QString err;
    EXPECT_FALSE(GeneratePayments(session(Side::AP), condition(), billsOf(over), over, made, approval, err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(made, 0);
    EXPECT_EQ(snapshot(), before);

    // The second audit fails as the database would.
    Session s = session(Side::AP);
    int audits = 0;
    s.beforeWrite = [&](const QString& sql) {
        if (sql.contains("cCheckMan", Qt::CaseInsensitive) && sql.contains("Ap_CloseBill", Qt::CaseInsensitive) && ++audits == 2)
            throw DbError(sql, QStringLiteral("disk full"), QStringLiteral("13"));
    };
    EXPECT_FALSE(GeneratePayments(s, condition(), bills, items, made, approval, err));
    EXPECT_EQ(audits, 2);
    EXPECT_FALSE(err.isEmpty());
    EXPECT_EQ(snapshot(), before);

    // Accounts: a leaf open to the side, or nothing of the run is saved.
    conn->exec("INSERT INTO code (ccode, ccode_name, bend) VALUES ('T91', '试验上级', 0), ('T9101', '试验末级', 1)");
    conn->exec("INSERT INTO code (ccode, ccode_name, cother, bend) VALUES ('T92', '试验应收', 'AR', 1)");
    for (const char* code : {"' OR '1'='1", "T91", "T92", "T99"}) {
        SCOPED_TRACE(code);
        std::vector<PayBillRow> accounted = bills;
        accounted[1].cCode = QString::fromUtf8(code);
        EXPECT_FALSE(GeneratePayments(session(Side::AP), condition(), accounted, items, made, approval, err));
        EXPECT_EQ(err, QStringLiteral("科目[%1]不存在或不是末级科目。").arg(QString::fromUtf8(code)));
        EXPECT_EQ(made, 0);
        EXPECT_EQ(snapshot(), before);
    }
    // The leaf passes the check: the run goes on to the failing audit.
    std::vector<PayBillRow> leaf = bills;
    leaf[1].cCode = QStringLiteral("T9101");
    audits = 0;
    EXPECT_FALSE(GeneratePayments(s, condition(), leaf, items, made, approval, err));
    EXPECT_EQ(audits, 2);
    EXPECT_EQ(snapshot(), before);
    std::vector<PayBillRow> longCode = bills;
    longCode[0].cCode = QString(200, QLatin1Char('9'));
    EXPECT_FALSE(GeneratePayments(session(Side::AP), condition(), longCode, items, made, approval, err));
    EXPECT_EQ(err, QStringLiteral("科目[%1]不存在或不是末级科目。").arg(QString(50, QLatin1Char('9'))));

    // A missing settlement style is refused before anything is written.
    bills[1].cSSCode.clear();
    EXPECT_FALSE(GeneratePayments(session(Side::AP), condition(), bills, items, made, approval, err));
    EXPECT_EQ(err, QStringLiteral("结算方式不能为空！"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(broken(), QString());
}

// Under an approval flow the payments are saved for approval only.
TEST_F(PaySelection, UnderApprovalPaymentsWaitUnaudited)
{
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "100", false);
    const QString p2 = otherDoc(Side::AP, "P0", "V002", "60", false);
    SetApprovalFlow(session(Side::AP), kPaymentBillKind, {"wang"});
    std::vector<PayItem> items = itemsOf(SelectPayRows(session(Side::AP), condition()));
    choose(items, p1, "100");
    choose(items, p2, "60");
    int made = 0;
    bool approval = false;
    QString err;
    ASSERT_TRUE(GeneratePayments(session(Side::AP), condition(), billsOf(items), items, made, approval, err)) << err;
    EXPECT_TRUE(approval);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(payments(), (QStringList{"V001 100.00/100.00 unaudited eaf1 ss2 srcA open 100.00/100.00",
                                       "V002 60.00/60.00 unaudited eaf1 ss2 srcA open 60.00/60.00"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cCoVouchType = '49'"), 0);
    EXPECT_EQ(docOpen("P0" + p1), money("100"));
    EXPECT_EQ(broken(), QString());
}

// Local currency: local = foreign whatever rate was typed. Foreign: the
// payment carries the rate rounded to the currency's decimals and its
// write-off agrees with it in local currency, so nothing stays open.
TEST_F(PaySelection, LocalAmountsOfPaymentAndWriteOffAgree)
{
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "100", false);
    clsSelectPay local = condition({"V001"});
    local.iExchRate = 7.3;
    EXPECT_EQ(PaymentRate(session(Side::AP), local), 1);
    std::vector<PayItem> items = itemsOf(SelectPayRows(session(Side::AP), local));
    choose(items, p1, "33.33");
    int made = 0;
    bool approval = false;
    QString err;
    ASSERT_TRUE(GeneratePayments(session(Side::AP), local, billsOf(items), items, made, approval, err)) << err;
    EXPECT_EQ(payments(), QStringList{"V001 33.33/33.33 audited eaf0 ss2 srcA open 0.00/0.00"});

    const QString usd = otherDoc(Side::AP, "P0", "V002", "100", false, day(3, 10), "美元", 7);
    clsSelectPay foreign = condition({"V002"});
    foreign.cExchName = QStringLiteral("美元");
    foreign.iExchRate = 6.8532;
    EXPECT_EQ(PaymentRate(session(Side::AP), foreign), 6.85);
    items = itemsOf(SelectPayRows(session(Side::AP), foreign));
    choose(items, usd, "33.33", "1.11");
    ASSERT_TRUE(GeneratePayments(session(Side::AP), foreign, billsOf(items), items, made, approval, err)) << err;
    // 33.33 x 6.85 = 228.3105
    EXPECT_EQ(payments().value(1), QStringLiteral("V002 33.33/228.31 audited eaf0 ss2 srcA open 0.00/0.00"));
    expectViewsMatchLedger(Side::AP);
    EXPECT_EQ(docOpen("P0" + usd), money("65.56"));
    EXPECT_EQ(broken(), QString());
}

}  // namespace
