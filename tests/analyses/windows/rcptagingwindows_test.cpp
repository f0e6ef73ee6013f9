// The receipts aging windows on the demo company with the book of
// RcptAgingFixture.h in place of its own: the condition dialog's lists,
// options, checks, question and claim, the result window's layouts,
// detail and ratio switches, document button, keys and closing.
#include "analyses/RcptAgingFixture.h"
#include "analyses/windows/RcptAgingWindows.h"
#include "analyses/windows/FrmYSSKFX1.h"
#include "analyses/windows/FrmYSSKFX2.h"
#include "platform/db/Db.h"
#include "platform/text/ByteText.h"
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
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Tests the receipts aging dialog and its result window by filling widgets, calling their handlers
// and comparing prompts, claims and grid cells. SetUp puts a small fixture book in place of the
// demo data and installs a scripted modal runner. Most tests call dialog(), confirm with
// ComdQRClick and then read the window from FrmYSSKFX2::openInstance(), which rows() needs to be
// open. The window works with the hidden dialog after the confirmation, so several tests change
// the dialog and reload. Closing either can delete it later through posted events, which flush()
// delivers before a test checks that it has gone.
class RcptAgingWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        // Dialogs shown modally are recorded here and return a planned answer, so F3 cannot block
        // the test.
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterRcptAgingWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AR"));
        // Emptied before the book is filled in, because leftover demo rows would change the
        // amounts, the item list and the number of intervals.
        for (const char* t : {"Ap_Detail", "Ap_CloseBills", "Ap_CloseBill", "Ap_BillAge", "Customer", "CustomerClass",
                              "Department", "Person", "PayCondition", "AccountPeriod"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        fillAgingBook(db());
    }

    void TearDown() override
    {
        // Closing the result window may already unload the dialog, so the dialog is looked up only
        // afterwards.
        if (FrmYSSKFX2* w = FrmYSSKFX2::openInstance()) w->close();
        if (FrmYSSKFX1* d = FrmYSSKFX1::openInstance()) UnloadForm(d);
        // Destroys the widgets while the session they belong to is still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // The dialog on the book's period and cut-off date.
    FrmYSSKFX1* dialog()
    {
        // Sets the three dates and leaves lists, options and object boxes as they are. A test that
        // opens the dialog twice carries those over unless it was unloaded in between.
        FrmYSSKFX1* d = FrmYSSKFX1::instance();
        d->Txtstart->setText(QStringLiteral("2026-03-01"));
        d->TxtEnd->setText(QStringLiteral("2026-03-31"));
        d->TxtJZRQ->setText(QStringLiteral("2026-03-31"));
        return d;
    }
    static void choose(QRadioButton* option)
    {
        // Checking one option clears the others of its group but emits no click, so the handler is
        // called by hand. It is the handler of the layout options, hence this helper serves OptQJ1
        // to OptQJ3 and not the other groups.
        option->setChecked(true);
        if (auto* d = FrmYSSKFX1::openInstance()) d->OptQJClick();
    }
    // The result rows: the first column and the total.
    static QStringList rows()
    {
        QStringList out;
        const LedgerSheet& s = FrmYSSKFX2::openInstance()->sheet();
        // Skips the two heading rows. At the end come two rows marked 合计, the first holding a
        // number of items and the second the amount.
        for (int r = 2; r < s.rows(); ++r) out << s.text(r, 0) + u'|' + s.text(r, 3);
        return out;
    }
    // The claim reads as the side and the function number, for example AR060302.
    bool claimed(const char* side = "AR") { return claimsHeld().contains(QLatin1String(side) + QStringLiteral("060302")); }
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static void picture(QWidget& w, const QString& name, QSize size)
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        w.resize(size);
        const QImage img = w.grab().toImage();
        // Leaves just this helper on failure; the test that asked for the picture goes on.
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(dir).filePath(name), "PNG"));
    }

    // The same object as g.modalRunner, kept here for planning answers and reading the windows
    // shown.
    std::shared_ptr<ScriptedModal> modals;
};

// Starts from instance(), because dialog() would replace the default dates. The second half builds
// a new dialog under another verification setting to compare the lists.
TEST_F(RcptAgingWindowsTest, DefaultsListsAndLayoutOptions)
{
    FrmYSSKFX1* d = FrmYSSKFX1::instance();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("收款账龄分析"));
    EXPECT_EQ(d->property("HelpContextID").toLongLong(), 34010005);
    EXPECT_EQ(d->TxtEnd->text(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(d->TxtJZRQ->text(), QStringLiteral("2025-03-15"));
    EXPECT_TRUE(d->Txtstart->text().startsWith(QStringLiteral("2025-")));
    EXPECT_EQ(d->CombExch->currentText(), QStringLiteral("所有币种"));
    EXPECT_EQ(d->UpDown1->value(), 6);
    EXPECT_EQ(d->TxtFXYS->text(), QStringLiteral("6"));
    EXPECT_TRUE(d->OptTJ1->isChecked());
    EXPECT_EQ(d->OptTJ2->text(), QStringLiteral("客户"));
    EXPECT_TRUE(d->OptQJ1->isChecked());
    EXPECT_TRUE(d->OptFX3->isChecked());
    EXPECT_TRUE(d->UpDown1->isHidden());
    EXPECT_FALSE(d->TxtItem1->isEnabled());
    // Fatal on purpose: the cells read next do not exist in a shorter table.
    ASSERT_EQ(d->grdQJ->rowCount(), 3);
    EXPECT_EQ(d->grdQJ->item(1, 1)->text(), QStringLiteral("60"));
    EXPECT_EQ(d->grdQJ->item(2, 2)->text(), QStringLiteral("60天以上"));
    // Enabled because intervals are defined; the test without intervals shows the opposite.
    EXPECT_TRUE(d->ComdQR->isEnabled());
    // Verification by document: eight objects and three details.
    EXPECT_EQ(d->CombItem->count(), 8);
    EXPECT_EQ(d->CombItem1->count(), 3);
    EXPECT_EQ(d->CombItem->itemText(3), QStringLiteral("部门"));
    // 范围 opens the second box; cleared, it empties it.
    d->ChkRange1->setChecked(true);
    d->ChkRange1Click();
    EXPECT_TRUE(d->TxtItem1->isEnabled());
    // Something has to stand in the box for the clearing to be seen.
    d->TxtItem1->setText(QStringLiteral("C09"));
    d->ChkRange1->setChecked(false);
    d->ChkRange1Click();
    EXPECT_FALSE(d->TxtItem1->isEnabled());
    EXPECT_EQ(d->TxtItem1->text(), QString());
    // 单据 resets and locks both lists; 月份 unlocks them as they are and
    // shows the month count; 账龄 keeps a choice made meanwhile.
    d->CombItem->setCurrentIndex(3);
    d->CombItem1->setCurrentIndex(2);
    choose(d->OptQJ3);
    EXPECT_EQ(d->CombItem->currentIndex(), 0);
    EXPECT_EQ(d->CombItem1->currentIndex(), 0);
    EXPECT_FALSE(d->CombItem->isEnabled());
    EXPECT_FALSE(d->CombItem1->isEnabled());
    choose(d->OptQJ2);
    EXPECT_TRUE(d->CombItem->isEnabled());
    EXPECT_FALSE(d->UpDown1->isHidden());
    d->CombItem->setCurrentIndex(4);
    choose(d->OptQJ1);
    EXPECT_EQ(d->CombItem->currentIndex(), 4);
    EXPECT_TRUE(d->UpDown1->isHidden());
    // The spinner feeds the text box, also while it is hidden.
    d->UpDown1->setValue(12);
    EXPECT_EQ(d->TxtFXYS->text(), QStringLiteral("12"));

    // Verification by line: the two inventory objects and the detail 存货.
    UnloadForm(d);
    flush();
    db().exec(QStringLiteral("UPDATE AccInformation SET cValue = '3' WHERE cSysID = 'AR' AND cName = 'ApHXStyle'"));
    // Logging in again lets the session pick up the changed setting before the new dialog is made.
    loginSupervisor(QStringLiteral("AR"));
    d = FrmYSSKFX1::instance();
    EXPECT_EQ(d->CombItem->count(), 10);
    EXPECT_EQ(d->CombItem->itemText(9), QStringLiteral("存货分类"));
    EXPECT_EQ(d->CombItem1->count(), 4);
    // 存货 is placed at index 1, where 部门 stood before, so the positions in the detail list depend
    // on the verification setting.
    EXPECT_EQ(d->CombItem1->itemText(1), QStringLiteral("存货"));
}

// Each case has one wrong date and expects one message with no result window. The cases also show
// that the reference option decides whether a cut-off date is required.
TEST_F(RcptAgingWindowsTest, ConfirmationChecks)
{
    struct Case {
        const char* name;
        const char *start, *end, *cutOff;
        // A pointer to a member and not to a widget, because the dialog is unloaded after each
        // case and the table outlives it.
        QRadioButton* FrmYSSKFX1::*reference;
        const char* message;
    };
    const Case cases[] = {
        {"no start", "", "2026-03-31", "2026-03-31", &FrmYSSKFX1::OptFX3, "请输入开始日期！"},
        {"bad start", "2026-02-30", "2026-03-31", "2026-03-31", &FrmYSSKFX1::OptFX3, "开始日期非法，请重新输入！"},
        {"start before 1753", "1700-01-01", "2026-03-31", "2026-03-31", &FrmYSSKFX1::OptFX3, "开始日期非法，请重新输入！"},
        {"no end", "2026-03-01", "", "2026-03-31", &FrmYSSKFX1::OptFX3, "请输入结束日期！"},
        {"bad end", "2026-03-01", "x", "2026-03-31", &FrmYSSKFX1::OptFX3, "结束日期非法，请重新输入！"},
        {"no cut-off analysed", "2026-03-01", "2026-03-31", "", &FrmYSSKFX1::OptFX2, "请输入截止日期！"},
        {"bad cut-off", "2026-03-01", "2026-03-31", "2026-13-01", &FrmYSSKFX1::OptFX1, "截止日期非法，请重新输入！"},
        {"start after end", "2026-03-02", "2026-03-01", "2026-03-31", &FrmYSSKFX1::OptFX3, "分析的开始日期必须小于结束日期！"},
        // The demo year is 2025 and the side started within it.
        {"cut-off before the start", "2026-03-01", "2026-03-31", "2024-12-31", &FrmYSSKFX1::OptFX2,
         "分析的截止日期必须大于等于系统启动日期！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cancel of the previous case removed the dialog, so this builds a new one with
        // default options.
        FrmYSSKFX1* d = dialog();
        d->Txtstart->setText(QLatin1String(c.start));
        d->TxtEnd->setText(QLatin1String(c.end));
        d->TxtJZRQ->setText(QLatin1String(c.cutOff));
        (d->*c.reference)->setChecked(true);
        sink().clear();
        EXPECT_FALSE(d->ComdQRClick());
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.message)});
        // Fatal, since the next line reads the first entry.
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown()[0].flags, 64);
        EXPECT_FALSE(FrmYSSKFX2::openInstance());
        // The claim is taken before the checks; cancel gives it back.
        EXPECT_TRUE(claimed());
        d->ComdQXClick();
        // The dialog must be destroyed here, or the next case would begin with it still pending
        // deletion.
        flush();
        EXPECT_FALSE(claimed());
    }
    // Equal dates pass; an empty cut-off passes with the document date.
    FrmYSSKFX1* d = dialog();
    d->TxtEnd->setText(QStringLiteral("2026-03-01"));
    d->TxtJZRQ->clear();
    sink().clear();
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    // Without a cut-off date the window's period label stays empty.
    EXPECT_EQ(FrmYSSKFX2::openInstance()->LblPeriod->text(), QString());
}

// Follows one window through loading, filtering, the keys, cancel and exit; later steps depend on
// the dialog and window opened first.
TEST_F(RcptAgingWindowsTest, ResultRowsAndTheClaim)
{
    FrmYSSKFX1* d = dialog();
    // Entered with slashes, the date comes back in the box as 2026-03-31, while the window's label
    // writes it as 2026/03/31.
    d->TxtJZRQ->setText(QStringLiteral("2026/3/31"));
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(d->isHidden());
    EXPECT_TRUE(claimed());
    EXPECT_EQ(d->TxtJZRQ->text(), QStringLiteral("2026-03-31"));
    EXPECT_EQ(w->LblPeriod->text(), QStringLiteral("2026/03/31"));
    EXPECT_EQ(w->LblExch->text(), QStringLiteral("所有币种"));
    EXPECT_EQ(w->LblItem->text(), QStringLiteral("客户"));
    EXPECT_EQ(w->CombOut->currentText(), QStringLiteral("账龄"));
    // The entry 全部 and the three customers.
    EXPECT_EQ(w->CombItem->count(), 4);
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("全部"));
    const LedgerSheet& s = w->sheet();
    // Four leading columns, a pair for 预收款, one more pair and a pair for each of the three
    // intervals: 4 + 2 + 2 + 6 = 14. In a pair the amount comes first and its share second.
    EXPECT_EQ(s.cols(), 14);
    EXPECT_EQ(s.text(0, 0), QStringLiteral("客户"));
    EXPECT_EQ(s.text(0, 4), QStringLiteral("预收款"));
    EXPECT_EQ(s.text(0, 8), QStringLiteral("1-30天"));
    EXPECT_EQ(s.text(1, 9), QStringLiteral("％"));
    // The amounts give 1,000 + 700 + 400 = 2,100. The 4 is not the number of customers: C01 alone
    // contributes 2, C02 and C03 one each.
    EXPECT_EQ(rows(), (QStringList{"C01|1,000.00", "C02|700.00", "C03|400.00", "合计： |4", "合计： |2,100.00"}));
    picture(*w, QStringLiteral("rcptaging_interval_ar.png"), QSize(1400, 330));
    // One customer of the list: that customer only.
    w->CombItem->setCurrentIndex(2);
    w->CombItemClick();
    EXPECT_EQ(w->strCX, QStringLiteral("C02"));
    EXPECT_EQ(rows(), (QStringList{"C02|700.00", "合计： |1", "合计： |700.00"}));
    // F3 shows the dialog again, modally.
    modals->expect(QStringLiteral("FrmYSSKFX1"), 0);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // Delivered synchronously, so the scripted runner has recorded the dialog by the next line.
    QCoreApplication::sendEvent(w, &f3);
    EXPECT_EQ(modals->shown(), QStringList{QStringLiteral("FrmYSSKFX1")});
    modals->verifyPlanUsed();
    // Ctrl+P does nothing while 打印 is off.
    w->button(QStringLiteral("TB_Print"))->setEnabled(false);
    QKeyEvent ctrlP(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::sendEvent(w, &ctrlP);
    // Still 1, the dialog opened by F3; Ctrl+P added nothing.
    EXPECT_EQ(modals->shown().size(), 1);
    // Cancel with the window open only hides the dialog.
    d->ComdQXClick();
    EXPECT_TRUE(FrmYSSKFX1::openInstance());
    EXPECT_TRUE(claimed());
    // 退出 gives the claim back and unloads the dialog.
    w->ButtonClick(QStringLiteral("TB_Exit"));
    // Both windows are deleted by posted events, so the lookups below would be premature without
    // this.
    flush();
    EXPECT_FALSE(claimed());
    EXPECT_FALSE(FrmYSSKFX1::openInstance());
    EXPECT_FALSE(FrmYSSKFX2::openInstance());
}

// Asks for a customer that does not exist and answers the question both ways, then shows that a
// known name is turned into its code.
TEST_F(RcptAgingWindowsTest, UnknownObjectQuestion)
{
    FrmYSSKFX1* d = dialog();
    // A result window is opened first, so that the answer No has one to close.
    ASSERT_TRUE(d->ComdQRClick());
    ASSERT_TRUE(FrmYSSKFX2::openInstance());
    // The question quotes the name without the surrounding blanks.
    d->TxtItem->setText(QStringLiteral(" 无此客户 "));
    const QString question = QStringLiteral("未找到名称为'无此客户'的'客户'，输入其它条件查询吗？");
    sink().clear();
    sink().expect(question, mb::IdYes);
    // Yes also returns false: nothing is loaded, and both windows stay for another entry.
    EXPECT_FALSE(d->ComdQRClick());
    EXPECT_EQ(sink().shown().at(0).flags, 68);
    EXPECT_TRUE(FrmYSSKFX1::openInstance());
    EXPECT_TRUE(FrmYSSKFX2::openInstance());
    // No closes the result window and the dialog, and the claim goes.
    sink().expect(question, mb::IdNo);
    EXPECT_FALSE(d->ComdQRClick());
    flush();
    EXPECT_FALSE(FrmYSSKFX2::openInstance());
    EXPECT_FALSE(FrmYSSKFX1::openInstance());
    EXPECT_FALSE(claimed());
    // Fails if either planned answer was not used, that is, if the question was not asked twice.
    sink().verifyPlanUsed();
    // A name is a code: 乙公司 takes C02 and selects its entry.
    d = dialog();
    d->TxtItem->setText(QStringLiteral("乙公司"));
    ASSERT_TRUE(d->ComdQRClick());
    // GetItemCode takes the code from an entry made of code and name, such as "C01  甲公司".
    EXPECT_EQ(GetItemCode(FrmYSSKFX2::openInstance()->CombItem->currentText()), QStringLiteral("C02"));
    EXPECT_EQ(rows(), (QStringList{"C02|700.00", "合计： |1", "合计： |700.00"}));
}

// Analyses customers C01 to C02 with departments as detail, then switches detail and shares on and
// off. The switches act on the loaded window, so their order matters.
TEST_F(RcptAgingWindowsTest, DetailLevelRatiosAndTheRangeDropped)
{
    FrmYSSKFX1* d = dialog();
    d->CombItem1->setCurrentIndex(1);  // 部门
    d->ChkRange1->setChecked(true);
    d->ChkRange1Click();
    d->TxtItem->setText(QStringLiteral("C01"));
    d->TxtItem1->setText(QStringLiteral("C02"));
    ASSERT_TRUE(d->ComdQRClick());
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    // The two ends of the range are kept in one string, separated by a blank.
    EXPECT_EQ(w->strCX, QStringLiteral("C01 C02"));
    EXPECT_EQ(w->sheet().text(0, 0), QStringLiteral("部门"));
    EXPECT_EQ(w->sheet().colWidth(2), 0);
    // Column 0 now holds departments, and the customer moves to the 小计 rows. C03 lies outside the
    // range, so the total is 1,000 + 700 = 1,700.
    EXPECT_EQ(rows(), (QStringList{"01|1,000.00", "02|", "小计： C01|1,000.00", "02|700.00", "小计： C02|700.00",
                                   "合计： |3", "合计： |1,700.00"}));
    // 详细: the analysis level, filtered by the item list's entry (the
    // from-code's): the range is gone.
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("C01  甲公司"));
    // The handler flips bMX itself and reloads, so no button state is set beforehand.
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_FALSE(w->bMX);
    EXPECT_EQ(w->strCX, QStringLiteral("C01"));
    EXPECT_EQ(w->sheet().text(0, 0), QStringLiteral("客户"));
    EXPECT_EQ(rows(), (QStringList{"C01|1,000.00", "合计： |2", "合计： |1,000.00"}));
    // Going back to the detail does not bring the range back: C01 remains the filter.
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_TRUE(w->bMX);
    EXPECT_EQ(w->sheet().text(0, 1), QStringLiteral("部门"));
    EXPECT_EQ(rows(), (QStringList{"01|1,000.00", "02|", "小计： C01|1,000.00", "合计： |2", "合计： |1,000.00"}));
    // "全部" in the list: every customer.
    w->CombItem->setCurrentIndex(0);
    w->CombItemClick();
    // C01 takes two detail rows and a subtotal, C02 and C03 one of each, and two total rows
    // follow: 3 + 2 + 2 + 2 = 9.
    EXPECT_EQ(rows().size(), 9);
    // 比率 hides the shares and widens the amounts; again, both 1000.
    LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.colWidth(5), 800);
    w->ButtonClick(QStringLiteral("TB_BL"));
    // From column 4 on, even columns hold amounts and odd ones shares; the test takes samples of
    // both.
    for (int c : {5, 7, 13}) EXPECT_EQ(s.colWidth(c), 0) << c;
    for (int c : {4, 6, 12}) EXPECT_EQ(s.colWidth(c), 2000) << c;
    w->ButtonClick(QStringLiteral("TB_BL"));
    for (int c : {4, 5, 12, 13}) EXPECT_EQ(s.colWidth(c), 1000) << c;
    // The column query hides the amounts only while column 4 is at 0.
    bool shown = true;
    // The answer comes back through the second argument, which keeps its value here because column
    // 4 still has a width.
    w->ColumnQuery(6, shown);
    EXPECT_TRUE(shown);
    s.setColWidth(4, 0);
    w->ColumnQuery(6, shown);
    EXPECT_FALSE(shown);
}

// The detail list is left on its default, which is the analysis object itself. 详细 then has no
// other level to switch to, so the flag and the rows stay the same.
TEST_F(RcptAgingWindowsTest, DetailEqualToTheObjectChangesNothing)
{
    ASSERT_TRUE(dialog()->ComdQRClick());
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    const QStringList before = rows();
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_TRUE(w->bMX);
    EXPECT_EQ(rows(), before);
}

// Goes through the month and document layouts with one dialog and one window; each new
// confirmation reloads the window already open.
TEST_F(RcptAgingWindowsTest, MonthAndDocumentLayouts)
{
    FrmYSSKFX1* d = dialog();
    choose(d->OptQJ2);
    d->UpDown1->setValue(0);
    ASSERT_TRUE(d->ComdQRClick());
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    // A count of 0 still gives one period, 2026年3月以前, and so 6 + 2 * 1 = 8 columns.
    EXPECT_EQ(w->iCols, 1);
    EXPECT_EQ(w->sheet().cols(), 8);
    EXPECT_EQ(w->sheet().text(0, 6), QStringLiteral("2026年3月以前"));
    EXPECT_EQ(w->sheet().text(2, 6), QStringLiteral("900.00"));
    d->UpDown1->setValue(2);
    ASSERT_TRUE(d->ComdQRClick());
    // With a count of 2 the pairs at columns 6, 8 and 10 go back month by month from March, and
    // the last one gathers January and earlier.
    EXPECT_EQ(w->sheet().text(0, 10), QStringLiteral("2026年1月以前"));
    picture(*w, QStringLiteral("rcptaging_month_ar.png"), QSize(1200, 330));

    choose(d->OptQJ3);
    ASSERT_TRUE(d->ComdQRClick());
    // The layout chosen in the dialog is carried over to the window's own list.
    EXPECT_EQ(w->CombOut->currentText(), QStringLiteral("单据"));
    LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.cols(), 7);
    EXPECT_EQ(s.text(1, 3), QStringLiteral("类型"));
    EXPECT_EQ(s.text(3, 4), QStringLiteral("R1"));
    picture(*w, QStringLiteral("rcptaging_document_ar.png"), QSize(1000, 420));
    // 单据 only on a document row; 详细 and 比率 change nothing here.
    QAction* open = w->button(QStringLiteral("TB_Detail"));
    // Moving the current row updates the button. Row 2 is not a document row; row 7 is, and its
    // number in column 4 is printed if the check fails.
    s.setRow(2);
    EXPECT_FALSE(open->isEnabled());
    s.setRow(7);
    EXPECT_TRUE(open->isEnabled()) << s.text(7, 4).toStdString();
    // Remembered before the two switches, so the comparison does not depend on a fixed width.
    const int width = s.colWidth(5);
    w->ButtonClick(QStringLiteral("TB_BL"));
    w->ButtonClick(QStringLiteral("TB_XX"));
    EXPECT_EQ(s.colWidth(5), width);
    EXPECT_TRUE(w->bMX);
    // 输出 without data rows does nothing.
    d->Txtstart->setText(QStringLiteral("2020-01-01"));
    d->TxtEnd->setText(QStringLiteral("2020-01-31"));
    // The reload takes its dates from the hidden dialog. Nothing in the book falls in January
    // 2020, so the grid has no data rows.
    w->CombItemClick();
    EXPECT_EQ(w->dataRows(), 0);
    sink().clear();
    w->ButtonClick(QStringLiteral("TB_Out"));
    EXPECT_TRUE(sink().prompts().isEmpty());
    // Neither a message nor a window may appear when there is nothing to put out.
    EXPECT_TRUE(modals->shown().isEmpty());
}

TEST_F(RcptAgingWindowsTest, WithoutIntervals)
{
    // Deleted before the dialog exists, because the warning is given while it is being set up.
    db().exec(QStringLiteral("DELETE FROM Ap_BillAge"));
    sink().clear();
    FrmYSSKFX1* d = FrmYSSKFX1::instance();
    EXPECT_EQ(sink().prompts(), QStringList{kNoBillAgeText});
    EXPECT_EQ(sink().shown().at(0).flags, 48);
    EXPECT_FALSE(d->ComdQR->isEnabled());
    EXPECT_EQ(d->grdQJ->rowCount(), 0);
    // Cancel without a window: the dialog goes and nothing stays claimed.
    d->ComdQXClick();
    flush();
    EXPECT_FALSE(FrmYSSKFX1::openInstance());
    EXPECT_FALSE(claimed());
}

// Builds a small payables book of one payment and checks its division between the advance and the
// interval.
TEST_F(RcptAgingWindowsTest, PayablesSide)
{
    // Intervals are stored per side. With one for AP, the grid's last pair is columns 8 and 9.
    db().insertRow("Ap_BillAge", {{"cFlag", "AP"}, {"cNum", "01"}, {"iCount", 30}, {"cDays", "1-30天"}});
    db().insertRow("Ap_CloseBill", {{"iID", 21}, {"cFlag", "AP"}, {"cVouchType", "49"}, {"cVouchID", "F1"},
                                    {"cDwCode", "V001"}, {"dVouchDate", "2026-03-10"}, {"cexch_name", "人民币"}});
    db().insertRow("Ap_CloseBills", {{"ID", 21}, {"iID", 21}, {"cCusVen", "V001"}});
    // The first row books the whole 500 as an advance on F1 itself. The other two move 300 of it
    // to P1, which leaves 500 - 300 = 200 in advance.
    for (auto [co, id, amount] : {std::tuple{"49", "F1", 500.0}, {"01", "P1", 300.0}, {"49", "F1", -300.0}})
        db().insertRow("Ap_Detail", {{"cFlag", "AP"}, {"cDwCode", "V001"}, {"iPeriod", 3}, {"dVouchDate", "2026-02-20"},
                                     {"dRegDate", "2026-03-12"}, {"cVouchType", "49"}, {"cVouchID", "F1"},
                                     {"cCoVouchType", co}, {"cCoVouchID", id}, {"iDAmount", agingYuan(amount)},
                                     {"iCAmount", agingYuan(0)}, {"iDAmount_f", agingYuan(amount)},
                                     {"iCAmount_f", agingYuan(0)}, {"cExch_Name", "人民币"}, {"cProcStyle", "49"},
                                     {"iFlag", 0}, {"iClosesID", 21}, {"cAccountPDate", "2026-02-28"}});
    // Switches the session to the payables side before the dialog takes its captions from it.
    loginSupervisor(QStringLiteral("AP"));
    FrmYSSKFX1* d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("付款账龄分析"));
    EXPECT_EQ(d->property("HelpContextID").toLongLong(), 350009006);
    EXPECT_EQ(d->OptTJ2->text(), QStringLiteral("供应商"));
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    FrmYSSKFX2* w = FrmYSSKFX2::openInstance();
    EXPECT_TRUE(claimed("AP"));
    EXPECT_EQ(w->sheet().text(0, 4), QStringLiteral("预付款"));
    EXPECT_EQ(w->sheet().text(1, 0), QStringLiteral("编  号"));
    // 300 settled 10 days after its due date, 200 left in advance.
    EXPECT_EQ(w->sheet().rowCells(2).mid(3, 7).join(u'|'), QStringLiteral("500.00|200.00|40.00|||300.00|60.00"));
    picture(*w, QStringLiteral("rcptaging_interval_ap.png"), QSize(1100, 260));
    w->close();
    flush();
    EXPECT_FALSE(claimed("AP"));
    // Closing the windows does not remove the dialog's registration.
    EXPECT_TRUE(g.gWindows->has(QStringLiteral("FrmYSSKFX1")));
}

}  // namespace
}  // namespace arap::test
