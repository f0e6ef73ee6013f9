// What the transfer windows share: the transfer-date chain, the rate of a
// chosen currency, the partner lock held across lists, the first-row
// rounding and the contract filters.
#include "../posting/ProcessingKit.h"

#include "platform/suite/AccountYear.h"
#include "transfers/TransferHelpers.h"

using namespace arap;
using namespace arap::test;

namespace {

// Locks that record what was asked; keys in `elsewhere` are held by
// another user.
class RecordedLocks : public DocLocks {
public:
    bool lock(const QString& type, const QString& operation, const QString&, const QString& machine,
              const QString& key) override
    {
        asked << "lock " + type + key + " " + operation + " " + machine;
        if (elsewhere.contains(key)) return false;
        return true;
    }
    bool unlock(const QString& type, const QString& key) override
    {
        asked << "unlock " + type + key;
        return true;
    }
    QStringList asked;
    QStringList elsewhere;
};

class TransferHelpersTest : public ProcessingFixture {};

// The new partner is locked before the old one is let go; a refusal keeps
// the old one; the same partner again asks nothing.
TEST_F(TransferHelpersTest, PartnerLockTakesTheNewBeforeLettingTheOldGo)
{
    auto locks = std::make_shared<RecordedLocks>();
    Session s = session();
    s.locks = locks;
    PartnerLock lock(Side::AR);
    EXPECT_TRUE(lock.take(s, "C001"));
    EXPECT_TRUE(lock.take(s, "C001"));
    locks->elsewhere << "C002";
    EXPECT_FALSE(lock.take(s, "C002"));
    EXPECT_EQ(lock.held(), "C001");
    locks->elsewhere.clear();
    EXPECT_TRUE(lock.take(s, "C002"));
    lock.release(s);
    lock.release(s);
    EXPECT_EQ(locks->asked, (QStringList{"lock 90C001 转账 PC-wang", "lock 90C002 转账 PC-wang", "lock 90C002 转账 PC-wang",
                                         "unlock 90C001", "unlock 90C002"}));
    EXPECT_EQ(PartnerLock(Side::AP).type(), "91");
}

// The date chain in its order, each with the window's own words and the
// field to focus; the closing of a named side counts.
TEST_F(TransferHelpersTest, TransferDateChain)
{
    SetSystemStartDate(*conn, "AR", QDate(2025, 2, 15));
    conn->exec("UPDATE GL_mend SET bFlag_AP = 1 WHERE iPeriod <= 4");
    Session s = session();
    s.lastClosedPeriod = 2;
    TransferDateWords words;
    words.afterLogin = "转账日期不能大于登录日期";
    struct Case {
        QDate date;
        const char* sysId;
        const char* text;  // "" accepted
    } cases[] = {
        {QDate(), "", "转账日期应在本会计年内"},
        {QDate(2026, 1, 1), "", "转账日期应在本会计年内"},
        {day(1, 31), "", "转账日期应大于等于系统启用日期2025-02-01"},
        {day(2, 1), "", "转账日期所在月已结账，请重新输入日期"},
        {day(3, 1), "", ""},
        {day(4, 30), "AP", "转账日期所在月已结账，请重新输入日期"},
        {day(6, 30), "", ""},
        {day(7, 1), "", "转账日期不能大于登录日期"},
    };
    for (const Case& c : cases) {
        const TransferAnswer a = CheckTransferDate(s, c.date, words, "edtDate", c.sysId);
        EXPECT_EQ(a.text, c.text) << c.date.toString(Qt::ISODate);
        EXPECT_EQ(a.ok, !*c.text);
        if (!a.ok) EXPECT_EQ(a.focus, "edtDate");
    }
}

// The rate: none for the local currency; by date when the account set
// keeps daily rates, else by period; none kept leaves the field.
TEST_F(TransferHelpersTest, RateOfAChosenCurrency)
{
    conn->insertRow("exch", {{"cexch_name", "美元"}, {"iType", 1}, {"cdate", "2025-06-01"}, {"nflat", 7.1}});
    conn->insertRow("exch", {{"cexch_name", "美元"}, {"iType", 2}, {"cdate", "6"}, {"nflat", 7.25}});
    const auto basis = [&](const char* value) {
        conn->exec("DELETE FROM AccInformation WHERE cSysID = 'AA' AND cID = '23'");
        if (value) conn->insertRow("AccInformation", {{"cSysID", "AA"}, {"cID", "23"}, {"cName", "bFixedExch"}, {"cValue", value}});
    };
    const Session s = session();
    EXPECT_TRUE(RateOfCurrency(s, "人民币", day(6, 20)).local);
    basis("False");
    TransferRate r = RateOfCurrency(s, "美元", day(6, 20));
    EXPECT_FALSE(r.local);
    EXPECT_EQ(r.text, "7.10");
    EXPECT_EQ(r.digits, 10);
    EXPECT_FALSE(RateOfCurrency(s, "美元", day(5, 31)).rate) << "no daily rate before June";
    for (const char* value : {"True", "x", static_cast<const char*>(nullptr)}) {
        basis(value);
        EXPECT_EQ(RateOfCurrency(s, "美元", day(6, 20)).text, "7.25") << (value ? value : "no row");
        EXPECT_FALSE(RateOfCurrency(s, "美元", day(5, 20)).rate);
    }
}

// The local amounts of a foreign list add up to the local value of its
// foreign total, the first entry taking the difference, in either sign.
TEST_F(TransferHelpersTest, FirstRowRounding)
{
    const Session s = session();
    struct Case {
        const char* each;
        const char* local;
        const char* total;
        const char* first;
    } cases[] = {{"0.05", "0.32", "0.10", "0.31"}, {"-0.05", "-0.32", "-0.10", "-0.31"}, {"1", "6.30", "2", "6.30"}};
    for (const Case& c : cases) {
        clsDJList list;
        for (int i = 0; i < 2; ++i) {
            auto d = std::make_shared<clsDJ>(s);
            d->iAmount_f = money(c.each);
            d->iAmount = money(c.local);
            list.Add(d);
        }
        PlaceLocalRest(s, list, money(c.total), "美元", 6.3);
        EXPECT_EQ(list.item(1)->iAmount.toString(2), c.first) << c.each;
        EXPECT_EQ(list.item(2)->iAmount.toString(2), c.local);
    }
    clsDJList local;
    local.Add(std::make_shared<clsDJ>(s))->iAmount = money("1");
    PlaceLocalRest(s, local, money("5"), "人民币", 1);
    EXPECT_EQ(local.item(1)->iAmount.toString(2), "1.00") << "the local currency is never rounded";
}

TEST(TransferContracts, OwnAndCounterpartKinds)
{
    EXPECT_EQ(OwnContractFilter(Side::AR).toText(), "(strContractKind='应收类合同' or strContractKind='销售类合同')");
    EXPECT_EQ(CounterpartContractFilter(Side::AR).toText(), "(strContractKind='应付类合同' or strContractKind='采购类合同')");
    EXPECT_EQ(OwnContractFilter(Side::AP).toText(), "(strContractKind='应付类合同' or strContractKind='采购类合同')");
}

}  // namespace
