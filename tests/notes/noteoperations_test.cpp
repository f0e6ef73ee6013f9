// The rules behind the note operation windows: the suggested interest,
// the settlement's balance and its tolerance, the date chain and the
// account checks in their order, and a failed posting's reason (kept
// only when the posting did not show it itself).
#include "../posting/ProcessingKit.h"

#include "notes/NoteOperations.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/suite/SysInfo.h"
#include "posting/NotePosting.h"
#include "support/ScriptedSink.h"

using namespace arap;
using namespace arap::test;

namespace {

class NoteOperationsTest : public ProcessingFixture {
protected:
    NoteOperationsTest()
    {
        for (const auto& [num, ar, ap] : std::initializer_list<std::tuple<const char*, const char*, const char*>>{
                 {"03", "6603", "6603"}, {"04", "6603", "6603"}, {"06", "1121", "2201"}, {"07", "1121", "2201"}})
            conn->exec("UPDATE Ap_InputCode SET cArCode = ?, cApCode = ? WHERE cNum = ?", {ar, ap, num});
        conn->insertRow("code", {{"ccode", "1001"}, {"ccode_name", "库存现金"}, {"cother", ""}, {"bend", 0}});
        conn->insertRow("code", {{"ccode", "100201"}, {"ccode_name", "美元户"}, {"cother", ""}, {"bend", 1},
                                 {"cexch_name", "美元"}});
    }

    qint64 note(const QString& number, const char* face, const QDate& sign)
    {
        conn->insertRow("Ap_Note", {{"cLink", "AR50" + number}, {"cVouchType", "50"}, {"cVouchID", number}, {"cFlag", "AR"},
                                    {"cDwCode", "C001"}, {"iAmount", money(face)}, {"iRAmount", money(face)},
                                    {"iRate", 3.6}, {"dSignDate", sign}, {"dReceiptDate", sign}});
        return conn->scalar("SELECT Auto_ID FROM Ap_Note WHERE cLink = ?", {"AR50" + number}).toLongLong();
    }
    void accrual(const QString& number, const QDate& date)
    {
        conn->insertRow("Ap_Note_Sub", {{"cLink", "AR50" + number}, {"cProcStyle", "9B"}, {"cFlag", "AR"}, {"dDate", date}});
    }
};

// Interest on the face at 360 days a year: from the sign date, then from
// the latest accrual; a date before the accrual falls back to the sign
// date, one before the sign date proposes nothing.
TEST_F(NoteOperationsTest, SuggestedInterest)
{
    const qint64 id = note("N1", "100000", QDate(2003, 1, 1));
    const Session s = session(Side::AR);
    const auto suggest = [&](const QDate& d) { return SuggestedNoteInterest(s, id, money("100000"), 3.6, QDate(2003, 1, 1), d); };
    EXPECT_EQ(suggest(QDate(2003, 4, 11)), money("1000"));
    accrual("N1", QDate(2003, 4, 11));
    accrual("N1", QDate(2003, 2, 1));
    EXPECT_EQ(suggest(QDate(2003, 7, 20)), money("1000")) << "100 days from the latest accrual";
    EXPECT_EQ(suggest(QDate(2003, 3, 2)), money("600")) << "before the accrual: 60 days from the sign date";
    EXPECT_EQ(suggest(QDate(2002, 12, 1)), Money());
    EXPECT_EQ(suggest(QDate(2003, 1, 1)), Money());
    // Another note's accruals count for nothing.
    const qint64 other = note("N2", "100000", QDate(2003, 1, 1));
    EXPECT_EQ(SuggestedNoteInterest(s, other, money("100000"), 3.6, QDate(2003, 1, 1), QDate(2003, 7, 20)), money("2000"));
    EXPECT_EQ(NoteInterest(money("1234.56"), 5, QDate(2003, 1, 1), QDate(2003, 1, 8)), money("1.20"));
}

// The settlement's balance: exactly the balance passes, a cent beyond is
// refused; interest raises and fee lowers what is left.
TEST_F(NoteOperationsTest, SettlementBalance)
{
    struct Case {
        const char *stored, *amount, *interest, *fee, *balance;
        bool accepted;
    };
    const Case cases[] = {
        {"5000", "5000", "0", "0", "0", true},     {"5000", "5000.01", "0", "0", "-0.01", false},
        {"5000", "5100", "100", "0", "0", true},   {"5000", "4900", "0", "100.01", "-0.01", false},
        {"5000", "1000", "20", "5", "4015", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const Money b = SettledBalance(money(c.stored), money(c.amount), money(c.interest), money(c.fee));
        EXPECT_EQ(b, money(c.balance));
        EXPECT_EQ(SettledBalanceAccepted(b), c.accepted);
    }
    const qint64 id = note("N1", "2500.5", day(3, 1));
    EXPECT_EQ(NoteStoredBalance(session(), id), money("2500.5"));
    EXPECT_FALSE(NoteStoredBalance(session(), id + 1));
    EXPECT_EQ(NoteAmountText(" 1,234.50 "), money("1234.5"));
    EXPECT_EQ(NoteAmountText(""), Money());
    EXPECT_FALSE(NoteAmountText("12a"));
}

// The date chain in its order, with the window's word.
TEST_F(NoteOperationsTest, DateChain)
{
    Session s = session(Side::AR);
    auto info = std::make_shared<SysInfo>();
    info->setStartDate(QStringLiteral("AR"), day(2, 14));
    s.sysInfo = info;
    s.lastClosedPeriod = 3;
    struct Case {
        QDate date;
        const char* text;
    };
    const Case cases[] = {
        {QDate(2024, 12, 31), "结算日期应在本会计年内"},
        {day(1, 31), "结算日期应大于等于系统启用日期2025-02-01"},
        {day(3, 31), "结算日期所在月已结账，请重新输入日期"},
        {day(7, 1), "结算日期大于本会计日"},
        {day(4, 1), ""},
        {day(6, 30), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        const NoteRefusal r = CheckNoteOperationDate(s, kNoteSettleWord, c.date);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        if (r.refused()) {
            EXPECT_EQ(r.flags, 48);
            EXPECT_EQ(r.focus, NoteField::Date);
        }
    }
    // A module started in an earlier year has no start month to keep.
    info->setStartDate(QStringLiteral("AR"), QDate(2024, 6, 1));
    s.lastClosedPeriod = 0;
    EXPECT_FALSE(CheckNoteOperationDate(s, kNoteSettleWord, day(1, 2)).refused());
}

// The settlement account: unknown, not end level, controlled by either
// side, a currency; a blank account and a plain local one pass.
TEST_F(NoteOperationsTest, SettlementAccount)
{
    const Session s = session(Side::AP);
    struct Case {
        const char *code, *text;
    };
    const Case cases[] = {
        {"9999", "科目9999不存在"},        {"1001", "结算科目应为末级科目"},     {"1122", "结算科目不应是应收受控科目"},
        {"2202", "结算科目不应是应付受控科目"}, {"100201", "结算科目应为本币科目"}, {"1002", ""},
        {"  ", ""},                        {"银行存款", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const NoteRefusal r = CheckNoteAccount(s, QString::fromUtf8(c.code), SettleAccountRule());
        EXPECT_EQ(r.text, QString::fromUtf8(c.text));
        if (r.refused()) {
            EXPECT_EQ(r.focus, NoteField::Account);
        }
    }
}

// The discount's proposal: without a note rate the balance is the
// maturity value; with one, the note's own interest from the start to
// expiry is added; the discount runs from the login date.
TEST_F(NoteOperationsTest, DiscountNet)
{
    const QDate login = day(6, 30);
    const QDate expire = login.addDays(50);
    struct Case {
        const char* label;
        double noteRate;
        QDate start;
        double rate;
        const char *maturity, *interest, *net;
    };
    const Case cases[] = {
        {"no note rate", 0, expire.addDays(-180), 7.2, "100000", "1000", "99000"},
        {"3.6 % over 180 days", 3.6, expire.addDays(-180), 7.2, "101800", "1018", "100782"},
        {"no discount rate", 3.6, expire.addDays(-180), 0, "101800", "0", "101800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const NoteDiscount d = DiscountOf(money("100000"), c.noteRate, c.start, expire, c.rate, login);
        EXPECT_EQ(d.maturity, money(c.maturity));
        EXPECT_EQ(d.interest, money(c.interest));
        EXPECT_EQ(d.net, money(c.net));
    }
    // The stored note: its sign date starts the interest.
    conn->insertRow("Ap_Note", {{"cLink", "AR50D1"}, {"cVouchType", "50"}, {"cVouchID", "D1"}, {"cFlag", "AR"},
                                {"cDwCode", "C001"}, {"iAmount", money("100000")}, {"iRAmount", money("100000")},
                                {"iRate", 3.6}, {"dSignDate", expire.addDays(-180)}, {"dExpireDate", expire}});
    const std::optional<NoteDiscount> stored = NoteDiscountOf(session(), "50", "D1", 7.2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->net, money("100782"));
    EXPECT_FALSE(NoteDiscountOf(session(Side::AP), "50", "D1", 7.2)) << "the other side's note";
    const NoteSplit split = SplitAgainstBalance(money("100000"), stored->net);
    EXPECT_EQ(split.interest, money("782"));
    EXPECT_EQ(split.fee, Money());
}

// An amount against the balance: more is interest, less a fee, equal
// neither.
TEST_F(NoteOperationsTest, Splits)
{
    struct Case {
        const char *amount, *interest, *fee;
    };
    const Case cases[] = {{"5200", "200", "0"}, {"4800", "0", "200"}, {"5000", "0", "0"}, {"4999.99", "0", "0.01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const NoteSplit s = SplitAgainstBalance(money("5000"), money(c.amount));
        EXPECT_EQ(s.interest, money(c.interest));
        EXPECT_EQ(s.fee, money(c.fee));
        EXPECT_EQ(money("5000") + s.interest - s.fee, money(c.amount));
    }
}

// A posting refused without a box of its own gives its reason; a posted
// one its number.
TEST_F(NoteOperationsTest, PostingReason)
{
    note("N1", "1000", day(3, 1));
    const Session s = session(Side::AR);
    const auto request = [&](const char* amount) {
        clsNoteCL r(s);
        r.cNote = std::make_shared<clsDJ>(s);
        r.cNote->cVouchType = QStringLiteral("50");
        r.cNote->cVouchID = QStringLiteral("N1");
        r.dDate = day(6, 20);
        r.iJE = money(amount);
        return r;
    };
    clsNoteCL shortOne = request("1000.01");
    const NotePostAnswer refused = PostNoteOperation(s, kNoteSettleCode, shortOne);
    EXPECT_FALSE(refused.posted());
    EXPECT_EQ(refused.reason, kNoteShort);
    clsNoteCL fine = request("400");
    const NotePostAnswer posted = PostNoteOperation(s, kNoteSettleCode, fine);
    EXPECT_TRUE(posted.posted());
    EXPECT_EQ(NoteStoredBalance(s, conn->scalar("SELECT Auto_ID FROM Ap_Note").toLongLong()), money("600"));
    EXPECT_TRUE(sink->shown().empty());
    const QString before = NoteVersionText(s, conn->scalar("SELECT Auto_ID FROM Ap_Note").toLongLong());
    EXPECT_FALSE(before.isEmpty());
    EXPECT_EQ(NoteVersionText(s, 999999), QString());
}

}  // namespace
