// Note operations, returned notes, bad-debt occurrences, recoveries and the
// provision made into vouchers through the driver and the editor's host
// with a scripted editor: one balanced voucher each, every row of the
// posting (of both sides where the processing has both) and the note's
// operation or the provision carrying it; deleted through the voucher
// list, every link is cleared and the processing waits again.
#include "EditorKit.h"

#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/suite/DocLockSvc.h"
#include "posting/BadDebtPosting.h"
#include "posting/NotePosting.h"
#include "support/EntryBalance.h"
#include "vouchers/VoucherUndo.h"
#include "vouchers/ZdStatements.h"

#include <QDomDocument>

using namespace arap;
using namespace arap::test;

namespace {

// Fixture that sets up accounts, a provision and an inventory item, posts one processing of each
// kind, then turns each into a voucher and deletes it again. Posting goes through the JZ_
// functions with a plain session, while making and deleting the voucher use the session from
// run(), which adds the system info, login and lock service. The scripted host saves the waiting
// voucher and keeps its id, by which the test then finds the linked rows. Processings are posted
// first and in a fixed order, since the return works on the note endorsed before it.
class ProcessingVoucherTest : public VoucherFixture {
protected:
    ProcessingVoucherTest()
    {
        logIn();
        lockService = std::make_shared<DocLockSvc>(login);
        // An empty side string is stored as NULL in cother, because the first character is tested
        // and not the pointer. So 2203 belongs to AR and 1151 to AP, while the income, charge and
        // bad-debt accounts have no controlling side.
        for (const auto& [code, name, side] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"660301", "利息收支", ""}, {"660302", "手续费", ""}, {"1231", "坏账准备", ""}, {"6701", "资产减值损失", ""},
                 {"2203", "预收账款", "AR"}, {"1151", "预付账款", "AP"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
        // Note accounts are this side's controlled accounts.
        conn->exec("UPDATE code SET cother = 'AR' WHERE ccode = '1121'");
        conn->exec("UPDATE code SET bcus = 1 WHERE ccode IN ('1122', '2203', '1121')");
        conn->exec("UPDATE code SET bsup = 1 WHERE ccode IN ('2202', '1151')");
        // Each row gives the setting number, then the account for receivables, then the one for
        // payables. Row 31, for instance, is 1122 on AR and 2202 on AP. Where both columns agree,
        // the setting doesn't depend on the side.
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"03", "660301", "660301"}, {"04", "660302", "660302"}, {"06", "1121", "2201"}, {"07", "1121", "2201"},
                 {"31", "1122", "2202"}, {"41", "2203", "1151"}, {"05", "6701", "6701"}, {"50", "6603", "6603"}})
            basicAccount(row, ar, ap);
        // Settle style 2 leads to account 1002 for AR in this currency. The receipt created in
        // processings() carries cSSCode 2, so the two values must stay in step.
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "2"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        // The provision is inserted as a finished record and not posted. Its number HZ0001 is
        // repeated as a literal in processings(), and the lack of a posting is why the test skips
        // the Ap_Detail checks for 9F.
        conn->insertRow("Ar_BadPara", {{"iJtStyle", 1}, {"cHzCode", "1231"}, {"cDyCode", "6701"}, {"cCancelNo", "HZ0001"},
                                       {"cProcStyle", "9F"}, {"dJtDate", "2025-06-30"}, {"iJtAmount", money("800")}});
        // I001 is added only if it isn't there yet, so setup doesn't insert a second row for the
        // same code.
        if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
            conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    }

    // Each call builds a new session, but all of them share the same claims and lock service
    // objects. That lets the test look at claims->held after a deletion that ran on a session of
    // its own.
    Session run() const
    {
        Session x = session(Side::AR);
        x.sysInfo = info;
        x.login = claims;
        x.lockService = lockService;
        return x;
    }

    // The full amount and iRAmount start equal, so nothing of the note has been used. The link is
    // the side, the type 50 and the number joined: N1 gives AR50N1.
    void note(const QString& number, const char* open)
    {
        conn->insertRow("Ap_Note", {{"cLink", "AR50" + number}, {"cVouchType", "50"}, {"cVouchID", number}, {"cFlag", "AR"},
                                    {"cDwCode", "C001"}, {"iAmount", money(open)}, {"iRAmount", money(open)},
                                    {"cDeptCode", "01"}, {"cPerson", "P01"}, {"dSignDate", day(3, 1)}});
    }

    clsNoteCL noteRequest(const QString& number, const char* amount = "0", const char* interest = "0", const char* expense = "0")
    {
        clsNoteCL r(session(Side::AR));
        r.cNote = std::make_shared<clsDJ>(session(Side::AR));
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = number;
        r.dDate = day(6, 20);
        r.iJE = money(amount);
        r.iLX = money(interest);
        r.iFY = money(expense);
        r.cDeptCode = QStringLiteral("01");
        r.cPerson = QStringLiteral("P01");
        return r;
    }

    // An empty number means the posting failed and err holds the reason. It throws because the
    // fatal assertions of GoogleTest can't be used in a function that returns a value, and the
    // later steps need the number.
    QString postNote(const char* code, clsNoteCL& r)
    {
        QString err;
        const QString no = JZ_PJ(session(Side::AR), QString::fromLatin1(code), r, false, err);
        if (no.isEmpty()) throw std::runtime_error(("note posting: " + err).toStdString());
        return no;
    }

    // Each processing of the kinds, posted; code and number.
    std::vector<std::pair<QString, QString>> processings()
    {
        std::vector<std::pair<QString, QString>> out;
        note("N1", "1000");
        // Settles N1 for its whole 1000, with 30 as interest and 5 as expense, so this posting has
        // more amounts than the note's own. The account 1002 is set on the request itself.
        clsNoteCL settle = noteRequest("N1", "1000", "30", "5");
        settle.cCode = QStringLiteral("1002");
        out.emplace_back("9A", postNote("9A", settle));

        const auto [inv, lines] = purchaseInvoice({300});
        note("E1", "1000");
        clsNoteCL endorse = noteRequest("E1");
        auto offset = std::make_shared<clsDJ>(session(Side::AP));
        offset->cFlag = QStringLiteral("AP");
        offset->cVouchType = QStringLiteral("01");
        offset->cVouchID = inv;
        offset->cDwCode = QStringLiteral("V001");
        // The endorsement request keeps its own amount at 0; the 300 is on the offset document,
        // equal to the single invoice line it names through iInvID.
        offset->iAmount = offset->iAmount_f = money("300");
        offset->cInvCode = QStringLiteral("I001");
        offset->iInvID = lines[0];
        endorse.CApVouchs->Add(offset);
        out.emplace_back("9E", postNote("9E", endorse));

        // Must follow the endorsement, because it returns 400 of the same note E1. The payable
        // added here has no cVouchID: it is a document for the posting to create, which the test
        // later looks for as a P0 on AP.
        clsNoteCL back = noteRequest("E1", "400");
        auto payable = std::make_shared<clsDJ>(session(Side::AP));
        payable->cFlag = QStringLiteral("AP");
        payable->cVouchType = QStringLiteral("P0");
        payable->cDwCode = QStringLiteral("V001");
        payable->iAmount = payable->iAmount_f = money("400");
        back.CApVouchs->Add(payable);
        out.emplace_back("TP", postNote("TP", back));

        const QString r1 = otherDoc(Side::AR, "R0", "C001", "500", true);
        conn->exec("UPDATE Ap_Vouch SET cCode = '1122' WHERE cVouchID = ? AND cFlag = 'AR'", {r1});
        const auto [sale, saleLines] = salesInvoice({300});
        clsHzfs lost;
        lost.CDJs = std::make_shared<clsDJList>();
        // The loss totals 500 over two kinds of document: 200 of the 500 on the other receivable,
        // which stays partly open, and the whole 300 of the sales invoice.
        for (const auto& [type, number, amount] : std::initializer_list<std::tuple<const char*, QString, const char*>>{
                 {"R0", r1, "200"}, {"26", sale, "300"}}) {
            auto p = std::make_shared<clsDJ>(session(Side::AR));
            p->cVouchType = QString::fromLatin1(type);
            p->cVouchID = number;
            p->cDwCode = QStringLiteral("C001");
            p->iAmount = p->iAmount_f = money(amount);
            lost.CDJs->Add(p);
        }
        lost.cCustCode = QStringLiteral("C001");
        lost.cExch_Name = QStringLiteral("人民币");
        lost.iExchRate = 1;
        lost.dDate = day(6, 20);
        QString err;
        const QString occurrence = JZ_HZFS(session(Side::AR), lost, err);
        if (occurrence.isEmpty()) throw std::runtime_error(("occurrence: " + err).toStdString());
        out.emplace_back("9G", occurrence);

        QDomDocument body;
        // Two lines of different iType, 300 and 100, add up to the 400 in the bill's head. Change
        // one and the head must change too.
        for (const auto& [kind, amount] : std::initializer_list<std::pair<int, const char*>>{{0, "300"}, {1, "100"}})
            AddGeneratedLine(body, {{"iType", QString::number(kind)}, {"cCusVen", "C001"}, {"iAmt", amount}, {"iAmt_f", amount}});
        GeneratedBill bill;
        {
            // The commit is reached only when the bill was created; on failure the exception
            // leaves this block before it. The recovery below needs the bill already stored.
            Transaction t(*conn);
            if (!CreateBillByBO(session(Side::AR), kGeneratedCloseBill,
                                GeneratedHead({{"cVouchType", "48"}, {"dVouchDate", "2025-06-15"}, {"cDwCode", "C001"},
                                               {"cexch_name", "人民币"}, {"iExchRate", "1"}, {"iAmount", "400"},
                                               {"iAmount_f", "400"}, {"cSSCode", "2"}}),
                                body, bill, err, QStringLiteral("AR")))
                throw std::runtime_error(("receipt: " + err).toStdString());
            t.commit();
        }
        clsHzsh back2;
        back2.CJsd = std::make_shared<clsDJ>(session(Side::AR));
        back2.CJsd->cVouchType = QStringLiteral("48");
        back2.CJsd->cVouchID = bill.cVouchID;
        // Read back from the stored bill after the commit, so the recovery request carries the
        // value the row has now.
        back2.Zorvts = conn->scalar("SELECT Zorvts FROM Ap_CloseBill WHERE iID = ?", {bill.iID}).toString();
        back2.cCustCode = QStringLiteral("C001");
        back2.cExch_Name = QStringLiteral("人民币");
        back2.iExchRate = 1;
        back2.dDate = day(6, 20);
        const QString recovery = JZ_HZSH(session(Side::AR), back2, err);
        if (recovery.isEmpty()) throw std::runtime_error(("recovery: " + err).toStdString());
        out.emplace_back("9H", recovery);
        out.emplace_back("9F", "HZ0001");
        return out;
    }

    // The voucher of the processing made at once and saved; its id.
    QString vouchered(const QString& code, const QString& cancelNo)
    {
        host.saved.clear();
        sink->clear();
        // The assertions in this callback end only the callback, not vouchered(). If one fails,
        // nothing more is saved here and the caller sees it through an empty id. The callback must
        // be set before MakeProcPZ, which runs the editor.
        host.editor.user = [this](ScriptedEditor& e) {
            ASSERT_EQ(e.waiting().size(), 1u);
            EXPECT_EQ(unbalancedWaitingVouchers(*conn), QString());
            const DocAnswer a = e.saveWaiting(QString());
            ASSERT_TRUE(a.ok) << a.reason.toStdString();
        };
        MakeProcPZ(run(), code, cancelNo, QString(), host);
        EXPECT_TRUE(sink->shown().empty()) << sink->prompts().join(u'|').toStdString();
        host.editor.user = {};
        // Anything but exactly one saved voucher gives an empty id, so none and several both stop
        // the test at its check for an empty id. The list was cleared at the start, so earlier
        // rounds don't count.
        return host.saved.size() == 1 ? host.saved.front() : QString();
    }

    // Whether batch voucher making lists the processing under its kind.
    bool waitsForVoucher(const QString& code, const QString& cancelNo) const
    {
        const Session s = run();
        const bool badDebt = code == QLatin1String("9F") || code == QLatin1String("9G") || code == QLatin1String("9H");
        const QString type = badDebt ? QStringLiteral("HZ") : QStringLiteral("PJ");
        // The condition is left empty, so the lists aren't narrowed. A line must match both the
        // kind and the number, as other processings of the same list may be waiting too.
        for (const ZdStatement& st : ZdStatements(s, type, ZdCondition{}))
            for (const ZdLine& l : ReadZdLines(s, st))
                if (l.cProcStyle == code && l.cCancelNo1 == cancelNo) return true;
        return false;
    }

    // What carries the voucher id.
    QStringList carriers(const QString& id) const
    {
        QStringList out;
        // The invoice line tables keep the voucher id in cClue, the others in cPZID. Table and
        // column names come from this fixed list and are put into the text, while the id is bound
        // as a parameter.
        for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Ap_Detail", "cPZID"}, {"Ap_Vouch", "cPZID"}, {"Ap_CloseBill", "cPZID"}, {"Ap_Note_Sub", "cPZID"},
                 {"Ar_BadPara", "cPZID"}, {"SaleBillVouchs", "cClue"}, {"PurBillVouchs", "cClue"}})
            if (count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)), {id}) > 0)
                out << QLatin1String(table);
        return out;
    }

    std::shared_ptr<ClaimLog> claims = std::make_shared<ClaimLog>();
    std::shared_ptr<DocLockSvc> lockService;
    ScriptedHost host;
};

TEST_F(ProcessingVoucherTest, EachProcessingBecomesOneVoucherAndDeletionLetsItWaitAgain)
{
    // All processings are posted before the first round, so each voucher is made while others
    // still wait. A voucher that took in rows of a neighbour would show up in the later rounds.
    for (const auto& [code, cancelNo] : processings()) {
        SCOPED_TRACE(code.toStdString());
        EXPECT_TRUE(waitsForVoucher(code, cancelNo));
        const QString v = vouchered(code, cancelNo);
        ASSERT_FALSE(v.isEmpty());
        EXPECT_GT(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ?", {v}), 1);
        // Every row of the posting, of both sides for endorsements and
        // returns, carries the voucher.
        if (code != QLatin1String("9F")) {
            // Needed beside the next check: a count of 0 rows without the voucher would also hold
            // if the posting had no rows at all.
            EXPECT_GT(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ?", {code, cancelNo}), 0);
            // NULL is tested separately because a comparison with NULL is never true in SQL, so
            // rows without any voucher id would otherwise escape the count.
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? AND iFlag <> 3 "
                            "AND (cPZID IS NULL OR cPZID <> ?)",
                            {code, cancelNo, v}),
                      0);
        }
        const bool isNote = code == QLatin1String("9A") || code == QLatin1String("9E") || code == QLatin1String("TP");
        if (isNote)
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Note_Sub WHERE cProcStyle = ? AND cCancelNo = ? AND cPZID = ? "
                            "AND cCode = '1121'",
                            {code, cancelNo, v}),
                      1)
                << "the operation carries the voucher and the note's account";
        if (code == QLatin1String("9F"))
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ar_BadPara WHERE cPZID = ?", {v}), 1);
        if (code == QLatin1String("TP"))
            EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Vouch WHERE cVouchType = 'P0' AND cFlag = 'AP' AND cPZID = ?", {v}), 1)
                << "the payable the return restored";
        EXPECT_EQ(brokenLinks(), QString());
        EXPECT_FALSE(waitsForVoucher(code, cancelNo));

        // Deleted through the voucher list.
        ListedVoucher listed;
        listed.id = v;
        // The date is read while the voucher still exists. It has several rows, so one is enough.
        listed.date = conn->scalar("SELECT dbill_date FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {v}).toDate();
        listed.number = QStringLiteral("记-0001");
        sink->clear();
        // The answer to the confirmation has to be scripted before DeleteVoucher asks for it.
        sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
        EXPECT_TRUE(DeleteVoucher(run(), listed));
        EXPECT_EQ(carriers(v), QStringList());
        // Rows with iFlag 3 were left out of the check above; after deletion none may remain, for
        // this processing or any other.
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE iFlag = 3"), 0);
        EXPECT_EQ(GetProcPzId(run(), code, cancelNo), QString());
        EXPECT_TRUE(waitsForVoucher(code, cancelNo));
        EXPECT_EQ(brokenLinks(), QString());
        EXPECT_TRUE(claims->held.empty());
    }
}

}  // namespace
