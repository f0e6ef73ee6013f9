// The cheque register as the receipt and payment card drives it: which
// requests it handles, the states of a cheque, registering, rewriting an
// open registration, and texts that travel as typed.
#include "DocTestKit.h"

#include "platform/bank/ChequeRegister.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Adds the one bank account the cheques are drawn on; bbank = 1 sets it apart from an account such
// as 1122, which the register doesn't handle.
class ChequeRegisterTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        conn->insertRow("code", {{"ccode", "100201"}, {"ccode_name", "工行存款"}, {"bend", 1}, {"bbank", 1}});
    }

    ChequeValues cheque(const QString& number = QStringLiteral("ZP0001")) const
    {
        ChequeValues v;
        v.account = "100201";
        v.number = number;
        v.settleStyle = "1";
        // The digit separator only marks the cents: 123456 cents, or 1234.56.
        v.amount = Money::fromCents(1234'56);
        v.date = QDate(2024, 3, 15);
        v.department = "采购部";
        v.person = "李四";
        // Quotes, angle brackets and an ampersand would break a request or statement that was
        // pasted together without escaping.
        v.remark = "O'Neil <货款> & \"押金\"";
        v.payee = "宝山钢材";
        return v;
    }

    // Gives a fresh register loaded with the request but registers nothing yet. A new object per
    // call makes the state come from the table, not from an earlier call.
    clsZPDJ reg(const ChequeValues& v)
    {
        clsZPDJ r;
        r.init(session("AP"));
        r.ZPControl(chequeRequest(v));
        return r;
    }

    // Empty when the number isn't registered for the account.
    RecordSet row(const QString& number) const
    {
        return conn->query("SELECT * FROM arap_Cheque WHERE cAccount = '100201' AND cChequeNo = ?", {number});
    }
};

TEST_F(ChequeRegisterTest, HandlesOnlyNumberedChequesOfBankAccounts)
{
    struct Case {
        const char* name;
        QString account;
        QString number;
        bool handled;
    };
    for (const Case& k : {Case{"bank account", "100201", "ZP1", true}, Case{"no number", "100201", "", false},
                          Case{"not a bank account", "1122", "ZP1", false}, Case{"no account", "", "ZP1", false}}) {
        SCOPED_TRACE(k.name);
        ChequeValues v = cheque();
        v.account = k.account;
        v.number = k.number;
        clsZPDJ r;
        r.init(session("AP"));
        EXPECT_EQ(r.ZPControl(chequeRequest(v)), k.handled);
    }
    clsZPDJ r;
    r.init(session("AP"));
    // The element is never closed, so the request can't be parsed; it is declined with false.
    EXPECT_FALSE(r.ZPControl("<book cCode='100201' cn_id='ZP1'"));
}

// Walks a cheque through the codes of zpcheck(): 1 a value is missing, 2 ready to register, 4
// registered and open, 3 used, 5 void.
TEST_F(ChequeRegisterTest, StatesOfACheque)
{
    // A missing value is named.
    ChequeValues missing = cheque();
    missing.amount = Money();
    clsZPDJ m = reg(missing);
    EXPECT_EQ(m.zpcheck(), 1);
    EXPECT_TRUE(m.zpmsg.contains("金额")) << m.zpmsg;
    EXPECT_FALSE(m.StartZPDJ(false));
    EXPECT_TRUE(row("ZP0001").isEmpty());

    clsZPDJ r = reg(cheque());
    EXPECT_EQ(r.zpcheck(), 2);
    // Declined when shown: nothing registered.
    r.confirm = [](const ChequeValues&) { return false; };
    EXPECT_FALSE(r.StartZPDJ(true));
    EXPECT_EQ(r.zpcheck(), 2);
    ChequeValues shown;
    // Keeps what the callback was shown, to compare it with the text that was typed.
    r.confirm = [&shown](const ChequeValues& v) {
        shown = v;
        return true;
    };
    EXPECT_TRUE(r.StartZPDJ(true));
    EXPECT_EQ(shown.remark, cheque().remark) << "the summary travels as typed";
    // The same object now answers 4, so zpcheck() follows the registration just made.
    EXPECT_EQ(r.zpcheck(), 4);
    const RecordSet stored = row("ZP0001");
    ASSERT_FALSE(stored.isEmpty());
    EXPECT_EQ(stored["cRemark"].toString(), cheque().remark);
    EXPECT_EQ(stored["cPayee"].toString(), "宝山钢材");
    EXPECT_EQ(stored["iAmount"].toMoney(), Money::fromCents(1234'56));
    EXPECT_EQ(stored["cUser"].toString(), "张会计");
    EXPECT_FALSE(reg(cheque()).StartZPDJ(false)) << "a cheque is registered once";

    // An open registration is rewritten; a used or void one is not.
    ChequeValues changed = cheque();
    changed.amount = Money::fromCents(99'00);
    changed.remark = "改<";
    // Same account and number as the stored row, which is how the registration to rewrite is
    // found.
    clsZPDJ u = reg(changed);
    EXPECT_TRUE(u.UpdateZPDJ());
    EXPECT_EQ(row("ZP0001")["iAmount"].toMoney(), Money::fromCents(99'00));
    EXPECT_EQ(row("ZP0001")["cRemark"].toString(), "改<");
    // Both states are set on the same row in turn, Used and then Void.
    for (const auto& [state, check] : {std::pair{ChequeState::Used, 3}, std::pair{ChequeState::Void, 5}}) {
        ASSERT_TRUE(u.setState(state));
        EXPECT_EQ(reg(cheque()).zpcheck(), check);
        EXPECT_FALSE(reg(cheque()).UpdateZPDJ());
        // cheque() carries 1234.56, so a rewrite that slipped through would show here; 99.00 means
        // the row was left alone.
        EXPECT_EQ(row("ZP0001")["iAmount"].toMoney(), Money::fromCents(99'00));
    }
    // Another cheque of the account is unaffected.
    EXPECT_EQ(reg(cheque("ZP0002")).zpcheck(), 2);
}

}  // namespace
