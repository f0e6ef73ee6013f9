/*
 * Lets the user pick one receipt from a read-only list and keeps its number and balance as text
 * for the caller. SetReceipts fills the rows under the heading; the OK button, Enter and a double
 * click all end in cmdOk_Click, which stores the current row and accepts the dialog. The caller
 * reads the flags and the two texts afterwards.
 */
#include "exchange_baddebt/windows/frmKmRef.h"

#include "platform/ui/FrozenColumns.h"
#include "shell/windows/SuperGrid.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace arap {

namespace {

constexpr int kTwipsPerPixel = 15;
// The super grid's alignment codes.
constexpr int kLeft = 1;
constexpr int kCentre = 4;
constexpr int kRight = 7;

}  // namespace

frmKmRef::frmKmRef(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKmRef"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    MSFlexGrid1 = new SuperGridView(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridSheet& sheet = grid().sheet();
    sheet.setTypeName(GridSheet::kSuperGrid);
    sheet.setFixedRows(1);
    sheet.setFixedCols(1);
    SuperGrid& g = grid();
    g.setCols(3);
    // Only the heading row exists until SetReceipts adds one row per receipt.
    g.setRows(1);
    g.setColwidth(0, 200);
    g.setColwidth(1, 1200);
    g.setColwidth(2, 1600);
    sheet.setText(0, 1, QStringLiteral("收款单号"));
    sheet.setText(0, 2, QStringLiteral("余额"));
    sheet.setColAlignment(0, kCentre);
    sheet.setColAlignment(1, kLeft);
    sheet.setColAlignment(2, kRight);
    sheet.setRowHeight(0, 500);
    // Mouse events of an item view arrive at its viewport, key events at the view itself, so the
    // filter is needed on both.
    MSFlexGrid1->viewport()->installEventFilter(this);
    // The list is read only: Enter picks the current receipt, as 确定 does.
    MSFlexGrid1->installEventFilter(this);
    // The fixed column stays in view once a widened column scrolls the list.
    m_frozen = new FrozenColumns(MSFlexGrid1);
    m_frozen->setCount(sheet.fixedCols());
    // The frozen column is a table view of its own, so a double click on it never reaches the main
    // grid's viewport.
    m_frozen->frozenView()->viewport()->installEventFilter(this);

    cmdOk = new QPushButton(QStringLiteral("确定"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(MSFlexGrid1, 1);
    box->addLayout(buttons);
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // Whole-number division: 3400 / 15 gives 226 pixels, and 40 more make the width 266.
    setFixedSize(3400 / kTwipsPerPixel + 40, 300);
}

frmKmRef::~frmKmRef() = default;

SuperGrid& frmKmRef::grid() const { return MSFlexGrid1->grid(); }

int frmKmRef::receiptCount() const { return grid().Rows() - 1; }

QString frmKmRef::cell(int row, int col) const { return grid().TextMatrix(row, col); }

void frmKmRef::setCurrentRow(int row) { grid().setCurrentCell(row, 1); }

// Receipt i goes to row i + 1, below the heading, with its balance as grouped text: 1234.5 is
// shown as "1,234.50". The first receipt becomes current so that Enter works at once; an empty
// list leaves just the heading.
void frmKmRef::SetReceipts(const std::vector<RecoveryReceipt>& receipts)
{
    SuperGrid& g = grid();
    g.setRows(1 + int(receipts.size()));
    for (int i = 0; i < int(receipts.size()); ++i) {
        g.setTextMatrix(i + 1, 1, receipts[size_t(i)].number);
        g.setTextMatrix(i + 1, 2, receipts[size_t(i)].balance.toGroupedString(2));
        for (int c = 0; c < 3; ++c) g.setReadOnly(i + 1, c, true);
    }
    if (!receipts.empty()) setCurrentRow(1);
}

void frmKmRef::cmdOk_Click()
{
    const int row = grid().Row();
    // With an empty list or the heading row current, nothing is stored and the dialog stays open.
    if (receiptCount() < 1 || row < 1 || row > receiptCount()) return;
    m_number = cell(row, 1);
    m_balance = cell(row, 2);
    m_picked = true;
    accept();
}

// Only this button sets m_cancelled. Closing the dialog by Esc or the title bar rejects it without
// passing here, which leaves both flags as they were.
void frmKmRef::cmdCancel_Click()
{
    m_cancelled = true;
    reject();
}

bool frmKmRef::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MSFlexGrid1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                cmdOk_Click();
                // The key is consumed, so neither the grid nor the default button acts on it a
                // second time.
                return true;
            }
        }
        return QDialog::eventFilter(watched, event);
    }
    QTableView* kept = m_frozen->frozenView();
    if ((watched == MSFlexGrid1->viewport() || watched == kept->viewport()) && event->type() == QEvent::MouseButtonDblClick) {
        const auto* m = static_cast<QMouseEvent*>(event);
        // The click position is relative to the viewport that received it, so the row must be
        // looked up in that same view. A double click beside the rows finds no index, and the row
        // already current is taken.
        const QTableView* view = watched == kept->viewport() ? kept : MSFlexGrid1;
        const QModelIndex at = view->indexAt(m->position().toPoint());
        if (at.isValid()) setCurrentRow(at.row());
        cmdOk_Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace arap
