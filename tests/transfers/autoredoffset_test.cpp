// The automatic red-letter offset: per partner the lesser balance spent by
// due date on both sides, the report rows, the lock refusal, a failing
// partner between posted ones, the voucher requests by the option, the
// receipts-and-payments direction, foreign rounding on the first record;
// the invariants after the run and every offset undone to the state before.
#include "../posting/ProcessingKit.h"
#include "../posting/UndoKit.h"

#include "platform/db/Error.h"
#include "platform/suite/SysInfo.h"
#include "posting/UndoEngine.h"
#include "transfers/RedAutoOffset.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"

#include <functional>

using namespace arap;
using namespace arap::test;

namespace {

// Record locks another user holds for some partners.
class HeldLocks : public DocLocks {
public:
    QStringList held;
    QStringList taken;
    bool lock(const QString&, const QString&, const QString&, const QString&, const QString& key) override
    {
        if (held.contains(key)) return false;
        taken << key;
        return true;
    }
    bool unlock(const QString&, const QString& key) override
    {
        taken.removeAll(key);
        return true;
    }
};

class AutoRedOffsetTest : public ProcessingFixture {
protected:
    AutoRedOffsetTest()
    {
        conn->insertRow("Customer", {{"cCusCode", "C003"}, {"cCusName", "西南电力"}, {"cCusAbbName", "西南"}});
    }

    RedAutoConditions conditions(const Session& s, int direction = 0, const QString& currency = QStringLiteral("人民币"),
                                 double rate = 1) const
    {
        RedConditionTerms t;
        t.automatic = true;
        t.date = day(6, 30);
        t.currency = currency;
        t.direction = direction;
        const RedConditionPair pair = BuildRedConditions(s, t);
        RedAutoConditions c;
        c.red = pair.red;
        c.blue = pair.blue;
        c.currency = currency;
        c.rate = rate;
        c.date = day(6, 20);
        c.direction = direction;
        return c;
    }

    // An AR document of a partner: red on the credit, blue on the debit.
    QString doc(const QString& partner, const char* amount, bool red, const QDate& date = day(3, 10),
                const QString& currency = QString(), int rate = 1)
    {
        return otherDoc(Side::AR, "R0", partner, amount, !red, date, currency, rate);
    }

    // The offset's foreign amount on a document, as the red or blue side
    // sees it (positive).
    Money offsetOn(const QString& no, const QString& number, bool red)
    {
        const QString sum = red ? QStringLiteral("iDAmount_f - iCAmount_f") : QStringLiteral("iCAmount_f - iDAmount_f");
        return Money::fromVariant(conn->scalar(QStringLiteral("SELECT CAST(SUM(%1) AS BIGINT) FROM Ap_Detail WHERE "
                                                              "cProcStyle = '9N' AND cCancelNo = ? AND cCoVouchID = ?")
                                                   .arg(sum),
                                               {no, number}));
    }
    Money localOn(const QString& no, const QString& number)
    {
        return Money::fromVariant(conn->scalar("SELECT CAST(SUM(iDAmount - iCAmount) AS BIGINT) FROM Ap_Detail WHERE "
                                               "cProcStyle = '9N' AND cCancelNo = ? AND cCoVouchID = ?",
                                               {no, number}));
    }

    QString state() const
    {
        return TableState(*conn, {"SELECT * FROM Ap_Detail ORDER BY Auto_ID", "SELECT * FROM Ap_Vouch ORDER BY Auto_ID",
                                  "SELECT * FROM Ap_CloseBill ORDER BY iID", "SELECT * FROM Ap_CloseBills ORDER BY ID"});
    }

    // Every posted offset undone, newest first.
    void undo(const Session& s, const RedAutoResult& r)
    {
        for (auto it = r.rows.rbegin(); it != r.rows.rend(); ++it) {
            if (!it->posted) continue;
            const UndoAnswer a = CancelProc(s, "9N", it->number);
            ASSERT_TRUE(a.ok) << a.text;
        }
    }

    static QStringList report(const RedAutoResult& r)
    {
        QStringList out;
        for (const RedAutoRow& row : r.rows) out << row.code + "|" + row.name + "|" + row.text;
        return out;
    }
};

// Part of a partner's documents by due date, as the table's cases give
// them: the offset is the lesser sum, each side spent from the document due
// first; the report row carries the amount; undone, all is as before.
TEST_F(AutoRedOffsetTest, TheLesserSumSpentByDueDate)
{
    struct Doc {
        const char* amount;
        bool red;
        int dueDay;  // in April
        const char* taken;  // what the offset takes of it
    };
    struct Case {
        const char* name;
        std::vector<Doc> docs;
        const char* report;
    };
    const Case cases[] = {
        {"one red of 300 against blue 400 and 800", {{"300", true, 1, "300"}, {"400", false, 2, "300"}, {"800", false, 3, "0"}},
         "300.00"},
        {"red 200, 400 and one gone below 0 against blue 450",
         {{"200", true, 1, "200"}, {"400", true, 2, "250"}, {"50", true, 3, "0"}, {"450", false, 4, "450"}},
         "450.00"},
        {"blue spread over three, the last in part",
         {{"1234.56", true, 9, "1234.56"}, {"1000", false, 2, "1000"}, {"200", false, 5, "200"}, {"100", false, 7, "34.56"}},
         "1,234.56"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->exec("DELETE FROM Ap_Detail");
        conn->exec("DELETE FROM Ap_Vouchs");
        conn->exec("DELETE FROM Ap_Vouch");
        std::vector<QString> numbers;
        // Entered in reverse, so that only the due date orders them.
        for (auto it = c.docs.rbegin(); it != c.docs.rend(); ++it)
            numbers.insert(numbers.begin(), doc("C001", it->amount, it->red, day(4, it->dueDay)));
        if (QString::fromUtf8(c.name).startsWith(QStringLiteral("red 200"))) {
            // The third red document settled beyond itself: a balance of -100.
            conn->exec("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cDwCode, dVouchDate, "
                       "iDAmount, iDAmount_f, cSign, iFlag, cProcStyle, cCancelNo) VALUES ('AR', 'R0', ?, 'R0', ?, 'C001', "
                       "'2025-04-03', ?, ?, 'F', 0, 'XX', 'XX1')",
                       {numbers[2], numbers[2], money("150").toVariant(), money("150").toVariant()});
            conn->exec("UPDATE Ap_Vouch SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ? WHERE cVouchID = ?",
                       {money("150").toVariant(), money("150").toVariant(), numbers[2]});
        }
        const Session s = session(Side::AR);
        const QString before = state();
        const RedAutoResult r = AutoRedOffset(s, conditions(s));
        ASSERT_EQ(r.rows.size(), 1u) << report(r).join(';');
        EXPECT_EQ(report(r), QStringList{"C001|华东|" + QLatin1String(c.report)});
        ASSERT_TRUE(r.rows[0].posted);
        for (size_t i = 0; i < c.docs.size(); ++i)
            EXPECT_EQ(offsetOn(r.rows[0].number, numbers[i], c.docs[i].red), money(c.docs[i].taken)) << i;
        EXPECT_EQ(broken(), QString());
        undo(s, r);
        EXPECT_EQ(state(), before);
    }
}

// Three customers: one locked elsewhere, one whose posting fails; the
// others posted in code order, each in its own
// transaction, the progress told before each; the option asks one voucher
// request per posted partner, all of batch "1".
TEST_F(AutoRedOffsetTest, PartnersReportedOneByOne)
{
    const QString r1 = doc("C001", "100", true);
    doc("C001", "70", false);
    doc("C002", "40", true);
    doc("C002", "90", false);
    doc("C003", "55", true);
    doc("C003", "55", false);

    struct Case {
        const char* name;
        QStringList held;      // locked by another user
        QString failing;       // whose posting fails
        bool vouchers;         // RedStrikeNeedZd
        QStringList report;
        int requests;
    };
    const Case cases[] = {
        {"all posted, vouchers off", {}, QString(), false, {"C001|华东|70.00", "C002|北方|40.00", "C003|西南|55.00"}, 0},
        {"all posted, vouchers on", {}, QString(), true, {"C001|华东|70.00", "C002|北方|40.00", "C003|西南|55.00"}, 3},
        {"the first locked elsewhere", {"C001"}, QString(), true,
         {"C001|华东|被其他用户锁定", "C002|北方|40.00", "C003|西南|55.00"}, 2},
        {"the middle one fails", {}, "C002", true, {"C001|华东|70.00", "C002|北方|injected", "C003|西南|55.00"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s = session(Side::AR);
        auto locks = std::make_shared<HeldLocks>();
        locks->held = c.held;
        s.locks = locks;
        auto info = std::make_shared<SysInfo>();
        info->setSysID("AR");
        info->setOption("RedStrikeNeedZd", c.vouchers ? "True" : "False");
        s.sysInfo = info;
        QString current;
        QStringList labels;
        s.beforeWrite = [&](const QString&) {
            if (!c.failing.isEmpty() && current == c.failing) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
        };
        const QString before = state();
        const RedAutoResult r = AutoRedOffset(s, conditions(s), [&](int done, int total, const QString& label) {
            labels << QStringLiteral("%1/%2 %3").arg(done).arg(total).arg(label);
            current = label.mid(6, 4);
        });
        EXPECT_EQ(report(r), c.report);
        EXPECT_EQ(labels, (QStringList{"1/3 正在处理客户C001华东", "2/3 正在处理客户C002北方", "3/3 正在处理客户C003西南"}));
        EXPECT_TRUE(locks->taken.isEmpty()) << "the last lock released";
        ASSERT_EQ(r.vouchers->count(), c.requests);
        QStringList numbers;
        for (const RedAutoRow& row : r.rows)
            if (row.posted) numbers << row.number;
        for (int i = 1; i <= r.vouchers->count(); ++i) {
            const clsZD& zd = *r.vouchers->item(i);
            EXPECT_EQ(zd.cPH, "1");
            EXPECT_EQ(zd.cProcStyle, "9N");
            EXPECT_EQ(zd.cCancelNo, numbers.value(i - 1));
        }
        EXPECT_EQ(r.rows.front().posted, c.held.isEmpty());
        if (c.held.isEmpty()) {
            EXPECT_EQ(offsetOn(r.rows.front().number, r1, true), money("70"));
        }
        EXPECT_EQ(broken(), QString());
        undo(s, r);
        EXPECT_EQ(state(), before);
    }
}

// Nothing to offset: no partner with both sides, no row. Direction 1 on
// receivables sets the payments' debit-minus-credit against the receipts.
TEST_F(AutoRedOffsetTest, NothingAndTheReceiptsAndPaymentsDirection)
{
    doc("C001", "100", true);
    doc("C002", "50", false);
    const Session s = session(Side::AR);
    const RedAutoResult none = AutoRedOffset(s, conditions(s));
    EXPECT_TRUE(none.nothing);
    EXPECT_TRUE(none.rows.empty());

    const GeneratedBill pay = closeBill(Side::AR, "49", "C001", {{0, "40"}});
    const GeneratedBill rec = closeBill(Side::AR, "48", "C001", {{0, "65"}});
    const QString before = state();
    const RedAutoResult r = AutoRedOffset(s, conditions(s, 1));
    ASSERT_EQ(report(r), QStringList{"C001|华东|40.00"});
    EXPECT_EQ(lineOpen(pay.firstLineId), Money());
    EXPECT_EQ(lineOpen(rec.firstLineId), money("25"));
    EXPECT_EQ(broken(), QString());
    EXPECT_TRUE(AutoRedOffset(s, conditions(s)).nothing) << "the documents' direction sees no receipt";
    undo(s, r);
    EXPECT_EQ(state(), before);
}

// In a foreign currency each record's local amount is its own conversion
// at the offset's rate; the first red and the first blue record take what
// their side's records miss of the conversion of the offset.
TEST_F(AutoRedOffsetTest, ForeignRoundingOnTheFirstRecord)
{
    const QString usd = QStringLiteral("美元");
    const QString r1 = doc("C001", "1.01", true, day(4, 1), usd, 7);
    const QString r2 = doc("C001", "1.01", true, day(4, 2), usd, 7);
    const QString b1 = doc("C001", "2.02", false, day(4, 3), usd, 7);
    const Session s = session(Side::AR);
    const QString before = state();
    const RedAutoResult r = AutoRedOffset(s, conditions(s, 0, usd, 6.5));
    ASSERT_EQ(report(r), QStringList{"C001|华东|2.02"});
    const QString no = r.rows[0].number;
    // 2.02 x 6.5 = 13.13; each 1.01 x 6.5 = 6.565 comes to 6.57.
    EXPECT_EQ(localOn(no, r1), money("6.56"));
    EXPECT_EQ(localOn(no, r2), money("6.57"));
    EXPECT_EQ(-localOn(no, b1), money("13.13"));
    EXPECT_EQ(broken(), QString());
    undo(s, r);
    EXPECT_EQ(state(), before);
}

}  // namespace
