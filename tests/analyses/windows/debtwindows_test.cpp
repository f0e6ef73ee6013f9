// The debt analysis windows on the demo company with the book of
// DebtFixture.h in place of its own: the condition dialog's options,
// checks, lookup and claim, the result window's rows, detail switches,
// percentage columns and closing.
#include "analyses/DebtFixture.h"
#include "analyses/windows/DebtWindows.h"
#include "analyses/windows/FrmYSQKFX1.h"
#include "analyses/windows/Frmysqkfx2.h"
#include "platform/db/Db.h"
#include "platform/text/ByteText.h"
#include "shell/LedgerSheet.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"
#include "support/WaitWatch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QValidator>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

class DebtWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterDebtWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AR"));
        for (const char* t : {"Ap_Detail", "SaleBillVouchs", "SaleBillVouch", "PurBillVouchs", "PurBillVouch", "Ap_Vouch",
                              "Ap_CloseBills", "Ap_CloseBill", "Ap_AlarmSet", "Customer", "CustomerClass", "Vendor",
                              "Department", "Person", "Inventory", "InventoryClass"})
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        fillDebtBook(db());
    }

    void TearDown() override
    {
        if (Frmysqkfx2* w = Frmysqkfx2::openInstance()) w->close();
        if (FrmYSQKFX1* d = FrmYSQKFX1::openInstance()) UnloadForm(d);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    // The dialog on the book's end date.
    FrmYSQKFX1* dialog()
    {
        FrmYSQKFX1* d = FrmYSQKFX1::instance();
        d->txtjzrq->setText(QStringLiteral("2026/03/31"));
        return d;
    }
    void chooseObject(FrmYSQKFX1* d, int index)
    {
        d->CombItem->setCurrentIndex(index);
        d->CombItemClick();
    }

    // The result rows' object, detail (while shown) and debt cells.
    static QStringList rows()
    {
        QStringList out;
        const LedgerSheet& s = Frmysqkfx2::openInstance()->sheet();
        for (int r = 2; r < s.rows(); ++r) {
            const QStringList c = s.rowCells(r);
            out << QStringList{c.value(0), s.colWidth(3) ? c.value(3) : QString(), c.value(6)}.join(u'|');
        }
        return out;
    }
    bool claimed() { return claimsHeld().contains(QStringLiteral("AR060303")); }

    static void picture(QWidget& w, const QString& name, QSize size)
    {
        QString dir = qEnvironmentVariable("ARAP_SCREENSHOT_DIR");
        if (dir.isEmpty()) dir = QDir::temp().filePath(QStringLiteral("arap-screenshots"));
        QDir().mkpath(dir);
        w.resize(size);
        const QImage img = w.grab().toImage();
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(img.save(QDir(dir).filePath(name), "PNG"));
    }

    std::shared_ptr<ScriptedModal> modals;
};

TEST_F(DebtWindowsTest, DefaultsAndOptionsFollowingTheObject)
{
    FrmYSQKFX1* d = FrmYSQKFX1::instance();
    EXPECT_EQ(d->windowTitle(), QStringLiteral("欠款分析"));
    EXPECT_EQ(d->CombItem->count(), 10);
    EXPECT_EQ(d->CombItem->itemText(1), QStringLiteral("客户分类"));
    EXPECT_EQ(d->txtjzrq->text(), QStringLiteral("2025/03/15"));
    EXPECT_EQ(d->CombExch->currentText(), QString());
    EXPECT_EQ(d->txtdxgs->text(), QStringLiteral("0"));
    EXPECT_TRUE(d->Optshx->isChecked());
    EXPECT_TRUE(d->Chkxsxy->isChecked());
    EXPECT_TRUE(d->Optqb->isChecked());
    for (QCheckBox* c : {d->chkHk, d->chkYsk, d->ChkSkd}) EXPECT_TRUE(c->isChecked());
    // 部门 clears and disables the four partner options; 客户 enables them
    // again, unchecked.
    d->Chkxsyw->setChecked(true);
    chooseObject(d, kDebtDepartment);
    for (QCheckBox* c : {d->Chkxsxy, d->Chkxsbj, d->Chkxsyw, d->Chkxszz}) {
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    }
    EXPECT_FALSE(d->Optqb->isChecked());
    EXPECT_FALSE(d->Optqb->isEnabled());
    chooseObject(d, kDebtPartner);
    for (QCheckBox* c : {d->Chkxsxy, d->Chkxsbj, d->Chkxsyw, d->Chkxszz}) {
        EXPECT_TRUE(c->isEnabled());
        EXPECT_FALSE(c->isChecked());
    }
    // Credit on again: "全部".
    d->Chkxsxy->setChecked(true);
    d->ChkxsxyClick();
    EXPECT_TRUE(d->Optqb->isChecked());
    EXPECT_TRUE(d->Optcy->isEnabled());
    // The count and its up-down control keep in step.
    d->txtdxgs->setText(QStringLiteral("12"));
    d->txtdxgsChange();
    EXPECT_EQ(d->VScroll1->value(), 12);
    d->VScroll1->setValue(0);
    EXPECT_EQ(d->txtdxgs->text(), QString());
    // The alarm option wants the side's bands: the payables side has none.
    d->Chkxsbj->setChecked(true);
    d->ChkxsbjClick();
    EXPECT_TRUE(d->Chkxsbj->isChecked());
    db().exec(QStringLiteral("DELETE FROM Ap_AlarmSet"));
    sink().clear();
    d->ChkxsbjClick();
    EXPECT_FALSE(d->Chkxsbj->isChecked());
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("报警区间没设置！\r\r请先设好报警区间。")});
}

TEST_F(DebtWindowsTest, ConfirmationChecks)
{
    struct Case {
        const char* name;
        const char *lower, *upper, *date;
        bool parts;
        const char* message;
    };
    const Case cases[] = {
        {"no debt part", "", "", "2026/03/31", false, "欠款构成中至少应选择一项"},
        {"no date", "", "", "", true, "必须输入合法的截止日期！\r\r请输入日期。"},
        {"not a date", "", "", "2026/02/30", true, "必须输入合法的截止日期！\r\r请输入日期。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmYSQKFX1* d = dialog();
        d->txtjzrq->setText(QLatin1String(c.date));
        for (QCheckBox* b : {d->chkHk, d->chkYsk, d->ChkSkd}) b->setChecked(c.parts);
        sink().clear();
        EXPECT_FALSE(d->CommqrClick());
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(Frmysqkfx2::openInstance());
        EXPECT_FALSE(claimed());
        for (QCheckBox* b : {d->chkHk, d->chkYsk, d->ChkSkd}) b->setChecked(true);
    }
    // A lower bound above the upper: Yes keeps the dialog, No unloads it.
    FrmYSQKFX1* d = dialog();
    d->txtYe1->setText(QStringLiteral("500"));
    d->txtYe2->setText(QStringLiteral("20.5"));
    sink().expect(QStringLiteral("前一余额必须小于等于后一余额"), mb::IdYes);
    EXPECT_FALSE(d->CommqrClick());
    EXPECT_TRUE(FrmYSQKFX1::openInstance());
    sink().expect(QStringLiteral("前一余额必须小于等于后一余额"), mb::IdNo);
    EXPECT_FALSE(d->CommqrClick());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmYSQKFX1::openInstance());
    sink().verifyPlanUsed();
    // The bounds take an optional sign, digits and a point only.
    d = dialog();
    const std::pair<const char*, bool> typed[] = {{"-12.5", true}, {"+3", true}, {".5", true}, {"1a", false},
                                                  {"1-2", false}, {"1.2.3", false}, {"1e5", false}, {"1'", false}};
    for (const auto& [text, taken] : typed) {
        QString t = QLatin1String(text);
        int pos = 0;
        EXPECT_EQ(d->txtYe1->validator()->validate(t, pos) == QValidator::Acceptable, taken) << text;
    }
}

TEST_F(DebtWindowsTest, RowsTotalsLabelsAndTheClaim)
{
    FrmYSQKFX1* d = dialog();
    // "-" counts as no bound: only the upper one applies.
    d->txtYe1->setText(QStringLiteral("-"));
    d->txtYe2->setText(QStringLiteral("1000"));
    ASSERT_TRUE(d->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(d->isHidden());
    EXPECT_TRUE(claimed());
    EXPECT_EQ(d->txtYe1->text(), QString());
    EXPECT_EQ(w->LblItem->text(), QStringLiteral("客户"));
    EXPECT_EQ(w->txtjzrq->text(), QStringLiteral("2026/03/31"));
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(rows(), (QStringList{"C04||800.00", "C05||300.00", "C03||-600.00", "总计||500.00"})) << sink().prompts().join(u';').toStdString();
    // 明细 off for the partner, 详细 off until a detail is shown.
    EXPECT_FALSE(w->button("TB_KeHu")->isEnabled());
    EXPECT_FALSE(w->button("TB_ChP")->isEnabled());
    const LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.cols(), 26);
    EXPECT_EQ(s.colWidth(2), 1200);
    EXPECT_EQ(s.colWidth(3), 0);
    EXPECT_EQ(s.colWidth(10), 0);  // no shares
    EXPECT_EQ(s.colWidth(16), 0);  // no last business
    picture(*w, QStringLiteral("debt_result_ar.png"), QSize(1280, 360));

    // A name replaced by its code, its entry selected.
    d->txtYe2->clear();
    d->txtfxdx->setText(QStringLiteral("乙公司"));
    ASSERT_TRUE(d->CommqrClick());
    EXPECT_EQ(d->txtfxdx->text(), QStringLiteral("C02"));
    EXPECT_EQ(GetItemCode(w->CombItem->currentText()), QStringLiteral("C02"));
    EXPECT_EQ(rows(), (QStringList{"C02||1,350.00", "总计||1,350.00"}));
    // A text that names nothing: the message (no icon), the claim kept.
    d->txtfxdx->setText(QStringLiteral("无此客户"));
    sink().clear();
    EXPECT_FALSE(d->CommqrClick());
    ASSERT_EQ(sink().shown().size(), 1u);
    EXPECT_EQ(sink().shown()[0].flags, 0);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("未找到名称为'无此客户'的'客户'，请输入其它条件查询！")});
    EXPECT_TRUE(claimed());
    // F3 in the window shows the dialog again.
    modals->expect(QStringLiteral("FrmYSQKFX1"), 0);
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &f3);
    EXPECT_EQ(modals->shown(), QStringList{QStringLiteral("FrmYSQKFX1")});
    modals->verifyPlanUsed();
    // Shown modally, it stays loaded for the window's runs with its settings.
    ASSERT_EQ(FrmYSQKFX1::openInstance(), d);
    w->CombItemClick();
    EXPECT_EQ(rows(), (QStringList{"C02||1,350.00", "总计||1,350.00"}));
    // Cancel with the window open only hides the dialog.
    d->ComdQXClick();
    EXPECT_TRUE(FrmYSQKFX1::openInstance());
    EXPECT_TRUE(claimed());
    // 退出 gives the claim back and unloads the dialog.
    w->ButtonClick(QStringLiteral("TB_Exit"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimed());
    EXPECT_FALSE(FrmYSQKFX1::openInstance());
    EXPECT_FALSE(Frmysqkfx2::openInstance());
}

TEST_F(DebtWindowsTest, TheRunCountsItsStatementsInTheWaitWindowAndClosesIt)
{
    FrmYSQKFX1* d = dialog();
    const WaitWatch watch;
    ASSERT_TRUE(d->CommqrClick());
    // The window's own text first, then each statement with its count; the
    // rows are listed in the last one.
    const QStringList& seen = watch.seen();
    ASSERT_FALSE(seen.isEmpty());
    const std::string all = seen.join(u';').toStdString();
    EXPECT_EQ(seen.first(), QStringLiteral("正在分析欠款，请稍候..."));
    const qsizetype first = seen.indexOf(QRegularExpression(QStringLiteral("^正在汇总欠款 0/[2-5]$")));
    ASSERT_GE(first, 0) << all;
    const QString total = seen.at(first).section(u'/', 1);
    const qsizetype last = seen.indexOf(QStringLiteral("正在列出欠款 %1/%2").arg(total.toInt() - 1).arg(total));
    EXPECT_GT(last, first) << all;
    EXPECT_FALSE(WaitWatch::open());
    EXPECT_FALSE(g.gWait && g.gWait->isOpen());
    EXPECT_GT(rows().size(), 1);
}

// On the table's first line Up and Right scroll back to the left as Left
// does; on any other line they move up and scroll right as usual.
TEST_F(DebtWindowsTest, UpAndRightActAsLeftOnTheFirstLine)
{
    ASSERT_TRUE(dialog()->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    ASSERT_TRUE(w);
    w->showNormal();
    w->resize(360, 400);
    QCoreApplication::processEvents();
    ZorvGridSP* grid = w->zorvGrid1;
    QScrollBar* bar = grid->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 2 * bar->singleStep()) << "the table is wider than the window";
    LedgerSheet& s = w->sheet();
    ASSERT_GE(s.rows(), 4);
    const auto press = [&](Qt::Key key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(grid, &e);
    };
    struct Case {
        int row;
        Qt::Key key;
        int scrolled;  // in single steps
        int rowAfter;
    };
    const Case cases[] = {{2, Qt::Key_Right, -1, 2}, {2, Qt::Key_Up, -1, 2}, {3, Qt::Key_Right, 1, 3},
                          {3, Qt::Key_Up, 0, 2}, {2, Qt::Key_Left, -1, 2}, {2, Qt::Key_Down, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.key);
        s.setRow(c.row);
        bar->setValue(bar->maximum() / 2);
        const int before = bar->value();
        press(c.key);
        EXPECT_EQ(bar->value(), before + c.scrolled * bar->singleStep());
        EXPECT_EQ(s.Row(), c.rowAfter);
    }
}

TEST_F(DebtWindowsTest, CancelWithoutWindowGivesAHeldClaimBack)
{
    FrmYSQKFX1* d = dialog();
    d->txtfxdx->setText(QStringLiteral("无此客户"));
    EXPECT_FALSE(d->CommqrClick());
    EXPECT_TRUE(claimed());
    d->ComdQXClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimed());
    EXPECT_FALSE(FrmYSQKFX1::openInstance());
    EXPECT_FALSE(Frmysqkfx2::openInstance());
}

TEST_F(DebtWindowsTest, DetailSwitchesAndCount)
{
    struct Case {
        const char* name;
        int object;
        const char* count;
        bool kehu;  // 明细 enabled after the confirmation
    };
    const Case cases[] = {
        {"partner", kDebtPartner, "0", false},
        {"department", kDebtDepartment, "0", true},
        {"department, top 5", kDebtDepartment, "5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrmYSQKFX1* d = dialog();
        chooseObject(d, c.object);
        d->txtdxgs->setText(QLatin1String(c.count));
        ASSERT_TRUE(d->CommqrClick());
        EXPECT_EQ(Frmysqkfx2::openInstance()->button("TB_KeHu")->isEnabled(), c.kehu);
    }
    // 存货分类: 明细 shows the items under "存货", 详细 then the partners;
    // leaving the detail resets the switch, so 明细 off and on again shows
    // the partners.
    FrmYSQKFX1* d = dialog();
    chooseObject(d, kDebtInventoryClass);
    d->txtdxgs->setText(QStringLiteral("0"));
    ASSERT_TRUE(d->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    EXPECT_EQ(rows(), (QStringList{"0101||3,000.00", "01||1,450.00", "总计||4,450.00"}));
    w->ButtonClick(QStringLiteral("TB_KeHu"));
    EXPECT_EQ(w->sheet().text(0, 3), QStringLiteral("存货"));
    EXPECT_EQ(rows(), (QStringList{"0101|I1|3,000.00", "01|I2|1,450.00", "总计||4,450.00"}));
    EXPECT_TRUE(w->button("TB_ChP")->isEnabled());
    w->ButtonClick(QStringLiteral("TB_ChP"));
    EXPECT_EQ(w->sheet().text(0, 3), QStringLiteral("客户"));
    EXPECT_EQ(rows().first(), QStringLiteral("0101|C01|2,000.00"));
    w->ButtonClick(QStringLiteral("TB_KeHu"));
    EXPECT_FALSE(w->mx);
    EXPECT_FALSE(w->QH);
    w->ButtonClick(QStringLiteral("TB_KeHu"));
    EXPECT_EQ(w->sheet().text(0, 3), QStringLiteral("客户"));
    EXPECT_EQ(rows().first(), QStringLiteral("0101|C01|2,000.00"));
    // 存货: the detail is always the partner; 详细 stays off.
    chooseObject(d, kDebtInventory);
    ASSERT_TRUE(d->CommqrClick());
    w->ButtonClick(QStringLiteral("TB_KeHu"));
    EXPECT_EQ(w->sheet().text(0, 3), QStringLiteral("客户"));
    EXPECT_FALSE(w->button("TB_ChP")->isEnabled());
    EXPECT_EQ(rows().first(), QStringLiteral("I1|C01|2,000.00"));
}

TEST_F(DebtWindowsTest, PercentageSwitchAndLastBusiness)
{
    FrmYSQKFX1* d = dialog();
    d->ChkSkd->setChecked(false);
    d->Chkxsbfb->setChecked(true);
    d->Chkxsyw->setChecked(true);
    d->Chkxszz->setChecked(true);
    ASSERT_TRUE(d->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    const LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.colWidth(10), 800);
    EXPECT_EQ(s.colWidth(18), 0);
    EXPECT_EQ(s.colWidth(24), 0);
    EXPECT_EQ(s.colWidth(16), 1000);
    EXPECT_EQ(s.colWidth(22), 1200);
    // The share cells are written even where the column stays hidden.
    const QStringList c01 = s.rowCells(2);
    EXPECT_EQ(c01.mid(16, 10).join(u'|'), QStringLiteral("2026-03-10|150.00|6.82|2026-02-15|500.00|-22.73|2026-01-10|3,000.00||80"));
    picture(*w, QStringLiteral("debt_result_last_business.png"), QSize(1400, 360));
    // 切换 twice: off hides every share, on shows those of the parts taken.
    w->ButtonClick(QStringLiteral("TB_Detail"));
    for (int col : {10, 12, 14, 18, 21}) EXPECT_EQ(s.colWidth(col), 0) << col;
    EXPECT_FALSE(d->Chkxsbfb->isChecked());
    w->ButtonClick(QStringLiteral("TB_Detail"));
    EXPECT_EQ(s.colWidth(9), 1300);
    EXPECT_EQ(s.colWidth(10), 800);
    EXPECT_EQ(s.colWidth(12), 800);
    EXPECT_EQ(s.colWidth(13), 0);
    EXPECT_EQ(s.colWidth(14), 0);
    EXPECT_EQ(s.colWidth(18), 0);
    EXPECT_TRUE(d->Chkxsbfb->isChecked());
    // The column query follows the dialog, and never shows a column the
    // grid has at width 0.
    const struct {
        int col;
        bool gridShows, expected;
    } queries[] = {{13, true, false}, {22, true, true}, {18, false, false}, {3, true, false}, {0, true, true}};
    for (const auto& q : queries) {
        bool shown = q.gridShows;
        w->ColumnQuery(q.col, shown);
        EXPECT_EQ(shown, q.expected) << q.col;
    }
}

TEST_F(DebtWindowsTest, TheDialogUnloadedReloadsWithItsDefaults)
{
    FrmYSQKFX1* d = dialog();
    d->ChkSkd->setChecked(false);
    ASSERT_TRUE(d->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    EXPECT_EQ(rows().size(), 5);  // C03, advances only, drops out
    // No to the bound question unloads the dialog; the window stays.
    d->txtYe1->setText(QStringLiteral("9"));
    d->txtYe2->setText(QStringLiteral("1"));
    sink().expect(QStringLiteral("前一余额必须小于等于后一余额"), mb::IdNo);
    EXPECT_FALSE(d->CommqrClick());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(FrmYSQKFX1::openInstance());
    EXPECT_TRUE(Frmysqkfx2::openInstance());
    // The next run loads the dialog again, hidden, with its defaults: all
    // three parts, and the login date (2025-03-15, before the whole book)
    // as end date, so nothing is owed; the labels keep the earlier texts.
    w->CombItemClick();
    ASSERT_TRUE(FrmYSQKFX1::openInstance());
    EXPECT_FALSE(FrmYSQKFX1::openInstance()->isVisible());
    EXPECT_TRUE(FrmYSQKFX1::openInstance()->ChkSkd->isChecked());
    EXPECT_EQ(w->txtjzrq->text(), QStringLiteral("2026/03/31"));
    EXPECT_TRUE(rows().isEmpty());
}

TEST_F(DebtWindowsTest, PayablesSideAndRegistration)
{
    loginSupervisor(QStringLiteral("AP"));
    FrmYSQKFX1* d = dialog();
    EXPECT_EQ(d->CombItem->itemText(0), QStringLiteral("供应商"));
    EXPECT_EQ(d->chkYsk->text(), QStringLiteral("应付款"));
    EXPECT_EQ(d->ChkSkd->text(), QStringLiteral("预付款"));
    d->Chkbhwsd->setChecked(true);
    d->Chkxsyw->setChecked(true);
    ASSERT_TRUE(d->CommqrClick());
    Frmysqkfx2* w = Frmysqkfx2::openInstance();
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AP060303")));
    EXPECT_EQ(w->sheet().text(1, 16), QStringLiteral("采购时间"));
    EXPECT_EQ(rows(), (QStringList{"V01||1,500.00", "总计||1,500.00"}));
    picture(*w, QStringLiteral("debt_result_ap.png"), QSize(1280, 300));
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AP060303")));
    EXPECT_TRUE(g.gWindows->has(QStringLiteral("FrmYSQKFX1")));
}

}  // namespace
}  // namespace arap::test
