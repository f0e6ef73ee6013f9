// The alert windows on the demo company with two documents of their own:
// the due-date condition's record (partner bounds, document names, the
// status coupling, defaults, refusals), the list's rows, totals, alarm
// level, partner filter, empty result and closing; the credit condition's
// document and the credit list's rows, header and widths; the commands.
#include "analyses/windows/AlertWindows.h"
#include "analyses/windows/frmAlert.h"
#include "analyses/windows/frmAlertTJ.h"
#include "analyses/windows/frmAlertXy.h"
#include "analyses/windows/frmAlertXyTJ.h"
#include "arap-desk/ModuleWindows.h"
#include "platform/db/Db.h"
#include "shell/CommandTable.h"
#include "shell/LedgerSheet.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Drives the two alert condition dialogs and their list windows against a database reduced to two
// known documents. A test fills a dialog and calls its OK handler, which builds the condition
// record and opens or refreshes the list; the test then reads the record, the sheet, the prompts
// and the held claims. Dialog and list are single instances that live on between steps: closing
// the list ends its dialog and gives back the claim, and pending deletions must be processed
// before a fresh dialog can be expected. Stored amounts are scaled by 10000, so 600 is kept as
// 6000000.
qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

class AlertWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        // The fixture keeps its own pointer to the runner, which is in place before a window can
        // ask for a modal dialog.
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterAlertWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AR"));
        // Clears the demo documents, balances and alarm levels so that the lists hold just what
        // the tests insert. Detail tables are emptied ahead of their head tables.
        for (const char* t : {"Ap_Detail", "Ap_Vouch", "SaleBillVouchs", "SaleBillVouch", "CM_Balances", "CM_Balance",
                              "Ap_CloseBills", "Ap_CloseBill", "Ap_AlarmSet"})
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // W01 has a credit line of 1000 and W02 none, which separates the alarm level and the
        // zero-line cases.
        db().insertRow("Customer", {{"cCusCode", "W01"}, {"cCusName", "预警一号"}, {"cCusAbbName", "警一"}, {"iid", 901},
                                    {"iCusCreLine", units(1000)}});
        db().insertRow("Customer", {{"cCusCode", "W02"}, {"cCusName", "预警二号"}, {"cCusAbbName", "警二"}, {"iid", 902}});
        // D1 uses 600 of W01's 1000, or 60 percent. That lies between 50 and 80 and gives the
        // level "二级" expected in the list.
        db().insertRow("Ap_AlarmSet", {{"cFlag", "AR"}, {"cNum", "1"}, {"iRate", 50}, {"iRate1", 80}, {"iRate2", "二级"}});
        // Against the current date 2025-03-15, D1 is already overdue and D2 falls due one day
        // later, within the five days dialog() sets.
        doc("D1", "W01", "2025-03-01", "2025-03-10", 600);
        doc("D2", "W02", "2025-03-05", "2025-03-16", 50);
    }

    // Lists go first, because a condition dialog merely hides on close while its list lives. A
    // test that stopped halfway may have left the toolbar disabled, and then the list would refuse
    // to close.
    void TearDown() override
    {
        for (QWidget* w : {static_cast<QWidget*>(frmAlert::openInstance()), static_cast<QWidget*>(frmAlertXy::openInstance())})
            if (w) {
                if (auto* bar = w->findChild<QToolBar*>(QStringLiteral("Toolbar1"))) bar->setEnabled(true);
                w->close();
            }
        for (QWidget* d : {static_cast<QWidget*>(frmAlertTJ::openInstance()), static_cast<QWidget*>(frmAlertXyTJ::openInstance())})
            if (d) UnloadForm(d);
        // deleteLater() takes effect when its event is delivered. Without this the windows would
        // outlive the session that the base class takes down next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // An audited other receivable with its ledger row (with a voucher).
    // A red one (blue false) keeps its amounts unsigned with the other
    // direction, as the document card stores it; audited false leaves it
    // without auditor and ledger row.
    void doc(const char* no, const char* partner, const char* date, const char* due, double amount, bool blue = true,
             const char* currency = "人民币", double rate = 1.0, bool audited = true)
    {
        // The local amount is the foreign one times the rate: 100 at 7.0 stores 7000000 in iAmount
        // and 1000000 in iAmount_f. iRAmount equals iAmount, so the whole document is still open.
        db().insertRow("Ap_Vouch", {{"cFlag", "AR"}, {"cVouchType", "R0"}, {"cVouchID", no}, {"dVouchDate", date},
                                    {"cDwCode", partner}, {"bd_c", blue ? 1 : 0}, {"cexch_name", currency}, {"iExchRate", rate},
                                    {"iAmount", units(amount * rate)}, {"iAmount_f", units(amount)}, {"iRAmount", units(amount * rate)},
                                    {"iRAmount_f", units(amount)}, {"cAccountPDate", due},
                                    {"cCheckMan", audited ? QStringLiteral("demo") : QString()}});
        if (!audited) return;
        // The amount goes to iDAmount for a blue document and to iCAmount for a red one, with the
        // other side 0. The sign of a red document therefore has to come from the direction.
        db().insertRow("Ap_Detail", {{"cFlag", "AR"}, {"iPeriod", 3}, {"cVouchType", "R0"}, {"cVouchID", no},
                                     {"cProcStyle", "R0"}, {"dVouchDate", date}, {"dRegDate", date}, {"cDwCode", partner},
                                     {"cExch_Name", currency}, {"iFlag", 0}, {"iDAmount", blue ? units(amount * rate) : 0},
                                     {"iCAmount", blue ? 0 : units(amount * rate)}, {"cPZID", QStringLiteral("PZ") + QLatin1String(no)}});
    }

    // The dialog with five days ahead.
    frmAlertTJ* dialog()
    {
        // Sets the option and the days and nothing else. If the dialog is still alive from an
        // earlier step, its other boxes keep their contents.
        frmAlertTJ* d = frmAlertTJ::instance();
        d->optXy->setChecked(true);
        d->UpDown1->setValue(5);
        return d;
    }

    // Starts below the header in row 0; a totals row is included as the last entry.
    static QStringList rows(const LedgerSheet& s, std::initializer_list<int> cols)
    {
        QStringList out;
        for (int r = 1; r < s.rows(); ++r) {
            QStringList cells;
            for (int c : cols) cells << s.text(r, c);
            out << cells.join(u'|');
        }
        return out;
    }

    std::shared_ptr<ScriptedModal> modals;
};

TEST_F(AlertWindowsTest, ConditionRecordFromTheDialog)
{
    // set fills the dialog before OK is pressed, check looks at the record that OK left behind.
    struct Case {
        const char* what;
        std::function<void(frmAlertTJ*)> set;
        std::function<void(const AlertCondition&)> check;
    };
    const Case cases[] = {
        {"one partner bound stays the lower one",
         [](frmAlertTJ* d) { d->txtDwCode1->setText("W01"); },
         [](const AlertCondition& c) {
             // Text values carry their own quotes in this record, so an open bound is two quotes
             // and not an empty string.
             EXPECT_EQ(c.cDwCode1, "'W01'");
             EXPECT_EQ(c.cDwCode2, "''");
         }},
        {"reversed partners are exchanged; names become codes",
         [](frmAlertTJ* d) {
             d->txtDwCode1->setText(QStringLiteral("预警二号"));
             d->txtDwCode2->setText("W01");
         },
         [](const AlertCondition& c) {
             // The name is first turned into W02; then the pair is put in order. The exchange
             // happens in the record alone: the first box shows the code W02 and stays where it
             // is.
             EXPECT_EQ(c.cDwCode1, "'W01'");
             EXPECT_EQ(c.cDwCode2, "'W02'");
             EXPECT_EQ(frmAlertTJ::openInstance()->txtDwCode1->text(), "W02");
         }},
        {"contract settlements",
         [](frmAlertTJ* d) {
             d->CboVouchName->setCurrentIndex(3);
             d->CboVouchNameClick();
         },
         [](const AlertCondition& c) {
             // Contract settlements are told apart by type '60' with an empty class, whereas sales
             // invoices carry class '2'.
             EXPECT_EQ(c.cVouchClass, "''");
             EXPECT_EQ(c.cVouchType, "'60'");
         }},
        {"sales invoices of one type",
         [](frmAlertTJ* d) {
             d->CboVouchName->setCurrentIndex(1);
             // The handler is called directly after the index is set; the type box must be filled
             // before an entry can be chosen from it.
             d->CboVouchNameClick();
             EXPECT_EQ(d->cboVouchType->count(), 5);
             EXPECT_TRUE(d->cboVouchType->itemText(1).startsWith("26 "));
             d->cboVouchType->setCurrentIndex(1);
         },
         [](const AlertCondition& c) {
             EXPECT_EQ(c.cVouchClass, "'2'");
             // The record takes the code in front of the blank in the entry starting with "26 ".
             EXPECT_EQ(c.cVouchType, "'26'");
         }},
        {"all and empty boxes keep the defaults",
         [](frmAlertTJ* d) {
             d->CboVouchName->setCurrentIndex(0);
             d->CboVouchNameClick();
             EXPECT_FALSE(d->cboVouchType->isEnabled());
         },
         [](const AlertCondition& c) {
             EXPECT_EQ(c.cVouchClass, "''");
             EXPECT_EQ(c.cVouchType, "''");
             // An empty amount is the word NULL without quotes. Empty dates instead become very
             // wide bounds, from 1900 to 3000.
             EXPECT_EQ(c.iAmount1, "NULL");
             EXPECT_EQ(c.iRAmount2, "NULL");
             EXPECT_EQ(c.dVouchDate1, "'1900-1-1'");
             EXPECT_EQ(c.dRegDate2, "'3000-1-1'");
             EXPECT_EQ(c.dCurDate, "'2025-03-15'");
             EXPECT_EQ(c.cFlag, "'AR'");
             // iCheck is 1 for audited documents and 2 in the unaudited case below. iBill is 3 by
             // default, 2 when just chkWZD is left, and 0 in the credit test with both boxes
             // cleared.
             EXPECT_EQ(c.iCheck, 1);
             EXPECT_EQ(c.iBill, 3);
             EXPECT_EQ(c.iAlertDays, 5);
         }},
        {"typed boxes",
         [](frmAlertTJ* d) {
             d->txtJE1->setText("1,200.5");
             d->txtVouchDate1->setText("2025-3-1");
             d->txtVouchID2->setText("D9");
             d->opyZk->setChecked(true);
         },
         [](const AlertCondition& c) {
             // The thousands separator is dropped and four decimals are written, so the value can
             // stand in a query as a number; the date is padded to two digits.
             EXPECT_EQ(c.iAmount1, "1200.5000");
             EXPECT_EQ(c.dVouchDate1, "'2025-03-01'");
             EXPECT_EQ(c.cVouchID2, "'D9'");
             EXPECT_EQ(c.iAlertType, 1);
         }},
        {"clearing audited leaves unaudited without voucher",
         [](frmAlertTJ* d) {
             // click() acts like the user and emits clicked(), which setChecked() does not; the
             // coupling of the other boxes is tested through it.
             d->chkChecked->click();
             EXPECT_TRUE(d->chkNoCheck->isChecked());
             EXPECT_FALSE(d->chkYZD->isChecked());
             EXPECT_TRUE(d->chkWZD->isChecked());
         },
         [](const AlertCondition& c) {
             EXPECT_EQ(c.iCheck, 2);
             EXPECT_EQ(c.iBill, 2);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        frmAlertTJ* d = dialog();
        k.set(d);
        EXPECT_TRUE(d->cmdOKClick());
        ASSERT_TRUE(d->lastCondition());
        k.check(*d->lastCondition());
        // Closing the list ends the dialog as well, so the next case starts from default boxes
        // once the deletions are delivered.
        if (frmAlert* w = frmAlert::openInstance()) w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(' ').toStdString();
}

TEST_F(AlertWindowsTest, RefusedFieldsAndTheItemBox)
{
    const struct {
        // A pointer to member lets the table name the box, and one loop body fills and clears each
        // of them.
        QLineEdit* frmAlertTJ::*box;
        const char* text;
        const char* message;
    } cases[] = {
        {&frmAlertTJ::txtDwCode2, "nobody", "客户非法！"},
        {&frmAlertTJ::txtRegDate1, "2025-13-1", "日期非法！"},
        {&frmAlertTJ::txtYE2, "abc", "金额不合法！"},
        {&frmAlertTJ::txtDep, "nowhere", "部门非法！"},
        {&frmAlertTJ::txtPsn, "nobody", "业务员非法！"},
        {&frmAlertTJ::txtCode, "9999", "科目非法！"},
    };
    for (const auto& k : cases) {
        frmAlertTJ* d = dialog();
        // Drops the prompts of the previous case, since the comparison below expects exactly one
        // message.
        sink().clear();
        (d->*k.box)->setText(QString::fromUtf8(k.text));
        EXPECT_FALSE(d->cmdOKClick());
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(k.message)});
        // After a refusal the button has to be usable again so that the user can correct the
        // field.
        EXPECT_TRUE(d->cmdOK->isEnabled());
        EXPECT_FALSE(frmAlert::openInstance() && frmAlert::openInstance()->isVisible());
        (d->*k.box)->clear();
    }
    EXPECT_TRUE(claimsHeld().isEmpty());
    // An item only for an account with an item class; an account without
    // one empties and locks it.
    db().exec(QStringLiteral("UPDATE code SET cass_item = '00' WHERE ccode = '1123'"));
    // The dialog is still the one from the loop, since no list was opened and closed. Its account
    // box was cleared, so the item box starts locked.
    frmAlertTJ* d = dialog();
    EXPECT_FALSE(d->txtItem->isEnabled());
    d->txtCode->setText("1123");
    d->txtCodeLostFocus();
    EXPECT_TRUE(d->txtItem->isEnabled());
    EXPECT_TRUE(d->cmdXm->isEnabled());
    d->txtItem->setText("X1");
    // Moving to an account without an item class must also remove X1, or the condition would
    // filter by an item that no longer applies.
    d->txtCode->setText("1122");
    d->txtCodeLostFocus();
    EXPECT_FALSE(d->txtItem->isEnabled());
    EXPECT_TRUE(d->txtItem->text().isEmpty());
}

TEST_F(AlertWindowsTest, AlertListRowsTotalsFilterAndClosing)
{
    frmAlertTJ* d = dialog();
    ASSERT_TRUE(d->cmdOKClick());
    frmAlert* w = frmAlert::openInstance();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_FALSE(d->isVisible());
    // The list holds one claim under its command code for as long as it is open.
    EXPECT_EQ(claimsHeld(), QStringList{"AR060105"});
    EXPECT_EQ(w->lblTitle->text(), "信用期报警单");
    EXPECT_EQ(w->txtexch->text(), "5");
    EXPECT_EQ(w->txtjzrq->text(), "2025-03-15");
    // The alarm level only where the partner has a credit line (600 of 1000).
    EXPECT_EQ(rows(w->sheet(), {0, 1, 3, 12, 13, 15, 17}),
              (QStringList{"应收单|D1|预警一号|600.00|600.00|2025-03-10|二级", "应收单|D2|预警二号|50.00|50.00|2025-03-16|",
                           "合计|||650.00|650.00||"}));
    // The totals row is no document: nothing opens, nothing is said.
    w->OpenDocument(3);
    EXPECT_TRUE(sink().prompts().isEmpty());
    // The partner list holds every partner; one re-queries for it alone,
    // "全部" drops the bounds.
    const int at = w->CombItem->findText("W02", Qt::MatchStartsWith);
    // Index 0 is "全部", so a found partner has to be above it; -1 would mean it is missing.
    ASSERT_GT(at, 0);
    EXPECT_EQ(w->CombItem->itemText(0), "全部");
    w->CombItem->setCurrentIndex(at);
    w->CombItemClick();
    // The second entry is the totals row, whose document number is empty.
    EXPECT_EQ(rows(w->sheet(), {1}), (QStringList{"D2", ""}));
    w->CombItem->setCurrentIndex(0);
    w->CombItemClick();
    EXPECT_EQ(w->oAlert->cDwCode1, "''");
    EXPECT_EQ(w->oAlert->cDwCode2, "''");
    EXPECT_EQ(w->sheet().rows(), 4);
    // The dialog shown again and closed only hides while the list lives.
    d->show();
    // close() returns false because the dialog hides itself instead of ending: the list still
    // needs it for its condition.
    EXPECT_FALSE(d->close());
    EXPECT_EQ(frmAlertTJ::openInstance(), d);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(claimsHeld(), QStringList{"AR060105"});
    // Closing is refused while loading; then it ends the dialog and the claim.
    w->Toolbar1->setEnabled(false);
    EXPECT_FALSE(w->close());
    w->Toolbar1->setEnabled(true);
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmAlertTJ::openInstance(), nullptr);
    EXPECT_TRUE(claimsHeld().isEmpty());
}

// A red document is listed with its sign and nets in the totals, audited
// or not; the foreign totals stay empty once a second currency is listed,
// the local ones add up whatever the currencies.
TEST_F(AlertWindowsTest, RedDocumentsNetAndForeignTotalsKeepToOneCurrency)
{
    // D3 is red and audited; D4 is red, unaudited and has no ledger row, so it is listed only once
    // chkNoCheck is ticked.
    doc("D3", "W01", "2025-03-02", "2025-03-09", 200, false);
    doc("D4", "W02", "2025-03-03", "2025-03-11", 30, false, "人民币", 1.0, false);
    frmAlertTJ* d = dialog();
    d->chkNoCheck->setChecked(true);
    ASSERT_TRUE(d->cmdOKClick());
    frmAlert* w = frmAlert::openInstance();
    ASSERT_TRUE(w);
    // The total is -200 + 600 - 30 + 50 = 420.
    EXPECT_EQ(rows(w->sheet(), {1, 10, 11, 12, 13}),
              (QStringList{"D3|-200.00|-200.00|-200.00|-200.00", "D1|600.00|600.00|600.00|600.00",
                           "D4|-30.00|-30.00|-30.00|-30.00", "D2|50.00|50.00|50.00|50.00",
                           "|420.00|420.00|420.00|420.00"}));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // One document in dollars among the yuan (audited ones only now).
    doc("D5", "W02", "2025-03-04", "2025-03-12", 100, true, "美元", 7.0);
    // The fresh dialog leaves D4 out again: 600 - 200 + 50 + 7 * 100 = 1150 in local money. The
    // foreign columns would mix yuan with dollars and stay empty.
    ASSERT_TRUE(dialog()->cmdOKClick());
    w = frmAlert::openInstance();
    ASSERT_TRUE(w);
    const LedgerSheet& s = w->sheet();
    const int total = s.rows() - 1;
    EXPECT_EQ(s.text(total, 0), "合计");
    EXPECT_EQ(s.text(total, 10), "");
    EXPECT_EQ(s.text(total, 11), "");
    EXPECT_EQ(s.text(total, 12), "1,150.00");
    EXPECT_EQ(s.text(total, 13), "1,150.00");
    // Only the dollars: their own totals.
    d = frmAlertTJ::openInstance();
    // The hidden dialog is used again, and its OK reloads the list already open, so w stays valid.
    d->cboExchName->setCurrentIndex(d->cboExchName->findText("美元"));
    ASSERT_TRUE(d->cmdOKClick());
    EXPECT_EQ(rows(w->sheet(), {1, 10, 12}), (QStringList{"D5|100.00|700.00", "|100.00|700.00"}));
}

TEST_F(AlertWindowsTest, EmptyAndFailedLoads)
{
    frmAlertTJ* d = dialog();
    // Neither document fits: D1 is dated 2025-03-01, before the lower date, and D2 is due on
    // 2025-03-16, past zero days ahead.
    d->txtDwCode1->setText("W01");
    d->UpDown1->setValue(0);
    d->txtVouchDate1->setText("2025-03-02");
    ASSERT_TRUE(d->cmdOKClick());
    frmAlert* w = frmAlert::openInstance();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->sheet().rows(), 1);  // the header alone, no totals
    EXPECT_EQ(w->txtjzrq->text(), "2025-03-15");
    // A condition the builder refuses: the message, the claim given back.
    w->oAlert->cFlag = QStringLiteral("'GL'");
    EXPECT_FALSE(w->ShowMe(true));
    EXPECT_EQ(sink().prompts(), QStringList{"报警查询出现异常，请与当地代理商或开发商联系！"});
    EXPECT_TRUE(claimsHeld().isEmpty());
}

TEST_F(AlertWindowsTest, CreditConditionAndList)
{
    frmAlertXyTJ* d = frmAlertXyTJ::instance();
    EXPECT_EQ(d->txtDate->text(), "2025-03-15");
    EXPECT_EQ(d->CboExchName->itemText(0), "");
    // No currency is chosen at first, not even the blank entry at index 0.
    EXPECT_EQ(d->CboExchName->currentIndex(), -1);
    // Empty cut-off, empty rate, reversed partners, no voucher box.
    d->txtDate->clear();
    d->txtCreditRate->clear();
    d->txtDwCode1->setText("W02");
    d->txtDwCode2->setText("W01");
    d->chkYZD->setChecked(false);
    d->chkWZD->setChecked(false);
    ASSERT_TRUE(d->cmdOkClick());
    const CreditAlertCondition c = *d->lastCondition();
    // Unlike the due-date record, this one holds plain text without quotes, and an empty cut-off
    // stays empty instead of becoming a default date.
    EXPECT_EQ(c.dDate, "");
    EXPECT_EQ(c.iBill, 0);
    EXPECT_EQ(c.fCreditRate, 0);
    EXPECT_EQ(c.cDwCode1, "W01");
    EXPECT_EQ(c.cDwCode2, "W02");
    // The empty date must still appear as an element in the document.
    EXPECT_TRUE(c.toXml().contains("<dDate></dDate><iBill>0</iBill>"));
    frmAlertXy* w = frmAlertXy::openInstance();
    ASSERT_TRUE(w && w->isVisible());
    EXPECT_EQ(w->sheet().rows(), 1);
    EXPECT_EQ(w->txtjzrq->text(), "2025-03-15");  // the login date without a cut-off
    EXPECT_EQ(claimsHeld(), QStringList{"AR060106"});
    // Half of a line reached, and the zero line (ticked by the option's
    // default); the cut-off date shows as the alarm date.
    EXPECT_TRUE(d->chkZeroCredit->isChecked());
    d->txtCreditRate->setText("50");
    d->txtDate->setText("2025-03-12");
    d->chkYZD->setChecked(true);
    ASSERT_TRUE(d->cmdOkClick());
    EXPECT_EQ(w->txtexch->text(), "50%");
    EXPECT_EQ(w->txtjzrq->text(), "2025-03-12");
    // W01 has used 600 of 1000, or 60 percent, and passes the limit of 50. W02 has no line, so 50
    // used leaves -50 with rate 0, and it is listed because chkZeroCredit is ticked. The totals
    // are 600 + 50 and 400 - 50.
    EXPECT_EQ(rows(w->sheet(), {0, 1, 3, 4, 5, 6}),
              (QStringList{"W01|预警一号|1,000.00|600.00|400.00|60", "W02|预警二号||50.00|-50.00|0",
                           "合计|||650.00|350.00|"}));
    EXPECT_EQ(w->sheet().ColAlignment(4), 1);
    // A resize writes every width again from the grid's width, alignment 0.
    w->resize(1200, 700);
    // Lets the pending resize handling run before the widths are read.
    QCoreApplication::processEvents();
    // Column widths are kept at 15 units per pixel. A grid 1000 pixels wide gives 15000, of which
    // column 0 takes 3000 and column 6 takes 1500.
    const int width = w->ZorvGrid1->width() * 15;
    EXPECT_EQ(w->sheet().colwidth(0), width * 2 / 10);
    EXPECT_EQ(w->sheet().colwidth(6), width / 10);
    for (int col = 0; col < 7; ++col) EXPECT_EQ(w->sheet().ColAlignment(col), 0) << col;
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(claimsHeld().isEmpty());
    EXPECT_EQ(frmAlertXyTJ::openInstance(), nullptr);
}

// The two commands open their condition dialogs on both sides.
TEST_F(AlertWindowsTest, CommandsHaveTheirWindows)
{
    // A separate registry filled by RegisterModuleWindows, not the fixture's, so the test covers
    // the registration for the modules as a whole.
    WindowRegistry all;
    RegisterModuleWindows(all);
    for (const char* id : {"10305", "10306"})
        for (const char* side : {"AR", "AP"}) {
            // The side is part of the command's key, as in "AR10305"; the row must exist before it
            // is dereferenced below.
            const CommandRow* row = FindCommand(QLatin1String(side) + QLatin1String(id));
            ASSERT_TRUE(row) << side << id;
            EXPECT_TRUE(all.has(CommandWindow(*row, QLatin1String(side)))) << side << id;
        }
}

}  // namespace
}  // namespace arap::test
