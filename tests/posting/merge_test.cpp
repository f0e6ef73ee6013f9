// Merges: balances of one partner's lines move to another partner in pairs
// of rows, each group capped at its balance, whole or not at all.
#include "ProcessingKit.h"

#include "platform/db/Error.h"
#include "posting/MergePosting.h"
#include "posting/SystemLock.h"

using namespace arap;
using namespace arap::test;

namespace {

class MergeTest : public ProcessingFixture {
protected:
    // A ledger row of a document's own posting as the writers leave it.
    void row(const QString& side, const QString& type, const QString& number, const QString& partner, qint64 line,
             const char* debit, const char* credit, const QString& guid = QString(), qint64 closeLine = 0,
             const QString& digest = QString())
    {
        conn->insertRow("Ap_Detail", {{"cFlag", side},           {"cVouchType", type},        {"cVouchID", number},
                                      {"cCoVouchType", type},    {"cCoVouchID", number},      {"cDwCode", partner},
                                      {"cProcStyle", type},      {"cCancelNo", "JZ" + type + number},
                                      {"iPeriod", 3},            {"dRegDate", day(3, 10)},    {"iBVid", line},
                                      {"iCoClosesID", closeLine}, {"iDAmount", money(debit)}, {"iDAmount_f", money(debit)},
                                      {"iCAmount", money(credit)}, {"iCAmount_f", money(credit)},
                                      {"iDAmount_s", line == 1 ? 3.0 : 0.0},
                                      {"BalancesGUID", guid.isEmpty() ? SqlValue(kNull) : SqlValue(guid)},
                                      {"cDigest", digest.isEmpty() ? SqlValue(kNull) : SqlValue(digest)}, {"iFlag", 0}});
    }

    std::shared_ptr<ClsNewDJ> pick(const QString& type, const QString& number, const char* amount, qint64 line = 0,
                                   qint64 closeLine = 0, const QString& guid = QString())
    {
        auto r = std::make_shared<ClsNewDJ>();
        r->cVouchType = type;
        r->cVouchID = number;
        r->cDwCode = QStringLiteral("C001");
        r->cExch_Name = QStringLiteral("人民币");
        r->iExchRate = 1;
        r->iAmount = r->iAmount_f = money(amount);
        r->iBVid = line;
        r->iClosesID = closeLine;
        if (!guid.isEmpty()) r->GUID = guid;
        r->dVouchDate = day(3, 10);
        r->dRegDate = day(6, 20);
        return r;
    }

    // The merge's rows: partner, line, debit, credit, digest.
    QStringList merged(const QString& number)
    {
        QStringList out;
        const RecordSet rs = conn->query("SELECT cDwCode, iBVid, iDAmount, iCAmount, cDigest, iDAmount_s, iPeriod FROM Ap_Detail "
                                         "WHERE cProcStyle = 'BZ' AND cCancelNo = ? ORDER BY Auto_ID",
                                         {number});
        for (int r = 0; r < rs.recordCount(); ++r)
            out << QStringLiteral("%1 %2 D%3 C%4 %5 q%6 p%7")
                       .arg(rs.at(r, 0).toString(), rs.at(r, 1).toString(), rs.at(r, 2).toMoney().toString(2),
                            rs.at(r, 3).toMoney().toString(2), rs.at(r, 4).toString(), rs.at(r, 5).toString(),
                            rs.at(r, 6).toString());
        return out;
    }

    int claims() { return env.sys().scalar("SELECT COUNT(*) FROM arap_Claim WHERE cClaim = ?", {kSystemLockName}).toInt(); }
};

// By document: an invoice with open lines of 300 and 500 moving 600 gives
// the first its whole balance and the second the rest; a line of no
// balance or of the other sign takes nothing; an empty digest reads "并账";
// a row without ledger rows moves nothing and the merge goes on.
TEST_F(MergeTest, ByDocumentCapsEachGroupAtItsBalance)
{
    row("AR", "26", "S1", "C001", 1, "300", "0");
    row("AR", "26", "S1", "C001", 2, "500", "0");
    row("AR", "26", "S1", "C001", 3, "80", "80");   // settled: no balance
    row("AR", "26", "S2", "C001", 1, "0", "50", QString(), 0, "红字");  // the other sign
    row("AR", "26", "S2", "C001", 2, "200", "0", QString(), 0, "销售");
    clsNewDJList rows;
    rows.Add(pick("26", "S1", "600"));
    rows.Add(pick("26", "S9", "10"));  // no rows
    rows.Add(pick("26", "S2", "150"));
    bool flag = false;
    const QString no = JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
    ASSERT_FALSE(no.isEmpty());
    EXPECT_TRUE(flag);
    EXPECT_EQ(merged(no), (QStringList{"C001 1 D-300.00 C0.00 并账 q-3 p6", "C002 1 D300.00 C0.00 并账 q3 p6",
                                       "C001 2 D-300.00 C0.00 并账 q0 p6", "C002 2 D300.00 C0.00 并账 q0 p6",
                                       "C001 2 D-150.00 C0.00 销售 q0 p6", "C002 2 D150.00 C0.00 销售 q0 p6"}));
    EXPECT_EQ(rows.item(1)->iAmount, Money());
    EXPECT_EQ(rows.item(2)->iAmount, money("10"));
    EXPECT_EQ(broken(), QString());
}

// A receipt line moves in the counter column; by line a contract row is
// found by its GUID alone. The posting keeps the invariants.
TEST_F(MergeTest, ReceiptsAndLinesWithAGuid)
{
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "100"}, {1, "40"}});
    clsNewDJList rows;
    rows.Add(pick("48", rec.cVouchID, "40", 0, rec.firstLineId + 1));
    bool flag = false;
    QString no = JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
    ASSERT_FALSE(no.isEmpty());
    const RecordSet rs = conn->query("SELECT cDwCode, iDAmount, iCAmount, iCoClosesID, bPrePay FROM Ap_Detail "
                                     "WHERE cCancelNo = ? ORDER BY Auto_ID", {no});
    ASSERT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(rs.at(0, "cDwCode").toString(), QStringLiteral("C001"));
    EXPECT_EQ(rs.at(0, "iCAmount").toMoney(), money("-40"));
    EXPECT_EQ(rs.at(1, "iCAmount").toMoney(), money("40"));
    EXPECT_EQ(rs.at(1, "iCoClosesID").toInt64(), rec.firstLineId + 1);
    EXPECT_TRUE(rs.at(1, "bPrePay").toBool());
    EXPECT_EQ(broken(), QString());

    conn->exec("DELETE FROM AccInformation WHERE cSysID = 'AR' AND cName = 'ApHXStyle'");
    conn->insertRow("AccInformation", {{"cSysID", "AR"}, {"cName", "ApHXStyle"}, {"cValue", "3"}});
    row("AR", "60", "H1", "C001", 0, "70", "0", "g-1");
    row("AR", "60", "H1", "C001", 0, "90", "0", "g-2");
    clsNewDJList byLine;
    byLine.Add(pick("60", "H1", "90", 0, 0, "g-2"));
    no = JZ_BZ(session(Side::AR), byLine, QStringLiteral("C002"), flag);
    const RecordSet g = conn->query("SELECT cDwCode, iDAmount, BalancesGUID FROM Ap_Detail WHERE cCancelNo = ? ORDER BY Auto_ID", {no});
    ASSERT_EQ(g.recordCount(), 2);
    EXPECT_EQ(g.at(0, "iDAmount").toMoney(), money("-90"));
    EXPECT_EQ(g.at(1, "BalancesGUID").toString(), QStringLiteral("g-2"));
}

// A foreign balance moved whole moves its local balance as it stands: the
// rows' own conversions (0.01 at 1.6 gives 0.02) differ from it by their
// rounding, which no longer refuses the move; a part moves its conversion.
TEST_F(MergeTest, AForeignBalanceMovedWholeMovesItsLocalBalance)
{
    logIn();
    const auto foreign = [&](const char* number, const char* local, const char* amountF) {
        row("AR", "R0", number, "C001", 0, local, "0");
        conn->exec("UPDATE Ap_Detail SET iDAmount_f = ?, cExch_Name = '美元' WHERE cVouchID = ?", {money(amountF), number});
    };
    foreign("F1", "0.01", "0.01");
    foreign("F2", "0.07", "0.05");
    clsNewDJList rows;
    const auto add = [&](const char* number, const char* local, const char* amountF) {
        auto r = pick("R0", number, local);
        r->iAmount_f = money(amountF);
        r->cExch_Name = QStringLiteral("美元");
        r->iExchRate = 1.6;
        rows.Add(r);
    };
    add("F1", "0.02", "0.01");  // whole: 0.01 moves
    add("F2", "0.05", "0.03");  // part: its conversion moves
    bool flag = false;
    const QString no = JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
    ASSERT_FALSE(no.isEmpty());
    EXPECT_EQ(merged(no), (QStringList{"C001 0 D-0.01 C0.00 并账 q0 p6", "C002 0 D0.01 C0.00 并账 q0 p6",
                                      "C001 0 D-0.05 C0.00 并账 q0 p6", "C002 0 D0.05 C0.00 并账 q0 p6"}));
    EXPECT_EQ(broken(), QString());
}

// More than the balances hold fails the whole merge; so does a failed write
// at any step; "SYSLOCK2" held elsewhere answers "" and stays held.
TEST_F(MergeTest, AllOrNothing)
{
    logIn();
    row("AR", "26", "S1", "C001", 1, "300", "0");
    row("AR", "26", "S1", "C001", 2, "500", "0");
    row("AR", "R0", "R5", "C001", 0, "90", "0");
    const QString before = snapshot();
    clsNewDJList rows;
    rows.Add(pick("R0", "R5", "90"));
    rows.Add(pick("26", "S1", "801"));
    bool flag = false;
    try {
        JZ_BZ(session(Side::AR), rows, QStringLiteral("C002"), flag);
        ADD_FAILURE() << "merged more than the balance";
    } catch (const Error& e) {
        EXPECT_EQ(e.description(), kMergeShort);
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(claims(), 0);

    {
        Session holder = session(Side::AR);
        holder.login = other;
        SystemLock held(holder);
        clsNewDJList none;
        none.Add(pick("26", "S1", "100"));
        EXPECT_EQ(JZ_BZ(session(Side::AR), none, QStringLiteral("C002"), flag), QString());
        EXPECT_EQ(claims(), 1);
    }
    EXPECT_EQ(snapshot(), before);

    for (int k = 1; k <= 4; ++k) {
        Session s = session(Side::AR);
        int writes = 0;
        s.beforeWrite = [&](const QString&) {
            if (++writes == k) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        clsNewDJList again;
        again.Add(pick("R0", "R5", "90"));
        again.Add(pick("26", "S1", "100"));
        EXPECT_THROW(JZ_BZ(s, again, QStringLiteral("C002"), flag), Error) << k;
        EXPECT_EQ(snapshot(), before) << k;
        EXPECT_EQ(claims(), 0);
    }
}

}  // namespace
