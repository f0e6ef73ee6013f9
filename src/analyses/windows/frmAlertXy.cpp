/*
 * Shows the credit alert list and fills it from the server for the condition held in oAlert. The
 * condition dialog sets oAlert, takes the claim and calls ShowMe, which runs the query, rebuilds
 * the grid row by row and shows the window. The claim then stays held until closeEvent ends it, or
 * ShowMe ends it itself on failure. Toolbar1's enabled state doubles as a busy flag: ShowMe
 * switches it off while filling, and closeEvent refuses to close in that time. Printing takes its
 * header values from the labels ShowMe filled.
 */
#include "analyses/windows/frmAlertXy.h"

#include "analyses/windows/AlertWindowKit.h"
#include "analyses/windows/frmAlertXyTJ.h"
#include "analyses/windows/ResultKeys.h"
#include "ledgers/BalanceDir.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/db/Money.h"
#include "platform/gl/ZzPub.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ButtonRight.h"
#include "platform/ui/ToolBarButtons.h"
#include "queries/VerifyDetailServer.h"
#include "shell/clsTask.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/GridPrint.h"
#include "shell/LedgerSheet.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

namespace arap {

namespace {

// ButtonClick compares these keys in lower case, so a key changed here must be changed there too.
const ToolBarButton kCreditButtons[] = {{"TB_Print", "打印"}, {"TB_View", "预览"}, {"TB_Out", "输出"}, {"", ""},
                                        {"TB_Find", "过滤"},  {"", ""},          {"TB_Help", "帮助"}, {"TB_Exit", "退出"}};

}  // namespace

frmAlertXy::frmAlertXy(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmAlertXy"));
    setWindowTitle(QStringLiteral("信用报警单"));
    // Read once and kept, so the headings, the print wording and the claim name stay with the same
    // system for the window's whole life.
    m_sysId = sysIdNow();
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", isAp(m_sysId) ? 99300015 : 99350015);
    Toolbar1 = addButtons(this, m_buttons, kCreditButtons, [this](const QString& k) { ButtonClick(k); });
    LblCaption = label(this, "LblCaption", QString());
    lblTitle = label(this, "lblTitle", QStringLiteral("信用报警单"));
    LblExch = label(this, "LblExch", QStringLiteral("提前比率:"));
    txtexch = label(this, "txtexch", QString());
    LblRQ = label(this, "LblRQ", QStringLiteral("报警日期:"));
    txtjzrq = label(this, "txtjzrq", QString());
    QWidget* panel = headerPanel(this, LblCaption, lblTitle, {nullptr, LblExch, txtexch, LblRQ, txtjzrq});
    ZorvGrid1 = new ZorvGridSP(this);
    ZorvGrid1->setObjectName(QStringLiteral("ZorvGrid1"));
    layoutWindow(this, Toolbar1, panel, ZorvGrid1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    // Seven columns must exist before InitColWidth writes headings and widths to columns 0 to 6.
    sheet().setCols(7);
    sheet().reset(1, 1, 1);
    sheet().setGridFonts(QStringLiteral("宋体"), 9, QStringLiteral("宋体"), 9, 300);
    InitColWidth();
    Guarded(QStringLiteral("装入"), [this] {
        // Rights are applied only with a logged-in session; without one the window still builds,
        // with its buttons as created.
        if (hasGlobals() && globals().gLogin)
            ButtonRight::apply(isAp(m_sysId) ? QStringLiteral("Vou_AP_XY") : QStringLiteral("Vou_AR_XY"), *globals().gLogin,
                               Toolbar1);
        CTBCtrl1->Redraw();
    });
}

// Defined here, where PrintControl is a complete type; the header only declares it forward, and
// the unique_ptr member needs the full type to delete it.
frmAlertXy::~frmAlertXy() = default;

frmAlertXy* frmAlertXy::openInstance() { return qobject_cast<frmAlertXy*>(FindForm(QStringLiteral("frmAlertXy"))); }

frmAlertXy* frmAlertXy::instance()
{
    // An open list is reused, so a new search refills the same window. A new one deletes itself on
    // close, so callers should ask again instead of keeping the pointer.
    if (frmAlertXy* open = openInstance()) return open;
    auto* w = new frmAlertXy();
    w->setAttribute(Qt::WA_DeleteOnClose, true);
    RegisterForm(w);
    return w;
}

LedgerSheet& frmAlertXy::sheet() const { return ZorvGrid1->sheet(); }

void frmAlertXy::InitColWidth()
{
    const bool ap = isAp(m_sysId);
    const char* heads[7] = {ap ? "供应商编码" : "客户编码", ap ? "供应商名称" : "客户名称", ap ? "供应商简称" : "客户简称",
                            "信用额度", ap ? "应付账款" : "应收账款", "信用余额", "比率(%)"};
    // The shares add up to ten tenths. A grid 800 pixels wide gives 12000 twips: 2400 for each of
    // the first three columns and 1200 for each of the other four.
    const int tenths[7] = {2, 2, 2, 1, 1, 1, 1};
    // The grid's width in twips (15 a pixel).
    const int width = ZorvGrid1->width() * 15;
    LedgerSheet& s = sheet();
    for (int c = 0; c < 7; ++c) {
        s.setText(0, c, QString::fromUtf8(heads[c]));
        s.setColumnLayout(c, width * tenths[c] / 10, 0);
    }
    ZorvGrid1->layoutColumns();
}

void frmAlertXy::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Guarded(QStringLiteral("布局"), [this] {
        CTBCtrl1->followBigButtonItem(BigButtonTicked());
        InitColWidth();
    });
}

// Returns false when there is no condition, when the query fails, or when nothing was found and
// bShowNull is false; each of these ends the claim. With bShowNull true an empty result still
// shows the window, with the heading row alone.
bool frmAlertXy::ShowMe(bool bShowNull)
{
    const Session s = CurrentSession();
    // Shared way out for the refusals: it undoes the wait cursor and gives back the claim, which
    // would otherwise stay held with no filled list to end it.
    const auto fail = [&] {
        QApplication::restoreOverrideCursor();
        clsTask().TaskEnd(m_sysId + kCreditClaim);
        return false;
    };
    if (!oAlert) return fail();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (bShowNull) LblCaption->setText(QStringLiteral("正在装入信用报警信息，请稍侯..."));
    // Lets the loading text paint before the query call holds up the event loop.
    QCoreApplication::processEvents();
    ArReportServer server;
    std::optional<RecordSet> rs = server.CreditAlert(s, oAlert->toXml());
    // No record set means the query failed; an empty one is a valid answer and is handled below.
    if (!rs) {
        SysMsgBox(QStringLiteral("报警查询过程出现异常，请与当地代理商或开发商联系！"), mb::Critical);
        if (bShowNull) LblCaption->clear();
        return fail();
    }
    if (rs->recordCount() == 0 && !bShowNull) return fail();
    // The rate is already in percent, so 10 shows as "10%"; the 'g' format adds no trailing zeros.
    txtexch->setText(QString::number(oAlert->fCreditRate, 'g', 15) + QLatin1Char('%'));
    // The cut-off date the list was made to, the login date without one.
    const QDate cut = QDate::fromString(oAlert->dDate, QStringLiteral("yyyy-M-d"));
    txtjzrq->setText((cut.isValid() ? cut : s.loginDate).toString(QStringLiteral("yyyy-MM-dd")));
    // Blocks new commands while the loop below lets events through, and tells closeEvent to
    // refuse.
    Toolbar1->setEnabled(false);
    LedgerSheet& g = sheet();
    g.setRedraw(false);
    g.reset(1, 1, 1);
    for (int c = 3; c <= 6; ++c) g.setColumnLayout(c, g.colWidth(c), 1);
    Money owed, left;
    for (int r = 0; r < rs->recordCount(); ++r) {
        const auto v = [&](const char* name) { return rs->at(r, QLatin1String(name)).value(); };
        // Amounts go through Money so that the totals are added up in that type and not as
        // doubles.
        const Money line = Money::fromVariant(v("iCreLine")), amount = Money::fromVariant(v("iRAmount")),
                    rest = Money::fromVariant(v("iRCredit"));
        owed = owed + amount;
        left = left + rest;
        // The server's rate is a fraction: 0.85 becomes 85 under the percent heading.
        g.addItem(QStringList{v("cDwCode").toString(), v("cDwName").toString(), v("cDwAbbName").toString(),
                              AmountCell(line), AmountCell(amount), AmountCell(rest),
                              QString::number(100 * v("iCreRate").toDouble(), 'g', 15)}
                      .join(QLatin1Char('\t')));
        // After rows 100, 200 and so on, drawing is switched on briefly and events are handled, so
        // a long list appears in steps and the window stays responsive.
        if ((r + 1) % 100 == 0) {
            g.setRedraw(true);
            g.setRedraw(false);
            QCoreApplication::processEvents();
        }
    }
    // The heading counts as one row, so the total is added only when at least one record was
    // listed. Credit line and rate stay blank in it.
    if (g.rows() > 1)
        g.addItem(QStringList{QStringLiteral("合计"), QString(), QString(), QString(), AmountCell(owed), AmountCell(left), QString()}
                      .join(QLatin1Char('\t')));
    g.setRedraw(true);
    ZorvGrid1->layoutColumns();
    LblCaption->clear();
    Toolbar1->setEnabled(true);
    // Only a window not yet on screen is shown and maximized; a refill leaves the size the user
    // chose.
    if (!isVisible()) {
        ShowModeless(this);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    raise();
    QApplication::restoreOverrideCursor();
    return true;
}

QString frmAlertXy::headerXml() const
{
    return PrintHeaderXml({{QString(), QStringLiteral("0,200"), QStringLiteral("800"), QString()},
                           {LblExch->text(), QStringLiteral("800,200"), QStringLiteral("400"), txtexch->text()},
                           {LblRQ->text(), QStringLiteral("1200,200"), QStringLiteral("400"), txtjzrq->text()}});
}

print::PrintControl& frmAlertXy::PrintControl1()
{
    // Created at the first print. The module id here must match the one printGrid loads from, or
    // saved format changes would not be found again.
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_AlertXY_")));
    }
    return *m_print;
}

void frmAlertXy::printGrid(int mode)
{
    // With the heading row alone there is nothing to print.
    if (sheet().rows() <= 1) return;
    PrintGrid(mode, sheet(), PrintControl1(), lblTitle->text(), this, QVariant(), QVariant(),
              LoadPrnFormat(PrnModuleId(QStringLiteral("_AlertXY_"))), headerXml());
}

void frmAlertXy::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // A negative mode means the key is no print command, and the remaining keys are tried.
    if (const int mode = printMode(k); mode >= 0) Guarded(QStringLiteral("打印"), [&] { printGrid(mode); });
    else if (k == QLatin1String("tb_find")) ShowModal(frmAlertXyTJ::instance());
    else if (k == QLatin1String("tb_help")) ShowHelp(this, property("HelpContextID").toLongLong());
    else if (k == QLatin1String("tb_exit")) close();
}

void frmAlertXy::keyPressEvent(QKeyEvent* event)
{
    // Keys that resultListKey does not take go on to the base class.
    if (!resultListKey(event, [this](const QString& k) { return button(k); }, [this](const QString& k) { ButtonClick(k); }))
        QWidget::keyPressEvent(event);
}

void frmAlertXy::closeEvent(QCloseEvent* event)
{
    // ShowMe handles events while filling, so a close can arrive in mid-loop. Accepting it would
    // delete this window, and the grid with it, under the running loop.
    if (!Toolbar1->isEnabled()) {
        event->ignore();
        return;
    }
    oAlert.reset();
    // After a confirmation the dialog is only hidden, so it is unloaded here together with the
    // list.
    if (frmAlertXyTJ* d = frmAlertXyTJ::openInstance()) UnloadForm(d);
    // Ends the claim taken by the dialog's confirmation, so that the function can be claimed
    // again.
    if (hasGlobals() && globals().gLogin) clsTask().TaskEnd(m_sysId + kCreditClaim);
    QWidget::closeEvent(event);
}

}  // namespace arap
