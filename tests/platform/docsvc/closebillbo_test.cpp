// The receipt and payment service driven as the card drives it: blank
// card, field changes, lines, check and save in the caller's transaction,
// reload, modify, delete; its refusals, its numbers across sessions, a
// failure at each of its writes, and the contract payment alarm of a
// payment.
#include "CloseBillFixture.h"
#include "platform/db/Error.h"

#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace arap;
using namespace arap::test;
using namespace arap::test::closebilltest;

namespace {

// One bill goes through its whole life here: saved as new, reloaded, modified twice and deleted.
// The id taken from the first save drives every later step, so the parts can't be reordered or run
// alone.
TEST_F(CloseBillTest, SavedReceiptKeepsItsMarksAndReloadsAsSaved)
{
    auto bo = bills("AR");
    BillIn in;
    // The foreign currency makes the two amount columns differ: at the rate 7.1, 300.00 becomes
    // 2130.00 in local money and the 150.00 line becomes 1065.00. With the local currency a mix-up
    // of iAmount and iAmount_f would go unnoticed.
    in.currency = "美元";
    in.amountF = "300.00";
    // The digest holds an apostrophe, angle brackets and an ampersand, characters with a meaning
    // in SQL and XML. It has to come back unchanged from the table and from the reloaded card.
    in.digest = "O'Neil <货款> & 预收";
    in.lines = {{"应收款", "100.00"}, {"预收款", "150.00"}, {"其他费用", "50.00"}};
    Card c = fill(*bo, in);
    change(*bo, c, headCell("bChecked", "True"));
    EXPECT_EQ(c.value("iExchRate"), "7.1");
    EXPECT_EQ(c.value("iAmount"), "2130.00");
    EXPECT_EQ(c.line(2, "iAmt"), "1065.00");
    EXPECT_EQ(c.line(2, "iType"), "1");
    QString text;
    ASSERT_TRUE(save(*bo, c, true, text)) << text;
    EXPECT_TRUE(text.isEmpty()) << "a receipt raises no alarm";
    const QString id = c.value("iID");

    // The row is read straight from the table, so these checks don't depend on how load presents
    // it.
    const RecordSet h = conn->query("SELECT * FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()});
    EXPECT_EQ(h["cFlag"].toString(), "AR");
    EXPECT_EQ(h["iPeriod"].toInt(), 3);
    EXPECT_EQ(h["Auto_ID"].toString(), id);
    // cCheckMan and cCancelNo have to be NULL and not empty text. The bChecked mark set on the
    // card leaves the auditor column untouched.
    EXPECT_TRUE(h["cCheckMan"].isNull());
    EXPECT_TRUE(h["cCancelNo"].isNull());
    EXPECT_EQ(h["bChecked"].toInt(), 1);
    EXPECT_EQ(h["bEAFControl"].toInt(), 0);
    // bPrePay follows the lines: it is 1 because one line has iType 1, and falls to 0 further down
    // once that line is deleted.
    EXPECT_EQ(h["bPrePay"].toInt(), 1);
    EXPECT_EQ(h["Zorvts"].toInt(), 0);
    // The other expense is not open to verification.
    EXPECT_EQ(Money::fromVariant(h["iRAmount"].value()), Money::fromCents(1775'00));
    // The open amount leaves out the 50.00 of other expense: 300.00 - 50.00 = 250.00 foreign, and
    // 2130.00 - 355.00 = 1775.00 local.
    EXPECT_EQ(Money::fromVariant(h["iRAmount_f"].value()), Money::fromCents(250'00));
    EXPECT_EQ(h["cDigest"].toString(), in.digest);
    expectInvariants();

    Card r = load(*bo, id);
    EXPECT_EQ(r.value("cVouchID"), c.value("cVouchID"));
    EXPECT_EQ(r.value("iAmount_f"), "300.00");
    EXPECT_EQ(r.value("iAmount"), "2130.00");
    EXPECT_EQ(r.value("cCusName"), "华东机电有限公司");
    EXPECT_EQ(r.value("cDepName"), "销售部");
    EXPECT_EQ(r.value("cDigest"), in.digest);
    // The card shows flags as the words True and False, while the table holds 1 and 0.
    EXPECT_EQ(r.value("bChecked"), "True");
    EXPECT_EQ(r.value("bToBank"), "False");
    ASSERT_EQ(r.lineCount(), 3);
    EXPECT_EQ(r.line(2, "cType"), "预收款");
    EXPECT_EQ(r.line(3, "iAmt_f"), "50.00");
    EXPECT_EQ(r.line(1, "cCusAbbName"), "华东机电");

    // A change raises the version once; saving it unchanged writes nothing.
    change(*bo, r, headCell("cDigest", "改"));
    ASSERT_TRUE(save(*bo, r, false, text)) << text;
    EXPECT_EQ(stored(id, "Zorvts"), "1");
    EXPECT_EQ(stored(id, "cDigest"), "改");
    // The same card is saved again without a reload, so the save before it must leave the card in
    // a state that the version check still accepts.
    ASSERT_TRUE(save(*bo, r, false, text)) << text;
    EXPECT_EQ(stored(id, "Zorvts"), "1");

    // A line deleted on the card goes, and the head's open amount with it.
    Card m = load(*bo, id);
    // The row is not taken out of the document. It is marked with editprop D, and the save deletes
    // the stored line on finding that mark.
    for (QDomElement e : RowsetRows(m.body))
        if (e.attribute("iType") == "1") e.setAttribute("editprop", "D");
    // The head has to follow by hand: without the 150.00 line, 100.00 + 50.00 remain, and a head
    // still at 300.00 would be refused as out of balance with its lines.
    change(*bo, m, headCell("iAmount_f", "150.00"));
    ASSERT_TRUE(save(*bo, m, false, text)) << text;
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ?", {id.toLongLong()}).toInt(), 2);
    EXPECT_EQ(stored(id, "bPrePay"), "0");
    EXPECT_EQ(stored(id, "Zorvts"), "2");
    expectInvariants();

    QString err;
    ASSERT_TRUE(remove(*bo, id, err)) << err;
    EXPECT_TRUE(bills().isEmpty());
}

// Of the four pairs of side and type, just AP with 49 gets bEAFControl 1, while bChecked becomes 1
// for all four although the card never sets it.
TEST_F(CloseBillTest, SavedAsTheCardSavesOnlyPayablesPaymentsComeUnderApproval)
{
    struct Case {
        const char* side;
        const char* type;
        int approval;
    };
    for (const Case& k : {Case{"AP", "49", 1}, Case{"AP", "48", 0}, Case{"AR", "49", 0}, Case{"AR", "48", 0}}) {
        auto bo = bills(k.side);
        BillIn in;
        in.side = k.side;
        in.type = k.type;
        Card c = fill(*bo, in);
        QString text;
        // The calls are made directly here, check first and then saveEntered on the same head and
        // body, inside one transaction the caller owns. Nothing is stored until the commit, and a
        // failed assertion leaves before reaching it.
        Transaction t(*bo->session().db);
        ASSERT_TRUE(bo->check(c.head, c.body, text, true)) << text;
        ASSERT_TRUE(bo->saveEntered(c.head, c.body, text, true)) << text;
        t.commit();
        const RecordSet h = conn->query("SELECT bChecked, bEAFControl FROM Ap_CloseBill WHERE iID = ?", {c.value("iID").toLongLong()});
        EXPECT_EQ(h["bChecked"].toInt(), 1) << k.side << k.type;
        EXPECT_EQ(h["bEAFControl"].toInt(), k.approval) << k.side << k.type;
    }
    // A save not from the card marks nothing of its own.
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    // AP with 49 is the very pair that got both marks above. Stored through create it gets
    // neither, which ties the marks to saveEntered and not to the kind of bill.
    const RecordSet h = conn->query("SELECT bChecked, bEAFControl FROM Ap_CloseBill WHERE iID = ?", {create(*bo, in).toLongLong()});
    EXPECT_EQ(h["bChecked"].toInt(), 0);
    EXPECT_EQ(h["bEAFControl"].toInt(), 0);
}

// Each change builds on the state the previous one left, so the order counts: the currency brings
// the rate, the rate turns 10 into 71.00, and the lines then copy from a head that is already
// filled.
TEST_F(CloseBillTest, FieldsDeriveWhatTheCardShows)
{
    auto bo = bills("AR");
    // A blank card isn't empty: it starts in the local currency at rate 1, with a date, an
    // operator and one body line.
    Card c = blank(*bo, "48");
    EXPECT_EQ(c.value("cexch_name"), "人民币");
    EXPECT_EQ(c.value("iExchRate"), "1");
    EXPECT_EQ(c.value("dVouchDate"), "2024-03-15");
    EXPECT_EQ(c.value("cOperator"), "张会计");
    EXPECT_EQ(c.lineCount(), 1);

    // The partner is typed by its short name and replaced by its code. The department and person
    // of that partner come along without being entered.
    change(*bo, c, headCell("cDwCode", "华东机电"));
    EXPECT_EQ(c.value("cDwCode"), "C001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cDeptCode"), "01");
    EXPECT_EQ(c.value("cPersonName"), "李销售");
    // A settlement style may be typed by name too. It is turned into its code and also sets the
    // account, which the change of currency below moves from 1002 to 100202.
    change(*bo, c, headCell("cSSCode", "现金支票"));
    EXPECT_EQ(c.value("cSSCode"), "1");
    EXPECT_EQ(c.value("cSSName"), "现金支票");
    EXPECT_EQ(c.value("cCode"), "1002");
    change(*bo, c, headCell("cexch_name", "USD"));
    EXPECT_EQ(c.value("cexch_name"), "美元");
    EXPECT_EQ(c.value("cCode"), "100202");
    change(*bo, c, headCell("iAmount_f", "10"));
    EXPECT_EQ(c.value("iAmount"), "71.00");
    // A changed rate keeps the foreign amount and works out the local one again: 10 x 7 = 70.00 in
    // place of 10 x 7.1 = 71.00.
    change(*bo, c, headCell("iExchRate", "7"));
    EXPECT_EQ(c.value("iAmount"), "70.00");

    int line = 1;
    bo->newBodyLine(c.head, c.body, line);
    EXPECT_EQ(c.line(1, "cType"), "应收款");
    EXPECT_EQ(c.line(1, "cCusVen"), "C001");
    EXPECT_EQ(c.line(1, "cDepCode"), "01");
    EXPECT_EQ(c.line(1, "cPersonCode"), "P01");
    EXPECT_EQ(c.line(1, "iAmt_f"), "10.00");
    change(*bo, c, bodyCell(1, "iAmt_f", "4"));
    EXPECT_EQ(c.line(1, "iAmt"), "28.00");
    line = 2;
    bo->newBodyLine(c.head, c.body, line);
    EXPECT_EQ(c.line(2, "iAmt_f"), "6.00") << "the head amount not yet on lines";
    // iType and cType are two faces of one choice, and setting either rewrites the other: 2 gives
    // the name, and the name set next gives 1.
    change(*bo, c, bodyCell(2, "iType", "2"));
    EXPECT_EQ(c.line(2, "cType"), "其他费用");
    change(*bo, c, bodyCell(2, "cType", "预收款"));
    EXPECT_EQ(c.line(2, "iType"), "1");

    QString err;
    // An unknown line type or settlement style makes fieldChange return false, and the message
    // quotes the value as it was typed.
    EXPECT_FALSE(bo->fieldChange(bodyCell(2, "cType", "预付款"), c.head, c.body, err));
    EXPECT_EQ(err, "款项类型[预付款]不正确！");
    EXPECT_FALSE(bo->fieldChange(headCell("cSSCode", "9"), c.head, c.body, err));
    EXPECT_EQ(err, "结算方式[9]不存在！");
}

// A new currency keeps the local amounts and restates the foreign ones at
// its rate, the lines' rounding on the first line so they add up to the
// head; the local currency makes them one again.
TEST_F(CloseBillTest, ANewCurrencyKeepsTheLocalAmounts)
{
    auto bo = bills("AR");
    Card c = blank(*bo, "48");
    change(*bo, c, headCell("cDwCode", "C001"));
    // In the local currency at rate 1, entering the local amount is enough. The 1000 is then split
    // over two lines as 1 and 999, sizes that round differently once divided by 7.1.
    change(*bo, c, headCell("iAmount", "1000"));
    change(*bo, c, bodyCell(1, "iAmt", "1"));
    int line = 2;
    bo->newBodyLine(c.head, c.body, line);
    EXPECT_EQ(c.line(2, "iAmt"), "999.00");
    change(*bo, c, headCell("cexch_name", "USD"));  // 7.1
    EXPECT_EQ(c.value("iAmount"), "1000.00");
    EXPECT_EQ(c.value("iAmount_f"), "140.85");
    EXPECT_EQ(c.line(1, "iAmt") + "/" + c.line(1, "iAmt_f"), "1.00/0.15") << "0.14 and the rounding of the lines";
    EXPECT_EQ(c.line(2, "iAmt") + "/" + c.line(2, "iAmt_f"), "999.00/140.70");
    // Going back sets each foreign amount to its local one. The local amounts were kept all along,
    // so no rounding from the trip through dollars remains.
    change(*bo, c, headCell("cexch_name", "人民币"));
    EXPECT_EQ(c.value("iAmount") + "/" + c.value("iAmount_f"), "1000.00/1000.00");
    EXPECT_EQ(c.line(1, "iAmt") + "/" + c.line(1, "iAmt_f"), "1.00/1.00");
    EXPECT_EQ(c.line(2, "iAmt") + "/" + c.line(2, "iAmt_f"), "999.00/999.00");
}

// Every refusal of a save or delete, with its text; nothing changes.
TEST_F(CloseBillTest, RefusalsChangeNothing)
{
    // A case works in one of two ways. Without prepare, bill spoils the input of a new bill. With
    // prepare, a bill is stored and loaded first, and prepare then changes the stored row or the
    // rights behind the card's back. The flag deleting picks remove instead of save.
    struct Case {
        const char* name;
        std::function<void(BillIn&)> bill;
        std::function<void(const QString& id, Card& card)> prepare;
        bool deleting;
        QString text;
    };
    const std::vector<Case> cases{
        {"no partner", [](BillIn& b) { b.partner = " "; }, nullptr, false, "客户不能为空！"},
        {"foreign without rate", [](BillIn& b) { b.currency = "日元"; b.rate = "0"; }, nullptr, false, "外币单据必须输入汇率！"},
        {"lines not the head", [](BillIn& b) { b.lines = {{"", "60.00"}}; }, nullptr, false, "表头金额与表体金额不平衡。"},
        {"negative amount", [](BillIn& b) { b.amountF = "-100"; b.lines = {{"", "-100"}}; }, nullptr, false, "金额不能为负数！"},
        {"closed month", [](BillIn& b) { b.date = "2024-02-10"; }, nullptr, false, "单据日期所在月已结账，请重新输入日期"},
        {"stale modify", nullptr, [this](const QString& id, Card&) { setStored(id, "Zorvts", 5); }, false,
         "该单据已被其他人修改，请执行刷新功能后再试。"},
        {"gone modify", nullptr, [this](const QString& id, Card&) {
             // Only the head row goes, so the card in hand points to a bill that no longer exists.
             conn->exec("DELETE FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()});
         }, false, "可能其他人已经将当前单据删除，请执行刷新功能后再试。"},
        {"audited modify", nullptr, [this](const QString& id, Card&) { setStored(id, "cCheckMan", "王审核"); },
         false, "该单据已审核，不能修改。"},
        {"audited delete", nullptr, [this](const QString& id, Card&) { setStored(id, "cCheckMan", "王审核"); },
         true, "该单据已审核，不能删除。"},
        {"from bank", nullptr, [this](const QString& id, Card&) { setStored(id, "bFromBank", 1); }, false,
         "网上银行的付款单不能删改。"},
        {"to bank delete", nullptr, [this](const QString& id, Card&) { setStored(id, "bToBank", 1); }, true,
         "已导出到网上银行付款单不能删改。"},
        {"note bill delete", nullptr, [this](const QString& id, Card&) { setStored(id, "cCoVouchType", "50"); },
         true, "票据生成的结算单不能删除。"},
        {"claim centre modify", nullptr, [this](const QString& id, Card&) { setStored(id, "cCoVouchType", "wh"); },
         false, "报账中心生成的结算单不能删改。"},
        {"line partner right", [](BillIn& b) { b.lines = {{"", "40.00"}, {"", "60.00", "C002"}}; },
         [this](const QString&, Card&) {
             // The head's partner C001 stays writable. C002 on the second line can be read but not
             // written, so the refusal has to come from looking at the lines as well.
             rights->partnersRestricted = true;
             rights->readPartners = rights->writePartners = {"C001"};
             rights->readPartners << "C002";
         },
         false, "您没有使用客户[C002 北方重工]写的权限。"},
        {"department right delete", nullptr,
         [this](const QString&, Card&) {
             // Department 01 is put on the readable list alone, so the user sees the bill but
             // lacks the right to write it.
             rights->departmentsRestricted = true;
             rights->readDepartments = {"01"};
         },
         true, "您没有使用部门[01 销售部]写的权限。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts with fresh rights, so a restriction set by one prepare can't decide the
        // next case.
        rights = std::make_shared<TableRights>();
        auto bo = bills("AR");
        // No month is closed while the bill is built. February is closed only later, before the
        // operation under test, so the bill dated 2024-02-10 can first be entered and then be
        // refused for its month.
        setLastClosed(0);
        BillIn in;
        if (k.bill) k.bill(in);
        QString id;
        Card card;
        // The card is loaded and changed before prepare runs. The other way round it would carry
        // the prepared state, and the stale case would show the current version.
        if (k.prepare) {
            id = create(*bo, in);
            ASSERT_FALSE(id.isEmpty());
            card = load(*bo, id);
            change(*bo, card, headCell("cDigest", "改"));
            k.prepare(id, card);
        } else {
            card = fill(*bo, in);
        }
        setLastClosed(2);
        // The service is set up again with a new session after the rights and the closed month
        // have changed, so the operation runs under the new state.
        bo->init(session("AR"));
        // The snapshot comes after prepare, so what prepare did to the row is not counted as a
        // change.
        const QString before = bills();
        QString text;
        // A case without prepare is a new bill, hence !k.prepare as the flag that tells a new bill
        // from a modification.
        const bool ok = k.deleting ? remove(*bo, id, text) : save(*bo, card, !k.prepare, text);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, k.text);
        EXPECT_EQ(bills(), before);
        // The save itself refuses too, not only the check before it.
        if (!k.deleting) {
            // This calls save without the check before it and expects the same text. The
            // transaction is never committed.
            Transaction t(*conn);
            EXPECT_FALSE(bo->save(card.head, card.body, text, !k.prepare));
            EXPECT_EQ(text, k.text);
        }
        // The tables are cleared by plain SQL because remove refuses some of these bills, the
        // audited ones for example. Lines go before heads.
        conn->exec("DELETE FROM Ap_CloseBills");
        conn->exec("DELETE FROM Ap_CloseBill");
    }
}

// A bill whose cCoVouchType is 50 can't be removed in the ordinary way. The extra true in the
// second call lifts that refusal, and the same bill then goes completely.
TEST_F(CloseBillTest, NotesDeleteTheirOwnBill)
{
    auto bo = bills("AR");
    const QString id = create(*bo, BillIn{});
    setStored(id, "cCoVouchType", "50");
    QString err;
    EXPECT_FALSE(remove(*bo, id, err));
    ASSERT_TRUE(remove(*bo, id, err, true)) << err;
    EXPECT_TRUE(bills().isEmpty());
}

TEST_F(CloseBillTest, NumbersAreNeverGivenTwiceAndBelongToSideAndType)
{
    auto first = bills("AR", 1);
    auto second = bills("AR", 2);
    Card a = fill(*first, BillIn{});
    Card b = fill(*second, BillIn{});
    // A provisional number is only shown and not reserved, so two sessions that ask before either
    // saves get the same one. It becomes final at the save.
    const QString pa = first->provisionalNumber("48", a.head, "取假号");
    const QString pb = second->provisionalNumber("48", b.head, "取假号");
    EXPECT_EQ(pa, pb);
    change(*first, a, headCell("cVouchID", pa));
    change(*second, b, headCell("cVouchID", pb));
    QString text;
    ASSERT_TRUE(save(*first, a, true, text)) << text;
    ASSERT_TRUE(save(*second, b, true, text)) << text;
    // Both cards were saved with the same provisional number. The second save succeeds all the
    // same, by taking another number and writing it back to its card.
    EXPECT_NE(a.value("cVouchID"), b.value("cVouchID"));

    // The same typed number stands once per side and type.
    BillIn typed;
    // SK-1 is stored three times without a clash: for AR 48, AR 49 and AP 49.
    typed.number = "SK-1";
    create(*first, typed);
    typed.type = "49";
    create(*first, typed);
    typed.side = "AP";
    auto ap = bills("AP");
    create(*ap, typed);
    // bRetake decides what happens to a number already in use. At 0 the save of the AR 49 bill is
    // refused as a duplicate, while AR 48, under a rule left as it was, gets a new number.
    conn->exec("UPDATE arap_NumberRule SET bRetake = 0 WHERE CardNumber = 'RP'");
    typed.side = "AR";
    Card dup = fill(*first, typed);
    EXPECT_FALSE(save(*first, dup, true, text));
    EXPECT_EQ(text, "单据编号重复");
    // Retaken under the other rule.
    typed.type = "48";
    Card re = fill(*first, typed);
    ASSERT_TRUE(save(*first, re, true, text)) << text;
    EXPECT_NE(re.value("cVouchID"), "SK-1");
    expectInvariants();
}

TEST_F(CloseBillTest, NavigationSeesReadableBillsOfItsTypeAndFlagByNumber)
{
    rights = std::make_shared<TableRights>();
    auto bo = bills("AR");
    QStringList ids;
    // The bills are created out of number order, so ids[0] is 0003, ids[1] is 0001, ids[2] is 0002
    // and ids[3] is 0004. Moving by id instead of by number would give other answers below.
    for (const char* n : {"0003", "0001", "0002", "0004"}) {
        BillIn in;
        in.number = n;
        in.partner = QString(n) == "0002" ? "C002" : "C001";
        ids << create(*bo, in);
    }
    BillIn pay;
    pay.type = "49";
    // As text, 0000 comes before 0001, so this payment would turn up as the first bill if the type
    // were not part of the search. The opening bill 00005 would likewise sort before 0001.
    pay.number = "0000";
    create(*bo, pay);
    auto opening = bills("AR", 1, true);
    BillIn old;
    old.number = "00005";
    create(*opening, old);

    // The restriction is set after the bills exist and the service is set up again. It hides 0002,
    // the one bill of C002, from every move.
    rights->partnersRestricted = true;
    rights->readPartners = {"C001"};
    bo->init(session("AR"));
    // The location says how to move from the given id: 1 is the first bill, 2 the previous, 3 the
    // next and 4 the last.
    const auto numberAt = [&](const QString& from, int location) { return load(*bo, from, "48", location).value("cVouchID"); };
    EXPECT_EQ(numberAt(QString(), 1), "0001");
    EXPECT_EQ(numberAt(QString(), 4), "0004");
    EXPECT_EQ(numberAt(ids[1], 3), "0003") << "0002 is not readable";
    // The previous bill from 0003 skips the hidden 0002 and lands on 0001, which is then reported
    // as the first.
    EXPECT_EQ(numberAt(ids[0], 2), "0001");
    EXPECT_TRUE(bo->atFirst());
    EXPECT_FALSE(bo->atLast());
    // Asking for the next bill from the last one stays there and reports the end, rather than
    // giving an empty card.
    EXPECT_EQ(numberAt(ids[3], 3), "0004");
    EXPECT_TRUE(bo->atLast());
    EXPECT_TRUE(load(*bo, ids[2]).value("iID").isEmpty()) << "an unreadable bill is not shown";
    EXPECT_EQ(load(*opening, QString(), "48", 4).value("cVouchID"), "00005");
}

// A failure at each write of a save or delete leaves the bills as before.
TEST_F(CloseBillTest, FailureAtAnyWriteLeavesTheBillsAsBefore)
{
    auto seed = bills("AR");
    const QString kept = create(*seed, BillIn{});
    // The order of operations matters: delete comes last because its final round succeeds and
    // removes the bill that modify works on.
    for (const char* op : {"new", "modify", "delete"}) {
        SCOPED_TRACE(op);
        int failAt = 1;
        // The loop fails the first write, then the second, and so on, until a round has fewer
        // writes than failAt and runs to its end. With three writes, rounds 1 to 3 fail and round
        // 4 succeeds.
        for (;; ++failAt) {
            int writes = 0;
            Session s = session("AR");
            // The hook sees each write before it runs and throws at the chosen one. Its counter
            // starts at zero in each round, as do the session and the service.
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            auto bo = std::make_unique<CloseBillBO>();
            bo->init(s);
            BillIn in;
            in.lines = {{"应收款", "30.00"}, {"预收款", "70.00"}};
            const QString before = bills();
            QString text;
            bool ok = false;
            if (QString(op) == "new") {
                Card c = fill(*bo, in);
                ok = save(*bo, c, true, text);
            } else if (QString(op) == "modify") {
                Card c = load(*bo, kept);
                change(*bo, c, headCell("cDigest", "改"));
                // A second line is added so that the modification has to insert a line as well as
                // update rows. The lines are set to 60 and 40 to match the head's 100.00.
                int line = 2;
                bo->newBodyLine(c.head, c.body, line);
                change(*bo, c, headCell("iAmount_f", "100.00"));
                change(*bo, c, bodyCell(1, "iAmt_f", "60"));
                change(*bo, c, bodyCell(2, "iAmt_f", "40"));
                ok = save(*bo, c, false, text);
            } else {
                ok = remove(*bo, kept, text);
            }
            if (writes < failAt) {
                EXPECT_TRUE(ok) << text;
                break;
            }
            EXPECT_FALSE(ok);
            // The database error doesn't leave the save or remove as an exception. It comes back
            // as false with its message in text.
            EXPECT_EQ(text, "injected failure");
            EXPECT_EQ(bills(), before);
        }
        // On leaving the loop failAt is one more than the number of writes, so a value above 2
        // means at least two. With a single write there would be no half-done state to test.
        EXPECT_GT(failAt, 2) << "the operation writes more than once";
        expectInvariants();
    }
}

TEST_F(CloseBillTest, PaymentsOverTheRatioOfTheMainContractRaiseOneAlarmEach)
{
    // S1 and S2 hang under M1 with limits of a half and a tenth of what M1 has received. S3 has a
    // rate but no parent, so there is nothing to measure it against.
    for (const auto& [id, parent, rate] : std::vector<std::tuple<const char*, const char*, double>>{
             {"M1", "", 0}, {"S1", "M1", 0.5}, {"S2", "M1", 0.1}, {"S3", "", 0.5}})
        conn->insertRow("arap_Contract", {{"strContractID", id}, {"strParentID", parent}, {"cCtrlMode", "1"}, {"dCtrlRate", rate}});
    auto ar = bills("AR");
    BillIn receipt;
    receipt.amountF = "1000.00";
    // The receipt of 1000.00 is booked on M1 through its line. It is the base for the ratios of
    // all later payments.
    receipt.lines = {{"", "", "", "M1"}};
    QString alarm;
    create(*ar, receipt, &alarm);
    EXPECT_TRUE(alarm.isEmpty());

    auto ap = bills("AP");
    BillIn pay;
    pay.side = "AP";
    pay.type = "49";
    pay.amountF = "400.00";
    pay.contract = "S1";
    create(*ap, pay, &alarm);
    EXPECT_TRUE(alarm.isEmpty()) << "400 is under half of 1000: " << alarm;

    // 600 on S1 now and 150 on S2 (over a tenth); S3 has no main contract.
    pay.amountF = "350.00";
    // The first line names no contract and falls to the head's S1, which brings S1 to 400 + 200 =
    // 600, or 0.6 of 1000 against 0.5. S2 gets 150, or 0.15 against 0.1.
    pay.lines = {{"", "200.00"}, {"", "150.00", "", "S2"}};
    create(*ap, pay, &alarm);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(alarm)) << alarm;
    const QDomNodeList found = doc.elementsByTagName("合同");
    ASSERT_EQ(found.size(), 2);
    const QDomElement s1 = found.at(0).toElement();
    EXPECT_EQ(s1.attribute("子合同"), "S1");
    EXPECT_EQ(s1.attribute("主合同"), "M1");
    EXPECT_EQ(s1.attribute("控制方式"), "1");
    EXPECT_EQ(s1.attribute("比率"), "0.5");
    // The paid figure covers all payments on S1 so far, the earlier 400.00 included, and not just
    // the bill being saved.
    EXPECT_EQ(s1.attribute("子合同付款"), "600.00");
    EXPECT_EQ(s1.attribute("主合同收款"), "1000.00");
    EXPECT_EQ(s1.attribute("实际比率"), "0.6000");
    EXPECT_EQ(found.at(1).toElement().attribute("子合同"), "S2");

    // A receipt on the payables side and any receivables bill never alarm.
    BillIn back = pay;
    // The copy keeps the amounts and contracts that have just raised two alarms, so the type alone
    // makes the difference here, and the side in the case after it.
    back.type = "48";
    create(*ap, back, &alarm);
    EXPECT_TRUE(alarm.isEmpty());
    BillIn arPay = pay;
    arPay.side = "AR";
    arPay.partner = "C001";
    create(*ar, arPay, &alarm);
    EXPECT_TRUE(alarm.isEmpty());
    expectInvariants();
}

}  // namespace
