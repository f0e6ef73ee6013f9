// The contract settlement service: the own rows an audit writes, cancel
// audit and opening removal with their refusals, the opening import, the
// open amounts of the line view, failures injected at every write, and the
// list query under the settlement filter's conditions.
#include "DocTestKit.h"
#include "platform/contract/ContractSettlements.h"
#include "platform/db/Error.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/docsvc/balance/ContractBalanceBO.h"
#include "platform/suite/AccountYear.h"
#include "support/ScriptedRefer.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// A line of a settlement as the tests write it. Leaving out the local amount lets it follow from
// the rate, while giving one fixes it, even if it differs from amount times rate.
struct Line {
    const char* amountF;
    const char* amount = "";  // empty: at the rate
};

// Holds two contracts, one per side, and short forms of the service's operations. Settlements are
// added by each test, and refusals are checked by comparing snapshots of the database.
class ContractBalanceTest : public test::DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        Db& d = *conn;
        d.insertRow("cm_type", {{"cTypeCode", "01"}, {"cTypeName", "销售"}, {"cCharacter", "销售类合同"}});
        // HT-1 has a contract type and HT-2 has none. The type name in the line view and the
        // filter by contract type therefore rest on HT-1.
        d.insertRow("arap_Contract", {{"strContractID", "HT-1"}, {"strContractName", "整机合同"}, {"strContractType", "01"},
                                      {"strContractKind", "销售类合同"}, {"strBisectionUnit", "C001"}});
        d.insertRow("arap_Contract", {{"strContractID", "HT-2"}, {"strContractName", "备件合同"},
                                      {"strContractKind", "应付类合同"}, {"strBisectionUnit", "V001"}});
    }

    // A settlement of the side, dated in March unless said.
    void add(const QString& side, const QString& number, QList<Line> lines, const QString& currency = {},
             double rate = 1, bool opening = false, QDate date = {})
    {
        SettlementSpec s;
        s.side = sideOf(side);
        s.number = number;
        // A given date wins. Otherwise an opening settlement is dated 2023-12-20, before the year
        // of the tests, and a daily one 2024-03-10.
        s.date = date.isValid() ? date : (opening ? QDate(2023, 12, 20) : QDate(2024, 3, 10));
        // The side decides the partner and the contract together: V001 with HT-2 for payables,
        // C001 with HT-1 for receivables.
        s.partner = side == "AP" ? "V001" : "C001";
        s.contract = side == "AP" ? "HT-2" : "HT-1";
        s.currency = currency;
        s.rate = rate;
        s.opening = opening;
        s.department = "01";
        s.maker = "合同管理员";
        // A missing local amount is passed on as zero, which stands for "at the rate": -1.00 at
        // 7.1 is stored as -7.10. The amount texts have to parse, since the result is dereferenced
        // directly.
        for (const Line& l : lines)
            s.lines << SettlementLine{*Money::parse(l.amountF), QString(l.amount).isEmpty() ? Money() : *Money::parse(l.amount),
                                      "INV1", "6001", 2, {}};
        Transaction t(*conn);
        AddContractSettlement(*conn, s);
        t.commit();
    }

    // A new service is made for each call from the session as it is then, so changes to the login
    // date or the rights made by a test apply from the next call.
    ContractBalanceBO bo(const QString& side) { return ContractBalanceBO(session(side)); }

    // The operation in a transaction of its own, committed when done.
    DocAnswer run(const std::function<DocAnswer()>& op)
    {
        // A refused operation is left uncommitted, so whatever it may have written before the
        // refusal isn't kept.
        Transaction t(*conn);
        const DocAnswer a = op();
        if (a.ok) t.commit();
        return a;
    }
    DocAnswer audit(const QString& side, const QString& number, std::optional<qint64> version = std::nullopt,
                    QString* reply = nullptr)
    {
        // Audits a daily settlement, hence the false. Without a version the operation makes no
        // comparison with the stored one.
        return run([&] {
            QString r;
            const DocAnswer a = bo(side).audit({number, false, version}, r);
            if (reply) *reply = r;
            return a;
        });
    }
    DocAnswer cancel(const QString& side, const QString& number, bool opening = false,
                     std::optional<qint64> version = std::nullopt)
    {
        // One operation serves two purposes: with opening false it takes back an audit, with true
        // it removes an imported opening settlement. A flag that doesn't fit the settlement is
        // refused.
        return run([&] { return bo(side).cancelAudit({number, opening, version}); });
    }
    DocAnswer import(const QString& side, const QString& number)
    {
        return run([&] { return bo(side).importOpening(number); });
    }

    qint64 version(const QString& number)
    {
        return conn->scalar("SELECT Modifytamp FROM CM_Balance WHERE cBalanceID = ?", {number}).toLongLong();
    }
    RecordSet ownRows(const QString& number)
    {
        // The rows a settlement posted for itself are known by style 60 and the cancel number,
        // JZ60 followed by the settlement number. The left join brings each line's stored amounts
        // and its bd_c beside the row.
        return conn->query("SELECT d.*, l.iNatMoney, l.iMoney, l.bd_c AS lineBlue FROM Ap_Detail d "
                           "LEFT JOIN CM_Balances l ON l.balancesguid = d.BalancesGUID "
                           "WHERE d.cProcStyle = '60' AND d.cCancelNo = ? ORDER BY d.BalancesGUID",
                           {"JZ60" + number});
    }
    void move(const QString& number, int line, const char* local, const char* foreign)
    {
        // Lines by amount, the largest first.
        const QString guid = conn->query("SELECT balancesguid FROM CM_Balances WHERE cBalanceID = ? "
                                         "ORDER BY iNatMoney DESC, balancesguid",
                                         {number})
                                 .at(line, "balancesguid")
                                 .toString();
        // Inserts the movement directly, without a service or a posting in Ap_Detail, so a test
        // can settle part of a line at will. decrmb takes the local and decmoney the foreign
        // amount.
        conn->insertRow("arap_ContractMove", {{"balancesguid", guid}, {"decrmb", *Money::parse(local)},
                                              {"decmoney", *Money::parse(foreign)}, {"cprocstyle", "9P"}, {"ccancelno", "HX1"}});
    }
};

TEST_F(ContractBalanceTest, AuditWritesOneSideRowPerLineAsStored)
{
    struct Case {
        const char* name;
        QString side;
        QString number;
        QList<Line> lines;
        QString currency;
        double rate;
    };
    // The cases differ in what could go wrong in the posted amount: the column of the side, a
    // negative line, a given local amount beside a derived one, and rounding.
    const QList<Case> cases{
        {"receivable, blue lines", "AR", "S1", {{"100.00"}, {"250.50"}}, {}, 1},
        {"payable, blue and red", "AP", "S2", {{"300.00"}, {"-40.00"}}, {}, 1},
        {"receivable in dollars", "AR", "S3", {{"10.00", "71.20"}, {"-1.00"}}, "美元", 7.1},
        // Four decimals typed: stored, posted and open to the cent.
        {"amounts of four decimals", "AR", "S4", {{"12.3456"}, {"0.005", "0.0049"}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        add(c.side, c.number, c.lines, c.currency, c.rate);
        const qint64 before = version(c.number);
        // The reply starts as x, so finding it empty shows that the audit has set it.
        QString reply = "x";
        const DocAnswer a = audit(c.side, c.number, before, &reply);
        ASSERT_TRUE(a.ok) << a.reason;
        EXPECT_EQ(reply, "");
        const RecordSet rows = ownRows(c.number);
        ASSERT_EQ(rows.recordCount(), c.lines.size());
        // The same checks hold for each row whatever its order, because every row is compared with
        // the line joined to it and not with a position in the case.
        for (int r = 0; r < rows.recordCount(); ++r) {
            const auto v = [&](const char* col) { return rows.at(r, col); };
            EXPECT_EQ(v("cFlag").toString(), c.side);
            EXPECT_EQ(v("cVouchType").toString(), "60");
            EXPECT_EQ(v("cCoVouchType").toString(), "60");
            EXPECT_EQ(v("cVouchID").toString(), c.number);
            EXPECT_EQ(v("cCoVouchID").toString(), c.number);
            EXPECT_EQ(v("iFlag").toInt(), 0);
            EXPECT_EQ(v("iPeriod").toInt(), 3);
            EXPECT_EQ(v("cDwCode").toString(), c.side == "AP" ? "V001" : "C001");
            EXPECT_EQ(v("cContractID").toString(), c.side == "AP" ? "HT-2" : "HT-1");
            EXPECT_EQ(v("cInvCode").toString(), "INV1");
            EXPECT_FALSE(v("BalancesGUID").isNull());
            // The side column holds the line as stored; the other stays empty.
            const char* sideCol = c.side == "AP" ? "iCAmount" : "iDAmount";
            const char* otherCol = c.side == "AP" ? "iDAmount" : "iCAmount";
            // A red line stays in the same column with its minus sign: the -40.00 of the payable
            // is -40.00 in iCAmount and does not become 40.00 in iDAmount.
            EXPECT_EQ(rows.at(r, sideCol).toMoney(), v("iNatMoney").toMoney());
            EXPECT_EQ(rows.at(r, QString(sideCol) + "_f").toMoney(), v("iMoney").toMoney());
            EXPECT_TRUE(rows.at(r, otherCol).toMoney().isZero());
            // Lines whose bd_c is 0 are marked F in cSign. These are the negative ones.
            EXPECT_EQ(v("cSign").toString(), v("lineBlue").toInt() == 0 ? "F" : "");
            EXPECT_EQ(v("cexch_name").toString(), c.currency.isEmpty() ? "人民币" : c.currency);
        }
        const RecordSet head = conn->query("SELECT cAdmin, dCheckDate FROM CM_Balance WHERE cBalanceID = ?", {c.number});
        EXPECT_EQ(head.at(0, "cAdmin").toString(), "张会计");
        // The audit date is 2024-03-15, the login date, although the settlement is dated
        // 2024-03-10. The auditor is the user of the session.
        EXPECT_EQ(head.at(0, "dCheckDate").toDate(), QDate(2024, 3, 15));
        EXPECT_EQ(version(c.number), before + 1);
    }
    // The dollar line at the rate, the red line negative in both.
    const RecordSet lines = conn->query("SELECT iMoney, iNatMoney FROM CM_Balances WHERE cBalanceID = 'S3' ORDER BY iMoney");
    // Ordered by amount, the red line comes first: -1.00 x 7.1 = -7.10. The other line keeps its
    // given 71.20, although 10.00 x 7.1 would be 71.00.
    EXPECT_EQ(lines.at(0, "iNatMoney").toMoney(), *Money::parse("-7.10"));
    EXPECT_EQ(lines.at(1, "iNatMoney").toMoney(), *Money::parse("71.20"));
    const RecordSet rounded =
        conn->query("SELECT iMoney, iNatMoney FROM CM_Balances WHERE cBalanceID = 'S4' ORDER BY iMoney");
    // The line of 0.005 is rounded up to 0.01 in the foreign column, while its local 0.0049 goes
    // down to 0.00. The two columns are rounded separately.
    EXPECT_EQ(rounded.at(0, "iMoney").toMoney(), *Money::parse("0.01"));
    EXPECT_EQ(rounded.at(0, "iNatMoney").toMoney(), Money());
    EXPECT_EQ(rounded.at(1, "iMoney").toMoney(), *Money::parse("12.35"));
    EXPECT_EQ(rounded.at(1, "iNatMoney").toMoney(), *Money::parse("12.35"));
    // The open amounts in AR_cancel1 and the posted amounts have to agree exactly. Rounding in
    // just one of the two places would leave a remainder that can't be settled.
    EXPECT_EQ(conn->scalar("SELECT SUM(iRAmount) FROM AR_cancel1 WHERE cVouchID = 'S4'").toString(),
              conn->scalar("SELECT SUM(iDAmount) FROM Ap_Detail WHERE cVouchID = 'S4'").toString());
}

TEST_F(ContractBalanceTest, AuditRefusalsLeaveEverythingAsItWas)
{
    // One settlement for each reason to refuse: D1 is daily and in order, D2 is dated in 2025, Q1
    // is an opening one, A1 is already audited and P1 belongs to payables.
    add("AR", "D1", {{"100.00"}});
    add("AR", "D2", {{"100.00"}}, {}, 1, false, QDate(2025, 1, 10));
    add("AR", "Q1", {{"80.00"}}, {}, 1, true);
    add("AR", "A1", {{"50.00"}});
    ASSERT_TRUE(audit("AR", "A1").ok);
    add("AP", "P1", {{"60.00"}});
    struct Case {
        const char* name;
        QString number;
        std::optional<qint64> version;
        int lastClosed;
        QString reason;
    };
    // The first five are refused with an empty reason and just the last two with a text, so a
    // caller has to look at ok and can't rely on a reason being there.
    const QList<Case> cases{
        {"gone", "NONE", std::nullopt, 0, ""},
        {"stale", "D1", 99, 0, ""},
        {"audited", "A1", std::nullopt, 0, ""},
        {"opening", "Q1", std::nullopt, 0, ""},
        {"other side's", "P1", std::nullopt, 0, ""},
        {"month closed", "D1", std::nullopt, 3, "3月份已结账，请修改选项中的[单据审核日期依据]。"},
        {"next year", "D2", std::nullopt, 0, "下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, as a month closed by one would otherwise refuse the next.
        setLastClosed(c.lastClosed);
        const QString before = snapshot();
        const DocAnswer a = audit("AR", c.number, c.version);
        EXPECT_FALSE(a.ok);
        EXPECT_EQ(a.reason, c.reason);
        EXPECT_EQ(snapshot(), before);
    }
    // Posting on the login date: the closed month of the settlement's date no longer matters.
    setLastClosed(2);
    // With this setting at 1 the rows are posted on the login date. D1 is dated 2024-03-10, but
    // its row gets 2024-04-02 and period 4.
    setRegDateRefer(1);
    setLoginDate(QDate(2024, 4, 2));
    EXPECT_TRUE(audit("AR", "D1").ok);
    EXPECT_EQ(ownRows("D1").at(0, "iPeriod").toInt(), 4);
    EXPECT_EQ(ownRows("D1").at(0, "dRegDate").toDate(), QDate(2024, 4, 2));
}

TEST_F(ContractBalanceTest, CancelAuditUndoesTheAuditOrSaysWhyNot)
{
    add("AP", "C1", {{"120.00"}, {"-20.00"}});
    // Kept from before the audit, to compare with at the very end, when the audit has been undone.
    const QString unaudited = snapshot();
    const qint64 v0 = version("C1");
    EXPECT_EQ(cancel("AP", "C1").reason, kNotAudited);
    ASSERT_TRUE(audit("AP", "C1").ok);

    // Refused: stale, a voucher, a movement on a line, the month closed.
    EXPECT_EQ(cancel("AP", "C1", false, v0).reason, "");
    // The audit raised the version to v0 + 1, so v0 is stale by now. The refusal has no text,
    // which is why ok is tested as well as the reason.
    EXPECT_FALSE(cancel("AP", "C1", false, v0).ok);
    EXPECT_FALSE(cancel("AP", "C1", true).ok) << "a daily settlement is no opening one";
    // Each obstacle is put in place alone and cleared before the next, so that the reason given
    // can have only one cause.
    conn->exec("UPDATE CM_Balance SET cPZID = 'PZ-1' WHERE cBalanceID = 'C1'");
    EXPECT_EQ(cancel("AP", "C1").reason, kVouchered);
    conn->exec("UPDATE CM_Balance SET cPZID = NULL WHERE cBalanceID = 'C1'");
    move("C1", 1, "5.00", "5.00");
    EXPECT_EQ(cancel("AP", "C1").reason, kProcessedFurther);
    conn->exec("DELETE FROM arap_ContractMove");
    // The rows were posted in period 3, so closing March blocks their removal.
    setLastClosed(3);
    EXPECT_EQ(cancel("AP", "C1").reason, kPostingMonthClosed);
    setLastClosed(0);
    // After all these refusals both posted rows are still there, and no lock has been left behind.
    EXPECT_EQ(ownRows("C1").recordCount(), 2);
    EXPECT_EQ(lockBook->held(), 0);

    // Done: the database as before the audit, but for the version (raised
    // by the audit and by the cancel audit, I11).
    const qint64 audited = version("C1");
    // This time the current version is passed, and the cancel audit raises it once more. The
    // version never goes back, so a card loaded earlier stays recognisable as stale.
    const DocAnswer a = cancel("AP", "C1", false, audited);
    ASSERT_TRUE(a.ok) << a.reason;
    EXPECT_EQ(version("C1"), audited + 1);
    // Only the version may differ after the round trip. It is put back by hand so that the rest
    // can be compared as a whole.
    conn->exec("UPDATE CM_Balance SET Modifytamp = ? WHERE cBalanceID = 'C1'", {v0});
    EXPECT_EQ(snapshot(), unaudited);
}

TEST_F(ContractBalanceTest, LineViewOpenAmountsFollowMovements)
{
    // Both lines are in dollars, with 710.00 and -71.00 local. The red one gets no movement and
    // serves as the control.
    add("AR", "V1", {{"100.00", "710.00"}, {"-10.00", "-71.00"}}, "美元", 7.1);
    ASSERT_TRUE(audit("AR", "V1").ok);
    // Two movements on the larger line have to add up: 710.00 - 200.00 - 10.00 = 500.00 local, and
    // 100.00 - 20.00 - 1.00 = 79.00 foreign.
    move("V1", 0, "200.00", "20.00");
    move("V1", 0, "10.00", "1.00");
    const RecordSet v = conn->query("SELECT v.iAmount, v.iAmount_f, v.iRAmount, v.iRAmount_f, v.cCheckMan, v.cContractName, "
                                    "v.cContractTypeName, v.cDwName FROM AR_V_Balance v "
                                    "JOIN CM_Balances l ON l.balancesguid = v.BalancesGUID ORDER BY l.balancesguid");
    ASSERT_EQ(v.recordCount(), 2);
    // The rows come ordered by guid, which says nothing about the amounts, so the loop tells the
    // two lines apart by their sign.
    for (int r = 0; r < 2; ++r) {
        const Money amount = v.at(r, "iAmount").toMoney();
        // Lines keep their sign; the moved one lost what was settled.
        if (amount > Money()) {
            EXPECT_EQ(v.at(r, "iRAmount").toMoney(), *Money::parse("500.00"));
            EXPECT_EQ(v.at(r, "iRAmount_f").toMoney(), *Money::parse("79.00"));
        } else {
            EXPECT_EQ(v.at(r, "iRAmount").toMoney(), amount);
        }
        EXPECT_EQ(v.at(r, "cCheckMan").toString(), "张会计");
        EXPECT_EQ(v.at(r, "cContractName").toString(), "整机合同");
        EXPECT_EQ(v.at(r, "cContractTypeName").toString(), "销售");
        EXPECT_EQ(v.at(r, "cDwName").toString(), "华东机电有限公司");
    }
    // I3: the ledger's own rows of a line minus its movements = its open amount.
    const RecordSet ledger = conn->query(
        "SELECT d.BalancesGUID, d.iDAmount - COALESCE((SELECT SUM(m.decrmb) FROM arap_ContractMove m "
        "WHERE m.balancesguid = d.BalancesGUID), 0) AS rest, v.iRAmount FROM Ap_Detail d "
        "JOIN AR_V_Balance v ON v.BalancesGUID = d.BalancesGUID WHERE d.cCancelNo = 'JZ60V1'");
    ASSERT_EQ(ledger.recordCount(), 2);
    // The line without movements counts too: COALESCE makes its missing sum 0, where NULL would
    // otherwise wipe out the whole difference.
    for (int r = 0; r < 2; ++r) EXPECT_EQ(ledger.at(r, "rest").toMoney(), ledger.at(r, "iRAmount").toMoney());
    // The list sums its lines.
    const RecordSet list = conn->query("SELECT iAmount, iRAmount, bplus FROM AR_BalanceList WHERE cVouchID = 'V1'");
    // 710.00 - 71.00 = 639.00 in all, and 500.00 - 71.00 = 429.00 still open. The settlement
    // counts as positive although one of its lines is red.
    EXPECT_EQ(list.at(0, "iAmount").toMoney(), *Money::parse("639.00"));
    EXPECT_EQ(list.at(0, "iRAmount").toMoney(), *Money::parse("429.00"));
    EXPECT_EQ(list.at(0, "bplus").toInt(), 1);
}

TEST_F(ContractBalanceTest, OpeningImportAndRemoval)
{
    add("AR", "Q1", {{"400.00"}, {"100.00"}}, {}, 1, true);
    add("AR", "Q2", {{"90.00"}}, {}, 1, true);
    add("AR", "D1", {{"90.00"}});
    // The movement is there before the import, so the opening amount of this settlement is already
    // partly settled when it is taken over.
    move("Q1", 0, "150.00", "150.00");

    EXPECT_FALSE(import("AR", "D1").ok) << "a daily settlement is audited, not imported";
    ASSERT_TRUE(import("AR", "Q1").ok);
    EXPECT_FALSE(import("AR", "Q1").ok) << "imported once";
    const RecordSet rows = ownRows("Q1");
    ASSERT_EQ(rows.recordCount(), 2);
    Money total;
    for (int r = 0; r < 2; ++r) {
        // Opening rows go to period 0 and keep the settlement's own date, unlike an audit, which
        // posts in the month.
        EXPECT_EQ(rows.at(r, "iPeriod").toInt(), 0);
        EXPECT_EQ(rows.at(r, "dRegDate").toDate(), QDate(2023, 12, 20));
        total += rows.at(r, "iDAmount").toMoney();
    }
    // 400.00 - 150.00 = 250.00 for the moved line, plus 100.00 for the other, makes 350.00.
    EXPECT_EQ(total, *Money::parse("350.00")) << "the open amounts, not the line amounts";

    // A movement on a line keeps the opening settlement.
    EXPECT_EQ(cancel("AR", "Q1", true).reason, kProcessedFurther);
    // The refused removal has to leave both imported rows in place.
    EXPECT_EQ(ownRows("Q1").recordCount(), 2);

    // Import and removal of another: refusals, then a round trip.
    const QString before = snapshot();
    // The snapshot already contains the imported Q1. The round trip of Q2 must bring back this
    // state without touching the rows of the other settlement.
    const qint64 v0 = version("Q2");
    // A closed first month locks the opening balances, for the import here and for the removal
    // below. It is opened again in between so that the import can go through.
    setLastClosed(1);
    EXPECT_EQ(import("AR", "Q2").reason, kOpeningClosed);
    setLastClosed(0);
    ASSERT_TRUE(import("AR", "Q2").ok);
    EXPECT_FALSE(cancel("AR", "Q2", false).ok) << "an opening settlement is no daily one";
    setLastClosed(1);
    EXPECT_EQ(cancel("AR", "Q2", true).reason, kOpeningClosed);
    setLastClosed(0);
    // With the start date moved a year back, the opening balance counts as carried over from the
    // year before and can't be removed here. The date is restored so that the removal below can
    // succeed.
    SetSystemStartDate(*conn, "AR", QDate(2023, 1, 1));
    EXPECT_EQ(cancel("AR", "Q2", true).reason, kBalanceCarriedOver);
    SetSystemStartDate(*conn, "AR", QDate(2024, 1, 1));
    EXPECT_EQ(ownRows("Q2").recordCount(), 1);

    const DocAnswer a = cancel("AR", "Q2", true);
    ASSERT_TRUE(a.ok) << a.reason;
    EXPECT_EQ(ownRows("Q2").recordCount(), 0);
    // The import had filled in the auditor. The removal sets the column to NULL again, not to
    // empty text, so the settlement could be imported once more.
    EXPECT_TRUE(conn->scalar("SELECT cAdmin FROM CM_Balance WHERE cBalanceID = 'Q2'").isNull());
    // As after a cancelled audit, the version is the one value the round trip may change, so it is
    // reset before the comparison.
    conn->exec("UPDATE CM_Balance SET Modifytamp = ? WHERE cBalanceID = 'Q2'", {v0});
    EXPECT_EQ(snapshot(), before);
}

// A failure at any write of audit, cancel audit, import and removal
// leaves the database as it was and no lock held.
TEST_F(ContractBalanceTest, InjectedFailuresLeaveTheDatabaseAsBefore)
{
    // F1 has three lines and so several rows to write, which gives failures in the middle of the
    // work. F2 is an opening settlement, for the import and the removal.
    add("AR", "F1", {{"100.00"}, {"-30.00"}, {"45.00"}});
    add("AP", "F2", {{"70.00"}}, {}, 1, true);
    struct Op {
        const char* name;
        QString side;
        std::function<DocAnswer(ContractBalanceBO&)> run;
    };
    // The order is part of the test: each operation ends with a round that succeeds, and cancel
    // audit needs the audit just made as removal needs the import.
    const QList<Op> ops{
        {"audit", "AR", [](ContractBalanceBO& b) { QString r; return b.audit({"F1", false, {}}, r); }},
        {"cancel audit", "AR", [](ContractBalanceBO& b) { return b.cancelAudit({"F1", false, {}}); }},
        {"import", "AP", [](ContractBalanceBO& b) { return b.importOpening("F2"); }},
        {"removal", "AP", [](ContractBalanceBO& b) { return b.cancelAudit({"F2", true, {}}); }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        int failAt = 1;
        // Moves the failing write forward by one per round until the operation finishes. With four
        // writes, rounds 1 to 4 fail and round 5 is the one that goes through.
        for (;; ++failAt) {
            int writes = 0;
            Session s = session(op.side);
            // The hook throws in place of the chosen write. It counts only the writes of this
            // session, which is new in each round, so the snapshots don't count.
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            ContractBalanceBO b(s);
            const QString before = snapshot();
            bool failed = false;
            DocAnswer a;
            {
                // The inner block ends the transaction before the locks and the snapshot are
                // looked at. On a failure the commit is never reached.
                Transaction t(*conn);
                try {
                    a = op.run(b);
                    // The error leaves the service as an exception here, and the caller's
                    // transaction does the undoing. The service itself has to give up its lock on
                    // the way out.
                    if (a.ok) t.commit();
                } catch (const DbError&) {
                    failed = true;
                }
            }
            EXPECT_EQ(lockBook->held(), 0);
            if (!failed) {
                EXPECT_TRUE(a.ok) << a.reason;
                // In the round that succeeds the hook has seen exactly one write fewer than
                // failAt, so the earlier rounds have hit every write of the operation in turn.
                EXPECT_EQ(writes, failAt - 1);
                break;
            }
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_GT(failAt, 2) << "the operation writes more than once";
    }
}

TEST_F(ContractBalanceTest, ListQueryUnderFilterConditions)
{
    // L1 is a plain line, L2 is negative, dated in May and audited, and L3 is in dollars and dated
    // in June. L4 belongs to payables and must not appear in any result.
    add("AR", "L1", {{"100.00"}});
    add("AR", "L2", {{"-50.00"}}, {}, 1, false, QDate(2024, 5, 2));
    add("AR", "L3", {{"10.00", "71.00"}}, "美元", 7.1, false, QDate(2024, 6, 1));
    add("AP", "L4", {{"100.00"}});
    ASSERT_TRUE(audit("AR", "L2").ok);
    // The doubled apostrophe is SQL for a single one. No contract O'Neil exists in the contract
    // table, so L3 also loses its contract type and drops out of the filter for type 01.
    conn->exec("UPDATE CM_Balance SET strContractID = 'O''Neil' WHERE cBalanceID = 'L3'");
    struct Case {
        const char* name;
        std::function<void(ListCondition&)> build;
        QStringList expected;
    };
    // Without these two flags a condition finds audited and unaudited settlements alike, as most
    // cases below do.
    const auto audits = [](ListCondition& c, bool checked, bool unchecked) {
        c.addFlag("bChecked", checked).addFlag("bNoChecked", unchecked);
    };
    // Limits are included: from 71 finds L3 with its 71.00 local, and up to 10 finds L3 with its
    // 10.00 foreign. Amounts are compared with their sign, so L2 with -50.00 also lies under 10.
    // The range L2 to L9 may end at a number that doesn't exist.
    const QList<Case> cases{
        {"empty ranges, unaudited", [&](ListCondition& c) {
             c.addRange("cDwCode", "", "").addRange("dVouchDate", "2024-01-01", "").addRange("iAmount_f", "", "")
                 .addRange("iAmount", "", "").addRange("cContractID", "", "").addRange("cVouchID", "", "");
             audits(c, false, true);
         }, {"L1", "L3"}},
        {"both states", [&](ListCondition& c) { audits(c, true, true); }, {"L1", "L2", "L3"}},
        {"audited by", [&](ListCondition& c) { audits(c, true, false); c.addValue("cCheckMan", "张会计"); }, {"L2"}},
        {"red only", [&](ListCondition& c) { c.addValue("bplus", "0"); }, {"L2"}},
        {"blue only", [&](ListCondition& c) { c.addValue("bplus", "1"); }, {"L1", "L3"}},
        {"date range", [&](ListCondition& c) { c.addRange("dVouchDate", "2024-05-01", "2024-05-31"); }, {"L2"}},
        {"local amount from", [&](ListCondition& c) { c.addRange("iAmount", "71", ""); }, {"L1", "L3"}},
        {"foreign amount to", [&](ListCondition& c) { c.addRange("iAmount_f", "", "10"); }, {"L2", "L3"}},
        {"currency", [&](ListCondition& c) { c.addValue("cExch_Name", "美元"); }, {"L3"}},
        {"contract type", [&](ListCondition& c) { c.addValue("cContractType", "01"); }, {"L1", "L2"}},
        {"contract with apostrophe", [&](ListCondition& c) { c.addRange("cContractID", "O'Neil", "O'Neil"); }, {"L3"}},
        {"number range", [&](ListCondition& c) { c.addRange("cVouchID", "L2", "L9"); }, {"L2", "L3"}},
        {"maker", [&](ListCondition& c) { c.addValue("cOperator", "合同管理员"); }, {"L1", "L2", "L3"}},
        {"department", [&](ListCondition& c) { c.addValue("cDeptCode", "02"); }, {}},
        {"partner", [&](ListCondition& c) { c.addRange("cDwCode", "C002", "C009"); }, {}},
    };
    ContractBalanceBO b = bo("AR");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListCondition cond;
        cond.setAttribute("type", "1");
        c.build(cond);
        // The result is compared as it comes, without sorting, so the order of the list is tested
        // along with the selection.
        EXPECT_EQ(test::Column(b.list(cond), "cVouchID"), c.expected);
    }
    // Sorted by the list's order elements; an unknown element is refused.
    ListCondition sorted;
    sorted.addOrder("iAmount", "desc");
    // Descending by local amount: 100.00, then 71.00, then -50.00 with its sign.
    EXPECT_EQ(test::Column(b.list(sorted), "cVouchID"), (QStringList{"L1", "L3", "L2"}));
    ListCondition bad;
    bad.addValue("cNoSuch", "1");
    EXPECT_THROW(b.list(bad), Error);
    // Rights: the service's own condition narrows the rows.
    EXPECT_EQ(test::Column(b.list(ListCondition(), "cDwCode = 'nobody'"), "cVouchID"), QStringList{});

    // A settlement read by its number: none outside the user's partners,
    // every one for the supervisor.
    const QString partnerOf = test::Column(bo("AR").headRows("L2"), "cDwCode").value(0);
    // An empty partner would make the restriction further down meaningless, so the test stops here
    // in that case.
    ASSERT_FALSE(partnerOf.isEmpty());
    rights = std::make_shared<test::TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {"nobody"};
    // Made after the restriction was set. Head and lines are refused separately, since either can
    // be read alone by the number.
    ContractBalanceBO limited = bo("AR");
    EXPECT_TRUE(limited.headRows("L2").isEmpty());
    EXPECT_TRUE(limited.bodyRows("L2").isEmpty());
    // The same rights object now lists the settlement's partner, and a newly made service finds
    // the settlement again. So the partner alone had hidden it.
    rights->readPartners = {partnerOf};
    EXPECT_EQ(test::Column(bo("AR").headRows("L2"), "cBalanceID").value(0), "L2");
    EXPECT_FALSE(bo("AR").bodyRows("L2").isEmpty());
    // With no rights object in the session nothing is restricted, which is how the supervisor
    // reads.
    rights.reset();
    EXPECT_FALSE(bo("AR").headRows("L2").isEmpty());
}

TEST_F(ContractBalanceTest, ConditionTextsReadAsRequests)
{
    // The number is trimmed, bFirst becomes the opening flag and Zorvts the expected version.
    const auto r = BalanceRequest::fromCondition("<condition type='0' cVouchID=' S1 ' bFirst='True' Zorvts='7'/>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->number, "S1");
    EXPECT_TRUE(r->opening);
    EXPECT_EQ(r->version, 7);
    const auto batch = BalanceRequest::fromCondition("<condition type='0' cVouchID='S2'/>");
    ASSERT_TRUE(batch);
    EXPECT_FALSE(batch->opening);
    EXPECT_FALSE(batch->version) << "a batch sends no version";
    // A request written out as a condition must read back to the same number.
    EXPECT_EQ(BalanceRequest::fromCondition(batch->toCondition())->number, "S2");
    // Without a number there is no request at all. The same goes for text that isn't XML, which
    // gives an empty result and no exception.
    EXPECT_FALSE(BalanceRequest::fromCondition("<condition type='0'/>"));
    EXPECT_FALSE(BalanceRequest::fromCondition("not xml"));

    // The public-service form: the reply or the reason in the message.
    add("AR", "S1", {{"10.00"}});
    // Starts as x so that an empty message shows it was overwritten, both by a refusal without a
    // reason and by a success.
    QString message = "x";
    {
        Transaction t(*conn);
        ContractBalanceBO b = bo("AR");
        // Version 99 is stale and refused. The same transaction then carries on with a valid
        // audit, so a refusal doesn't spoil it for the calls that follow.
        EXPECT_FALSE(b.Audit("<condition type='0' cVouchID='S1' bFirst='0' Zorvts='99'/>", message));
        EXPECT_EQ(message, "");
        EXPECT_TRUE(b.Audit("<condition type='0' cVouchID='S1' bFirst='0'/>", message));
        EXPECT_EQ(message, "");
        // The third call finds the settlement already audited by the second, although nothing has
        // been committed yet.
        EXPECT_FALSE(b.Audit("<condition type='0' cVouchID='S1'/>", message));
        t.commit();
    }
    Transaction t(*conn);
    // bFirst is given as 1 here, which asks for the removal of an opening settlement, so the daily
    // S1 is refused. Without the attribute the next call takes back the audit.
    EXPECT_FALSE(bo("AR").CancelAudit("<condition type='0' cVouchID='S1' bFirst='1'/>", message));
    EXPECT_TRUE(bo("AR").CancelAudit("<condition type='0' cVouchID='S1'/>", message)) << message;
}

}  // namespace
