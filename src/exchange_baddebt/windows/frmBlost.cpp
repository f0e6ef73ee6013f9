/*
 * Shows the documents found for a loss as a grid, takes an amount per document and books the
 * result. The data lives in m_sheet and the grid is a picture of it: entries, toggles and the
 * select buttons change the sheet first, and Refill then paints it again. Typed amounts arrive
 * through the grid's signals, double clicks through the event filter. Booking takes customer,
 * currency, rate and date from the hidden conditions dialog, so that dialog has to stay alive
 * until the list closes, and closing the list disposes of it.
 */
#include "exchange_baddebt/windows/frmBlost.h"

#include "exchange_baddebt/windows/OccurrenceKit.h"
#include "exchange_baddebt/windows/frmBoccur.h"
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/CurrentSession.h"
#include "shell/DateText.h"
#include "shell/Globals.h"
#include "shell/Lookups.h"
#include "shell/MessageBox.h"
#include "shell/Vouchers.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/SuperGrid.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace arap {

namespace {

const QString kTotal = QStringLiteral("合  计");

const ToolBarButton kButtons[] = {{"all", "全选"}, {"none", "全消"}, {"", ""},       {"find", "查询"}, {"", ""},
                                  {"ok", "确认"},  {"", ""},         {"help", "帮助"}, {"cancel", "退出"}};
// Paired with kButtons by position, with an empty text where a separator stands; a button added,
// moved or removed there needs the same change here, or the captions shift.
const char* const kCaptions[] = {"全选", "全消", "", "查询", "", "确认", "", "帮助", "退出"};

// The grid's columns.
constexpr int kColType = 2;
constexpr int kColNumber = 3;
constexpr int kColDate = 4;
constexpr int kColDue = 5;
constexpr int kColBalance = 6;
constexpr int kColDept = 7;
constexpr int kColPerson = 8;
constexpr int kColAmount = 9;
// Columns 0 and 1 have no constant: they are kept empty and zero wide, so the visible columns
// start at kColType.
constexpr int kCols = 10;
// The super grid's alignment codes.
constexpr int kLeft = 1;
constexpr int kCentre = 4;
constexpr int kRight = 7;

// Compares the keys without regard to case and gives null for an unknown key, so callers have to
// test the result.
QAction* actionOf(QToolBar* bar, const QString& key)
{
    for (QAction* a : bar->actions())
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0) return a;
    return nullptr;
}

}  // namespace

// The dialog is kept in a QPointer, which turns null by itself if the dialog is destroyed first;
// that is why the other methods test m_conditions before using it.
frmBlost::frmBlost(frmBoccur* conditions, QWidget* parent) : QWidget(parent), m_conditions(conditions)
{
    setObjectName(QStringLiteral("frmBlost"));
    setWindowTitle(QStringLiteral("发生坏账损失"));
    setProperty("HelpContextID", kOccurrenceHelpId);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolBarButtons(Toolbar1, kButtons, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    Toolbar1->installEventFilter(this);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Picture1"));
    LabTitle = new QLabel(QStringLiteral("坏账发生单据明细"), header);
    LabTitle->setObjectName(QStringLiteral("LabTitle"));
    QFont big = LabTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    LabTitle->setFont(big);
    LabTitle->setAlignment(Qt::AlignCenter);
    auto* headBox = new QHBoxLayout(header);
    headBox->addWidget(LabTitle);

    SuperGrid1 = new SuperGridView(this);
    SuperGrid1->setObjectName(QStringLiteral("SuperGrid1"));
    GridSheet& sheet = grid().sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFont(QStringLiteral("宋体"), 9);
    sheet.setFixedRows(1);
    sheet.setFixedCols(0);
    // Qt delivers the mouse events of an item view to its viewport, so a filter on SuperGrid1
    // itself would not see the double clicks.
    SuperGrid1->viewport()->installEventFilter(this);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(Toolbar1);
    box->addWidget(header);
    auto* gridBox = new QHBoxLayout;
    // The grid ends 400 twips above the bottom.
    gridBox->setContentsMargins(8, 0, 8, 400 / kTwipsPerPixel);
    gridBox->addWidget(SuperGrid1);
    box->addLayout(gridBox, 1);
    CTBCtrl1 = new BigButtonBar(Toolbar1, this);
    CTBCtrl1->installEventFilter(this);

    SuperGrid& g = grid();
    // The handler answers by writing to the reference cancel, so it has to run before the emit
    // returns; a queued connection would answer too late.
    connect(&g, &SuperGrid::validateCell, this,
            [this](const QString& text, bool& cancel, int row, int col) { checkEntry(text, cancel, row, col); },
            Qt::DirectConnection);
    // By now checkEntry has put the amount into the sheet; painting again shows the sheet's own
    // form of it and the new totals.
    connect(&g, &SuperGrid::cellCommitted, this, [this](int, int) { Refill(); });
    layOut();
    setWindowIcon(ModuleIcon(QStringLiteral("AR")));
    TBReDraw();
    CTBCtrl1->followBigButtonItem(BigButtonTicked());
    CTBCtrl1->Redraw();
}

frmBlost::~frmBlost() = default;

SuperGrid& frmBlost::grid() const { return SuperGrid1->grid(); }

QString frmBlost::cell(int row, int col) const { return grid().TextMatrix(row, col); }

QAction* frmBlost::button(const QString& key) const { return actionOf(Toolbar1, key); }

void frmBlost::TBReDraw()
{
    // Actions and captions are matched by index, and the loop stops at the shorter of the two.
    const QList<QAction*> actions = Toolbar1->actions();
    for (int i = 0; i < actions.size() && i < int(std::size(kCaptions)); ++i)
        actions[i]->setText(QString::fromUtf8(kCaptions[i]));
    if (CTBCtrl1 && CTBCtrl1->isVisible()) CTBCtrl1->Redraw();
}

void frmBlost::layOut()
{
    SuperGrid& g = grid();
    g.setCols(kCols);
    // Leaves the header row alone; document rows come with Refill.
    g.setRows(1);
    GridSheet& sheet = g.sheet();
    const char* heads[kCols] = {"", "", "单据类型", "单据编号", "单据日期", "到 期 日", "余    额", "部    门", "业 务 员",
                                "本次发生坏账金额"};
    const int widths[kCols] = {0, 0, 1200, 1200, 1200, 1200, 1200, 1600, 1600, 2200};
    const int aligns[kCols] = {kCentre, kLeft, kLeft, kLeft, kLeft, kLeft, kRight, kLeft, kLeft, kRight};
    for (int c = 0; c < kCols; ++c) {
        sheet.setText(0, c, QString::fromUtf8(heads[c]));
        g.setColwidth(c, widths[c]);
        sheet.setColAlignment(c, aligns[c]);
    }
    sheet.setRowHeight(0, 300);
    g.setColMaxLength(kColAmount, 16);
    SetGridStyle(SuperGrid1);
}

// Rebuilds the grid from the sheet; it reads m_sheet and changes nothing in it, so it can be
// called after any change.
void frmBlost::Refill()
{
    SuperGrid& g = grid();
    const int n = m_sheet.documentCount();
    // Header, documents and one total row: 3 documents give 5 rows, with the documents in rows 1
    // to 3 and the total in row 4. Without documents there is no total row.
    g.setRows(1 + n + (n > 0 ? 1 : 0));
    for (int i = 0; i < n; ++i) {
        const OccurrenceRow& r = m_sheet.rows()[size_t(i)];
        const int row = i + 1;
        // Missing dates and a missing amount are shown as blanks, so a row with no amount chosen
        // looks different from one holding zero.
        const QString cells[kCols] = {QString(),
                                      QString(),
                                      r.typeName,
                                      r.vouchId,
                                      r.date.isValid() ? r.date.toString(kDay) : QString(),
                                      r.due.isValid() ? r.due.toString(kDay) : QString(),
                                      grouped(r.balance),
                                      r.department,
                                      r.person,
                                      r.amount ? grouped(*r.amount) : QString()};
        for (int c = 0; c < kCols; ++c) {
            g.setTextMatrix(row, c, cells[c]);
            // Just the amount column can be edited; the other cells come from the query.
            g.setReadOnly(row, c, c != kColAmount);
        }
    }
    if (n > 0) {
        const int total = n + 1;
        // This row may have shown a document in an earlier, longer list: with 5 documents before
        // and 3 now, row 4 still belonged to the fourth. Its texts are blanked and its amount cell
        // is locked again.
        for (int c = 0; c < kCols; ++c) {
            g.setTextMatrix(total, c, QString());
            g.setReadOnly(total, c, true);
        }
        g.setTextMatrix(total, kColType, kTotal);
    }
    showTotals();
}

void frmBlost::showTotals()
{
    const int n = m_sheet.documentCount();
    // With no documents Refill makes no total row, so there is nothing to write to.
    if (n == 0) return;
    grid().setTextMatrix(n + 1, kColBalance, grouped(m_sheet.totalBalance()));
    grid().setTextMatrix(n + 1, kColAmount, m_sheet.totalAmountText());
}

// Hands a typed amount to the sheet, which decides whether it is acceptable. Setting cancel tells
// the grid that the entry was refused; header, total row and other columns pass unchecked.
void frmBlost::checkEntry(const QString& text, bool& cancel, int row, int col)
{
    if (col != kColAmount || row < 1 || row > m_sheet.documentCount()) return;
    // Grid row 1 is the sheet's document 0, because the header takes row 0.
    const OccurrenceAnswer a = m_sheet.enter(row - 1, text);
    if (!a.ok) {
        SysMsgBox(a.text, a.flags);
        cancel = true;
    }
}

void frmBlost::Grid_DblClick(int row, int col)
{
    // The amount column is left out because a double click there belongs to editing; the header
    // and the total row have no document behind them.
    if (col == kColAmount || row < 1 || row > m_sheet.documentCount()) return;
    const OccurrenceAnswer a = m_sheet.toggle(row - 1);
    if (!a.ok) {
        SysMsgBox(a.text, a.flags);
        return;
    }
    Refill();
}

void frmBlost::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("all")) {
        // An open cell edit is settled first. If EndEdit fails, the command stops, so selecting
        // does not run over an entry that is still being disputed.
        if (!grid().EndEdit()) return;
        m_sheet.selectAll();
        Refill();
    } else if (k == QLatin1String("none")) {
        if (!grid().EndEdit()) return;
        m_sheet.clearAll();
        Refill();
    } else if (k == QLatin1String("find")) {
        if (!m_conditions) return;
        // Pressing 确定 in the dialog loads this same window's sheet again and refills the grid, so
        // nothing is left to fetch here. The pointer is tested again afterwards because the dialog
        // may have gone while it was shown.
        ShowModal(m_conditions);
        // The dialog stays loaded, hidden, while the list is open.
        if (m_conditions) RegisterForm(m_conditions);
    } else if (k == QLatin1String("ok")) {
        book();
    } else if (k == QLatin1String("help")) {
        ShowHelp(this, kOccurrenceHelpId);
    } else if (k == QLatin1String("cancel")) {
        close();
    }
}

// Works in a fixed order: something chosen, open edit settled, all amounts checked, request built,
// booked. The sheet is told through booked() only after a number has come back, so a failure on
// the way leaves the chosen amounts in place.
void frmBlost::book()
{
    if (m_sheet.totalAmount() <= Money()) {
        SysMsgBox(kOccurrenceNothingChosen, mb::Information);
        return;
    }
    if (!grid().EndEdit()) return;
    // Every amount is checked, also one 全选 took from a negative balance.
    if (const OccurrenceAnswer a = m_sheet.check(); !a.ok) {
        SysMsgBox(a.text, a.flags);
        // The sheet counts its rows from 0, so 1 is added for the header; the cursor lands on the
        // refused amount.
        grid().setCurrentCell(a.row + 1, kColAmount);
        return;
    }
    if (!m_conditions) return;
    const Session s = CurrentSession();
    clsHzfs request;
    // The head is read from the dialog now, at booking time. If building the request fails,
    // Guarded returns false and nothing is booked.
    if (!Guarded(windowTitle(), [&] { request = m_sheet.request(s, m_conditions->head()); })) return;
    Money local;
    // The request's collection is counted from 1, so the last index is count() itself.
    for (long i = 1; i <= request.CDJs->count(); ++i) local += request.CDJs->item(i)->iAmount;
    if (local <= Money()) return;
    const OccurrenceBooking b = BookOccurrence(s, request);
    // An empty number is the sign of failure; the general text stands in when the error brings
    // none of its own.
    if (b.number.isEmpty()) {
        SysMsgBox(b.error.isEmpty() ? QStringLiteral("记账失败") : b.error, mb::Critical);
        return;
    }
    // The booking is already done here. A refusal of the question or a failure while making the
    // voucher therefore does not stop the sheet from being marked as booked below.
    if (SysMsgBox(QStringLiteral("是否立即制单"), mb::Question | mb::YesNo) == mb::IdYes)
        Guarded(windowTitle(), [&] { MakeProcPZ(QStringLiteral("9G"), b.number, QString()); });
    m_sheet.booked();
    Refill();
}

void frmBlost::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp(this, kOccurrenceHelpId);
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmBlost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SuperGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* m = static_cast<QMouseEvent*>(event);
        const QModelIndex at = SuperGrid1->indexAt(m->position().toPoint());
        // Clicks in the amount column fall through to the grid's own handling. Elsewhere the event
        // is consumed, even on the header or total row, where Grid_DblClick does nothing.
        if (at.isValid() && at.column() != kColAmount) {
            Grid_DblClick(at.row(), at.column());
            return true;
        }
    }
    if ((watched == Toolbar1 || watched == CTBCtrl1) && event->type() == QEvent::MouseButtonPress) {
        raise();
        activateWindow();
        const auto* m = static_cast<QMouseEvent*>(event);
        frmMain* main = MainForm();
        // The menu belongs to the main window and is shared, so its tick is set from this toolbar
        // just before it pops up.
        if (watched == Toolbar1 && m->button() == Qt::RightButton && main && main->MnuTB) {
            // Its text option is ticked while the first button shows a caption.
            const QList<QAction*> items = main->MnuTB->actions();
            const QList<QAction*> buttons = Toolbar1->actions();
            if (!items.isEmpty() && items.last()->isCheckable())
                items.last()->setChecked(!buttons.isEmpty() && !buttons.first()->text().isEmpty() &&
                                         Toolbar1->toolButtonStyle() != Qt::ToolButtonIconOnly);
            main->MnuTB->popup(m->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmBlost::closeEvent(QCloseEvent* event)
{
    // The dialog goes with the list: the customer's lock and the claim too.
    if (m_conditions) {
        frmBoccur* d = m_conditions;
        // Cleared before the teardown so that nothing in this window reaches the dialog once it is
        // being disposed of.
        m_conditions.clear();
        // Gives back the lock and the claim at once instead of waiting for the deferred deletion.
        d->unload();
        d->hide();
        // The list was created as a child of the dialog, so deleting the dialog directly could
        // destroy this window inside its own close handler; the event loop does it later.
        d->deleteLater();
    }
    event->accept();
}

}  // namespace arap
