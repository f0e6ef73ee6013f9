// Transfers: receivables against payables with the difference as a new
// audited advance or document, advances against documents, the lock, the
// show flag, and the database as before after any failure.
#include "ProcessingKit.h"

#include "platform/db/Error.h"
#include "platform/suite/Login.h"
#include "posting/PostMarks.h"
#include "posting/SystemLock.h"
#include "posting/TransferPosting.h"
#include "posting/UndoEngine.h"
#include "platform/suite/SysInfo.h"
#include "platform/db/Migrations.h"

using namespace arap;
using namespace arap::test;

namespace {

// Posts transfers through JZ_ZZ against a real account database and reads the tables back to see
// what each one settled, generated or left alone. A test first creates its open documents and
// bills, wraps the amounts to settle with pick(), puts them into the lists of a request(), and
// hands that to JZ_ZZ. The answer is the number of the posting, or an empty string with the reason
// in err where there is one to tell. The documents must exist before they are picked, because a
// pick carries only their keys. Connection, prompt sink and logins come from the fixture, and
// broken() must answer an empty string once the postings are done.
class TransferTest : public ProcessingFixture {
protected:
    // Describes a document by its keys without reading it, so type, number and partner must match
    // one created before. The line is the id of an invoice or bill line; it stays 0 where a
    // document is settled as a whole or a contract line is named by its GUID.
    std::shared_ptr<clsDJ> pick(Side side, const QString& type, const QString& number, const QString& partner,
                                const char* amount, qint64 line = 0)
    {
        auto p = std::make_shared<clsDJ>(session(side));
        // The flag is the ledger of the document, not the side that posts. A "9I" posted from the
        // receivables therefore carries AR picks in its first list and AP picks in its second.
        p->cFlag = sideText(side);
        p->cVouchType = type;
        p->cVouchID = number;
        p->cDwCode = partner;
        // Local and foreign amount are the same figure, which agrees with the rate of 1 in
        // request().
        p->iAmount = p->iAmount_f = money(amount);
        p->iInvID = line;
        return p;
    }

    // Starts with empty lists, so each test adds just the picks it means to settle. The codes are
    // laid out for a posting from the receivables; a posting from the payables has to swap
    // customer and vendor.
    clsZZ request()
    {
        clsZZ r;
        r.cCustCode = QStringLiteral("C001");
        r.cVendCode = QStringLiteral("V001");
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        r.cExch_Name = QStringLiteral("人民币");
        r.iExchRate = 1;
        // This date comes back in the schema update test, which expects 2025-06-20 on the lines
        // the transfer settled.
        r.dDate = day(6, 20);
        return r;
    }

    int cancelNumbers() const { return count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle IN ('9I', '9J', '9K', '9L')"); }
};

// Receivables 100 against payables 160 on the receivables side: a receipt
// "48" of 60 for the customer, an advance audited by the operator, with
// two rows of 60 (credit, then debit); equal sums make no document.
TEST_F(TransferTest, ReceivablesAgainstPayablesLeaveTheDifferenceAsAnAdvance)
{
    // The first transfer takes 40 from r2 and 40 from p2, leaving 30 and 60. The second takes 100
    // from r1 and 160 from p1, leaving 0 and 40, and must not move p2 from its 60.
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString r2 = otherDoc(Side::AR, "R0", "C001", "70", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "200", false);
    const QString p2 = otherDoc(Side::AP, "P0", "V001", "100", false);
    const Session s = session(Side::AR);
    {
        clsZZ r = request();
        r.CDJlist1->Add(pick(Side::AR, "R0", r2, "C001", "40"));
        r.CDJlist2->Add(pick(Side::AP, "P0", p2, "V001", "40"));
        QString err;
        // With false as the show flag the outcome comes back only through the number and err. Any
        // number means posted; an empty one means refused or failed.
        const QString no = JZ_ZZ(s, "9I", r, false, err);
        ASSERT_FALSE(no.isEmpty()) << err;
        // The whole table can be counted because this test has created no bill of its own up to
        // here.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill"), 0) << "equal sums: no document";
        // One row for each of the two picks, both found by the number JZ_ZZ returned.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = '9I' AND cCancelNo = ?", {no}), 2);
        EXPECT_EQ(openOf("R0" + r2), money("30"));
        EXPECT_EQ(openOf("P0" + p2), money("60"));
        EXPECT_EQ(broken(), QString());
    }
    clsZZ r = request();
    r.CDJlist1->Add(pick(Side::AR, "R0", r1, "C001", "100"));
    // 160 of payables against 100 of receivables leaves 60, the amount expected on the generated
    // receipt.
    r.CDJlist2->Add(pick(Side::AP, "P0", p1, "V001", "160"));
    r.CDJlist2->Add(pick(Side::AP, "P0", p2, "V001", "0"));  // picked nothing: left alone
    QString err;
    const QString no = JZ_ZZ(s, "9I", r, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    // The first transfer made no bill, so the single row expected here can only be the one of the
    // second transfer.
    const RecordSet bill = conn->query("SELECT * FROM Ap_CloseBill");
    ASSERT_EQ(bill.recordCount(), 1);
    EXPECT_EQ(bill[QStringLiteral("cFlag")].toString(), QStringLiteral("AR"));
    EXPECT_EQ(bill[QStringLiteral("cVouchType")].toString(), QStringLiteral("48"));
    EXPECT_EQ(bill[QStringLiteral("cDwCode")].toString(), QStringLiteral("C001"));
    EXPECT_EQ(bill[QStringLiteral("iAmount")].toMoney(), money("60"));
    EXPECT_EQ(bill[QStringLiteral("cCheckMan")].toString(), operatorName);
    EXPECT_EQ(bill[QStringLiteral("cSSCode")].toString(), QStringLiteral("2"));
    EXPECT_EQ(bill[QStringLiteral("cDigest")].toString(), QStringLiteral("应收冲应付形成预收款"));
    EXPECT_TRUE(bill[QStringLiteral("bPrePay")].toBool());
    // Ordered by Auto_ID, so index 0 is the row written first: the credit of 60 with iFlag 1,
    // followed by the debit of 60 with iFlag 6.
    const RecordSet rows = conn->query(
        "SELECT iFlag, iDAmount, iCAmount, cVouchID, bPrePay, iCoClosesID FROM Ap_Detail WHERE cVouchType = '48' ORDER BY Auto_ID");
    ASSERT_EQ(rows.recordCount(), 2);
    EXPECT_EQ(rows.at(0, "iFlag").toInt(), 1);
    EXPECT_EQ(rows.at(0, "iCAmount").toMoney(), money("60"));
    EXPECT_EQ(rows.at(1, "iFlag").toInt(), 6);
    EXPECT_EQ(rows.at(1, "iDAmount").toMoney(), money("60"));
    EXPECT_EQ(rows.at(0, "cVouchID").toString(), bill[QStringLiteral("cVouchID")].toString());
    // The row has to point at the line of the generated bill and not at its head; MIN(ID) finds
    // the first line under the bill's iID.
    EXPECT_EQ(rows.at(0, "iCoClosesID").toInt64(),
              conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?", {bill[QStringLiteral("iID")].toInt64()}).toLongLong());
    EXPECT_EQ(openOf("R0" + r1), Money());
    EXPECT_EQ(openOf("P0" + p1), money("40"));
    EXPECT_EQ(openOf("P0" + p2), money("60"));
    EXPECT_EQ(broken(), QString());
}

// Advance against advance: the difference is an other document with one
// row carrying its sign.
TEST_F(TransferTest, AdvanceAgainstAdvanceLeavesAnOtherDocument)
{
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{1, "100"}});
    const GeneratedBill pay = closeBill(Side::AP, "49", "V001", {{1, "30"}});
    clsZZ r = request();
    // Both lists hold advances here instead of open documents, and bPre tells the posting so.
    r.bPre = true;
    // An advance is settled on its bill line, so the pick needs the line id besides the bill
    // number.
    r.CDJlist1->Add(pick(Side::AR, "48", rec.cVouchID, "C001", "100", rec.firstLineId));
    r.CDJlist2->Add(pick(Side::AP, "49", pay.cVouchID, "V001", "30", pay.firstLineId));
    QString err;
    const QString no = JZ_ZZ(session(Side::AR), "9I", r, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    // No other document was created in this test, so the table holds just the difference: 100
    // received less 30 paid gives a payable of 70 for the vendor.
    const RecordSet doc = conn->query("SELECT cFlag, cVouchType, cVouchID, iAmount, cCheckMan, cDwCode FROM Ap_Vouch");
    ASSERT_EQ(doc.recordCount(), 1);
    EXPECT_EQ(doc[QStringLiteral("cFlag")].toString(), QStringLiteral("AP"));
    EXPECT_EQ(doc[QStringLiteral("cVouchType")].toString(), QStringLiteral("P0"));
    EXPECT_EQ(doc[QStringLiteral("cDwCode")].toString(), QStringLiteral("V001"));
    EXPECT_EQ(doc[QStringLiteral("iAmount")].toMoney(), money("70"));
    const RecordSet rows = conn->query("SELECT iCAmount, iDAmount, cSign, iFlag FROM Ap_Detail WHERE cVouchType = 'P0'");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(rows[QStringLiteral("iCAmount")].toMoney(), money("70"));
    EXPECT_EQ(rows[QStringLiteral("cSign")].toString(), QStringLiteral("Z"));
    EXPECT_EQ(rows[QStringLiteral("iFlag")].toInt(), 1);
    EXPECT_EQ(lineOpen(rec.firstLineId), Money());
    EXPECT_EQ(lineOpen(pay.firstLineId), Money());
    EXPECT_EQ(broken(), QString());
}

// An advance receipt against receivables: the advance posts negated and its
// line loses the absolute amount; the default show flag says so.
TEST_F(TransferTest, AdvanceAgainstReceivablesShowsTheResult)
{
    // Only the first line, typed 1 like the other advances here, is picked. The plain line of 20
    // shares the bill, and the 30 expected below is the first line's 100 less 70.
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{1, "100"}, {0, "20"}});
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "75", true);
    clsZZ r = request();
    // A "9K" takes the advance in CJSDList and the documents it pays in CDJlist1, unlike the
    // transfers between the ledgers, which fill CDJlist1 and CDJlist2.
    r.CJSDList->Add(pick(Side::AR, "48", rec.cVouchID, "C001", "70", rec.firstLineId));
    r.CDJlist1->Add(pick(Side::AR, "R0", r1, "C001", "70"));
    QString err;
    // This overload has no show flag, and its success must reach the sink as the kPostDone prompt.
    const QString no = JZ_ZZ(session(Side::AR), "9K", r, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    EXPECT_TRUE(sink->sawPrompt(kPostDone));
    EXPECT_EQ(lineOpen(rec.firstLineId), money("30"));
    EXPECT_EQ(openOf("R0" + r1), money("5"));
    const RecordSet adv = conn->query("SELECT iDAmount, iCAmount, bPrePay FROM Ap_Detail WHERE cProcStyle = '9K' AND cVouchType = '48'");
    ASSERT_EQ(adv.recordCount(), 1);
    // Adding both columns gives -70 whichever of them the posting filled, so the check covers the
    // sign and not the column.
    EXPECT_EQ(adv[QStringLiteral("iCAmount")].toMoney() + adv[QStringLiteral("iDAmount")].toMoney(), money("-70"));
    EXPECT_EQ(broken(), QString());
}

// A contract settlement is posted and its line's movement goes to the
// contract-balance service, not to the open amounts.
TEST_F(TransferTest, ContractLinesGoToTheBalanceService)
{
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{1, "100"}});
    const QString h = contractSettlement({"60", "30"});
    const QString guid =
        conn->scalar("SELECT MIN(BalancesGUID) FROM AR_V_Balance WHERE cVouchID = ?", {h}).toString();
    // MIN picks a line by its GUID and not by its amount, so the open amount is read first instead
    // of being assumed. The 25 fits either line, 60 or 30.
    const Money open = Money::fromVariant(conn->scalar("SELECT iRAmount FROM AR_V_Balance WHERE BalancesGUID = ?", {guid}));
    clsZZ r = request();
    r.CJSDList->Add(pick(Side::AR, "48", rec.cVouchID, "C001", "25", rec.firstLineId));
    auto c = pick(Side::AR, "60", h, "C001", "25");
    // The GUID is what names the contract line; iInvID stays 0 in this pick.
    c->GUID = guid;
    r.CDJlist1->Add(c);
    QString err;
    const QString no = JZ_ZZ(session(Side::AR), "9K", r, false, err);
    ASSERT_FALSE(no.isEmpty()) << err;
    EXPECT_EQ(count("SELECT COUNT(*) FROM arap_ContractMove WHERE cprocstyle = '9K' AND ccancelno = ?", {no}), 1);
    EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT iRAmount FROM AR_V_Balance WHERE BalancesGUID = ?", {guid})),
              open - money("25"));
    EXPECT_EQ(lineOpen(rec.firstLineId), money("75"));
    EXPECT_EQ(broken(), QString());
}

// Refusals: an unknown code draws no number; an unaudited pick is refused
// with the loader's words; another session's lock is left held; a failed
// write at any step leaves everything as before and the lock free.
TEST_F(TransferTest, RefusalsAndFailuresLeaveNothingBehind)
{
    // A session without a login gets the system lock without any claim being made, so the lock
    // checks below need real logins.
    logIn();
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "160", false);
    const auto make = [&] {
        clsZZ r = request();
        r.CDJlist1->Add(pick(Side::AR, "R0", r1, "C001", "100"));
        r.CDJlist2->Add(pick(Side::AP, "P0", p1, "V001", "160"));
        return r;
    };
    const QString before = snapshot();
    const int numbers = count("SELECT COUNT(*) FROM Ap_CancelNo");
    // The marker shows whether err was written at all: an unknown code and a lock held elsewhere
    // must both leave it as it is.
    QString err = QStringLiteral("untouched");
    clsZZ r = make();
    EXPECT_EQ(JZ_ZZ(session(Side::AR), "9X", r, err), QString());
    EXPECT_EQ(err, QStringLiteral("untouched"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CancelNo"), numbers);
    EXPECT_TRUE(sink->shown().empty());

    // Another session holds the lock for the whole call.
    {
        Session holder = session(Side::AR);
        // The holder needs a different login, since a second guard of the same session would be
        // let in as a nested one.
        holder.login = other;
        SystemLock held(holder);
        ASSERT_TRUE(held.held());
        EXPECT_EQ(JZ_ZZ(session(Side::AR), "9I", r, false, err), QString());
        EXPECT_EQ(err, QStringLiteral("untouched"));
        EXPECT_TRUE(held.held());
        EXPECT_EQ(env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt(), 1);
    }
    EXPECT_EQ(snapshot(), before);

    // A picked document unaudited meanwhile.
    conn->exec("UPDATE Ap_Vouch SET cCheckMan = NULL WHERE cVouchID = ? AND cFlag = 'AP'", {p1});
    err.clear();
    EXPECT_EQ(JZ_ZZ(session(Side::AR), "9I", r, false, err), QString());
    EXPECT_EQ(err, QStringLiteral("单据尚未审核，不能处理。"));
    // The audit is restored under a name written by hand, so the rounds below compare with a
    // snapshot taken after it and not with the first one.
    conn->exec("UPDATE Ap_Vouch SET cCheckMan = '乙' WHERE cVouchID = ? AND cFlag = 'AP'", {p1});
    const QString audited = snapshot();

    // Round k makes the k-th write fail. If the posting makes n writes, rounds 1 to n must leave
    // everything as it was and round n + 1 succeeds and ends the loop; the limit of 60 stops a
    // loop that never gets there.
    for (int k = 1;; ++k) {
        Session s = session(Side::AR);
        int writes = 0;
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        clsZZ again = make();
        err.clear();
        const QString no = JZ_ZZ(s, "9I", again, false, err);
        if (!no.isEmpty()) {
            EXPECT_GT(k, 3) << "a transfer writes rows, a bill and open amounts";
            break;
        }
        EXPECT_EQ(err, QStringLiteral("injected")) << k;
        EXPECT_EQ(snapshot(), audited) << "write " << k;
        EXPECT_EQ(env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt(), 0) << k;
        ASSERT_LT(k, 60);
    }
    EXPECT_EQ(broken(), QString());
}

}  // namespace

// A purchase or outsourcing invoice line settled by a transfer gets the
// login date whichever side posts it, loses it again with the undo, and
// keeps what it had under the payables' KeepInDate.
TEST_F(TransferTest, PayablesLinesStampTheirSettlementFromEitherSide)
{
    struct Case {
        const char* name;
        Side side;
        const char* code;
        bool outsourcing;
        bool keep;
    };
    const Case cases[] = {
        {"receivables side, purchase", Side::AR, "9I", false, false},
        {"receivables side, outsourcing", Side::AR, "9I", true, false},
        {"payables side, purchase", Side::AP, "9J", false, false},
        {"payables side, outsourcing", Side::AP, "9J", true, false},
        {"receivables side, KeepInDate", Side::AR, "9I", false, true},
        {"payables side, KeepInDate", Side::AP, "9J", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString doc = otherDoc(Side::AR, "R0", "C001", "100", true);
        const auto [inv, lines] = purchaseInvoice({100, 50}, day(3, 10), c.outsourcing);
        const QString type = c.outsourcing ? QStringLiteral("11") : QStringLiteral("01");
        const QString table = c.outsourcing ? QStringLiteral("OM_PurBillVouchs") : QStringLiteral("PurBillVouchs");
        const auto inDate = [&](qint64 id) {
            const QVariant v = conn->scalar(QStringLiteral("SELECT dInDate FROM %1 WHERE ID = ?").arg(table), {id});
            return v.isNull() ? QStringLiteral("<null>") : v.toString();
        };
        Session s = session(c.side);
        // The login date differs from the 20 June of the request, so an expected 2025-07-02 proves
        // which of the two dates is stamped.
        s.loginDate = day(7, 2);
        if (c.keep) {
            auto info = std::make_shared<SysInfo>();
            info->setSysID(sideText(c.side));
            // The payables' option: the session's own on that side.
            if (c.side == Side::AP) info->setOption(QStringLiteral("KeepInDate"), QStringLiteral("True"));
            else info->setPayablesKeepInDate(true);
            s.sysInfo = info;
        }
        const auto ours = pick(Side::AR, "R0", doc, "C001", "40");
        const auto theirs = pick(Side::AP, type, inv, "V001", "40", lines[0]);
        clsZZ r = request();
        // The posting side's own partner goes into cCustCode and the other one into cVendCode, so
        // from the payables the vendor takes the customer's place. The lists follow the same rule:
        // the side's own documents go first.
        if (c.side == Side::AP) std::swap(r.cCustCode, r.cVendCode);
        r.CDJlist1->Add(c.side == Side::AR ? ours : theirs);
        r.CDJlist2->Add(c.side == Side::AR ? theirs : ours);
        QString err;
        const QString no = JZ_ZZ(s, c.code, r, false, err);
        ASSERT_FALSE(no.isEmpty()) << err;
        EXPECT_EQ(inDate(lines[0]), c.keep ? QStringLiteral("<null>") : QStringLiteral("2025-07-02"));
        EXPECT_EQ(inDate(lines[1]), QStringLiteral("<null>")) << "a line the transfer did not touch";
        ASSERT_TRUE(UndoProc(s, c.code, no));
        // Null is right in every case: the stamp was taken off again, or under KeepInDate was
        // never set.
        EXPECT_EQ(inDate(lines[0]), QStringLiteral("<null>"));
        EXPECT_EQ(broken(), QString());
    }
}

// Lines a receivables-side transfer settled before their date was stamped
// get the date of that transfer from the schema update; a line the
// payables settled themselves, or any under KeepInDate, is left as it is.
TEST_F(TransferTest, TheSchemaUpdateDatesLinesSettledFromTheReceivablesSide)
{
    const QString doc = otherDoc(Side::AR, "R0", "C001", "100", true);
    const auto [inv, lines] = purchaseInvoice({100, 50});
    const auto [om, omLines] = purchaseInvoice({80}, day(3, 10), true);
    clsZZ r = request();
    // 70 against 40 and 30 comes out even, so no difference document joins in. The second purchase
    // line of 50 is left unpicked to show what the update must not date.
    r.CDJlist1->Add(pick(Side::AR, "R0", doc, "C001", "70"));
    r.CDJlist2->Add(pick(Side::AP, "01", inv, "V001", "40", lines[0]));
    r.CDJlist2->Add(pick(Side::AP, "11", om, "V001", "30", omLines[0]));
    QString err;
    ASSERT_FALSE(JZ_ZZ(session(Side::AR), "9I", r, false, err).isEmpty()) << err;
    // Brings back the state before the update: no line is dated, the option has the wanted value,
    // and version 780 counts as not applied. migrate() must then run exactly that one step.
    const auto rerun = [this](bool keep) {
        conn->exec("UPDATE PurBillVouchs SET dInDate = NULL");
        conn->exec("UPDATE OM_PurBillVouchs SET dInDate = NULL");
        conn->exec("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AP' AND cName = 'KeepInDate'",
                   {keep ? QStringLiteral("True") : QStringLiteral("False")});
        conn->exec("DELETE FROM arap_SchemaVersion WHERE iVersion = 780");
        ASSERT_EQ(migrate(*conn, SchemaKind::Account), 1);
    };
    // Gives one entry for each line, purchase lines before outsourcing ones and "-" for null.
    // "2025-06-20 - 2025-06-20" thus reads: first purchase line dated, second not, outsourcing
    // line dated.
    const auto dates = [this] {
        QStringList out;
        for (const char* table : {"PurBillVouchs", "OM_PurBillVouchs"}) {
            const RecordSet rs = conn->query(QStringLiteral("SELECT dInDate FROM %1 ORDER BY ID").arg(QLatin1String(table)));
            for (int i = 0; i < rs.recordCount(); ++i) {
                const Field v = rs.at(i, "dInDate");
                out << (v.isNull() ? QStringLiteral("-") : v.toString().left(10));
            }
        }
        return out.join(u' ');
    };
    rerun(false);
    EXPECT_EQ(dates(), QStringLiteral("2025-06-20 - 2025-06-20"));
    rerun(true);
    EXPECT_EQ(dates(), QStringLiteral("- - -"));
}
