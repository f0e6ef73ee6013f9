// Vouchers of processings end to end: an exchange difference, a merge, a
// red-letter offset and a cash settlement made at once through the scripted
// editor and saved with the write-back; the voucher balances, every row of
// the posting and every document carries it (I8, I9); deleted through the
// voucher list, the rows and documents are unmarked and batch voucher
// making lists the processing again.
#include "EditorKit.h"
#include "LedgerRowKit.h"

#include "platform/suite/DocLockSvc.h"
#include "posting/MergePosting.h"
#include "vouchers/VoucherUndo.h"
#include "vouchers/ZdStatements.h"

using namespace arap;
using namespace arap::test;

namespace {

// A processing waiting for its voucher.
struct Processing {
    const char* name;
    Side side;
    QString code;
    QString cancelNo;
    QString number;
    QString kind;  // the batch list's kind that lists it
};

class ExchangeMergeCashVouchersTest : public VoucherFixture {
protected:
    ExchangeMergeCashVouchersTest()
    {
        logIn();
        lockService = std::make_shared<DocLockSvc>(login);
        for (const auto& [code, name, side] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"222101", "销项税额", ""}, {"2203", "预收账款", "AR"}})
            conn->insertRow("code", {{"ccode", code}, {"ccode_name", name}, {"bend", 1},
                                     {"cother", *side ? SqlValue(QString::fromUtf8(side)) : SqlValue(kNull)}});
        for (const auto& [row, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"02", "6603", "6603"}, {"11", "6001", ""}, {"12", "222101", ""}, {"13", "6001", ""}, {"31", "1122", "2202"},
                 {"41", "2203", ""}})
            basicAccount(row, ar, ap);
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "3"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        info->setOption(QStringLiteral("RedStrikeNeedZd"), QStringLiteral("1"));
    }

    Session run(Side side = Side::AR) const
    {
        Session x = session(side);
        x.sysInfo = info;
        x.login = claims;
        x.lockService = lockService;
        return x;
    }

    // An exchange difference of 50.00 on an audited foreign receivable,
    // whose local open amount it raises.
    Processing exchange()
    {
        const QString number = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "100", true, day(3, 10),
                                        QStringLiteral("美元"), 7);
        const QByteArray n = number.toUtf8();
        insertLedgerRow(*conn, {.proc = "9M", .cancelNo = "HD1", .type = "R0", .number = n.constData(), .debit = "50", .code = "1122",
                                .rate = 7.5});
        conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount + ? WHERE cVouchID = ? AND cFlag = 'AR'", {money("50"), number});
        return {"exchange difference", Side::AR, QStringLiteral("9M"), QStringLiteral("HD1"), QString(), QStringLiteral("SY")};
    }

    // A receivable of 90.00 merged from C001 to C002 by the merge posting.
    Processing merge()
    {
        const QString doc = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "90", true);
        auto r = std::make_shared<ClsNewDJ>();
        r->cVouchType = QStringLiteral("R0");
        r->cVouchID = doc;
        r->cDwCode = QStringLiteral("C001");
        r->cExch_Name = QStringLiteral("人民币");
        r->iExchRate = 1;
        r->iAmount = r->iAmount_f = money("90");
        r->dVouchDate = day(3, 10);
        r->dRegDate = day(6, 20);
        clsNewDJList rows;
        rows.Add(r);
        bool flag = false;
        const QString no = JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
        if (no.isEmpty()) throw std::runtime_error("no merge");
        return {"merge", Side::AR, QStringLiteral("BZ"), no, doc, QStringLiteral("BZ")};
    }

    // A red receivable of 30.00 (booked to 1123) set against a blue one of
    // 90.00: both open amounts lowered.
    Processing offset()
    {
        const QString blue = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "90", true);
        const QString red = otherDoc(Side::AR, QStringLiteral("R0"), QStringLiteral("C001"), "30", false);
        conn->exec("UPDATE Ap_Vouch SET cCode = '1123' WHERE cVouchID = ? AND cFlag = 'AR'", {red});
        const QByteArray b = blue.toUtf8();
        const QByteArray r = red.toUtf8();
        for (const LedgerRow& row :
             {LedgerRow{.proc = "9N", .cancelNo = "HC1", .type = "R0", .number = b.constData(), .credit = "30", .currency = "人民币",
                        .rate = 1, .creditF = "30"},
              LedgerRow{.proc = "9N", .cancelNo = "HC1", .type = "R0", .number = r.constData(), .debit = "30", .currency = "人民币",
                        .rate = 1, .debitF = "30"}})
            insertLedgerRow(*conn, row);
        conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE cVouchID IN (?, ?) AND cFlag = 'AR'",
                   {money("30"), money("30"), blue, red});
        return {"red-letter offset", Side::AR, QStringLiteral("9N"), QStringLiteral("HC1"), blue, QStringLiteral("ZZ")};
    }

    // A cash sale of two lines, the second without tax.
    Processing cashSettlement()
    {
        const CashSale sale{.number = "XS1", .lines = {{"100", "17"}, {"200", "0"}}};
        insertCashSale(*conn, sale);
        return {"cash settlement", Side::AR, QStringLiteral("XJ"), cashCancelNo(sale), QStringLiteral("XS1"), QStringLiteral("XJ")};
    }

    // Makes the processing's voucher and saves it; its id.
    QString vouchered(const Processing& p)
    {
        host.saved.clear();
        host.editor.user = [](ScriptedEditor& e) {
            const std::vector<GlVoucher> w = e.waiting();
            if (w.size() != 1) throw std::runtime_error("waiting vouchers: " + std::to_string(w.size()));
            const DocAnswer a = e.saveWaiting(QString());
            if (!a.ok) throw std::runtime_error("save: " + a.reason.toStdString());
        };
        MakeProcPZ(run(p.side), p.code, p.cancelNo, p.number, host);
        host.editor.user = {};
        if (host.saved.size() != 1)
            throw std::runtime_error(std::string("no voucher for ") + p.name + ": " + sink->prompts().join(u'|').toStdString());
        return host.saved.front();
    }

    ListedVoucher listed(const QString& id) const
    {
        ListedVoucher v;
        v.id = id;
        v.date = conn->scalar("SELECT dbill_date FROM GL_accvouch WHERE coutno_id = ? LIMIT 1", {id}).toDate();
        v.number = QStringLiteral("记-0001");
        return v;
    }

    // The voucher's lines: account, debit, credit, partner.
    QStringList voucherLines(const QString& id) const
    {
        const RecordSet r = conn->query("SELECT ccode, md, mc, ccus_id FROM GL_accvouch WHERE coutno_id = ? ORDER BY inid", {id});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i)
            out << QStringLiteral("%1 D%2 C%3 %4")
                       .arg(r.at(i, 0).toString(), r.at(i, 1).toMoney().toString(2), r.at(i, 2).toMoney().toString(2),
                            r.at(i, 3).toString());
        return out;
    }

    // Every row of the posting with the voucher id it carries.
    QStringList rowVouchers(const Processing& p) const
    {
        const RecordSet r = conn->query("SELECT COALESCE(cPZID, '-') FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? "
                                        "AND cCancelNo = ? ORDER BY Auto_ID",
                                        {sideText(p.side), p.code, p.cancelNo});
        QStringList out;
        for (int i = 0; i < r.recordCount(); ++i) out << r.at(i, 0).toString();
        return out;
    }

    bool waitsForVoucher(const Session& s, const Processing& p) const
    {
        for (const ZdStatement& st : ZdStatements(s, p.kind, ZdCondition{}))
            for (const ZdLine& l : ReadZdLines(s, st))
                if (l.cProcStyle == p.code && l.cCancelNo1 == p.cancelNo) return true;
        return false;
    }

    // The voucher made, saved, checked and deleted again.
    void roundTrip(const Processing& p, const QStringList& lines)
    {
        SCOPED_TRACE(p.name);
        const Session s = run(p.side);
        ASSERT_TRUE(waitsForVoucher(s, p));
        const QString v = vouchered(p);
        EXPECT_EQ(voucherLines(v), lines);
        EXPECT_EQ(Money::fromVariant(conn->scalar("SELECT SUM(md) FROM GL_accvouch WHERE coutno_id = ?", {v})),
                  Money::fromVariant(conn->scalar("SELECT SUM(mc) FROM GL_accvouch WHERE coutno_id = ?", {v})));
        EXPECT_EQ(count("SELECT COUNT(*) FROM GL_accvouch WHERE coutno_id = ? AND md = 0 AND mc = 0", {v}), 0);
        const QStringList rows = rowVouchers(p);
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows, QStringList(int(rows.size()), v)) << "I8: every row of the posting carries the voucher";
        EXPECT_EQ(brokenLinks(), QString());
        EXPECT_EQ(GetProcPzId(s, p.code, p.cancelNo), v);
        EXPECT_FALSE(waitsForVoucher(s, p));

        sink->clear();
        sink->expect(QStringLiteral("确定要删除此凭证吗"), mb::IdYes);
        EXPECT_TRUE(DeleteVoucher(s, listed(v))) << sink->prompts().join(u'|').toStdString();
        EXPECT_EQ(rowVouchers(p), QStringList(int(rows.size()), QStringLiteral("-")));
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cPZID = ? OR iFlag = 3", {v}), 0);
        for (const auto& [table, column] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Ap_Vouch", "cPZID"}, {"Ap_CloseBill", "cPZID"}, {"SaleBillVouchs", "cClue"}, {"PurBillVouchs", "cClue"}})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                            {v}),
                      0)
                << table;
        EXPECT_EQ(GetProcPzId(s, p.code, p.cancelNo), QString());
        EXPECT_TRUE(waitsForVoucher(s, p)) << "listed again under " << p.kind;
        EXPECT_EQ(brokenLinks(), QString());
    }

    std::shared_ptr<ClaimLog> claims = std::make_shared<ClaimLog>();
    std::shared_ptr<DocLockSvc> lockService;
    ScriptedHost host;
};

TEST_F(ExchangeMergeCashVouchersTest, ExchangeDifference)
{
    // The receivable debited on the document's account, the gain credited.
    roundTrip(exchange(), {"1122 D50.00 C0.00 C001", "6603 D0.00 C50.00 C001"});
}

TEST_F(ExchangeMergeCashVouchersTest, MergeMovesTheReceivableToTheOtherCustomer)
{
    roundTrip(merge(), {"1122 D-90.00 C0.00 C001", "1122 D90.00 C0.00 C002"});
}

TEST_F(ExchangeMergeCashVouchersTest, RedLetterOffset)
{
    // The red receivable's account debited, the blue one credited.
    roundTrip(offset(), {"1123 D30.00 C0.00 C001", "1122 D0.00 C30.00 C001"});
}

TEST_F(ExchangeMergeCashVouchersTest, CashSettlementMarksTheInvoiceAndTheBill)
{
    const Processing p = cashSettlement();
    // The receivable booked and settled, the money debited, the revenue
    // and tax credited; the zero tax of the second line dropped.
    roundTrip(p, {"1122 D317.00 C0.00 C001", "1002 D317.00 C0.00 C001", "1122 D0.00 C317.00 C001", "6001 D0.00 C300.00 C001",
                  "222101 D0.00 C17.00 C001"});
}

}  // namespace
