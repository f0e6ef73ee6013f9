// The receipt and payment card on the demo company, driven as a clerk
// drives it: entry, saving, copying, switching, deletion, the refusals of
// the modify guard, a bill gone meanwhile, templates the operator may not
// use, the questions of cancel and unload, and the contract payment alarm.
#include "documents/windows/InvoicePrintCheck.h"
#include "platform/db/Db.h"
#include "platform/suite/DemoSystem.h"
#include "platform/ui/ctlVoucher.h"
#include "settlements/windows/frmApproval.h"
#include "settlements/windows/frmCMPayResult.h"
#include "settlements/windows/frmCloseLr.h"
#include "settlements/windows/frmVoucherList.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/SysInfo.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseBillBO.h"
#include "platform/refer/ReferFilter.h"
#include "settlements/windows/HxLaunch.h"
#include "shell/MessageBox.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/print/PreviewDialog.h"
#include "shell/windows/CardTemplatePrint.h"
#include "support/CardTemplatesKit.h"
#include "support/DemoSession.h"
#include "support/ModalScript.h"
#include "support/PdfTools.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"
#include "shell/windows/ListFilter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

const QString kCancelQuestion = QStringLiteral("是否放弃该单据的录入？");
const QString kDeleteQuestion = QStringLiteral("单据删除后不能恢复，是否继续？");
const QString kUnloadQuestion = QStringLiteral("保存单据修改吗？");
const QString kGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");

class CloseLrTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
    }
    void TearDown() override
    {
        if (w) {
            w->iVoucherState = 0;  // no question at teardown
            w->close();
            w.reset();
        }
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }

    frmCloseLr& open(int state, const QString& link = QString(), const QString& type = QString())
    {
        w = std::make_unique<frmCloseLr>();
        const bool ap = g.sysId == QLatin1String("AP");
        w->cVouchType = type.isEmpty() ? (ap ? QStringLiteral("49") : QStringLiteral("48")) : type;
        w->sCardNum = g.sysId + (w->cVouchType == QLatin1String("48") ? QStringLiteral("_R") : QStringLiteral("_P"));
        w->iVoucherState = state;
        w->LinkID = link;
        w->Start();
        w->show();
        QApplication::processEvents();
        return *w;
    }
    QAction* button(const char* key) { return w->button(QLatin1String(key)); }
    void click(const char* key)
    {
        QAction* a = button(key);
        ASSERT_TRUE(a) << key;
        ASSERT_TRUE(a->isEnabled()) << key;
        a->trigger();
        QApplication::processEvents();
    }
    void editHead(const char* key, const QString& text)
    {
        QString refusal;
        EXPECT_TRUE(w->card()->model().editHead(QLatin1String(key), text, &refusal)) << key << ": " << refusal.toStdString();
    }
    void editBody(int line, const char* key, const QString& text)
    {
        const int column = w->card()->model().bodyColumn(QLatin1String(key));
        ASSERT_GE(column, 0) << key;
        QString refusal;
        EXPECT_TRUE(w->card()->model().editBody(line, column, text, &refusal)) << key << ": " << refusal.toStdString();
    }
    // Enters a bill of two lines on the open card (or a new one) and saves.
    QString enterBill(const QString& partner, const QString& first, const QString& second, const QString& contract = QString())
    {
        if (!w) open(2);
        else if (w->iVoucherState != 2) click("Add");
        EXPECT_EQ(w->iVoucherState, 2) << sink().prompts().join('|').toStdString();
        editHead("cDwCode", partner);
        if (!contract.isEmpty()) editHead("cContractID", contract);
        const QString total = (Money::parse(first).value_or(Money()) + Money::parse(second).value_or(Money())).toString();
        editHead("iAmount_f", total);
        editBody(1, "iAmt_f", first);
        click("AddLine");
        editBody(2, "cType", g.sysId == QLatin1String("AP") ? QStringLiteral("预付款") : QStringLiteral("预收款"));
        EXPECT_EQ(w->card()->bodyText(2, QStringLiteral("iAmt_f")), Money::parse(second)->toString()) << "the rest of the head";
        if (m_editShots++ == 0) screenshot(g.sysId == QLatin1String("AP") ? "payment-card-edit.png" : "receipt-card-edit.png");
        click("Save");
        EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        return w->LinkID;
    }
    QString stored(const char* column, const QString& id)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE iID = ?").arg(QLatin1String(column)), {id.toLongLong()})
            .toString();
    }
    int bills() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_CloseBill")).toInt(); }
    // An unaudited document of the side that gives the partner a due amount.
    void addDue(const QString& side, const QString& partner, const QString& link, const QDate& date, qint64 whole)
    {
        const bool ar = side == QLatin1String("AR");
        const Money amount = Money::fromWhole(whole);
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), link},
                                                    {QStringLiteral("cFlag"), side},
                                                    {QStringLiteral("cVouchType"), ar ? "R0" : "P0"},
                                                    {QStringLiteral("cVouchID"), link + QStringLiteral("-1")},
                                                    {QStringLiteral("dVouchDate"), date},
                                                    {QStringLiteral("cDwCode"), partner},
                                                    {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                    {QStringLiteral("iExchRate"), 1.0},
                                                    {QStringLiteral("iAmount"), amount},
                                                    {QStringLiteral("iAmount_f"), amount},
                                                    {QStringLiteral("iRAmount"), amount},
                                                    {QStringLiteral("iRAmount_f"), amount},
                                                    {QStringLiteral("bd_c"), ar ? 1 : 0}});
    }
    // A new bill of the side, logged in afresh, with its partner typed, who
    // owes what a document of the side's own makes; that due amount.
    Money newBillWithDue(const char* side, const QString& link)
    {
        loginSupervisor(QLatin1String(side));
        const bool ar = QLatin1String(side) == QLatin1String("AR");
        const QString partner = ar ? QStringLiteral("C001") : QStringLiteral("V001");
        addDue(QLatin1String(side), partner, link + QLatin1String(side), g.gSysInfo->LoginDate(), 4321);
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const Money due = ar ? GetArDueAmount(session, partner) : GetApDueAmount(session, partner);
        EXPECT_GT(due, Money());
        EXPECT_TRUE(typeHead("cDwCode", partner));
        return due;
    }
    // The reference button of a head field; null when the field shows none.
    QAction* referButton(const char* key)
    {
        QWidget* editor = w->card()->headEditor(QLatin1String(key));
        return editor ? editor->findChild<QAction*>(QStringLiteral("refer_") + QLatin1String(key)) : nullptr;
    }
    bool redTitle() { return w->titleLabel()->property("red").toBool(); }
    // A picture for the documentation, taken only when asked for.
    void screenshot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        w->resize(1320, 720);
        // Editors of a template replaced go as the event loop would take them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }

    // The tool bar as shown: button keys, "|" for a separator.
    QStringList shownBar()
    {
        QStringList keys;
        for (QAction* a : w->toolBar()->actions())
            if (a->isVisible()) keys << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        return keys;
    }
    void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w.get(), &e);
        QApplication::processEvents();
    }
    // The head edit as typed, with its refusal.
    bool typeHead(const char* key, const QString& text)
    {
        QString refusal;
        return w->card()->model().editHead(QLatin1String(key), text, &refusal);
    }
    int asked(const QString& prompt)
    {
        int n = 0;
        for (const ShownMessage& m : sink().shown()) n += m.prompt == prompt ? 1 : 0;
        return n;
    }
    // Prints to a PDF through the print dialog the print opens; its text.
    QString printedText(const std::function<void()>& print)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        test::ModalScript modal;
        modal.expectPrintToPdf(pdf);
        print();
        QApplication::processEvents();
        modal.verifyPlanUsed();
        return test::pdfText(pdf);
    }

    std::unique_ptr<frmCloseLr> w;
    std::shared_ptr<ScriptedModal> m_modals;
    int m_editShots = 0;
};

TEST_F(CloseLrTest, EntryCommandWithoutKeyShowsAnEmptyCardAndRefreshShowsTheLast)
{
    loginSupervisor();
    open(2);
    const QString first = enterBill("C001", "300", "200");
    const QString second = enterBill("C002", "100", "50");
    w->close();
    w.reset();

    open(0);
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_FALSE(button("First")->isEnabled());
    EXPECT_FALSE(button("Previous")->isEnabled());
    EXPECT_FALSE(redTitle());
    EXPECT_EQ(w->titleLabel()->text(), "收款单");
    click("Update");
    EXPECT_EQ(w->LinkID, second);
    click("Previous");
    EXPECT_EQ(w->LinkID, first);
    EXPECT_FALSE(button("First")->isEnabled());
    EXPECT_TRUE(button("Next")->isEnabled());
    EXPECT_FALSE(button("ViewEA")->isVisible()) << "never on the receivables side";
    EXPECT_FALSE(button("Register")->isVisible()) << "a receipt";
}

TEST_F(CloseLrTest, EnterCopySwitchAndDeleteAsAClerkDoes)
{
    loginSupervisor();
    open(2);
    const QString id = enterBill("C001", "300", "200");
    ASSERT_FALSE(id.isEmpty());
    screenshot("receipt-card-view.png");
    EXPECT_EQ(stored("bChecked", id), "1");
    EXPECT_EQ(stored("bEAFControl", id), "0") << "receipts never come under approval";
    EXPECT_EQ(stored("iAmount", id), "5000000");
    EXPECT_EQ(w->card()->headText("iAmount_f"), "500.00");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Ap_CloseBills WHERE iID = ? AND iType = 1", {id.toLongLong()}).toInt(), 1);
    EXPECT_FALSE(w->entryClaimed());

    // A copy of a bill exported to the bank starts clean.
    db().exec("UPDATE Ap_CloseBill SET bToBank = 1, cNoteNo = 'ZP-1', cCoVouchType = '26', cPZID = 'PZ1' WHERE iID = ?",
              {id.toLongLong()});
    click("Update");
    click("Copy");
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());
    for (const char* key : {"bToBank", "bFromBank", "bSure"}) EXPECT_EQ(w->card()->headText(QLatin1String(key)), "False") << key;
    for (const char* key : {"cNoteNo", "cCoVouchType", "cPZID", "cCheckMan"}) EXPECT_TRUE(w->card()->headText(QLatin1String(key)).isEmpty()) << key;
    EXPECT_NE(w->card()->headText("cVouchID"), stored("cVouchID", id));
    EXPECT_EQ(w->card()->bodyText(2, "iAmt_f"), "200.00");
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(bills(), 2);
    EXPECT_EQ(stored("bToBank", w->LinkID), "0");
    db().exec("UPDATE Ap_CloseBill SET bToBank = 0 WHERE iID = ?", {id.toLongLong()});

    // Cancel asks first; No keeps the entry.
    click("Add");
    sink().expect(kCancelQuestion, mb::IdNo);
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 2);
    sink().expect(kCancelQuestion, mb::IdYes);
    click("Cancel");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());

    // Payments on the receivables side are the counter kind: red title.
    const QString copy = w->LinkID;
    click("Chg");
    screenshot("receipt-card-switched.png");
    EXPECT_EQ(w->cVouchType, "49");
    EXPECT_EQ(w->sCardNum, "AR_P");
    EXPECT_TRUE(redTitle());
    EXPECT_TRUE(w->LinkID.isEmpty()) << "no payment yet";
    EXPECT_TRUE(w->card()->headText("cDwCode").isEmpty()) << "an empty card";
    EXPECT_TRUE(w->card()->headText("cVouchID").isEmpty());
    if (auto* e = w->card()->headEditor("cDwCode")) {
        auto* line = qobject_cast<QLineEdit*>(e);
        if (!line) line = e->findChild<QLineEdit*>();
        ASSERT_TRUE(line);
        EXPECT_TRUE(line->text().isEmpty()) << "the partner shown: " << line->text().toStdString();
    }
    click("Chg");
    EXPECT_FALSE(redTitle());
    EXPECT_EQ(w->LinkID, copy) << "the last receipt";

    // Deleting the last bill shows the previous one; the only one, none.
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_EQ(w->LinkID, id);
    sink().expect(kDeleteQuestion, mb::IdYes);
    click("Delete");
    EXPECT_TRUE(w->LinkID.isEmpty());
    EXPECT_EQ(bills(), 0);
    for (const ShownMessage& m : sink().shown()) {
        if (m.prompt == kDeleteQuestion) {
            EXPECT_EQ(m.flags, 68);
        }
        if (m.prompt == kCancelQuestion) {
            EXPECT_EQ(m.flags, 36);
        }
    }
}

// Another display template chosen while a receipt is entered redraws the
// card with what was entered; the receipt is saved with that template.
TEST_F(CloseLrTest, AnotherDisplayTemplateChosenWhileEnteringTakesEffect)
{
    loginSupervisor();
    const int second = addDisplayTemplate(db(), QStringLiteral("AR_R"), QStringLiteral("第二模版"), QStringLiteral("收款单二"));
    open(2);
    const int first = w->templateId();
    ASSERT_NE(first, second);
    editHead("cDwCode", QStringLiteral("C001"));
    editHead("iAmount_f", QStringLiteral("500"));
    editBody(1, "iAmt_f", QStringLiteral("300"));
    click("AddLine");
    ASSERT_TRUE(chooseDisplayTemplate(*w, first));
    EXPECT_EQ(w->templateId(), first) << "the template in use changes nothing";
    ASSERT_TRUE(chooseDisplayTemplate(*w, second));
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("收款单二"));
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_EQ(w->card()->headText("cDwCode"), QStringLiteral("C001"));
    ASSERT_EQ(w->card()->rowCount(), 2);
    EXPECT_EQ(w->card()->bodyText(1, "iAmt_f"), QStringLiteral("300.00"));
    EXPECT_EQ(w->card()->bodyText(2, "iAmt_f"), QStringLiteral("200.00"));
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(stored("VT_ID", w->LinkID), QString::number(second));
    // The saved bill stays in the chosen template, and so does a reload.
    EXPECT_EQ(w->templateId(), second);
    EXPECT_EQ(w->titleLabel()->text(), QStringLiteral("收款单二"));
    click("Update");
    EXPECT_EQ(w->templateId(), second);
}

TEST_F(CloseLrTest, NoteBillKeepsItsKeyFieldsClosedAndTheNextBillGetsThemBack)
{
    loginSupervisor();
    const QString normal = enterBill("C001", "10", "5");
    const QString note = enterBill("C002", "10", "5");
    db().exec("UPDATE Ap_CloseBill SET cCoVouchType = '50' WHERE iID = ?", {note.toLongLong()});
    click("Update");
    const auto enabled = [&](const char* key) {
        for (const VoucherField& f : w->card()->model().headFields())
            if (f.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) return w->card()->model().isFieldEnabled(f);
        ADD_FAILURE() << key;
        return false;
    };
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    for (const char* key : {"dVouchDate", "cDwCode", "cexch_name", "iAmount_f", "cNoteNo"}) EXPECT_FALSE(enabled(key)) << key;
    EXPECT_TRUE(enabled("cDigest"));
    sink().expect(kCancelQuestion, mb::IdYes);
    click("Cancel");
    click("Previous");
    EXPECT_EQ(w->LinkID, normal);
    for (const char* key : {"dVouchDate", "cDwCode", "iAmount_f"}) EXPECT_TRUE(enabled(key)) << key;
    EXPECT_TRUE(w->enabledRecord().contains("dvouchdate=\"1\""));
}

// Every refusal of the modify guard, on Modify and on Delete.
TEST_F(CloseLrTest, ModifyGuardRefusesWithItsText)
{
    struct Case {
        const char* name;
        const char* update;
        bool deleting;
        QString text;
    };
    const std::vector<Case> cases{
        {"from bank", "bFromBank = 1", false, "网上银行的付款单不能删改。"},
        {"to bank", "bToBank = 1", true, "已导出到网上银行付款单不能删改。"},
        {"note bill delete", "cCoVouchType = '51'", true, "票据生成的结算单不能删除。"},
        {"claim centre", "cCoVouchType = 'Wh'", false, "报账中心生成的结算单不能删改。"},
        {"department read only", "cDeptCode = '0302'", false, "您没有使用部门[0302 销售二部]的权限。"},
    };
    loginUser();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        db().exec("UPDATE Ap_CloseBill SET bFromBank = 0, bToBank = 0, cCoVouchType = NULL, cDeptCode = '0301' WHERE iID = ?",
                  {id.toLongLong()});
        db().exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 WHERE iID = ?").arg(QLatin1String(k.update)), {id.toLongLong()});
        click("Update");
        sink().clear();
        click(k.deleting ? "Delete" : "Modify");
        EXPECT_EQ(w->iVoucherState, 0);
        EXPECT_FALSE(w->entryClaimed());
        ASSERT_FALSE(sink().shown().empty());
        EXPECT_EQ(sink().shown().back().prompt, k.text);
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_EQ(bills(), 1);
    }
}

// Audit asks for the voucher, cancel audit asks first and says it is done;
// the online-bank guards refuse with their texts before the service.
TEST_F(CloseLrTest, AuditAndCancelAuditAsTheClerkSeesThem)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    const auto own = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%'")).toInt(); };

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(own(), 3) << "two lines and the settlement";
    screenshot("receipt-card-audited.png");

    sink().clear();
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdNo);
    click("CancelSign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << "No keeps the audit";
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "弃审成功！");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    EXPECT_EQ(own(), 0);

    struct Case {
        const char* name;
        const char* update;
        const char* key;
        QString text;
    };
    const std::vector<Case> cases{
        {"exported, not confirmed", "bToBank = 1, bSure = 0", "Sign", "网上银行尚未支付确认的付款单不能审核。"},
        {"closed month", "iPeriod = 0", "Sign", "审核未成功,原因为[该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。]"},
        // Last: the bill stays audited (only the audited bill offers "弃审").
        {"from online banking", "bFromBank = 1", "CancelSign", "网上银行的付款单不能弃审。"},
    };
    const int period = stored("iPeriod", id).toInt();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (QLatin1String(k.key) == QLatin1String("CancelSign")) {
            sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
            click("Sign");
        }
        db().exec(QStringLiteral("UPDATE Ap_CloseBill SET %1 WHERE iID = ?").arg(QLatin1String(k.update)), {id.toLongLong()});
        click("Update");
        const int before = own();
        sink().clear();
        if (QLatin1String(k.key) == QLatin1String("CancelSign")) sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
        click(k.key);
        ASSERT_FALSE(sink().shown().empty());
        EXPECT_EQ(sink().shown().back().prompt, k.text);
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_EQ(own(), before);
        db().exec("UPDATE Ap_CloseBill SET bToBank = 0, bSure = 0, bFromBank = 0, iPeriod = ? WHERE iID = ?", {period, id.toLongLong()});
        click("Update");
    }
}

// The cheque of a payment on a bank account is registered once, shown
// first; the summary keeps its quotes and brackets.
TEST_F(CloseLrTest, RegisterTheChequeOfAPaymentOnce)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    db().exec("INSERT INTO code (ccode, ccode_name, bend, bbank) VALUES ('100299', '试验银行', 1, 1)");
    db().exec("UPDATE Ap_CloseBill SET cCode = '100299', cNoteNo = 'ZP9001', cSSCode = '1', cDigest = ? WHERE iID = ?",
              {QStringLiteral("O'Neil <押金>"), id.toLongLong()});
    click("Update");
    const auto registered = [this] {
        return db().query("SELECT cRemark, iState FROM arap_Cheque WHERE cAccount = '100299' AND cChequeNo = 'ZP9001'");
    };

    sink().clear();
    sink().expect(QStringLiteral("是否登记该支票？"), mb::IdNo);
    click("Register");
    EXPECT_TRUE(registered().isEmpty()) << "declined";

    sink().expect(QStringLiteral("是否登记该支票？"), mb::IdYes);
    click("Register");
    const RecordSet row = registered();
    ASSERT_FALSE(row.isEmpty()) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(row["cRemark"].toString(), "O'Neil <押金>");
    EXPECT_EQ(row["iState"].toInt(), 0);

    sink().clear();
    click("Register");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "此支票已被登记过");
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

// A payment under a one-step flow: closing the approval window or
// disagreeing keeps it unaudited, agreeing audits it with the opinion kept.
TEST_F(CloseLrTest, PaymentIsApprovedInItsWindowBeforeTheAudit)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    db().exec("UPDATE Ap_CloseBill SET bEAFControl = 1 WHERE iID = ?", {id.toLongLong()});
    db().exec("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES (?, '10', 1, 'lixy')", {g.sysId});
    click("Update");
    const auto log = [this, &id] {
        return db().query("SELECT cOpinion, bAgreed FROM arap_ApprovalLog WHERE cKey = ? ORDER BY ID", {id});
    };

    sink().clear();
    m_modals->expect(QStringLiteral("frmApproval"), 0);
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    EXPECT_TRUE(sink().shown().empty()) << "closing says nothing";

    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        static_cast<frmApproval&>(w).opinion()->setText(QStringLiteral("金额不对"));
        return frmApproval::kDisagree;
    });
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "审批未通过。");
    EXPECT_EQ(sink().shown().back().flags, mb::Critical);

    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        auto& a = static_cast<frmApproval&>(w);
        EXPECT_EQ(a.steps()->topLevelItemCount(), 1) << "the disagreement is shown";
        a.opinion()->setText(QStringLiteral("同意支付"));
        if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
            EXPECT_TRUE(a.grab().save(QDir(dir).filePath(QStringLiteral("payment-approval.png"))));
        }
        return frmApproval::kAgree;
    });
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << sink().prompts().join('|').toStdString();
    const RecordSet steps = log();
    ASSERT_EQ(steps.recordCount(), 2);
    EXPECT_EQ(steps.at(1, "cOpinion").toString(), "同意支付");
    EXPECT_EQ(steps.at(1, "bAgreed").toInt(), 1);
}

TEST_F(CloseLrTest, BillDeletedMeanwhileLeavesAnEmptyCard)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    db().exec("DELETE FROM Ap_CloseBills");
    db().exec("DELETE FROM Ap_CloseBill");
    sink().clear();
    click("Update");
    EXPECT_TRUE(w->LinkID.isEmpty());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, kGone);
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

TEST_F(CloseLrTest, TemplatesTheOperatorMayNotUseKeepTheCardInView)
{
    loginSupervisor();
    // No display template at all: Add refuses before any claim.
    db().exec("DELETE FROM voucheritems WHERE cardnum = 'AR_R'");
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 0");
    open(0);
    w->ButtonClick("Add");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起,您没有使用该单据模版的权限!");
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
    w->close();
    w.reset();

    // Templates listed, but no template for a new card: the load refuses.
    loginUser();
    open(0, QString(), "49");
    ASSERT_GT(w->findChild<QComboBox*>("cboShowTemplate")->count(), 0);
    db().exec("INSERT INTO arap_TemplateRight (VT_ID, cUser_Id) SELECT VT_ID, 'nobody' FROM arap_CardTemplate WHERE cardnum = 'AR_P'");
    sink().clear();
    w->ButtonClick("Add");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起,您没有使用该单据模版的权限!");
    EXPECT_EQ(sink().shown().back().flags, mb::Critical);
}

TEST_F(CloseLrTest, UnloadWhileEditingAsksAndCancelKeepsTheWindow)
{
    loginSupervisor();
    open(2);
    editHead("cDwCode", "C001");
    sink().expect(kUnloadQuestion, mb::IdCancel);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->iVoucherState, 2);
    EXPECT_TRUE(w->entryClaimed());
    EXPECT_EQ(bills(), 0);
}

TEST_F(CloseLrTest, PaymentOverItsContractRatioShowsTheAlarmsBeforeTheSavedBill)
{
    loginSupervisor("AP");
    db().exec("INSERT INTO arap_Contract (strContractID, strParentID, cCtrlMode, dCtrlRate) VALUES ('HT-M', NULL, '1', NULL), "
              "('HT-S', 'HT-M', '1', 0.3)");
    QStringList rows;
    m_modals->expect("frmCMPayResult", [&](QWidget& window) {
        auto& alarms = dynamic_cast<frmCMPayResult&>(window);
        EXPECT_EQ(alarms.windowTitle(), "合同付款报警");
        EXPECT_EQ(alarms.list()->columnWidth(2), 0) << "the control mode is not shown";
        for (int r = 0; r < alarms.list()->topLevelItemCount(); ++r)
            rows << alarms.list()->topLevelItem(r)->text(0) + '/' + alarms.list()->topLevelItem(r)->text(4);
        EXPECT_EQ(w->iVoucherState, 2) << "the alarm comes before the saved bill is shown";
        return 0;
    });
    const QString id = enterBill("V001", "100", "20", "HT-S");
    EXPECT_EQ(rows, QStringList{"HT-S/120.00"});
    EXPECT_EQ(stored("bEAFControl", id), "1") << "payments come under approval";
    EXPECT_FALSE(redTitle());
    EXPECT_TRUE(button("ViewEA")->isVisible());
    EXPECT_TRUE(button("Register")->isVisible());
    screenshot("payment-card-view.png");
}

TEST(CMPayResult, AddsOneRowPerAlarmInTheOrderOfTheText)
{
    frmCMPayResult f;
    EXPECT_TRUE(f.AddData(QStringLiteral("<root><a><合同 子合同='S1' 主合同='M1' 控制方式='1' 比率='0.5' 子合同付款='60' "
                                         "主合同收款='100' 实际比率='0.6'/></a><合同 子合同='S2'/><合同 子合同='S3' 主合同='M3'/></root>")));
    ASSERT_EQ(f.list()->topLevelItemCount(), 3);
    EXPECT_EQ(f.list()->topLevelItem(0)->text(5), "100");
    EXPECT_EQ(f.list()->topLevelItem(0)->text(6), "0.6");
    EXPECT_EQ(f.list()->topLevelItem(1)->text(0), "S2");
    EXPECT_TRUE(f.list()->topLevelItem(1)->text(1).isEmpty());
    EXPECT_EQ(f.list()->topLevelItem(2)->text(1), "M3");
    EXPECT_EQ(f.list()->headerItem()->text(5), "主合同收/付款");
    EXPECT_EQ(f.list()->columnWidth(2), 0);
    EXPECT_FALSE(f.AddData(QStringLiteral("not xml")));
}

}  // namespace
}  // namespace arap::test

namespace arap::test {
namespace {

// The verification of a bill from the card: audited first, its partner and
// direction handed to the condition window under the claim, the mode kept
// for the plain button; the refusals before anything opens.
TEST_F(CloseLrTest, VerificationAuditsFirstAndHandsTheBillToTheConditionWindow)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty()) << "not audited";
    // Both stay offered; the service refuses the one that does not apply.
    EXPECT_TRUE(button("Sign")->isEnabled());
    EXPECT_TRUE(button("CancelSign")->isEnabled());
    EXPECT_TRUE(button("Modify")->isEnabled());

    QList<WindowRequest> opened;
    QStringList claimsWhileOpen;
    g.gWindows = std::make_shared<WindowRegistry>();
    g.gWindows->add(QStringLiteral("FrmHxTJ"), [&](const WindowRequest& r) {
        opened << r;
        claimsWhileOpen = claimsHeld();
        ReleaseWindowClaim(r.claim);
        return 1;
    });
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Hx");
    EXPECT_FALSE(stored("cCheckMan", id).isEmpty()) << "audited first";
    EXPECT_FALSE(button("Modify")->isEnabled()) << "the card shows the audit";
    EXPECT_TRUE(button("Sign")->isEnabled());
    EXPECT_TRUE(button("CancelSign")->isEnabled());
    ASSERT_EQ(opened.size(), 1) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(opened[0].claim, "AR050201");
    EXPECT_TRUE(claimsWhileOpen.contains("AR050201"));
    EXPECT_FALSE(claimsHeld().contains("AR050201"));
    EXPECT_FALSE(claimsHeld().contains("AR22103")) << "the audit's claim went with the audit";
    const QVariantMap& tj = opened[0].members;
    EXPECT_TRUE(tj.value("bSameHx").toBool());
    EXPECT_EQ(tj.value("txtDwCode1").toString(), "C001");
    EXPECT_EQ(tj.value("CboType").toInt(), 0);
    EXPECT_EQ(tj.value("txtDate").toDate(), g.gSysInfo->LoginDate());
    const QVariantMap hx = tj.value("FrmHx").toMap();
    EXPECT_EQ(hx.value("cRPFlag").toString(), "48");
    ASSERT_EQ(hx.value("CombDw").toStringList().size(), 1) << "two lines of one partner";
    EXPECT_TRUE(hx.value("CombDw").toStringList()[0].startsWith("C001 "));
    EXPECT_TRUE(hx.value("Filter2").value<ReferFilter>().toText().contains("cSign='Z'"));

    // Chosen once, the other currency stays the button's mode.
    w->DropClick(QStringLiteral("DiffHx"));
    click("Hx");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_FALSE(opened[1].members.value("bSameHx").toBool());
    EXPECT_FALSE(opened[2].members.value("bSameHx").toBool());
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 0);
    w->DropClick(QStringLiteral("SameHx"));
    EXPECT_EQ(OpenUserSettings()->value("Options/SameHx").toInt(), 1);

    // The condition window of this build is not there yet: said once, and
    // its claim given back.
    g.gWindows.reset();
    sink().clear();
    click("Hx");
    EXPECT_EQ(sink().prompts(), QStringList{"此功能暂未提供。"});
    EXPECT_FALSE(claimsHeld().contains("AR050201"));

    SysInfo& info = *g.gSysInfo;
    const int period = info.LoginPeriod();
    ASSERT_GT(period, 0);
    ASSERT_LT(period, 12);
    const QDate start = info.StartDate();
    const int closed = info.LastClosedPeriod();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString text;
    };
    const std::vector<Case> cases{
        {"before the start", [&] { info.setStartDate(g.sysId, QDate(info.Year(), period + 1, 1)); }, "核销日期应大于等于系统启用日期"},
        {"closed month", [&] { info.setLastClosedPeriod(g.sysId, period); }, "核销日期所在月已结账，请重新输入日期"},
        {"only other costs",
         [&] {
             db().exec("UPDATE Ap_CloseBills SET iType = 2 WHERE iID = ?", {id.toLongLong()});
             click("Update");
         },
         "款项类型只有其他费用的单据不能核销"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        k.arrange();
        sink().clear();
        click("Hx");
        EXPECT_EQ(sink().prompts(), QStringList{k.text});
        EXPECT_EQ(sink().shown().back().flags, mb::Information);
        EXPECT_FALSE(claimsHeld().contains("AR050201"));
        info.setStartDate(g.sysId, start);
        info.setLastClosedPeriod(g.sysId, closed);
    }
}

// A payment on the receivables side is verified against red documents.
TEST_F(CloseLrTest, PaymentOnTheReceivablesSideOpensTheVerificationOfRedDocuments)
{
    loginSupervisor();
    open(2, QString(), QStringLiteral("49"));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    QVariantMap members;
    g.gWindows = std::make_shared<WindowRegistry>();
    g.gWindows->add(QStringLiteral("FrmHxTJ"), [&](const WindowRequest& r) {
        members = r.members;
        ReleaseWindowClaim(r.claim);
        return 1;
    });
    w->DropClick(QStringLiteral("SameHx"));
    EXPECT_EQ(members.value("CboType").toInt(), 1);
    EXPECT_TRUE(members.value("FrmHx").toMap().value("Filter2").value<ReferFilter>().toText().contains("(cSign is Null or cSign='F')"));
}

// On the payables side a payment shows its approval decisions.
TEST_F(CloseLrTest, ApprovalStreamOfAPaymentShowsTheDecisionsOnly)
{
    loginSupervisor(QStringLiteral("AP"));
    const QString id = enterBill("V001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(button("ViewEA")->isVisible());
    db().exec("INSERT INTO arap_ApprovalFlow (cFlag, cBillKind, iStep, cUser) VALUES ('AP', '10', 1, 'lixy')");
    click("Update");
    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        static_cast<frmApproval&>(w).opinion()->setText(QStringLiteral("再核对"));
        return frmApproval::kDisagree;
    });
    sink().clear();
    click("Sign");
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());
    m_modals->expect(QStringLiteral("frmApproval"), [](QWidget& w) {
        auto& a = static_cast<frmApproval&>(w);
        EXPECT_EQ(a.windowTitle(), "审批记录");
        EXPECT_FALSE(a.opinion()->isVisibleTo(&a)) << "nothing to decide";
        EXPECT_EQ(a.steps()->topLevelItemCount(), 1);
        EXPECT_EQ(a.steps()->topLevelItem(0)->text(2), "再核对");
        return 0;
    });
    click("ViewEA");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_ApprovalLog").toInt(), 1) << "viewing decides nothing";
}

// Several users may audit at once (the claims are shared): the card that
// acts second on a bill the other user has moved on is refused by the
// service, framed, with nothing written.
TEST_F(CloseLrTest, AnotherUsersAuditOrModifyRefusesTheSecondStepCleanly)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    const auto other = otherLogin(demo::kSupervisor, QStringLiteral("AR"), QStringLiteral("PC-2"));
    auto otherConn = other->accountDb();
    auto otherInfo = std::make_shared<SysInfo>();
    ASSERT_TRUE(otherInfo->Init(*other));
    CloseBillBO otherBills;
    QString err;
    ASSERT_TRUE(otherBills.init(*other, otherConn, otherInfo, err)) << err.toStdString();
    const auto otherDoes = [&](bool audit) {
        Transaction t(*otherConn);
        QString text;
        const QString condition = billAuditCondition(id, stored("Zorvts", id), QString(), QString());
        ASSERT_TRUE(audit ? otherBills.audit(condition, text) : otherBills.cancelAudit(condition, text)) << text.toStdString();
        t.commit();
    };
    const auto own = [this] { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cCancelNo LIKE 'JZ%'")).toInt(); };
    const QString stale = QStringLiteral("该单据已进行过其他处理或当月已结账,请执行刷新功能后再试。");

    // Audit against audit.
    otherDoes(true);
    sink().clear();
    click("Sign");
    EXPECT_EQ(sink().prompts(), QStringList{"审核未成功,原因为[" + stale + "]"});
    EXPECT_EQ(own(), 3) << "the other's rows only";

    // Cancel audit against cancel audit.
    click("Update");
    otherDoes(false);
    sink().clear();
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    EXPECT_EQ(sink().shown().back().prompt, "弃审未成功,原因为[" + stale + "]");
    EXPECT_EQ(own(), 0);

    // Modify against audit: the save is refused and nothing changes.
    click("Update");
    click("Modify");
    ASSERT_EQ(w->iVoucherState, 1);
    otherDoes(true);
    editHead("cDigest", QStringLiteral("改过"));
    sink().clear();
    click("Save");
    EXPECT_EQ(w->iVoucherState, 1) << "the card stays in modify";
    EXPECT_EQ(sink().shown().back().prompt, "该单据已被其他人修改，请执行刷新功能后再试。");
    EXPECT_TRUE(stored("cDigest", id).isEmpty());
    EXPECT_EQ(own(), 3);
    other->LogOut();
}

}  // namespace
}  // namespace arap::test

namespace arap::test {
namespace {

const QString kNoTemplate = QStringLiteral("对不起,您没有使用该单据模版的权限!");

// The bar in view and in entry, per side and bill type: audit and cancel
// audit both offered, the approval stream on payables payments only, the
// cheque register on payments only; while entering only the entry buttons.
TEST_F(CloseLrTest, ToolBarShowsExactlyTheButtonsTheStateAllows)
{
    struct Case {
        const char* side;
        const char* type;
        const char* partner;
        bool approvals;
        bool cheque;
    };
    const Case cases[] = {
        {"AR", "48", "C001", false, false},
        {"AR", "49", "C001", false, true},
        {"AP", "48", "V001", false, false},
        {"AP", "49", "V001", true, true},
    };
    const QStringList entry{"Save", "Cancel", "|", "AddLine", "DelLine", "|", "Help", "Quit"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.type);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2, QString(), QLatin1String(c.type));
        EXPECT_EQ(shownBar(), entry);
        EXPECT_TRUE(w->findChild<QComboBox*>("cboShowTemplate")->isVisibleTo(w.get())) << "adding";
        ASSERT_FALSE(enterBill(QLatin1String(c.partner), "10", "5").isEmpty());

        const QStringList view = shownBar();
        for (const char* key : {"Print", "Preview", "Output", "Copy", "Add", "Modify", "Delete", "Sign", "CancelSign", "Locate", "Hx",
                                "Chg", "Update", "Help", "Quit"})
            EXPECT_TRUE(view.contains(QLatin1String(key))) << key;
        for (const char* key : {"Save", "Cancel", "AddLine", "DelLine"}) EXPECT_FALSE(view.contains(QLatin1String(key))) << key;
        EXPECT_EQ(view.contains("ViewEA"), c.approvals);
        EXPECT_EQ(view.contains("Register"), c.cheque);
        EXPECT_FALSE(view.contains("|") && view.indexOf("|") == 0) << "no separator leads";
        for (int i = 1; i < view.size(); ++i) EXPECT_FALSE(view[i] == "|" && view[i - 1] == "|") << "no two separators";
        for (QAction* a : w->toolBar()->actions())
            if (!a->isSeparator()) {
                EXPECT_EQ(a->isVisible(), a->isEnabled()) << a->objectName().toStdString();
            }

        sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
        click("Sign");
        const QStringList audited = shownBar();
        EXPECT_TRUE(audited.contains("Sign") && audited.contains("CancelSign")) << audited.join(' ').toStdString();
        EXPECT_FALSE(audited.contains("Modify") || audited.contains("Delete"));

        EXPECT_FALSE(button("Modify")->isEnabled()) << "an audited bill is not modified";
        sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
        click("CancelSign");
        click("Modify");
        ASSERT_EQ(w->iVoucherState, 1) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(shownBar(), entry);
        EXPECT_FALSE(w->findChild<QComboBox*>("cboShowTemplate")->isVisibleTo(w.get())) << "modifying";
        sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
        click("Cancel");
    }
    for (QAction* a : w->toolBar()->actions()) {
        if (a->isSeparator()) continue;
        EXPECT_EQ(a->toolTip(), a->objectName() == "Register" ? QStringLiteral("支票登记") : a->text());
        EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
    }
    // The large buttons are the same buttons; shown, they replace the bar.
    QToolBar* big = w->bigButtonBar();
    EXPECT_EQ(big->objectName(), "CTBCtrl1");
    EXPECT_EQ(big->actions(), w->toolBar()->actions());
    big->show();
    w->Form_Resize();
    EXPECT_FALSE(w->toolBar()->isVisibleTo(w.get()));
    big->hide();
    w->Form_Resize();
    EXPECT_TRUE(w->toolBar()->isVisibleTo(w.get()));
}

// Both audit buttons show in view; the one that does not apply gives the
// service's refusal, framed.
TEST_F(CloseLrTest, TheAuditThatDoesNotApplyIsRefusedFramed)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    sink().clear();
    sink().expect(QStringLiteral("是否弃审该当前单据？"), mb::IdYes);
    click("CancelSign");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_TRUE(sink().shown().back().prompt.startsWith(QStringLiteral("弃审未成功,原因为["))) << sink().prompts().join('|').toStdString();
    EXPECT_TRUE(stored("cCheckMan", id).isEmpty());

    sink().expect(QStringLiteral("是否立即制单？"), mb::IdNo);
    click("Sign");
    ASSERT_FALSE(stored("cCheckMan", id).isEmpty());
    sink().clear();
    click("Sign");
    ASSERT_FALSE(sink().shown().empty());
    const QString refusal = sink().shown().back().prompt;
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("审核未成功,原因为[")) && refusal.endsWith(QLatin1Char(']'))) << refusal.toStdString();
}

// Without a display template "增加" is hidden and "复制" refuses; the card
// stays in view.
TEST_F(CloseLrTest, AddAndCopyWithoutADisplayTemplate)
{
    loginSupervisor();
    const QString id = enterBill("C001", "10", "5");
    w->close();
    w.reset();
    db().exec("DELETE FROM voucheritems WHERE cardnum = 'AR_R' AND VT_ID IN (SELECT VT_ID FROM arap_CardTemplate WHERE iKind = 0)");
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 0");
    db().exec("UPDATE Ap_CloseBill SET VT_ID = NULL");
    open(0, id);
    ASSERT_EQ(w->LinkID, id);
    EXPECT_FALSE(button("Add")->isVisible()) << "no template in use";
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 0) << "the key of a hidden button does nothing";
    sink().clear();
    click("Copy");
    EXPECT_EQ(w->iVoucherState, 0);
    EXPECT_FALSE(w->entryClaimed());
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, kNoTemplate);
    EXPECT_EQ(sink().shown().back().flags, mb::Information);
}

// The keys act only through a shown, enabled button.
TEST_F(CloseLrTest, KeysPressTheirButtonsOnlyWhenShown)
{
    loginSupervisor();
    const QString first = enterBill("C001", "10", "5");
    const QString second = enterBill("C002", "20", "5");
    press(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first);
    press(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first) << "at the first bill";
    press(Qt::Key_PageDown);
    EXPECT_EQ(w->LinkID, second);
    press(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first);
    press(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, second);
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2) << "no line added in view";

    press(Qt::Key_PageUp, Qt::AltModifier);
    press(Qt::Key_F8);
    ASSERT_EQ(w->iVoucherState, 1);
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 1) << "Add is hidden while modifying";
    press(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first) << "no move while modifying";
    press(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 3);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    press(Qt::Key_F6);
    EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    press(Qt::Key_F5);
    EXPECT_EQ(w->iVoucherState, 2);
}

// A note number another bill holds under the same settlement style: asked
// once; Yes keeps it, No restores the number before. A style change under
// which the number is used asks the same.
TEST_F(CloseLrTest, DuplicateNoteNumberIsAskedAboutOnce)
{
    loginSupervisor();
    open(2);
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("转账支票"))) << sink().prompts().join('|').toStdString();
    ASSERT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    const QString id = enterBill("C001", "10", "5");
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(stored("cNoteNo", id), QStringLiteral("O'ZP<7>"));
    const QString question = QStringLiteral("结算方式为[转账支票]的票据号[O'ZP<7>]重复，是否继续？");
    EXPECT_EQ(asked(question), 0) << "the bill's own number";

    // Modifying the bill does not make its own number a duplicate.
    click("Modify");
    EXPECT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(asked(question), 0);
    sink().expect(QStringLiteral("是否放弃该单据的录入？"), mb::IdYes);
    click("Cancel");

    click("Add");
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("转账支票")));
    ASSERT_TRUE(typeHead("cNoteNo", QStringLiteral("ZP-8")));
    sink().clear();
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(w->card()->headText("cNoteNo"), "ZP-8") << "No restores";
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(typeHead("cNoteNo", QStringLiteral("O'ZP<7>")));
    EXPECT_EQ(w->card()->headText("cNoteNo"), "O'ZP<7>") << "Yes keeps";
    EXPECT_EQ(asked(question), 2) << "once per edit";
    for (const ShownMessage& m : sink().shown())
        if (m.prompt == question) {
            EXPECT_EQ(m.flags, 36);
        }

    // Another style: no duplicate; back to the style that holds it asks.
    sink().clear();
    ASSERT_TRUE(typeHead("cSSName", QStringLiteral("现金支票")));
    EXPECT_EQ(asked(question), 0);
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(typeHead("cSSName", QStringLiteral("转账支票")));
    EXPECT_EQ(w->card()->headText("cSSName"), "现金支票");
    sink().expect(question, mb::IdYes);
    EXPECT_TRUE(typeHead("cSSName", QStringLiteral("转账支票")));
    EXPECT_EQ(w->card()->headText("cSSName"), "转账支票");
}

// A partner chosen by name that differs from a line's partner is told of
// and stands; a summary with an apostrophe and brackets goes to the
// service and back as typed.
TEST_F(CloseLrTest, HeadPartnerOtherThanALinesIsToldAndKept)
{
    loginSupervisor();
    open(2);
    editHead("cDwCode", "C001");
    editBody(1, "iAmt_f", "10");
    const QString warning = QStringLiteral("表头与表体客户不一致，请注意。");
    sink().clear();
    ASSERT_TRUE(typeHead("cCusAbbName", QStringLiteral("浦江自动化")));
    EXPECT_EQ(w->card()->bodyText(1, "cCusVen"), "C002") << "the line follows the head";
    EXPECT_EQ(asked(warning), 0) << "the lines hold the same partner";
    editBody(1, "cCusVen", "C011");
    ASSERT_EQ(w->card()->bodyText(1, "cCusVen"), "C011");
    ASSERT_TRUE(typeHead("cCusAbbName", QStringLiteral("东方机电")));
    ASSERT_EQ(asked(warning), 1) << sink().prompts().join('|').toStdString();
    for (const ShownMessage& m : sink().shown())
        if (m.prompt == warning) {
            EXPECT_EQ(m.flags, mb::Information);
        }
    EXPECT_EQ(w->card()->headText("cDwCode"), "C001") << "the edit stands";

    const QString digest = QStringLiteral("O'Neil <押金> & \"定金\"");
    ASSERT_TRUE(typeHead("cDigest", digest));
    EXPECT_EQ(w->card()->headText("cDigest"), digest);
}

// Choosing the partner proposes what the partner owes (or is owed),
// replacing an amount typed before.
TEST_F(CloseLrTest, PartnerChoiceProposesItsDueAmount)
{
    struct Case {
        const char* side;
        const char* partner;
        const char* key;
    };
    for (const Case& c : {Case{"AR", "C001", "cDwCode"}, Case{"AP", "V001", "cDwCode"}}) {
        SCOPED_TRACE(c.side);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const Money due = QLatin1String(c.side) == QLatin1String("AR") ? GetArDueAmount(session, QLatin1String(c.partner))
                                                                       : GetApDueAmount(session, QLatin1String(c.partner));
        EXPECT_NE(due, Money::parse(QStringLiteral("1.23")).value_or(Money()));
        ASSERT_TRUE(typeHead("iAmount_f", QStringLiteral("1.23")));
        ASSERT_TRUE(typeHead(c.key, QLatin1String(c.partner)));
        EXPECT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), due) << w->card()->headText("iAmount").toStdString();
    }
}

// A date in a closed month is refused as it is typed, with the words the
// save would use; an open month is taken.
TEST_F(CloseLrTest, ADateInAClosedMonthIsRefusedWhereItIsTyped)
{
    loginSupervisor();
    SysInfo& info = *g.gSysInfo;
    const int period = info.LoginPeriod();
    ASSERT_GT(period, 1);
    const int closed = info.LastClosedPeriod();
    info.setLastClosedPeriod(g.sysId, period - 1);
    open(2);
    const QDate login = w->service().session().loginDate;
    const QString before = w->card()->headText("dVouchDate");
    const struct {
        QDate date;
        bool taken;
    } cases[] = {{login.addMonths(-1), false}, {login, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        sink().clear();
        EXPECT_EQ(typeHead("dVouchDate", c.date.toString(Qt::ISODate)), c.taken);
        if (c.taken) {
            EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join('|').toStdString();
            EXPECT_EQ(w->card()->headText("dVouchDate"), c.date.toString(Qt::ISODate));
        } else {
            EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("单据日期所在月已结账，请重新输入日期")});
            EXPECT_EQ(w->card()->headText("dVouchDate"), before);
        }
    }
    info.setLastClosedPeriod(g.sysId, closed);
}

// Typing a second partner's code proposes that partner's due amount, not
// the amount of the partner the field held before.
TEST_F(CloseLrTest, RetypedPartnerCodeProposesTheNewPartnersDue)
{
    struct Case {
        const char* side;
        const char* first;
        const char* second;
    };
    for (const Case& c : {Case{"AR", "C001", "C002"}, Case{"AP", "V001", "V002"}}) {
        SCOPED_TRACE(c.side);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const Session& session = w->service().session();
        const bool ar = QLatin1String(c.side) == QLatin1String("AR");
        const auto dueOf = [&](const char* partner) {
            return ar ? GetArDueAmount(session, QLatin1String(partner)) : GetApDueAmount(session, QLatin1String(partner));
        };
        // An unaudited document makes the second partner owe more.
        db().insertRow(QStringLiteral("Ap_Vouch"), {{QStringLiteral("cLink"), QStringLiteral("DUE") + QLatin1String(c.side)},
                                                    {QStringLiteral("cFlag"), QLatin1String(c.side)},
                                                    {QStringLiteral("cVouchType"), ar ? "R0" : "P0"},
                                                    {QStringLiteral("cVouchID"), QStringLiteral("DUE-1")},
                                                    {QStringLiteral("dVouchDate"), session.loginDate},
                                                    {QStringLiteral("cDwCode"), QLatin1String(c.second)},
                                                    {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                    {QStringLiteral("iExchRate"), 1.0},
                                                    {QStringLiteral("iAmount"), Money::fromWhole(777)},
                                                    {QStringLiteral("iAmount_f"), Money::fromWhole(777)},
                                                    {QStringLiteral("iRAmount"), Money::fromWhole(777)},
                                                    {QStringLiteral("iRAmount_f"), Money::fromWhole(777)},
                                                    {QStringLiteral("bd_c"), ar ? 1 : 0}});
        ASSERT_TRUE(typeHead("cDwCode", QLatin1String(c.first)));
        ASSERT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), dueOf(c.first));
        ASSERT_TRUE(typeHead("cDwCode", QLatin1String(c.second)));
        EXPECT_EQ(w->card()->headText("cDwCode"), QLatin1String(c.second));
        ASSERT_NE(dueOf(c.first), dueOf(c.second)) << "the fixture needs partners owing different amounts";
        EXPECT_EQ(Money::parse(w->card()->headText("iAmount")).value_or(Money()), dueOf(c.second))
            << w->card()->headText("iAmount").toStdString();
    }
}

// The partner's due amount fills 金额 too (the local currency), and the
// line goes with it, so the bill saves without retyping the amount.
TEST_F(CloseLrTest, ThePartnersDueFillsTheAmountAndItsLineSoTheBillSaves)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        // An unaudited document gives the partner a due amount of its own.
        const Money due = newBillWithDue(side, QStringLiteral("DUEF"));
        ASSERT_FALSE(HasFailure());
        const auto amount = [&](const QString& text) { return Money::parse(text).value_or(Money()); };
        EXPECT_EQ(amount(w->card()->headText("iAmount")), due);
        EXPECT_EQ(amount(w->card()->headText("iAmount_f")), due) << w->card()->headText("iAmount_f").toStdString();
        if (w->card()->rowCount() == 0) click("AddLine");
        ASSERT_GE(w->card()->rowCount(), 1);
        EXPECT_EQ(amount(w->card()->bodyText(1, QStringLiteral("iAmt_f"))), due);
        EXPECT_EQ(amount(w->card()->bodyText(1, QStringLiteral("iAmt"))), due);
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(Money::fromUnits(stored("iAmount_f", w->LinkID).toLongLong()), due);
    }
}

// A new currency chosen after the due amount was proposed keeps what the
// partner owes, a local amount, and restates the foreign amount at the new
// currency's rate; back in the local currency the two are one again, and
// the bill saves with its line.
TEST_F(CloseLrTest, ANewCurrencyRestatesTheDueAmountInIt)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        const Money due = newBillWithDue(side, QStringLiteral("DUEC"));
        ASSERT_FALSE(HasFailure());
        if (w->card()->rowCount() == 0) click("AddLine");
        const auto amount = [&](const QString& text) { return Money::parse(text).value_or(Money()); };
        const auto head = [&](const char* key) { return amount(w->card()->headText(QLatin1String(key))); };
        const auto line = [&](const char* key) { return amount(w->card()->bodyText(1, QLatin1String(key))); };

        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("美元")));
        const double rate = w->card()->headText("iExchRate").toDouble();
        ASSERT_GT(rate, 1.0);
        EXPECT_EQ(head("iAmount"), due);
        EXPECT_EQ(head("iAmount_f"), due.dividedBy(rate, 2));
        EXPECT_EQ(line("iAmt"), due);
        EXPECT_EQ(line("iAmt_f"), head("iAmount_f"));

        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("人民币")));
        EXPECT_EQ(head("iAmount"), due);
        EXPECT_EQ(head("iAmount_f"), due);
        ASSERT_TRUE(typeHead("cexch_name", QStringLiteral("美元")));
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        EXPECT_EQ(Money::fromUnits(stored("iAmount", w->LinkID).toLongLong()), due);
        EXPECT_EQ(Money::fromUnits(stored("iAmount_f", w->LinkID).toLongLong()), due.dividedBy(rate, 2));
    }
}

// 汇率 on a bill just saved reads as on the same bill loaded again, with the
// currency's rate decimals, the local currency's "1" too, on both sides.
TEST_F(CloseLrTest, TheRateOfANewBillReadsWithItsDecimalsOnceSaved)
{
    const struct {
        const char* side;
        const char* currency;
    } cases[] = {{"AR", "人民币"}, {"AP", "人民币"}, {"AR", "美元"}, {"AP", "美元"}};
    const auto rateShown = [this] {
        QWidget* editor = w->card()->headEditor(QStringLiteral("iExchRate"));
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line && editor) line = editor->findChild<QLineEdit*>();
        return line ? line->text() : QStringLiteral("(no rate box)");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.currency);
        loginSupervisor(QLatin1String(c.side));
        w.reset();
        open(2);
        const bool ar = QLatin1String(c.side) == QLatin1String("AR");
        ASSERT_TRUE(typeHead("cDwCode", ar ? QStringLiteral("C001") : QStringLiteral("V001")));
        ASSERT_TRUE(typeHead("cexch_name", QString::fromUtf8(c.currency)));
        editHead("iAmount_f", QStringLiteral("100"));
        if (w->card()->rowCount() == 0) click("AddLine");
        editBody(1, "iAmt_f", QStringLiteral("100"));
        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        const QString link = w->LinkID;
        const QString afterSave = rateShown();
        w.reset();
        open(0, link);
        ASSERT_EQ(w->LinkID, link);
        EXPECT_EQ(afterSave, rateShown());
        if (QLatin1String(c.currency) == QLatin1String("人民币")) EXPECT_EQ(afterSave, QStringLiteral("1.0000"));
        else EXPECT_TRUE(afterSave.contains(QRegularExpression(QStringLiteral("^[1-9]\\d*\\.\\d{4}$")))) << afterSave.toStdString();
    }
}

// The lines show department and salesman by name, as the head: taken from
// the head with the partner, typed as code or name, and read back with a
// stored bill; the codes stay on the lines, hidden.
TEST_F(CloseLrTest, LinesShowTheDepartmentAndSalesmanByName)
{
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        loginSupervisor(QLatin1String(side));
        w.reset();
        open(2);
        ctlVoucher& card = *w->card();
        const auto column = [&](const char* key) { return card.bodyField(card.model().bodyColumn(QLatin1String(key))); };
        for (const char* key : {"cDepName", "cPersonName"}) {
            EXPECT_TRUE(column(key).visible) << key;
            EXPECT_TRUE(column(key).reference) << key;
        }
        // Hidden columns are not the grid's.
        for (const char* key : {"cDepCode", "cPersonCode"}) EXPECT_EQ(card.model().bodyColumn(QLatin1String(key)), -1) << key;

        editHead("cDwCode", QLatin1String(QLatin1String(side) == QLatin1String("AR") ? "C001" : "V001"));
        editHead("iAmount_f", QStringLiteral("100"));
        ASSERT_FALSE(card.headText("cDepName").isEmpty()) << "the fixture's partner has a department";
        ASSERT_FALSE(card.headText("cPersonName").isEmpty()) << "and a salesman";
        if (card.rowCount() == 0) click("AddLine");
        for (const char* key : {"cDepName", "cPersonName"})
            EXPECT_EQ(card.bodyText(1, QLatin1String(key)), card.headText(QLatin1String(key))) << key;

        // A code typed in the name's column, and a name.
        editBody(1, "cDepName", QStringLiteral("0302"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepCode")), QStringLiteral("0302"));
        editBody(1, "cPersonName", QStringLiteral("赵磊"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cPersonName")), QStringLiteral("赵磊"));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cPersonCode")), QStringLiteral("007"));
        QString refusal;
        EXPECT_FALSE(card.model().editBody(1, card.model().bodyColumn(QStringLiteral("cDepName")), QStringLiteral("无此部门"),
                                           &refusal));
        EXPECT_EQ(card.bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));

        sink().clear();
        click("Save");
        ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
        const QString id = w->LinkID;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT cDepCode FROM Ap_CloseBills WHERE iID = ?"), {id.toLongLong()}).toString(),
                  QStringLiteral("0302"));
        w.reset();
        open(0, id);
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cDepName")), QStringLiteral("销售二部"));
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cPersonName")), QStringLiteral("赵磊"));
    }
}

// Printing: the old engine with the print template, the new one by the
// bill's key, the engine marks, the refusals.
TEST_F(CloseLrTest, PrintsTheBillWithBothEngines)
{
    loginSupervisor();
    g.gCardPrint = std::make_shared<CardTemplatePrint>();
    const QString id = enterBill("C001", "300", "200");
    const QString number = stored("cVouchID", id);
    const auto holds = [&](const QString& text) {
        for (const QString& s : {number, QStringLiteral("东方机电"), QStringLiteral("500.00")})
            EXPECT_TRUE(text.contains(s)) << s.toStdString() << "\n" << text.toStdString();
    };
    sink().clear();
    holds(printedText([this] { click("Print"); }));
    holds(printedText([this] { w->DropClick(QStringLiteral("PrintNew")); }));
    EXPECT_EQ(w->dropItem("PrintNew")->text(), "新打印 √");
    EXPECT_EQ(w->dropItem("PrintOld")->text(), "打印");
    holds(printedText([this] { click("Print"); }));
    EXPECT_EQ(w->dropItem("PrintNew")->text(), "新打印 √") << "Print follows the chosen engine";
    holds(printedText([this] { w->DropClick(QStringLiteral("PrintOld")); }));
    EXPECT_EQ(w->dropItem("PrintOld")->text(), "打印   √");
    // The preview, for the documentation when asked for.
    int pages = 0;
    {
        test::ModalScript modal;
        modal.expect(QStringLiteral("frmPrintPreview"), [&pages](QDialog& d) {
            auto* view = static_cast<print::PreviewDialog&>(d).previewWidget();
            view->updatePreview();
            pages = view->pageCount();
            if (const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR"); !dir.isEmpty()) {
                d.resize(900, 700);
                d.show();
                QApplication::processEvents();
                EXPECT_TRUE(d.grab().save(QDir(dir).filePath(QStringLiteral("receipt-card-preview.png"))));
            }
            return int(QDialog::Rejected);
        });
        click("Preview");
        modal.verifyPlanUsed();
    }
    EXPECT_EQ(pages, 1);
    EXPECT_FALSE(sink().sawPrompt(QStringLiteral("此功能暂未提供。")));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_PrintLog WHERE cCardNum = 'AR_R' AND cKey = ?", {number}).toInt(), 2)
        << "the old engine's prints are audited";

    // Without a print template the old engine refuses in a plain box.
    w->close();
    w.reset();
    db().exec("DELETE FROM arap_CardTemplate WHERE cardnum = 'AR_R' AND iKind = 1");
    open(0, id);
    sink().clear();
    click("Print");
    ASSERT_FALSE(sink().shown().empty());
    EXPECT_EQ(sink().shown().back().prompt, "对不起，您没有打印模版权限。");
    EXPECT_EQ(sink().shown().back().flags, mb::OkOnly);
}

// An operator without the print right of the card: the audit refuses
// before the print dialog.
TEST_F(CloseLrTest, PrintAuditRefusesAnOperatorWithoutTheRight)
{
    loginSupervisor("AP");
    const QString id = enterBill("V001", "10", "5");
    w->close();
    w.reset();
    loginUser("AP");
    open(0, id);
    ASSERT_EQ(w->LinkID, id);
    sink().clear();
    test::ModalScript none;
    click("Print");
    none.verifyPlanUsed();
    EXPECT_TRUE(sink().sawPrompt(QStringLiteral("您没有打印该单据的权限！"))) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_PrintLog").toInt(), 0);
    // The entry buttons follow the operator's rights.
    EXPECT_FALSE(button("Add")->isVisible());
    EXPECT_FALSE(button("Modify")->isVisible());
}

// The order reference of a card of the side and bill type: the picker's
// filter key and window key as seen, and the text handed back.
struct OrderPick {
    QString filterKey;
    QString pickerKey;
    QString text;
};

class CloseLrOrderTest : public CloseLrTest {
protected:
    // Opens a new card of the side and type with the sales and purchase
    // systems in use or not.
    void openCard(const char* sys, const char* type, bool salesInUse = true, bool purchaseInUse = true)
    {
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        loginSupervisor(QLatin1String(sys));
        const QDate start(kYear, 1, 1);
        g.gSysInfo->setStartDate(QStringLiteral("SA"), salesInUse ? start : QDate());
        g.gSysInfo->setStartDate(QStringLiteral("PU"), purchaseInUse ? start : QDate());
        open(2, QString(), QLatin1String(type));
    }
    // Presses the order reference (a line's when line > 0, the head field's
    // button when byButton); the filter is confirmed, or cancelled, and the
    // picker hands back `picked`.
    OrderPick pickOrder(int line, const QString& typed, bool confirm, const QString& picked, bool byButton = false)
    {
        OrderPick seen;
        ModalScript dialogs;
        dialogs.expect(QStringLiteral("ListFilter"), [&](QDialog& d) {
            seen.filterKey = static_cast<ListFilter&>(d).key();
            if (!confirm) return int(QDialog::Rejected);
            d.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            return d.result();
        });
        if (confirm)
            m_modals->expect(QStringLiteral("frmVoucherList"), [&](QWidget& picker) {
                seen.pickerKey = static_cast<frmVoucherList&>(picker).VouchKey;
                gPickedOrderNo = picked;
                return 1;
            });
        gPickedOrderNo = QStringLiteral("stale");
        VoucherModel& m = w->card()->model();
        if (byButton) {
            QAction* button = referButton("cOrderNo");
            EXPECT_TRUE(button);
            if (button) button->trigger();
            QApplication::processEvents();
            seen.text = w->card()->headText(QStringLiteral("cOrderNo"));
        } else {
            seen.text = line > 0 ? m.referBody(line, m.bodyColumn(QStringLiteral("cOrderID")), typed)
                                 : m.referHead(QStringLiteral("cOrderNo"), typed);
        }
        dialogs.verifyPlanUsed();
        return seen;
    }
};

TEST_F(CloseLrOrderTest, PayablesCardsPickPurchaseOrdersAndEveryOtherCardSalesOrders)
{
    struct Case {
        const char* sys;
        const char* type;
        const char* key;
    };
    const Case cases[] = {
        {"AR", "48", "17"}, {"AR", "49", "17"},  // a refund payment on receivables still picks sales orders
        {"AP", "49", "88"}, {"AP", "48", "88"},  // so does a refund receipt on payables purchase orders
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sys) + " " + c.type);
        openCard(c.sys, c.type);
        const QString picked = QStringLiteral("ORD-%1-%2").arg(QLatin1String(c.sys), QLatin1String(c.type));
        const OrderPick head = pickOrder(0, QStringLiteral("typed"), true, picked);
        EXPECT_EQ(head.filterKey, QLatin1String(c.key));
        EXPECT_EQ(head.pickerKey, QLatin1String(c.key));
        EXPECT_EQ(head.text, picked);
        EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
    }
}

TEST_F(CloseLrOrderTest, ALinesOrderGoesIntoTheLineAndACancelledFilterPicksNothing)
{
    openCard("AP", "49");
    ASSERT_GE(w->card()->model().bodyColumn(QStringLiteral("cOrderID")), 0);
    const OrderPick line = pickOrder(1, QString(), true, QStringLiteral("PO0002"));
    EXPECT_EQ(line.text, QStringLiteral("PO0002"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cOrderID")), QStringLiteral("PO0002"));

    // The picked number is cleared first, so a cancelled filter hands back nothing.
    const OrderPick cancelled = pickOrder(0, QStringLiteral("typed"), false, QString());
    EXPECT_EQ(cancelled.filterKey, QStringLiteral("88"));
    EXPECT_TRUE(cancelled.pickerKey.isEmpty());
    EXPECT_TRUE(gPickedOrderNo.isEmpty());
    EXPECT_TRUE(cancelled.text.isEmpty());
}

TEST_F(CloseLrOrderTest, AnOrderSystemNotInUseSaysSoAndKeepsTheTypedText)
{
    struct Case {
        const char* sys;
        const char* type;
        bool sales;
        bool purchase;
        const char* message;
    };
    const Case cases[] = {
        {"AR", "48", false, true, "销售管理未启用,请手工填写订单号!"},
        {"AR", "49", false, true, "销售管理未启用,请手工填写订单号!"},
        {"AP", "49", true, false, "采购管理未启用,请手工填写订单号!"},
        {"AP", "48", true, false, "采购管理未启用,请手工填写订单号!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        openCard(c.sys, c.type, c.sales, c.purchase);
        sink().clear();
        gPickedOrderNo = QStringLiteral("stale");
        EXPECT_EQ(w->card()->model().referHead(QStringLiteral("cOrderNo"), QStringLiteral("SO-typed")), QStringLiteral("SO-typed"));
        ASSERT_EQ(sink().shown().size(), 1u);
        const ShownMessage& m = sink().shown()[0];
        EXPECT_EQ(m.prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(m.caption, QStringLiteral("错误"));
        EXPECT_EQ(m.flags, mb::Critical);
        EXPECT_TRUE(m.plain);
        EXPECT_TRUE(gPickedOrderNo.isEmpty());
    }
    // The other system's state does not matter.
    openCard("AR", "48", true, false);
    sink().clear();
    const OrderPick pick = pickOrder(0, QString(), false, QString());
    EXPECT_EQ(pick.filterKey, QStringLiteral("17"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
}

// Once the order functions are listed, an operator who does not hold
// them is told to type the number; the supervisor still picks.
TEST_F(CloseLrOrderTest, AnOperatorWithoutTheOrderRightTypesTheNumber)
{
    {
        const std::unique_ptr<Db> sys = system->connect();
        sys->exec("INSERT INTO UA_Auth (cAuth_ID, cAuth_Name, cSysID, iKind) VALUES "
                  "('SA030102', '销售订单', 'SA', 2), ('PU0309', '采购订单', 'PU', 2)");
    }
    for (const char* side : {"AR", "AP"}) {
        SCOPED_TRACE(side);
        if (w) {
            w->iVoucherState = 0;
            w->close();
            w.reset();
        }
        loginUser(QLatin1String(side));
        const QDate start(kYear, 1, 1);
        g.gSysInfo->setStartDate(QStringLiteral("SA"), start);
        g.gSysInfo->setStartDate(QStringLiteral("PU"), start);
        open(2, QString(), QStringLiteral("48"));
        sink().clear();
        test::ModalScript none;
        EXPECT_EQ(w->card()->model().referHead(QStringLiteral("cOrderNo"), QStringLiteral("SO-typed")), QStringLiteral("SO-typed"));
        none.verifyPlanUsed();
        ASSERT_EQ(sink().shown().size(), 1u) << sink().prompts().join('|').toStdString();
        const ShownMessage& m = sink().shown()[0];
        EXPECT_EQ(m.prompt, QStringLiteral("没有权限,请手工填写!"));
        EXPECT_EQ(m.caption, QStringLiteral("错误"));
        EXPECT_EQ(m.flags, mb::Critical);
        EXPECT_TRUE(m.plain);
    }
    openCard("AR", "48");
    sink().clear();
    EXPECT_EQ(pickOrder(0, QString(), true, QStringLiteral("SO0001")).text, QStringLiteral("SO0001"));
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();
}

// The head has the contract type (its name beside it) before the contract
// number and the order number after it, each with its reference button. The
// type typed as code or name, or chosen, fills code and name; the head's
// contract reference then keeps to that type and the head's partner; the
// order comes from the picker; the bill keeps type and order.
TEST_F(CloseLrOrderTest, HeadContractTypeNarrowsTheHeadsContractAndTheOrderComesFromThePicker)
{
    openCard("AR", "48");
    const QString xs = QStringLiteral("HT%1-XS-").arg(kYear);
    // The head's partner has a contract of another type too.
    const QString service = QStringLiteral("HT%1-GC-001").arg(kYear);
    db().exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractKind, strContractType, "
                             "strBisectionUnit, cCharacter, dSignDate, bClosed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
              {service, QStringLiteral("驱动器调试服务合同"), QStringLiteral("应收类合同"), QStringLiteral("02"),
               QStringLiteral("C003"), QStringLiteral("应收类合同"), QDate(kYear, 2, 5).toString(Qt::ISODate)});
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    VoucherModel& m = w->card()->model();

    const auto headKeys = [this] {
        QStringList keys;
        for (const VoucherField& f : w->card()->model().headFields()) keys << f.key;
        return keys;
    };
    const QStringList placed{"cContractType", "cContractTypeName", "cContractID", "cOrderNo", "cDigest"};
    const QStringList keys = headKeys();
    EXPECT_EQ(keys.mid(keys.indexOf("cContractType"), placed.size()), placed) << keys.join(',').toStdString();
    for (const char* key : {"cNatBank", "cContractID", "cContractType", "cOrderNo"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(m.voucherField(QLatin1String(key)).reference);
        EXPECT_TRUE(referButton(key));
    }
    EXPECT_FALSE(referButton("cContractTypeName"));
    EXPECT_FALSE(m.canEdit(m.voucherField(QStringLiteral("cContractTypeName"))));
    for (const char* key : {"cConID", "cConType", "cOrderID"})
        EXPECT_TRUE(m.bodyFieldByKey(QLatin1String(key)).reference) << key;

    editHead("cDwCode", QStringLiteral("C003"));
    editHead("iAmount_f", QStringLiteral("100"));
    editBody(1, "iAmt_f", QStringLiteral("100"));

    struct Typed {
        const char* text;
        const char* code;
        const char* name;
        const char* refusal;
    };
    for (const Typed& t : {Typed{"工程服务", "02", "工程服务", nullptr}, Typed{"01", "01", "产品销售", nullptr},
                           Typed{"99", "01", "产品销售", "合同类型[99]不存在！"}, Typed{"", "", "", nullptr}}) {
        SCOPED_TRACE(t.text);
        sink().clear();
        EXPECT_EQ(m.editHead(QStringLiteral("cContractType"), QString::fromUtf8(t.text)), t.refusal == nullptr);
        EXPECT_EQ(sink().prompts().join('|'), t.refusal ? QString::fromUtf8(t.refusal) : QString());
        EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QString::fromUtf8(t.code));
        EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QString::fromUtf8(t.name));
    }

    // The type's button: the types of the side's kinds; code and name.
    refer->choose(QString(), {0});
    referButton("cContractType")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(refer->seen().size(), 1u);
    EXPECT_EQ(refer->last().kind, 91);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QStringLiteral("01"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));

    // The contract's button: the one contract of that type and partner.
    refer->choose(QString(), {0});
    referButton("cContractID")->trigger();
    QApplication::processEvents();
    ASSERT_EQ(refer->seen().size(), 2u);
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{xs + "002"});
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractID")), xs + "002");

    // The order's button opens the picker of sales orders.
    const OrderPick order = pickOrder(0, QString(), true, QStringLiteral("SO0001"), true);
    EXPECT_EQ(order.filterKey, QStringLiteral("17"));
    EXPECT_EQ(order.pickerKey, QStringLiteral("17"));
    EXPECT_EQ(order.text, QStringLiteral("SO0001"));

    // Saved and shown again: type, name, contract and order stay.
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString link = w->LinkID;
    EXPECT_EQ(stored("cContractType", link), QStringLiteral("01"));
    EXPECT_EQ(stored("cOrderNo", link), QStringLiteral("SO0001"));
    w.reset();
    open(0, link);
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractType")), QStringLiteral("01"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));
    EXPECT_EQ(w->card()->headText(QStringLiteral("cContractID")), xs + "002");
    EXPECT_EQ(w->card()->headText(QStringLiteral("cOrderNo")), QStringLiteral("SO0001"));

    // The payables side's payment card has them in the same places.
    openCard("AP", "49");
    const QStringList apKeys = headKeys();
    EXPECT_EQ(apKeys.mid(apKeys.indexOf("cContractType"), placed.size()), placed) << apKeys.join(',').toStdString();
    EXPECT_TRUE(referButton("cOrderNo"));
}

TEST_F(CloseLrTest, ContractReferencesFilterByTheirOwnTypeAndPartner)
{
    loginSupervisor();
    open(2);
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    const QString xs = QStringLiteral("HT%1-XS-").arg(kYear);
    VoucherModel& m = w->card()->model();
    // The head names another type and partner than the line.
    w->card()->setHeadText(QStringLiteral("cContractType"), QStringLiteral("02"));
    w->card()->setHeadText(QStringLiteral("cDwCode"), QStringLiteral("C001"));
    w->card()->setBodyText(1, QStringLiteral("cConType"), QStringLiteral("01"));
    w->card()->setBodyText(1, QStringLiteral("cCusVen"), QStringLiteral("C003"));

    refer->choose(QString(), {0});
    EXPECT_EQ(m.referBody(1, m.bodyColumn(QStringLiteral("cConID")), QString()), xs + "002");
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{xs + "002"});
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strContractType='01'"))) << refer->last().filterText.toStdString();
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C003'")));

    // The head's reference keeps to the head's type and partner.
    refer->cancel();
    EXPECT_EQ(m.referHead(QStringLiteral("cContractID"), QStringLiteral("typed")), QStringLiteral("typed"));
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strContractType='02'"))) << refer->last().filterText.toStdString();
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C001'")));
    EXPECT_FALSE(refer->last().filterText.contains(QStringLiteral("C003")));

    // Without a type or partner every contract of the receivables and sales kinds.
    w->card()->setHeadText(QStringLiteral("cContractType"), QString());
    w->card()->setHeadText(QStringLiteral("cDwCode"), QString());
    refer->cancel();
    m.referHead(QStringLiteral("cContractName"), QString());
    EXPECT_EQ(Column(refer->last().listed, "strContractID"),
              (QStringList{xs + "001", xs + "002", QStringLiteral("HT%1-YS-001").arg(kYear)}));

    // Types of the same kinds; the code is handed back.
    refer->choose(QString(), {1});
    EXPECT_EQ(m.referHead(QStringLiteral("cContractType"), QString()), QStringLiteral("02"));
    EXPECT_EQ(refer->last().kind, 91);
    EXPECT_EQ(Column(refer->last().listed, "cTypeCode"), (QStringList{"01", "02"}));
    EXPECT_EQ(refer->seen().size(), 4u);
}

// A line's contract type comes through its reference (F4 in the cell) or
// typed as code or name, with its name beside it; the line's contract
// reference then lists the contracts of that type and the line's partner,
// and the bill keeps both. The type's code holds an apostrophe: it reaches
// the lists and the tables as a value.
TEST_F(CloseLrTest, LineContractTypeNarrowsTheLinesContractReference)
{
    loginSupervisor();
    const QString odd = QStringLiteral("0'5");
    const QString oddName = QStringLiteral("维保'服务");
    const QString oddContract = QStringLiteral("HT%1-WB-001").arg(kYear);
    db().exec(QStringLiteral("INSERT INTO cm_type (cTypeCode, cTypeName, cCharacter) VALUES (?, ?, ?)"),
              {odd, oddName, QStringLiteral("应收类合同")});
    db().exec(QStringLiteral("INSERT INTO arap_Contract (strContractID, strContractName, strContractKind, strContractType, "
                             "strBisectionUnit, cCharacter, dSignDate, bClosed) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
              {oddContract, QStringLiteral("设备维保合同"), QStringLiteral("应收类合同"), odd, QStringLiteral("C003"),
               QStringLiteral("应收类合同"), QDate(kYear, 3, 5).toString(Qt::ISODate)});
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;

    open(2);
    VoucherModel& m = w->card()->model();
    const int type = m.bodyColumn(QStringLiteral("cConType"));
    ASSERT_GE(type, 0);
    EXPECT_EQ(m.bodyColumn(QStringLiteral("cContractTypeName")), type + 1);
    EXPECT_EQ(m.bodyColumn(QStringLiteral("cConID")), type + 2);
    editHead("cDwCode", QStringLiteral("C001"));
    editHead("iAmount_f", QStringLiteral("100"));
    editBody(1, "iAmt_f", QStringLiteral("100"));
    editBody(1, "cCusVen", QStringLiteral("C003"));

    // Typed: a code or a name gives code and name; an unknown type is refused.
    struct Typed {
        const char* text;
        const char* code;
        const char* name;
        const char* refusal;
    };
    for (const Typed& t : {Typed{"产品销售", "01", "产品销售", nullptr}, Typed{"02", "02", "工程服务", nullptr},
                           Typed{"99", "02", "工程服务", "合同类型[99]不存在！"}, Typed{"", "", "", nullptr}}) {
        SCOPED_TRACE(t.text);
        sink().clear();
        EXPECT_EQ(m.editBody(1, type, QString::fromUtf8(t.text)), t.refusal == nullptr);
        EXPECT_EQ(sink().prompts().join('|'), t.refusal ? QString::fromUtf8(t.refusal) : QString());
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), QString::fromUtf8(t.code));
        EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QString::fromUtf8(t.name));
    }

    // F4 in the type cell: the types of the side's kinds; the chosen one
    // fills the code and its name.
    QTableView* grid = w->card()->grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, type));
    refer->choose(QStringLiteral("维保"), {0});
    QTest::keyClick(grid, Qt::Key_F4);
    ASSERT_EQ(refer->seen().size(), 1u);
    EXPECT_EQ(refer->last().kind, 91);
    QStringList types = Column(refer->last().listed, "cTypeCode");
    types.sort();  // the databases order the apostrophe apart
    EXPECT_EQ(types, (QStringList{odd, "01", "02"}));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), odd);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), oddName);

    // F4 in the contract cell: only the contract of the line's type and
    // partner (the head names another partner).
    grid->setCurrentIndex(grid->model()->index(0, type + 2));
    refer->choose(QString(), {0});
    QTest::keyClick(grid, Qt::Key_F4);
    ASSERT_EQ(refer->seen().size(), 2u);
    EXPECT_EQ(refer->last().kind, 94);
    EXPECT_EQ(Column(refer->last().listed, "strContractID"), QStringList{oddContract});
    EXPECT_TRUE(refer->last().filterText.contains(QStringLiteral("strBisectionUnit='C003'"))) << refer->last().filterText.toStdString();
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConID")), oddContract);

    // Saved and shown again: the type, its name and the contract stay.
    click("Save");
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString link = w->LinkID;
    const RecordSet line =
        db().query(QStringLiteral("SELECT cConType, cConID FROM Ap_CloseBills WHERE iID = ?"), {link.toLongLong()});
    ASSERT_EQ(line.recordCount(), 1);
    EXPECT_EQ(line.at(0, QStringLiteral("cConType")).toString(), odd);
    EXPECT_EQ(line.at(0, QStringLiteral("cConID")).toString(), oddContract);
    w.reset();
    open(0, link);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), odd);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), oddName);

    // The payment card of the payables side has the two columns as well.
    w.reset();
    loginSupervisor(QStringLiteral("AP"));
    open(2);
    const int apType = w->card()->model().bodyColumn(QStringLiteral("cConType"));
    ASSERT_GE(apType, 0);
    EXPECT_EQ(w->card()->model().bodyColumn(QStringLiteral("cContractTypeName")), apType + 1);
    EXPECT_EQ(w->card()->model().bodyColumn(QStringLiteral("cConID")), apType + 2);
}

// The keyboard alone, as a clerk works: F5, the head field by field with
// Enter, the lines, F6, Ctrl + P, Page Up/Down, F8 with Ctrl + I and
// Ctrl + D. The offscreen platform hands the activation back to no window
// when the load's wait window closes; the walk gives it back to the card,
// as the window manager does.
class CloseLrKeysTest : public CloseLrTest {
protected:
    void activate()
    {
        if (QApplication::activeWindow() != w.get()) {
            w->activateWindow();
            QApplication::setActiveWindow(w.get());
            QApplication::processEvents();
        }
    }
    QWidget* focused()
    {
        activate();
        QWidget* f = QApplication::focusWidget();
        return f ? f : w.get();
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(focused(), Qt::Key(k), mods);
        QApplication::processEvents();
    }
    // Characters as the keyboard (or its input method) gives them.
    void type(const QString& text)
    {
        for (const QChar c : text) {
            QWidget* f = focused();
            if (c.unicode() < 128) {
                QTest::keyClick(f, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f, &press);
                QApplication::sendEvent(f, &release);
            }
        }
        QApplication::processEvents();
    }
    QString focusName() { return focused()->objectName(); }
    // Enter along the line until the cell ("line:key") is current.
    bool enterToCell(const QString& target)
    {
        const QString line = target.section(u':', 0, 0) + u':';
        while (cell() != target && cell().startsWith(line)) key(Qt::Key_Return);
        return cell() == target;
    }
    void fillCell(const QString& target, const QString& text)
    {
        ASSERT_TRUE(enterToCell(target)) << target.toStdString() << " (at " << cell().toStdString() << ")";
        type(text);
        key(Qt::Key_Return);
    }
    // Enter until the head field has the focus.
    bool enterTo(const char* field)
    {
        for (int i = 0; i < 30 && focusName() != QLatin1String(field); ++i) key(Qt::Key_Return);
        return focusName() == QLatin1String(field);
    }
    void fill(const char* field, const QString& text)
    {
        ASSERT_TRUE(enterTo(field)) << field << " (at " << focusName().toStdString() << ")";
        type(text);
        key(Qt::Key_Return);
    }
    // The grid's current cell as "line:key".
    QString cell()
    {
        const QModelIndex i = w->card()->grid()->currentIndex();
        return QStringLiteral("%1:%2").arg(i.row() + 1).arg(w->card()->model().bodyField(i.column()).key);
    }
    void where(const char* step)
    {
        qWarning("%s: state %d link %s focus %s cell %s", step, w->iVoucherState, qPrintable(w->LinkID), qPrintable(focusName()),
                 qPrintable(cell()));
    }
    void shot(const char* name)
    {
        const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) return;
        QApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QLatin1String(name))));
    }
};

TEST_F(CloseLrKeysTest, AReceiptAndAPaymentByTheKeyboardAlone)
{
    loginSupervisor();
    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    open(0);
    w->resize(1320, 720);

    // A receipt: the head by Enter, the line's contract type and (F4) its
    // contract, a line added and taken away again, saved with F6.
    key(Qt::Key_F5);
    ASSERT_EQ(w->iVoucherState, 2);
    fill("cDwCode", QStringLiteral("C001"));
    EXPECT_EQ(w->card()->headText("cCusAbbName"), QStringLiteral("东方机电"));
    fill("cSSName", QStringLiteral("转账支票"));
    fill("iAmount_f", QStringLiteral("300"));
    fill("cNoteNo", QStringLiteral("ZP-1"));
    fill("cDigest", QStringLiteral("键盘录入"));
    EXPECT_EQ(cell(), QStringLiteral("1:cType")) << "past the head the first line";
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cCusVen")), QStringLiteral("C001"));
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("300"));
    fillCell(QStringLiteral("1:cConType"), QStringLiteral("01"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QStringLiteral("产品销售"));
    EXPECT_EQ(cell(), QStringLiteral("1:cConID")) << "the name is not typed";
    refer->choose(QString(), {0});
    key(Qt::Key_F4);
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConID")), QStringLiteral("HT%1-XS-001").arg(kYear));
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 1);
    shot("receipt-card-keys-1-entry.png");
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString first = w->LinkID;
    const QString number = w->card()->headText("cVouchID");
    shot("receipt-card-keys-2-saved.png");

    // Ctrl + P prints the shown bill.
    const QString printed = printedText([&] { key(Qt::Key_P, Qt::ControlModifier); });
    EXPECT_TRUE(printed.contains(number)) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("东方机电"))) << printed.toStdString();

    // A second receipt with the cheque number of the first: asked, kept.
    key(Qt::Key_F5);
    fill("cDwCode", QStringLiteral("C002"));
    fill("cSSName", QStringLiteral("转账支票"));
    fill("iAmount_f", QStringLiteral("50"));
    sink().expect(QStringLiteral("结算方式为[转账支票]的票据号[ZP-1]重复，是否继续？"), mb::IdYes);
    fill("cNoteNo", QStringLiteral("ZP-1"));
    EXPECT_EQ(w->card()->headText("cNoteNo"), QStringLiteral("ZP-1"));
    ASSERT_TRUE(enterTo("cDigest"));
    key(Qt::Key_Return);
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("50"));
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    const QString second = w->LinkID;
    EXPECT_NE(second, first);

    // The pages from the card, where the focus stayed; then F8 with a line
    // added and deleted, and F6.
    EXPECT_TRUE(w->card()->isAncestorOf(focused()) || focused() == w->card()) << focusName().toStdString();
    key(Qt::Key_PageUp, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, first);
    key(Qt::Key_PageDown);
    EXPECT_EQ(w->LinkID, second);
    key(Qt::Key_PageUp);
    EXPECT_EQ(w->LinkID, first);
    key(Qt::Key_PageDown, Qt::AltModifier);
    EXPECT_EQ(w->LinkID, second);
    key(Qt::Key_F8);
    ASSERT_EQ(w->iVoucherState, 1);
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w->card()->rowCount(), 2);
    shot("receipt-card-keys-3-modify.png");
    key(Qt::Key_D, Qt::ControlModifier);
    key(Qt::Key_F6);
    EXPECT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->card()->rowCount(), 1);

    // A payment on the payables side, its line's contract type typed by name.
    w.reset();
    loginSupervisor(QStringLiteral("AP"));
    open(0);
    w->resize(1320, 720);
    key(Qt::Key_F5);
    ASSERT_EQ(w->iVoucherState, 2);
    fill("cDwCode", QStringLiteral("V001"));
    fill("cSSName", QStringLiteral("现金支票"));
    fill("iAmount_f", QStringLiteral("120"));
    fill("cDigest", QStringLiteral("键盘付款"));
    fillCell(QStringLiteral("1:iAmt_f"), QStringLiteral("120"));
    fillCell(QStringLiteral("1:cConType"), QStringLiteral("原料采购"));
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cConType")), QStringLiteral("03"));
    shot("receipt-card-keys-4-payment-entry.png");
    key(Qt::Key_F6);
    ASSERT_EQ(w->iVoucherState, 0) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(w->card()->bodyText(1, QStringLiteral("cContractTypeName")), QStringLiteral("原料采购"));
    shot("receipt-card-keys-5-payment-saved.png");
}

TEST_F(CloseLrTest, TheReceiptPrintsPortraitOnA4WithNoAmountBrokenOverLines)
{
    loginSupervisor();
    open(2);
    ASSERT_FALSE(enterBill("C001", "12345678.9", "9876543.21").isEmpty());
    const print::ReportDocument doc = CardPrintDocument(*w, db());
    EXPECT_EQ(doc.spec().layout.orientation(), QPageLayout::Portrait);
    ExpectReadableOnA4(doc);
    SavePrintedPage(doc, "receipt-print-a4.png");
}

}  // namespace
}  // namespace arap::test
