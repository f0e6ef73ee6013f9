// The reconciliation windows on the demo company with a small book of its
// own: the condition dialog's lists, checks and claim, the result rows
// with their colours, subtotals and total, the formats, opening mode, the
// detail's runs and the drill.
#include "platform/db/Db.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "reports/windows/ReconciliationWindows.h"
#include "reports/windows/ReconciliationGrid.h"
#include "reports/windows/frmDZ.h"
#include "reports/windows/frmDZTJ.h"
#include "reports/windows/frmDzDetail.h"
#include "shell/LedgerSheet.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "support/DemoSession.h"
#include "support/ScriptedModal.h"

#include <QAction>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <tuple>
#include <gtest/gtest.h>

namespace arap::test {
namespace {

qlonglong units(double v) { return qlonglong(std::llround(v * 10000)); }

class ReconciliationWindowsTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        DemoSessionFixture::SetUp();
        modals = std::make_shared<ScriptedModal>();
        g.modalRunner = modals;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterReconciliationWindows(*g.gWindows);
        loginSupervisor(QStringLiteral("AR"));
        db().exec(QStringLiteral("DELETE FROM Ap_Detail"));
        db().exec(QStringLiteral("DELETE FROM GL_accvouch"));
        // C001: balanced in two currencies. C002: a voucher line changed
        // by hand (ino 7), a hand line (ino 8), a row without voucher.
        // C003: openings that differ, a row without voucher.
        side("C001", "112201", 0, nullptr, 1000, 0, nullptr);
        side("C001", "112201", 3, "2025-03-05", 300, 0, "PZ1");
        side("C001", "112202", 3, "2025-03-06", 700, 0, "PZ2", "美元", 100);
        side("C002", "112201", 3, "2025-03-07", 0, 50, "PZ3");
        side("C002", "112201", 3, "2025-03-20", 200, 0, nullptr);
        side("C003", "112201", 0, nullptr, 500, 0, nullptr);
        side("C003", "112201", 3, "2025-03-21", 10, 0, nullptr);
        gl("C001", "112201", 0, nullptr, 1000, 0, nullptr, 1);
        gl("C001", "112201", 3, "2025-03-05", 300, 0, "PZ1", 2);
        gl("C001", "112202", 3, "2025-03-06", 700, 0, "PZ2", 3, "美元", 100);
        gl("C002", "112201", 3, "2025-03-07", 0, 60, "PZ3", 7);
        gl("C002", "112201", 3, "2025-03-15", 40, 0, nullptr, 8);
        gl("C003", "112201", 0, nullptr, 400, 0, nullptr, 9);
    }

    void TearDown() override
    {
        if (frmDZ* w = frmDZ::openInstance()) w->close();
        if (frmDZTJ* d = frmDZTJ::openInstance()) UnloadForm(d);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DemoSessionFixture::TearDown();
    }

    void side(const char* partner, const char* account, int period, const char* date, double debit, double credit,
              const char* pzid, const char* currency = "人民币", double foreign = 0)
    {
        ColumnValues v{{QStringLiteral("cFlag"), QStringLiteral("AR")},
                       {QStringLiteral("iPeriod"), period},
                       {QStringLiteral("cDwCode"), QLatin1String(partner)},
                       {QStringLiteral("cCode"), QLatin1String(account)},
                       {QStringLiteral("cExch_Name"), QString::fromUtf8(currency)},
                       {QStringLiteral("cVouchType"), QStringLiteral("R0")},
                       {QStringLiteral("cVouchID"), QStringLiteral("0000000001")},
                       {QStringLiteral("iDAmount"), units(debit)},
                       {QStringLiteral("iCAmount"), units(credit)},
                       {QStringLiteral("iDAmount_f"), units(foreign ? (debit ? foreign : 0) : debit)},
                       {QStringLiteral("iCAmount_f"), units(foreign ? (credit ? foreign : 0) : credit)},
                       {QStringLiteral("iFlag"), 0}};
        if (date) v.push_back({QStringLiteral("dRegDate"), QLatin1String(date)});
        if (pzid) v.push_back({QStringLiteral("cPZID"), QLatin1String(pzid)});
        db().insertRow(QStringLiteral("Ap_Detail"), v);
    }

    void gl(const char* partner, const char* account, int period, const char* date, double md, double mc, const char* outNo,
            int no, const char* currency = nullptr, double foreign = 0)
    {
        ColumnValues v{{QStringLiteral("iPeriod"), period},         {QStringLiteral("csign"), QStringLiteral("记")},
                       {QStringLiteral("ino_id"), no},              {QStringLiteral("inid"), 1},
                       {QStringLiteral("ccode"), QLatin1String(account)}, {QStringLiteral("ccus_id"), QLatin1String(partner)},
                       {QStringLiteral("md"), units(md)},           {QStringLiteral("mc"), units(mc)},
                       {QStringLiteral("md_f"), units(md ? foreign : 0)}, {QStringLiteral("mc_f"), units(mc ? foreign : 0)},
                       {QStringLiteral("cdigest"), QStringLiteral("凭证")}};
        if (date) v.push_back({QStringLiteral("dbill_date"), QLatin1String(date)});
        if (outNo) {
            v.push_back({QStringLiteral("coutno_id"), QLatin1String(outNo)});
            v.push_back({QStringLiteral("coutsysname"), QStringLiteral("AR")});
        }
        if (currency) v.push_back({QStringLiteral("cexch_name"), QString::fromUtf8(currency)});
        db().insertRow(QStringLiteral("GL_accvouch"), v);
    }

    // The dialog in month mode on March, partners C001 to C003.
    frmDZTJ* dialog()
    {
        frmDZTJ* d = frmDZTJ::instance();
        d->cboMon1->setCurrentIndex(2);
        d->cboMon1Click();
        d->cboMon2->setCurrentIndex(2);
        d->cboMon2Click();
        d->txtDwCode1->setText(QStringLiteral("C001"));
        d->txtDwCode2->setText(QStringLiteral("C003"));
        return d;
    }

    // The data rows of the result: the first cells and the colour.
    QStringList rows(int lead = 4) const
    {
        QStringList out;
        const LedgerSheet& s = frmDZ::openInstance()->sheet();
        for (int r = 2; r < s.rows(); ++r) {
            const QStringList c = s.rowCells(r);
            out << c.mid(0, lead).join(QLatin1Char('|')).trimmed() + (s.rowBackColour(r) == kDzUnbalanced ? QStringLiteral(" *") : QString());
        }
        return out;
    }

    // The window as the operator sees it, saved for the documentation
    // (ARAP_SCREENSHOT_DIR, else a folder under the temporary one).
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

TEST_F(ReconciliationWindowsTest, MonthListsDatesAndTheGeneralLedgersStart)
{
    // The general ledger started on 10 February: its month opens the list
    // and its day is the earliest start.
    g.gSysInfo->setStartDate(QStringLiteral("GL"), QDate(2025, 2, 10));
    frmDZTJ* d = frmDZTJ::instance();
    EXPECT_EQ(d->firstMonth(), 2);
    EXPECT_EQ(d->cboMon1->itemText(0), QStringLiteral("2025.02"));
    EXPECT_EQ(d->cboMon1->count(), 11);
    EXPECT_EQ(d->periodOf(d->cboMon1->currentIndex()), 3);  // the login period
    EXPECT_EQ(d->txtDate1->text(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(d->txtDate2->text(), QStringLiteral("2025-03-31"));
    EXPECT_FALSE(d->txtDate1->isEnabled());
    d->cboMon1->setCurrentIndex(0);
    d->cboMon1Click();
    EXPECT_EQ(d->txtDate1->text(), QStringLiteral("2025-02-10"));
    // An end month before the start month moves the start down to it.
    d->cboMon1->setCurrentIndex(5);
    d->cboMon1Click();
    EXPECT_EQ(d->cboMon2->currentIndex(), 5);
    d->cboMon2->setCurrentIndex(1);
    d->cboMon2Click();
    EXPECT_EQ(d->cboMon1->currentIndex(), 1);
    EXPECT_EQ(d->txtDate1->text(), QStringLiteral("2025-03-01"));
    EXPECT_EQ(d->txtDate2->text(), QStringLiteral("2025-03-31"));
    // By account: the account list shows, subtotals go off.
    d->chkSum->setChecked(true);
    d->optStyle2->setChecked(true);
    d->optStyle2Click();
    EXPECT_FALSE(d->chkSum->isChecked());
    EXPECT_FALSE(d->cboExch->isEnabled());
    EXPECT_FALSE(d->cboKm->isHidden());
}

TEST_F(ReconciliationWindowsTest, ConfirmationRefusesEachBadField)
{
    struct Case {
        const char* name;
        bool dateMode;
        const char* start;
        const char* end;
        const char* partner;
        const char* message;
    };
    const Case cases[] = {
        {"no start", true, "", "2025-03-31", "", "请输入对账开始日期！"},
        {"bad start", true, "2025-13-45", "2025-03-31", "", "日期非法！"},
        {"before the ledger", true, "2024-12-31", "2025-03-31", "", "对账开始日期必须大于等于总账系统启用日期[2025-01-01]！"},
        {"start outside the year", true, "2026-01-05", "2026-01-31", "", "对账开始日期必须在本会计年度内！"},
        {"no end", true, "2025-03-01", "", "", "请输入对账截止日期！"},
        {"bad end", true, "2025-03-01", "x", "", "日期非法！"},
        {"end before start", true, "2025-03-10", "2025-03-01", "", "日期范围不正确！"},
        {"end outside the year", true, "2025-03-10", "2026-02-01", "", "对账截止日期必须在本会计年度内！"},
        {"unknown partner", true, "2025-03-01", "2025-03-31", "ZZZ", "客户非法！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmDZTJ* d = frmDZTJ::instance();
        d->optRq->setChecked(true);
        d->optRqClick();
        d->txtDate1->setText(QLatin1String(c.start));
        d->txtDate2->setText(QLatin1String(c.end));
        d->txtDwCode1->setText(QLatin1String(c.partner));
        sink().clear();
        EXPECT_FALSE(d->cmdOKClick());
        EXPECT_EQ(sink().prompts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(frmDZ::openInstance());
        EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR060205")));
    }
    // Month mode skips the range and year checks of the end date.
    frmDZTJ* d = dialog();
    d->optMon->setChecked(true);
    d->txtDate2->setText(QStringLiteral("2024-01-01"));
    sink().clear();
    EXPECT_TRUE(d->cmdOKClick());
    EXPECT_TRUE(sink().prompts().isEmpty()) << sink().prompts().join(QLatin1Char(';')).toStdString();
}

TEST_F(ReconciliationWindowsTest, ByPartnerRowsSubtotalsTotalAndTheClaim)
{
    frmDZTJ* d = dialog();
    d->chkWzd->setChecked(true);
    picture(*d, QStringLiteral("recon_condition.png"), d->sizeHint());
    d->chkWzd->setChecked(false);
    ASSERT_TRUE(d->cmdOKClick());
    frmDZ* w = frmDZ::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(d->isHidden());
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR060205")));
    // "全部" is not the local currency: all four formats.
    EXPECT_EQ(w->CombOut->count(), 4);
    EXPECT_EQ(w->LblPeriod->text(), QStringLiteral("2025/03/01至2025/03/31"));
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("C001|上海东方机电设备有限公司|东方机电|人民币"),
                                   QStringLiteral("C001|上海东方机电设备有限公司|东方机电|美元"),
                                   QStringLiteral("C002|上海浦江自动化工程有限公司|浦江自动化|人民币 *"),
                                   QStringLiteral("C003|苏州新区精密机械有限公司|苏州精机|人民币 *"), QStringLiteral("|  合计|| *")}));
    // The total's side debits: 300 + 700.
    const LedgerSheet& s = w->sheet();
    EXPECT_EQ(s.text(s.rows() - 1, 9), QStringLiteral("1,000.00"));
    // Dollars and yuan among the rows: no foreign total, a foreign amount
    // on the rows themselves.
    EXPECT_EQ(s.text(s.rows() - 1, 8), QString());
    EXPECT_NE(s.text(2, 8) + s.text(3, 8) + s.text(4, 8), QString());
    EXPECT_EQ(s.cols(), 40);
    // In the main window of a 1280×800 screen (beside the navigation
    // pane) the result opens on the closing balances: the side's, the
    // general ledger's and the difference's whole in view, beside the
    // fixed partner columns, their captions whole over two lines at most.
    w->resize(1010, 700);
    QCoreApplication::processEvents();
    const QRect inView = w->ZorvGrid1->viewport()->rect();
    for (const auto& [col, caption, shown] :
         {std::tuple{15, "应收系统期末余额", "应收系统\n期末余额"}, std::tuple{27, "总账系统期末余额", "总账系统\n期末余额"},
          std::tuple{30, "差额期初余额", ""}, std::tuple{39, "差额期末余额", ""}}) {
        EXPECT_EQ(s.text(0, col), QString::fromUtf8(caption));
        const QString head = w->ZorvGrid1->headText(0, col);
        EXPECT_FALSE(head.contains(QChar(0x2026))) << caption;
        EXPECT_EQ(QString(head).remove(QLatin1Char('\n')), QString::fromUtf8(caption));
        if (*shown) EXPECT_EQ(head, QString::fromUtf8(shown));
        EXPECT_TRUE(inView.contains(w->ZorvGrid1->cellRect(0, col))) << caption;
        EXPECT_TRUE(inView.contains(w->ZorvGrid1->cellRect(2, col))) << caption;
        EXPECT_TRUE(inView.contains(w->ZorvGrid1->cellRect(s.rows() - 1, col))) << caption;
    }
    EXPECT_TRUE(inView.contains(w->ZorvGrid1->cellRect(2, 1)));
    // The caption row is two lines high, the data rows below it.
    EXPECT_GT(w->ZorvGrid1->cellRect(0, 15).height(), w->ZorvGrid1->headRowHeight());
    EXPECT_EQ(w->ZorvGrid1->cellRect(2, 15).top(), w->ZorvGrid1->headHeight());
    picture(*w, QStringLiteral("recon_result.png"), QSize(1010, 420));
    // "金额式" shows the local columns only.
    EXPECT_EQ(s.colWidth(9), 1200);
    EXPECT_EQ(s.colWidth(8), 0);
    EXPECT_EQ(s.colWidth(7), 0);
    w->CombOut->setCurrentText(QStringLiteral("数量外币式"));
    w->CombOut_Click();
    EXPECT_EQ(s.colWidth(7), 1200);
    EXPECT_TRUE(w->ColWidthAllowed(8));
    w->CombOut->setCurrentText(QStringLiteral("金额式"));
    w->CombOut_Click();
    EXPECT_FALSE(w->ColWidthAllowed(8));
    EXPECT_TRUE(w->ColWidthAllowed(2));
    // The grid asks the window before a column is resized by hand.
    for (const auto& [col, may] : {std::pair{8, false}, std::pair{9, true}, std::pair{2, true}}) {
        bool allowed = !may;
        emit w->ZorvGrid1->columnWidthQuery(col, allowed);
        EXPECT_EQ(allowed, may) << col;
    }

    // Subtotals per partner, and only-unbalanced leaving the balanced
    // records out of the rows and the sums.
    d->chkSum->setChecked(true);
    d->chkNoBalance->setChecked(true);
    ASSERT_TRUE(d->cmdOKClick());
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("C002|上海浦江自动化工程有限公司|浦江自动化|人民币 *"),
                                   QStringLiteral("C002|上海浦江自动化工程有限公司|浦江自动化|  小计 *"),
                                   QStringLiteral("C003|苏州新区精密机械有限公司|苏州精机|人民币 *"),
                                   QStringLiteral("C003|苏州新区精密机械有限公司|苏州精机|  小计 *"), QStringLiteral("|  合计|| *")}));
    EXPECT_EQ(s.text(s.rows() - 1, 9), QString());
    // One currency: no subtotals, two formats.
    d->chkNoBalance->setChecked(false);
    d->cboExch->setCurrentText(QStringLiteral("人民币"));
    d->chkSum->setChecked(true);
    ASSERT_TRUE(d->cmdOKClick());
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(w->CombOut->count(), 2);
    // No records: the header only, the window still there.
    d->txtDwCode1->setText(QStringLiteral("C005"));
    d->txtDwCode2->setText(QStringLiteral("C005"));
    ASSERT_TRUE(d->cmdOKClick());
    EXPECT_EQ(s.rows(), 2);
    EXPECT_TRUE(w->isVisible());
    // Closing gives the claim back and unloads the dialog.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR060205")));
    EXPECT_FALSE(frmDZTJ::openInstance());
}

TEST_F(ReconciliationWindowsTest, AFailedQueryGivesTheClaimBack)
{
    ASSERT_TRUE(dialog()->cmdOKClick());
    EXPECT_TRUE(claimsHeld().contains(QStringLiteral("AR060205")));
    frmDZ* w = frmDZ::openInstance();
    w->sXml = QStringLiteral("<root style='1' ccode='' startdate='2025-03-01' enddate='2025-03-31'/>");
    sink().clear();
    EXPECT_FALSE(w->Run());
    EXPECT_EQ(sink().shown().size(), 1u);
    EXPECT_FALSE(claimsHeld().contains(QStringLiteral("AR060205")));
}

TEST_F(ReconciliationWindowsTest, OnlyClosingAndMovementDifferencesColourARow)
{
    frmDZTJ* d = dialog();
    ASSERT_TRUE(d->cmdOKClick());
    frmDZ* w = frmDZ::openInstance();
    struct Case {
        const char* name;
        int a, b;
        bool expected;
    };
    const Case cases[] = {
        {"opening only", DzTotals::BA, DzTotals::qc, false},
        {"debit", DzTotals::DA, DzTotals::jf, true},
        {"credit", DzTotals::CA, DzTotals::df, true},
        {"closing", DzTotals::EA, DzTotals::qm, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DzTotals t;
        t.l[c.a] = Money::fromCents(100);
        EXPECT_EQ(w->unbalanced(t, false), c.expected);
    }
    // Quantities count only by account with a unit account.
    DzTotals q;
    q.s[DzTotals::EA] = 1;
    EXPECT_FALSE(w->unbalanced(q, false));
}

TEST_F(ReconciliationWindowsTest, TheDetailRunsAndTheDrill)
{
    frmDZTJ* d = dialog();
    d->chkWzd->setChecked(true);
    ASSERT_TRUE(d->cmdOKClick());
    frmDZ* w = frmDZ::openInstance();
    // C002: the row without voucher, its sum, the coloured break, the two
    // ledger lines and their sum.
    QStringList seen;
    modals->expect(QStringLiteral("frmDzDetail"), [&](QWidget& window) {
        auto& detail = static_cast<frmDzDetail&>(window);
        const LedgerSheet& s = detail.sheet();
        for (int r = 2; r < s.rows(); ++r) {
            const QStringList c = s.rowCells(r);
            seen << QStringList{c.value(0), c.value(3), c.value(12), c.value(13).isEmpty() ? QString() : QStringLiteral("drill")}
                            .join(QLatin1Char('|'))
                        + (s.rowBackColour(r) == kDzRunBreak ? QStringLiteral(" #") : QString());
        }
        // Another system's voucher by its own number; the ledger's by its own.
        EXPECT_EQ(DzAttribute(detail.drillText(5), QStringLiteral("k4")), QStringLiteral("PZ3"));
        EXPECT_EQ(DzAttribute(detail.drillText(6), QStringLiteral("k4")), QStringLiteral("8"));
        EXPECT_EQ(DzAttribute(detail.drillText(5), QStringLiteral("csysid")), QStringLiteral("AR"));
        EXPECT_EQ(DzAttribute(detail.drillText(6), QStringLiteral("csysid")), QStringLiteral("GL"));
        EXPECT_EQ(detail.lblWL->text(), QStringLiteral("客户：上海浦江自动化工程有限公司"));
        picture(detail, QStringLiteral("recon_detail.png"), QSize(1280, 400));
        return 0;
    });
    w->Drill(4);
    modals->verifyPlanUsed();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("2025-03-20||未制凭证|drill"), QStringLiteral("合计||未制凭证|"),
                                 QStringLiteral("||| #"), QStringLiteral("2025-03-07|记-0007|应收系统制作的凭证|drill"),
                                 QStringLiteral("2025-03-15|记-0008|总账系统制作的凭证|drill"),
                                 QStringLiteral("合计||其他系统制作的凭证|")}));

    // C003 without the rows without voucher: an empty detail of an
    // unbalanced row says why and opens nothing.
    d->chkWzd->setChecked(false);
    ASSERT_TRUE(d->cmdOKClick());
    sink().clear();
    w->Drill(5);
    EXPECT_EQ(sink().prompts(), QStringList{QStringLiteral("由于录入的期初数据或制单时改变了分录方向等造成对账不平，无法展开成详细。")});
    // The total row and header rows do nothing.
    sink().clear();
    w->Drill(w->sheet().rows() - 1);
    w->Drill(1);
    EXPECT_TRUE(sink().prompts().isEmpty());
}

TEST_F(ReconciliationWindowsTest, DetailLayoutsByRun)
{
    struct Case {
        const char* name;
        const char* partner;
        bool binc;
        QStringList labels;  // the source cells of the sum rows
        bool breakRow;
    };
    const Case cases[] = {
        {"only rows without voucher", "C003", true, {QStringLiteral("未制凭证")}, false},
        {"both", "C002", true, {QStringLiteral("未制凭证"), QStringLiteral("其他系统制作的凭证")}, true},
        {"only voucher lines", "C002", false, {QStringLiteral("其他系统制作的凭证")}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmDzDetail detail;
        detail.sXml = SetDzAttributes(QString(), {{QStringLiteral("style"), QStringLiteral("0")},
                                                 {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                                 {QStringLiteral("startdate"), QStringLiteral("2025-03-01")},
                                                 {QStringLiteral("enddate"), QStringLiteral("2025-03-31")},
                                                 {QStringLiteral("binc"), c.binc ? QStringLiteral("1") : QStringLiteral("0")},
                                                 {QStringLiteral("cwlcode"), QLatin1String(c.partner)}});
        EXPECT_FALSE(detail.Run());
        const LedgerSheet& s = detail.sheet();
        QStringList labels;
        bool breakRow = false;
        for (int r = 2; r < s.rows(); ++r) {
            if (s.text(r, 0) == QStringLiteral("合计")) labels << s.text(r, s.cols() - 2);
            if (s.rowBackColour(r) == kDzRunBreak) breakRow = true;
        }
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(breakRow, c.breakRow);
    }
    // The detail grid asks before a column is resized by hand: never the
    // last (drill) column, always a local one, a foreign one never in
    // "金额式", a quantity one only in the quantity formats.
    frmDzDetail detail;
    detail.sXml = SetDzAttributes(QString(), {{QStringLiteral("style"), QStringLiteral("0")},
                                             {QStringLiteral("cexch_name"), QStringLiteral("人民币")},
                                             {QStringLiteral("startdate"), QStringLiteral("2025-03-01")},
                                             {QStringLiteral("enddate"), QStringLiteral("2025-03-31")},
                                             {QStringLiteral("binc"), QStringLiteral("1")},
                                             {QStringLiteral("cwlcode"), QStringLiteral("C002")}});
    detail.Run();
    const int cols = detail.sheet().cols();
    ASSERT_GT(cols, 8);
    for (const auto& [format, col, may] : {std::tuple{"金额式", cols - 1, false}, std::tuple{"金额式", cols - 3, true},
                                           std::tuple{"金额式", cols - 4, false}, std::tuple{"金额式", cols - 5, false},
                                           std::tuple{"数量金额式", cols - 5, true}}) {
        // The format as the result window hands it on.
        if (detail.CombOut->findText(QString::fromUtf8(format)) < 0) detail.CombOut->addItem(QString::fromUtf8(format));
        detail.CombOut->setCurrentText(QString::fromUtf8(format));
        ASSERT_EQ(detail.CombOut->currentText(), QString::fromUtf8(format));
        bool allowed = !may;
        emit detail.ZorvGrid1->columnWidthQuery(col, allowed);
        EXPECT_EQ(allowed, may) << format << " " << col;
    }
}

TEST_F(ReconciliationWindowsTest, OpeningModeHidesTheQueryAndTheMovements)
{
    WindowRequest r;
    r.name = QStringLiteral("frmDZ");
    r.members.insert(QStringLiteral("sXml"), QStringLiteral("<root style='1' ccode='112201' startdate='2025-01-01' "
                                                           "enddate='2025-01-01' bnobal='0' binc='0' bfirst='1'/>"));
    r.members.insert(QStringLiteral("CombItem"), QStringList{QStringLiteral("1121 应收票据"), QStringLiteral("112201 人民币")});
    EXPECT_EQ(g.gWindows->open(r), 1);
    frmDZ* w = frmDZ::openInstance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->openingMode());
    EXPECT_EQ(w->CombItem->currentText(), QStringLiteral("112201 人民币"));
    EXPECT_FALSE(w->button(QStringLiteral("Find"))->isVisible());
    EXPECT_FALSE(w->button(QStringLiteral("Detail"))->isVisible());
    EXPECT_TRUE(w->LblPeriod->text().isEmpty());
    // C003's openings differ: its closing shows and colours the row.
    EXPECT_EQ(rows(3), (QStringList{QStringLiteral("C001|上海东方机电设备有限公司|东方机电"),
                                    QStringLiteral("C003|苏州新区精密机械有限公司|苏州精机 *"), QStringLiteral("|  合计| *")}));
    const LedgerSheet& s = w->sheet();
    // Leading 3: the opening, debit and credit triples hidden, the
    // closing's local amount shown.
    EXPECT_EQ(s.colWidth(5), 0);
    EXPECT_EQ(s.colWidth(14), 1200);
    EXPECT_FALSE(w->ColWidthAllowed(5));
    bool allowed = true;
    emit w->ZorvGrid1->columnWidthQuery(5, allowed);
    EXPECT_FALSE(allowed);
    sink().clear();
    w->Drill(3);
    EXPECT_TRUE(sink().prompts().isEmpty());
    modals->verifyPlanUsed();
}

}  // namespace
}  // namespace arap::test
