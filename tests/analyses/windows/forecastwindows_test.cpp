// The forecast windows on the demo company with the book of
// ForecastFixture.h in place of its own: the condition dialog's steps,
// checks and claim, the result window's rows, subtotals, output formats,
// toggles, a failing load and closing.
#include "analyses/ForecastFixture.h"
#include "analyses/windows/ForecastWindows.h"
#include "analyses/windows/frmSkyc.h"
#include "analyses/windows/FrmYsSkYc2.h"
#include "platform/db/Db.h"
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
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QValidator>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

// Drives the forecast condition dialog and its result window by setting widgets and calling their
// click handlers directly, then reads back prompts, claims, the condition and the grid. SetUp
// swaps the demo company's documents and master data for the fixture book, so the expected amounts
// are fixed. A test normally prepares the dialog with dialog(), confirms it with ComdQRClick and
// reaches the result through FrmYsSkYc2::openInstance(). The helpers rows() and widths() go the
// same way and therefore need an open result window. Both windows are reached through static
// accessors and not owned by the fixture, so TearDown has to close them before the session ends.
class ForecastWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        // The scripted runner takes the place of a modal loop, which would block the test. The
        // fixture keeps its own pointer to it, so a test can plan answers and read what was shown.
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterForecastWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AR"));
        // The demo rows have to go before the book is filled in; any that stayed would add to the
        // sums and lengthen the object lists the tests compare exactly.
        for (const char* t : {"Ap_Detail", "SaleBillVouchs", "SaleBillVouch", "Ap_Vouch", "Ap_CloseBill", "Customer",
                              "CustomerClass", "Vendor", "Department", "Person", "Inventory", "InventoryClass", "dispatchlists",
                              "dispatchlist", "arap_GoodsIns", "arap_GoodsIn"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        fillForecastBook(db());
        // Departments of two grades for the levels.
        db().exec(QStringLiteral("UPDATE Department SET iDepGrade = 1"));
        // Inserted after the update above, which would otherwise set this row to grade 1 as well.
        // Its four-character code is what makes the second level read 第二级[4位].
        db().insertRow("Department", {{"cDepCode", "0101"}, {"cDepName", "销售一部"}, {"iDepGrade", 2}});
    }

    void TearDown() override
    {
        // The result window goes first, since closing it can unload the dialog too. The dialog is
        // looked up afresh on the next line for that reason, and a null there means it is already
        // gone.
        if (FrmYsSkYc2* w = FrmYsSkYc2::openInstance()) w->close();
        if (frmSkyc* d = frmSkyc::openInstance()) UnloadForm(d);
        // No event loop runs between tests, so objects passed to deleteLater would stay alive.
        // Delivering the pending deletions here destroys the widgets while the session behind them
        // still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // The dialog over the book's period, overdue debts left out.
    frmSkyc* dialog()
    {
        // Sets the dates, the overdue option and the period kind, nothing else. A test that calls
        // this again on a dialog still open must reset other boxes itself.
        frmSkyc* d = frmSkyc::instance();
        d->txtDate1->setText(QStringLiteral("2026-05-06"));
        d->txtDate2->setText(QStringLiteral("2026-12-31"));
        d->chkPast->setChecked(false);
        // setChecked does not emit clicked, so the handler is called by hand to bring the days box
        // into line with the option.
        d->chkPastClick();
        d->cboQueryType->setCurrentText(QStringLiteral("按月"));
        return d;
    }
    static void choose(QComboBox* list, const QString& text, const std::function<void()>& click)
    {
        // A list that cannot be edited ignores a text it does not contain, and the handler would
        // then run on the old entry. The texts passed must match an item exactly.
        list->setCurrentText(text);
        click();
    }

    // Columns 0, 1, 4 (while shown), 15 and 18 of each result row.
    static QStringList rows()
    {
        QStringList out;
        const LedgerSheet& s = FrmYsSkYc2::openInstance()->sheet();
        // Rows 0 and 1 carry the two heading lines, so data starts at row 2. Subtotals and the
        // closing 合计 row are included.
        for (int r = 2; r < s.rows(); ++r) {
            const QStringList c = s.rowCells(r);
            // value() gives an empty string for a missing cell, so a short row is harmless. With
            // column 4 hidden, K01 reads "K01|甲商行||200.00|600.00", the empty third part marking
            // the hidden column.
            out << QStringList{c.value(0), c.value(1), s.colWidth(4) ? c.value(4) : QString(), c.value(15), c.value(18)}.join(u'|');
        }
        return out;
    }
    static QList<int> widths(int from, int to)
    {
        // Both ends are included: widths(24, 38) returns 15 numbers.
        QList<int> out;
        const LedgerSheet& s = FrmYsSkYc2::openInstance()->sheet();
        for (int c = from; c <= to; ++c) out << s.colWidth(c);
        return out;
    }
    static QStringList items(const QComboBox* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
        return out;
    }
    // A claim is listed as the side followed by the function number, for example AR060305.
    bool claimed(const char* side = "AR") { return claimsHeld().contains(QLatin1String(side) + QStringLiteral("060305")); }

    static void picture(QWidget& w, const QString& name, QSize size)
    {
        // The folder comes from the environment or falls back to one under the temporary
        // directory, and is created when absent.
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        w.resize(size);
        const QImage img = w.grab().toImage();
        // A fatal assertion returns from this helper alone, so the calling test carries on after a
        // failed picture. It is also why the helper must return void.
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(dir).filePath(name), "PNG"));
    }

    // Shared with g.modalRunner, so it survives when a test resets the runner.
    std::shared_ptr<ScriptedModal> modals;
};

// Takes the dialog from instance() and not from dialog(), which would overwrite the defaults
// checked first. The later blocks build on the state left by the earlier ones.
TEST_F(ForecastWindowsTest, DialogDefaultsLevelsAndAvailability)
{
    frmSkyc* d = frmSkyc::instance();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("收款预测"));
    EXPECT_EQ(d->cboFL->count(), 10);
    EXPECT_EQ(d->cboFL->currentText(), QStringLiteral("客户"));
    EXPECT_EQ(d->cboExch->currentText(), QStringLiteral("所有币种"));
    EXPECT_EQ(d->txtDate1->text(), QStringLiteral("2025-03-15"));
    EXPECT_EQ(d->txtDate2->text(), QStringLiteral("2025-03-31"));
    EXPECT_EQ(items(d->cboSort), (QStringList{"客户编号", "客户收款总计"}));
    EXPECT_EQ(items(d->cboQueryType), (QStringList{"", "按周", "按月"}));
    EXPECT_TRUE(d->Optshx->isChecked());
    EXPECT_TRUE(d->txtNum->isEnabled());
    EXPECT_TRUE(d->txtDays->isEnabled());
    EXPECT_FALSE(d->txtMX1->isEnabled());  // detail equals the object
    EXPECT_FALSE(d->txtFL2->isEnabled());
    EXPECT_FALSE(d->chkIncludeZangu->isChecked());

    // Levels: the class kinds list theirs by grade and code length.
    struct Case {
        const char* object;
        // The texts expected in both level lists, starting with the blank entry. A list of one
        // entry therefore means the object has no levels.
        QStringList levels;
    };
    const Case cases[] = {
        {"客户分类", {"", "第一级[2位]", "第二级[4位]"}},
        {"部门", {"", "第一级[2位]", "第二级[4位]"}},
        {"客户", {""}},
        {"存货", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        choose(d->cboFL, QString::fromUtf8(c.object), [d] { d->cboFLClick(); });
        EXPECT_EQ(items(d->cboLevel1), c.levels);
        EXPECT_EQ(items(d->cboLevel2), c.levels);
        // 客户分类 has three entries and opens the list; 客户 has just the blank one and closes it.
        EXPECT_EQ(d->cboLevel1->isEnabled(), c.levels.size() > 1);
        EXPECT_EQ(d->cboSort->itemText(1), QString::fromUtf8(c.object) + QStringLiteral("收款总计"));
    }
    // Level 2 above level 1 moves level 1; unequal levels disable the
    // count, empty it and put the sort back on the code, ascending.
    choose(d->cboFL, QStringLiteral("部门"), [d] { d->cboFLClick(); });
    // The detail object has to match the forecast object here. A different one switches the count
    // off by itself and would hide the effect of the levels.
    choose(d->cboMX, QStringLiteral("部门"), [d] { d->cboMXClick(); });
    d->cboLevel1->setCurrentIndex(2);
    // Level 2 may not lie above level 1 in the hierarchy. Index 2 in level 1 takes level 2 to 2,
    // and index 1 in level 2 then brings level 1 back to 1.
    d->cboLevelClick(1);
    EXPECT_EQ(d->cboLevel2->currentIndex(), 2);
    d->cboLevel2->setCurrentIndex(1);
    d->cboLevelClick(2);
    EXPECT_EQ(d->cboLevel1->currentIndex(), 1);
    EXPECT_TRUE(d->txtNum->isEnabled());
    // The spinner writes its value into the box, which gives the count something to lose when the
    // levels differ.
    d->UpDown2->setValue(7);
    EXPECT_EQ(d->txtNum->text(), QStringLiteral("7"));
    d->cboSort->setCurrentIndex(1);
    // Sorting on the total selects OptJx. Without this step the return to the code and to Optshx
    // below would prove nothing.
    d->cboSortClick();
    EXPECT_TRUE(d->OptJx->isChecked());
    // The levels are now 1 and 2, no longer equal.
    d->cboLevel2->setCurrentIndex(2);
    d->cboLevelClick(2);
    EXPECT_FALSE(d->txtNum->isEnabled());
    EXPECT_EQ(d->txtNum->text(), QString());
    EXPECT_EQ(d->cboSort->currentIndex(), 0);
    EXPECT_TRUE(d->Optshx->isChecked());
    // A detail object other than the forecast object: detail range on,
    // count off; back to the same: the detail box empties and closes.
    choose(d->cboFL, QStringLiteral("客户"), [d] { d->cboFLClick(); });
    choose(d->cboMX, QStringLiteral("部门"), [d] { d->cboMXClick(); });
    EXPECT_TRUE(d->txtMX1->isEnabled());
    EXPECT_FALSE(d->txtNum->isEnabled());
    // Both detail boxes and the range option are filled in first, so that going back to the same
    // object has something to clear.
    d->txtMX1->setText(QStringLiteral("01"));
    d->chkRange2->setChecked(true);
    d->chkRangeClick(2);
    EXPECT_TRUE(d->txtMX2->isEnabled());
    d->txtMX2->setText(QStringLiteral("02"));
    choose(d->cboMX, QStringLiteral("客户"), [d] { d->cboMXClick(); });
    EXPECT_FALSE(d->txtMX1->isEnabled());
    EXPECT_EQ(d->txtMX1->text(), QString());
    EXPECT_FALSE(d->chkRange2->isChecked());
    EXPECT_EQ(d->txtMX2->text(), QString());
    EXPECT_TRUE(d->txtNum->isEnabled());
}

// Covers the rules that apply while the user is still typing or ticking, before any confirmation.
// Each change is followed by the handler the user's action would have run.
TEST_F(ForecastWindowsTest, DialogBoxesKindsAndSpinners)
{
    frmSkyc* d = frmSkyc::instance();
    // The three kinds are never all clear; clearing 货款 takes the goods
    // not invoiced with it.
    d->chkIncludeZangu->setChecked(true);
    // With 货款 still ticked, these two can be cleared without a prompt.
    d->chkYsk->setChecked(false);
    d->kindClick(d->chkYsk);
    d->chkPre->setChecked(false);
    d->kindClick(d->chkPre);
    EXPECT_TRUE(sink().prompts().isEmpty());
    d->chkHk->setChecked(false);
    // This clears the last kind. The handler asks for one and ticks 货款 again, so the goods not
    // invoiced keep their tick as well.
    d->kindClick(d->chkHk);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("款项构成中至少应选择一项")});
    EXPECT_EQ(sink().shown().front().flags, 64);
    EXPECT_TRUE(d->chkHk->isChecked());
    EXPECT_TRUE(d->chkIncludeZangu->isChecked());
    // Another kind is ticked first, so that clearing 货款 is accepted this time and its effect on
    // the dependent box shows.
    d->chkYsk->setChecked(true);
    d->kindClick(d->chkYsk);
    d->chkHk->setChecked(false);
    d->kindClick(d->chkHk);
    EXPECT_FALSE(d->chkIncludeZangu->isChecked());
    EXPECT_FALSE(d->chkIncludeZangu->isEnabled());
    // Only the upper bounds are enforced; an empty box is 0.
    sink().clear();
    struct Case {
        QLineEdit* box;
        const char* text;
        bool taken;
        int spinner;
        const char* message;
    };
    // The order of the cases matters: a refused text leaves the spinner at the last accepted
    // value. 10001 therefore expects the 10000 of the case before it, and 10000 days expects 9999.
    const Case cases[] = {
        {d->txtNum, "10000", true, 10000, ""},
        {d->txtNum, "10001", false, 10000, "对象个数范围为[1-10000]，请重新输入。"},
        {d->txtNum, "", true, 0, ""},
        {d->txtDays, "9999", true, 9999, ""},
        {d->txtDays, "10000", false, 9999, "过期天数范围为[1-9999]，请重新输入。"},
        {d->txtDays, "0", true, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box->objectName().toStdString()) + " " + c.text);
        sink().clear();
        // setText bypasses the validator, so an excessive number really gets into the box and the
        // focus handler has to decide.
        c.box->setText(QLatin1String(c.text));
        const bool taken = c.box == d->txtNum ? d->txtNumLostFocus() : d->txtDaysLostFocus();
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ((c.box == d->txtNum ? d->UpDown2 : d->UpDown1)->value(), c.spinner);
        // Without prompts the join is an empty string, which matches the empty message of the
        // accepted cases.
        EXPECT_EQ(sink().prompts().join(u'|'), QString::fromUtf8(c.message));
    }
    // Clearing 包含过期欠款 empties and closes the days.
    d->txtDays->setText(QStringLiteral("12"));
    d->txtDaysLostFocus();
    d->chkPast->setChecked(false);
    d->chkPastClick();
    EXPECT_EQ(d->txtDays->text(), QString());
    EXPECT_FALSE(d->txtDays->isEnabled());
    // Range boxes refuse quotes and wildcards; the count refuses a sign.
    const std::pair<const char*, bool> typed[] = {{"K01", true}, {"甲 商行", true}, {"K'", false}, {"K\"", false},
                                                  {"K*", false}, {"K#", false},     {"K|", false}, {"K%", false}};
    for (const auto& [text, taken] : typed) {
        QString t = QString::fromUtf8(text);
        int pos = 0;
        // validate() may change its arguments and takes them by reference, hence the local copies
        // of text and position. A blank inside a name, as in "甲 商行", must pass.
        EXPECT_EQ(d->txtFL1->validator()->validate(t, pos) == QValidator::Acceptable, taken) << text;
    }
    QString minus = QStringLiteral("-5");
    int pos = 0;
    // A validator may call a lone sign or a negative number intermediate or invalid; either answer
    // passes here.
    EXPECT_NE(d->txtNum->validator()->validate(minus, pos), QValidator::Acceptable);
    EXPECT_EQ(d->txtFL1->maxLength(), 100);
    EXPECT_EQ(d->txtDate1->maxLength(), 10);
}

// Each case breaks one input and leaves the others valid, so exactly one message can be expected.
// A refusal must leave no result window, no claim and a usable confirm button.
TEST_F(ForecastWindowsTest, ConfirmationChecks)
{
    struct Case {
        const char* name;
        const char *fl1, *date1, *date2;
        const char* message;
        const char* focus;
    };
    const Case cases[] = {
        {"unknown object", "K99", "2026-05-06", "2026-12-31", "客户[K99]不存在，请重新输入。", "txtFL1"},
        {"no start", "", "", "2026-12-31", "请输入预测起始日期。", "txtDate1"},
        {"bad start", "", "2026-02-30", "2026-12-31", "日期非法，请重新输入。", "txtDate1"},
        {"no end", "", "2026-05-06", "", "请输入预测终止日期。", "txtDate2"},
        {"end before start", "", "2026-05-06", "2026-05-05", "终止日期不应小于起始日期。", "txtDate2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the valid dates back before the case overrides them, because a refused dialog stays
        // open between cases.
        frmSkyc* d = dialog();
        d->txtFL1->setText(QString::fromUtf8(c.fl1));
        d->txtDate1->setText(QLatin1String(c.date1));
        d->txtDate2->setText(QLatin1String(c.date2));
        // Cleared just before confirming, so the count of one prompt below belongs to this
        // confirmation.
        sink().clear();
        EXPECT_FALSE(d->ComdQRClick());
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.message)});
        ASSERT_EQ(sink().shown().size(), 1u);
        EXPECT_EQ(sink().shown().front().flags, 64);
        EXPECT_TRUE(d->ComdQR->isEnabled());
        EXPECT_FALSE(FrmYsSkYc2::openInstance());
        EXPECT_FALSE(claimed());
    }
    // A detail box is checked with the detail object's name.
    frmSkyc* d = dialog();
    choose(d->cboMX, QStringLiteral("部门"), [d] { d->cboMXClick(); });
    // The message names the object chosen in the detail list, here 部门, and not the forecast object
    // 客户.
    d->txtMX1->setText(QStringLiteral("99"));
    sink().clear();
    EXPECT_FALSE(d->ComdQRClick());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("部门[99]不存在，请重新输入。")});
    // A count above 10000 stops before anything else.
    d->txtMX1->clear();
    d->txtNum->setText(QStringLiteral("20000"));
    sink().clear();
    EXPECT_FALSE(d->ComdQRClick());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("对象个数范围为[1-10000]，请重新输入。")});
}

// Follows one result window from the first load to 退出. The steps share its state: the customer
// filter is applied while 展开 is still pressed, and the exit checks rely on the dialog confirmed at
// the start.
TEST_F(ForecastWindowsTest, MonthlyRowsFormatsTogglesAndClosing)
{
    frmSkyc* d = dialog();
    // Slashes and missing zeros are accepted: 2026/5/6 becomes 6 May 2026 in the condition and
    // 2026-05-06 in the heading.
    d->txtDate1->setText(QStringLiteral("2026/5/6"));
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(d->isHidden());
    EXPECT_TRUE(claimed());
    const ForecastCondition& c = w->condition;
    EXPECT_EQ(c.dYcDate1, QDate(2026, 5, 6));
    // 所有币种 is passed on as an empty currency name and an empty count as 0, with which all three
    // customers are listed.
    EXPECT_EQ(c.cExchName, QString());
    EXPECT_EQ(c.iNum, 0);
    EXPECT_FALSE(c.bCXFW);
    EXPECT_EQ(w->LblItem->text(), QStringLiteral("客户"));
    EXPECT_EQ(w->txtexch->text(), QStringLiteral("所有币种"));
    EXPECT_EQ(w->txtjzrq->text(), QStringLiteral("2026-05-06至2026-12-31"));
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(items(w->CombOut), (QStringList{"金额式", "数量金额式"}));
    // The last row adds up the customers: 200 + 700 + 10 = 910 and 600 + 700 + 10 = 1,310.
    const QStringList expected{"K01|甲商行||200.00|600.00", "K02|乙商行||700.00|700.00", "K03|丙商行||10.00|10.00",
                               "合计|||910.00|1,310.00"};
    EXPECT_EQ(rows(), expected);
    const LedgerSheet& s = w->sheet();
    // Five periods of three columns each start at column 24, so the last group begins at 24 + 4 *
    // 3 = 36 and the grid ends at column 38.
    EXPECT_EQ(s.cols(), 39);
    EXPECT_EQ(s.text(0, 24), QStringLiteral("第一月"));
    EXPECT_EQ(s.text(0, 36), QStringLiteral("第五月以后"));
    EXPECT_EQ(s.text(1, 25), QStringLiteral("应收款"));
    EXPECT_EQ(s.text(0, 13), QStringLiteral("收款总计"));
    EXPECT_EQ(s.text(2, 24), QStringLiteral("100.00"));  // K01 goods due in the first month
    EXPECT_EQ(s.text(2, 27), QStringLiteral("200.00"));
    EXPECT_EQ(s.text(2, 30), QString());  // zero shows blank
    // 金额式: local columns only; the abbreviation of 客户 shown.
    EXPECT_EQ(widths(9, 15), (QList<int>{0, 0, 0, 0, 0, 0, 1600}));
    EXPECT_EQ(widths(21, 24), (QList<int>{1600, 0, 1600, 1200}));
    EXPECT_EQ(s.colWidth(2), 1200);
    EXPECT_EQ(s.colWidth(4), 0);
    // TB_Detail is pointless when the objects agree; TB_Vouch waits for 展开.
    EXPECT_FALSE(w->button("TB_Detail")->isVisible());
    EXPECT_TRUE(w->button("TB_Open")->isVisible());
    EXPECT_FALSE(w->button("TB_Vouch")->isVisible());
    picture(*w, QStringLiteral("forecast_result_ar_month.png"), QSize(1400, 320));

    // Another format keeps the rows and shows the quantities.
    w->CombOut->setCurrentText(QStringLiteral("数量金额式"));
    w->CombOutClick();
    EXPECT_EQ(rows(), expected);
    EXPECT_EQ(widths(10, 13), (QList<int>{0, 0, 0, 1600}));  // document columns stay hidden
    EXPECT_EQ(s.colWidth(16), 1600);

    // 展开: one row per document, period columns hidden, each object ends
    // with its 小计 (column 4 hidden) and the total sums only documents.
    w->button("TB_Open")->setChecked(true);
    w->ButtonClick("TB_Open");
    EXPECT_TRUE(w->button("TB_Vouch")->isVisible());
    EXPECT_EQ(widths(24, 38), QList<int>(15, 0));
    EXPECT_EQ(s.colWidth(6), 1500);
    // 小计 stands in the name column and 合计 in the code column, hence the two ways of matching. The
    // document rows between them are left out, and the remaining figures must equal those of the
    // closed form.
    QStringList subtotals;
    for (const QString& r : rows())
        if (r.contains(QStringLiteral("小计")) || r.startsWith(QStringLiteral("合计"))) subtotals << r;
    EXPECT_EQ(subtotals, (QStringList{"K01|小计||200.00|600.00", "K02|小计||700.00|700.00", "K03|小计||10.00|10.00",
                                      "合计|||910.00|1,310.00"}));
    EXPECT_EQ(s.text(2, 7).isEmpty(), false);  // a document number

    // One customer from the item list.
    w->CombItem->setCurrentIndex(w->CombItem->findText(QStringLiteral("K02"), Qt::MatchStartsWith));
    w->CombItemClick();
    EXPECT_EQ(w->condition.FLCode1, QStringLiteral("K02"));
    EXPECT_EQ(rows().last(), QStringLiteral("合计|||700.00|700.00"));

    // F3 shows the dialog again; 退出 gives the claim back and unloads it.
    modals->expect(QStringLiteral("frmSkyc"), 0);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    // sendEvent delivers at once and does not take ownership, so an event on the stack is fine
    // here.
    QCoreApplication::sendEvent(w, &f3);
    EXPECT_EQ(modals->shown(), QStringList{QStringLiteral("frmSkyc")});
    modals->verifyPlanUsed();
    ASSERT_EQ(frmSkyc::openInstance(), d);
    w->ButtonClick("TB_Exit");
    // The instances disappear once the pending deletions are delivered; checking before that could
    // still find them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimed());
    EXPECT_FALSE(frmSkyc::openInstance());
    EXPECT_FALSE(FrmYsSkYc2::openInstance());
}

// Checks that the chosen currency selects the rows and adds formats, then confirms the same dialog
// again without a period kind.
TEST_F(ForecastWindowsTest, WeeksForeignCurrencyAndHiddenPeriods)
{
    frmSkyc* d = dialog();
    d->cboQueryType->setCurrentText(QStringLiteral("按周"));
    d->cboExch->setCurrentText(QStringLiteral("美元"));
    // An unknown currency would leave the list on its old entry and make the rest of the test
    // meaningless, so it stops here.
    ASSERT_EQ(d->cboExch->currentText(), QStringLiteral("美元"));
    ASSERT_TRUE(d->ComdQRClick());
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    EXPECT_EQ(w->condition.cExchName, QStringLiteral("美元"));
    // The two formats with foreign amounts appear because a currency was chosen; with 所有币种 there
    // were two formats in the list.
    EXPECT_EQ(items(w->CombOut), (QStringList{"金额式", "外币金额式", "数量金额式", "数量外币式"}));
    const LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.text(0, 24), QStringLiteral("第一周"));
    EXPECT_EQ(s.text(0, 36), QStringLiteral("第五周以后"));
    // K03's document-currency balance is 0 while its local one is not.
    EXPECT_EQ(rows(), (QStringList{"K02|乙商行||700.00|700.00", "K03|丙商行||10.00|10.00", "合计|||710.00|710.00"}));
    w->CombOut->setCurrentText(QStringLiteral("外币金额式"));
    w->CombOutClick();
    // The document amount stays hidden outside document mode.
    EXPECT_EQ(widths(11, 15), (QList<int>{0, 0, 0, 1600, 1600}));
    // Row 2 is K02, with 100 in the document currency against 700 in local money. Row 3 is K03,
    // whose zero shows blank.
    EXPECT_EQ(s.text(2, 14), QStringLiteral("100.00"));
    EXPECT_EQ(s.text(3, 14), QString());
    picture(*w, QStringLiteral("forecast_result_ar_week.png"), QSize(1400, 260));
    // No query type: no period columns.
    d->cboQueryType->setCurrentIndex(0);
    d->cboExch->setCurrentIndex(0);
    ASSERT_TRUE(d->ComdQRClick());
    EXPECT_EQ(widths(24, 38), QList<int>(15, 0));
    // Three customers and the total, since the currency is back to 所有币种.
    EXPECT_EQ(rows().size(), 4);
}

// Forecasts by customer class over two unequal levels, with the customers as detail.
TEST_F(ForecastWindowsTest, ClassFormIndentsAndSubtotals)
{
    frmSkyc* d = dialog();
    choose(d->cboFL, QStringLiteral("客户分类"), [d] { d->cboFLClick(); });
    d->cboLevel1->setCurrentIndex(1);
    d->cboLevelClick(1);
    d->cboLevel2->setCurrentIndex(2);
    d->cboLevelClick(2);
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    EXPECT_EQ(w->condition.iLvl1, 1);
    EXPECT_EQ(w->condition.iLvl2, 2);
    // 详细 pressed: the customers appear in column 4; grade-2 classes are
    // indented by two blanks, the grade-1 class is shown but not summed.
    EXPECT_TRUE(w->button("TB_Detail")->isVisible());
    EXPECT_TRUE(w->button("TB_Detail")->isChecked());
    const QStringList r = rows();
    EXPECT_TRUE(r.contains(QStringLiteral("0101|  一类甲|甲商行|200.00|600.00"))) << r.join(u'\n').toStdString();
    EXPECT_TRUE(r.contains(QStringLiteral("0101|  小计||200.00|600.00"))) << r.join(u'\n').toStdString();
    // The same total as in the forecast by customer. Had the grade-1 class been added to its own
    // subclasses, it would be larger.
    EXPECT_EQ(r.last(), QStringLiteral("合计|||910.00|1,310.00"));
    // 详细 released: one row per class, no detail column.
    w->button("TB_Detail")->setChecked(false);
    w->ButtonClick("TB_Detail");
    EXPECT_EQ(w->sheet().colWidth(4), 0);
    EXPECT_FALSE(rows().join(u'\n').contains(QStringLiteral("小计")));
}

TEST_F(ForecastWindowsTest, AFailingLoadShowsItsDescriptionAndFreesTheToolBar)
{
    frmSkyc* d = dialog();
    // A first load succeeds, so the window holds rows that the failed load must not leave behind.
    ASSERT_TRUE(d->ComdQRClick());
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    // The ledger gone: the statement fails.
    db().exec(QStringLiteral("ALTER TABLE Ap_Detail RENAME TO Ap_Detail_gone"));
    sink().clear();
    // Runs the load again directly with the condition kept in the window.
    w->LoadData();
    ASSERT_EQ(sink().prompts().size(), 1) << sink().prompts().join(u';').toStdString();
    // The text in the brackets comes from the failed statement, so just the fixed beginning is
    // compared.
    EXPECT_TRUE(sink().prompts().front().startsWith(QStringLiteral("收款预测出现异常，原因为[")));
    EXPECT_TRUE(w->Toolbar1->isEnabled());
    EXPECT_EQ(w->dataRows(), 0);
}

// The dialog's own modal loop deletes a delete-on-close dialog when it
// returns; confirmed, this one lives on, hidden, with its choice.
TEST_F(ForecastWindowsTest, TheDialogOutlivesARealModalLoop)
{
    // Without a runner ShowDialog enters a real modal loop; the fixture's own pointer keeps the
    // scripted one alive.
    g.modalRunner.reset();
    // The guarded pointer turns null if the dialog is deleted, so the check after the loop reports
    // a failure and does not touch freed memory.
    QPointer<frmSkyc> d = dialog();
    d->txtDate1->setText(QStringLiteral("2026-05-07"));
    // Queued before the loop starts and run inside it, since ShowDialog does not return until the
    // dialog is done. The confirmation has to succeed, as nothing else in this test ends the loop.
    QTimer::singleShot(0, d, [d] { d->ComdQRClick(); });
    frmSkyc::ShowDialog();
    // Gives a scheduled deletion its chance to happen before the pointer is tested.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(d);
    EXPECT_EQ(frmSkyc::openInstance(), d.data());
    EXPECT_EQ(d->txtDate1->text(), QStringLiteral("2026-05-07"));
    ASSERT_TRUE(FrmYsSkYc2::openInstance());
    EXPECT_EQ(FrmYsSkYc2::openInstance()->condition.dYcDate1, QDate(2026, 5, 7));
}

// Repeats the main path on the payables side, where captions, object names and the claim differ.
TEST_F(ForecastWindowsTest, PayablesTopNAndRegistration)
{
    // SetUp logged in on the receivables side. The new login must come before the dialog is
    // created, because its captions follow the side.
    loginSupervisor(QStringLiteral("AP"));
    frmSkyc* d = dialog();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("付款预测"));
    EXPECT_EQ(d->cboFL->itemText(0), QStringLiteral("供应商"));
    EXPECT_EQ(d->chkIncludeZangu->text(), QStringLiteral("已入库未结算"));
    EXPECT_EQ(d->cboSort->itemText(1), QStringLiteral("供应商付款总计"));
    // A count of 1 keeps one object, here G01.
    d->txtNum->setText(QStringLiteral("1"));
    ASSERT_TRUE(d->ComdQRClick()) << sink().prompts().join(u';').toStdString();
    FrmYsSkYc2* w = FrmYsSkYc2::openInstance();
    EXPECT_TRUE(claimed("AP"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("付款预测"));
    EXPECT_EQ(w->sheet().text(0, 19), QStringLiteral("其他应付款"));
    EXPECT_EQ(w->sheet().text(0, 13), QStringLiteral("付款总计"));
    EXPECT_EQ(w->condition.iNum, 1);
    // A top n hides 展开.
    EXPECT_FALSE(w->button("TB_Open")->isVisible());
    EXPECT_EQ(rows().size(), 2);  // G01 and the total
    picture(*w, QStringLiteral("forecast_result_ap.png"), QSize(1400, 220));
    // Closing the window directly must give the claim back just as 退出 does.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimed("AP"));
    EXPECT_TRUE(g.gWindows->has(QStringLiteral("frmSkyc")));
}

}  // namespace
}  // namespace arap::test
