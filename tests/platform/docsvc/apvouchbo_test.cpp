// The other-document service as the cards use it: blank card, field
// changes, lines, check, save, reload, modify, delete, audit and cancel
// audit with their refusals, row versions, rights and navigation.
#include "DocTestKit.h"

#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/OwnPosting.h"
#include "platform/text/AmountText.h"
#include "shell/RsHelpers.h"

#include <gtest/gtest.h>

using namespace arap;
using namespace arap::test;

namespace {

// Some refusals return false with no reason at all; comparing with this also shows that text left
// by an earlier call was cleared.
const QString kDefaultRefusal = QString();

void setHead(Card& c, const QString& field, const QString& value)
{
    // A QDomElement refers to the node in the document, so setting the attribute on the copy
    // changes the card. This goes past fieldChange: nothing is checked and no dependent field
    // follows, which is how the tests build cards the service would refuse while typing.
    for (QDomElement e : RowsetRows(c.head)) e.setAttribute(field, value);
}

// Like setHead for one body row, counted from 1. The row must exist, as at() doesn't accept an
// index out of range.
void setLine(Card& c, int row, const QString& field, const QString& value)
{
    const QList<QDomElement> rows = RowsetRows(c.body);
    QDomElement e = rows.at(row - 1);
    e.setAttribute(field, value);
}

// Made public because the lambdas in the case tables reach the fixture through an ApVouchBOTest
// reference.
class ApVouchBOTest : public DocFixture {
public:
    using DocFixture::conn;
    using DocFixture::lockBook;
    using DocFixture::session;
    using DocFixture::setLastClosed;
};

// ------------------------------------------------------------ round trip

struct RoundTripCase {
    const char* name;
    QString side;
    bool blue;
    QString currency;
    QString amountF;
    QString local;  // expected local amount
    // Expected direction of the head: "1" is debit, "0" credit. A blue receivable and a red
    // payable are debit, the other two credit.
    QString bd_c;
    QString dept, person, due;
};

TEST_F(ApVouchBOTest, SavedDocumentReloadsAsEnteredAndAChangeRaisesTheVersion)
{
    // The foreign cases cover both ways of converting: 100.00 dollars become 710.00, a rate of 7.1
    // multiplied, and 2000.00 yen become 100.00, a rate of 20 divided. The due dates lie 30 days
    // after 2024-03-15 for the customer and 45 days for the vendor.
    const RoundTripCase cases[] = {
        {"AR blue local", "AR", true, "", "1234.56", "1234.56", "1", "01", "P01", "2024-04-14"},
        {"AR red dollars", "AR", false, "美元", "100.00", "710.00", "0", "01", "P01", "2024-04-14"},
        {"AP blue yen divides", "AP", true, "日元", "2000.00", "100.00", "0", "02", "P02", "2024-04-29"},
        {"AP red local", "AP", false, "", "88.80", "88.80", "1", "02", "P02", "2024-04-29"},
    };
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto bo = service(c.side);
        DocSpec spec;
        spec.side = c.side;
        spec.blue = c.blue;
        spec.currency = c.currency;
        spec.amountF = c.amountF;
        spec.digest = QStringLiteral("货款");
        // Two lines splitting the amount, on the other side from the head.
        const Money half = Money::fromCents(readAmount(c.amountF)->units() / (2 * Money::kScale / 100));
        // A document balances when its lines stand opposite the head, so a credit head, "0", takes
        // debit lines.
        const bool linesDebit = c.bd_c == "0";
        // The first line takes half in whole cents, rounded down, and the second the remainder, so
        // the two always add up to the head. For 1234.56 both are 617.28; with an odd number of
        // cents the second would be one cent larger.
        spec.lines = {{QStringLiteral("6001"), half.toString(2), linesDebit},
                      {QStringLiteral("6001"), (*readAmount(c.amountF) - half).toString(2), linesDebit}};
        Card card = fill(*bo, spec);
        // Derived from the partner and the currency.
        EXPECT_EQ(card.value("bd_c"), c.bd_c);
        EXPECT_EQ(card.value("cDeptCode"), c.dept);
        EXPECT_EQ(card.value("cPerson"), c.person);
        EXPECT_EQ(card.value("caccountpdate"), c.due);
        EXPECT_EQ(card.value("iAmount"), c.local);
        EXPECT_EQ(card.value("dVouchDate"), "2024-03-15");
        EXPECT_EQ(card.value("cOperator"), "张会计");

        QString err;
        ASSERT_TRUE(save(*bo, card, true, err)) << err;
        const QString link = card.value("cLink");
        // The key is the two-character type followed by the eight-character number. Other tests
        // rely on this when they cut the number out with link.mid(2).
        ASSERT_EQ(link, typeOf(c.side) + card.value("cVouchID"));
        EXPECT_EQ(card.value("cVouchID").size(), 8);
        // A new document starts at version 0, and each change that is really written adds one.
        EXPECT_EQ(card.value("Zorvts"), "0");

        // What the save gave back is the document as stored, names and
        // line keys included.
        Card again = load(*bo, link);
        // Comparing the whole XML catches any field that save hands back differently from what a
        // load reads, without naming the fields one by one.
        EXPECT_EQ(card.head.toString(-1), again.head.toString(-1));
        EXPECT_EQ(card.body.toString(-1), again.body.toString(-1));
        EXPECT_FALSE(again.value(c.side == "AP" ? "cVenName" : "cCusName").isEmpty());
        EXPECT_FALSE(again.value("cDepName").isEmpty());
        EXPECT_FALSE(again.value("cPersonName").isEmpty());
        EXPECT_EQ(again.value("cTypeName"), c.side == "AP" ? "应付单" : "应收单");
        ASSERT_EQ(again.lineCount(), 2);
        // The line keys rise in the order in which the lines were entered, so a reload keeps that
        // order.
        EXPECT_LT(again.line(1, "Auto_id").toLongLong(), again.line(2, "Auto_id").toLongLong());
        EXPECT_EQ(again.value("iRAmount"), c.local);
        // Audit is what fills cCheckMan, so it must still be empty on a document that was only
        // saved.
        EXPECT_TRUE(again.value("cCheckMan").isEmpty());

        ASSERT_TRUE(bo->fieldChange(headCell("cDigest", "改过的摘要"), again.head, again.body, err)) << err;
        ASSERT_TRUE(save(*bo, again, false, err)) << err;
        // Save puts the new version into the card, which is why the same card can be saved again
        // below without a reload.
        EXPECT_EQ(again.value("Zorvts"), "1");
        EXPECT_EQ(load(*bo, link).value("cDigest"), "改过的摘要");

        // Saving what is stored changes nothing, not even the version.
        ASSERT_TRUE(save(*bo, again, false, err)) << err;
        EXPECT_EQ(storedVersion(link), "1");
    }
}

TEST_F(ApVouchBOTest, ApostrophesAndAngleBracketsTravelAndAreStoredAsTyped)
{
    auto bo = service("AR");
    // The text mixes characters that mean something in SQL, in XML or in both. It has to survive
    // being an XML attribute on the way in and out and a column value in between.
    const QString digest = QStringLiteral("O'Neil <b>\"急\"</b> & 5% ' or 1=1 --");
    DocSpec spec;
    // The partner is typed by its short name here; the stored code, checked below, must be C'03,
    // which has an apostrophe of its own.
    spec.partner = QStringLiteral("O'Neil");  // by short name
    spec.digest = digest;
    spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00"), false}};
    Card card = fill(*bo, spec);
    QString err;
    ASSERT_TRUE(bo->fieldChange(bodyCell(1, "cDefine22", "<x a='1'/>"), card.head, card.body, err)) << err;
    ASSERT_TRUE(save(*bo, card, true, err)) << err;
    const QString link = card.value("cLink");
    // The columns are read directly as well as through a load, since a fault made on writing and
    // undone on reading would not show in the card.
    EXPECT_EQ(conn->scalar("SELECT cDigest FROM Ap_Vouch WHERE cLink = ?", {link}).toString(), digest);
    EXPECT_EQ(conn->scalar("SELECT cDwCode FROM Ap_Vouch WHERE cLink = ?", {link}).toString(), "C'03");
    const Card again = load(*bo, link);
    EXPECT_EQ(again.value("cDigest"), digest);
    EXPECT_EQ(again.value("cCusName"), "O'Neil <Trading> & Co");
    EXPECT_EQ(again.line(1, "cDefine22"), "<x a='1'/>");
}

TEST_F(ApVouchBOTest, NewLineBalancesTheHeadAndDeletedLinesGoAtSave)
{
    auto bo = service("AR");
    DocSpec spec;
    spec.amountF = QStringLiteral("100.00");
    spec.digest = QStringLiteral("服务费");
    Card card = fill(*bo, spec);
    int line = 1;
    // A new line proposes what the head still lacks. With a debit head of 100.00 and no lines,
    // that is the full 100.00 on the credit side, and the digest is taken over from the head.
    bo->newBodyLine(card.head, card.body, line);
    EXPECT_EQ(card.line(1, "bd_c"), "0");
    EXPECT_EQ(card.line(1, "cDirection"), "贷");
    EXPECT_EQ(card.line(1, "iAmount"), "100.00");
    EXPECT_EQ(card.line(1, "cDigest"), "服务费");
    QString err;
    ASSERT_TRUE(bo->fieldChange(bodyCell(1, "iAmount_f", "60"), card.head, card.body, err)) << err;
    // The cell may hold the code together with its name, as a reference list would give it; only
    // the code is kept.
    ASSERT_TRUE(bo->fieldChange(bodyCell(1, "cCode", "6001 主营业务收入"), card.head, card.body, err)) << err;
    EXPECT_EQ(card.line(1, "cCode"), "6001");
    line = 2;
    bo->newBodyLine(card.head, card.body, line);
    EXPECT_EQ(card.line(2, "iAmount"), "40.00");
    ASSERT_TRUE(save(*bo, card, true, err)) << err;
    const QString link = card.value("cLink");
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouchs WHERE cLink = ?", {link}).toInt(), 2);

    // The card deletes line 1 and moves its amount to line 2.
    Card edit = load(*bo, link);
    ASSERT_EQ(edit.lineCount(), 2);
    const QString keptId = edit.line(2, "Auto_id");
    // A deleted line is only marked and stays in the card until save, so the other line is still
    // addressed as row 2.
    setLine(edit, 1, "editprop", "D");
    ASSERT_TRUE(bo->fieldChange(bodyCell(2, "iAmount_f", "100"), edit.head, edit.body, err)) << err;
    ASSERT_TRUE(save(*bo, edit, false, err)) << err;
    const RecordSet lines = conn->query("SELECT Auto_id, iAmount FROM Ap_Vouchs WHERE cLink = ?", {link});
    ASSERT_EQ(lines.recordCount(), 1);
    // The line that stays keeps its key, so save updates it in place instead of deleting and
    // inserting all lines anew.
    EXPECT_EQ(lines["Auto_id"].toString(), keptId);
    EXPECT_EQ(lines["iAmount"].toMoney(), Money::fromWhole(100));

    // Lines that no longer balance the head are refused.
    Card bad = load(*bo, link);
    // The field change itself passes with 90 against a head of 100; the balance is judged only at
    // save, once all lines are in. The version is still 1 afterwards, from the one edit that was
    // saved.
    ASSERT_TRUE(bo->fieldChange(bodyCell(1, "iAmount_f", "90"), bad.head, bad.body, err)) << err;
    EXPECT_FALSE(save(*bo, bad, false, err));
    EXPECT_EQ(err, "表头金额与表体金额不平衡。");
    EXPECT_EQ(storedVersion(link), "1");
}

struct CheckCase {
    const char* name;
    // Breaks a card that would otherwise pass in exactly one way, so the refusal can only come
    // from that. It also gets the fixture and the service, for cases that change settings instead
    // of the card.
    std::function<void(ApVouchBOTest&, ApVouchBO&, Card&)> spoil;
    QString refusal;
};

TEST_F(ApVouchBOTest, CheckRefusesWhatCouldNeverBePostedRight)
{
    const CheckCase cases[] = {
        {"no partner", [](auto&, auto&, Card& c) { setHead(c, "cDwCode", ""); }, "客户不能为空！"},
        {"unknown partner", [](auto&, auto&, Card& c) { setHead(c, "cDwCode", "C999"); }, "客户[C999]不存在！"},
        {"unknown account", [](auto&, auto&, Card& c) { setHead(c, "cCode", "9999"); }, "科目[9999]不存在！"},
        {"account not a leaf", [](auto&, auto&, Card& c) { setHead(c, "cCode", "66"); }, "科目[66]不是末级科目！"},
        {"account of the other side", [](auto&, auto&, Card& c) { setHead(c, "cCode", "2202"); },
         "科目[2202]不是本系统的受控科目！"},
        {"foreign currency without rate",
         [](auto&, ApVouchBO& bo, Card& c) {
             // The currency goes through the service so that the card really becomes a foreign
             // one; the rate is then emptied directly, leaving a state that only the full check
             // can catch.
             QString e;
             bo.fieldChange(headCell("cexch_name", "USD"), c.head, c.body, e);
             setHead(c, "iExchRate", "");
         },
         "外币单据必须输入汇率！"},
        {"zero amount", [](auto&, auto&, Card& c) { setHead(c, "iAmount", "0"); setHead(c, "iAmount_f", "0"); }, "金额不能为零！"},
        {"unknown department", [](auto&, auto&, Card& c) { setHead(c, "cDeptCode", "77"); }, "部门[77]不存在！"},
        {"bad date", [](auto&, auto&, Card& c) { setHead(c, "dVouchDate", "2024-02-30"); }, "单据日期[2024-02-30]不正确！"},
        {"date in a closed month",
         [](ApVouchBOTest& t, ApVouchBO& bo, Card&) {
             // The default document is dated 2024-03-15, so closing month 3 puts it in a closed
             // month. The service is initialised again to work with the changed setting.
             t.setLastClosed(3);
             bo.init(t.session("AR"));
         },
         "单据日期所在月已结账，请重新输入日期"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case closes March, so each case begins with all months open, before its service
        // is created.
        setLastClosed(0);
        auto bo = service("AR");
        Card card = fill(*bo, DocSpec{});
        c.spoil(*this, *bo, card);
        QString err;
        EXPECT_FALSE(bo->check(card.head, card.body, err, true));
        EXPECT_EQ(err, c.refusal);
        // Save must refuse with the same text as check, so a card that skips the check can't store
        // the document either.
        EXPECT_FALSE(save(*bo, card, true, err));
        EXPECT_EQ(err, c.refusal);
    }
    // Counted once after the loop: none of the refused saves may have left a row behind.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), 0);

    // Posting on the login date, a document of a closed month can still be audited later.
    setLastClosed(3);
    setRegDateRefer(1);
    // Only the save is tested here. The login date is in March too, so an audit at this moment
    // would still be refused, as a later test shows.
    auto bo = service("AR");
    Card card = fill(*bo, DocSpec{});
    QString err;
    EXPECT_TRUE(save(*bo, card, true, err)) << err;
}

// A date in a closed month is refused where it is typed while postings
// follow the document date; posting on the login date takes it.
TEST_F(ApVouchBOTest, ADateInAClosedMonthIsRefusedWhereItIsTyped)
{
    for (const int option : {0, 1}) {
        SCOPED_TRACE(option);
        // The card is filled while all months are open and documents post on their own date. The
        // month is closed only afterwards, so the date change below is the one step that can be
        // refused.
        setLastClosed(0);
        setRegDateRefer(0);
        auto bo = service("AR");
        Card card = fill(*bo, DocSpec{});
        setLastClosed(3);
        setRegDateRefer(option);
        bo->init(session("AR"));
        QString err;
        // February is closed along with March, as 3 is the last closed month. With option 0 the
        // change returns false and gives the reason, with option 1 it returns true and leaves err
        // empty.
        EXPECT_EQ(bo->fieldChange(headCell("dVouchDate", "2024-02-10"), card.head, card.body, err), option == 1);
        EXPECT_EQ(err, option == 1 ? QString() : QStringLiteral("单据日期所在月已结账，请重新输入日期"));
    }
    setLastClosed(0);
    setRegDateRefer(0);
}

// ------------------------------------------------------------ delete

TEST_F(ApVouchBOTest, DeleteNeedsTheStoredVersionAndAnUnauditedDocument)
{
    auto bo = service("AR");
    DocSpec spec;
    spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00"), false}};
    const QString link = create(*bo, spec);
    // Taken before the refused delete and compared after it, to show that the refusal touched
    // nothing stored.
    const QString before = snapshot();
    QString err;
    // The stored version is 0, so 7 stands for a card loaded before someone else's change.
    EXPECT_FALSE(remove(*bo, link, err, "7"));
    EXPECT_EQ(err, "该单据已被其他人修改，请执行刷新功能后再试。");
    EXPECT_EQ(snapshot(), before);

    QString text;
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    EXPECT_FALSE(remove(*bo, link, err));
    EXPECT_EQ(err, "该单据已审核，不能删除。");
    ASSERT_TRUE(cancelAudit(*bo, link, text)) << text;

    // Attachments hang on the document's Auto_ID and its card number, not on cLink, so the insert
    // looks the ID up from the document.
    conn->exec("INSERT INTO arap_Attachment (cardnum, iKeyID, cFileName, dAdded) "
               "SELECT 'AR04', Auto_ID, 'a.pdf', '2024-03-15 10:00:00' FROM Ap_Vouch WHERE cLink = ?",
               {link});
    EXPECT_FALSE(remove(*bo, link, err));
    EXPECT_EQ(err, "请先请删除单据附件！");
    conn->exec("DELETE FROM arap_Attachment");

    // A cCoVouchType of ZZ marks a receivable generated from advanced expenses, which can't be
    // deleted here. It is set back to NULL below so that it doesn't block the final delete.
    conn->exec("UPDATE Ap_Vouch SET cCoVouchType = 'ZZ' WHERE cLink = ?", {link});
    EXPECT_FALSE(remove(*bo, link, err));
    EXPECT_EQ(err, "代垫费用生成的应收单不能删除。");
    conn->exec("UPDATE Ap_Vouch SET cCoVouchType = NULL WHERE cLink = ?", {link});

    // The processing list sends no version.
    ASSERT_TRUE(remove(*bo, link, err, QString())) << err;
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouch").toInt(), 0);
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Vouchs").toInt(), 0);
    // With no version to compare, a repeated delete is recognised by the missing document and gets
    // a text of its own.
    EXPECT_FALSE(remove(*bo, link, err, QString()));
    EXPECT_EQ(err, "可能其他人已经将当前单据删除，请执行刷新功能后再试。");
}

// ------------------------------------------------------------ audit

struct AuditCase {
    const char* name;
    QString side;
    bool blue;
    QString currency;
    // 0 posts on the document date, 1 on the login date, which is 2024-03-15 in these tests.
    int regDateRefer;
    QString date;
    // expected ledger row
    QString column;  // side column that carries the amount
    // Raw stored integers, 10000 to one unit of currency: 123456 is stored as 1234560000.
    qint64 local, foreign;
    QString sign;
    int period;
    QString regDate;
};

TEST_F(ApVouchBOTest, AuditPostsTheOwnRowOnTheSideColumnAndCancelAuditRemovesIt)
{
    // A red document stays in its side's usual column with a negative amount and the sign F; it
    // doesn't move to the other column. For the red dollars, 100 at 7.1 gives 710, stored as
    // -7100000, beside -1000000 in the foreign column. For the red yen, 100 divided by 20 gives 5,
    // stored as -50000. The period follows the posting date: a document of February posted on the
    // login date falls in period 3.
    const AuditCase cases[] = {
        {"AR blue local, document date", "AR", true, "", 0, "2024-02-10", "iDAmount", 1234560000, 1234560000, "Z", 2,
         "2024-02-10"},
        {"AR red dollars, login date", "AR", false, "美元", 1, "2024-02-10", "iDAmount", -7100000, -1000000, "F", 3,
         "2024-03-15"},
        {"AP blue local", "AP", true, "", 0, "2024-05-31", "iCAmount", 1234560000, 1234560000, "Z", 5, "2024-05-31"},
        {"AP red yen, login date", "AP", false, "日元", 1, "2024-01-02", "iCAmount", -50000, -1000000, "F", 3,
         "2024-03-15"},
    };
    for (const AuditCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below read the whole ledger without a condition, so it must hold this case's
        // row alone.
        conn->exec("DELETE FROM Ap_Detail");
        setRegDateRefer(c.regDateRefer);
        auto bo = service(c.side);
        DocSpec spec;
        spec.side = c.side;
        spec.blue = c.blue;
        spec.currency = c.currency;
        spec.date = c.date;
        spec.amountF = c.currency.isEmpty() ? QStringLiteral("123456") : QStringLiteral("100");
        spec.digest = QStringLiteral("审核记账");
        const QString link = create(*bo, spec);
        const QString number = link.mid(2);
        // Taken between save and audit; cancel audit has to bring the data back to exactly this,
        // version aside.
        const QString before = snapshot();
        QString text;
        ASSERT_TRUE(audit(*bo, link, text)) << text;
        EXPECT_EQ(conn->scalar("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ?", {link}).toString(), "张会计");
        EXPECT_EQ(storedVersion(link), "1");

        const RecordSet rows = conn->query("SELECT * FROM Ap_Detail");
        ASSERT_EQ(rows.recordCount(), 1);
        const QString other = c.column == "iDAmount" ? "iCAmount" : "iDAmount";
        EXPECT_EQ(rows["cFlag"].toString(), c.side);
        EXPECT_EQ(rows[c.column].toInt64(), c.local);
        EXPECT_EQ(rows[c.column + "_f"].toInt64(), c.foreign);
        // The amount must stand in one column only, in local and in foreign currency alike.
        EXPECT_EQ(rows[other].toInt64(), 0);
        EXPECT_EQ(rows[other + "_f"].toInt64(), 0);
        EXPECT_EQ(rows["cSign"].toString(), c.sign);
        EXPECT_EQ(rows["iPeriod"].toInt(), c.period);
        EXPECT_EQ(rows["dRegDate"].toString(), c.regDate);
        EXPECT_EQ(rows["dPZDate"].toString(), c.regDate);
        EXPECT_EQ(rows["dVouchDate"].toString(), c.date);
        EXPECT_EQ(rows["cVouchType"].toString(), typeOf(c.side));
        // On its own row the document is both the voucher and the one it refers to, and its type
        // is also the processing style. Rows written by later processing differ in these fields,
        // which is how cancel audit tells them apart.
        EXPECT_EQ(rows["cCoVouchType"].toString(), typeOf(c.side));
        EXPECT_EQ(rows["cProcStyle"].toString(), typeOf(c.side));
        EXPECT_EQ(rows["cVouchID"].toString(), number);
        EXPECT_EQ(rows["cCoVouchID"].toString(), number);
        // The processing number is JZ followed by the document's key. The lock that voucher making
        // takes in the cancel tests uses the same text.
        EXPECT_EQ(rows["cCancelNo"].toString(), "JZ" + typeOf(c.side) + number);
        EXPECT_EQ(rows["cVouchSType"].toString(), "2");
        EXPECT_EQ(rows["iFlag"].toInt(), 0);
        EXPECT_EQ(rows["cDwCode"].toString(), c.side == "AR" ? "C001" : "V001");
        EXPECT_EQ(rows["cDigest"].toString(), "审核记账");
        // A local document has no currency in this spec, yet its ledger row names the local
        // currency.
        EXPECT_EQ(rows["cExch_Name"].toString(), c.currency.isEmpty() ? QStringLiteral("人民币") : c.currency);
        EXPECT_TRUE(rows["cPZID"].isNull());

        ASSERT_TRUE(cancelAudit(*bo, link, text)) << text;
        EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 0);
        EXPECT_TRUE(conn->scalar("SELECT cCheckMan FROM Ap_Vouch WHERE cLink = ?", {link}).isNull());
        // Audit and cancel audit each raise the version, from 0 to 1 to 2, so a card opened before
        // either of them is stale.
        EXPECT_EQ(storedVersion(link), "2");
        // Cancel audit takes locks while it works and must have given all of them back.
        EXPECT_EQ(lockBook->held(), 0);
        // Apart from the version, the document is as it was before the audit.
        conn->exec("UPDATE Ap_Vouch SET Zorvts = 0 WHERE cLink = ?", {link});
        EXPECT_EQ(snapshot(), before);
    }
}

// A document without a head account posts to the partner's account in its
// currency: the control row, else the basic row of that currency, else none.
TEST_F(ApVouchBOTest, AnOwnRowWithoutAHeadAccountTakesThePartnersAccount)
{
    setPartnerAccounts();
    struct Case {
        const char* side;
        QString currency;
        QString partner;
        const char* account;  // "" Null
    };
    // The first and third cases differ only in the partner and still get different accounts, so
    // the currency alone doesn't decide. The last has no account for yen and must post without one
    // instead of falling back to the account of the local currency.
    const Case cases[] = {
        {"AR", "", "", "112211"},
        {"AR", "美元", "", "112202"},
        {"AR", "", "C002", "112201"},
        {"AP", "", "", "220211"},
        {"AP", "日元", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.currency.toStdString() + " " + c.partner.toStdString());
        conn->exec("DELETE FROM Ap_Detail");
        auto bo = service(c.side);
        DocSpec spec;
        spec.side = c.side;
        spec.currency = c.currency;
        spec.partner = c.partner;
        const QString link = create(*bo, spec);
        QString text;
        ASSERT_TRUE(audit(*bo, link, text)) << text;
        // The account is looked up for the ledger row only; the document itself keeps its empty
        // account.
        EXPECT_EQ(conn->scalar("SELECT cCode FROM Ap_Vouch WHERE cLink = ?", {link}).toString(), "");
        const RecordSet rows = conn->query("SELECT cCode FROM Ap_Detail");
        ASSERT_EQ(rows.recordCount(), 1);
        EXPECT_EQ(rows.at(0, 0).toString(), c.account);
        // A null and an empty string both read as "", so this line is what shows that a missing
        // account is stored as null.
        EXPECT_EQ(rows.at(0, 0).isNull(), QString(c.account).isEmpty());
    }
}

TEST_F(ApVouchBOTest, AuditRefusesClosedPostingMonthsOtherYearsAndStaleOrDoneDocuments)
{
    // Posting goes by the login date, whose month is now closed. The document can be saved all the
    // same, and the audit is what fails, naming month 3.
    setLastClosed(3);
    setRegDateRefer(1);
    auto bo = service("AR");
    DocSpec spec;
    spec.date = QStringLiteral("2024-03-10");
    const QString link = create(*bo, spec);
    QString text;
    EXPECT_FALSE(audit(*bo, link, text));
    EXPECT_EQ(text, "3月份已结账，请修改选项中的[单据审核日期依据]。");

    // March is open again and posting follows the document date, which takes the closed month out
    // of play for the refusals below.
    setLastClosed(0);
    setRegDateRefer(0);
    bo->init(session("AR"));
    // With posting on the document date, this one would have to be booked in 2025, outside the
    // year of the login. Saving it is allowed, auditing it is not.
    spec.date = QStringLiteral("2025-01-05");
    const QString nextYear = create(*bo, spec);
    EXPECT_FALSE(audit(*bo, nextYear, text));
    EXPECT_EQ(text, "下年度单据不能在本年度审核，若想审核请修改选项中的[单据审核日期依据]。");

    // Stale, missing and already audited: refused with an empty reason
    // (the card shows its default text).
    EXPECT_FALSE(audit(*bo, link, text, "5"));
    EXPECT_EQ(text, kDefaultRefusal);
    EXPECT_FALSE(audit(*bo, "R099999999", text, "0"));
    EXPECT_EQ(text, kDefaultRefusal);
    // The same document passes once the right version is sent, which shows that the refusals above
    // left it unaudited. The second attempt then fails because the audit is already done.
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    EXPECT_FALSE(audit(*bo, link, text));
    EXPECT_EQ(text, kDefaultRefusal);
    // One row for several attempts: no refused audit has posted anything.
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail").toInt(), 1);

    // A modify of the audited document is refused by the service too.
    Card card = load(*bo, link);
    QString err;
    EXPECT_FALSE(save(*bo, card, false, err));
    EXPECT_EQ(err, "该单据已审核，不能修改。");
}

TEST_F(ApVouchBOTest, BatchAuditLocatesByNumberWithoutVersion)
{
    auto bo = service("AP");
    DocSpec spec;
    spec.side = QStringLiteral("AP");
    const QString link = create(*bo, spec);
    const QString number = link.mid(2);
    QString text;
    // The batch list puts the number where the key belongs and sends no version.
    Transaction t(*conn);
    // The arguments are swapped on purpose: the bare number stands where the key normally goes and
    // the key where the number goes. The service must still find the document, and with a null
    // version it compares none.
    ASSERT_TRUE(bo->audit(auditCondition(number, QString(), "P0", link), text)) << text;
    t.commit();
    EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AP'").toInt(), 1);
}

struct CancelCase {
    const char* name;
    // Puts something in the way of an audited document, through the ledger, the settings or the
    // locks of session 2.
    std::function<void(ApVouchBOTest&, const QString& link)> arrange;
    QString refusal;
};

TEST_F(ApVouchBOTest, CancelAuditRefusesWhenAnythingElseHoldsTheDocument)
{
    // The inserted ledger rows all refer to the document through cCoVouchType and cCoVouchID, and
    // the processing style picks the text: 9P is a write-off, 9K a transfer, anything else gets
    // the general wording. The last case removes the document's own row: an audited document
    // without one counts as made by other processing.
    const CancelCase cases[] = {
        {"voucher on the own row",
         [](ApVouchBOTest& t, const QString&) { t.conn->exec("UPDATE Ap_Detail SET cPZID = 'PZ-0001'"); },
         "该单据已经制凭证，不能弃审。"},
        {"voucher mark on the document",
         [](ApVouchBOTest& t, const QString& l) { t.conn->exec("UPDATE Ap_Vouch SET cPZID = 'PZ-0002' WHERE cLink = ?", {l}); },
         "该单据已经制凭证，不能弃审。"},
        {"written off",
         [](ApVouchBOTest& t, const QString& l) {
             t.conn->exec("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cProcStyle, "
                          "cCancelNo, iCAmount) VALUES ('AR', 3, '48', '0001', 'R0', ?, '9P', 'HX01', 1000000)",
                          {l.mid(2)});
         },
         "已核销,不能恢复"},
        {"transferred",
         [](ApVouchBOTest& t, const QString& l) {
             t.conn->exec("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cProcStyle, "
                          "cCancelNo, iCAmount) VALUES ('AR', 3, '9K', 'Y1', 'R0', ?, '9K', 'YCY01', 1000000)",
                          {l.mid(2)});
         },
         "已转账,不能恢复"},
        {"another processing",
         [](ApVouchBOTest& t, const QString& l) {
             // This row names the document as its own voucher too, so only the style, the
             // processing number and an iFlag of 3 set it apart from the row the audit posted,
             // where iFlag is 0.
             t.conn->exec("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cProcStyle, "
                          "cCancelNo, iFlag) VALUES ('AR', 3, 'R0', ?, 'R0', ?, '9C', 'PJZ01', 3)",
                          {l.mid(2), l.mid(2)});
         },
         "已做过后续处理，不能弃审。"},
        {"posting month closed", [](ApVouchBOTest& t, const QString&) { t.setLastClosed(3); }, "单据记账月份已经结账，不能弃审。"},
        {"partner held by another session",
         [](ApVouchBOTest& t, const QString&) { t.lockBook->lock(2, "90", "C001"); }, "该单据被锁定，请稍侯再试。"},
        {"voucher making under way",
         [](ApVouchBOTest& t, const QString& l) { t.lockBook->lock(2, "ZD", "JZ" + l); }, "该单据被锁定，请稍侯再试。"},
        {"audited by a processing",
         [](ApVouchBOTest& t, const QString&) { t.conn->exec("DELETE FROM Ap_Detail"); }, "该单据由其他处理生成，不能弃审。"},
    };
    for (const CancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case leaves its document audited, since the cancel is refused. Its ledger rows
        // have to go first, as some cases update or delete the ledger without a condition.
        conn->exec("DELETE FROM Ap_Detail");
        setLastClosed(0);
        auto bo = service("AR");
        const QString link = create(*bo, DocSpec{});
        QString text;
        ASSERT_TRUE(audit(*bo, link, text)) << text;
        c.arrange(*this, link);
        // The service is initialised again so that it works with what arrange changed, such as the
        // closed month.
        bo->init(session("AR"));
        // Taken after arrange, so the comparison covers only what the refused cancel audit did.
        const QString before = snapshot();
        EXPECT_FALSE(cancelAudit(*bo, link, text));
        EXPECT_EQ(text, c.refusal);
        EXPECT_EQ(snapshot(), before);
        // A refused cancel audit must release whatever it had locked. The count is for session 1
        // alone, because session 2 may still hold the lock that arrange took.
        EXPECT_EQ(lockBook->heldBy(1), 0);
        lockBook->unlock(2, "90", "C001");
        lockBook->unlock(2, "ZD", "JZ" + link);
    }

    auto bo = service("AR");
    const QString link = create(*bo, DocSpec{});
    QString text;
    // An unaudited document gets a reason of its own, unlike the stale version below, which is
    // refused without one.
    EXPECT_FALSE(cancelAudit(*bo, link, text));
    EXPECT_EQ(text, "该单据尚未审核，不能弃审。");
    ASSERT_TRUE(audit(*bo, link, text)) << text;
    // The audit raised the version to 1, so 0 is what a card opened before the audit would send.
    EXPECT_FALSE(cancelAudit(*bo, link, text, "0"));
    EXPECT_EQ(text, kDefaultRefusal);
}

// ------------------------------------------------------------ two sessions

TEST_F(ApVouchBOTest, ASecondUsersChangeMakesTheFirstUsersCardStale)
{
    auto first = service("AR", 1);
    auto second = service("AR", 2);
    DocSpec spec;
    spec.lines = {{QStringLiteral("6001"), QStringLiteral("100.00"), false}};
    const QString link = create(*first, spec);
    // Both cards are loaded before either is changed, so both carry version 0.
    Card mine = load(*first, link);
    Card theirs = load(*second, link);

    QString err;
    ASSERT_TRUE(second->fieldChange(headCell("cDigest", "他人修改"), theirs.head, theirs.body, err)) << err;
    ASSERT_TRUE(save(*second, theirs, false, err)) << err;
    const QString after = snapshot();

    // Typing into a stale card still works; the version is compared only when something is to be
    // written.
    ASSERT_TRUE(first->fieldChange(headCell("cDigest", "我的修改"), mine.head, mine.body, err)) << err;
    EXPECT_FALSE(save(*first, mine, false, err));
    EXPECT_EQ(err, "该单据已被其他人修改，请执行刷新功能后再试。");
    QString text;
    // The first user's old version is passed explicitly, so that audit and delete are tried with
    // what that card really holds.
    EXPECT_FALSE(audit(*first, link, text, mine.value("Zorvts")));
    EXPECT_EQ(text, kDefaultRefusal);
    EXPECT_FALSE(remove(*first, link, err, mine.value("Zorvts")));
    EXPECT_FALSE(err.isEmpty());
    // None of the three refused attempts may have changed what the second user saved.
    EXPECT_EQ(snapshot(), after);
    EXPECT_EQ(load(*first, link).value("cDigest"), "他人修改");
}

// ------------------------------------------------------------ rights

TEST_F(ApVouchBOTest, WritesNeedTheWriteRightOnPartnerAndDepartment)
{
    auto bo = service("AR");
    // Both documents are created before any restriction applies, since the one for C002 could not
    // be saved afterwards.
    const QString own = create(*bo, DocSpec{});
    DocSpec other;
    other.partner = QStringLiteral("C002");
    const QString foreign = create(*bo, other);

    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    // C002 may be read but not written, so its documents still load and the refusals below concern
    // writing alone.
    rights->readPartners = {"C001", "C002"};
    rights->writePartners = {"C001"};
    bo->init(session("AR"));

    const QString refusal = "您没有使用客户[C002 北方重工]写的权限。";
    QString err, text;
    Card card = fill(*bo, DocSpec{});
    EXPECT_FALSE(bo->fieldChange(headCell("cDwCode", "C002"), card.head, card.body, err));
    EXPECT_EQ(err, refusal);
    // The partner is set past the field check, to show that save checks the right itself and
    // doesn't rely on the card having done so.
    setHead(card, "cDwCode", "C002");
    EXPECT_FALSE(save(*bo, card, true, err));
    EXPECT_EQ(err, refusal);
    EXPECT_FALSE(audit(*bo, foreign, text));
    EXPECT_EQ(text, refusal);
    EXPECT_FALSE(remove(*bo, foreign, err));
    EXPECT_EQ(err, refusal);
    // Moving a document of a partner one may not write to one that one may.
    Card moved = load(*bo, foreign);
    // The new partner would be allowed, so the refusal shows that save also checks the partner the
    // stored document has.
    setHead(moved, "cDwCode", "C001");
    EXPECT_FALSE(save(*bo, moved, false, err));
    EXPECT_EQ(err, refusal);

    rights->departmentsRestricted = true;
    // The partner C001 is writable, so only department 01, readable but not writable, stands in
    // the way. Once it is made writable, the same audit succeeds.
    rights->readDepartments = {"01"};
    bo->init(session("AR"));
    EXPECT_FALSE(audit(*bo, own, text));
    EXPECT_EQ(text, "您没有使用部门[01 销售部]写的权限。");
    rights->writeDepartments = {"01"};
    bo->init(session("AR"));
    EXPECT_TRUE(audit(*bo, own, text)) << text;
}

// A document one may not read is refused by one text that gives away
// neither the partner nor the department it names.
TEST_F(ApVouchBOTest, LoadOfAnUnreadableDocumentNamesNothingItHolds)
{
    struct Case {
        const char* name;
        bool partnerReadable;
        bool departmentReadable;
    };
    const Case cases[] = {
        {"partner unreadable", false, true},
        {"department unreadable", true, false},
        {"neither readable", false, false},
    };
    auto bo = service("AR");
    DocSpec spec;  // C001 brings department 01 along
    const QString link = create(*bo, spec);
    // Without department 01 on the document, the case with the unreadable department would prove
    // nothing.
    ASSERT_EQ(load(*bo, link).value("cDeptCode"), "01");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rights = std::make_shared<TableRights>();
        // Both restrictions are on in every case; what isn't listed as readable is then
        // unreadable.
        rights->partnersRestricted = rights->departmentsRestricted = true;
        if (c.partnerReadable) rights->readPartners = {"C001"};
        if (c.departmentReadable) rights->readDepartments = {"01"};
        bo->init(session("AR"));
        QDomDocument head, body;
        int vtId = 0;
        QString err;
        EXPECT_FALSE(bo->load(loadCondition(1, link, std::nullopt, "R0", 0), head, body, vtId, err));
        EXPECT_EQ(err, "您没有查看该单据的权限。");
        // A refused load still has to return a head with one row, but with no partner in it;
        // first() here depends on that row.
        EXPECT_TRUE(rowsetValues(head).first().value("cDwCode").isEmpty());
        EXPECT_EQ((Card{head, body}.lineCount()), 0);
    }
}

TEST_F(ApVouchBOTest, NavigationMovesWithinTypeAndDirectionAndPassesOverUnreadableDocuments)
{
    auto bo = service("AR");
    QStringList blue, red;
    // The partners alternate, so that hiding C002 later leaves a readable document on either side
    // of an unreadable one.
    for (const char* partner : {"C001", "C002", "C001", "C002"}) {
        DocSpec s;
        s.partner = QString::fromUtf8(partner);
        blue << create(*bo, s);
    }
    DocSpec r;
    r.blue = false;
    // The red documents come after all the blue ones, so moving on from the last blue one would
    // land here if the direction were ignored.
    red << create(*bo, r);
    red << create(*bo, r);

    // The third argument is the move: 1 first, 2 previous, 3 next, 4 last and 0 the document
    // itself. The fourth selects blue or red.
    Card c = load(*bo, blue[1], 1, true);
    EXPECT_EQ(c.value("cLink"), blue[0]);
    EXPECT_TRUE(bo->atFirst());
    EXPECT_FALSE(bo->atLast());
    c = load(*bo, blue[0], 3, true);
    EXPECT_EQ(c.value("cLink"), blue[1]);
    c = load(*bo, blue[0], 4, true);
    EXPECT_EQ(c.value("cLink"), blue[3]);
    EXPECT_TRUE(bo->atLast());
    // Next from the last stays on it.
    c = load(*bo, blue[3], 3, true);
    EXPECT_EQ(c.value("cLink"), blue[3]);
    c = load(*bo, red[1], 2, false);
    EXPECT_EQ(c.value("cLink"), red[0]);
    c = load(*bo, red[0], 1, false);
    // The first red document is red[0], although four blue ones of the same type were created
    // before it.
    EXPECT_EQ(c.value("cLink"), red[0]);
    EXPECT_EQ(c.value("bd_c"), "0");
    c = load(*bo, blue[2], 0);
    // The third of four blue documents, loaded directly, is at neither end; the flags are worked
    // out on a direct load too.
    EXPECT_FALSE(bo->atFirst());
    EXPECT_FALSE(bo->atLast());

    // A deleted key loads as an empty head; next from it finds the next document.
    QString err;
    ASSERT_TRUE(remove(*bo, blue[1], err)) << err;
    c = load(*bo, blue[1]);
    EXPECT_EQ(c.value("bd_c"), "");
    EXPECT_EQ(c.value("cLink"), "");
    // The move goes by the position of the key and not by a stored row, so it works from a
    // document that is gone.
    c = load(*bo, blue[1], 3, true);
    EXPECT_EQ(c.value("cLink"), blue[2]);

    // Documents of a partner the operator may not read are passed over.
    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {"C001"};
    rights->writePartners = {"C001"};
    bo->init(session("AR"));
    c = load(*bo, blue[0], 3, true);
    EXPECT_EQ(c.value("cLink"), blue[2]);
    // Only blue[3] follows and it belongs to C002, so the move stays where it is. atLast must then
    // be true although a later document is stored.
    c = load(*bo, blue[2], 3, true);
    EXPECT_EQ(c.value("cLink"), blue[2]);
    EXPECT_TRUE(bo->atLast());
    // Loaded directly, the unreadable document gives an empty head, just as a deleted one does.
    c = load(*bo, blue[3]);
    EXPECT_EQ(c.value("cLink"), "");
}

TEST_F(ApVouchBOTest, TemplatesComeFromTheCardLayer)
{
    class Templates : public CardTemplateSource {
    public:
        // Only card AR04 has a template; 0 means there is none.
        int newCardTemplate(const QString& cardNum) override { return cardNum == "AR04" ? 7 : 0; }
        RecordSet cardTemplate(const QString&, int vtId) override
        {
            return RecordSet({"VT_ID", "fieldname"}, {{vtId, "cDwCode"}});
        }
    };
    auto bo = service("AR");
    // Starts at -1, so the 0 checked below must have been written by the call.
    int vtId = -1;
    QString err;
    EXPECT_TRUE(bo->newCardTemplate("AR04", vtId, err));
    EXPECT_EQ(vtId, 0);  // no template layer: none offered

    bo->setTemplateSource(std::make_shared<Templates>());
    ASSERT_TRUE(bo->newCardTemplate("AR04", vtId, err));
    EXPECT_EQ(vtId, 7);
    EXPECT_EQ(bo->cardTemplate("AR04", vtId).recordCount(), 1);
    Card card;
    ASSERT_TRUE(bo->load(loadCondition(0, QString(), true, "R0", 0), card.head, card.body, vtId, err));
    // The template number travels in the head of the blank card, from where save can store it with
    // the document.
    EXPECT_EQ(card.value("VT_ID"), "7");
    DocSpec spec;
    Card filled = fill(*bo, spec);
    setHead(filled, "VT_ID", "7");
    ASSERT_TRUE(save(*bo, filled, true, err)) << err;
    // Set back to 0, so the 7 expected at the end has to come from this load.
    vtId = 0;
    Card again;
    ASSERT_TRUE(bo->load(loadCondition(1, filled.value("cLink"), std::nullopt, "R0", 0), again.head, again.body, vtId, err));
    EXPECT_EQ(vtId, 7);
}

}  // namespace
