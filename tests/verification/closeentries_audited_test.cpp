// Write-off entries over documents audited through their own services
// (sales and purchase invoices, receipts and payments, contract
// settlements), written into the ledger beside the documents' own rows.
#include "WriteOffTestKit.h"

#include "platform/contract/ContractSettlements.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/docsvc/batch/DocumentOpsOf.h"
#include "platform/ledger/LedgerWriter.h"
#include "posting/LoadOthers.h"

using namespace arap;
using namespace arap::test;

namespace {

// Checks write-offs over documents that the document services themselves have audited, from
// building the entries to the rows they leave in Ap_Detail. The helpers insert a document with its
// lines and only then put it through audit, so its rows have to be complete by that point. A test
// hands the returned line ids to the engine as a settlement line with its bills, builds the list,
// saves it inside a transaction and reads the rows back by cancel number. The documents are
// committed, while the write-off rows are rolled back.
class AuditedWriteOff : public WriteOffFixture {
protected:
    // The helpers below write these same codes into their documents. HT-1 itself names contract
    // type 01 and customer C001, so a change to one of them has to be made in the contract row
    // too.
    void SetUp() override
    {
        conn->insertRow("Customer", {{"cCusCode", "C001"}, {"cCusName", "客户一"}});
        conn->insertRow("Vendor", {{"cVenCode", "V001"}, {"cVenName", "供应商一"}});
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
        conn->insertRow("cm_type", {{"cTypeCode", "01"}, {"cTypeName", "销售"}, {"cCharacter", "销售类合同"}});
        conn->insertRow("arap_Contract", {{"strContractID", "HT-1"}, {"strContractName", "整机合同"},
                                          {"strContractType", "01"}, {"strContractKind", "销售类合同"},
                                          {"strBisectionUnit", "C001"}});
    }

    // Runs the audit in a transaction of its own and commits it only when the answer is ok. A
    // failed ASSERT leaves just this helper: the test body goes on unless it checks for the
    // failure itself.
    void audit(Side side, const QString& type, qint64 key, const QString& number)
    {
        const auto ops = documentOps(type, at(side));
        ASSERT_TRUE(ops) << type;
        QString text;
        Transaction t(*conn);
        const DocAnswer a = ops->audit(DocRef{QString::number(key), number, QString(), QString()}, text);
        ASSERT_TRUE(a.ok) << type << " " << number << ": " << a.reason << " " << text;
        t.commit();
    }

    // A sales invoice "26" of C001 or a purchase invoice "01" of V001 with
    // lines of the foreign (= local) amounts; returns the line ids.
    std::vector<qint64> auditedInvoice(Side side, const QString& number, std::vector<const char*> amounts)
    {
        const bool ar = side == Side::AR;
        if (ar)
            conn->insertRow("SaleBillVouch", {{"cSBVCode", number}, {"cVouchType", "26"}, {"dDate", QDate(2024, 7, 2)},
                                              {"cCusCode", "C001"}, {"cexch_name", "人民币"}, {"iExchRate", 1},
                                              {"bReturnFlag", false}, {"cChecker", "复核人"}, {"cMaker", "开票人"}});
        else
            conn->insertRow("PurBillVouch", {{"cPBVCode", number}, {"cPBVBillType", "01"}, {"dPBVDate", QDate(2024, 7, 2)},
                                             {"cVenCode", "V001"}, {"cExch_Name", "人民币"}, {"cExchRate", 1},
                                             {"bNegative", false}, {"cPBVMaker", "采购员"}, {"iNetLock", 0}, {"bFirst", 0}});
        // The id is found again by document number, so within a test a number may be used for one
        // invoice of the side only.
        const qint64 id = conn->scalar(ar ? "SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"
                                          : "SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?",
                                       {number})
                              .toLongLong();
        std::vector<qint64> ids;
        for (const char* a : amounts) {
            if (ar)
                conn->insertRow("SaleBillVouchs", {{"SBVID", id}, {"cInvCode", "I001"}, {"iQuantity", 2.0},
                                                   {"iSum", m(a)}, {"iNatSum", m(a)}});
            else
                conn->insertRow("PurBillVouchs", {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 2.0},
                                                  {"iOriSum", m(a)}, {"iSum", m(a)}});
            // MAX gives the line just inserted as long as ids ascend and nothing else inserts
            // between the two statements; that keeps ids in the order of amounts.
            ids.push_back(conn->scalar(ar ? "SELECT MAX(AutoID) FROM SaleBillVouchs" : "SELECT MAX(ID) FROM PurBillVouchs")
                              .toLongLong());
        }
        audit(side, ar ? QStringLiteral("26") : QStringLiteral("01"), id, number);
        return ids;
    }

    // A receipt or payment of one line of kind 0; returns the line id.
    qint64 auditedBill(Side side, const QString& type, const QString& number, const char* amount)
    {
        const QString partner = side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001");
        conn->insertRow("Ap_CloseBill", {{"cFlag", sideText(side)}, {"cVouchType", type}, {"cVouchID", number},
                                         {"dVouchDate", QDate(2024, 7, 1)}, {"iPeriod", 7}, {"cDwCode", partner},
                                         {"cexch_name", "人民币"}, {"iExchRate", 1}, {"iAmount", m(amount)},
                                         {"iAmount_f", m(amount)}, {"iRAmount", m(amount)}, {"iRAmount_f", m(amount)},
                                         {"cOperator", "出纳"}});
        const qint64 id = conn->scalar("SELECT iID FROM Ap_CloseBill WHERE cFlag = ? AND cVouchType = ? AND cVouchID = ?",
                                       {sideText(side), type, number})
                              .toLongLong();
        conn->exec("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID = ?", {id});
        conn->insertRow("Ap_CloseBills", {{"iID", id}, {"iType", 0}, {"cCusVen", partner}, {"iAmt", m(amount)},
                                          {"iAmt_f", m(amount)}, {"iRAmt", m(amount)}, {"iRAmt_f", m(amount)}});
        // Two ids are in play: audit takes the header's iID, while the caller gets the line's ID,
        // which is what a write-off settles by.
        const qint64 line = conn->scalar("SELECT MAX(ID) FROM Ap_CloseBills").toLongLong();
        audit(side, type, id, number);
        return line;
    }

    // Adds a settlement of one 80.00 line under contract HT-1 and audits it through
    // ContractBalanceBO directly, not through audit() above. 80.00 leaves room for the 30 written
    // off and the discount of 1 in the test that uses it.
    void auditedSettlement(const QString& number)
    {
        SettlementSpec s;
        s.side = Side::AR;
        s.number = number;
        s.date = QDate(2024, 7, 3);
        s.partner = QStringLiteral("C001");
        s.contract = QStringLiteral("HT-1");
        s.rate = 1;
        s.maker = QStringLiteral("合同管理员");
        s.lines << SettlementLine{m("80.00"), Money(), "INV1", "6001", 2, {}};
        {
            // The block ends the first transaction, already committed, before the second one
            // begins on the same connection.
            Transaction t(*conn);
            AddContractSettlement(*conn, s);
            t.commit();
        }
        Transaction t(*conn);
        QString reply;
        const DocAnswer a = ContractBalanceBO(at(Side::AR)).audit({number, false, std::nullopt}, reply);
        ASSERT_TRUE(a.ok) << a.reason << " " << reply;
        t.commit();
    }

    // The side-signed sum of the live rows of a posting.
    Money postingSum(const Session& s, const QString& cancelNo) const
    {
        // iFlag < 3 keeps the discount granted (flag 7) and currency differences (flag 4) out of
        // the sum. The subtraction turns round for payables, so that a row in the column where the
        // side writes off its bills counts as negative on both sides.
        return Money::fromVariant(conn->scalar(
            QStringLiteral("SELECT CAST(SUM(%1) AS BIGINT) FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ? "
                           "AND cProcStyle = '9P' AND iFlag < 3")
                .arg(s.isAp() ? QStringLiteral("iCAmount - iDAmount") : QStringLiteral("iDAmount - iCAmount")),
            {s.sysId(), cancelNo}));
    }

    // The written rows of a posting: counter document, column and amount.
    QStringList rowsOf(const Session& s, const QString& cancelNo) const
    {
        // Auto_ID order is the order of writing, which the expected lists rely on. Fields are read
        // by position below, so the column order of this SELECT matters.
        RecordSet rs = conn->query(QStringLiteral("SELECT cCoVouchType, cCoVouchID, iBVid, BalancesGUID, iDAmount, iCAmount "
                                                  "FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ? ORDER BY Auto_ID"),
                                   {s.sysId(), cancelNo});
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) {
            const Money d = rs.field(4).toMoney(), c = rs.field(5).toMoney();
            out << QStringLiteral("%1 %2 %3").arg(rs.field(0).toString(), rs.field(1).toString(),
                                                  d.isZero() ? "C " + c.toString() : "D " + d.toString());
        }
        return out;
    }
};

}  // namespace

TEST_F(AuditedWriteOff, ReceiptAgainstAnInvoiceAndAContract)
{
    const Session s = at(Side::AR);
    // The 70 written off below takes the line of 60 whole and 10 of the line of 50, giving two
    // ledger rows for one bill.
    auditedInvoice(Side::AR, QStringLiteral("XS1"), {"60", "50"});
    auditedSettlement(QStringLiteral("JS1"));
    const qint64 receipt = auditedBill(Side::AR, QStringLiteral("48"), QStringLiteral("SK1"), "100");

    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, receipt, QStringLiteral("48"), QStringLiteral("SK1"), "100");
    bill(*c, QStringLiteral("26"), QStringLiteral("XS1"), "70");
    auto contract = bill(*c, QStringLiteral("60"), QStringLiteral("JS1"), "30");
    // The discount comes on top of the 30 and adds a pair of rows of 1.00, one credit and one
    // debit.
    contract->iDisAmount = contract->iDisAmount_f = m("1");
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;

    Transaction t(*conn);
    QString err;
    ASSERT_TRUE(SaveBillListDetail(s, *list, err)) << err;
    // The credits are 60 + 10 + 30 + 1 - 100 = 1, and the 1.00 debit is the discount granted,
    // which postingSum leaves out. Debit less credit is therefore -1; with that debit counted it
    // would be 0.
    EXPECT_EQ(rowsOf(s, c->cCancelNo), (QStringList{"26 XS1 C 60.00", "26 XS1 C 10.00", "60 JS1 C 30.00", "60 JS1 C 1.00",
                                                    "60 JS1 D 1.00", "48 SK1 C -100.00"}));
    // The bill side balances the settlement side but for the discount.
    EXPECT_EQ(postingSum(s, c->cCancelNo), m("-1"));
    // By Auto_ID the first contract row is the 30.00 one. This test sets no GUID on the bill, so a
    // filled BalancesGUID has to come from the settlement's own row.
    const QVariant guid = conn->scalar(
        QStringLiteral("SELECT BalancesGUID FROM Ap_Detail WHERE cCancelNo = ? AND cCoVouchType = '60' ORDER BY Auto_ID"),
        {c->cCancelNo});
    EXPECT_FALSE(guid.toString().isEmpty());
    t.rollback();

    // A settlement document whose audit was cancelled is refused.
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = NULL WHERE cVouchID = 'SK1'");
    // The returned list is not needed: build leaves its outcome in built and error, which have to
    // be checked before the next call replaces them.
    build(s, engine, *c);
    EXPECT_FALSE(built);
    EXPECT_EQ(error, kPickNotAudited);
}

TEST_F(AuditedWriteOff, PaymentAgainstAPurchaseInvoiceLine)
{
    const Session s = at(Side::AP);
    const auto lines = auditedInvoice(Side::AP, QStringLiteral("CG1"), {"200", "33.33"});
    const qint64 payment = auditedBill(Side::AP, QStringLiteral("49"), QStringLiteral("FK1"), "233.33");

    cLsCancel engine;
    engine.bSameHx = true;
    auto c = line(engine, payment, QStringLiteral("49"), QStringLiteral("FK1"), "233.33");
    c->cDwCode = QStringLiteral("V001");
    // Both bills name the same invoice but a different line through iInvID, so each is written off
    // against its own line and nothing is spread over the invoice.
    auto first = bill(*c, QStringLiteral("01"), QStringLiteral("CG1"), "200");
    first->cInvCode = QStringLiteral("I001");
    first->iInvID = lines[0];
    auto second = bill(*c, QStringLiteral("01"), QStringLiteral("CG1"), "33.33");
    second->cInvCode = QStringLiteral("I001");
    second->iInvID = lines[1];
    const auto list = build(s, engine, *c);
    ASSERT_TRUE(built) << error;

    Transaction t(*conn);
    QString err;
    ASSERT_TRUE(SaveBillListDetail(s, *list, err)) << err;
    // For payables the bills stand in the debit column and the payment is a negative debit: 200.00
    // + 33.33 - 233.33 = 0, hence a posting sum of zero when there is no discount.
    EXPECT_EQ(rowsOf(s, c->cCancelNo), (QStringList{"01 CG1 D 200.00", "01 CG1 D 33.33", "49 FK1 D -233.33"}));
    EXPECT_TRUE(postingSum(s, c->cCancelNo).isZero());
    const QVariant lineId = conn->scalar(
        QStringLiteral("SELECT iBVid FROM Ap_Detail WHERE cCancelNo = ? AND cCoVouchType = '01' ORDER BY Auto_ID"),
        {c->cCancelNo});
    EXPECT_EQ(lineId.toLongLong(), lines[0]);
    t.rollback();
}
