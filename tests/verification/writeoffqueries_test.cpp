// The queries of what is open for a write-off: from the views (settlement
// lines, bills by document or by line with the dispatch number) and from
// the ledger (per line or per bill, amount ranges on the posted amount,
// due-date order), conditions as bound filters.
#include "WriteOffPostingKit.h"

#include "platform/db/Error.h"
#include "platform/refer/ReferFilter.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"

using namespace arap;
using namespace arap::test;

namespace {

class WriteOffQueries : public WriteOffPostingFixture {
protected:
    void byLine(Side side, bool line)
    {
        conn->exec("DELETE FROM AccInformation WHERE cSysID = ? AND cName = 'ApHXStyle'", {sideText(side)});
        conn->insertRow("AccInformation", {{"cSysID", sideText(side)}, {"cID", "01"}, {"cName", "ApHXStyle"},
                                           {"cValue", line ? "3" : "2"}});
    }

    // Writes off `amount` of the bill's first line against an other document.
    void writeOff(const GeneratedBill& sk, const QString& type, const QString& doc, const char* amount)
    {
        cLsCancel e = engine();
        bill(*line(e, "48", sk, "C001", amount), type, doc, amount);
        QString err;
        ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    }

    static QStringList column(RecordSet rs, const QString& name)
    {
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) out << (rs[name].isNull() ? QStringLiteral("~") : rs[name].toString());
        return out;
    }
};

// The bills of every type but the settlement document's own with an open
// amount above zero: settled and red-against-direction units stay out.
TEST_F(WriteOffQueries, OpenBillsLeaveOutTheSettlementTypeAndWhatIsNotOpen)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "40", true);
    const auto [xs, lines] = salesInvoice({300, 200});
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "40"}, {1, "15"}});
    const GeneratedBill fk = closeBill(Side::AR, "49", "C001", {{0, "25"}});
    writeOff(sk, "R0", r2, "40");
    cLsCancel e;
    e.cRPFlag = QStringLiteral("48");
    for (const bool line : {false, true}) {
        byLine(Side::AR, line);
        const QStringList units = WriteOffPostingFixture::units(e.getCancelRst(session(), ReferFilter(), QString()));
        QStringList expected{"49 " + fk.cVouchID + " " + QString::number(fk.firstLineId) + " 25.00", "R0 " + r1 + " 0 100.00"};
        if (line)
            expected << "26 " + xs + " " + QString::number(lines[0]) + " 300.00" << "26 " + xs + " " + QString::number(lines[1]) + " 200.00";
        else
            expected << "26 " + xs + " 0 500.00";
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(units, expected) << line;
    }
    expectViewsMatchLedger(Side::AR);
}

// The dispatch number beside sales bills: the invoice head's by document,
// the dispatch line's by line.
TEST_F(WriteOffQueries, DispatchNumberBesideSalesBills)
{
    const auto [xs, lines] = salesInvoice({300, 200});
    conn->insertRow("dispatchlist", {{"cDLCode", "FH-7"}});
    const qint64 dl = conn->scalar("SELECT MAX(DLID) FROM dispatchlist").toLongLong();
    conn->insertRow("dispatchlists", {{"DLID", dl}, {"cInvCode", "I001"}});
    const qint64 dls = conn->scalar("SELECT MAX(iDLsID) FROM dispatchlists").toLongLong();
    conn->exec("UPDATE SaleBillVouchs SET iDLsID = ? WHERE AutoID = ?", {dls, lines[1]});
    conn->exec("UPDATE SaleBillVouch SET cDLCode = 'FH-HEAD' WHERE cSBVCode = ?", {xs});
    cLsCancel e;
    e.cRPFlag = QStringLiteral("48");
    byLine(Side::AR, false);
    EXPECT_EQ(column(e.getCancelRst(session(), ReferFilter::equal("cVouchID", xs), QString()), "cDLCode"),
              QStringList{"FH-HEAD"});
    byLine(Side::AR, true);
    EXPECT_EQ(column(e.getCancelRst(session(), ReferFilter::equal("cVouchID", xs), "cDLCode desc"), "cDLCode"),
              (QStringList{"FH-7", "~"}));
    EXPECT_EQ(column(e.getCancelRst(session(), ReferFilter::equal("cDLCode", "FH-7"), QString()), "ID"),
              QStringList{QString::number(lines[1])});
}

// Per settlement line from the ledger: a bill of two open lines gives two,
// a line whose rows balance gives none; the join makes a date condition
// the bill head's; the amount range is on what the line posted.
TEST_F(WriteOffQueries, SettlementLinesFromTheLedger)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill two = closeBill(Side::AR, "48", "C001", {{0, "60"}, {1, "30"}});
    const GeneratedBill done = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    writeOff(done, "R0", r1, "100");
    cLsCancel e;
    const Session s = session();
    const QStringList open = units(e.getCloseRst2(s, ReferFilter(), false, ReferFilter()));
    EXPECT_EQ(open, (QStringList{"48 " + two.cVouchID + " " + QString::number(two.firstLineId) + " 60.00",
                                 "48 " + two.cVouchID + " " + QString::number(two.firstLineId + 1) + " 30.00"}));

    // The rows carry a date of their own; the head keeps the bill's.
    conn->exec("UPDATE Ap_Detail SET dVouchDate = '2025-01-05' WHERE cCancelNo = ?", {"JZ48" + two.cVouchID});
    const ReferFilter march = ReferFilter().andAtLeast("dVouchDate", "2025-03-01");
    EXPECT_EQ(e.getCloseRst2(s, march, false, ReferFilter()).recordCount(), 0);
    EXPECT_EQ(e.getCloseRst2(s, march, true, ReferFilter()).recordCount(), 2);
    EXPECT_EQ(column(e.getCloseRst2(s, march, true, ReferFilter()), "dVouchDate").first().left(10),
              QStringLiteral("2025-03-10"));

    // Posted 60 and 30: the range is on those, not on what is open.
    EXPECT_EQ(column(e.getCloseRst2(s, ReferFilter(), false, ReferFilter().andAtLeast("iAmount_f", qlonglong(money("50").units()))), "ID"),
              QStringList{QString::number(two.firstLineId)});
    EXPECT_EQ(e.getCloseRst2(s, ReferFilter(), false, ReferFilter().andAtMost("iAmount_f", qlonglong(money("20").units()))).recordCount(), 0);
    // On one date the advance line comes first.
    EXPECT_EQ(column(e.getCloseRst2(s, ReferFilter(), false, ReferFilter()), "bPrePay"), (QStringList{"1", "0"}));
    expectViewsMatchLedger(Side::AR);
}

// Per bill from the ledger: by document no line, contract row or id but a
// receipt's; by line the invoice lines; earliest due date first, receipts
// after bills of the same due date.
TEST_F(WriteOffQueries, BillsFromTheLedgerByDueDate)
{
    const QString early = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10));
    const QString later = otherDoc(Side::AR, "R0", "C001", "100", true, day(3, 10));
    const auto [xs, lines] = salesInvoice({300, 200}, day(3, 20));
    const GeneratedBill fk = closeBill(Side::AR, "49", "C001", {{0, "25"}}, day(3, 10));
    conn->insertRow("PayCondition", {{"cPayCode", "30D"}, {"cPayName", "三十天"}, {"iPayCreDays", 30}});
    conn->exec("UPDATE Ap_Detail SET cPayCode = '30D' WHERE cCoVouchID = ? AND cCoVouchType = 'R0'", {early});
    cLsCancel e;
    byLine(Side::AR, false);
    const RecordSet docs = e.getCancelRst2(session(), ReferFilter(), ReferFilter(), ReferFilter());
    EXPECT_EQ(column(docs, "cCoVouchID"), (QStringList{later, fk.cVouchID, xs, early}));
    EXPECT_EQ(column(docs, "ID"), (QStringList{"0", QString::number(fk.firstLineId), "0", "0"}));
    EXPECT_EQ(column(docs, "cInvCode"), (QStringList{"~", "~", "~", "~"}));
    EXPECT_EQ(column(docs, "balancesguid"), (QStringList{"~", "~", "~", "~"}));
    byLine(Side::AR, true);
    EXPECT_EQ(column(e.getCancelRst2(session(), ReferFilter::equal("cVouchType", "26"), ReferFilter(), ReferFilter()), "ID"),
              (QStringList{QString::number(lines[0]), QString::number(lines[1])}));
    // The code condition is on the unit's account, the amount on what it posted.
    conn->exec("UPDATE Ap_Detail SET cCode = '1122-9' WHERE cCoVouchID = ?", {later});
    EXPECT_EQ(column(e.getCancelRst2(session(), ReferFilter(), ReferFilter::equal("cCode", "1122-9"), ReferFilter()),
                     "cCoVouchID"),
              QStringList{later});
    EXPECT_EQ(column(e.getCancelRst2(session(), ReferFilter(), ReferFilter(),
                                     ReferFilter().andAtLeast("iAmount_f", qlonglong(money("250").units()))),
                     "ID"),
              QStringList{QString::number(lines[0])});
}

// Typed values stay values: a quote or a column name inside a value is
// found as typed; a name no query knows is refused before any SQL runs.
TEST_F(WriteOffQueries, ValuesAreFoundAsTypedAndUnknownNamesRefused)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "70"}});
    const QString odd = QStringLiteral("O'Neil cFlag='AP' cCode");
    conn->exec("UPDATE Ap_CloseBill SET cDigest = ? WHERE iID = ?", {odd, sk.iID});
    conn->exec("UPDATE Ap_Detail SET cDigest = ? WHERE cCoVouchID IN (?, ?)", {odd, sk.cVouchID, r1});
    conn->exec("UPDATE Ap_Vouch SET cDigest = ? WHERE cVouchID = ?", {odd, r1});
    const ReferFilter digest = ReferFilter::equal("cDigest", odd);
    cLsCancel e;
    e.cRPFlag = QStringLiteral("48");
    const Session s = session();
    EXPECT_EQ(column(e.getCloseRst(s, "cVouchID, cDigest", digest, QString()), "cVouchID"), QStringList{sk.cVouchID});
    EXPECT_EQ(column(e.getCancelRst(s, digest, QString()), "cVouchID"), QStringList{r1});
    EXPECT_EQ(column(e.getCloseRst2(s, digest, true, ReferFilter()), "cCoVouchID"), QStringList{sk.cVouchID});
    EXPECT_EQ(column(e.getCancelRst2(s, digest, ReferFilter(), ReferFilter()), "cCoVouchID"),
              (QStringList{r1, sk.cVouchID}));

    const auto refused = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const Error& err) {
            return err.description().contains(QStringLiteral("没有列"));
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { e.getCloseRst(s, "cVouchID, iRAmount_f; DROP TABLE Ap_Detail", ReferFilter(), QString()); }));
    EXPECT_TRUE(refused([&] { e.getCloseRst(s, "cVouchID", ReferFilter(), "cVouchID desc, 1=1"); }));
    EXPECT_TRUE(refused([&] { e.getCancelRst(s, ReferFilter::equal("cFlag) OR (1", "AR"), QString()); }));
    EXPECT_TRUE(refused([&] { e.getCloseRst2(s, ReferFilter(), false, ReferFilter::equal("iRAmount_f", 1)); }));
    EXPECT_TRUE(refused([&] { e.getCancelRst2(s, ReferFilter(), ReferFilter::equal("cDwCode", "C001"), ReferFilter()); }));
}

// A bill stored without a currency (a contract settlement of the local
// currency) or without payment terms is of the local currency and falls due
// on its own date, by document and by line, on both sides: a same-currency
// filter finds it, and the window's rate look-up has a currency to look up.
TEST_F(WriteOffQueries, BillsWithoutCurrencyOrTermsAreLocalAndDueOnTheirDate)
{
    const QString contract = contractSettlement({"300"}, day(2, 20));
    const QString sale = salesInvoice({200}, day(3, 12)).first;
    const QString purchase = purchaseInvoice({100}, day(3, 14)).first;
    conn->exec("UPDATE SaleBillVouch SET cexch_name = '', cAccountPDate = '' WHERE cSBVCode = ?", {sale});
    conn->exec("UPDATE PurBillVouch SET cAccountPDate = NULL WHERE cPBVCode = ?", {purchase});
    const struct {
        Side side;
        QString type, number;
        QDate date;
    } bills[] = {{Side::AR, "60", contract, day(2, 20)}, {Side::AR, "26", sale, day(3, 12)}, {Side::AP, "01", purchase, day(3, 14)}};
    for (const bool line : {false, true}) {
        for (const auto& b : bills) {
            byLine(b.side, line);
            cLsCancel e;
            e.cRPFlag = b.side == Side::AR ? QStringLiteral("48") : QStringLiteral("49");
            const RecordSet rs = e.getCancelRst(session(b.side),
                                                ReferFilter::equal("cVouchType", b.type)
                                                    .andEqual("cVouchID", b.number)
                                                    .andEqual("cExch_Name", QStringLiteral("人民币")),
                                                QString());
            const std::string what = (b.type + " " + b.number).toStdString() + (line ? " by line" : " by document");
            ASSERT_EQ(rs.recordCount(), 1) << what;
            for (const char* due : {"cAccountPDate", "dExpireDate"})
                EXPECT_EQ(rs[QString::fromLatin1(due)].toDate(), b.date) << what << " " << due;
        }
    }
}

// Layouts decide the columns and the order; the order always ends on
// type, number and line, so two runs list the same rows the same way.
TEST_F(WriteOffQueries, SettlementLinesInTheLayoutsOrder)
{
    const GeneratedBill a = closeBill(Side::AR, "48", "C001", {{0, "10"}, {0, "20"}});
    const GeneratedBill b = closeBill(Side::AR, "48", "C002", {{0, "30"}});
    cLsCancel e;
    const RecordSet rs = e.getCloseRst(session(), "cdwcode, ID, iRAmount_f", ReferFilter(), "cDwCode DESC");
    EXPECT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(column(rs, "ID"), (QStringList{QString::number(b.firstLineId), QString::number(a.firstLineId),
                                             QString::number(a.firstLineId + 1)}));
    EXPECT_EQ(column(e.getCloseRst(session(), "ID", ReferFilter::equal("cDwCode", "C001"), QString()), "ID"),
              (QStringList{QString::number(a.firstLineId), QString::number(a.firstLineId + 1)}));
}

}  // namespace

namespace {

// A user limited to one customer sees only that customer's open lines and
// bills, from the views and from the ledger alike.
TEST_F(WriteOffQueries, AUserLimitedToOneCustomerSeesOnlyIt)
{
    logIn();
    conn->exec("UPDATE Customer SET iid = CASE WHEN cCusCode = 'C001' THEN 1 ELSE 2 END");
    const GeneratedBill mine = closeBill(Side::AR, "48", "C001", {{0, "10"}});
    closeBill(Side::AR, "48", "C002", {{0, "20"}});
    otherDoc(Side::AR, "R0", "C002", "30", true);
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "40", true);
    login->SetDataRightSwitches(QStringLiteral("customer=True"));
    auto pub = std::make_shared<PubSvc>();
    std::shared_ptr<SysInfo> info;
    ASSERT_TRUE(pub->Init(*login, conn, info)) << pub->LastError().toStdString();
    conn->exec("INSERT INTO arap_SessRight (cArchive, cAuthID, bWrite) VALUES ('Customer', '1', 0)");
    Session s = session();
    s.pub = pub;
    cLsCancel e;
    e.cRPFlag = QStringLiteral("48");
    EXPECT_EQ(column(e.getCloseRst(s, "cVouchID", ReferFilter(), QString()), "cVouchID"), QStringList{mine.cVouchID});
    EXPECT_EQ(column(e.getCloseRst2(s, ReferFilter(), true, ReferFilter()), "cCoVouchID"), QStringList{mine.cVouchID});
    EXPECT_EQ(column(e.getCancelRst(s, ReferFilter(), QString()), "cVouchID"), QStringList{r1});
    EXPECT_EQ(column(e.getCancelRst2(s, ReferFilter::equal("cVouchType", "R0"), ReferFilter(), ReferFilter()), "cCoVouchID"),
              QStringList{r1});
    // The caller's condition and the rights hold together.
    EXPECT_EQ(e.getCloseRst(s, "cVouchID", ReferFilter::equal("cDwCode", "C002"), QString()).recordCount(), 0);
}

}  // namespace
