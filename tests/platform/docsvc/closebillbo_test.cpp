// The receipt and payment service driven as the card drives it: blank
// card, field changes, lines, check and save in the caller's transaction,
// reload, modify, delete; its refusals, its numbers across sessions, the
// invariants it keeps, a failure at each of its writes, and the contract
// payment alarm of a payment.
#include "DocTestKit.h"

#include "platform/db/Error.h"
#include "platform/db/RowsetXml.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/batch/BatchSign.h"
#include "platform/suite/ListCondition.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "shell/RsHelpers.h"
#include "platform/workflow/ApprovalFlow.h"
#include "support/LedgerInvariants.h"

#include <QDomDocument>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

using namespace arap;
using namespace arap::test;

namespace {

struct LineIn {
    QString kind;  // "应收款", "预付款", ... ; empty: the first kind
    QString amountF;
    QString partner;
    QString contract;
};

struct BillIn {
    QString side = QStringLiteral("AR");
    QString type = QStringLiteral("48");
    QString partner;  // default: the side's first partner
    QString currency;
    QString rate;
    QString amountF = QStringLiteral("100.00");
    QString digest;
    QString date;
    QString number;
    QString contract;
    QList<LineIn> lines{LineIn{}};
};

class CloseBillTest : public DocFixture {
protected:
    void SetUp() override
    {
        DocFixture::SetUp();
        conn->insertRow("SettleStyle", {{"cSSCode", "1"}, {"cSSName", "现金支票"}, {"bSSEnd", 1}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AR"}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "美元"}, {"cCode", "100202"}, {"cFlag", "AR"}});
    }

    std::unique_ptr<CloseBillBO> bills(const QString& side, int sessionNo = 1, bool opening = false) const
    {
        auto bo = std::make_unique<CloseBillBO>();
        bo->setOpening(opening);
        bo->init(session(side, sessionNo));
        return bo;
    }

    void change(CloseBillBO& bo, Card& c, const QString& cell)
    {
        QString e;
        EXPECT_TRUE(bo.fieldChange(cell, c.head, c.body, e)) << cell << " " << e;
    }

    Card blank(CloseBillBO& bo, const QString& type)
    {
        Card c;
        int vtId = 0;
        QString err;
        EXPECT_TRUE(bo.load(billLoadCondition(0, QString(), type, 0, bo.opening()), c.head, c.body, vtId, err)) << err;
        return c;
    }

    Card fill(CloseBillBO& bo, const BillIn& in)
    {
        Card c = blank(bo, in.type);
        const QString partner = in.partner.isEmpty() ? (in.side == "AP" ? QStringLiteral("V001") : QStringLiteral("C001")) : in.partner;
        change(bo, c, headCell("cDwCode", partner));
        if (!in.date.isEmpty()) change(bo, c, headCell("dVouchDate", in.date));
        if (!in.currency.isEmpty()) change(bo, c, headCell("cexch_name", in.currency));
        if (!in.rate.isEmpty()) change(bo, c, headCell("iExchRate", in.rate));
        change(bo, c, headCell("iAmount_f", in.amountF));
        if (!in.digest.isEmpty()) change(bo, c, headCell("cDigest", in.digest));
        if (!in.number.isEmpty()) change(bo, c, headCell("cVouchID", in.number));
        if (!in.contract.isEmpty()) change(bo, c, headCell("cContractID", in.contract));
        int row = 0;
        for (const LineIn& l : in.lines) {
            int line = ++row;
            bo.newBodyLine(c.head, c.body, line);
            if (!l.kind.isEmpty()) change(bo, c, bodyCell(row, "cType", l.kind));
            if (!l.partner.isEmpty()) change(bo, c, bodyCell(row, "cCusVen", l.partner));
            if (!l.amountF.isEmpty()) change(bo, c, bodyCell(row, "iAmt_f", l.amountF));
            if (!l.contract.isEmpty()) change(bo, c, bodyCell(row, "cConID", l.contract));
        }
        return c;
    }

    // Check and save in a transaction of the caller's, committed only when
    // saved; text is the alarm or the refusal.
    bool save(CloseBillBO& bo, Card& c, bool isNew, QString& text)
    {
        Transaction t(*bo.session().db);
        if (!bo.check(c.head, c.body, text, isNew)) return false;
        if (!bo.save(c.head, c.body, text, isNew)) return false;
        t.commit();
        return true;
    }

    QString create(CloseBillBO& bo, const BillIn& in, QString* alarm = nullptr)
    {
        Card c = fill(bo, in);
        QString text;
        EXPECT_TRUE(save(bo, c, true, text)) << text;
        if (alarm) *alarm = text;
        return c.value("iID");
    }

    Card load(CloseBillBO& bo, const QString& id, const QString& type = QStringLiteral("48"), int location = 0)
    {
        Card c;
        int vtId = 0;
        QString err;
        bo.load(billLoadCondition(2, id, type, location, bo.opening()), c.head, c.body, vtId, err);
        return c;
    }

    bool remove(CloseBillBO& bo, const QString& id, QString& err, bool note = false, const QString& version = "*")
    {
        const QString v = version == "*" ? stored(id, "Zorvts") : version;
        Transaction t(*bo.session().db);
        if (!bo.deleteBill(billDeleteCondition(id, note), err, v)) return false;
        t.commit();
        return true;
    }

    QString stored(const QString& id, const char* column)
    {
        return conn->scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    void setStored(const QString& id, const char* column, const SqlValue& v)
    {
        conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 = ? WHERE iID = ?").arg(QLatin1String(column)), {v, id.toLongLong()});
    }

    QString bills()
    {
        QString out;
        for (const char* sql : {"SELECT * FROM Ap_CloseBill ORDER BY iID", "SELECT * FROM Ap_CloseBills ORDER BY ID"}) {
            const RecordSet rs = conn->query(QString::fromLatin1(sql));
            for (const QVariantList& row : rs.rows()) {
                QStringList cells;
                for (const QVariant& v : row) cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out += cells.join('|') + '\n';
            }
        }
        return out;
    }

    // Audit and cancel audit in a transaction of the caller's, committed
    // only when done; the stored version unless one is given.
    bool audit(CloseBillBO& bo, const QString& id, QString& text, const QString& version = "*",
               const std::optional<QString>& opinion = std::nullopt)
    {
        Transaction t(*bo.session().db);
        if (!bo.audit(billAuditCondition(id, version == "*" ? stored(id, "Zorvts") : version, QString(), QString()), text,
                      opinion))
            return false;
        t.commit();
        return true;
    }
    bool cancelAudit(CloseBillBO& bo, const QString& id, QString& text)
    {
        Transaction t(*bo.session().db);
        if (!bo.cancelAudit(billAuditCondition(id, stored(id, "Zorvts"), QString(), QString()), text)) return false;
        t.commit();
        return true;
    }
    int ownRows(const QString& side)
    {
        return conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cCancelNo LIKE 'JZ%'", {side}).toInt();
    }

    // A batch, or one call by name, in a transaction of the session's,
    // committed only when it ran.
    BatchAnswer batch(const Session& s, const ListCondition& condition)
    {
        Transaction t(*s.db);
        BatchAnswer answer = BatchSign_CloseBill(s, condition.toXml());
        if (answer.ok) t.commit();
        return answer;
    }
    bool byName(const char* entry, const Session& s, const QString& condition, QString& text)
    {
        Transaction t(*s.db);
        if (!FindSignEntry(QLatin1String(entry))(s, condition, text)) return false;
        t.commit();
        return true;
    }
    static QStringList rowValues(const BatchAnswer& answer, const char* attribute = "cVouchID")
    {
        QDomDocument doc;
        QStringList out;
        if (!doc.setContent(answer.rowset)) return out;
        for (const QDomElement& r : RowsetRows(doc)) out << r.attribute(QString::fromLatin1(attribute));
        return out;
    }

    void expectInvariants()
    {
        const QString broken = brokenBillInvariants(*conn);
        EXPECT_TRUE(broken.isEmpty()) << broken;
    }
};

TEST_F(CloseBillTest, SavedReceiptKeepsItsMarksAndReloadsAsSaved)
{
    auto bo = bills("AR");
    BillIn in;
    in.currency = "美元";
    in.amountF = "300.00";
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

    const RecordSet h = conn->query("SELECT * FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()});
    EXPECT_EQ(h["cFlag"].toString(), "AR");
    EXPECT_EQ(h["iPeriod"].toInt(), 3);
    EXPECT_EQ(h["Auto_ID"].toString(), id);
    EXPECT_TRUE(h["cCheckMan"].isNull());
    EXPECT_TRUE(h["cCancelNo"].isNull());
    EXPECT_EQ(h["bChecked"].toInt(), 1);
    EXPECT_EQ(h["bEAFControl"].toInt(), 0);
    EXPECT_EQ(h["bPrePay"].toInt(), 1);
    EXPECT_EQ(h["Zorvts"].toInt(), 0);
    // The other expense is not open to verification.
    EXPECT_EQ(Money::fromVariant(h["iRAmount"].value()), Money::fromCents(1775'00));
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
    ASSERT_TRUE(save(*bo, r, false, text)) << text;
    EXPECT_EQ(stored(id, "Zorvts"), "1");

    // A line deleted on the card goes, and the head's open amount with it.
    Card m = load(*bo, id);
    for (QDomElement e : RowsetRows(m.body))
        if (e.attribute("iType") == "1") e.setAttribute("editprop", "D");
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
    const RecordSet h = conn->query("SELECT bChecked, bEAFControl FROM Ap_CloseBill WHERE iID = ?", {create(*bo, in).toLongLong()});
    EXPECT_EQ(h["bChecked"].toInt(), 0);
    EXPECT_EQ(h["bEAFControl"].toInt(), 0);
}

TEST_F(CloseBillTest, FieldsDeriveWhatTheCardShows)
{
    auto bo = bills("AR");
    Card c = blank(*bo, "48");
    EXPECT_EQ(c.value("cexch_name"), "人民币");
    EXPECT_EQ(c.value("iExchRate"), "1");
    EXPECT_EQ(c.value("dVouchDate"), "2024-03-15");
    EXPECT_EQ(c.value("cOperator"), "张会计");
    EXPECT_EQ(c.lineCount(), 1);

    change(*bo, c, headCell("cDwCode", "华东机电"));
    EXPECT_EQ(c.value("cDwCode"), "C001");
    EXPECT_EQ(c.value("cCusAbbName"), "华东机电");
    EXPECT_EQ(c.value("cDeptCode"), "01");
    EXPECT_EQ(c.value("cPersonName"), "李销售");
    change(*bo, c, headCell("cSSCode", "现金支票"));
    EXPECT_EQ(c.value("cSSCode"), "1");
    EXPECT_EQ(c.value("cSSName"), "现金支票");
    EXPECT_EQ(c.value("cCode"), "1002");
    change(*bo, c, headCell("cexch_name", "USD"));
    EXPECT_EQ(c.value("cexch_name"), "美元");
    EXPECT_EQ(c.value("cCode"), "100202");
    change(*bo, c, headCell("iAmount_f", "10"));
    EXPECT_EQ(c.value("iAmount"), "71.00");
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
    change(*bo, c, bodyCell(2, "iType", "2"));
    EXPECT_EQ(c.line(2, "cType"), "其他费用");
    change(*bo, c, bodyCell(2, "cType", "预收款"));
    EXPECT_EQ(c.line(2, "iType"), "1");

    QString err;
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
    change(*bo, c, headCell("cexch_name", "人民币"));
    EXPECT_EQ(c.value("iAmount") + "/" + c.value("iAmount_f"), "1000.00/1000.00");
    EXPECT_EQ(c.line(1, "iAmt") + "/" + c.line(1, "iAmt_f"), "1.00/1.00");
    EXPECT_EQ(c.line(2, "iAmt") + "/" + c.line(2, "iAmt_f"), "999.00/999.00");
}

// Every refusal of a save or delete, with its text; nothing changes.
TEST_F(CloseBillTest, RefusalsChangeNothing)
{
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
             rights->partnersRestricted = true;
             rights->readPartners = rights->writePartners = {"C001"};
             rights->readPartners << "C002";
         },
         false, "您没有使用客户[C002 北方重工]写的权限。"},
        {"department right delete", nullptr,
         [this](const QString&, Card&) {
             rights->departmentsRestricted = true;
             rights->readDepartments = {"01"};
         },
         true, "您没有使用部门[01 销售部]写的权限。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        rights = std::make_shared<TableRights>();
        auto bo = bills("AR");
        setLastClosed(0);
        BillIn in;
        if (k.bill) k.bill(in);
        QString id;
        Card card;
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
        bo->init(session("AR"));
        const QString before = bills();
        QString text;
        const bool ok = k.deleting ? remove(*bo, id, text) : save(*bo, card, !k.prepare, text);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, k.text);
        EXPECT_EQ(bills(), before);
        // The save itself refuses too, not only the check before it.
        if (!k.deleting) {
            Transaction t(*conn);
            EXPECT_FALSE(bo->save(card.head, card.body, text, !k.prepare));
            EXPECT_EQ(text, k.text);
        }
        conn->exec("DELETE FROM Ap_CloseBills");
        conn->exec("DELETE FROM Ap_CloseBill");
    }
}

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
    const QString pa = first->provisionalNumber("48", a.head, "取假号");
    const QString pb = second->provisionalNumber("48", b.head, "取假号");
    EXPECT_EQ(pa, pb);
    change(*first, a, headCell("cVouchID", pa));
    change(*second, b, headCell("cVouchID", pb));
    QString text;
    ASSERT_TRUE(save(*first, a, true, text)) << text;
    ASSERT_TRUE(save(*second, b, true, text)) << text;
    EXPECT_NE(a.value("cVouchID"), b.value("cVouchID"));

    // The same typed number stands once per side and type.
    BillIn typed;
    typed.number = "SK-1";
    create(*first, typed);
    typed.type = "49";
    create(*first, typed);
    typed.side = "AP";
    auto ap = bills("AP");
    create(*ap, typed);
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
    for (const char* n : {"0003", "0001", "0002", "0004"}) {
        BillIn in;
        in.number = n;
        in.partner = QString(n) == "0002" ? "C002" : "C001";
        ids << create(*bo, in);
    }
    BillIn pay;
    pay.type = "49";
    pay.number = "0000";
    create(*bo, pay);
    auto opening = bills("AR", 1, true);
    BillIn old;
    old.number = "00005";
    create(*opening, old);

    rights->partnersRestricted = true;
    rights->readPartners = {"C001"};
    bo->init(session("AR"));
    const auto numberAt = [&](const QString& from, int location) { return load(*bo, from, "48", location).value("cVouchID"); };
    EXPECT_EQ(numberAt(QString(), 1), "0001");
    EXPECT_EQ(numberAt(QString(), 4), "0004");
    EXPECT_EQ(numberAt(ids[1], 3), "0003") << "0002 is not readable";
    EXPECT_EQ(numberAt(ids[0], 2), "0001");
    EXPECT_TRUE(bo->atFirst());
    EXPECT_FALSE(bo->atLast());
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
    for (const char* op : {"new", "modify", "delete"}) {
        SCOPED_TRACE(op);
        int failAt = 1;
        for (;; ++failAt) {
            int writes = 0;
            Session s = session("AR");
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
            EXPECT_EQ(text, "injected failure");
            EXPECT_EQ(bills(), before);
        }
        EXPECT_GT(failAt, 2) << "the operation writes more than once";
        expectInvariants();
    }
}

TEST_F(CloseBillTest, PaymentsOverTheRatioOfTheMainContractRaiseOneAlarmEach)
{
    for (const auto& [id, parent, rate] : std::vector<std::tuple<const char*, const char*, double>>{
             {"M1", "", 0}, {"S1", "M1", 0.5}, {"S2", "M1", 0.1}, {"S3", "", 0.5}})
        conn->insertRow("arap_Contract", {{"strContractID", id}, {"strParentID", parent}, {"cCtrlMode", "1"}, {"dCtrlRate", rate}});
    auto ar = bills("AR");
    BillIn receipt;
    receipt.amountF = "1000.00";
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
    EXPECT_EQ(s1.attribute("子合同付款"), "600.00");
    EXPECT_EQ(s1.attribute("主合同收款"), "1000.00");
    EXPECT_EQ(s1.attribute("实际比率"), "0.6000");
    EXPECT_EQ(found.at(1).toElement().attribute("子合同"), "S2");

    // A receipt on the payables side and any receivables bill never alarm.
    BillIn back = pay;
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

// The own rows of audited bills, local and foreign: one per line in the
// counter column, the settlement row in the side column; the side's own
// type as it is, the other negated.
TEST_F(CloseBillTest, AuditPostsEachLineAndTheSettlementAndCancelAuditTakesThemBack)
{
    struct Case {
        const char* side;
        const char* type;
        const char* currency;
        const char* amountF;
        QList<LineIn> lines;
        // Expected per line then settlement: column, local and foreign cents.
        QList<std::tuple<char, qint64, qint64>> rows;
    };
    const QList<Case> cases{
        {"AR", "48", "美元", "300.00", {{"应收款", "100.00"}, {"预收款", "150.00"}, {"其他费用", "50.00"}},
         {{'C', 710'00, 100'00}, {'C', 1065'00, 150'00}, {'C', 355'00, 50'00}, {'D', 2130'00, 300'00}}},
        {"AR", "49", "", "100.00", {{"应收款", "40.00"}, {"预收款", "60.00"}},
         {{'C', -40'00, -40'00}, {'C', -60'00, -60'00}, {'D', -100'00, -100'00}}},
        {"AP", "49", "", "100.00", {{"应付款", "30.00"}, {"其他费用", "70.00"}},
         {{'D', 30'00, 30'00}, {'D', 70'00, 70'00}, {'C', 100'00, 100'00}}},
        {"AP", "48", "美元", "100.00", {{"预付款", "100.00"}}, {{'D', -710'00, -100'00}, {'C', -710'00, -100'00}}},
    };
    for (const char* side : {"AR", "AP"}) {
        conn->exec("DELETE FROM Ap_SStyleCode WHERE cFlag = ?", {QString::fromLatin1(side)});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", side}});
        conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "美元"}, {"cCode", "100202"}, {"cFlag", side}});
    }
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.side) + k.type);
        auto bo = bills(k.side);
        BillIn in;
        in.side = k.side;
        in.type = k.type;
        in.currency = k.currency;
        in.lines = k.lines;
        in.amountF = k.amountF;
        Card c = fill(*bo, in);
        change(*bo, c, headCell("cSSCode", "1"));
        QString text;
        ASSERT_TRUE(save(*bo, c, true, text)) << text;
        const QString id = c.value("iID");
        const qint64 firstLine = conn->scalar("SELECT MIN(ID) FROM Ap_CloseBills WHERE iID = ?", {id.toLongLong()}).toLongLong();
        conn->exec("UPDATE Ap_CloseBills SET cKm = '1122' WHERE ID = ?", {firstLine});

        ASSERT_TRUE(audit(*bo, id, text)) << text;
        EXPECT_TRUE(text.isEmpty()) << "a voucher is offered";
        EXPECT_EQ(stored(id, "cCheckMan"), "张会计");
        EXPECT_EQ(stored(id, "Zorvts"), "1");

        const QString number = stored(id, "cVouchID");
        const RecordSet rows = conn->query("SELECT * FROM Ap_Detail WHERE cFlag = ? AND cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID",
                                           {k.side, k.type, QStringLiteral("JZ") + k.type + number});
        ASSERT_EQ(rows.recordCount(), k.rows.size());
        const RecordSet lines = conn->query("SELECT * FROM Ap_CloseBills WHERE iID = ? ORDER BY ID", {id.toLongLong()});
        Money sideSigned;
        for (int r = 0; r < rows.recordCount(); ++r) {
            SCOPED_TRACE(r);
            const auto& [column, local, foreign] = k.rows[r];
            const QString used = QString(QChar(column));
            const QString other = column == 'D' ? "C" : "D";
            EXPECT_EQ(rows.at(r, "i" + used + "Amount").toMoney(), Money::fromCents(local));
            EXPECT_EQ(rows.at(r, "i" + used + "Amount_f").toMoney(), Money::fromCents(foreign));
            EXPECT_EQ(rows.at(r, "i" + other + "Amount").toMoney(), Money());
            EXPECT_TRUE(rows.at(r, "cSign").isNull());
            EXPECT_EQ(rows.at(r, "iPeriod").toInt(), 3);
            EXPECT_EQ(rows.at(r, "dRegDate").toDate(), rows.at(r, "dVouchDate").toDate());
            EXPECT_EQ(rows.at(r, "cCoVouchID").toString(), number);
            const Money signedLocal = rows.at(r, "iDAmount").toMoney() - rows.at(r, "iCAmount").toMoney();
            sideSigned += QString(k.side) == "AP" ? -signedLocal : signedLocal;
            const bool settlement = r == rows.recordCount() - 1;
            if (settlement) {
                EXPECT_EQ(rows.at(r, "iFlag").toInt(), 6);
                EXPECT_EQ(rows.at(r, "iClosesID").toInt64(), 0);
                // The settlement style's account in the bill's currency.
                EXPECT_EQ(rows.at(r, "cCode").toString(), QString(k.currency).isEmpty() ? "1002" : "100202");
                EXPECT_EQ(rows.at(r, "bPrePay").toInt(), 0);
                continue;
            }
            const int kind = lines.at(r, "iType").toInt();
            EXPECT_EQ(rows.at(r, "iFlag").toInt(), kind == 2 ? 10 : 0);
            EXPECT_EQ(rows.at(r, "bPrePay").toInt(), kind == 1 ? 1 : 0);
            EXPECT_EQ(rows.at(r, "iClosesID").toInt64(), lines.at(r, "ID").toInt64());
            EXPECT_EQ(rows.at(r, "iCoClosesID").toInt64(), lines.at(r, "ID").toInt64());
            EXPECT_EQ(rows.at(r, "cDwCode").toString(), lines.at(r, "cCusVen").toString());
            if (r == 0) EXPECT_EQ(rows.at(r, "cCode").toString(), "1122");
            else EXPECT_TRUE(rows.at(r, "cCode").isNull());
        }
        // The line rows balance the settlement row.
        EXPECT_EQ(sideSigned, Money());
        expectInvariants();

        ASSERT_TRUE(audit(*bo, id, text) == false);
        EXPECT_TRUE(text.isEmpty()) << "an audited bill is refused without words";

        ASSERT_TRUE(cancelAudit(*bo, id, text)) << text;
        EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = ? AND cCoVouchID = ?", {k.side, number}).toInt(), 0);
        EXPECT_TRUE(conn->scalar("SELECT cCheckMan FROM Ap_CloseBill WHERE iID = ?", {id.toLongLong()}).isNull());
        EXPECT_EQ(stored(id, "Zorvts"), "2");
        EXPECT_EQ(lockBook->held(), 0);
        // Audited anew, by number as a batch list sends it.
        Transaction t(*conn);
        ASSERT_TRUE(bo->audit(billAuditCondition(number, QString(), k.type, QString()), text)) << text;
        t.commit();
        EXPECT_EQ(ownRows(k.side), k.rows.size());
        ASSERT_TRUE(cancelAudit(*bo, id, text)) << text;
    }
}

// Every refusal of audit and cancel audit changes nothing and holds no lock.
TEST_F(CloseBillTest, AuditAndCancelAuditRefusalsChangeNothing)
{
    struct Case {
        const char* name;
        bool auditFirst;  // the case is about cancel audit
        std::function<void(const QString& id)> arrange;
        QString expected;
        bool closedMonth = false;
        QString version = "*";
    };
    const QList<Case> cases{
        {"stale", false, [](const QString&) {}, "", false, "5"},
        {"cash bill", false, [this](const QString& id) { setStored(id, "cCancelNo", "XJ0001"); }, ""},
        {"closed month", false, [](const QString&) {}, "", true},
        {"not confirmed by the bank", false,
         [this](const QString& id) { setStored(id, "bToBank", 1); }, "网上银行尚未支付确认的付款单不能审核。"},
        {"not audited", true, [this](const QString& id) { setStored(id, "cCheckMan", SqlValue(kNull)); },
         "该单据尚未审核，不能弃审。"},
        {"from online banking", true, [this](const QString& id) { setStored(id, "bFromBank", 1); }, "网上银行的付款单不能弃审。"},
        {"written-off line", true,
         [this](const QString& id) { conn->exec("UPDATE Ap_CloseBills SET iRAmt = 0, iRAmt_f = 0 WHERE iID = ?", {id.toLongLong()}); },
         "已做过后续处理，不能弃审。"},
        {"verified head", true, [this](const QString& id) { setStored(id, "cCancelMan", "王"); }, "已做过后续处理，不能弃审。"},
        {"voucher", true, [this](const QString& id) { setStored(id, "cPZID", "记-0001"); }, "该单据已经制凭证，不能弃审。"},
        {"posting month closed", true, [](const QString&) {}, "单据记账月份已经结账，不能弃审。", true},
        {"partner locked", true, [this](const QString&) { lockBook->lock(2, "91", "V001"); }, "该单据被锁定，请稍侯再试。"},
        {"voucher making", true,
         [this](const QString& id) { lockBook->lock(2, "ZD", "JZ49" + stored(id, "cVouchID")); }, "该单据被锁定，请稍侯再试。"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        setLastClosed(0);
        auto bo = bills("AP");
        BillIn in;
        in.side = "AP";
        in.type = "49";
        in.lines = {{"应付款", "100.00"}};
        const QString id = create(*bo, in);
        QString text;
        if (k.auditFirst) {
            ASSERT_TRUE(audit(*bo, id, text)) << text;
        }
        k.arrange(id);
        if (k.closedMonth) setLastClosed(3);
        auto again = bills("AP");
        const QString before = snapshot();
        const int held = lockBook->held();
        text = "unchanged";
        const bool ok = k.auditFirst ? cancelAudit(*again, id, text) : audit(*again, id, text, k.version);
        EXPECT_FALSE(ok);
        EXPECT_EQ(text, k.expected);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockBook->held(), held) << "no lock of the refused session stays";
        lockBook->unlock(2, "91", "V001");
        lockBook->unlock(2, "ZD", "JZ49" + stored(id, "cVouchID"));
    }
    // Confirmed by the bank, an exported payment is audited.
    setLastClosed(0);
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*bo, in);
    setStored(id, "bToBank", 1);
    setStored(id, "bSure", 1);
    QString text;
    EXPECT_TRUE(audit(*bo, id, text)) << text;
}

TEST_F(CloseBillTest, FailureAtAnyWriteOfAuditOrCancelAuditLeavesAllAsBefore)
{
    auto seed = bills("AR");
    BillIn in;
    in.lines = {{"应收款", "30.00"}, {"预收款", "70.00"}};
    const QString id = create(*seed, in);
    for (const bool cancelling : {false, true}) {
        SCOPED_TRACE(cancelling ? "cancel audit" : "audit");
        int failAt = 1;
        for (;; ++failAt) {
            int writes = 0;
            Session s = session("AR");
            s.beforeWrite = [&writes, failAt](const QString& sql) {
                if (++writes == failAt) throw DbError(sql, QStringLiteral("injected failure"), QStringLiteral("XX000"));
            };
            auto bo = std::make_unique<CloseBillBO>();
            bo->init(s);
            const QString before = snapshot();
            QString text;
            const bool ok = cancelling ? cancelAudit(*bo, id, text) : audit(*bo, id, text);
            EXPECT_EQ(lockBook->held(), 0);
            if (writes < failAt) {
                EXPECT_TRUE(ok) << text;
                break;
            }
            EXPECT_FALSE(ok);
            EXPECT_EQ(text, "injected failure");
            EXPECT_EQ(snapshot(), before);
        }
        EXPECT_GT(failAt, 2) << "the operation writes more than once";
    }
}

// A payment under a two-step flow: only the approver whose turn it is
// decides, a disagreement holds the bill, the audit comes with the last
// agreement; a change starts the approval anew, a cancel audit keeps it.
TEST_F(CloseBillTest, PaymentPassesEveryApproverInTurnBeforeItsAudit)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto first = bills("AP", 1);
    auto second = bills("AP", 2);
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*first, in);
    BillIn receipt = in;
    receipt.type = "48";
    const QString receiptId = create(*first, receipt);
    setStored(id, "bEAFControl", 1);
    setStored(receiptId, "bEAFControl", 1);

    clsJorbExamine flow;
    flow.init(session("AP", 1));
    EXPECT_TRUE(flow.NeedEAFControl(kPaymentBillKind, QString()));
    EXPECT_TRUE(flow.NeedEAFControl(kPaymentBillKind, id));
    QString text;
    EXPECT_TRUE(audit(*first, receiptId, text)) << "a receipt is never approved: " << text;

    // Without an opinion, or by the wrong approver: nothing changes.
    const QString before = snapshot();
    EXPECT_FALSE(audit(*first, id, text));
    EXPECT_EQ(text, kApprovalGoesOn);
    EXPECT_FALSE(audit(*second, id, text, "*", QStringLiteral("同意")));
    EXPECT_EQ(text, kNotCurrentApprover);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(flow.steps(kPaymentBillKind, id).isEmpty());

    // A disagreement is logged and the first approver decides again.
    EXPECT_FALSE(flow.decide(kPaymentBillKind, id, QStringLiteral("金额不对"), false));
    EXPECT_EQ(flow.Errnum, 3);
    EXPECT_EQ(flow.ErrDescript, kApprovalRefused);
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u1");

    EXPECT_TRUE(audit(*first, id, text, "*", QStringLiteral("同意付款")));
    EXPECT_EQ(text, kApprovalGoesOn);
    EXPECT_EQ(stored(id, "cCheckMan"), "") << "not audited before the last step";
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u2");

    // A change starts over.
    Card c = load(*first, id, "49");
    change(*first, c, headCell("cDigest", "改"));
    ASSERT_TRUE(save(*first, c, false, text)) << text;
    EXPECT_TRUE(flow.steps(kPaymentBillKind, id).isEmpty());
    EXPECT_EQ(flow.nextApprover(kPaymentBillKind, id), "u1");
    EXPECT_FALSE(audit(*second, id, text, "*", QStringLiteral("同意")));
    EXPECT_EQ(text, kNotCurrentApprover);

    EXPECT_TRUE(audit(*first, id, text, "*", QStringLiteral("同意付款")));
    EXPECT_TRUE(audit(*second, id, text, "*", QStringLiteral("准予支付")));
    EXPECT_EQ(text, "TRUE");
    EXPECT_EQ(stored(id, "cCheckMan"), "刘出纳");
    EXPECT_EQ(ownRows("AP"), 4) << "line and settlement rows of the payment and of the receipt";
    const QList<ApprovalStep> steps = flow.steps(kPaymentBillKind, id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[0].user, "u1");
    EXPECT_EQ(steps[1].user, "u2");
    EXPECT_EQ(steps[1].step, 2);
    EXPECT_EQ(steps[1].opinion, "准予支付");
    EXPECT_TRUE(steps[1].agreed);

    // Cancel audit keeps the approval: the next audit needs no opinion.
    ASSERT_TRUE(cancelAudit(*first, id, text)) << text;
    EXPECT_EQ(flow.steps(kPaymentBillKind, id).size(), 2);
    EXPECT_FALSE(flow.NeedEAFControl(kPaymentBillKind, id));
    EXPECT_TRUE(audit(*first, id, text)) << text;

    // Without a flow nothing is approved.
    SetApprovalFlow(session("AP"), kPaymentBillKind, {});
    EXPECT_FALSE(flow.NeedEAFControl(kPaymentBillKind, QString()));
}

// Two users on one receipt: whoever acts second on a version the other has
// moved on is refused, with nothing written and no lock of theirs left.
TEST_F(CloseBillTest, SecondUserOnTheSameBillIsRefusedCleanly)
{
    auto first = bills("AR", 1);
    auto second = bills("AR", 2);
    BillIn in;
    in.lines = {{"应收款", "100.00"}};
    const auto refusedCleanly = [this](const std::function<bool(QString&)>& act, const QString& expected) {
        const QString before = snapshot();
        const int held = lockBook->held();
        QString text = "unchanged";
        EXPECT_FALSE(act(text));
        EXPECT_EQ(text, expected);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(lockBook->held(), held);
    };
    QString text;

    {
        SCOPED_TRACE("modify, then the other's audit lands first");
        const QString id = create(*first, in);
        Card card = load(*first, id);
        ASSERT_TRUE(audit(*second, id, text)) << text;
        change(*first, card, headCell("cDigest", "改摘要"));
        refusedCleanly([&](QString& t) { return save(*first, card, false, t); }, "该单据已被其他人修改，请执行刷新功能后再试。");
    }
    {
        SCOPED_TRACE("audit of a version the other has modified");
        const QString id = create(*first, in);
        const QString seen = stored(id, "Zorvts");
        Card card = load(*first, id);
        change(*first, card, headCell("cDigest", "改摘要"));
        ASSERT_TRUE(save(*first, card, false, text)) << text;
        refusedCleanly([&](QString& t) { return audit(*second, id, t, seen); }, "");
    }
    {
        SCOPED_TRACE("audit against audit");
        const QString id = create(*first, in);
        const QString seen = stored(id, "Zorvts");
        ASSERT_TRUE(audit(*first, id, text, seen)) << text;
        refusedCleanly([&](QString& t) { return audit(*second, id, t, seen); }, "");
        EXPECT_EQ(stored(id, "cCheckMan"), "张会计");
    }
    {
        SCOPED_TRACE("cancel audit against a verification");
        const QString id = create(*first, in);
        ASSERT_TRUE(audit(*first, id, text)) << text;
        // The verification holds the partner while it works...
        ASSERT_TRUE(lockBook->lock(2, "90", "C001"));
        refusedCleanly([&](QString& t) { return cancelAudit(*first, id, t); }, "该单据被锁定，请稍侯再试。");
        // ...and has settled the line when it lets go.
        conn->exec("UPDATE Ap_CloseBills SET iRAmt = 0, iRAmt_f = 0 WHERE iID = ?", {id.toLongLong()});
        lockBook->unlock(2, "90", "C001");
        refusedCleanly([&](QString& t) { return cancelAudit(*first, id, t); }, "已做过后续处理，不能弃审。");
    }
}

namespace {

TEST_F(CloseBillTest, BatchAuditByConditionAuditsWhatTheServiceAndTheRightsAllow)
{
    auto bo = bills("AR");
    const QString first = create(*bo, {});
    BillIn other;
    other.partner = "C002";
    other.amountF = "200.00";
    const QString second = create(*bo, other);
    const QString cash = create(*bo, {});
    setStored(cash, "cCancelNo", QStringLiteral("XJ0001"));
    const QString done = create(*bo, {});
    QString text;
    ASSERT_TRUE(audit(*bo, done, text)) << text;
    const QString doneVersion = stored(done, "Zorvts");
    BillIn refund;
    refund.type = "49";
    const QString payment = create(*bo, refund);

    ListCondition receipts;
    receipts.addValue(QStringLiteral("cVouchType"), QStringLiteral("48"));
    // The operator may read both partners but write C002 only.
    rights = std::make_shared<TableRights>();
    rights->partnersRestricted = true;
    rights->readPartners = {QStringLiteral("C001"), QStringLiteral("C002")};
    rights->writePartners = {QStringLiteral("C002")};
    BatchAnswer answer = batch(session("AR"), receipts);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 1);
    EXPECT_EQ(rowValues(answer), QStringList{stored(second, "cVouchID")});
    EXPECT_EQ(stored(first, "cCheckMan"), "");

    rights.reset();
    answer = batch(session("AR"), receipts);
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 1);
    EXPECT_EQ(answer.passedOver, 1) << "the cash-settled receipt";
    EXPECT_EQ(rowValues(answer), QStringList{stored(first, "cVouchID")});
    EXPECT_EQ(rowValues(answer, "cTypeName"), QStringList{QStringLiteral("收款单")});
    EXPECT_EQ(rowValues(answer, "iAmount"), QStringList{QStringLiteral("100.00")});
    EXPECT_FALSE(rowValues(answer, "cCusName").value(0).isEmpty());
    EXPECT_EQ(stored(first, "cCheckMan"), QStringLiteral("张会计"));
    EXPECT_EQ(stored(cash, "cCheckMan"), "");
    EXPECT_EQ(stored(done, "Zorvts"), doneVersion) << "an audited bill is not touched";
    EXPECT_EQ(stored(payment, "cCheckMan"), "") << "outside the condition";
    EXPECT_EQ(ownRows("AR"), 2 * 3) << "line and settlement rows of three audited receipts";

    // The refund payment is left, and nothing else.
    answer = batch(session("AR"), ListCondition());
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(rowValues(answer), QStringList{stored(payment, "cVouchID")});
    // The cash mark was the test's own; no bill of this service writes one.
    conn->exec(QStringLiteral("UPDATE Ap_CloseBill SET cCancelNo = NULL WHERE iID = ?"), {cash.toLongLong()});
    expectInvariants();
}

// The batch audits its receipts as a set: a batch of many costs the
// statements of a batch of few, and what one receipt's audit would refuse
// is passed over without holding up the others.
TEST_F(CloseBillTest, BatchAuditOfManyReceiptsCostsWhatAFewCostAndPassesOverTheRefusedOnes)
{
    auto bo = bills("AR");
    const auto runs = [this] { return conn->statementCounts().runs + conn->counterConnection().statementCounts().runs; };
    const auto batchOf = [&](int count, QStringList& ids) {
        // Every batch finds the receipts made since the one before.
        for (int i = 0; i < count; ++i) ids << create(*bo, {});
        const qint64 at = runs();
        const BatchAnswer answer = batch(session("AR"), ListCondition());
        EXPECT_TRUE(answer.ok) << answer.error;
        return std::make_pair(answer, runs() - at);
    };
    QStringList few, many;
    const auto [fewAnswer, fewRuns] = batchOf(2, few);
    const auto [manyAnswer, manyRuns] = batchOf(40, many);
    EXPECT_EQ(fewAnswer.audited, 2);
    EXPECT_EQ(manyAnswer.audited, 40);
    EXPECT_EQ(manyRuns, fewRuns);
    EXPECT_EQ(ownRows("AR"), 2 * 42);
    for (const QString& id : many) EXPECT_EQ(stored(id, "cCheckMan"), QStringLiteral("张会计")) << id;

    // Among others: one whose own rows are there already, one of a closed
    // month, one exported to the bank and not confirmed.
    QStringList mixed;
    for (int i = 0; i < 5; ++i) mixed << create(*bo, {});
    conn->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cProcStyle, cCancelNo, cDwCode, iDAmount, "
                              "iCAmount, iDAmount_f, iCAmount_f) VALUES ('AR', '48', ?, '48', ?, 'C001', 0, 0, 0, 0)"),
               {stored(mixed[1], "cVouchID"), QStringLiteral("JZ48") + stored(mixed[1], "cVouchID")});
    setStored(mixed[2], "iPeriod", 1);
    setLastClosed(1);
    setStored(mixed[3], "bToBank", 1);
    const int rowsBefore = ownRows("AR");
    const BatchAnswer answer = batch(session("AR"), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 3);
    EXPECT_EQ(rowValues(answer), (QStringList{stored(mixed[0], "cVouchID"), stored(mixed[4], "cVouchID")}));
    for (int i : {1, 2, 3}) {
        EXPECT_EQ(stored(mixed[i], "cCheckMan"), "") << i;
        EXPECT_EQ(stored(mixed[i], "Zorvts"), "0") << i;
    }
    EXPECT_EQ(ownRows("AR"), rowsBefore + 2 * 2);
}

TEST_F(CloseBillTest, BatchAuditPassesOverPaymentsUnderApprovalAndAFaultRollsAllBack)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString payment = create(*bo, in);
    setStored(payment, "bEAFControl", 1);
    BillIn receipt = in;
    receipt.type = "48";
    const QString first = create(*bo, receipt);
    const QString second = create(*bo, receipt);

    // A fault at the ledger rows, after the heads of both receipts were
    // marked, undoes those marks too.
    const QString before = bills();
    Session faulty = session("AP");
    int headUpdates = 0;
    faulty.beforeWrite = [&headUpdates](const QString& sql) {
        if (sql.contains(QLatin1String("UPDATE Ap_CloseBill "), Qt::CaseInsensitive)) ++headUpdates;
        if (headUpdates > 0 && sql.contains(QLatin1String("INSERT INTO Ap_Detail"), Qt::CaseInsensitive))
            throw Error(50001, QStringLiteral("test"), QStringLiteral("磁盘已满"));
    };
    const BatchAnswer failed = batch(faulty, ListCondition());
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, QStringLiteral("磁盘已满"));
    EXPECT_EQ(bills(), before);
    EXPECT_EQ(ownRows("AP"), 0);

    const BatchAnswer answer = batch(session("AP"), ListCondition());
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_EQ(answer.audited, 2);
    EXPECT_EQ(answer.passedOver, 1);
    EXPECT_EQ(rowValues(answer), (QStringList{stored(first, "cVouchID"), stored(second, "cVouchID")}));
    EXPECT_FALSE(rowValues(answer, "cVenName").value(0).isEmpty());
    EXPECT_EQ(stored(payment, "cCheckMan"), "");
    clsJorbExamine flow;
    flow.init(session("AP"));
    EXPECT_TRUE(flow.steps(kPaymentBillKind, payment).isEmpty()) << "the batch gives no opinion";
    expectInvariants();
}

TEST_F(CloseBillTest, AuditByNameCarriesTheOpinionThroughATwoStepFlow)
{
    SetApprovalFlow(session("AP"), kPaymentBillKind, {"u1", "u2"});
    auto bo = bills("AP");
    BillIn in;
    in.side = "AP";
    in.type = "49";
    in.lines = {{"应付款", "100.00"}};
    const QString id = create(*bo, in);
    setStored(id, "bEAFControl", 1);
    const QString number = stored(id, "cVouchID");
    // The list sends the id as key and the number beside it.
    const QString condition = billAuditCondition(id, QString(), "49", number);

    QString text;
    EXPECT_FALSE(byName("Sign_CloseBill", session("AP", 1), condition, text)) << "no opinion";
    EXPECT_EQ(text, kApprovalGoesOn);
    text = QStringLiteral("同意付款");
    EXPECT_TRUE(byName("Sign_CloseBill", session("AP", 1), condition, text));
    EXPECT_EQ(text, kApprovalGoesOn) << "the first step alone";
    EXPECT_EQ(stored(id, "cCheckMan"), "");
    text = QStringLiteral("准予支付");
    EXPECT_TRUE(byName("Sign_CloseBill", session("AP", 2), condition, text));
    EXPECT_EQ(text, "TRUE");
    EXPECT_EQ(stored(id, "cCheckMan"), QStringLiteral("刘出纳"));
    clsJorbExamine flow;
    flow.init(session("AP"));
    const QList<ApprovalStep> steps = flow.steps(kPaymentBillKind, id);
    ASSERT_EQ(steps.size(), 2);
    EXPECT_EQ(steps[1].opinion, QStringLiteral("准予支付"));

    // Cancel audit by the number alone (the key attribute left empty).
    text.clear();
    EXPECT_TRUE(byName("CancelSign_CloseBill", session("AP", 1), billAuditCondition(QString(), QString(), "49", number), text))
        << text;
    EXPECT_EQ(stored(id, "cCheckMan"), "");
    EXPECT_EQ(ownRows("AP"), 0);
    expectInvariants();
}

}  // namespace

namespace {

// A line row without an account of its own takes the partner's by its kind:
// receivable, advance or fees; a line's own account and the settlement
// row's stay as they are.
TEST_F(CloseBillTest, LineRowsWithoutAnAccountTakeThePartnersByKind)
{
    setPartnerAccounts();
    conn->insertRow("Ap_SStyleCode", {{"cSettleStyle", "1"}, {"cExch_Name", "人民币"}, {"cCode", "1002"}, {"cFlag", "AP"}});
    struct Case {
        const char* side;
        const char* type;
        const char* currency;
        const char* amountF;
        QList<LineIn> lines;
        QStringList accounts;  // per line, then the settlement row; "" Null
    };
    const QList<Case> cases{
        {"AR", "48", "", "100.00", {{"应收款", "10.00"}, {"预收款", "20.00"}, {"其他费用", "30.00"}, {"应收款", "40.00"}},
         {"112211", "2203", "660303", "1122", "1002"}},
        {"AR", "48", "美元", "30.00", {{"应收款", "10.00"}, {"预收款", "20.00"}}, {"112202", "", "100202"}},
        {"AP", "49", "", "60.00", {{"应付款", "10.00"}, {"预付款", "20.00"}, {"其他费用", "30.00"}},
         {"220211", "112311", "660301", "1002"}},
        // A vendor without a control row: the basic account.
        {"AP", "49", "", "10.00", {{"应付款", "10.00", "V002"}}, {"220201", "1002"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.side) + " " + k.currency);
        auto bo = bills(k.side);
        BillIn in;
        in.side = k.side;
        in.type = k.type;
        in.currency = k.currency;
        in.lines = k.lines;
        in.amountF = k.amountF;
        Card c = fill(*bo, in);
        change(*bo, c, headCell("cSSCode", "1"));
        QString text;
        ASSERT_TRUE(save(*bo, c, true, text)) << text;
        const QString id = c.value("iID");
        if (k.lines.size() == 4)
            conn->exec("UPDATE Ap_CloseBills SET cKm = '1122' WHERE ID = (SELECT MAX(ID) FROM Ap_CloseBills WHERE iID = ?)",
                       {id.toLongLong()});
        ASSERT_TRUE(audit(*bo, id, text)) << text;
        const RecordSet rows = conn->query("SELECT cCode FROM Ap_Detail WHERE cFlag = ? AND cCancelNo = ? ORDER BY Auto_ID",
                                           {k.side, QStringLiteral("JZ") + k.type + stored(id, "cVouchID")});
        QStringList accounts;
        for (int r = 0; r < rows.recordCount(); ++r) accounts << rows.at(r, 0).toString();
        EXPECT_EQ(accounts, k.accounts);
    }
}

}  // namespace
