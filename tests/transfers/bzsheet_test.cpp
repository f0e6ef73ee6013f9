// Moving documents between partners: how the open rows show (direction,
// sign, red), the entry rules of the amount column, the check per
// document, the merge request, and the move end to end with its undo.
#include "../posting/ProcessingKit.h"

#include "platform/db/Error.h"
#include "platform/suite/AccountYear.h"
#include "posting/MergePosting.h"
#include "posting/SystemLock.h"
#include "posting/UndoList.h"
#include "transfers/BzSheet.h"
#include "transfers/OpenVouchQuery.h"

using namespace arap;
using namespace arap::test;

namespace {

const QStringList kFields{"cVouchType", "cVouchID", "ID", "cInvCode", "cInvName", "BalancesGUID", "cTypeName",
                          "dVouchDate", "cContractID", "cContractName", "iAmount_f", "iRAmount_f", "cSign"};

// An open row as the views give it: type, number, line, amount, balance, sign.
QVariantList openRow(const char* type, const char* number, qint64 line, const char* amount, const char* balance,
                  const char* sign = "Z")
{
    return {type, number, line, "I001", "电机", QVariant(), QStringLiteral("类型%1").arg(type), "2025-03-10", "HT-1",
            "整机合同", money(amount).toVariant(), money(balance).toVariant(), sign};
}

BzSheet sheetOf(Side side, bool byLine, const QList<QVariantList>& rows)
{
    BzSheet s;
    s.load(RecordSet(kFields, rows), side, byLine);
    return s;
}

// Direction and sign: the side's own documents as stored; a red document,
// and a receipt or payment of the counter type, negated and red; the two
// total rows sum by direction.
TEST(BzSheetRows, DirectionSignAndTotals)
{
    struct Case {
        Side side;
        const char* type;
        const char* sign;
        const char* balance;  // as the view keeps it
        const char* dir;
        const char* shown;
        bool red;
    } cases[] = {
        {Side::AR, "R0", "Z", "100", "借", "100.00", false}, {Side::AR, "R0", "F", "30", "借", "-30.00", true},
        {Side::AR, "26", "F", "-30", "借", "-30.00", true},  {Side::AR, "48", "", "50", "贷", "50.00", false},
        {Side::AR, "49", "", "25", "贷", "-25.00", true},    {Side::AP, "P0", "Z", "60", "贷", "60.00", false},
        {Side::AP, "49", "", "50", "借", "50.00", false},    {Side::AP, "48", "", "20", "借", "-20.00", true},
    };
    for (const Case& c : cases) {
        const BzSheet s = sheetOf(c.side, false, {openRow(c.type, "1", 0, c.balance, c.balance, c.sign)});
        ASSERT_EQ(s.rows.size(), 3u);
        const BzRow& r = s.rows[0];
        EXPECT_EQ(r.direction, QString::fromUtf8(c.dir)) << c.type;
        EXPECT_EQ(r.balance.toString(2), c.shown) << c.type;
        EXPECT_EQ(r.amount.toString(2), c.shown) << c.type;
        EXPECT_EQ(r.red, c.red) << c.type;
        const BzRow& total = r.direction == kBzDebit ? s.rows[1] : s.rows[2];
        EXPECT_EQ(total.balance.toString(2), c.shown) << c.type;
    }
    const BzSheet s = sheetOf(Side::AR, false, {openRow("R0", "1", 0, "100", "100"), openRow("48", "2", 7, "50", "50")});
    EXPECT_EQ(s.rows[2].typeName, kBzDebitTotal);
    EXPECT_EQ(s.rows[3].typeName, kBzCreditTotal);
    EXPECT_EQ(s.rows[1].subKey, "7") << "a receipt line keys its row at any level";
    EXPECT_EQ(s.rows[0].subKey, "") << "a document by document has no line key";
}

// Entering amounts: refusals with flag 16, zero empties, the totals follow;
// double-click takes or clears the balance; select all and clear all.
TEST(BzSheetRows, EnteringAmounts)
{
    BzSheet s = sheetOf(Side::AR, false, {openRow("R0", "1", 0, "100", "80"), openRow("R0", "2", 0, "30", "30", "F"),
                                          openRow("48", "3", 5, "50", "50")});
    struct Case {
        int row;
        const char* typed;
        const char* refusal;  // "" accepted
        const char* kept;     // the row's amount afterwards, "~" none
    } cases[] = {
        {0, "abc", "并账金额超出金额范围！", "~"}, {0, "-10", "并账金额非法！", "~"},
        {0, "80.01", "并账金额不能大于余额！", "~"}, {0, "1,000", "并账金额不能大于余额！", "~"},
        {0, "60", "", "60.00"},                 {0, "0", "", "~"},
        {1, "10", "并账金额非法！", "~"},          {1, "-10", "", "-10.00"},
        {1, "-30.001", "", "-30.00"},           {2, "50", "", "50.00"},
    };
    for (const Case& c : cases) {
        const BzAnswer a = s.enter(c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(a.text, QString::fromUtf8(c.refusal)) << c.typed;
        if (!a.ok) EXPECT_EQ(a.flags, 16);
        const auto& m = s.rows[size_t(c.row)].move;
        EXPECT_EQ(m ? m->toString(2) : QString("~"), c.kept) << c.typed;
    }
    EXPECT_EQ(s.rows[3].move->toString(2), "-30.00") << "debit total";
    EXPECT_EQ(s.rows[4].move->toString(2), "50.00") << "credit total";
    EXPECT_FALSE(s.enter(3, "1").ok) << "a total row takes no amount";

    s.toggle(0);
    EXPECT_EQ(s.rows[0].move->toString(2), "80.00");
    s.toggle(0);
    EXPECT_FALSE(s.rows[0].move);
    s.selectAll();
    EXPECT_EQ(s.rows[3].move->toString(2), "50.00");
    EXPECT_EQ(s.rows[1].move->toString(2), "-30.00");
    s.clearAll();
    EXPECT_FALSE(s.rows[2].move);
    EXPECT_EQ(s.rows[4].move->toString(2), "0.00");
}

// The check per document at line level: lines of 100 and 50, and of 100
// and -20 (a document of 80).
TEST(BzSheetRows, DocumentCheckByLine)
{
    struct Case {
        const char* second;  // balance of the second line
        const char* a1;
        const char* a2;
        bool entered;  // the second entry accepted
        bool ok;
    } cases[] = {
        {"50", "100", "50", true, true},   {"50", "100", "40", true, true},  {"50", "", "60", false, true},
        {"-20", "100", "", true, false},   {"-20", "100", "-20", true, true}, {"-20", "60", "", true, true},
        {"-20", "", "-20", true, false},
    };
    for (const Case& c : cases) {
        BzSheet s = sheetOf(Side::AR, true, {openRow("26", "XS1", 11, "100", "100"), openRow("26", "XS1", 12, c.second, c.second)});
        if (*c.a1) EXPECT_TRUE(s.enter(0, c.a1).ok);
        if (*c.a2) EXPECT_EQ(s.enter(1, c.a2).ok, c.entered) << c.second << " " << c.a2;
        EXPECT_EQ(s.checkAmounts(), c.ok) << c.second << " " << c.a1 << "/" << c.a2;
    }
}

class BzMoveTest : public ProcessingFixture {
protected:
    BzSheet listed(const QString& partner, int mask)
    {
        BzSheet s;
        s.load(GetOpenVouchRst(session(), ReferFilter::equal("cDwCode", partner), "AR", mask), Side::AR,
               OpenVouchLevel(session(), "AR", 2) == kLevelByLine);
        return s;
    }
    int rowOf(const BzSheet& s, const QString& number, qint64 line = -1)
    {
        for (size_t i = 0; i < s.rows.size(); ++i)
            if (!s.rows[i].total && s.rows[i].vouchId == number && (line < 0 || s.rows[i].subKey == QString::number(line)))
                return int(i);
        return -1;
    }
    BzMoveArgs args(const char* target = "C002")
    {
        return BzMoveArgs{day(6, 20), QStringLiteral("C001"), QLatin1String(target), QStringLiteral("人民币"), QString()};
    }
    Money ledgerOpen(const QString& partner, const QString& number)
    {
        return Money::fromVariant(conn->scalar(
            "SELECT SUM(iDAmount) - SUM(iCAmount) FROM Ap_Detail WHERE cFlag = 'AR' AND cDwCode = ? AND cCoVouchID = ?",
            {partner, number}));
    }
};

// Audited documents of C001 moved to C002, one whole and one in part: a
// pair of rows per balance, the invariants hold, nothing else changes;
// the undo gives back the database as it was.
TEST_F(BzMoveTest, MovedWholeAndInPartThenUndone)
{
    logIn();
    const auto [xs, lines] = salesInvoice({300, 200});
    const QString r0 = otherDoc(Side::AR, "R0", "C001", "100", true);
    const QString before = snapshot();
    BzSheet s = listed("C001", 11);
    ASSERT_EQ(s.documentCount(), 2);
    s.toggle(rowOf(s, xs));
    ASSERT_TRUE(s.enter(rowOf(s, r0), "40").ok);
    const BzMoveResult r = s.move(session(), args());
    ASSERT_TRUE(r.tried) << r.answer.text;
    ASSERT_FALSE(r.number.isEmpty()) << r.reason;
    EXPECT_EQ(ledgerOpen("C002", xs), money("500"));
    EXPECT_EQ(ledgerOpen("C001", xs), money("0"));
    EXPECT_EQ(ledgerOpen("C002", r0), money("40"));
    EXPECT_EQ(ledgerOpen("C001", r0), money("60"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = 'BZ' AND cCancelNo = ?", {r.number}) % 2, 0);
    EXPECT_EQ(broken(), "");
    EXPECT_EQ(systemLockClaims(), 0);

    const UndoRunAnswer undone = UndoMarkedRow(session(), "BZ", r.number, "并账");
    EXPECT_EQ(undone.outcome, UndoRunAnswer::Undone) << undone.answer.text;
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(broken(), "");
}

// The open documents follow the ledger: a moved part is listed under the
// partner that holds it, the owner keeps the rest (or loses the row), by
// document and by line alike; a moved part can be moved on, and each undo
// gives the listing back.
TEST_F(BzMoveTest, MovedDocumentsListedUnderTheirHolder)
{
    logIn();
    conn->exec("INSERT INTO Customer (cCusCode, cCusName) VALUES ('C003', '南方机械')");
    const auto [xs, lines] = salesInvoice({300, 200});
    const QString r0 = otherDoc(Side::AR, "R0", "C001", "100", true);
    // Open amounts of a partner, "number" by document and "number/line" by line.
    const auto open = [&](const char* partner) {
        QMap<QString, QString> m;
        for (int level : {1, kLevelByLine}) {
            const RecordSet rs = GetOpenVouchRst(session(), ReferFilter::equal("cDwCode", partner), "AR", 11, level);
            for (int r = 0; r < rs.recordCount(); ++r) {
                QString key = rs.at(r, "cVouchID").toString();
                if (level == kLevelByLine && rs.at(r, "ID").toInt64() != 0) key += "/" + rs.at(r, "ID").toString();
                m[key] = rs.at(r, "iRAmount_f").toMoney().toString(2);
            }
        }
        return m;
    };
    const QString l1 = xs + "/" + QString::number(lines[0]), l2 = xs + "/" + QString::number(lines[1]);
    const auto before = std::make_tuple(open("C001"), open("C002"), open("C003"));
    ASSERT_EQ(open("C001"), (QMap<QString, QString>{{xs, "500.00"}, {l1, "300.00"}, {l2, "200.00"}, {r0, "100.00"}}));

    BzSheet s = listed("C001", 11);
    s.toggle(rowOf(s, xs));
    ASSERT_TRUE(s.enter(rowOf(s, r0), "40").ok);
    const BzMoveResult first = s.move(session(), args());
    ASSERT_FALSE(first.number.isEmpty()) << first.answer.text << first.reason;
    EXPECT_EQ(open("C001"), (QMap<QString, QString>{{r0, "60.00"}}));
    EXPECT_EQ(open("C002"), (QMap<QString, QString>{{xs, "500.00"}, {l1, "300.00"}, {l2, "200.00"}, {r0, "40.00"}}));
    // The rows under the new partner carry its name and the document's kind.
    const RecordSet held = GetOpenVouchRst(session(), ReferFilter::equal("cDwCode", "C002"), "AR", 1);
    ASSERT_EQ(held.recordCount(), 1);
    EXPECT_EQ(held.at(0, "cDwName").toString(), "北方重工");
    EXPECT_EQ(held.at(0, "cVouchType").toString(), "26");

    // Moved on from the new partner: part of the invoice to a third one.
    BzSheet t;
    t.load(GetOpenVouchRst(session(), ReferFilter::equal("cDwCode", "C002"), "AR", 11), Side::AR, false);
    ASSERT_TRUE(t.enter(rowOf(t, xs), "150").ok);
    BzMoveArgs on = args("C003");
    on.source = "C002";
    const BzMoveResult second = t.move(session(), on);
    ASSERT_FALSE(second.number.isEmpty()) << second.answer.text << second.reason;
    EXPECT_EQ(open("C002").value(xs), "350.00");
    EXPECT_EQ(open("C002").value(r0), "40.00");
    EXPECT_EQ(open("C003").value(xs), "150.00");
    EXPECT_EQ(open("C001").value(xs), "");
    EXPECT_EQ(broken(), "");

    // Undone in turn: the second, then the first.
    ASSERT_EQ(UndoMarkedRow(session(), "BZ", second.number, "并账").outcome, UndoRunAnswer::Undone);
    EXPECT_EQ(open("C002").value(xs), "500.00");
    EXPECT_TRUE(open("C003").isEmpty());
    ASSERT_EQ(UndoMarkedRow(session(), "BZ", first.number, "并账").outcome, UndoRunAnswer::Undone);
    EXPECT_EQ(std::make_tuple(open("C001"), open("C002"), open("C003")), before);
}

// The steps of "确定" before any posting, in order; a date typed after
// the list is held to the listing's rules; a refused merge gives its
// reason and leaves nothing posted.
TEST_F(BzMoveTest, RefusalsBeforeAndAtThePosting)
{
    logIn();
    const QString r0 = otherDoc(Side::AR, "R0", "C001", "100", true);
    BzSheet s = listed("C001", 11);
    SetSystemStartDate(*conn, "AR", QDate(2025, 2, 15));
    Session closed = session();
    closed.lastClosedPeriod = 2;
    const auto refusal = [&](const BzMoveArgs& a) { return s.move(closed, a).answer.text; };
    EXPECT_EQ(refusal(args()), "请您选择要并账的单据");
    ASSERT_TRUE(s.enter(0, "100").ok);
    EXPECT_EQ(refusal(args("")), "请您选择输入转入户");
    EXPECT_EQ(refusal(args("C001")), "转出户与转入户不能相同");
    EXPECT_EQ(refusal(args("C0'9")), "客户非法");
    BzMoveArgs usd = args();
    usd.currency = "美元";
    EXPECT_EQ(refusal(usd), "请输入合法汇率！");
    usd.rateText = "0";
    EXPECT_EQ(refusal(usd), "请输入合法汇率！");
    struct DateCase {
        QDate date;
        const char* text;
    } dates[] = {{QDate(2024, 12, 31), "转账日期应在本会计年内"},
                 {day(1, 20), "转账日期应大于等于系统启用日期2025-02-01"},
                 {day(2, 10), "转账日期所在月已结账，请重新输入日期"},
                 {day(7, 1), "转账日期应小于等于本会计日"}};
    for (const DateCase& d : dates) {
        BzMoveArgs a = args();
        a.date = d.date;
        const BzMoveResult r = s.move(closed, a);
        EXPECT_EQ(r.answer.text, d.text);
        EXPECT_EQ(r.answer.focus, "edtDate");
        EXPECT_FALSE(r.tried);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = 'BZ'"), 0);

    // The ledger no longer holds what the list showed: the merge fails whole.
    conn->exec("UPDATE Ap_Detail SET iDAmount = 50, iDAmount_f = 50 WHERE cCancelNo = ?", {"JZR0" + r0});
    const BzMoveResult r = s.move(session(), args());
    EXPECT_TRUE(r.tried);
    EXPECT_TRUE(r.number.isEmpty());
    EXPECT_EQ(r.reason, kMergeShort);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Ap_Detail WHERE cProcStyle = 'BZ'"), 0);
    EXPECT_EQ(systemLockClaims(), 0);
}

// Local amounts of a foreign move: each row its own conversion; the rate
// is 1 for the local currency.
TEST_F(BzMoveTest, LocalAmountsAreEachRowsOwn)
{
    BzSheet s = sheetOf(Side::AR, false, {openRow("R0", "1", 0, "0.05", "0.05"), openRow("R0", "2", 0, "0.05", "0.05")});
    s.selectAll();
    BzMoveArgs a = args();
    a.currency = "美元";
    const clsNewDJList usd = s.request(session(), a, 6.3);
    ASSERT_EQ(usd.count(), 2);
    EXPECT_EQ(usd.item(1)->iAmount.toString(2), "0.32");
    EXPECT_EQ(usd.item(2)->iAmount.toString(2), "0.32") << "0.63 of the total is not moved onto a row";
    EXPECT_EQ(usd.item(1)->cDwCode, "C001");
    EXPECT_EQ(usd.item(1)->dRegDate, day(6, 20));
}

}  // namespace
