/*
 * Runs an editable grid as two cooperating objects: SuperGrid holds the state and the rules,
 * SuperGridView the widgets. Mouse and keys go to the grid first; it ends an open edit, asks the
 * page through validateCell and validateRow, and only then changes its cell and signals. The view
 * follows those signals, moving the selection and laying an editor over the cell, so a refused
 * move leaves it where it was. Column widths, shown order and repaint state reach the view through
 * redrawChanged.
 */
#include "shell/windows/SuperGrid.h"

#include <QComboBox>
#include <algorithm>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace arap {

namespace {

// Packs a cell into one hash key, the row in the high 32 bits and the column in the low ones: row
// 2, column 3 gives 2 * 4294967296 + 3 = 8589934595. The casts through quint32 keep a negative
// column from spreading its sign bits over the row half.
quint64 cellKey(int row, int col) { return (quint64(quint32(row)) << 32) | quint32(col); }

// Twips to pixels at the suite's 15 twips per pixel.
int pixels(int twips) { return twips / 15; }

}  // namespace

SuperGrid::SuperGrid(QObject* parent) : QObject(parent)
{
    m_sheet.setTypeName(GridSheet::kSuperGrid);
}

void SuperGrid::setRows(int n)
{
    m_sheet.setRows(n);
    // Pulls the current row back inside the grid: with the cursor on row 5, cutting to 3 rows puts
    // it on row 2. With no rows left it rests at 0, which is then no real cell, so users of the
    // position still need their range checks.
    if (m_row >= n) m_row = qMax(0, n - 1);
}

void SuperGrid::setCols(int n)
{
    m_sheet.setCols(n);
    if (m_col >= n) m_col = qMax(0, n - 1);
}

void SuperGrid::setColwidth(int col, int twips)
{
    m_sheet.setColWidth(col, twips);
    // Sent with the flag unchanged, only to make the view apply its widths. While redraw is off
    // the view ignores them, and setRedraw(true) brings in the whole batch at once.
    emit redrawChanged(m_redraw);
}

bool SuperGrid::setCurrentCell(int row, int col)
{
    if (row < 0 || row >= Rows() || col < 0 || col >= Cols()) return false;
    if (row == m_row && col == m_col) return true;
    // The edit has to be settled while m_row and m_col still name its cell, and before the row
    // check, so that the page judges the row with the committed text in it.
    if (!EndEdit()) return false;
    if (row != m_row) {
        bool cancel = false;
        // Handed out by reference, so the page can choose where a refused row keeps the cursor.
        // Leaving (3,2) for row 4 with a cancel and stay set to 5 ends on (3,5), and the call
        // still returns false. A column out of range is ignored.
        int stay = m_col;
        emit validateRow(cancel, m_row, stay);
        if (cancel) {
            if (stay != m_col && stay >= 0 && stay < Cols()) {
                m_col = stay;
                emit currentCellChanged(m_row, m_col);
                emit selectionChanged();
            }
            return false;
        }
    }
    m_row = row;
    m_col = col;
    emit currentCellChanged(m_row, m_col);
    emit selectionChanged();
    return true;
}

void SuperGrid::setCellReadOnly(bool readOnly) { setReadOnly(m_row, m_col, readOnly); }

void SuperGrid::setReadOnly(int row, int col, bool readOnly)
{
    // Only the presence of a key counts, so making a cell writable removes its entry rather than
    // storing false.
    if (readOnly) m_readOnly.insert(cellKey(row, col), true);
    else m_readOnly.remove(cellKey(row, col));
}

bool SuperGrid::isReadOnly(int row, int col) const { return m_readOnly.contains(cellKey(row, col)); }

void SuperGrid::setColOrder(const QList<int>& order)
{
    m_order = order;
    emit redrawChanged(m_redraw);
}

QList<int> SuperGrid::colOrder() const
{
    // An order counts as whole when its sorted copy reads 0, 1, 2 and so on up to the last column.
    // With three columns {2,0,1} passes, while {0,0,2} has 0 where 1 is expected and gives way to
    // plain 0,1,2. As this is tested at each call, an order set before the columns are there takes
    // effect once their count fits.
    QList<int> sorted = m_order;
    std::sort(sorted.begin(), sorted.end());
    bool whole = sorted.size() == Cols();
    for (int i = 0; whole && i < sorted.size(); ++i) whole = sorted.at(i) == i;
    if (whole) return m_order;
    QList<int> plain;
    for (int c = 0; c < Cols(); ++c) plain << c;
    return plain;
}

bool SuperGrid::StartEdit()
{
    if (m_editing) return true;
    if (m_row < m_sheet.fixedRows() || m_row >= Rows() || m_col < 0 || m_col >= Cols() || cellReadOnly()
        || colKind(m_col) == ColKind::Shown)
        return false;
    // Flag and text are set before the signal because the view's showEditor reads both while
    // handling it.
    m_editing = true;
    m_editText = TextMatrix(m_row, m_col);
    emit editStateChanged(true);
    return true;
}

void SuperGrid::setEditText(const QString& text)
{
    if (!m_editing) return;
    // With a limit of 4, "12345" is kept as "1234"; a limit of 0 keeps everything.
    const int max = colMaxLength(m_col);
    m_editText = max > 0 ? text.left(max) : text;
}

bool SuperGrid::EndEdit()
{
    if (!m_editing) return true;
    const int row = m_row;
    const int col = m_col;
    bool cancel = false;
    emit validateCell(m_editText, cancel, row, col);
    // A refusal leaves the edit open and answers false. If the page's handler ended the edit
    // itself, nothing is left to write and the answer is true.
    if (cancel || !m_editing) return !m_editing;
    m_sheet.setText(row, col, m_editText);
    // The edit is closed before the signals go out, so a cellCommitted handler may move the
    // current cell without the same text being checked again.
    m_editing = false;
    emit editStateChanged(false);
    emit cellCommitted(row, col);
    return true;
}

void SuperGrid::CancelEdit()
{
    if (!m_editing) return;
    m_editing = false;
    emit editStateChanged(false);
}

void SuperGrid::setRedraw(bool on)
{
    m_redraw = on;
    emit redrawChanged(on);
}

void SuperGrid::moveNext()
{
    const QList<int> order = colOrder();
    // Searches by place in the shown order, not by column number: with the order {0,2,1} the
    // cursor on column 2 stands at place 1 and goes on to column 1. Past the last stop it wraps to
    // the first stop of the next row, which raises the row check; on the last row it stays put.
    for (qsizetype at = order.indexOf(m_col) + 1; at < order.size(); ++at)
        if (stopCol(order.at(at))) {
            setCurrentCell(m_row, order.at(at));
            return;
        }
    if (m_row + 1 >= Rows()) return;
    for (int c : order)
        if (stopCol(c)) {
            setCurrentCell(m_row + 1, c);
            return;
        }
}

int SuperGrid::nextCol(int col, int step) const
{
    const QList<int> order = colOrder();
    // Steps over places in the shown order until one holds a stop column. It does not wrap, so
    // running off either end gives -1.
    for (qsizetype at = order.indexOf(col) + step; at >= 0 && at < order.size(); at += step)
        if (stopCol(order.at(at))) return order.at(at);
    return -1;
}

void SuperGrid::keyAction(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab: {
        const int row = m_row;
        const int col = m_col;
        // EndEdit is also true when nothing was being edited, so Enter on a closed cell just moves
        // on. The position is compared because a handler may have moved the cursor during the
        // commit, and moving on from there would overrule the page's choice.
        if (EndEdit() && m_row == row && m_col == col) moveNext();
        return;
    }
    case Qt::Key_Left:
        if (m_editing) return;
        if (const int c = nextCol(m_col, -1); c >= 0) setCurrentCell(m_row, c);
        return;
    case Qt::Key_Escape:
        CancelEdit();
        return;
    default:
        return;
    }
}

void SuperGrid::clickButton()
{
    // StartEdit answers true for an edit already open, so the button works both on a closed cell
    // and in the middle of typing. A read-only cell stops here and the page is never asked.
    if (colKind(m_col) != ColKind::Reference || !StartEdit()) return;
    QString text = m_editText;
    emit referButton(text, m_row, m_col);
    // Goes through setEditText so that the page's text is cut to the column's length too, and is
    // dropped if the handler has closed the edit.
    setEditText(text);
}

QStringList SuperGrid::requestList()
{
    QStringList list;
    emit listRequest(m_row, m_col, list);
    return list;
}

SuperGridView::SuperGridView(QWidget* parent) : QTableView(parent), m_grid(new SuperGrid(this))
{
    setModel(&m_grid->sheet());
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    setStyleSheet(QStringLiteral("QTableView { selection-background-color: #F7F0E5; selection-color: black; "
                                 "background: white; }"));

    // The editors are children of the viewport because visualRect gives cell positions in viewport
    // coordinates, which placeEditor uses as they are.
    m_edit = new QLineEdit(viewport());
    m_edit->setObjectName(QStringLiteral("GridEdit"));
    m_edit->setFrame(false);
    m_edit->hide();
    m_edit->installEventFilter(this);
    m_button = new QToolButton(viewport());
    m_button->setObjectName(QStringLiteral("GridButton"));
    m_button->setText(QStringLiteral("…"));
    m_button->hide();
    m_list = new QComboBox(viewport());
    m_list->setObjectName(QStringLiteral("GridList"));
    m_list->hide();
    m_list->installEventFilter(this);

    // textEdited comes only from the user's typing, not from setText, so writing the shortened
    // text back into the box does not come round again.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_grid->setEditText(t);
        if (m_grid->editText() != t) m_edit->setText(m_grid->editText());
    });
    connect(m_button, &QToolButton::clicked, this, [this] {
        m_grid->clickButton();
        if (m_grid->editing()) m_edit->setText(m_grid->editText());
        m_edit->setFocus();
    });
    connect(m_list, &QComboBox::textActivated, this, [this](const QString& t) { m_grid->setEditText(t); });
    connect(m_grid, &SuperGrid::currentCellChanged, this, [this] { followCurrent(); });
    connect(m_grid, &SuperGrid::editStateChanged, this, [this](bool on) { showEditor(on); });
    connect(m_grid, &SuperGrid::focusRequested, this, [this] {
        if (m_grid->editing()) (m_list->isVisible() ? static_cast<QWidget*>(m_list) : m_edit)->setFocus();
        else setFocus();
    });
    connect(m_grid, &SuperGrid::redrawChanged, this, [this](bool on) {
        setUpdatesEnabled(on);
        if (on) applyWidths();
    });
    // A model reset makes the table view drop its current index and selection, so widths, order
    // and cursor are put back from the grid.
    connect(&m_grid->sheet(), &QAbstractItemModel::modelReset, this, [this] {
        applyWidths();
        followCurrent();
    });
}

void SuperGridView::applyWidths()
{
    const GridSheet& s = m_grid->sheet();
    for (int c = 0; c < s.cols(); ++c) {
        const int w = s.colWidth(c);
        setColumnHidden(c, w == 0);
        if (w > 0) setColumnWidth(c, pixels(w));
    }
    // The shown order: each column moved to its place, numbers unchanged.
    const QList<int> order = m_grid->colOrder();
    QHeaderView* h = horizontalHeader();
    // Places are filled from the left, and each move takes a column from further right, so places
    // already filled stay correct. For {2,0,1} from plain order, the first step brings column 2 to
    // place 0 and the other two already fit.
    for (int at = 0; at < order.size() && at < h->count(); ++at)
        if (h->visualIndex(order.at(at)) != at) h->moveSection(h->visualIndex(order.at(at)), at);
    for (int r = 0; r < s.fixedRows() && r < s.rows(); ++r) setRowHeight(r, 24);
    placeEditor();
}

void SuperGridView::followCurrent()
{
    const QModelIndex at = model()->index(m_grid->Row(), m_grid->Col());
    if (at.isValid()) {
        // The selection only mirrors the grid's cell. In an empty grid the index is invalid and
        // the selection is left alone.
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
        scrollTo(at);
    }
    placeEditor();
}

void SuperGridView::showEditor(bool editing)
{
    const bool list = m_grid->colKind(m_grid->Col()) == SuperGrid::ColKind::List;
    if (!editing) {
        m_edit->hide();
        m_button->hide();
        m_list->hide();
        if (m_edit->hasFocus() || m_list->hasFocus()) setFocus();
        return;
    }
    if (list) {
        // Filling the list leaves the edit's text alone, since textActivated answers only to the
        // user's choice. A cell text missing from the list therefore stays the edit's text until
        // an entry is picked.
        m_list->clear();
        m_list->addItems(m_grid->requestList());
        m_list->setCurrentText(m_grid->editText());
    } else {
        // The limit comes before the text: the box keeps the limit of the column edited last, and
        // a shorter one would cut the new text. 32767 is QLineEdit's own default and stands for no
        // limit.
        m_edit->setMaxLength(m_grid->colMaxLength(m_grid->Col()) > 0 ? m_grid->colMaxLength(m_grid->Col()) : 32767);
        m_edit->setText(m_grid->editText());
    }
    placeEditor();
    m_edit->setVisible(!list);
    m_list->setVisible(list);
    m_button->setVisible(m_grid->colKind(m_grid->Col()) == SuperGrid::ColKind::Reference);
    (list ? static_cast<QWidget*>(m_list) : m_edit)->setFocus();
}

void SuperGridView::placeEditor()
{
    if (!m_grid->editing()) return;
    QRect r = visualRect(model()->index(m_grid->Row(), m_grid->Col()));
    if (!r.isValid()) return;
    const bool button = m_grid->colKind(m_grid->Col()) == SuperGrid::ColKind::Reference;
    if (button) {
        const int b = r.height();
        // The button is a square as high as the row, and the box gives up that width. For a cell
        // at left 100, 80 wide and 22 high, right() is 179, so the button covers 158 to 179 and
        // the box 100 to 157.
        m_button->setGeometry(r.right() - b + 1, r.top(), b, b);
        m_edit->setGeometry(r.adjusted(0, 0, -b, 0));
    } else {
        m_edit->setGeometry(r);
    }
    m_list->setGeometry(r);
}

void SuperGridView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        // Without an edit to give up, Esc is the window's.
        if (!m_grid->editing()) {
            event->ignore();
            return;
        }
        m_grid->keyAction(event->key());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Left:
        m_grid->keyAction(event->key());
        return;
    case Qt::Key_F2:
        m_grid->StartEdit();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int row = m_grid->Row() + (event->key() == Qt::Key_Up ? -1 : 1);
        // Up stops below the header rows here; Down past the last row is refused by
        // setCurrentCell.
        if (row >= m_grid->sheet().fixedRows()) m_grid->setCurrentCell(row, m_grid->Col());
        return;
    }
    case Qt::Key_Right:
        if (const int c = m_grid->nextCol(m_grid->Col(), 1); c >= 0) m_grid->setCurrentCell(m_grid->Row(), c);
        return;
    default:
        break;
    }
    // Typing opens the cell with what was typed.
    if (!event->text().isEmpty() && event->text().at(0).isPrint() && m_grid->StartEdit()) {
        m_grid->setEditText(event->text());
        m_edit->setText(m_grid->editText());
        return;
    }
    QTableView::keyPressEvent(event);
}

void SuperGridView::mousePressEvent(QMouseEvent* event)
{
    // The base class is not called, as it would select the clicked cell even when the grid refuses
    // to leave the current one.
    const QModelIndex at = indexAt(event->position().toPoint());
    if (at.isValid() && at.row() >= m_grid->sheet().fixedRows()) m_grid->setCurrentCell(at.row(), at.column());
    setFocus();
}

void SuperGridView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
    m_grid->StartEdit();
}

bool SuperGridView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_edit || watched == m_list) && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
        case Qt::Key_Escape:
            // These keys are taken from the editor and end here, otherwise Tab would carry the
            // focus to another widget. Left and Right are not caught and move the caret. An edit
            // still open after the key was refused by the page, so the focus goes back to its
            // editor.
            m_grid->keyAction(k->key());
            if (m_grid->editing()) m_grid->SetFocus();
            return true;
        case Qt::Key_F2:
            m_grid->clickButton();
            if (m_grid->editing()) m_edit->setText(m_grid->editText());
            return true;
        default:
            break;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void SuperGridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    placeEditor();
}

void SuperGridView::scrollContentsBy(int dx, int dy)
{
    // The base class moves the cells first, so that visualRect gives their new places to the
    // editor.
    QTableView::scrollContentsBy(dx, dy);
    placeEditor();
}

}  // namespace arap
