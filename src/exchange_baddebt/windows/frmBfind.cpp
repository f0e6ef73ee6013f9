/*
 * Shows the bad-debt reserve and its movements as one row of five figures. Start takes the claim
 * and calls Refresh, which reads the figures and decides which toolbar buttons are enabled; that
 * state then governs both the toolbar commands and the double click on the grid. The detail
 * command opens frmBdetail or activates the one already open. Printing uses a control that is
 * created on first use, and closing the window releases the claim.
 */
#include "exchange_baddebt/windows/frmBfind.h"

#include "exchange_baddebt/windows/BadQueryKit.h"
#include "exchange_baddebt/windows/frmBdetail.h"
#include "exchange_baddebt/BadDebtOccurrence.h"
#include "exchange_baddebt/BadDebtQuery.h"
#include "platform/db/Error.h"
#include "platform/print/PrintControl.h"
#include "platform/session/Session.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/TitleBand.h"
#include "platform/ui/ToolBarButtons.h"
#include "platform/ui/VouchList.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

// Defined here and also used by frmBdetail, so one logging rule covers both windows.
Q_LOGGING_CATEGORY(lcBadQueryWindows, "arap.baddebt.query")

namespace {

const ToolBarButton kFindButtons[] = {{"print", "打印"},   {"preview", "预览"}, {"out", "输出"},  {"", ""},     {"detail", "详细"},
                                      {"refresh", "刷新"}, {"", ""},            {"help", "帮助"}, {"exit", "退出"}};
// Runs parallel to kFindButtons, separators included, so a button added there needs its caption at
// the same position here.
const char* const kFindCaptions[] = {"打印", "预览", "输出", "", "详细", "刷新", "", "帮助", "退出"};
const QString kFindTitle = QStringLiteral("坏账查询");
const QString kNoPara = QStringLiteral("坏账计提参数未设置");
constexpr int kRight = 7;

// "##,##0.00"; empty for none.
QString shown(const std::optional<Money>& m) { return m ? m->toGroupedString(2) : QString(); }

}  // namespace

// ---------------------------------------------------------------- frmBfind

frmBfind::frmBfind(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBfind"));
    setWindowTitle(kFindTitle);
    setProperty("HelpContextID", kBadQueryHelpId);
    Toolbar1 = newToolbar(this, kFindButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->installEventFilter(this);
    QFrame* band = titleBand(this, kFindTitle, Label1);

    SuperGrid1 = new SuperGridView(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    GridSheet& sheet = grid().sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFont(QStringLiteral("宋体"), 9);
    // Row 0 holds the headings and row 1 the figures; cell and Refresh rely on that row number.
    sheet.setFixedRows(1);
    sheet.setFixedCols(0);
    SuperGrid& g = grid();
    g.setCols(5);
    g.setRows(2);
    const char* heads[5] = {"坏账准备期初余额", "坏账计提", "坏账发生", "坏账收回", "坏账准备余额"};
    for (int c = 0; c < 5; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        sheet.setColAlignment(c, kRight);
        g.setColwidth(c, 2000);
        g.setReadOnly(1, c, true);
    }
    // Mouse events of a scrolling view are delivered to its viewport, so a filter on the view
    // itself would miss the double click.
    SuperGrid1->viewport()->installEventFilter(this);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Toolbar1);
    box->addWidget(band);
    box->addWidget(SuperGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->installEventFilter(this);
    // Twips at 15 to the pixel: 444 by 182 pixels.
    resize(6660 / 15, 2730 / 15);
}

frmBfind::~frmBfind() = default;

SuperGrid& frmBfind::grid() const { return SuperGrid1->grid(); }

QString frmBfind::cell(int col) const { return grid().TextMatrix(1, col); }

QAction* frmBfind::button(const QString& key) const { return actionOf(Toolbar1, key); }

// Created once and then reused, so the handler that stores a changed format is attached a single
// time.
print::PrintControl& frmBfind::RTPrn1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        StorePrnFormatOnChange(*m_print, PrnModuleId(QStringLiteral("_BadFind_")));
    }
    return *m_print;
}

void frmBfind::TBReDraw() { setCaptions(Toolbar1, CTBCtrl1, kFindCaptions); }

// Has to be called before the window is shown, since the constructor sets neither captions nor
// figures. Refresh comes before the bar's final redraw, which then finds the button states
// settled.
void frmBfind::Start(TaskClaim claim)
{
    m_claim = std::move(claim);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    TBReDraw();
    Refresh();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
    SetGridStyle(SuperGrid1);
}

void frmBfind::Refresh()
{
    const Session s = CurrentSession();
    SuperGrid& g = grid();
    // Blanked before the read, so that a failure does not leave old figures standing.
    for (int c = 0; c < 5; ++c) g.setTextMatrix(1, c, QString());
    BadDebtTotals totals;
    std::optional<BadDebtReserve> reserve;
    int method = 0;
    // Database errors are not this window's to report: the cells stay empty.
    try {
        totals = ReadBadDebtTotals(s);
        method = BadDebtMethod(s);
        // Direct write-off keeps no reserve, so under that method columns 0, 1 and 4 stay blank
        // and nothing is read for them.
        if (method != kDirectWriteOff) reserve = ReadBadDebtReserve(s);
    } catch (const Error& e) {
        qCWarning(lcBadQueryWindows).noquote() << "bad-debt figures not read:" << e.description();
        // Leaves before the buttons are touched, so they keep the state they had.
        return;
    }
    // Occurrences and recoveries are shown under either method, even if the reserve turns out to
    // be missing below.
    g.setTextMatrix(1, 2, totals.occurred.toGroupedString(2));
    g.setTextMatrix(1, 3, totals.recovered.toGroupedString(2));
    // An earlier run may have disabled these because the reserve was missing.
    for (const char* key : {"print", "preview", "out", "refresh"})
        if (QAction* a = button(QLatin1String(key))) a->setEnabled(true);
    // Without a single row in the totals there is no detail to open.
    button(QStringLiteral("detail"))->setEnabled(totals.anyRow);
    if (method != kDirectWriteOff) {
        // No reserve under a method that needs one means its parameters are not set. This step
        // must follow the enabling above, because it also turns off the detail button that
        // existing rows may have just switched on.
        if (!reserve) {
            SysMsgBox(kNoPara, mb::Exclamation);
            for (const char* key : {"print", "preview", "out", "detail", "refresh"})
                if (QAction* a = button(QLatin1String(key))) a->setEnabled(false);
        } else {
            // A figure that is absent leaves its cell blank, which keeps it apart from a real
            // 0.00.
            g.setTextMatrix(1, 0, shown(reserve->opening));
            g.setTextMatrix(1, 1, shown(reserve->provided));
            g.setTextMatrix(1, 4, shown(reserve->balance));
        }
    }
    // The big-button bar is redrawn because the enabled states may have changed.
    CTBCtrl1->Redraw();
}

void frmBfind::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // A disabled button does nothing, also when reached by its key.
    if (QAction* a = button(k); a && !a->isEnabled()) return;
    // The number is the mode passed on to PrintGrid: 0 prints, 1 previews, 2 outputs.
    if (k == QLatin1String("print")) print(0);
    else if (k == QLatin1String("preview")) print(1);
    else if (k == QLatin1String("out")) print(2);
    else if (k == QLatin1String("detail")) showDetail();
    else if (k == QLatin1String("refresh")) Refresh();
    else if (k == QLatin1String("help")) ShowHelp(this, kBadQueryHelpId);
    else if (k == QLatin1String("exit")) close();
}

// Obeys the same enabled state as the toolbar button, so a double click cannot open an empty
// detail list.
void frmBfind::Grid_DblClick()
{
    if (button(QStringLiteral("detail"))->isEnabled()) showDetail();
}

// An open detail window is brought forward without rereading its rows. A new one is filled before
// it is shown, because its constructor loads nothing.
void frmBfind::showDetail()
{
    if (ActivateForm(QStringLiteral("frmBdetail"))) return;
    auto* w = new frmBdetail;
    w->Refresh();
    ShowModeless(w);
}

void frmBfind::print(int mode)
{
    const GridSheet& sheet = grid().sheet();
    if (sheet.rows() <= sheet.fixedRows()) return;
    // The stored format is applied: the printout follows the user's format.
    const QString key = PrnModuleId(QStringLiteral("_BadFind_"));
    // The format is loaded at each print, so one saved through RTPrn1 under the same id applies
    // the next time. Guarded takes care of a failure while printing.
    Guarded(QStringLiteral("打印"),
            [&] { PrintGrid(mode, sheet, RTPrn1(), kFindTitle, this, QVariant(), QVariant(), LoadPrnFormat(key)); });
}

void frmBfind::keyPressEvent(QKeyEvent* event)
{
    if (isHelpKey(event)) {
        ShowHelp(this, kBadQueryHelpId);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmBfind::eventFilter(QObject* watched, QEvent* event)
{
    // The position is not looked at, so a double click anywhere in the grid counts. Returning true
    // keeps it from the grid's own handling.
    if (watched == SuperGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Grid_DblClick();
        return true;
    }
    if ((watched == Toolbar1 || watched == CTBCtrl1) && toolbarPressed(this, Toolbar1, watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

// Released here and not left to the destructor, because closing a widget does not by itself delete
// it.
void frmBfind::closeEvent(QCloseEvent* event)
{
    m_claim.release();
    event->accept();
}

void RegisterBadQueryWindows(WindowRegistry& registry)
{
    // Unlike a modal dialog, this window outlives the command: it is created on the heap, takes
    // the claim with it, and the command returns 1 at once. Maximizing comes last and overrides
    // the size set in the constructor.
    registry.add(QStringLiteral("frmBfind"), [](const WindowRequest& r) {
        auto* w = new frmBfind;
        w->Start(TaskClaim::adopt(r.claim));
        ShowModeless(w);
        w->showMaximized();
        return 1;
    });
}

}  // namespace arap
