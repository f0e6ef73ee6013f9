// Write-off batches under stress: a failure at every write of a line,
// random batches (some settling more than is open) against the invariants
// and the open-document queries, and two sessions posting overlapping
// batches at once. Also the entries that settle nothing, the settlement
// date of purchase lines, foreign invoices at another rate and contract
// rows with a cash discount.
#include "WriteOffPostingKit.h"

#include "platform/db/Error.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"

#include <QRandomGenerator>
#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

using namespace arap;
using namespace arap::test;

namespace {

class WriteOffFaults : public WriteOffPostingFixture {
protected:
    // An audited purchase invoice "01" of V001 with one line per amount;
    // its number and line ids.
    std::pair<QString, std::vector<qint64>> purchaseInvoice(const std::vector<const char*>& amounts)
    {
        const QString no = QStringLiteral("CG%1").arg(count("SELECT COUNT(*) FROM PurBillVouch") + 1);
        conn->insertRow("PurBillVouch", {{"cPBVCode", no}, {"cPBVBillType", "01"}, {"dPBVDate", day(3, 10)},
                                         {"cVenCode", "V001"}, {"cUnitCode", "V001"}, {"cExch_Name", "人民币"},
                                         {"cExchRate", 1.0}, {"bNegative", false}, {"cPBVMaker", "采购员"},
                                         {"iNetLock", 0}, {"bFirst", 0}});
        const qint64 id = conn->scalar("SELECT PBVID FROM PurBillVouch WHERE cPBVCode = ?", {no}).toLongLong();
        std::vector<qint64> ids;
        for (const char* a : amounts) {
            conn->insertRow("PurBillVouchs", {{"PBVID", id}, {"cInvCode", "I001"}, {"iPBVQuantity", 1.0},
                                              {"iOriSum", money(a)}, {"iSum", money(a)}});
            ids.push_back(conn->scalar("SELECT MAX(ID) FROM PurBillVouchs").toLongLong());
        }
        audit(Side::AP, QStringLiteral("01"), id, no);
        return {no, ids};
    }

    QString inDate(qint64 line) const
    {
        const QVariant v = conn->scalar("SELECT dInDate FROM PurBillVouchs WHERE ID = ?", {line});
        return v.isNull() ? QStringLiteral("~") : v.toString().left(10);
    }
};

// A failure at any write of a line leaves the database as it was before
// the line and the lock free; counted until the line goes through.
TEST_F(WriteOffFaults, AFailureAtAnyWriteLeavesTheLineUnposted)
{
    logIn();
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const auto [xs, lines] = salesInvoice({300});
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "500"}});
    const QString before = snapshot();
    for (int k = 1;; ++k) {
        Session s = session();
        int writes = 0;
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        cLsCancel e = engine();
        auto c = line(e, "48", sk, "C001", "390");
        c->ipreamount = c->ipreamount_f = money("110");
        bill(*c, "R0", r1, "90")->iDisAmount_f = money("10");
        c->vouchs().item(1)->iDisAmount = money("10");
        bill(*c, "26", xs, "300", lines[0], "I001");
        QString err;
        if (e.AP_JZ_HX(s, err, true)) {
            EXPECT_GT(k, 8) << "rows, open amounts, the mark and the split each write";
            break;
        }
        EXPECT_EQ(err, QStringLiteral("injected")) << k;
        EXPECT_EQ(snapshot(), before) << "write " << k;
        EXPECT_EQ(lockHolders(), 0) << k;
        ASSERT_LT(k, 80);
    }
    EXPECT_EQ(docOpen("R0" + r1), Money());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {sk.iID}), 2);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Random batches of receipts against documents, invoice lines and whole
// invoices, with discounts and rests; some settle more than is open and
// are refused. The invariants and the queries hold after each.
TEST_F(WriteOffFaults, RandomBatchesKeepTheInvariants)
{
    QRandomGenerator rng(4711);
    int refused = 0;
    const auto amount = [&](int low, int high) { return Money::fromWhole(int(rng.bounded(low, high))); };
    for (int round = 0; round < 4; ++round) {
        struct Open {
            QString type, number;
            qint64 line = 0;
        };
        std::vector<Open> bills;
        for (int i = 0; i < 3; ++i) {
            const Money a = amount(50, 400);
            bills.push_back({"R0", otherDoc(Side::AR, "R0", "C001", a.toString(2).toLatin1().constData(), true), 0});
        }
        const auto [xs, lines] = salesInvoice({int(rng.bounded(50, 300)), int(rng.bounded(50, 300))});
        for (qint64 l : lines) bills.push_back({"26", xs, l});
        bills.push_back({"26", xs, 0});  // the whole invoice
        cLsCancel e = engine();
        for (int r = 0; r < 3; ++r) {
            const Money got = amount(100, 900);
            const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, got.toString(2).toLatin1().constData()}});
            auto c = e.oCloses->Add();
            c->ID = sk.firstLineId;
            c->cRPFlag = QStringLiteral("48");
            c->cJSDNum = sk.cVouchID;
            c->cDwCode = QStringLiteral("C001");
            c->cExchName = QStringLiteral("人民币");
            c->iExchRate = 1;
            Money total;
            const int items = int(rng.bounded(1, 4));
            for (int i = 0; i < items; ++i) {
                const Open& b = bills[size_t(rng.bounded(int(bills.size())))];
                const Money a = amount(10, 260);
                auto v = bill(*c, b.type, b.number, a.toString(2).toLatin1().constData(), b.line,
                              b.line ? QStringLiteral("I001") : QString());
                if (rng.bounded(4) == 0) v->iDisAmount = v->iDisAmount_f = Money::fromWhole(5);
                total += a;
            }
            c->iJsdHxAmount = c->iJsdHxAmount_f = total;
            if (total < got && rng.bounded(2) == 0) c->ipreamount = c->ipreamount_f = got - total;
        }
        QString err;
        const bool ok = e.AP_JZ_HX(session(), err, true);
        if (!ok) {
            EXPECT_FALSE(err.isEmpty()) << round;
            ++refused;
        }
        EXPECT_EQ(broken(), QString()) << "round " << round;
        expectViewsMatchLedger(Side::AR);
        EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_CloseBills WHERE iRAmt_f < 0 OR iRAmt_f > iAmt_f"), 0);
    }
    // Some batches were refused a line, and lines were posted.
    EXPECT_GT(refused, 0);
    EXPECT_GT(count("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cProcStyle = '9P'"), 3);
}

// Two sessions post overlapping batches on the same documents at once:
// no document is settled beyond its amount, every refusal says why, and
// the invariants hold.
TEST_F(WriteOffFaults, TwoSessionsOnTheSameDocumentsAtOnce)
{
    logIn();
    constexpr int kRounds = 3;
    std::vector<QString> docs;
    std::vector<std::pair<GeneratedBill, GeneratedBill>> receipts;
    for (int i = 0; i < kRounds; ++i) {
        docs.push_back(otherDoc(Side::AR, "R0", "C001", "100", true));
        receipts.emplace_back(closeBill(Side::AR, "48", "C001", {{0, "70"}}), closeBill(Side::AR, "48", "C001", {{0, "70"}}));
    }
    const Session base = session();
    std::atomic<int> posted{0};
    std::mutex guard;
    QStringList refusals;
    std::latch ready(2);
    std::vector<std::thread> threads;
    for (int who = 0; who < 2; ++who) {
        threads.emplace_back([&, who] {
            QString failure;
            Session s = ownSession(base, who == 0 ? QStringLiteral("wang") : QStringLiteral("li"), failure);
            ready.arrive_and_wait();
            for (int i = 0; i < kRounds && failure.isEmpty(); ++i) {
                cLsCancel e = engine();
                const GeneratedBill& sk = who == 0 ? receipts[size_t(i)].first : receipts[size_t(i)].second;
                bill(*line(e, "48", sk, "C001", "70"), "R0", docs[size_t(i)], "70");
                QString err;
                const bool ok = e.AP_JZ_HX(s, err, true);
                const std::lock_guard<std::mutex> lock(guard);
                if (ok) ++posted;
                else refusals << err;
            }
            s.login.reset();
            s.db.reset();
            if (!failure.isEmpty()) {
                const std::lock_guard<std::mutex> lock(guard);
                refusals << QStringLiteral("setup: ") + failure;
            }
        });
    }
    for (auto& t : threads) t.join();
    // Each document takes one of its two receipts.
    EXPECT_EQ(posted.load(), kRounds);
    EXPECT_EQ(refusals.size(), kRounds) << refusals.join(QStringLiteral("; "));
    for (const QString& r : refusals) EXPECT_FALSE(r.isEmpty() || r.startsWith(QStringLiteral("setup"))) << r;
    for (const QString& d : docs) EXPECT_EQ(docOpen("R0" + d), money("30"));
    EXPECT_EQ(lockHolders(), 0);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

// Entries of iFlag 7 (the discount granted) and 4 (the currency
// difference) settle nothing; the same entry of iFlag 0 does.
TEST_F(WriteOffFaults, OnlyLiveEntriesSettle)
{
    const QString r1 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const auto entry = [&](int flag) {
        auto b = std::make_shared<clsBill>();
        b->cVouchType = QStringLiteral("9O");
        b->cVouchID = QStringLiteral("ZK1");
        b->cCoVouchType = QStringLiteral("R0");
        b->cCoVouchID = r1;
        b->iAmount = b->iAmount_f = money("40");
        b->iExchRate = 1;
        b->iFlag = flag;
        return b;
    };
    clsBillList dead;
    dead.Add(entry(7));
    dead.Add(entry(4));
    const QString before = snapshot();
    cLsCancel e = engine();
    QString err;
    Transaction t(*conn);
    EXPECT_TRUE(e.HX_AdjustBillNew(session(), dead, err)) << err;
    EXPECT_EQ(snapshot(), before);
    clsBillList live;
    live.Add(entry(0));
    EXPECT_TRUE(e.HX_AdjustBillNew(session(), live, err)) << err;
    EXPECT_EQ(docOpen("R0" + r1), money("60"));
    t.rollback();
}

// A purchase line gets the login date when first settled and keeps it;
// with KeepInDate nothing is stamped.
TEST_F(WriteOffFaults, PurchaseLinesStampTheirFirstSettlement)
{
    const auto [cg, lines] = purchaseInvoice({"100", "100"});
    const auto pay = [&](const Session& s, qint64 lineId, const char* amount) {
        const GeneratedBill fk = closeBill(Side::AP, "49", "V001", {{0, amount}});
        cLsCancel e = engine();
        bill(*line(e, "49", fk, "V001", amount), "01", cg, amount, lineId, "I001");
        QString err;
        EXPECT_TRUE(e.AP_JZ_HX(s, err, true)) << err;
    };
    Session ap = session(Side::AP);
    ap.loginDate = day(6, 18);
    pay(ap, lines[0], "30");
    EXPECT_EQ(inDate(lines[0]), QStringLiteral("2025-06-18"));
    ap.loginDate = day(6, 25);
    pay(ap, lines[0], "30");
    EXPECT_EQ(inDate(lines[0]), QStringLiteral("2025-06-18"));
    auto info = std::make_shared<SysInfo>();
    info->setSysID(QStringLiteral("AP"));
    info->setOption(QStringLiteral("KeepInDate"), QStringLiteral("True"));
    Session keep = session(Side::AP);
    keep.sysInfo = info;
    pay(keep, lines[1], "30");
    EXPECT_EQ(inDate(lines[1]), QStringLiteral("~"));
    EXPECT_EQ(scalarMoney("SELECT iOriTotal FROM PurBillVouchs WHERE ID = ?", {lines[1]}), money("30"));
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AP);
}

// A dollar invoice of 100 at 7 settled from a local receipt at 7.2: the
// foreign amount is checked against the line, the local one is kept as
// the write-off posted it.
TEST_F(WriteOffFaults, AForeignInvoiceAtAnotherRate)
{
    conn->insertRow("SaleBillVouch", {{"cSBVCode", "XSU1"}, {"cVouchType", "26"}, {"dDate", day(3, 12)}, {"cCusCode", "C001"},
                                      {"cexch_name", "美元"}, {"iExchRate", 7.0}, {"bReturnFlag", false},
                                      {"cChecker", "复核人"}, {"cMaker", "开票人"}});
    if (count("SELECT COUNT(*) FROM Inventory WHERE cInvCode = 'I001'") == 0)
        conn->insertRow("Inventory", {{"cInvCode", "I001"}, {"cInvName", "电机"}, {"bsale", 1}});
    const qint64 head = conn->scalar("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = 'XSU1'").toLongLong();
    conn->insertRow("SaleBillVouchs", {{"SBVID", head}, {"cInvCode", "I001"}, {"iQuantity", 1.0}, {"iSum", money("100")},
                                       {"iNatSum", money("700")}});
    const qint64 l = conn->scalar("SELECT AutoID FROM SaleBillVouchs WHERE SBVID = ?", {head}).toLongLong();
    audit(Side::AR, QStringLiteral("26"), head, QStringLiteral("XSU1"));
    for (const char* usd : {"101", "100"}) {
        const Money local = money(usd).multipliedBy(7.2, 2);
        const QByteArray localText = local.toString(2).toLatin1();
        const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, localText.constData()}});
        cLsCancel e = engine(false);
        bill(*line(e, "48", sk, "C001", localText.constData()), "26", "XSU1", usd, l, "I001", QStringLiteral("美元"), 7.2,
             localText.constData());
        QString err;
        const bool ok = e.AP_JZ_HX(session(), err, true);
        EXPECT_EQ(ok, QByteArray(usd) == "100") << usd << " " << err;
        if (!ok) {
            EXPECT_EQ(err, kBillHxShort);
        }
    }
    EXPECT_EQ(scalarMoney("SELECT iExchSum FROM SaleBillVouchs WHERE AutoID = ?", {l}), money("100"));
    EXPECT_EQ(scalarMoney("SELECT iMoneySum FROM SaleBillVouchs WHERE AutoID = ?", {l}), money("720"));
    EXPECT_EQ(broken(), QString());
}

// A contract settlement written off with a cash discount: its movements
// carry the receipt for the settled part and the "ZK" number with "9O"
// for the discount.
TEST_F(WriteOffFaults, ContractRowsWithADiscount)
{
    const QString ht = contractSettlement({"100"});
    const GeneratedBill sk = closeBill(Side::AR, "48", "C001", {{0, "90"}});
    cLsCancel e = engine();
    auto v = bill(*line(e, "48", sk, "C001", "90"), "60", ht, "90");
    v->iDisAmount = v->iDisAmount_f = money("10");
    QString err;
    ASSERT_TRUE(e.AP_JZ_HX(session(), err, true)) << err;
    const RecordSet moves = conn->query("SELECT cbillclass, cbill, decmoney, ccancelno FROM arap_ContractMove "
                                        "WHERE cbalanceid = ? ORDER BY cbillclass",
                                        {ht});
    ASSERT_EQ(moves.recordCount(), 2);
    EXPECT_EQ(moves.at(0, 0).toString(), QStringLiteral("48"));
    EXPECT_EQ(moves.at(0, 1).toString(), sk.cVouchID);
    EXPECT_EQ(moves.at(0, 2).toMoney(), money("90"));
    EXPECT_EQ(moves.at(1, 0).toString(), QStringLiteral("9O"));
    EXPECT_EQ(moves.at(1, 1).toString(),
              conn->scalar("SELECT MIN(cVouchID) FROM Ap_Detail WHERE cVouchType = '9O' AND cCancelNo = ?",
                           {e.oCloses->item(1)->cCancelNo})
                  .toString());
    EXPECT_EQ(moves.at(1, 2).toMoney(), money("10"));
    EXPECT_EQ(moves.at(1, 3).toString(), e.oCloses->item(1)->cCancelNo);
    EXPECT_EQ(broken(), QString());
    expectViewsMatchLedger(Side::AR);
}

}  // namespace
