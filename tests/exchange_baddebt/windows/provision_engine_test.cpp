// This year's bad-debt provision: the two percentage bases over a ledger
// and invoices that hold every kind of row they must leave out, the
// balances by age around the login date, and the booking into the
// parameter row with its refusals, its failure and its undo.
#include "exchange_baddebt/BadDebtProvision.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "posting/UndoEngine.h"
#include "shell/LoginSession.h"
#include "support/LoginFixture.h"

namespace arap::test {
namespace {

Money m(const char* text)
{
    const std::optional<Money> v = Money::parse(QString::fromLatin1(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(Money());
}

class ProvisionTest : public LoginFixture {
protected:
    void SetUp() override
    {
        LoginFixture::SetUp();
        s = SessionOf(g);
        login = s.loginDate;
        db().insertRow(QStringLiteral("PayCondition"),
                       {{QStringLiteral("cPayCode"), QStringLiteral("P10")}, {QStringLiteral("iPayCreDays"), 10}});
    }

    // A ledger row of the side registered `back` days before the login date.
    void ledger(int back, const char* debit, const char* credit, const QString& payCode = QString(), int iFlag = 0,
                int period = 3, const QString& side = QStringLiteral("AR"))
    {
        db().insertRow(QStringLiteral("Ap_Detail"),
                       {{QStringLiteral("cFlag"), side},
                        {QStringLiteral("iPeriod"), period},
                        {QStringLiteral("dRegDate"), dateText(login.addDays(-back))},
                        {QStringLiteral("cPayCode"), payCode.isEmpty() ? SqlValue(kNull) : SqlValue(payCode)},
                        {QStringLiteral("iDAmount"), m(debit)},
                        {QStringLiteral("iCAmount"), m(credit)},
                        {QStringLiteral("iFlag"), iFlag}});
    }
    void invoice(const QString& no, int bFirst, const QVariant& verifier, const QVariant& invalider,
                 std::initializer_list<const char*> lines)
    {
        db().insertRow(QStringLiteral("SaleBillVouch"), {{QStringLiteral("cSBVCode"), no},
                                                         {QStringLiteral("cVouchType"), QStringLiteral("26")},
                                                         {QStringLiteral("bFirst"), bFirst},
                                                         {QStringLiteral("cVerifier"), verifier},
                                                         {QStringLiteral("cInvalider"), invalider}});
        const QVariant id = db().scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cSBVCode = ?"), {no});
        for (const char* line : lines)
            db().insertRow(QStringLiteral("SaleBillVouchs"), {{QStringLiteral("SBVID"), id}, {QStringLiteral("iNatMoney"), m(line)}});
    }
    void interval(const char* num, int bound, const char* days, double rate)
    {
        db().insertRow(QStringLiteral("Ar_BadAge"), {{QStringLiteral("cNum"), QString::fromLatin1(num)},
                                                     {QStringLiteral("iCount"), bound},
                                                     {QStringLiteral("cDays"), QString::fromUtf8(days)},
                                                     {QStringLiteral("iRate"), rate}});
    }
    void para(const char* remain)
    {
        db().insertRow(QStringLiteral("Ar_BadPara"), {{QStringLiteral("iJtStyle"), 1},
                                                      {QStringLiteral("nJtRate"), 0.05},
                                                      {QStringLiteral("iRemainAmount"), m(remain)},
                                                      {QStringLiteral("nQcYe"), m(remain)},
                                                      {QStringLiteral("cCancelNo"), QStringLiteral("HZ0000000007")},
                                                      {QStringLiteral("cProcStyle"), QStringLiteral("9F")}});
    }
    RecordSet paraRow()
    {
        return db().query(QStringLiteral("SELECT dJtDate, iJtAmount, iRemainAmount FROM Ar_BadPara"));
    }
    static std::vector<Money> balances(const std::vector<AgeInterval>& rows)
    {
        std::vector<Money> out;
        for (const AgeInterval& a : rows) out.push_back(a.balance);
        return out;
    }

    Session s;
    QDate login;
};

TEST_F(ProvisionTest, BasesLeaveOutWhatTheyMust)
{
    EXPECT_EQ(GetArBalance(s), Money());
    EXPECT_EQ(SalesProvisionBase(s), Money());

    ledger(0, "1000", "0", QString(), 0, 0);              // opening row: counted
    ledger(5, "300", "0");                                // an invoice
    ledger(2, "0", "100");                                // a receipt
    ledger(5, "500", "0", QString(), 3);                  // a general-ledger copy
    ledger(5, "999", "0", QString(), 0, 3, QStringLiteral("AP"));  // the other side
    EXPECT_EQ(GetArBalance(s), m("1200"));

    const QVariant none;
    invoice(QStringLiteral("S1"), 0, QStringLiteral("审核人"), none, {"100.10", "49.90"});
    invoice(QStringLiteral("S2"), 1, QStringLiteral("审核人"), none, {"70"});               // opening
    invoice(QStringLiteral("S3"), 0, QStringLiteral("审核人"), QStringLiteral("作废人"), {"40"});  // invalidated
    invoice(QStringLiteral("S4"), 0, none, none, {"30"});                                       // not audited
    invoice(QStringLiteral("S5"), 0, QString(QLatin1String("")), none, {"20"});                 // not audited
    EXPECT_EQ(SalesProvisionBase(s), m("150"));
}

TEST_F(ProvisionTest, BalancesByAgeAroundTheLoginDate)
{
    interval("01", 30, "0-30", 1);
    interval("02", 60, "31-60", 5);
    interval("03", 0, "61以上", 20);
    // Registered `back` days before the login date; P10 adds ten days.
    ledger(-5, "1", "0");            // due in five days: the first interval
    ledger(40, "2", "0", "P10");     // due 30 days back: still the first
    ledger(31, "4", "0");            // no terms, 31 days back: the second
    ledger(70, "8", "0", "P10");     // due 60 days back: the second
    ledger(45, "0", "3");            // a receipt due 45 days back lowers the second
    ledger(61, "16", "0");           // 61 days back: the last
    ledger(400, "32", "0");          // long overdue: the last
    ledger(400, "64", "0", QString(), 3);  // a general-ledger copy: nowhere

    const std::vector<AgeInterval> rows = LoadAgeIntervals(s);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].days, QStringLiteral("0-30"));
    EXPECT_EQ(rows[2].bound, 0);
    EXPECT_DOUBLE_EQ(rows[1].rate, 5);
    EXPECT_EQ(balances(rows), (std::vector<Money>{m("3"), m("9"), m("48")}));
    // The one pass agrees with the ranges asked one by one.
    EXPECT_EQ(GetAgeBalance(s, 0, 30), m("3"));
    EXPECT_EQ(GetAgeBalance(s, 31, 60), m("9"));
    EXPECT_EQ(GetAgeBalance(s, 61, 0), m("48"));
    // Another login date moves every row along.
    Session later = s;
    later.loginDate = login.addDays(10);
    EXPECT_EQ(balances(LoadAgeIntervals(later)), (std::vector<Money>{m("1"), m("3"), m("56")}));

    // A single open interval takes the whole balance, not only what is not
    // yet due.
    db().exec(QStringLiteral("DELETE FROM Ar_BadAge"));
    interval("01", 0, "0以上", 10);
    EXPECT_EQ(balances(LoadAgeIntervals(s)), std::vector<Money>{m("60")});
    EXPECT_EQ(GetAgeBalance(s, 0, 0), m("1"));

    db().exec(QStringLiteral("DELETE FROM Ar_BadAge"));
    EXPECT_TRUE(LoadAgeIntervals(s).empty());

    // A registration time on an interval's last day keeps the row in it.
    db().exec(QStringLiteral("DELETE FROM Ap_Detail"));
    interval("01", 30, "0-30", 1);
    interval("02", 60, "31-60", 5);
    interval("03", 0, "61以上", 20);
    for (const auto& [back, amount] : {std::pair{31, "7"}, {61, "5"}})
        db().insertRow(QStringLiteral("Ap_Detail"), {{QStringLiteral("cFlag"), QStringLiteral("AR")},
                                                     {QStringLiteral("iPeriod"), 2},
                                                     {QStringLiteral("dRegDate"), dateText(login.addDays(-back)) + " 18:30:00"},
                                                     {QStringLiteral("iDAmount"), m(amount)},
                                                     {QStringLiteral("iFlag"), 0}});
    EXPECT_EQ(balances(LoadAgeIntervals(s)), (std::vector<Money>{Money(), m("7"), m("5")}));
}

TEST_F(ProvisionTest, ProvisionIsRoundedToTheCent)
{
    EXPECT_EQ(ProvisionOf(m("1000"), 5), m("50"));
    EXPECT_EQ(ProvisionOf(m("0.10"), 5), m("0.01"));   // 0.005 rounds away from zero
    EXPECT_EQ(ProvisionOf(m("-0.10"), 5), m("-0.01"));
    EXPECT_EQ(ProvisionOf(m("123.45"), 0), Money());
}

TEST_F(ProvisionTest, BookingRaisesTheReserveOnce)
{
    struct Case {
        const char* name;
        const char* amount;
        const char* remainAfter;
    };
    const Case cases[] = {
        {"a provision", "250.50", "1250.50"},
        {"a reserve above the requirement", "-300", "700"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM Ar_BadPara"));
        para("1000");
        const ProvisionBooking b = BookProvision(s, m(c.amount));
        EXPECT_TRUE(b.booked);
        EXPECT_EQ(b.cancelNo, QStringLiteral("HZ0000000007"));
        const RecordSet rs = paraRow();
        EXPECT_EQ(rs.field(0).toString(), dateText(login));
        EXPECT_EQ(rs.field(1).toMoney(), m(c.amount));
        EXPECT_EQ(rs.field(2).toMoney(), m(c.remainAfter));
        const std::optional<ProvisionPara> p = ReadProvisionPara(s);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->jtDate, dateText(login));
    }
}

TEST_F(ProvisionTest, ASecondBookingIsRefusedUntilUndone)
{
    para("1000");
    // Another session books between this one's reading and its booking.
    Session other = s;
    other.db = std::shared_ptr<Db>(env->account());
    ASSERT_TRUE(ReadProvisionPara(s)->jtDate.isEmpty());
    ASSERT_TRUE(BookProvision(other, m("100")).booked);
    ProvisionBooking b = BookProvision(s, m("40"));
    EXPECT_FALSE(b.booked);
    EXPECT_EQ(b.message, kProvisionAlreadyBooked);
    EXPECT_EQ(b.flags, mb::Exclamation);
    EXPECT_EQ(paraRow().field(2).toMoney(), m("1100"));

    // The undo puts the reserve back and lets a new provision be booked.
    ASSERT_TRUE(UndoAccrual(s).ok);
    RecordSet rs = paraRow();
    EXPECT_TRUE(rs.field(0).toString().isEmpty());
    EXPECT_EQ(rs.field(2).toMoney(), m("1000"));
    b = BookProvision(s, m("40"));
    EXPECT_TRUE(b.booked);
    EXPECT_EQ(paraRow().field(2).toMoney(), m("1040"));
}

TEST_F(ProvisionTest, RefusalsAndFailuresWriteNothing)
{
    ProvisionBooking b = BookProvision(s, m("10"));
    EXPECT_FALSE(b.booked);
    EXPECT_EQ(b.message, kProvisionNoPara);
    EXPECT_EQ(b.flags, mb::Exclamation);

    para("1000");
    Session failing = s;
    failing.beforeWrite = [](const QString&) { throw Error(-1, QStringLiteral("db"), QStringLiteral("磁盘已满")); };
    b = BookProvision(failing, m("10"));
    EXPECT_FALSE(b.booked);
    EXPECT_EQ(b.message, QStringLiteral("磁盘已满"));
    EXPECT_EQ(b.flags, mb::Critical);
    const RecordSet rs = paraRow();
    EXPECT_TRUE(rs.field(0).toString().isEmpty());
    EXPECT_EQ(rs.field(2).toMoney(), m("1000"));
}

}  // namespace
}  // namespace arap::test
