// Documents processings create: through the document services inside the
// caller's transaction, audited by the operator without own rows when the
// head names a checker, and refused where a closed month or the service
// says so.
#include "ProcessingKit.h"

#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/docsvc/other/ApVouchBO.h"
#include "posting/GeneratedBills.h"

#include <QDomDocument>

using namespace arap;
using namespace arap::test;

namespace {

// Calls the bill-creating functions with requests built in memory, inside a Transaction the test
// opens, and reads the written rows back with SQL. A created number comes back through the request
// or the GeneratedBill, so the number or link that finds a document is read after the call.
// Documents that should stand are committed, refused ones are not. noteRequest supplies the
// request for the note functions and lineAmounts turns stored lines into comparable texts; the
// connection, the sessions and the operator's name come from the fixture.
class GeneratedBillsTest : public ProcessingFixture {
protected:
    // A note request as the note posting fills it.
    std::shared_ptr<clsNoteCL> noteRequest(Side side, const QString& docType)
    {
        auto r = std::make_shared<clsNoteCL>(session(side));
        r->cNote = std::make_shared<clsDJ>(session(side));
        r->cNote->cVouchType = QStringLiteral("51");
        r->cNote->cVouchID = QStringLiteral("PJ-7");
        // Only the type of CJsd is set. Its number stays empty until a creating function fills it
        // in, which lets the tests tell a created document from a refused one.
        r->CJsd->cVouchType = docType;
        r->dDate = day(6, 20);
        r->cCode = side == Side::AR ? QStringLiteral("1122") : QStringLiteral("2202");
        return r;
    }

    // Gives the lines of one document as texts such as "985.00 1121 C 票据转出": the amount with two
    // decimals, the account, D where bd_c is set and C where it is not, then the digest.
    QStringList lineAmounts(const QString& link)
    {
        QStringList out;
        // Ordering by Auto_id fixes the sequence, so a test can compare the whole list. Without it
        // the database is free to return the rows in another order.
        const RecordSet rs = conn->query("SELECT iAmount, cCode, bd_c, cDigest FROM Ap_Vouchs WHERE cLink = ? ORDER BY Auto_id", {link});
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.at(r, 0).toMoney().toString(2) + " " + rs.at(r, 1).toString() + (rs.at(r, 2).toBool() ? " D " : " C ")
                       + rs.at(r, 3).toString();
        return out;
    }
};


// A transferred-out note: its amount less interest plus expense on the note
// account, then interest and expense; the expense on the head's column on
// receivables. Without interest and expense one line of the whole amount.
TEST_F(GeneratedBillsTest, TransferOutLinesAndHead)
{
    struct Case {
        const char* interest;
        const char* expense;
        QStringList lines;
    };
    // First case: 1000 - 20 + 5 = 985 on 1121, with 20 for interest on 6603 and 5 for expense on
    // 1002. The C lines come to 1005 and the D line to 5, which nets to the head's 1000. With both
    // extras at zero no zero lines are written.
    const Case cases[] = {
        {"20", "5", {"985.00 1121 C 票据转出", "20.00 6603 C 票据转出", "5.00 1002 D 票据转出"}},
        {"0", "0", {"1000.00 1121 C 票据转出"}},
    };
    // Both passes write to the same tables, so the checks in the loop select by the link of the
    // document just created.
    for (const Case& c : cases) {
        const Session s = session(Side::AR);
        auto r = noteRequest(Side::AR, QStringLiteral("R0"));
        QString err;
        Transaction t(*conn);
        ASSERT_TRUE(CreateTransferOutBill(s, err, *r, QString(), QStringLiteral("C001"), QStringLiteral("01"), QStringLiteral("P01"),
                                          QStringLiteral("PJ-7"), money("1000"), money(c.interest), money(c.expense),
                                          QStringLiteral("1121"), QStringLiteral("6603"), QStringLiteral("1002")))
            << err;
        t.commit();
        // The link is the document type followed by the number, and the number exists only after
        // the call above has returned.
        const QString link = QStringLiteral("R0") + r->CJsd->cVouchID;
        ASSERT_FALSE(r->CJsd->cVouchID.isEmpty());
        EXPECT_EQ(lineAmounts(link), c.lines) << c.interest;
        const RecordSet h = conn->query("SELECT iAmount, iRAmount, bd_c, cDigest, cCheckMan, Zorvts, bPerform FROM Ap_Vouch WHERE cLink = ?", {link});
        // The head keeps the note's full 1000 in both amounts, even where the first line is 985.
        EXPECT_EQ(h[QStringLiteral("iAmount")].toMoney(), money("1000"));
        EXPECT_EQ(h[QStringLiteral("iRAmount")].toMoney(), money("1000"));
        // The head is a debit although the note line is a C line: head and lines stand on opposite
        // sides, and only the expense shares the head's column.
        EXPECT_TRUE(h[QStringLiteral("bd_c")].toBool());
        EXPECT_EQ(h[QStringLiteral("cDigest")].toString(), QStringLiteral("转出票据PJ-7"));
        EXPECT_EQ(h[QStringLiteral("cCheckMan")].toString(), operatorName);
        EXPECT_EQ(h[QStringLiteral("Zorvts")].toInt(), 1);
        EXPECT_TRUE(h[QStringLiteral("bPerform")].toBool());
    }
    // Counted over the whole table after both passes, so neither audited document has left a row
    // in Ap_Detail.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0) << "no own rows";
}

// The rest of an endorsement becomes an advance payment of the rest to
// cents, in all four head amounts and one advance line.
TEST_F(GeneratedBillsTest, EndorsementRestIsAnAdvancePaymentToCents)
{
    const Session s = session(Side::AP);
    auto r = noteRequest(Side::AP, QStringLiteral("P0"));
    r->cSSCode = QStringLiteral("2");
    // The payable goes in with a type and a partner but no number. The call writes the new number
    // into this same object, and the query below finds the payment by it.
    auto payable = std::make_shared<clsDJ>(s);
    payable->cVouchType = QStringLiteral("P0");
    payable->cDwCode = QStringLiteral("V001");
    r->CApVouchs->Add(payable);
    QString err;
    Transaction t(*conn);
    // 1000.0049 less 700 is 300.0049, which has to be stored as 300.00. The odd fraction is there
    // to show that the rest is rounded before it reaches the tables.
    ASSERT_TRUE(CreateEndorsePrepay(s, err, *r, 6, money("1000.0049"), money("700"))) << err;
    t.commit();
    const RecordSet h = conn->query("SELECT * FROM Ap_CloseBill WHERE cFlag = 'AP' AND cVouchID = ?", {payable->cVouchID});
    ASSERT_EQ(h.recordCount(), 1);
    for (const char* col : {"iAmount", "iAmount_f", "iRAmount", "iRAmount_f"})
        EXPECT_EQ(h[QString::fromLatin1(col)].toMoney(), money("300.00")) << col;
    EXPECT_EQ(h[QStringLiteral("cVouchType")].toString(), QStringLiteral("49"));
    // The account is not the 2202 that noteRequest put on the request.
    EXPECT_EQ(h[QStringLiteral("cCode")].toString(), QStringLiteral("1002"));
    EXPECT_EQ(h[QStringLiteral("cSrcFlag")].toString(), QStringLiteral("C"));
    EXPECT_EQ(h[QStringLiteral("cCheckMan")].toString(), operatorName);
    EXPECT_TRUE(h[QStringLiteral("bPrePay")].toBool());
    // The line hangs on the head by iID. Its partner V001 comes from the payable, as the request
    // itself names none.
    const RecordSet lines = conn->query("SELECT ID, iType, iAmt, iRAmt, cCusVen FROM Ap_CloseBills WHERE iID = ?", {h[QStringLiteral("iID")].toInt64()});
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.at(0, "iType").toInt(), 1);
    EXPECT_EQ(lines.at(0, "iRAmt").toMoney(), money("300.00"));
    EXPECT_EQ(lines.at(0, "cCusVen").toString(), QStringLiteral("V001"));
    // The request gets back the ID of the line, not the iID of the head.
    EXPECT_EQ(r->iCoClosesID, lines.at(0, "ID").toInt64());
}

// A return in a closed payables month creates nothing; in an open one the
// payable document and its "TP" row.
TEST_F(GeneratedBillsTest, ReturnedNoteRefusedInAClosedPayablesMonth)
{
    Session s = session(Side::AP);
    auto r = noteRequest(Side::AP, QStringLiteral("P0"));
    auto payable = std::make_shared<clsDJ>(s);
    payable->cVouchType = QStringLiteral("P0");
    payable->cDwCode = QStringLiteral("V001");
    payable->iAmount = money("450");
    r->CApVouchs->Add(payable);
    // The request is dated 20 June. With period 6 closed the return is refused; with 5 as the last
    // closed period, further down, June is open and the same request goes through.
    s.lastClosedPeriod = 6;
    {
        Transaction t(*conn);
        // The function answers with a text: the reason when it refuses, an empty one when it
        // succeeds.
        EXPECT_EQ(CreateReturnBill(s, QStringLiteral("0000000007"), *r), kReturnPeriodClosed);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouch"), 0);
    // A refused call must leave the number empty, because the same request object is used again
    // for the second attempt.
    EXPECT_TRUE(r->CJsd->cVouchID.isEmpty());

    s.lastClosedPeriod = 5;
    Transaction t(*conn);
    EXPECT_EQ(CreateReturnBill(s, QStringLiteral("0000000007"), *r), QString());
    t.commit();
    // No condition is needed: the refused attempt wrote nothing, so the table holds just the row
    // of the second call.
    const RecordSet d = conn->query("SELECT cProcStyle, cCancelNo, cVouchID, iCAmount, cSign, cDigest FROM Ap_Detail");
    ASSERT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d[QStringLiteral("cProcStyle")].toString(), QStringLiteral("TP"));
    EXPECT_EQ(d[QStringLiteral("cVouchID")].toString(), payable->cVouchID);
    EXPECT_EQ(d[QStringLiteral("iCAmount")].toMoney(), money("450"));
    EXPECT_EQ(d[QStringLiteral("cDigest")].toString(), QStringLiteral("票据退回") + payable->cVouchID);
    // The payable and CJsd end up with the same number, since both stand for the one created
    // document.
    EXPECT_EQ(r->CJsd->cVouchID, payable->cVouchID);
    EXPECT_EQ(broken(), QString());
}

// What CreateBillByBO hands back, both kinds; a body without root adds no
// lines; a head without checker stays unaudited for its caller.
TEST_F(GeneratedBillsTest, GeneratedBillFieldsAndUnauditedSave)
{
    const Session s = session(Side::AR);
    // One transaction covers both bills, so the first is checked before it is committed.
    Transaction t(*conn);
    GeneratedBill other;
    QString err;
    // The head names no cCheckMan, which is what leaves the document unaudited; the body is a null
    // QDomDocument and therefore has no root element to read rows from.
    ASSERT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                               GeneratedHead({{"cVouchType", "R0"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C001"},
                                       {"cexch_name", "人民币"}, {"bd_c", "True"}, {"iAmount", "80"}, {"iAmount_f", "80"}}),
                               QDomDocument(), other, err, QStringLiteral("AR")))
        << err;
    // The two kinds build their link differently. Here it is type plus number and iID stays 0; for
    // the close bill below it is the iID written as text.
    EXPECT_EQ(other.cLink, QStringLiteral("R0") + other.cVouchID);
    EXPECT_EQ(other.iID, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouchs WHERE cLink = ?", {other.cLink}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouch WHERE cLink = ? AND cCheckMan IS NULL", {other.cLink}), 1);

    QDomDocument body;
    // The two rows, 30 and 20, add up to the head's 50.
    body.setContent(QStringLiteral("<data><row iType='0' iAmt='30' iAmt_f='30'/><row iType='1' iAmt='20' iAmt_f='20'/></data>"));
    GeneratedBill receipt;
    ASSERT_TRUE(CreateBillByBO(s, kGeneratedCloseBill,
                               GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C002"},
                                       {"cexch_name", "人民币"}, {"iAmount", "50"}, {"iAmount_f", "50"},
                                       {"cCheckMan", "ignored: the operator audits"}}),
                               body, receipt, err, QStringLiteral("AR")))
        << err;
    t.commit();
    const RecordSet h = conn->query("SELECT iID, cVouchID, cCheckMan, Zorvts FROM Ap_CloseBill WHERE iID = ?", {receipt.iID});
    ASSERT_EQ(h.recordCount(), 1);
    EXPECT_EQ(h[QStringLiteral("cVouchID")].toString(), receipt.cVouchID);
    EXPECT_EQ(receipt.cLink, QString::number(receipt.iID));
    // A checker in the head only switches the audit on. The text given there is dropped and the
    // session's operator is stored.
    EXPECT_EQ(h[QStringLiteral("cCheckMan")].toString(), operatorName);
    EXPECT_EQ(h[QStringLiteral("Zorvts")].toInt(), 1);
    // firstLineId is the lowest ID among the two lines.
    EXPECT_EQ(receipt.firstLineId, conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?", {receipt.iID}).toLongLong());
    // The rows of the body carry no partner, so both lines take C002 from the head.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ? AND cCusVen = 'C002'", {receipt.iID}), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail"), 0);
}

// A generated document refuses the card's cancel audit, and the service
// refuses what it would refuse a card (the caller then rolls back).
TEST_F(GeneratedBillsTest, GeneratedDocumentsCannotBeCancelAudited)
{
    const Session s = session(Side::AR);
    GeneratedBill bill;
    QString err;
    {
        // The block ends the transaction before cancelAudit is called, so the refusal concerns a
        // committed document.
        Transaction t(*conn);
        ASSERT_TRUE(CreateBillByBO(s, kGeneratedCloseBill,
                                   GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C001"},
                                           {"cexch_name", "人民币"}, {"iAmount", "60"}, {"iAmount_f", "60"},
                                           {"bPrepay", "True"}, {"cCheckMan", "x"}}),
                                   QDomDocument(), bill, err, QStringLiteral("AR")))
            << err;
        t.commit();
    }
    CloseBillBO bo;
    bo.init(s);
    QString text;
    EXPECT_FALSE(bo.cancelAudit(billAuditCondition(bill.cLink, QString(), QStringLiteral("48"), bill.cVouchID), text));
    // The refusal must give this particular text; a mere false could also mean that the condition
    // did not find the document.
    EXPECT_EQ(text, kAuditedByProcessing);

    GeneratedBill doc;
    {
        Transaction t(*conn);
        ASSERT_TRUE(CreateBillByBO(s, kGeneratedOtherDocument,
                                   GeneratedHead({{"cVouchType", "R0"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C001"},
                                           {"cexch_name", "人民币"}, {"bd_c", "True"}, {"iAmount", "80"},
                                           {"iAmount_f", "80"}, {"cCheckMan", "x"}}),
                                   QDomDocument(), doc, err, QStringLiteral("AR")))
            << err;
        t.commit();
    }
    ApVouchBO vo;
    vo.init(s);
    EXPECT_FALSE(vo.cancelAudit(auditCondition(doc.cLink, QString(), QStringLiteral("R0"), doc.cVouchID), text));
    EXPECT_EQ(text, kAuditedByProcessing);

    // Lines that do not balance the head, and no transaction at all.
    const QString before = snapshot();
    QDomDocument body;
    // One row of 10 stands against a head of 80, so the service has to refuse the document.
    body.setContent(QStringLiteral("<data><row iAmount='10' iAmount_f='10'/></data>"));
    {
        Transaction t(*conn);
        EXPECT_FALSE(CreateBillByBO(s, kGeneratedOtherDocument,
                                    GeneratedHead({{"cVouchType", "R0"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C001"},
                                            {"cexch_name", "人民币"}, {"bd_c", "True"}, {"iAmount", "80"},
                                            {"iAmount_f", "80"}, {"cCheckMan", "x"}}),
                                    body, doc, err, QStringLiteral("AR")));
        EXPECT_EQ(err, QStringLiteral("表头金额与表体金额不平衡。"));
    }
    // Head and empty body are the same as in the call that succeeded above. The missing
    // transaction is the one difference, so it must be what causes the refusal.
    EXPECT_FALSE(CreateBillByBO(s, kGeneratedOtherDocument,
                                GeneratedHead({{"cVouchType", "R0"}, {"dVouchDate", "2025-06-20"}, {"cDwCode", "C001"},
                                        {"cexch_name", "人民币"}, {"bd_c", "True"}, {"iAmount", "80"},
                                        {"iAmount_f", "80"}, {"cCheckMan", "x"}}),
                                QDomDocument(), doc, err, QStringLiteral("AR")));
    EXPECT_FALSE(err.isEmpty());
    // Neither refused call may leave a trace in the tables.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
