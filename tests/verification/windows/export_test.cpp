// The export of payments to online banking on the demo company: the
// condition window's controls, checks and the condition it builds, and the
// export list: its rows, "导出" with the result and report windows, the
// failures (a vanished payment, approval pending, a run-time error),
// nothing ticked, the card, closing.
#include "platform/bank/BankExport.h"
#include "platform/db/Db.h"
#include "platform/db/Money.h"
#include "platform/suite/DemoSystem.h"
#include "platform/ui/VouchList.h"
#include "platform/workflow/ApprovalFlow.h"
#include "shell/CurrentSession.h"
#include "shell/windows/WindowRegistry.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedRefer.h"
#include "verification/windows/FrmExportData.h"
#include "verification/windows/frmExport.h"
#include "verification/windows/frmQueryDetail.h"
#include "verification/windows/frmShowQuery.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDomDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Runs the payment export against the demo database, from the condition window to the list, its
// result window and the bank file. Tests of the condition window alone call open(), whose
// listOpener only records the condition built; tests of the list call login(), store() and then
// openList(), which goes through the window registry as the command does. login() empties the
// payment tables, so payments are stored after it, and before openList(), which reads them.
// Handlers for modal windows are queued in m_modals before the click that opens the window, and
// TearDown checks that the queue was used up.
class ExportTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        m_modals = std::make_shared<ScriptedModal>();
        g.modalRunner = m_modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterVerificationWindows(*g.gWindows);
        // Takes the place of the payment card: it notes the LinkID it was asked for and gives back
        // the claim that came with the request, since no card window exists here whose closing
        // would do so.
        g.gWindows->add(QStringLiteral("frmCloseLr"), [this](const WindowRequest& r) {
            cards << r.members.value(QStringLiteral("LinkID")).toString();
            ReleaseWindowClaim(r.claim);
            return 1;
        });
    }
    void TearDown() override
    {
        // The list is null where a test opened none, skipped early or has already closed it and
        // seen it deleted.
        if (list) list->close();
        // The closed list goes now, not at some later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The condition window goes before the base TearDown, so that it does not outlive the
        // session it was opened in.
        w.reset();
        m_modals->verifyPlanUsed();
        DemoSessionFixture::TearDown();
    }
    // Both payment tables are emptied after the login, so the row counts the tests expect depend
    // only on what they store themselves.
    void login(const QString& sysId = QStringLiteral("AP"))
    {
        loginSupervisor(sysId);
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        db().exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
    }
    // Builds the window directly, without the registry and without showing it. The listOpener is
    // set before Start(), so that an export ends in conditions and opens no list. A caller that
    // opens a second window resets w first; otherwise the new one would be built while the old one
    // still lives.
    FrmExportData& open(const QString& sysId = QStringLiteral("AP"))
    {
        login(sysId);
        w = std::make_unique<FrmExportData>();
        w->listOpener = [this](const QString& condition) { conditions << condition; };
        w->Start();
        return *w;
    }
    // Building also rewrites the boxes: dates are normalised and names become codes, so a test can
    // look at the fields afterwards. EXPECT is used because ASSERT cannot return from a function
    // with a value; after a refusal the caller's own comparison goes on with whatever xml holds.
    QString condition()
    {
        QString xml;
        EXPECT_TRUE(w->BuildExportCondition(xml));
        return xml;
    }
    // An unaudited payment of March that the bank can take; its key.
    QString store(const QString& number, const QString& partner, Money amount, int approval = 0)
    {
        // The row's cFlag is the side logged in, so login() has to come first. Local and original
        // amount are equal because the rate is 1.0. The account is "4567" plus the number, so
        // FK001 reads 4567FK001 in the reports. bToBank is not set here; the tests read it as 0
        // until the payment is exported.
        db().insertRow(QStringLiteral("Ap_CloseBill"), {{QStringLiteral("cFlag"), g.sysId},
                                                        {QStringLiteral("cVouchType"), QStringLiteral("49")},
                                                        {QStringLiteral("cVouchID"), number},
                                                        {QStringLiteral("dVouchDate"), QStringLiteral("2025-03-10")},
                                                        {QStringLiteral("iPeriod"), 3},
                                                        {QStringLiteral("cDwCode"), partner},
                                                        {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                        {QStringLiteral("iExchRate"), 1.0},
                                                        {QStringLiteral("iAmount"), amount},
                                                        {QStringLiteral("iAmount_f"), amount},
                                                        {QStringLiteral("cBank"), QStringLiteral("中国银行上海浦东分行")},
                                                        {QStringLiteral("cBankAccount"), QStringLiteral("4567") + number},
                                                        {QStringLiteral("cNatBank"), QStringLiteral("中国工商银行上海张江支行")},
                                                        {QStringLiteral("cNatBankAccount"), QStringLiteral("1001234509876543")},
                                                        {QStringLiteral("cDigest"), QStringLiteral("支付货款")},
                                                        {QStringLiteral("bEAFControl"), approval}});
        // The key is looked up by number, so a test must not store the same number twice. It is
        // returned as text to compare with the grid's LinkID.
        return db().scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchID = ?"), {number}).toString();
    }
    // "导出" of the condition window opened as the command opens it (after
    // login); the list it opened.
    frmExport& openList()
    {
        // The handler runs inside OpenWindow() below, while the condition window is open, and its
        // click on cmdOK is what brings up the list.
        m_modals->expect(QStringLiteral("FrmExportData"), [](QWidget& window) {
            auto& d = static_cast<FrmExportData&>(window);
            // Without the preset first date the condition has no dVouchDate, so no stored payment
            // drops out because of its date. The test of "过滤" later relies on the box still being
            // empty.
            d.txtVouchDate1->clear();
            d.cmdOK->click();
            return 1;
        });
        WindowRequest r;
        r.name = QStringLiteral("FrmExportData");
        OpenWindow(r);
        list = qobject_cast<frmExport*>(FindForm(QStringLiteral("frmExport")));
        EXPECT_TRUE(list);
        return *list;
    }
    // The model counts its header as row 0, so three payments give 4 - 1 = 3.
    int rows() { return list->Grid().model().Rows() - 1; }
    // Returns 0 when the number is not listed; that is the header row, so it can never be a
    // payment's row.
    int rowOf(const QString& number)
    {
        const VouchListModel& m = list->Grid().model();
        for (int r = 1; r < m.Rows(); ++r)
            if (m.text(r, QStringLiteral("cVouchID")) == number) return r;
        return 0;
    }
    // Only for a number that is in the list, since a missing one would address the header row.
    void tick(const QString& number) { list->Grid().model().setTicked(rowOf(number), true); }
    // The result window of the next "导出": its labels and the report
    // lines of each kind.
    struct Result {
        QString all, success, failure, file;
        // The first entry is the report's header, then one line per payment, with the cells joined
        // by "|". A list stays empty when there was no payment of its kind and so no report.
        QStringList successes, failures;
    };
    // Only queues the handler; out is filled during the next "导出" and may be read once that click
    // has returned. It is captured by reference, so it must live until then.
    void expectResult(Result& out)
    {
        m_modals->expect(QStringLiteral("frmShowQuery"), [this, &out](QWidget& window) {
            auto& q = static_cast<frmShowQuery&>(window);
            out.all = q.lblAll->text();
            out.success = q.lblSuccess->text();
            out.failure = q.lblFailure->text();
            out.file = q.bankFile;
            for (auto [button, lines] : {std::pair{q.cmdSuccess, &out.successes}, std::pair{q.cmdFailure, &out.failures}}) {
                QStringList* target = lines;
                // With no payment of this kind the button is clicked without queuing a report: a
                // queued one would stay unused and fail the check in TearDown.
                if (button == q.cmdSuccess ? q.oSuccess.isEmpty() : q.oFailure.isEmpty()) {
                    button->click();  // nothing opens
                    continue;
                }
                // The report opens from within the result window, so its handler is queued here,
                // while the outer one is still running, and before the click.
                m_modals->expect(QStringLiteral("frmQueryDetail"), [target](QWidget& report) {
                    const QTreeWidget* tree = static_cast<frmQueryDetail&>(report).lsvResult;
                    QStringList header;
                    for (int c = 0; c < tree->columnCount(); ++c) header << tree->headerItem()->text(c);
                    *target << header.join(QLatin1Char('|'));
                    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                        QStringList cells;
                        for (int c = 0; c < tree->columnCount(); ++c) cells << tree->topLevelItem(i)->text(c);
                        *target << cells.join(QLatin1Char('|'));
                    }
                    return 1;
                });
                button->click();
            }
            return 1;
        });
    }
    // The column name is put into the statement because SQL cannot bind a name as a parameter;
    // only the number is bound. A NULL would read as empty text, not as "0".
    QString flag(const QString& number, const char* column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM Ap_CloseBill WHERE cVouchID = ?").arg(QLatin1String(column)), {number}).toString();
    }

    // Set by open() only; the window that openList() goes through belongs to the registry's path
    // and is reached by conditionWindow() of the list.
    std::unique_ptr<FrmExportData> w;
    // A QPointer because the list is deleted after closing, outside the fixture's control; it then
    // turns null by itself.
    QPointer<frmExport> list;
    std::shared_ptr<ScriptedModal> m_modals;
    // The conditions handed to listOpener, one for each export that passed its checks.
    QStringList conditions;
    QStringList cards;
};

// The end of the expected conditions, which no entry in these tests changes: voucher type 49, an
// empty bChecked and both bank flags False.
const QString kTail = QStringLiteral("<cVouchType>49</cVouchType><bChecked/><bToBank>False</bToBank><bFromBank>False</bFromBank></condition>");

TEST_F(ExportTest, CaptionsAndTheConditionOfNoEntries)
{
    struct Side {
        const char* sysId;
        const char* partner;
        qint64 help;
    };
    for (const Side& s : {Side{"AR", "客户", 99350009}, Side{"AP", "供应商", 99300009}}) {
        SCOPED_TRACE(s.sysId);
        open(QLatin1String(s.sysId));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("付款单导出"));
        EXPECT_EQ(w->property("HelpContextID").toLongLong(), s.help);
        EXPECT_TRUE(w->findChildren<QLabel*>().size() > 0);
        bool partnerCaption = false;
        for (const QLabel* l : w->findChildren<QLabel*>()) partnerCaption |= l->text() == QString::fromUtf8(s.partner);
        EXPECT_TRUE(partnerCaption);
        // The box shows the preset date with dashes, while the condition below writes it with
        // slashes, as 2025/03/01.
        EXPECT_EQ(w->txtVouchDate1->text(), QStringLiteral("2025-03-01"));
        ASSERT_GT(w->CboExchName->count(), 1);
        EXPECT_TRUE(w->CboExchName->itemText(0).isEmpty());
        // isHidden() tells whether the button itself was hidden. isVisible() would be false for
        // every child here, as the window is not shown, and so would prove nothing.
        for (const QToolButton* b : w->findChildren<QToolButton*>()) EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
        // The first date alone, then nothing at all.
        EXPECT_EQ(condition(), "<condition cFlag=\"" + QLatin1String(s.sysId)
                                   + "\"><cDwCode/><dVouchDate start=\"2025/03/01\"/><cNoteNo/><cVouchID/>" + kTail);
        // Without a bound the dVouchDate element is left out altogether, whereas cDwCode, cNoteNo
        // and cVouchID are still written, empty.
        w->txtVouchDate1->clear();
        EXPECT_EQ(condition(), "<condition cFlag=\"" + QLatin1String(s.sysId) + "\"><cDwCode/><cNoteNo/><cVouchID/>" + kTail);
        w.reset();
    }
}

TEST_F(ExportTest, BoundsInThePartsOrderAndOnlyTheToBounds)
{
    open(QStringLiteral("AR"));
    w->txtVouchDate1->clear();
    w->txtVouchDate2->setText(QStringLiteral("2025-3-31"));
    // The amount loses its separator and closing zero on the way: "1,234.50" is sent as 1234.5.
    // With only the upper boxes filled, the elements carry an end and no start.
    w->txtAmount_f2->setText(QStringLiteral("1,234.50"));
    EXPECT_EQ(condition(), QStringLiteral("<condition cFlag=\"AR\"><cDwCode/><dVouchDate end=\"2025/03/31\"/><cNoteNo/>"
                                          "<iAmount_f end=\"1234.5\"/><cVouchID/>")
                               + kTail);
    EXPECT_EQ(w->txtVouchDate2->text(), QStringLiteral("2025/03/31")) << "the normalised date written back";

    // Every field, a partner by name; equal dates pass.
    w->txtDwCode1->setText(QStringLiteral("上海东方机电设备有限公司"));
    w->txtDwCode2->setText(QStringLiteral("C002"));
    // The second date still reads 2025/03/31 from the first build. Typed with dashes, the same day
    // must count as equal and not as a later start.
    w->txtVouchDate1->setText(QStringLiteral("2025-03-31"));
    // This number and the account further down hold characters that XML reserves. Reading the
    // condition back through QDomDocument shows that they were escaped and return as typed.
    w->txtNoteNo1->setText(QStringLiteral("N<1>"));
    w->txtAmount1->setText(QStringLiteral("10"));
    w->txtDep->setText(QStringLiteral("01"));
    w->txtSettleStyle->setText(QStringLiteral("支票结算"));
    w->CboExchName->setCurrentIndex(w->CboExchName->findText(QStringLiteral("美元")));
    w->txtCode->setText(QStringLiteral("1002"));
    w->txtVouchID1->setText(QStringLiteral("0001"));
    w->txtBankAccount->setText(QStringLiteral("6222 & 01"));
    const QString xml = condition();
    EXPECT_EQ(w->txtDwCode1->text(), QStringLiteral("C001"));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(xml));
    QStringList names;
    // The tag names are collected in document order, so the comparison checks the order as well as
    // the set. iAmount_f is among them because its upper bound was left in the box from the first
    // half.
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) names << e.tagName();
    EXPECT_EQ(names, (QStringList{"cDwCode", "dVouchDate", "cNoteNo", "iAmount_f", "iAmount", "cDeptCode", "cSSCode", "cExch_Name",
                                  "cCode", "cVouchID", "cBankAccount", "cVouchType", "bChecked", "bToBank", "bFromBank"}));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.firstChildElement("cDwCode").attribute("start"), "C001");
    EXPECT_EQ(root.firstChildElement("cDwCode").attribute("end"), "C002");
    EXPECT_EQ(root.firstChildElement("dVouchDate").attribute("start"), "2025/03/31");
    EXPECT_EQ(root.firstChildElement("cNoteNo").attribute("start"), "N<1>");
    EXPECT_EQ(root.firstChildElement("iAmount").attribute("start"), "10");
    EXPECT_EQ(root.firstChildElement("cSSCode").text(), "2");
    EXPECT_EQ(root.firstChildElement("cExch_Name").text(), QStringLiteral("美元"));
    EXPECT_EQ(root.firstChildElement("cBankAccount").text(), "6222 & 01");
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();

    // The blank top row sends no currency.
    w->CboExchName->setCurrentIndex(0);
    // Row 0 leaves the element out; it does not send an empty one.
    EXPECT_FALSE(condition().contains("cExch_Name"));
}

TEST_F(ExportTest, RefusalsKeepTheFocusInTheirField)
{
    open();
    w->show();
    struct Case {
        QLineEdit* box;
        const char* typed;
        const char* message;
    };
    // One entry per kind of check, each with a value that cannot pass: a code or name that is in
    // no table, 30 February, an amount with a letter in it.
    const Case cases[] = {
        {w->txtDwCode1, "没有这个供应商", "供应商非法！"},
        {w->txtVouchDate1, "2025.2.30", "日期非法！"},
        {w->txtAmount_f1, "12x", "金额不合法！"},
        {w->txtDep, "nowhere", "部门非法！"},
        {w->txtPsn, "nobody", "业务员非法！"},
        {w->txtSettleStyle, "无此方式", "结算方式非法！"},
        {w->txtCode, "9999", "科目非法！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        sink().clear();
        const QString before = c.box->text();
        c.box->setText(QString::fromUtf8(c.typed));
        QString xml;
        EXPECT_FALSE(w->BuildExportCondition(xml));
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].prompt, QString::fromUtf8(c.message));
        EXPECT_EQ(sink().shown()[0].flags, mb::Information);
        EXPECT_EQ(w->focusWidget(), c.box);
        // The old text goes back so that the next round meets a single wrong box. It also restores
        // the first date, 1 March 2025, which the comparison after the loop needs.
        c.box->setText(before);
    }
    // "to" before "from": the mended text, a plain box titled 提示.
    sink().clear();
    // 28 February is a valid date by itself; it is refused only because it lies before the first
    // date, 1 March.
    w->txtVouchDate2->setText(QStringLiteral("2025-02-28"));
    QString xml;
    EXPECT_FALSE(w->BuildExportCondition(xml));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("截止日期不能小于起始日期"));
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral("提示"));
    EXPECT_TRUE(sink().shown()[0].plain);
    EXPECT_EQ(w->focusWidget(), w->txtVouchDate2);
    // BuildExportCondition() only checks and builds. Opening the list and taking the claim are
    // left to Export(), so neither may have happened here.
    EXPECT_TRUE(conditions.isEmpty());
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP231")));
}

TEST_F(ExportTest, ButtonsShowOnFocusF2PressesThemAndLeavingChecks)
{
    open();
    w->ShowReferButton(QStringLiteral("DEP"));
    // Exactly one button may be showing, the one that belongs to the key; the next call, with an
    // unknown key, hides them all.
    for (const QToolButton* b : w->findChildren<QToolButton*>()) EXPECT_EQ(b->isHidden(), b != w->cmdDep) << b->objectName().toStdString();
    w->ShowReferButton(QStringLiteral("nothing"));
    for (const QToolButton* b : w->findChildren<QToolButton*>()) EXPECT_TRUE(b->isHidden());

    auto refer = std::make_shared<ScriptedReferRunner>();
    g.gReferRunner = refer;
    // The choice is queued first because F2 opens the reference and takes its answer within the
    // same call.
    refer->choose(QString(), {0});
    QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    // sendEvent() delivers the key to the box at once, whether or not it has the focus, and leaves
    // ownership of the event here, so it can live on the stack.
    QApplication::sendEvent(w->txtPsn, &f2);
    ASSERT_EQ(refer->seen().size(), 1u);
    EXPECT_EQ(refer->last().kind, 2);
    EXPECT_FALSE(w->txtPsn->text().isEmpty());

    // Enter moves on to the next field.
    w->show();
    w->txtVouchID1->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w->txtVouchID1, &enter);
    EXPECT_EQ(w->focusWidget(), w->txtVouchID2);

    // Leaving for the field's own button checks nothing; leaving elsewhere
    // replaces a name by its code, and refuses what is none.
    w->txtDep->setText(QStringLiteral("nowhere"));
    // LeaveField() takes the box being left and the widget the focus goes to. Called directly, it
    // checks the rule without depending on real focus changes.
    w->LeaveField(w->txtDep, w->cmdDep);
    EXPECT_TRUE(sink().shown().empty());
    w->LeaveField(w->txtDep, w->txtPsn);
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("部门非法！"));
    w->txtSettleStyle->setText(QStringLiteral("无此方式"));
    w->LeaveField(w->txtSettleStyle, w->cmdCancel);
    // Still the one message from the department above, as the sink was not cleared in between.
    EXPECT_EQ(sink().shown().size(), 1u) << "the account and settlement style may be left for 取消";
    w->txtSettleStyle->setText(QStringLiteral("支票结算"));
    w->LeaveField(w->txtSettleStyle, w->txtCode);
    EXPECT_EQ(w->txtSettleStyle->text(), QStringLiteral("2"));
}

TEST_F(ExportTest, ExportTakesTheClaimAndHandsTheConditionOn)
{
    open();
    w->Export();
    ASSERT_EQ(conditions.size(), 1);
    // Only the end is compared, since the beginning carries the preset first date.
    EXPECT_TRUE(conditions[0].endsWith(kTail));
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP231")));
    // The claim AP231 from the first call is still held when this one asks for it.
    w->Export();
    EXPECT_EQ(conditions.size(), 2) << "its own claim never refuses it";
    EXPECT_TRUE(w->isHidden());
}

TEST_F(ExportTest, TwoOfThreePaymentsExportedWithTheirReportAndFile)
{
    login();
    // The digit separator marks off the cents: 12345'67 is 1234567 cents, shown as 12,345.67.
    const QString a = store(QStringLiteral("FK001"), QStringLiteral("V001"), Money::fromCents(12345'67));
    store(QStringLiteral("FK002"), QStringLiteral("V002"), Money::fromCents(500'00));
    store(QStringLiteral("FK003"), QStringLiteral("V003"), Money::fromCents(1'00));
    frmExport& l = openList();
    EXPECT_EQ(l.windowTitle(), QStringLiteral("付款单导出列表"));
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP231")));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(l.Grid().model().text(rowOf("FK001"), "LinkID"), a);
    EXPECT_EQ(l.Grid().model().displayText(rowOf("FK001"), "iAmount_f"), QStringLiteral("12,345.67"));

    tick(QStringLiteral("FK001"));
    tick(QStringLiteral("FK002"));
    Result result;
    expectResult(result);
    l.ButtonClick(QStringLiteral("Export"));
    // The total counts the ticked payments, not the three listed.
    EXPECT_EQ(result.all, QStringLiteral("符合条件的共有2条记录"));
    EXPECT_EQ(result.success, QStringLiteral("2条记录导出成功"));
    EXPECT_EQ(result.failure, QStringLiteral("0条记录导出失败"));
    EXPECT_EQ(result.successes,
              (QStringList{"单据编号|单据类型|交易方|银行帐号|币种|金额",
                           "FK001|付款单|上海宝联钢材贸易有限公司|4567FK001|人民币|12,345.67",
                           "FK002|付款单|江苏沙洲钢铁销售有限公司|4567FK002|人民币|500.00"}));
    EXPECT_TRUE(result.failures.isEmpty());
    EXPECT_EQ(flag("FK001", "bToBank"), "1");
    // The payment that was not ticked must stay unmarked, or it would be missing from the list
    // read again below.
    EXPECT_EQ(flag("FK003", "bToBank"), "0");
    // The list is read again: the exported payments are gone from it.
    EXPECT_EQ(rows(), 1);
    // The file, in the data folder's outbox.
    ASSERT_FALSE(result.file.isEmpty());
    EXPECT_TRUE(result.file.startsWith(QDir(dataDir.path()).filePath("bank-outbox/AP")));
    QFile file(result.file);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(&file));
    // The control sum in the group header of the credit transfer covers the two exported payments:
    // 12345.67 + 500.00 = 12845.67. The 1.00 of FK003 is not in it.
    EXPECT_EQ(doc.documentElement().firstChildElement("CstmrCdtTrfInitn").firstChildElement("GrpHdr").firstChildElement("CtrlSum").text(),
              "12845.67");
}

TEST_F(ExportTest, VanishedPaymentApprovalPendingAndNothingTicked)
{
    login();
    store(QStringLiteral("FK001"), QStringLiteral("V001"), Money::fromWhole(100));
    store(QStringLiteral("FK002"), QStringLiteral("V002"), Money::fromWhole(200), 1);
    // The flow and the approval mark stored with FK002 together make that payment wait for
    // approval. FK001 carries no mark and fails for another reason, so each row of the report has
    // its own cause.
    SetApprovalFlow(CurrentSession(), kPaymentBillKind, {demo::kUser});
    frmExport& l = openList();
    ASSERT_EQ(rows(), 2);

    // Nothing ticked: the message alone, the list read again.
    l.ButtonClick(QStringLiteral("Export"));
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].prompt, QStringLiteral("请选择要导出的单据"));
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral(" 提示"));
    EXPECT_EQ(sink().shown()[0].flags, mb::Information);
    sink().clear();

    l.ButtonClick(QStringLiteral("SelectAll"));
    // The first payment goes while the list is open.
    l.onExportRow = [this](int row) {
        // The hook runs when the pass reaches a row, so the payment disappears after the list was
        // read and ticked but before it is exported.
        if (list->Grid().model().text(row, "cVouchID") == QLatin1String("FK001"))
            db().exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchID = 'FK001'"));
    };
    Result result;
    expectResult(result);
    l.ButtonClick(QStringLiteral("Export"));
    EXPECT_EQ(result.failure, QStringLiteral("2条记录导出失败"));
    EXPECT_EQ(result.failures,
              (QStringList{"单据编号|单据类型|交易方|银行帐号|币种|金额|不成功原因",
                           "FK001|付款单|上海宝联钢材贸易有限公司|4567FK001|人民币|100.00|单据已不存在。",
                           "FK002|付款单|江苏沙洲钢铁销售有限公司|4567FK002|人民币|200.00|该单据尚需继续审批。"}));
    // With no payment exported there is no bank file, and the check below finds no transfer
    // recorded either.
    EXPECT_TRUE(result.file.isEmpty());
    EXPECT_EQ(flag("FK002", "bToBank"), "0");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM arap_BankTransfer").toInt(), 0);
    // Failures of single payments are told in the report only, not in message boxes.
    EXPECT_TRUE(sink().shown().empty()) << sink().prompts().join('|').toStdString();

    // An empty list: nothing at all.
    db().exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
    l.LoadVDate();
    ASSERT_EQ(rows(), 0);
    // An empty list stays silent, unlike the filled list with nothing ticked above, which asks for
    // a choice.
    l.ExportToBank();
    EXPECT_TRUE(sink().shown().empty());
}

TEST_F(ExportTest, ARunTimeErrorEndsThePassAndShowsWhatWasDone)
{
    login();
    store(QStringLiteral("FK001"), QStringLiteral("V001"), Money::fromWhole(100));
    store(QStringLiteral("FK002"), QStringLiteral("V002"), Money::fromWhole(200));
    store(QStringLiteral("FK003"), QStringLiteral("V003"), Money::fromWhole(300));
    frmExport& l = openList();
    l.ButtonClick(QStringLiteral("SelectAll"));
    l.onExportRow = [this](int row) {
        // Renaming the table when FK002's turn comes makes the database itself fail there, after
        // FK001 has gone through. This is not a refusal of one payment, after which the pass would
        // go on.
        if (list->Grid().model().text(row, "cVouchID") == QLatin1String("FK002"))
            db().exec(QStringLiteral("ALTER TABLE arap_BankTransfer RENAME TO arap_BankTransferGone"));
    };
    Result result;
    expectResult(result);
    l.ButtonClick(QStringLiteral("Export"));
    ASSERT_EQ(sink().shown().size(), 2u) << sink().prompts().join('|').toStdString();
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral("错误提示"));
    EXPECT_EQ(sink().shown()[0].flags, mb::Critical);
    // Two is one success and one failure: FK003 was ticked but never reached, so it appears in
    // neither count.
    EXPECT_EQ(result.all, QStringLiteral("符合条件的共有2条记录")) << "the pass ended at the second";
    EXPECT_EQ(result.success, QStringLiteral("1条记录导出成功"));
    EXPECT_EQ(result.failure, QStringLiteral("1条记录导出失败"));
    // What was finished before the error stays: FK001 keeps its mark, while the failed FK002 and
    // the unreached FK003 have none.
    EXPECT_EQ(flag("FK001", "bToBank"), "1");
    EXPECT_EQ(flag("FK002", "bToBank"), "0");
    EXPECT_EQ(flag("FK003", "bToBank"), "0");
}

TEST_F(ExportTest, TheCardOpensByKeyAndClosingReleasesTheClaimAndTheConditionWindow)
{
    login();
    const QString a = store(QStringLiteral("FK001"), QStringLiteral("V001"), Money::fromWhole(100));
    frmExport& l = openList();
    // The list keeps the condition window, hidden, so that "过滤" can show it again with its
    // entries.
    ASSERT_TRUE(l.conditionWindow());
    EXPECT_TRUE(l.conditionWindow()->isHidden());
    l.Grid().setCurrentRow(1);
    l.ButtonClick(QStringLiteral("Vouch"));
    EXPECT_EQ(cards, QStringList{a});

    // "过滤" shows the kept window again with its entries.
    m_modals->expect(QStringLiteral("FrmExportData"), [](QWidget& window) {
        auto& d = static_cast<FrmExportData&>(window);
        EXPECT_TRUE(d.txtVouchDate1->text().isEmpty()) << "kept as it was left";
        // The only payment belongs to V001, so asking for V002 must leave the same list without
        // rows.
        d.txtDwCode1->setText(QStringLiteral("V002"));
        d.cmdOK->click();
        return 1;
    });
    l.ButtonClick(QStringLiteral("Filter"));
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP231")));

    // A condition the service refuses: said in a plain box, the list as it was.
    const QString kept = l.SxmlCondition;
    // cColour is no element of a condition, so the service refuses it. LoadVDate() then returns
    // false, and the good condition is put back afterwards for the rest of the test.
    l.SxmlCondition = QStringLiteral("<condition cFlag=\"AP\"><cColour/></condition>");
    EXPECT_FALSE(l.LoadVDate());
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].caption, QStringLiteral("错误提示"));
    EXPECT_TRUE(sink().shown()[0].plain);
    l.SxmlCondition = kept;
    sink().clear();

    // A column made wider is offered for keeping when the list closes.
    l.Grid().setColWidth(QStringLiteral("cVouchID"), l.Grid().colWidth(QStringLiteral("cVouchID")) + 300);
    // The answer is queued before close() because the question is asked during it; No leaves the
    // stored widths alone.
    sink().expect(QStringLiteral("是否保存列宽设置?"), mb::IdNo);
    // Taken before closing, since the list should not be asked for its window afterwards. The
    // pointer turns null when that window is deleted, which the last line expects with no event
    // loop run in between.
    QPointer<FrmExportData> condition = l.conditionWindow();
    l.close();
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP231")));
    EXPECT_TRUE(condition.isNull());
}

// Pictures of the windows through an export of three payments, two of
// them going through,
// when ARAP_SCREENSHOT_DIR names a folder (the bank file is copied there).
TEST_F(ExportTest, Screenshots)
{
    const QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
    // Leaves before any login or window, so TearDown finds nothing open.
    if (dir.isEmpty()) GTEST_SKIP() << "ARAP_SCREENSHOT_DIR not set";
    const auto save = [&dir](QWidget& window, const char* name) {
        window.show();
        // Lets the pending layout and paint events run, so that the picture shows the finished
        // window.
        QApplication::processEvents();
        EXPECT_TRUE(window.grab().save(QDir(dir).filePath(QLatin1String(name))));
    };
    open();
    w->txtDwCode1->setFocus();
    w->ShowReferButton(QStringLiteral("DW1"));
    save(*w, "bank-export-condition.png");
    // The condition window of the first picture goes here; openList() opens another through the
    // registry. The login made by open() still holds, so the payments can be stored directly.
    w.reset();

    store(QStringLiteral("FK0301"), QStringLiteral("V001"), Money::fromCents(12345'67));
    store(QStringLiteral("FK0302"), QStringLiteral("V002"), Money::fromCents(8800'00));
    // Stored with the approval mark, so that with the flow below it fails and the result has a
    // report of each kind.
    store(QStringLiteral("FK0303"), QStringLiteral("V005"), Money::fromCents(560'50), 1);
    SetApprovalFlow(CurrentSession(), kPaymentBillKind, {demo::kUser});
    frmExport& l = openList();
    l.resize(1100, 420);
    l.ButtonClick(QStringLiteral("SelectAll"));
    save(l, "bank-export-list.png");
    m_modals->expect(QStringLiteral("frmShowQuery"), [&](QWidget& window) {
        auto& q = static_cast<frmShowQuery&>(window);
        save(q, "bank-export-result.png");
        QFile::copy(q.bankFile, QDir(dir).filePath(QStringLiteral("bank-export-file.xml")));
        // Both buttons are taken to open a report, without the check for an empty kind that
        // expectResult() makes; this holds because two payments succeed and one fails.
        for (auto [button, name] : {std::pair{q.cmdSuccess, "bank-export-report-success.png"},
                                    std::pair{q.cmdFailure, "bank-export-report-failure.png"}}) {
            m_modals->expect(QStringLiteral("frmQueryDetail"), [&save, name](QWidget& report) {
                save(report, name);
                return 1;
            });
            button->click();
        }
        return 1;
    });
    l.ButtonClick(QStringLiteral("Export"));
    save(l, "bank-export-list-after.png");
}

}  // namespace
}  // namespace arap::test
