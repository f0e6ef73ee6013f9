/*
 * Shows in a modal grid how one document was settled, one line per settlement record. The
 * registered opener fills the public members from the request and calls Start(), which picks the
 * columns by indx, asks SettlementHistory for the lines and sizes the window to them; the members
 * must therefore be set before Start(). Printing works on the same sheet the grid shows. The
 * window closes itself when another window of the application becomes active, unless that window
 * is its own child.
 */
#include "queries/windows/FrmFindDjJS.h"

#include "platform/print/PrintControl.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "queries/SettlementHistory.h"
#include "queries/windows/FrmFindList.h"
#include "shell/CurrentSession.h"
#include "shell/MessageBox.h"
#include "shell/PrnFormat.h"
#include "shell/windows/Forms.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// The keys come back through ButtonClick(), which lowers them before comparing, so a key changed
// here must be changed there too.
const ToolBarButton kButtons[] = {{"Print", "打印"}, {"Preview", "预览"}, {"Output", "输出"}, {"", ""},
                                  {"Help", "帮助"},  {"Quit", "退出"}};

// The flex grid's alignment codes.
constexpr int kLeft = 1;
constexpr int kRight = 7;

// Widths are in twips, and right marks the amount columns, which get kRight instead of kLeft.
struct Column {
    const char* head;
    int twips;
    bool right;
};
// Nine columns for indx 3. Start() joins its cells in this same order, five texts and then four
// amounts, so the two must change together.
const Column kReceiptColumns[] = {{"单位名称", 1200, false}, {"核销方式", 1000, false}, {"单据类型", 1000, false},
                                  {"单据号", 1200, false},   {"币种", 600, false},     {"原币结算金额", 1200, true},
                                  {"原币余额", 900, true},   {"本币结算金额", 1200, true}, {"本币余额", 900, true}};
// Eight columns for the other kinds: four texts, then the same four amounts, original currency
// before local currency.
const Column kDocumentColumns[] = {{"结算时间", 1200, false}, {"核销方式", 1000, false},   {"结算单号", 1200, false},
                                   {"币种", 600, false},     {"原币结算金额", 1200, true}, {"原币余额", 900, true},
                                   {"本币结算金额", 1200, true}, {"本币余额", 900, true}};

// 1440 twips to the inch at 96 pixels to the inch make 15, so a 1200 twip column is 80 pixels
// wide.
constexpr int kTwipsPerPixel = 15;

QString amountText(Money m) { return m.toGroupedString(2); }

}  // namespace

QVariant FrmFindDjJS::Sheet::data(const QModelIndex& index, int role) const
{
    // Every header cell is centred.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.row() < fixedRows())
        return QVariant::fromValue(Qt::AlignHCenter | Qt::AlignVCenter);
    // Body cells and the other roles keep what the sheet itself answers, including the left or
    // right alignment set per column.
    return GridSheet::data(index, role);
}

FrmFindDjJS::FrmFindDjJS(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFindDjJS"));
    // Without a session the window takes the receivable side, which also decides the icon and the
    // help number.
    m_sysId = HasCurrentSession() ? CurrentSession().sysId() : QStringLiteral("AR");
    m_sheet.setTypeName(GridSheet::kFlexGrid);
    // Row 0 of the sheet carries the column heads, which is why the view's own headers are hidden
    // below.
    m_sheet.setFixedRows(1);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_buttons = AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { ButtonClick(key); });
    MGrid1 = new QTableView(this);
    MGrid1->setObjectName(QStringLiteral("MGrid1"));
    MGrid1->setModel(&m_sheet);
    MGrid1->horizontalHeader()->hide();
    MGrid1->verticalHeader()->hide();
    MGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    MGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar1);
    layout->addWidget(MGrid1, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->setObjectName(QStringLiteral("CTBCtrl1"));
}

// Defined here, where PrintControl is a complete type that m_print can delete.
FrmFindDjJS::~FrmFindDjJS() = default;

qint64 FrmFindDjJS::helpId() const { return m_sysId == QLatin1String("AP") ? 99300019 : 99350019; }

QString FrmFindDjJS::printKey() const { return PrnModuleId(QStringLiteral("_FindDetail_")); }

// The title is read from the current line of the open list, not from this window's members: type
// "应收单" and number "0012" give "应收单[0012]详细结算情况". With no list open both parts are empty and only
// the brackets and the fixed text remain.
QString FrmFindDjJS::printTitle() const
{
    const FrmFindList* list = FrmFindList::openInstance();
    const QString type = list ? list->getColValue(QStringLiteral("cTypeName")) : QString();
    const QString number = list ? list->getColValue(QStringLiteral("cVouchID")) : QString();
    return type + QLatin1Char('[') + number + QStringLiteral("]详细结算情况");
}

// Creates the print control at the first call and returns the same one afterwards, so the handler
// that stores a changed format is attached once.
print::PrintControl& FrmFindDjJS::RTPrn1()
{
    if (!m_print) {
        m_print = std::make_unique<print::PrintControl>();
        // A format the user changes is kept at once.
        StorePrnFormatOnChange(*m_print, printKey());
    }
    return *m_print;
}

void FrmFindDjJS::setLayoutOfKind()
{
    const std::span<const Column> cols = indx == 3 ? std::span<const Column>(kReceiptColumns) : std::span<const Column>(kDocumentColumns);
    m_sheet.setCols(int(cols.size()));
    // Cuts the sheet back to the header row, so that lines of an earlier Start() do not stay above
    // the new ones.
    m_sheet.setRows(1);
    for (int c = 0; c < int(cols.size()); ++c) {
        m_sheet.setText(0, c, QString::fromUtf8(cols[c].head));
        m_sheet.setColWidth(c, cols[c].twips);
        m_sheet.setColAlignment(c, cols[c].right ? kRight : kLeft);
        MGrid1->setColumnWidth(c, cols[c].twips / kTwipsPerPixel);
    }
}

void FrmFindDjJS::Start()
{
    // 1. Icon, help, pictures.
    setWindowIcon(ModuleIcon(m_sysId));
    setProperty("HelpContextID", helpId());
    // 2. – 4. The layout of the kind, then the lines.
    setLayoutOfKind();
    // Stays empty when there is no session; the grid then shows its heads without lines.
    SettlementResult result;
    if (HasCurrentSession()) {
        const Session s = CurrentSession();
        SettlementHistory history(s);
        SettlementRequest r;
        // 3 asks for a receipt and 2 for a document; any other value, including the opener's
        // default 1, asks for an invoice.
        r.kind = indx == 3 ? SettledKind::Receipt : indx == 2 ? SettledKind::Document : SettledKind::Invoice;
        r.typeCode = cVouchType;
        r.number = cVouchID;
        r.partner = cDwCode;
        r.amount = iZJe;
        r.amountF = iZJe_f;
        result = history.lines(r);
    }
    // Painting is held back while rows and widths change, and turned on again before the message
    // box can appear.
    MGrid1->setUpdatesEnabled(false);
    for (const HistoryLine& l : result.lines) {
        QStringList cells;
        if (indx == 3) cells << l.partnerName << l.style << l.typeName << l.number << l.currency;
        else cells << l.date << l.style << l.settleNumber << l.currency;
        cells << amountText(l.amountF) << amountText(l.balanceF) << amountText(l.amount) << amountText(l.balance);
        // The tabs separate the cells, so the number of joined texts has to equal the number of
        // columns of the layout.
        m_sheet.addItem(cells.join(QLatin1Char('\t')));
    }
    // The widths are the least a column takes: a column whose texts need
    // more (the amounts, in the desktop's font) gets what they need.
    int contentWidth = 0;
    for (int c = 0; c < m_sheet.cols(); ++c) {
        MGrid1->resizeColumnToContents(c);
        // A 900 twip amount column starts at 60 pixels; if its longest text needs 85 it becomes
        // 85, and if it needs 40 it stays at 60.
        MGrid1->setColumnWidth(c, qMax(m_sheet.colWidth(c) / kTwipsPerPixel, MGrid1->columnWidth(c)));
        contentWidth += MGrid1->columnWidth(c);
    }
    MGrid1->setUpdatesEnabled(true);
    if (result.error)
        SysMsgBox(QStringLiteral("查询结算情况出现异常，原因为[") + *result.error + QStringLiteral("]"), mb::Critical);
    // 5. Caption, width, centred.
    setWindowTitle(QStringLiteral("该单据详细结算情况："));
    // Room for both frame edges and the vertical scroll bar, added so that the columns fit without
    // scrolling sideways.
    const int frame = 2 * MGrid1->frameWidth() + MGrid1->verticalScrollBar()->sizeHint().width();
    // The least width is 9300 / 15 = 620 pixels for receipts and 8400 / 15 = 560 otherwise. The
    // resize comes before the move because centring uses the new rect().
    resize(qMax((indx == 3 ? 9300 : 8400) / kTwipsPerPixel, contentWidth + frame), height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // 6. Grid style, the bar as "显示大按钮" says.
    SetGridStyle(MGrid1);
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
    Form_Resize();
}

void FrmFindDjJS::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print")) print(0);
    else if (k == QLatin1String("preview")) print(1);
    else if (k == QLatin1String("output")) print(2);
    else if (k == QLatin1String("help")) ShowHelp(this, helpId());
    else if (k == QLatin1String("quit")) close();
}

void FrmFindDjJS::print(int mode)
{
    // PrintGrid prints nothing of a grid without lines.
    const QString title = printTitle();
    // Loaded at each print under the same key RTPrn1() stores to, so a format changed earlier is
    // picked up.
    const QString format = LoadPrnFormat(printKey());
    Guarded(QStringLiteral("打印"), [&] { PrintGrid(mode, m_sheet, RTPrn1(), title, this, QVariant(), QVariant(), format); });
}

// A null window, as when another application comes to the front, leaves this one open. Otherwise
// the parent chain is walked from the window upwards, and finding this window in it also keeps it
// open.
void FrmFindDjJS::focusMovedTo(QWidget* window)
{
    if (!window || !isVisible()) return;
    // Its own dialogs (print, preview, export) are children of it.
    for (QWidget* w = window; w; w = w->parentWidget())
        if (w == this) return;
    // Closing waits for the event loop because the call comes from within changeEvent(). With this
    // as context the timer's call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] { close(); });
}

void FrmFindDjJS::keyPressEvent(QKeyEvent* event)
{
    // Escape is taken before QDialog sees it, whose own handling would call reject() instead of
    // close().
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, helpId());
        return;
    }
    QDialog::keyPressEvent(event);
}

void FrmFindDjJS::changeEvent(QEvent* event)
{
    // Activation changes arrive for gaining and losing focus alike; only the loss is passed on.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) focusMovedTo(QApplication::activeWindow());
    QDialog::changeEvent(event);
}

void FrmFindDjJS::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void FrmFindDjJS::Form_Resize()
{
    // The box layout places the bar and fills the grid below it; only
    // which bar shows follows "显示大按钮".
    if (CTBCtrl1) CTBCtrl1->arrange();
}

void RegisterSettlementHistoryWindow(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmFindDjJS"), [](const WindowRequest& r) {
        // The claim is released first, before the lines are queried and before ShowModal() holds
        // this function until the window closes.
        ReleaseWindowClaim(r.claim);
        // Lives on the stack, so the window and its sheet are gone once ShowModal() has returned
        // its result.
        FrmFindDjJS window;
        window.indx = r.members.value(QStringLiteral("indx"), 1).toInt();
        window.cVouchType = r.members.value(QStringLiteral("cVouchType")).toString();
        window.cVouchID = r.members.value(QStringLiteral("cVouchID")).toString();
        window.cDwCode = r.members.value(QStringLiteral("cDwCode")).toString();
        window.iZJe = Money::fromVariant(r.members.value(QStringLiteral("iZJe")));
        window.iZJe_f = Money::fromVariant(r.members.value(QStringLiteral("iZJe_f")));
        window.Start();
        return ShowModal(&window);
    });
}

}  // namespace arap
