/*
 * Lists the single bad-debt entries and lets the user print, preview, output or reread them. The
 * constructor prepares columns, formats and toolbar but reads no data, so the opener has to call
 * Refresh, as frmBfind does before showing the window. Refresh clears the model and binds a feed
 * to it. Model resets and later fetches both lead to hideTotals, which keeps the model's last row
 * out of sight. Toolbar commands arrive by key in Toolbar1_ButtonClick.
 */
#include "exchange_baddebt/windows/frmBdetail.h"

#include "exchange_baddebt/BadDebtOccurrence.h"
#include "exchange_baddebt/BadDebtQuery.h"
#include "exchange_baddebt/windows/BadQueryKit.h"
#include "exchange_baddebt/windows/frmBfind.h"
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

namespace {

const ToolBarButton kDetailButtons[] = {{"print", "打印"},   {"preview", "预览"}, {"out", "输出"},  {"", ""},
                                        {"refresh", "刷新"}, {"", ""},            {"help", "帮助"}, {"exit", "退出"}};
// Same order and count as kDetailButtons, with an empty text at each separator, so the two tables
// have to be changed together.
const char* const kDetailCaptions[] = {"打印", "预览", "输出", "", "刷新", "", "帮助", "退出"};

const QString kDetailTitle = QStringLiteral("坏账详细查询");

}  // namespace

frmBdetail::frmBdetail(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBdetail"));
    setWindowTitle(kDetailTitle);
    setProperty("HelpContextID", kBadQueryHelpId);
    Toolbar1 = newToolbar(this, kDetailButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->installEventFilter(this);
    QFrame* band = titleBand(this, kDetailTitle, Label1);

    SuperGrid1 = new VouchList(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    const auto col = [](const char* field, const char* caption, int width, int align) {
        ColItem c;
        c.FieldName = QLatin1String(field);
        c.Caption = QString::fromUtf8(caption);
        c.Width = width;
        c.Align = align;
        return c;
    };
    // The selection column stays in the model but is hidden, as nothing can be ticked in this
    // window.
    ColItem tick = col("SelCol", "选择", 0, 2);
    tick.Visible = false;
    // Alignment codes of the list: 0 left, 1 right.
    SuperGrid1->setColumns({tick, col("dRegDate", "日    期", 1200, 0), col("cDwName", "客户名称", 2400, 0),
                            col("cProcName", "类    型", 1200, 0), col("iAmount_f", "原币金额", 1600, 1),
                            col("iAmount", "本币金额", 1600, 1)});
    VouchListModel& m = SuperGrid1->model();
    m.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount")});
    m.setColFormat(QStringLiteral("dRegDate"), QStringLiteral("yyyy-mm-dd"));
    m.setColFormat(QStringLiteral("iAmount_f"), QStringLiteral("#,##0.00"));
    m.setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));
    SuperGrid1->setTitle(kDetailTitle);
    // Loaded and saved under the same id, so a print layout the user changes is found again when
    // the window is next opened.
    SuperGrid1->setPrintFormat(LoadPrnFormat(PrnModuleId(QStringLiteral("_BadDetail_"))));
    connect(SuperGrid1, &VouchList::printFormatChanged, this,
            [](const QString& format) { SavePrnFormat(PrnModuleId(QStringLiteral("_BadDetail_")), format); });
    // The list has no total row.
    connect(&m, &QAbstractItemModel::modelReset, this, [this] { hideTotals(); });
    // A fetch adds rows, so the row hidden until now may no longer be the last and has to be shown
    // again.
    connect(&m, &VouchListModel::rowsFetched, this, [this] { hideTotals(); });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Toolbar1);
    box->addWidget(band);
    box->addWidget(SuperGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->installEventFilter(this);
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    TBReDraw();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
    // Twips at 15 to the pixel: 493 by 349 pixels.
    resize(7395 / 15, 5235 / 15);
}

frmBdetail::~frmBdetail() = default;

QAction* frmBdetail::button(const QString& key) const { return actionOf(Toolbar1, key); }

// One of the model's rows is not data and is left out. The print commands take 0 to mean an empty
// list.
int frmBdetail::rowCount() const { return SuperGrid1->model().Rows() - 1; }

QString frmBdetail::cell(int row, const QString& field) const { return SuperGrid1->model().displayText(row, field); }

void frmBdetail::TBReDraw() { setCaptions(Toolbar1, CTBCtrl1, kDetailCaptions); }

// Goes through all rows, because the one hidden last time must reappear. With 3 rows, row 2 is
// hidden; when the model grows to 5, row 2 is shown and row 4 hidden. An empty model is left
// alone.
void frmBdetail::hideTotals()
{
    QTableView* v = SuperGrid1->view();
    const int rows = SuperGrid1->model().rowCount();
    for (int r = 0; r < rows; ++r) v->setRowHidden(r, r == rows - 1);
}

// The list is cleared before the read, so a failure cannot leave rows of an earlier query on
// screen. The session is fetched anew on each call.
void frmBdetail::Refresh()
{
    VouchListModel& m = SuperGrid1->model();
    m.clear();
    const Session s = CurrentSession();
    // Database errors are not this window's to report: the list stays empty.
    try {
        // Hands the model a source to draw from; rows that come in later are announced by
        // rowsFetched.
        m.bindFeed(BadDebtDetailFeed(s));
    } catch (const Error& e) {
        qCWarning(lcBadQueryWindows).noquote() << "bad-debt rows not read:" << e.description();
    }
    hideTotals();
}

// Keys are compared in lower case. Print, preview and output do nothing while the list is empty,
// and an unknown key is ignored.
void frmBdetail::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const bool rows = rowCount() > 0;
    if (k == QLatin1String("print")) {
        if (rows) SuperGrid1->print();
    } else if (k == QLatin1String("preview")) {
        if (rows) SuperGrid1->preview();
    } else if (k == QLatin1String("out")) {
        if (rows) SuperGrid1->output();
    } else if (k == QLatin1String("refresh")) {
        Refresh();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, kBadQueryHelpId);
    } else if (k == QLatin1String("exit")) {
        close();
    }
}

// The help key ends here; other keys go on to QWidget.
void frmBdetail::keyPressEvent(QKeyEvent* event)
{
    if (isHelpKey(event)) {
        ShowHelp(this, kBadQueryHelpId);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The filter sits on the toolbar and on the big-button bar, so a press on either is offered to
// toolbarPressed. True means it was handled and goes no further.
bool frmBdetail::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == Toolbar1 || watched == CTBCtrl1) && toolbarPressed(this, Toolbar1, watched, event)) return true;
    return QWidget::eventFilter(watched, event);
}

}  // namespace arap
