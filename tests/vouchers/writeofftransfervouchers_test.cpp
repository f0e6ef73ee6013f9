// Write-offs and transfers made into vouchers by their own builders end to
// end: a transfer at once (MakeProcPZ), a write-off from the batch list of
// write-offs, each saved in the scripted editor; the links the save leaves
// on both ledgers or on one; the voucher deleted from the voucher list and
// the processing listed for a voucher again.
#include "EditorKit.h"
#include "ProcessingEntryKit.h"

#include "platform/suite/DocLockSvc.h"
#include "vouchers/NoVoucher.h"
#include "vouchers/VoucherKinds.h"
#include "vouchers/VoucherUndo.h"
#include "vouchers/ZdStatements.h"

using namespace arap;
using namespace arap::test;

namespace {

class WriteOffTransferVoucherTest : public ProcessingEntryFixture {
protected:
    WriteOffTransferVoucherTest()
    {
        logIn();
        lockService = std::make_shared<DocLockSvc>(login);
        info->setOption(QStringLiteral("HXNeedZd"), QStringLiteral("1"));
        info->setOption(QStringLiteral("YscysNeedZd"), QStringLiteral("1"));
        host.editor.user = [this](ScriptedEditor& e) {
            const std::vector<GlVoucher> w = e.waiting();
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(unbalancedWaitingVouchers(*conn), QString());
            const DocAnswer a = e.saveWaiting(QString());
            ASSERT_TRUE(a.ok) << a.reason.toStdString();
        };
    }

    Session run(Side side) const
    {
        Session x = of(side);
        x.login = claims;
        x.lockService = lockService;
        return x;
    }

    // The processings batch voucher making lists under the kind, as
    // "code number".
    QStringList listed(const Session& s, const char* type) const
    {
        QStringList out;
        for (const ZdStatement& st : ZdStatements(s, QString::fromLatin1(type), ZdCondition{}))
            for (const ZdLine& l : ReadZdLines(s, st)) out << l.cProcStyle + u' ' + l.cCancelNo1;
        return out;
    }

    // The rows of the processing as "side:voucher" per row, the voucher id
    // as "V".
    QStringList stamps(const QString& code, const QString& no, const QString& v, const QString& side = QString()) const
    {
        const RecordSet r = conn->query("SELECT cFlag, cPZID FROM Ap_Detail WHERE cProcStyle = ? AND cCancelNo = ? "
                                        "AND (? = '' OR cFlag = ?) ORDER BY Auto_ID",
                                        {code, no, side, side});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) {
            const QString id = r.at(i, 1).toString();
            out << r.at(i, 0).toString() + u':' + (id.isEmpty() ? QStringLiteral("-") : id == v ? QStringLiteral("V") : id);
        }
        return out;
    }

    // The controlled rows of the voucher whose voucher line is not on
    // their account, as row ids.
    QStringList unmatchedRows(const QString& v) const
    {
        const RecordSet r = conn->query(
            "SELECT d.Auto_ID FROM Ap_Detail d WHERE d.cPZID = ? AND d.iFlag IN (0, 1) AND NOT EXISTS "
            "(SELECT 1 FROM GL_accvouch g WHERE g.coutno_id = ? AND g.inid = d.ino_id AND g.ccode = d.cCode) ORDER BY d.Auto_ID",
            {v, v});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString();
        return out;
    }

    // Deletes the voucher as the voucher list does; what still carries it.
    int deleteAndCount(Side side, const QString& v)
    {
        ListedVoucher l;
        l.id = v;
        l.date = conn->scalar("SELECT dbill_date FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {v}).toDate();
        l.number = QStringLiteral("记-0001");
        sink->clear();
        sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
        EXPECT_TRUE(DeleteVoucher(run(side), l)) << sink->prompts().join(u'|').toStdString();
        int carried = 0;
        for (const char* table : {"Ap_Detail", "Ap_Vouch", "Ap_CloseBill", "CM_Balance"})
            carried += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cPZID = ?").arg(QLatin1String(table)), {v});
        for (const char* table : {"SaleBillVouchs", "PurBillVouchs", "OM_PurBillVouchs"})
            carried += count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE cClue = ?").arg(QLatin1String(table)), {v});
        return carried;
    }

    // The saved voucher's lines: account D/C local, in any order.
    QString voucherLines(const QString& v) const
    {
        const RecordSet r = conn->query("SELECT ccode, md, mc FROM GL_accvouch WHERE coutno_id = ? ORDER BY ccode, md, mc", {v});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) {
            const bool debit = !r.at(i, 1).toMoney().isZero();
            out << QStringLiteral("%1 %2%3").arg(r.at(i, 0).toString(), debit ? QStringLiteral("D") : QStringLiteral("C"),
                                                 r.at(i, debit ? 1 : 2).toMoney().toString(2));
        }
        return out.join(u',');
    }

    // Requests for the listed write-offs of the numbers, batch by batch in
    // the order given.
    clsZDList writeOffRequests(const Session& s, const QStringList& numbers) const
    {
        clsZDList requests;
        for (const QString& no : numbers)
            for (const ZdStatement& st : ZdStatements(s, QStringLiteral("HX"), ZdCondition{}))
                for (const ZdLine& l : ReadZdLines(s, st)) {
                    if (l.cCancelNo1 != no) continue;
                    auto z = std::make_shared<clsZD>();
                    z->cPH = QString::number(requests.count() + 1);
                    z->cPzlb = QStringLiteral("记");
                    z->cProcSign = QStringLiteral("HX");
                    z->cProcStyle = l.cProcStyle;
                    z->cCancelNo = l.cCancelNo1;
                    z->cVouchID = l.cVouchID1;
                    z->dBillDate = day(6, 30);
                    requests.Add(z);
                }
        return requests;
    }

    std::shared_ptr<ClaimLog> claims = std::make_shared<ClaimLog>();
    std::shared_ptr<DocLockSvc> lockService;
    ScriptedHost host;
};

// A transfer of receivables against payables with a difference, made at
// once: one voucher over both ledgers, every row of both stamped, each
// controlled row on its voucher line; deleted, nothing carries it and the
// transfer is listed again.
TEST_F(WriteOffTransferVoucherTest, ATransferAtOnceStampsBothLedgersAndComesBackAfterDeletion)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "160", false);
    clsZZ r = transfer();
    r.CDJlist1->Add(pick(Side::AR, "R0", r1, "100"));
    r.CDJlist2->Add(pick(Side::AP, "P0", p1, "160"));
    const QString no = post(Side::AR, "9I", r);
    const Session s = run(Side::AR);
    EXPECT_TRUE(listed(s, "ZZ").contains(QStringLiteral("9I ") + no));

    sink->clear();
    EXPECT_FALSE(MakeProcPZ(s, QStringLiteral("9I"), no, no, host));
    EXPECT_TRUE(sink->shown().empty()) << sink->prompts().join(u'|').toStdString();
    ASSERT_EQ(host.saved.size(), 1);
    const QString v = host.saved.front();
    EXPECT_EQ(voucherLines(v), QStringLiteral("1122 C100.00,2202 D160.00,2203 C60.00"));
    // Both ledgers, the difference bill's offset row included (I8).
    EXPECT_EQ(stamps(QStringLiteral("9I"), no, v), (QStringList{"AR:V", "AP:V", "AR:V", "AR:V"}));
    EXPECT_EQ(unmatchedRows(v), QStringList());
    EXPECT_EQ(brokenLinks(), QString());
    EXPECT_EQ(broken(), QString());
    EXPECT_FALSE(listed(s, "ZZ").contains(QStringLiteral("9I ") + no));

    EXPECT_EQ(deleteAndCount(Side::AR, v), 0);
    EXPECT_EQ(stamps(QStringLiteral("9I"), no, v), (QStringList{"AR:-", "AP:-", "AR:-", "AR:-"}));
    EXPECT_EQ(brokenLinks(), QString());
    EXPECT_TRUE(listed(s, "ZZ").contains(QStringLiteral("9I ") + no));
    EXPECT_TRUE(claims->held.empty());
}

// A write-off with a cash discount from the batch list of write-offs: the
// voucher on the basic account and the documents' accounts, only its own
// side's rows stamped, the receipt's own voucher mark untouched; deleted,
// it is listed again.
TEST_F(WriteOffTransferVoucherTest, AWriteOffFromTheBatchListStampsItsOwnSideOnly)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "105", true);
    conn->exec("UPDATE Ap_Vouch SET cCode = '112209' WHERE cVouchID = ? AND cFlag = 'AR'", {r1});
    const GeneratedBill bill = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    cLsCancel e = hxEngine();
    auto v0 = hxBill(*hxLine(e, "48", bill, "C001", "100"), "R0", r1, "100");
    v0->iDisAmount = v0->iDisAmount_f = money("5");
    const QString no = writeOff(Side::AR, e);
    // A payables write-off: numbers are drawn per side, so it may share
    // the number; it stays without voucher.
    const QString p1 = otherDoc(Side::AP, "P0", "V001", "30", false);
    const GeneratedBill pay = closeBill(Side::AP, "49", "V001", {{0, "30"}});
    cLsCancel other = hxEngine();
    hxBill(*hxLine(other, "49", pay, "V001", "30"), "P0", p1, "30");
    const QString apNo = writeOff(Side::AP, other);

    const Session s = run(Side::AR);
    clsZDList requests;
    for (const ZdStatement& st : ZdStatements(s, QStringLiteral("HX"), ZdCondition{}))
        for (const ZdLine& l : ReadZdLines(s, st)) {
            if (l.cCancelNo1 != no) continue;
            auto z = std::make_shared<clsZD>();
            z->cPH = QStringLiteral("1");
            z->cPzlb = QStringLiteral("记");
            z->cProcSign = QStringLiteral("HX");
            z->cProcStyle = l.cProcStyle;
            z->cCancelNo = l.cCancelNo1;
            z->cVouchID = l.cVouchID1;
            z->dBillDate = day(6, 30);
            requests.Add(z);
        }
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(MakePZ(s, requests, host));
    ASSERT_EQ(host.saved.size(), 1) << sink->prompts().join(u'|').toStdString();
    const QString v = host.saved.front();
    EXPECT_EQ(voucherLines(v), QStringLiteral("1122 C-100.00,112209 C105.00,660301 D5.00"));
    EXPECT_EQ(stamps(QStringLiteral("9P"), no, v, QStringLiteral("AR")), (QStringList{"AR:V", "AR:V", "AR:V", "AR:V"}));
    EXPECT_EQ(stamps(QStringLiteral("9P"), apNo, v, QStringLiteral("AP")), (QStringList{"AP:-", "AP:-"}));
    EXPECT_EQ(unmatchedRows(v), QStringList());
    // The receipt's mark is the voucher of its own rows: none (I9).
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBill WHERE cPZID IS NOT NULL"), 0);
    EXPECT_EQ(brokenLinks(), QString());
    EXPECT_EQ(broken(), QString());
    EXPECT_FALSE(listed(s, "HX").contains(QStringLiteral("9P ") + no));

    EXPECT_EQ(deleteAndCount(Side::AR, v), 0);
    EXPECT_EQ(stamps(QStringLiteral("9P"), no, v, QStringLiteral("AR")), (QStringList{"AR:-", "AR:-", "AR:-", "AR:-"}));
    EXPECT_EQ(brokenLinks(), QString());
    EXPECT_TRUE(listed(s, "HX").contains(QStringLiteral("9P ") + no));
    EXPECT_TRUE(claims->held.empty());
}

// A write-off with a cash discount whose ledger rows carry the goods'
// quantities: the stored voucher keeps them on the account with a unit of
// measure only, never on the receivable or the discount account.
TEST_F(WriteOffTransferVoucherTest, QuantitiesReachOnlyAccountsThatKeepThem)
{
    conn->exec("UPDATE code SET cmeasure = '台' WHERE ccode = '112209'");
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "105", true);
    conn->exec("UPDATE Ap_Vouch SET cCode = '112209' WHERE cVouchID = ? AND cFlag = 'AR'", {r1});
    const GeneratedBill bill = closeBill(Side::AR, "48", "C001", {{0, "100"}});
    cLsCancel e = hxEngine();
    auto v0 = hxBill(*hxLine(e, "48", bill, "C001", "100"), "R0", r1, "100");
    v0->iDisAmount = v0->iDisAmount_f = money("5");
    const QString no = writeOff(Side::AR, e);
    // Every row of the write-off as the invoice's share of its goods.
    conn->exec("UPDATE Ap_Detail SET iDAmount_s = CASE WHEN iDAmount <> 0 THEN 1.34 ELSE 0 END, "
               "iCAmount_s = CASE WHEN iCAmount <> 0 THEN 21.8 ELSE 0 END WHERE cProcStyle = '9P' AND cCancelNo = ?",
               {no});
    const Session s = run(Side::AR);
    clsZDList requests = writeOffRequests(s, {no});
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(MakePZ(s, requests, host));
    ASSERT_EQ(host.saved.size(), 1) << sink->prompts().join(u'|').toStdString();
    const RecordSet r = conn->query("SELECT ccode, COALESCE(nd_s, 0), COALESCE(nc_s, 0) FROM GL_accvouch WHERE coutno_id = ? "
                                    "ORDER BY ccode",
                                    {host.saved.front()});
    QStringList lines;
    for (int i = 0; i < r.recordCount(); ++i)
        lines << QStringLiteral("%1 %2/%3").arg(r.at(i, 0).toString()).arg(r.at(i, 1).toDouble()).arg(r.at(i, 2).toDouble());
    EXPECT_EQ(lines, (QStringList{"1122 0/0", "112209 0/43.6", "660301 0/0"}));
}

// A receipt written off against a document of the same amount, both on
// the receivable account, nets to nothing: ticked alone the run opens no
// editor and says which write-off it passed over and why; in a batch with
// one on another account only that one is vouchered. Each passed-over
// write-off leaves the list without a voucher, and the month-end check
// agrees it needs none.
TEST_F(WriteOffTransferVoucherTest, AWriteOffWhoseEntriesCancelLeavesTheListWithItsReason)
{
    auto plainWriteOff = [&](const char* amount, const char* account) {
        const QString doc = otherDoc(Side::AR, "R0", "C001", amount, true);
        if (account) conn->exec("UPDATE Ap_Vouch SET cCode = ? WHERE cVouchID = ? AND cFlag = 'AR'", {account, doc});
        const GeneratedBill bill = closeBill(Side::AR, "48", "C001", {{0, amount}});
        cLsCancel e = hxEngine();
        hxBill(*hxLine(e, "48", bill, "C001", amount), "R0", doc, amount);
        return writeOff(Side::AR, e);
    };
    const QString alone = plainWriteOff("29380", nullptr);
    const QString cancelling = plainWriteOff("50", nullptr);
    const QString booked = plainWriteOff("70", "112209");
    // The document's row carries its goods' quantity, the receipt's none:
    // the receivable account keeps no quantities, so they still cancel.
    const QString counted = plainWriteOff("30", nullptr);
    conn->exec("UPDATE Ap_Detail SET iCAmount_s = 5 WHERE cProcStyle = '9P' AND cCancelNo = ? AND cCoVouchType = 'R0'",
               {counted});
    // The receipt's row names a department and person the receivable
    // account does not keep: the voucher would merge them, so they cancel.
    const QString departed = plainWriteOff("40", nullptr);
    conn->exec("UPDATE Ap_Detail SET cDeptCode = '01', cPerson = 'P01' WHERE cProcStyle = '9P' AND cCancelNo = ? AND "
               "cCoVouchType = '48'",
               {departed});
    const Session s = run(Side::AR);

    struct Case {
        QStringList numbers;
        bool made;
        QStringList passedOver;
        QString voucher;  // the lines of the one voucher made, if any
    };
    const Case cases[] = {
        {{alone}, false, {alone}, QString()},
        {{cancelling, booked}, true, {cancelling}, QStringLiteral("1122 C-70.00,112209 C70.00")},
        {{counted}, false, {counted}, QString()},
        {{departed}, false, {departed}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.join(u',').toStdString());
        clsZDList requests = writeOffRequests(s, c.numbers);
        ASSERT_EQ(requests.count(), c.numbers.size());
        sink->clear();
        host.saved.clear();
        EXPECT_EQ(MakePZ(s, requests, host), c.made);
        EXPECT_FALSE(sink->sawPrompt(QStringLiteral("有效凭证分录数为0")));
        QStringList named;
        for (const QString& no : c.numbers)
            if (sink->sawPrompt(QStringLiteral("，处理号 ") + no)) named << no;
        EXPECT_EQ(named, c.passedOver) << sink->prompts().join(u'|').toStdString();
        EXPECT_TRUE(sink->sawPrompt(QStringLiteral("分录借贷相抵，无需生成凭证")));
        ASSERT_EQ(host.saved.size(), c.voucher.isEmpty() ? 0 : 1);
        if (!c.voucher.isEmpty()) EXPECT_EQ(voucherLines(host.saved.front()), c.voucher);
        for (const QString& no : c.passedOver) {
            EXPECT_EQ(stamps(QStringLiteral("9P"), no, QString(), QStringLiteral("AR")), (QStringList{"AR:-", "AR:-"}));
            EXPECT_TRUE(MarkedNoVoucher(s, QStringLiteral("9P"), no));
            EXPECT_FALSE(IsPZNeeded(s, QStringLiteral("9P"), no));
        }
        for (const QString& no : c.numbers) EXPECT_FALSE(listed(s, "HX").contains(QStringLiteral("9P ") + no));
    }
    EXPECT_FALSE(MarkedNoVoucher(s, QStringLiteral("9P"), booked));
    EXPECT_EQ(brokenLinks(), QString());
    EXPECT_EQ(broken(), QString());
    EXPECT_TRUE(claims->held.empty());
}

}  // namespace
