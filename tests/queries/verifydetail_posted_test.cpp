// The verification detail report over what the write-off engine itself
// leaves in the ledger: a document written off by two receipts, seen by
// document and by receipt.
#include "../verification/WriteOffPostingKit.h"

#include "queries/VerifyDetailServer.h"

#include <tuple>

namespace arap::test {
namespace {

class VerifiedByTheEngine : public WriteOffPostingFixture {
protected:
    QStringList report(bool spread)
    {
        VerifyDetailCondition c;
        c.side = Side::AR;
        c.includeUnverified = false;
        c.includeZero = true;
        c.spreadStyle = spread;
        ArReportServer server;
        QString prompt;
        EXPECT_TRUE(server.prepare(session(Side::AR), c.toXml(), prompt, 4)) << prompt.toStdString();
        const std::optional<RecordSet> rs = server.Rows(VerifyDetailRowRequest(
            QStringLiteral("cvouchid1, ctypename2, cvouchid2, iamount2, iramount, cdwname"), QStringLiteral("cvouchid1")));
        EXPECT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
        QStringList out;
        for (int r = 0; rs && r < rs->recordCount(); ++r)
            out << QStringList{rs->at(r, 0).toString(), rs->at(r, 1).toString(), rs->at(r, 2).toString(),
                               rs->at(r, 3).toMoney().toString(), rs->at(r, 4).toMoney().toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(VerifiedByTheEngine, TwoWriteOffsGiveTwoRowsWithTheReceipts)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "400", true);
    const GeneratedBill k1 = closeBill(Side::AR, "48", "C001", {{0, "150"}});
    const GeneratedBill k2 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    for (const GeneratedBill* k : {&k1, &k2}) {
        cLsCancel e = engine();
        const char* amount = k == &k1 ? "150" : "100";
        bill(*line(e, "48", *k, "C001", amount), "R0", a, amount);
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    }
    // Both on the batch's day: by processing, the earlier first.
    EXPECT_EQ(report(false), (QStringList{a + "|收款单|" + k1.cVouchID + "|150.00|250.00",
                                          a + "|收款单|" + k2.cVouchID + "|100.00|150.00"}));
    EXPECT_EQ(report(true), (QStringList{k1.cVouchID + "|应收单|" + a + "|150.00|0.00",
                                         k2.cVouchID + "|应收单|" + a + "|100.00|0.00"}));
}

// Each write-off keeps who posted it on its ledger rows; the report names
// him beside who entered and audited the document and the receipt, on
// every line of its own (a write-off by another operator names that one).
TEST_F(VerifiedByTheEngine, EachWriteOffNamesWhoPostedItBesideTheDocumentsMakers)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "400", true);
    const GeneratedBill k1 = closeBill(Side::AR, "48", "C001", {{0, "150"}});
    const GeneratedBill k2 = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    conn->exec("UPDATE Ap_Vouch SET cOperator = '录入甲', cCheckMan = '审核乙' WHERE cVouchID = ?", {a});
    conn->exec("UPDATE Ap_CloseBill SET cOperator = '录入庚'");
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = '出纳丙' WHERE cVouchID = ?", {k1.cVouchID});
    conn->exec("UPDATE Ap_CloseBill SET cCheckMan = '出纳丁' WHERE cVouchID = ?", {k2.cVouchID});
    for (const auto& [k, amount, who] : {std::tuple{&k1, "150", "核销戊"}, std::tuple{&k2, "100", "核销己"}}) {
        Session s = session();
        s.operatorName = QString::fromUtf8(who);
        cLsCancel e = engine();
        bill(*line(e, "48", *k, "C001", amount), "R0", a, amount);
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(s, err, true)) << err;
        EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cVouchID = ? "
                               "AND cOperator = ?", {k->cVouchID, QString::fromUtf8(who)}).toInt(),
                  conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9P' AND cVouchID = ?", {k->cVouchID})
                      .toInt())
            << "every row of the write-off names its operator";
    }
    for (const bool spread : {false, true}) {
        SCOPED_TRACE(spread);
        VerifyDetailCondition c;
        c.side = Side::AR;
        c.includeZero = true;
        c.spreadStyle = spread;
        ArReportServer server;
        QString prompt;
        ASSERT_TRUE(server.prepare(session(Side::AR), c.toXml(), prompt, 4)) << prompt.toStdString();
        const std::optional<RecordSet> rs = server.Rows(VerifyDetailRowRequest(
            QStringLiteral("cvouchid2, coperator1, ccheckman1, coperator2, ccancelman, ccheckman2"),
            QStringLiteral("cvouchid1")));
        ASSERT_TRUE(rs.has_value()) << server.lastPrompt().toStdString();
        QStringList out;
        for (int r = 0; r < rs->recordCount(); ++r) {
            QStringList cells;
            for (int f = 0; f < 6; ++f) cells << rs->at(r, f).toString();
            out << cells.join(QLatin1Char('|'));
        }
        // By receipts the receipt is the listed document and the document
        // the settling one.
        const QStringList expected =
            spread ? QStringList{a + "|录入庚|出纳丙|核销戊|核销戊|审核乙", a + "|录入庚|出纳丁|核销己|核销己|审核乙"}
                   : QStringList{k1.cVouchID + "|录入甲|审核乙|核销戊|核销戊|出纳丙",
                                 k2.cVouchID + "|录入甲|审核乙|核销己|核销己|出纳丁"};
        EXPECT_EQ(out, expected);
    }
}

// A cash discount is a row of its own beside the receipt that granted it,
// named "现金折扣", and the balance runs down through both.
TEST_F(VerifiedByTheEngine, AReceiptAndItsCashDiscountAreTwoRows)
{
    const QString a = otherDoc(Side::AR, "R0", "C001", "2131.31", true);
    const GeneratedBill k = closeBill(Side::AR, "48", "C001", {{0, "2000"}});
    cLsCancel e = engine();
    auto v = bill(*line(e, "48", k, "C001", "2000"), "R0", a, "2000");
    v->iDisAmount = v->iDisAmount_f = money("131.31");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    EXPECT_EQ(report(false), (QStringList{a + "|收款单|" + k.cVouchID + "|2000.00|131.31",
                                          a + "|现金折扣|" + k.cVouchID + "|131.31|0.00"}));
}

}  // namespace
}  // namespace arap::test
