// Advances against documents posted: the checks of the entered amounts, the
// request of a manual transfer with its local rounding, a transfer posted
// and undone on both sides, and the automatic run over a partner range
// (allocation, total, locks, failures, reverse direction).
#include "../posting/UndoKit.h"

#include "platform/db/Error.h"
#include "posting/UndoList.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/YscysTransfer.h"

using namespace arap;
using namespace arap::test;

namespace {

struct Line {
    const char* balance;
    const char* amount;  // nullptr: an empty cell
    int day = 1;         // of March
};

YscysGrid gridOf(YscysList list, const std::vector<Line>& lines)
{
    YscysGrid g;
    g.list = list;
    int n = 0;
    for (const Line& l : lines) {
        YscysRow r;
        r.vouchId = QStringLiteral("N%1").arg(++n);
        r.typeCode = list == YscysList::Advances ? QStringLiteral("48") : QStringLiteral("R0");
        r.key = QString::number(n * 10);
        r.balance = money(l.balance);
        if (l.amount) r.amount = money(l.amount);
        r.date = QDate(2025, 3, l.day);
        g.rows.push_back(r);
    }
    return g;
}

// The checks of "确定" on the amounts, in their order: each case is the
// first refusal it meets (or none).
TEST(YscysAmounts, ChecksInOrder)
{
    const QDate date(2025, 3, 31);
    struct Case {
        const char* name;
        Side side;
        std::vector<Line> pre;
        std::vector<Line> docs;
        QString refusal;
    } cases[] = {
        {"equal sums", Side::AR, {{"100", "100"}}, {{"60", "60"}, {"40", "40"}}, ""},
        {"a cent short", Side::AR, {{"100", "100"}}, {{"60", "60"}, {"40", "39.99"}}, "预收转账金额不等于应收转账金额"},
        {"a cent short on AP", Side::AP, {{"100", "100"}}, {{"60", "60"}, {"40", "39.99"}}, "预付转账金额不等于应付转账金额"},
        {"negative line lowers D", Side::AR, {{"70", "70"}}, {{"100", "100"}, {"-30", "-30"}}, ""},
        {"advance above balance", Side::AR, {{"100", "100.01"}}, {{"200", "100.01"}}, "预收转账金额大于余额"},
        {"document above balance", Side::AP, {{"100", "61"}}, {{"60", "61"}}, "应付转账金额大于余额"},
        {"no advance amount", Side::AR, {{"100", "0"}, {"5", nullptr}}, {{"60", "60"}}, "请您选择输入预收转账金额"},
        {"no document amount", Side::AP, {{"100", "60"}}, {{"60", nullptr}}, "请您选择输入应付转账金额"},
        {"advance after the date", Side::AR, {{"100", "60", 31}, {"50", "0", 31}}, {{"60", "60"}}, ""},
        {"advance after the date with an amount", Side::AR, {{"100", "60"}, {"50", "10", 32}}, {{"70", "70"}},
         "预收款日期应小于等于转账日期"},
        {"document after the date", Side::AP, {{"100", "60"}}, {{"70", "60", 32}}, "应付款日期应小于等于转账日期"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YscysGrid pre = gridOf(YscysList::Advances, c.pre);
        YscysGrid docs = gridOf(YscysList::Documents, c.docs);
        // Day 32 of March: the first of April.
        for (YscysGrid* g : {&pre, &docs})
            for (YscysRow& r : g->rows)
                if (!r.date.isValid()) r.date = QDate(2025, 4, 1);
        const TransferAnswer a = CheckYscysAmounts(c.side, pre, docs, date);
        EXPECT_EQ(a.ok, c.refusal.isEmpty());
        EXPECT_EQ(a.text, c.refusal);
        if (!a.ok) EXPECT_EQ(a.flags, 48);
    }
}

class YscysPostTest : public UndoFixture {
protected:
    QString partner(Side side) const { return side == Side::AR ? QStringLiteral("C001") : QStringLiteral("V001"); }
    QString advanceType(Side side, bool normal = true) const { return YscysAdvanceType(side, normal); }
    QString docType(Side side) const { return side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0"); }
    // A document of the side, blue or red.
    QString doc(Side side, const QString& who, const char* amount, const QDate& date = day(3, 10), bool normal = true)
    {
        return otherDoc(side, docType(side), who, amount, (side == Side::AR) == normal, date);
    }
    GeneratedBill advance(Side side, const QString& who, const char* amount, const QDate& date = day(3, 10),
                          bool normal = true)
    {
        return closeBill(side, advanceType(side, normal), who, {{1, amount}}, date);
    }
    YscysGrid listed(const Session& s, YscysList list, const QString& who, bool normal = true) const
    {
        YscysFilter f;
        f.side = s.side;
        f.normal = normal;
        f.partner = who;
        f.currency = QStringLiteral("人民币");
        f.date = day(6, 30);
        YscysGrid g;
        const int level = OpenVouchLevel(s, s.sysId(), 2);
        if (list == YscysList::Advances)
            g.load(GetOpenVouchRst(s, YscysAdvanceCondition(f), s.sysId(), kYscysAdvanceMask), list, level);
        else g.load(GetOpenVouchRst(s, YscysDocumentCondition(f), s.sysId(), kYscysDocumentMask), list, level);
        return g;
    }
    YscysAutoConditions conditions(Side side, bool normal = true, const char* total = nullptr) const
    {
        YscysAutoConditions c;
        c.pre.side = side;
        c.pre.normal = normal;
        c.pre.currency = QStringLiteral("人民币");
        c.pre.date = day(6, 30);
        c.docs = c.pre;
        if (total) c.total = money(total);
        return c;
    }
    YscysAutoResult run(const Session& s, const YscysAutoConditions& c)
    {
        return AutoYscys(s, c, YscysPartnerBalances(s, c));
    }
    static QStringList report(const YscysAutoResult& r)
    {
        QStringList out;
        for (const YscysAutoRow& row : r.rows) out << row.code + QLatin1Char(' ') + row.text;
        return out;
    }
    void addCustomer(const char* code, const char* abbName)
    {
        conn->insertRow("Customer", {{"cCusCode", code}, {"cCusName", abbName}, {"cCusAbbName", abbName}});
    }
};

// In a foreign currency each list's local amounts add up to the local value
// of its foreign total, the first entry taking the difference; in the
// reverse direction every amount is negative and the advance is the other
// bill.
TEST_F(YscysPostTest, RequestRounding)
{
    const Session s = session();
    struct Case {
        std::vector<const char*> typed;
        double rate;
        bool normal;
        QStringList locals;
    } cases[] = {{{"10.01", "10.01"}, 6.8271, true, {"68.34", "68.34"}},
                 {{"0.01", "0.01", "0.01"}, 1.4, true, {"0.02", "0.01", "0.01"}},
                 {{"0.01", "0.01", "0.01"}, 1.4, false, {"-0.02", "-0.01", "-0.01"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        YscysGrid pre = gridOf(YscysList::Advances, {});
        YscysGrid docs = gridOf(YscysList::Documents, {});
        for (const char* t : c.typed) {
            for (YscysGrid* g : {&pre, &docs}) {
                YscysRow r;
                r.vouchId = QStringLiteral("N%1").arg(g->rows.size() + 1);
                r.typeCode = QStringLiteral("R0");
                r.key = QStringLiteral("7");
                r.balance = money("100");
                r.amount = money(t);
                g->rows.push_back(r);
            }
        }
        YscysHead h;
        h.normal = c.normal;
        h.partner = QStringLiteral("C001");
        h.currency = QStringLiteral("美元");
        h.rate = c.rate;
        h.date = day(3, 31);
        const clsZZ z = YscysRequest(s, h, pre, docs);
        for (const auto& list : {z.CJSDList, z.CDJlist1}) {
            QStringList locals;
            for (int i = 1; i <= list->count(); ++i) locals << list->item(i)->iAmount.toString(2);
            EXPECT_EQ(locals, c.locals);
            EXPECT_EQ(list->item(1)->iAmount_f.toString(2), (c.normal ? "" : "-") + QString::fromLatin1(c.typed[0]));
            EXPECT_EQ(list->item(1)->cDwCode, "C001");
        }
        EXPECT_EQ(z.CJSDList->item(1)->cVouchType, c.normal ? "48" : "49");
        EXPECT_EQ(z.CJSDList->item(1)->iInvID, 7) << "the advance's line";
        EXPECT_EQ(z.CDJlist1->item(1)->iInvID, 0) << "by document: no line";
        EXPECT_EQ(z.cExch_Name, "美元");
        EXPECT_EQ(z.iExchRate, c.rate);
        EXPECT_TRUE(z.CDJlist2->count() == 0 && z.cCustCode.isEmpty());
    }
}

// By line: an invoice line takes its product from its own line, a vanished
// line from the product's name; a contract line carries its key; a row
// without an amount stays out.
TEST_F(YscysPostTest, LineProducts)
{
    const Session s = session();
    const auto [number, lines] = salesInvoice({100});
    conn->exec("UPDATE SaleBillVouchs SET cInvCode = 'I001' WHERE AutoID = ?", {lines[0]});
    YscysGrid docs = gridOf(YscysList::Documents, {{"100", "5"}, {"50", "5"}, {"70", "5"}, {"9", nullptr}});
    docs.level = 3;
    docs.rows[0].typeCode = QStringLiteral("26");
    docs.rows[0].key = QString::number(lines[0]);
    docs.rows[0].product = QStringLiteral("电机");
    docs.rows[1].typeCode = QStringLiteral("60");
    docs.rows[1].key = QStringLiteral("{G-1}");
    docs.rows[2].typeCode = QStringLiteral("26");
    docs.rows[2].key = QStringLiteral("999999");
    docs.rows[2].product = QStringLiteral("电机");
    YscysHead h;
    h.partner = QStringLiteral("C001");
    h.currency = QStringLiteral("人民币");
    const clsZZ z = YscysRequest(s, h, gridOf(YscysList::Advances, {{"15", "15"}}), docs);
    ASSERT_EQ(z.CDJlist1->count(), 3);
    EXPECT_EQ(z.CDJlist1->item(1)->cInvCode, "I001");
    EXPECT_EQ(z.CDJlist1->item(1)->iInvID, lines[0]);
    EXPECT_EQ(z.CDJlist1->item(2)->cInvCode, "");
    EXPECT_EQ(z.CDJlist1->item(2)->GUID.toString(), "{G-1}");
    EXPECT_EQ(z.CDJlist1->item(3)->cInvCode, "I001") << "the product by its name";
}

// Both sides: an advance of 100 against documents of 60 and 40, listed
// through the window's conditions, posted as "9K"/"9L"; everything is
// settled, the invariants hold and the undo gives the database back.
TEST_F(YscysPostTest, ManualTransferPostedThenUndone)
{
    logIn();
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        const QString who = partner(side);
        const GeneratedBill adv = advance(side, who, "100");
        const QString d1 = doc(side, who, "60");
        const QString d2 = doc(side, who, "40");
        const QString before = state();
        const Session s = session(side);
        YscysGrid pre = listed(s, YscysList::Advances, who);
        YscysGrid docs = listed(s, YscysList::Documents, who);
        ASSERT_EQ(pre.rows.size(), 1u);
        ASSERT_EQ(docs.rows.size(), 2u);
        for (YscysRow& r : pre.rows) r.amount = r.balance;
        for (YscysRow& r : docs.rows) r.amount = r.balance;
        ASSERT_TRUE(CheckYscysAmounts(side, pre, docs, day(6, 30)).ok);
        YscysHead h;
        h.side = side;
        h.partner = who;
        h.currency = QStringLiteral("人民币");
        h.date = day(6, 30);
        clsZZ z = YscysRequest(s, h, pre, docs);
        QString reason;
        const QString code = YscysCode(side);
        const QString number = PostTransfer(s, code, z, reason);
        ASSERT_FALSE(number.isEmpty()) << reason;
        EXPECT_EQ(lineOpen(adv.firstLineId), Money());
        EXPECT_EQ(openOf(docType(side) + d1), Money());
        EXPECT_EQ(openOf(docType(side) + d2), Money());
        EXPECT_TRUE(listed(s, YscysList::Advances, who).rows.empty());
        EXPECT_EQ(broken(), "");
        EXPECT_EQ(systemLockClaims(), 0);
        const UndoRunAnswer undone = UndoMarkedRow(s, code, number, side == Side::AR ? "预收冲应收" : "预付冲应付");
        EXPECT_EQ(undone.outcome, UndoRunAnswer::Undone) << undone.answer.text;
        EXPECT_EQ(state(), before);
        EXPECT_EQ(broken(), "");
    }
}

// Without a total every partner transfers the lesser of its advance and
// document balances, partners in code order; advances are spent oldest
// first and documents earliest due first; each processing is undone.
TEST_F(YscysPostTest, AutomaticRunWithoutTotal)
{
    logIn();
    const GeneratedBill old80 = advance(Side::AR, "C001", "80", day(3, 1));
    const GeneratedBill new50 = advance(Side::AR, "C001", "50", day(3, 5));
    const QString late = doc(Side::AR, "C001", "60", day(3, 10));
    const QString early = doc(Side::AR, "C001", "70", day(3, 2));
    // Due dates: the later document falls due later.
    conn->exec("UPDATE Ap_Vouch SET cAccountPDate = ? WHERE cVouchID = ? AND cFlag = 'AR'", {"2025-04-30", late});
    conn->exec("UPDATE Ap_Vouch SET cAccountPDate = ? WHERE cVouchID = ? AND cFlag = 'AR'", {"2025-03-02", early});
    const GeneratedBill c2 = advance(Side::AR, "C002", "400");
    const QString c2doc = doc(Side::AR, "C002", "250");
    const QString before = state();
    const Session s = session();
    const YscysAutoResult r = run(s, conditions(Side::AR));
    EXPECT_EQ(r.error, "");
    EXPECT_TRUE(r.tried);
    EXPECT_EQ(report(r), (QStringList{"C001 130.00", "C002 250.00"}));
    EXPECT_EQ(r.rows[0].name, "华东机电") << "the name the rows carry";
    EXPECT_EQ(lineOpen(old80.firstLineId), Money());
    EXPECT_EQ(lineOpen(new50.firstLineId), Money());
    EXPECT_EQ(openOf("R0" + early), Money());
    EXPECT_EQ(openOf("R0" + late), Money());
    EXPECT_EQ(lineOpen(c2.firstLineId), money("150"));
    EXPECT_EQ(openOf("R0" + c2doc), Money());
    EXPECT_EQ(r.vouchers->count(), 0) << "the option YscysNeedZd is off";
    EXPECT_EQ(broken(), "");
    for (auto it = r.rows.rbegin(); it != r.rows.rend(); ++it)
        EXPECT_EQ(UndoMarkedRow(s, "9K", it->number, "预收冲应收").outcome, UndoRunAnswer::Undone);
    EXPECT_EQ(state(), before);

    // Advances 80 (older) and 50 against a total of 100: 80 and 20; the
    // document due earlier is served first.
    YscysAutoConditions c = conditions(Side::AR, true, "100");
    c.partnerTo = QStringLiteral("C001");
    const YscysAutoResult capped = run(s, c);
    EXPECT_EQ(report(capped), QStringList{"C001 100.00"});
    EXPECT_EQ(lineOpen(old80.firstLineId), Money());
    EXPECT_EQ(lineOpen(new50.firstLineId), money("30"));
    EXPECT_EQ(openOf("R0" + early), Money());
    EXPECT_EQ(openOf("R0" + late), money("30"));
    EXPECT_EQ(broken(), "");
}

// A total of 500 over lesser balances 300, 400 and 100: 300, then 200, and
// the run ends before the third partner; a partner with advances and no
// documents is passed over without a row and without lowering the total;
// a total of "0.00" ends the run before the first partner.
TEST_F(YscysPostTest, AutomaticRunWithinATotal)
{
    addCustomer("C003", "西部");
    addCustomer("C004", "南方");
    advance(Side::AR, "C001", "300");
    doc(Side::AR, "C001", "300");
    advance(Side::AR, "C002", "80");  // no documents
    advance(Side::AR, "C003", "400");
    doc(Side::AR, "C003", "450");
    advance(Side::AR, "C004", "100");
    doc(Side::AR, "C004", "100");
    const Session s = session();
    const QString before = state();
    const YscysAutoResult none = run(s, conditions(Side::AR, true, "0.00"));
    EXPECT_FALSE(none.tried);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_EQ(state(), before);
    const YscysAutoResult r = run(s, conditions(Side::AR, true, "500"));
    EXPECT_EQ(report(r), (QStringList{"C001 300.00", "C003 200.00"}));
    EXPECT_EQ(count("SELECT COUNT(DISTINCT cCancelNo) FROM Ap_Detail WHERE cProcStyle = '9K' AND cDwCode = 'C004'"), 0);
    EXPECT_EQ(broken(), "");
}

// A partner held by another user is reported and the total is not lowered
// for it; a posting that fails between two posted partners is reported
// with its reason, the total kept for the next one.
TEST_F(YscysPostTest, AutomaticRunPastALockAndAFailure)
{
    addCustomer("C003", "西部");
    for (const char* who : {"C001", "C002", "C003"}) {
        advance(Side::AR, who, "100");
        doc(Side::AR, who, "100");
    }
    class Refusing : public FreeLocks {
    public:
        bool lock(const QString& type, const QString& op, const QString& who, const QString& pc, const QString& key) override
        {
            return key != QLatin1String("C001") && FreeLocks::lock(type, op, who, pc, key);
        }
    };
    Session s = session();
    s.locks = std::make_shared<Refusing>();
    const YscysAutoResult locked = run(s, conditions(Side::AR, true, "150"));
    EXPECT_TRUE(locked.tried);
    EXPECT_EQ(report(locked), (QStringList{"C001 'C001华东'被其他用户锁定", "C002 100.00", "C003 50.00"}));
    EXPECT_EQ(broken(), "");

    // C001 still holds 100 on each side; C002 none, C003 50.
    Session f = session();
    bool failing = false;
    f.beforeWrite = [&](const QString&) {
        if (failing) throw Error(1, QStringLiteral("test"), QStringLiteral("injected"));
    };
    advance(Side::AR, "C002", "100");
    doc(Side::AR, "C002", "100");
    const YscysAutoConditions c = conditions(Side::AR, true, "150");
    const RecordSet balances = YscysPartnerBalances(f, c);
    const QString before = state();
    const YscysAutoResult r = AutoYscys(f, c, balances, [&](int done, int, const QString&) { failing = done == 2; });
    EXPECT_EQ(report(r), (QStringList{"C001 100.00", "C002 injected", "C003 50.00"}));
    EXPECT_EQ(r.rows[1].posted, false);
    EXPECT_NE(state(), before);
    EXPECT_EQ(broken(), "");
}

// The reverse direction: red documents against the opposite bill, every
// amount and the report negative; on AP too.
TEST_F(YscysPostTest, AutomaticRunInTheReverseDirection)
{
    for (const Side side : {Side::AR, Side::AP}) {
        SCOPED_TRACE(sideText(side).toStdString());
        const QString who = partner(side);
        const GeneratedBill adv = advance(side, who, "90", day(3, 10), false);
        const QString red = doc(side, who, "70", day(3, 10), false);
        doc(side, who, "500");  // blue: not used
        const Session s = session(side);
        const YscysAutoResult r = run(s, conditions(side, false));
        ASSERT_EQ(report(r), QStringList{who + " -70.00"});
        EXPECT_EQ(r.rows[0].amount, money("-70"));
        EXPECT_EQ(lineOpen(adv.firstLineId), money("20"));
        EXPECT_EQ(openOf(docType(side) + red), Money());
        EXPECT_EQ(broken(), "");
    }
}

}  // namespace
