// The bad-debt provision parameters: the confirm's refusals, the row it
// stores with its processing number, the rate as shown again, the locks
// and a method changed in the options.
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "settings/BadDebtSettings.h"
#include "shell/LoginSession.h"
#include "support/LoginFixture.h"

namespace arap::test {
namespace {

// Adds to the login fixture a confirm input that is valid by default and a reader of the stored
// rows, so that each test spells out only the fields it is about. The tests lean on the company's
// accounts: 1231 has to exist as a free leaf, 1122 has to have accounts below it, and 9999 must
// not exist.
class BadDebtTest : public LoginFixture {
protected:
    bool demoCompany() const override { return true; }

    // The default account and contra pass the confirm's checks, so a refusal comes from the field
    // a caller changed. Method 3 is the one for which the rate counts as not shown, and the single
    // age line is what gets that method refused further down.
    BadDebtInput input(int method, const QString& rate, const QString& balance, const QString& account = QStringLiteral("1231"),
                       const QString& contra = QStringLiteral("6701"))
    {
        BadDebtInput in;
        in.method = method;
        in.rateShown = method != 3;
        in.rate = rate;
        in.balance = balance;
        in.account = account;
        in.contra = contra;
        in.ageLines = 1;
        return in;
    }
    // Reads the whole table without a filter, so a record count of 1 also proves that a later
    // confirm did not add a second row.
    RecordSet row() { return db().query(QStringLiteral("SELECT * FROM Ar_BadPara")); }
};

TEST_F(BadDebtTest, TheFirstConfirmDrawsANumberTheNextKeepsIt)
{
    const Session s = SessionOf(g);
    // Nothing has been confirmed yet, so the load has to report that no row was found; the confirm
    // below then has no number to keep.
    EXPECT_FALSE(LoadBadDebtParams(s, 1).found);
    BadDebtConfirm out = ConfirmBadDebt(s, input(1, QStringLiteral("5"), QStringLiteral("1000")));
    EXPECT_TRUE(out.stored);
    EXPECT_EQ(out.message, QStringLiteral("储存完毕"));
    EXPECT_EQ(out.flags, mb::Exclamation);
    RecordSet rs = row();
    ASSERT_EQ(rs.recordCount(), 1);
    // The rate is typed as a percentage and stored as a fraction: 5 becomes 5 / 100 = 0.05.
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("nJtRate")].toDouble(), 0.05);
    EXPECT_EQ(rs[QStringLiteral("iRemainAmount")].toMoney(), Money::fromWhole(1000));
    // The one balance typed goes into both amount columns, iRemainAmount above and nQcYe here.
    EXPECT_EQ(rs[QStringLiteral("nQcYe")].toMoney(), Money::fromWhole(1000));
    EXPECT_EQ(rs[QStringLiteral("cProcStyle")].toString(), QStringLiteral("9F"));
    EXPECT_EQ(rs[QStringLiteral("cHzCode")].toString(), QStringLiteral("1231"));
    EXPECT_EQ(rs[QStringLiteral("iJtStyle")].toInt(), 1);
    // The number's value is not fixed by the test. It only has to be non-empty and the same in the
    // row and in the confirm's result; it is kept here to compare with the later confirms.
    const QString number = rs[QStringLiteral("cCancelNo")].toString();
    EXPECT_FALSE(number.isEmpty());
    EXPECT_EQ(out.cancelNo, number);

    // A second confirm keeps the number; a rate of 0.5 is stored as a
    // fraction and shown with three decimals; an empty contra is Null.
    out = ConfirmBadDebt(s, input(1, QStringLiteral("0.5"), QStringLiteral("800"), QStringLiteral("1231"), QString()));
    EXPECT_TRUE(out.stored);
    rs = row();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("cCancelNo")].toString(), number);
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("nJtRate")].toDouble(), 0.005);
    EXPECT_EQ(rs[QStringLiteral("iRemainAmount")].toMoney(), Money::fromWhole(800));
    EXPECT_TRUE(rs[QStringLiteral("cDyCode")].isNull());
    // The load turns the row back into what the page shows: 0.005 comes back as 0.500 with three
    // decimals, and 800 as 800.00 with two.
    const BadDebtParams p = LoadBadDebtParams(s, 1);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.rate, QStringLiteral("0.500"));
    EXPECT_EQ(p.balance, QStringLiteral("800.00"));
    EXPECT_EQ(p.account, QStringLiteral("1231"));
    EXPECT_TRUE(p.contra.isEmpty());
    EXPECT_TRUE(p.locks.isEmpty());
    // A new number for the next row drawn is never the one kept.
    db().exec(QStringLiteral("DELETE FROM Ar_BadPara"));
    // With the row gone there is no number to keep, so the confirm draws again. Deleting the row
    // must not make the old number available a second time.
    EXPECT_NE(ConfirmBadDebt(s, input(1, QStringLiteral("5"), QStringLiteral("1"))).cancelNo, number);
}

TEST_F(BadDebtTest, EachRefusalStoresNothing)
{
    // The focus tells which field the user is sent back to: in the cases below 0 goes with the
    // rate, 1 with the balance, 2 with the account and 3 with the contra, while -1 goes with
    // refusals that belong to none of them.
    struct Case {
        const char* name;
        BadDebtInput in;
        const char* message;
        int focus;
        int flags;
    };
    const Session s = SessionOf(g);
    BadDebtInput byAge = input(3, QString(), QStringLiteral("100"));
    BadDebtInput method4 = input(4, QString(), QStringLiteral("100"));
    // The helper marks the rate as shown for each method but 3. It is switched off here so that
    // the empty rate is not itself a ground for refusal and the method is what gets refused.
    method4.rateShown = false;
    // Each case breaks one rule and leaves the other fields valid. The texts also fix the order of
    // the checks: 922337203685477.5807 is refused for its four decimals, and only the same number
    // without them for its range. 1e2 is refused although it equals 100, because exponents are not
    // accepted as a notation.
    const Case cases[] = {
        {"no rate", input(1, QStringLiteral(" "), QStringLiteral("1")), "请您输入提取比率", 0, 48},
        {"rate below 0", input(2, QStringLiteral("-1"), QStringLiteral("1")), "计提比率应大于等于0", 0, 48},
        {"rate above 100", input(1, QStringLiteral("100.5"), QStringLiteral("1")), "计提比率应小于等于100", 0, 48},
        {"no balance", input(1, QStringLiteral("5"), QString()), "请您输入期初余额", 1, 48},
        // Values no accountant means: refused with the field named.
        {"rate abc", input(1, QStringLiteral("abc"), QStringLiteral("1")), "计提比率[abc]不正确！", 0, 48},
        {"rate NaN", input(1, QStringLiteral("NaN"), QStringLiteral("1")), "计提比率[NaN]不正确！", 0, 48},
        {"rate 1e2", input(1, QStringLiteral("1e2"), QStringLiteral("1")), "计提比率[1e2]不正确！", 0, 48},
        {"rate of five decimals", input(1, QStringLiteral("12.34567"), QStringLiteral("1")), "计提比率最多三位小数！", 0, 48},
        {"balance at the int64 limit", input(1, QStringLiteral("5"), QStringLiteral("922337203685477.5807")),
         "期初余额最多两位小数！", 1, 48},
        {"balance beyond the range", input(1, QStringLiteral("5"), QStringLiteral("922337203685477")),
         "期初余额超出金额范围，绝对值不能超过999,999,999,999.99！", 1, 48},
        {"negative balance", input(1, QStringLiteral("5"), QStringLiteral("-5")), "期初余额不能为负数！", 1, 48},
        {"balance below a cent", input(1, QStringLiteral("5"), QStringLiteral("0.005")), "期初余额最多两位小数！", 1, 48},
        {"balance 1e20", input(1, QStringLiteral("5"), QStringLiteral("1e20")), "期初余额[1e20]不正确！", 1, 48},
        {"balance abc", input(1, QStringLiteral("5"), QStringLiteral("abc")), "期初余额[abc]不正确！", 1, 48},
        {"unknown account", input(1, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("9999")), "科目9999不存在", 2, 48},
        {"not a leaf", input(1, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1231"), QStringLiteral("1122")),
         "科目应为末级科目", 3, 48},
        {"controlled by receivables", input(1, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("112201")),
         "科目不应是应收受控科目", 2, 48},
        {"controlled by payables", input(1, QStringLiteral("5"), QStringLiteral("1"), QStringLiteral("1231"), QStringLiteral("220201")),
         "科目不应是应付受控科目", 3, 48},
        {"rates by age with the single line", byAge, "请您先进行账龄区间设置", -1, 48},
        {"another method", method4, "账套参数设置了吗", -1, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BadDebtConfirm out = ConfirmBadDebt(s, c.in);
        EXPECT_FALSE(out.stored);
        EXPECT_EQ(out.message, QString::fromUtf8(c.message));
        EXPECT_EQ(out.focus, c.focus);
        EXPECT_EQ(out.flags, c.flags);
        // Checked after each case, so a confirm that stored something fails under its own name
        // instead of disturbing the next one.
        EXPECT_TRUE(row().isEmpty());
    }
    // Group separators and trailing zeros are no more than the cent.
    ASSERT_TRUE(ConfirmBadDebt(s, input(1, QStringLiteral("12.500"), QStringLiteral("1,234.500"))).stored);
    // 1,234.500 is read as 1234.50, which is 123450 cents; the third decimal is accepted because
    // it is zero.
    EXPECT_EQ(row()[QStringLiteral("nQcYe")].toMoney(), Money::fromCents(123450));
    EXPECT_DOUBLE_EQ(row()[QStringLiteral("nJtRate")].toDouble(), 0.125);
    db().exec(QStringLiteral("DELETE FROM Ar_BadPara"));

    // Leaving the box checks only that the account exists and is a leaf:
    // a controlled account passes there.
    EXPECT_TRUE(BadDebtAccountLeaveRefusal(s, QStringLiteral("112201")).isEmpty());
    EXPECT_TRUE(BadDebtAccountLeaveRefusal(s, QStringLiteral(" ")).isEmpty());
    // The wording differs from the confirm's by the leading 本, so the two texts cannot be
    // exchanged.
    EXPECT_EQ(BadDebtAccountLeaveRefusal(s, QStringLiteral("1122")), QStringLiteral("本科目应为末级科目"));
    EXPECT_EQ(BadDebtAccountLeaveRefusal(s, QStringLiteral("9999")), QStringLiteral("科目9999不存在"));
}

TEST_F(BadDebtTest, TheProvisionOrABadDebtLocksTheParametersAndAnotherMethodShowsNothing)
{
    const Session s = SessionOf(g);
    // An assertion, because the updates below need the row to exist.
    ASSERT_TRUE(ConfirmBadDebt(s, input(1, QStringLiteral("5"), QStringLiteral("1000"))).stored);
    EXPECT_TRUE(LoadBadDebtParams(s, 1).locks.isEmpty());

    db().exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = '2025-12-31'"));
    EXPECT_EQ(LoadBadDebtParams(s, 1).locks, QStringList{QStringLiteral("本年度已计提过坏账,您将不能修改参数")});
    // An Ap_Detail row of the AR side with the process style 9G is the ground for the second lock.
    // Both locks are then reported, the provision's first.
    db().exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode, cProcStyle) "
                             "VALUES ('AR', 'R0', '1', 'C1', '9G')"));
    EXPECT_EQ(LoadBadDebtParams(s, 1).locks, (QStringList{QStringLiteral("本年度已计提过坏账,您将不能修改参数"),
                                                           QStringLiteral("本年度已发生过坏账,您将不能修改参数")}));
    // Clearing the date takes away only the first lock, which shows that the two grounds are
    // looked up separately.
    db().exec(QStringLiteral("UPDATE Ar_BadPara SET dJtDate = NULL"));
    EXPECT_EQ(LoadBadDebtParams(s, 1).locks, QStringList{QStringLiteral("本年度已发生过坏账,您将不能修改参数")});

    // The method changed to 2: nothing shown, nothing locked; the confirm
    // overwrites the row with the new method and keeps its number.
    const QString number = row()[QStringLiteral("cCancelNo")].toString();
    // The Ap_Detail row is still there, so the empty lock list comes from asking for method 2
    // while the row holds method 1, not from a missing ground.
    const BadDebtParams other = LoadBadDebtParams(s, 2);
    EXPECT_FALSE(other.found);
    EXPECT_TRUE(other.rate.isEmpty() && other.balance.isEmpty() && other.locks.isEmpty());
    ASSERT_TRUE(ConfirmBadDebt(s, input(2, QStringLiteral("3"), QStringLiteral("50"))).stored);
    RecordSet rs = row();
    ASSERT_EQ(rs.recordCount(), 1);
    EXPECT_EQ(rs[QStringLiteral("iJtStyle")].toInt(), 2);
    EXPECT_DOUBLE_EQ(rs[QStringLiteral("nJtRate")].toDouble(), 0.03);
    EXPECT_EQ(rs[QStringLiteral("cCancelNo")].toString(), number);

    // A failing write leaves the row as it was.
    Session failing = s;
    // The hook is set on a copy of the session and throws before any write. The rate of 9 differs
    // from the stored 3, so a write that got through would show as 0.09 instead of 0.03.
    failing.beforeWrite = [](const QString&) { throw std::runtime_error("disk full"); };
    EXPECT_THROW(ConfirmBadDebt(failing, input(2, QStringLiteral("9"), QStringLiteral("70"))), std::runtime_error);
    EXPECT_DOUBLE_EQ(row()[QStringLiteral("nJtRate")].toDouble(), 0.03);
}

}  // namespace
}  // namespace arap::test
