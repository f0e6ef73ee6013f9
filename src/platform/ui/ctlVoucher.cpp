/*
 * Shows a document card as a form with a title, head fields, a grid of lines with a totals bar,
 * and foot fields, reading from and writing to one VoucherModel. An entry goes from its editor to
 * the model, which may refuse it; the reason is then shown at the place of entry. The template
 * signal makes rebuild() create the field editors, and other model signals refresh their texts and
 * states. In the grid the delegate commits first and keeps the result, and
 * VoucherGrid::closeEditor then reads it to decide whether to move on, so commit must come before
 * close. Printing and file output ask the print audit first and lay out the same model by a print
 * template.
 */
#include "platform/ui/ctlVoucher.h"

#include "platform/print/GridFormat.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/PrintControl.h"
#include "platform/print/PrintUnits.h"
#include "platform/modal/ExecModal.h"
#include "platform/ui/CellIcons.h"
#include "platform/ui/VoucherPrint.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <functional>

namespace arap {

namespace {

// Model colours are used as plain RGB, so full opacity is added before the name is made for the
// style sheet: 0x00C0D0 becomes "#00c0d0".
QString colourName(quint32 rgb) { return QColor::fromRgb(QRgb(0xFF000000u | rgb)).name(); }

// Gives the line edit behind either kind of editor, so callers need not tell them apart. A combo
// has one only once it is editable, so setEditable(true) must come before this call.
QLineEdit* lineOf(QWidget* editor)
{
    if (auto* l = qobject_cast<QLineEdit*>(editor)) return l;
    if (auto* c = qobject_cast<QComboBox*>(editor)) return c->lineEdit();
    return nullptr;
}

// Qt reports the main key as Return and the one on the number pad as Enter.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// A head field's list, filled by the card each time it opens.
class ListCombo : public QComboBox {
public:
    ListCombo(std::function<QStringList()> fill, QWidget* parent) : QComboBox(parent), m_fill(std::move(fill)) {}

    void showPopup() override
    {
        // Clearing and refilling the list also changes the edit text, so what was typed is kept
        // here and put back. The combo's signals are blocked meanwhile, so the refill does not
        // pass for a choice by the user.
        const QString text = currentText();
        blockSignals(true);
        clear();
        addItems(m_fill());
        setEditText(text);
        blockSignals(false);
        QComboBox::showPopup();
    }

private:
    std::function<QStringList()> m_fill;
};

constexpr int kRowHeight = 26;
constexpr int kShownLines = 6;  // the grid shows at least this many lines
constexpr int kNarrowestGrid = 480;

}  // namespace

// ------------------------------------------------------------------ grid

class VoucherDelegate : public QStyledItemDelegate {
public:
    VoucherDelegate(ctlVoucher& card, QObject* parent) : QStyledItemDelegate(parent), m_card(card) {}

    // A field with a list gets an editable combo, any other a line edit; alignment and the
    // reference button are then set on the line edit that both have.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        VoucherModel& m = m_card.model();
        const VoucherField f = m.bodyField(index.column());
        QWidget* editor = nullptr;
        if (f.list) {
            auto* combo = new QComboBox(parent);
            combo->setEditable(true);
            // The model counts lines from 1 and the view counts rows from 0, hence the + 1 here
            // and in the other calls that pass a line.
            combo->addItems(m.bodyListItems(index.row() + 1, index.column()));
            editor = combo;
        } else {
            editor = new QLineEdit(parent);
        }
        QLineEdit* line = lineOf(editor);
        if (f.isNumeric()) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (f.reference) {
            QAction* button = line->addAction(referenceIcon(), QLineEdit::TrailingPosition);
            button->setToolTip(QStringLiteral("参照 (F4)"));
            const int row = index.row();
            const int col = index.column();
            // The editor is the context object, so the connection ends with it. Row and column are
            // copied because the index is only a reference for the length of this call.
            QObject::connect(button, &QAction::triggered, editor, [this, line, row, col] { refer(line, row, col); });
        }
        // eventFilter gets only the editor widget, so its cell is written on it for F4. The line
        // is stored from 1, and F4 takes 1 off again: row 0 is stored as 1.
        editor->setProperty("voucherLine", index.row() + 1);
        editor->setProperty("voucherColumn", index.column());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override;

    // The base class offers no return value, so the outcome and the reason are kept in mutable
    // members until the grid closes the editor. An editor without a line edit counts as refused.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const QLineEdit* line = lineOf(editor);
        m_lastOk = line ? model->setData(index, line->text(), Qt::EditRole) : false;
        m_lastRefusal = m_card.model().bodyModel()->lastRefusal();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* editor = qobject_cast<QWidget*>(watched);
        if (editor && event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            if (isEnter(k)) {
                // Commit must come before close: closeEditor of the grid asks for the outcome that
                // setModelData leaves behind.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
                return true;
            }
            // Tab and Shift+Tab take the entry and go one cell on or back,
            // as they do outside an entry.
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                // Shift+Tab can arrive as its own key, Backtab, or as Tab with the Shift modifier;
                // both mean back.
                const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
                // Enter closes with the same EditNextItem hint as Tab, so this flag tells the grid
                // which walk to use. It holds only during the two signals, as the grid's
                // closeEditor runs inside the second.
                m_byTab = true;
                emit commitData(editor);
                emit closeEditor(editor, back ? QAbstractItemDelegate::EditPreviousItem : QAbstractItemDelegate::EditNextItem);
                m_byTab = false;
                return true;
            }
            if (k->key() == Qt::Key_F4) {
                if (QLineEdit* line = lineOf(editor))
                    refer(line, editor->property("voucherLine").toInt() - 1, editor->property("voucherColumn").toInt());
                // The key is taken even when the editor has no line edit, so F4 never reaches the
                // base class from here.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

    // Reading sets the result back to true. An editor closed by Escape commits nothing, and a
    // refusal left from an earlier entry would otherwise be counted against it.
    bool takeLastOk() const
    {
        const bool ok = m_lastOk;
        m_lastOk = true;
        return ok;
    }
    QString lastRefusal() const { return m_lastRefusal; }
    // Whether the entry being closed was left by Tab or Shift+Tab.
    bool byTab() const { return m_byTab; }

private:
    // The choice is only put into the open editor; it reaches the model when the entry is
    // committed, like typed text. An unchanged answer leaves the text and its cursor alone.
    void refer(QLineEdit* line, int row, int col) const
    {
        const QString typed = line->text();
        const QString chosen = m_card.model().referBody(row + 1, col, typed);
        if (chosen != typed) line->setText(chosen);
        line->setFocus();
    }

    ctlVoucher& m_card;
    mutable bool m_lastOk = true;
    mutable QString m_lastRefusal;
    bool m_byTab = false;
};

// The table of the lines, with its own ways through the cells: Enter looks for the next cell open
// to entry, Tab counts every shown cell. The grid decides on these moves itself, both with and
// without an open editor, and starts new lines through the model.
class VoucherGrid : public QTableView {
public:
    VoucherGrid(ctlVoucher& card, QWidget* parent) : QTableView(parent), m_card(card)
    {
        // The grid is the delegate's parent and deletes it with itself.
        m_delegate = new VoucherDelegate(card, this);
        setItemDelegate(m_delegate);
    }

    VoucherDelegate* delegate() const { return m_delegate; }
    // The width the lines' columns take: what the card asks for when it
    // opens, while the grid itself scrolls in a narrower window.
    void setWantedWidth(int width)
    {
        m_wantedWidth = width;
        updateGeometry();
    }
    // Only the preferred width grows; the minimum set by rebuild() still lets a layout make the
    // grid narrower.
    QSize sizeHint() const override
    {
        QSize s = QTableView::sizeHint();
        s.setWidth(qMax(s.width(), m_wantedWidth));
        return s;
    }
    bool editing() const { return state() == EditingState; }
    int refusedKeys() const { return m_refusedKeys; }
    // Answers once: reading clears the mark, so a later fill of the same editor shows the cell's
    // value again.
    bool takeTypedStart()
    {
        const bool typed = m_typedStart;
        m_typedStart = false;
        return typed;
    }

    // The next editable cell after the current one; a new line past the
    // last cell while the card is being edited.
    void moveNext()
    {
        VoucherModel& m = m_card.model();
        const int cols = m.bodyColumnCount();
        const VoucherBodyModel* body = m.bodyModel();
        QModelIndex cur = currentIndex();
        // Without a current cell the walk starts just before the first one, at column -1, so the
        // first step reaches column 0 of row 0.
        int row = cur.isValid() ? cur.row() : 0;
        int col = cur.isValid() ? cur.column() : -1;
        for (;;) {
            ++col;
            if (col >= cols) {
                col = 0;
                ++row;
            }
            if (row >= body->lineRows()) {
                // Past the last line the cursor stays where it is unless a line may be added: the
                // card must be in editing, not in summary mode, and have columns.
                if (!m.isEditing() || m.summaryMode() || cols == 0) return;
                const int line = m.addLine();
                if (line == 0) return;
                row = line - 1;
                col = firstEditable();
                if (col < 0) return;
                setCurrentIndex(model()->index(row, col));
                return;
            }
            // The test compares with the cell the walk started from and only in its row. On a
            // later line the name column is stopped at as any other.
            if (cur.isValid() && row == cur.row() && namesCode(row, col, cur.column())) continue;
            // In a card that is only browsed the next cell is taken whether it is editable or not,
            // so Enter still moves.
            if (model()->flags(model()->index(row, col)) & Qt::ItemIsEditable || !m.isEditing()) {
                setCurrentIndex(model()->index(row, col));
                return;
            }
        }
    }

    // One cell on (step 1) or back (-1) among the shown cells of the
    // lines, as Tab and Shift+Tab go: every column counts, so the keys
    // typed land in the column counted to. Past the last cell of the last
    // line a new line starts while editing.
    void moveCell(int step)
    {
        VoucherModel& m = m_card.model();
        const int cols = m.bodyColumnCount();
        const int lines = m.bodyModel()->lineRows();
        if (cols == 0) return;
        const QModelIndex cur = currentIndex();
        int row = cur.isValid() ? cur.row() : 0;
        // Without a current cell the start lies just outside the row on the side the step comes
        // from, so Tab reaches the first cell of row 0 and Shift+Tab its last.
        int col = cur.isValid() ? cur.column() : (step > 0 ? -1 : cols);
        // The count bounds the walk however many cells are hidden: 5 columns and 3 lines allow 21
        // steps at most.
        for (int guard = 0; guard <= cols * (lines + 1); ++guard) {
            col += step;
            if (col >= cols) {
                col = 0;
                ++row;
            } else if (col < 0) {
                col = cols - 1;
                --row;
            }
            // Going back from the first shown cell leaves the cursor where it is.
            if (row < 0) return;
            if (row >= lines) {
                if (!m.isEditing() || m.summaryMode()) return;
                const int line = m.addLine();
                if (line == 0) return;
                // Unlike moveNext, this goes to the first column when no field is editable.
                setCurrentIndex(model()->index(line - 1, qMax(0, firstEditable())));
                return;
            }
            if (isColumnHidden(col) || isRowHidden(row)) continue;
            setCurrentIndex(model()->index(row, col));
            return;
        }
    }

    // Whether the cell holds the name the code of the left cell filled in
    // (cInvName after cInvCode): Enter goes past it, so a quantity typed
    // next never overwrites the name.
    bool namesCode(int row, int col, int from) const
    {
        // A negative column means there was no cell to come from, so there is no code to compare
        // with.
        if (from < 0) return false;
        const VoucherModel& m = m_card.model();
        const QString code = m.bodyField(from).key;
        const QString name = m.bodyField(col).key;
        if (!code.endsWith(QLatin1String("code"), Qt::CaseInsensitive)) return false;
        // Taking 4 letters off cInvCode leaves cInv, and with "name" added that matches cInvName,
        // as case is ignored.
        if (name.compare(code.chopped(4) + QStringLiteral("name"), Qt::CaseInsensitive) != 0) return false;
        // A name that is still empty is not passed over, so it can be typed by hand.
        return !m.bodyText(row + 1, name).trimmed().isEmpty();
    }

    // Asks about the field as a whole, not a single cell, so it also answers before any line
    // exists. -1 means no column takes entry.
    int firstEditable() const
    {
        for (int c = 0; c < model()->columnCount(); ++c)
            if (m_card.model().canEdit(m_card.model().bodyField(c))) return c;
        return -1;
    }

protected:
    using QTableView::edit;
    // The mark is set before the base call because that call opens the editor and fills it through
    // setEditorData. It is cleared afterwards for the case that no editor opened; left standing,
    // it would blank the next entry started by F2.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        m_typedStart = trigger == AnyKeyPressed;
        const bool opened = QTableView::edit(index, trigger, event);
        m_typedStart = false;
        return opened;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (state() != EditingState) {
            if (isEnter(event)) {
                moveNext();
                return;
            }
            if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
                // The conditional covers the whole test: Backtab, or Tab with Shift, gives -1 and
                // plain Tab gives 1.
                moveCell(event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier) ? -1 : 1);
                return;
            }
            // Typing on a cell that takes no entry is heard, not lost unsaid.
            const QModelIndex cur = currentIndex();
            // Ctrl and Alt combinations and keys without a printable character are let through, so
            // shortcuts and cursor keys keep working on a locked cell.
            if (m_card.model().isEditing() && cur.isValid() && !event->text().isEmpty() && event->text().at(0).isPrint()
                && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                && !(model()->flags(cur) & Qt::ItemIsEditable)) {
                QApplication::beep();
                ++m_refusedKeys;
                return;
            }
            // No editor is open here, so the chosen value goes straight to the model. Within an
            // open entry the delegate handles F4 and only fills the editor.
            if (event->key() == Qt::Key_F4) {
                const QModelIndex cur = currentIndex();
                if (cur.isValid() && (model()->flags(cur) & Qt::ItemIsEditable)) {
                    VoucherModel& m = m_card.model();
                    const QString typed = m.bodyText(cur.row() + 1, m.bodyField(cur.column()).key);
                    const QString chosen = m.referBody(cur.row() + 1, cur.column(), typed);
                    if (chosen != typed) {
                        QString why;
                        if (!m.editBody(cur.row() + 1, cur.column(), chosen, &why, false) && !why.isEmpty())
                            m_card.showRefusal(viewport(), why);
                    }
                }
                return;
            }
        }
        QTableView::keyPressEvent(event);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // The cell is noted before anything below can move the cursor, so a refused entry can be
        // opened again in the same place.
        const QModelIndex at = currentIndex();
        // Taken on every close, whatever the hint, so that one entry's outcome never reaches the
        // next.
        const bool ok = m_delegate->takeLastOk();
        // The base class gets NoHint because it would otherwise move to a neighbouring cell by
        // itself, on top of the move chosen below.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (!ok) {
            const QString why = m_delegate->lastRefusal();
            if (!why.isEmpty()) m_card.showRefusal(viewport(), why);
            if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
                // Enter or Tab on a refused entry: the cell stays in entry.
                QTimer::singleShot(0, this, [this, at] {
                    setCurrentIndex(at);
                    edit(at);
                });
            }
            return;
        }
        // byTab() still holds here, as this runs inside the delegate's closeEditor signal. Other
        // hints, such as that of Escape, move nothing.
        if (m_delegate->byTab()) moveCell(hint == QAbstractItemDelegate::EditPreviousItem ? -1 : 1);
        else if (hint == QAbstractItemDelegate::EditNextItem) moveNext();
    }

    // Below the last line the paper goes on ruled, as a printed form.
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        const VoucherBodyModel* body = m_card.model().bodyModel();
        const int rows = body->lineRows();
        const int cols = model()->columnCount();
        if (cols == 0) return;
        int top = 0;
        // Three rows of 26 pixels, not scrolled, end at 52 + 26 = 78. Without lines the ruling
        // starts at the top of the viewport.
        if (rows > 0) top = rowViewportPosition(rows - 1) + rowHeight(rows - 1);
        const int bottom = viewport()->height();
        // Nothing is left to rule when the lines fill the viewport or when their end is scrolled
        // out above it.
        if (top >= bottom || top < 0) return;
        QPainter p(viewport());
        p.setPen(QPen(QColor::fromRgb(QRgb(0xFF000000u | m_card.model().ruleColor2())), 0));
        const int step = verticalHeader()->defaultSectionSize();
        // The rules fall on the last pixel of each imagined row: from 78 with a step of 26 they
        // are drawn at 103, 129 and so on, in step with the real rows.
        for (int y = top + step - 1; y < bottom; y += step) p.drawLine(0, y, viewport()->width(), y);
        for (int c = 0; c < cols; ++c) {
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            p.drawLine(x, top, x, bottom);
        }
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        QMenu menu(this);
        QAction* summary = menu.addAction(QStringLiteral("单据汇总"));
        summary->setCheckable(true);
        summary->setChecked(m_card.summaryMode());
        // exec() gives null when the menu is closed without a choice, and the mode then stays as
        // it is.
        if (menu.exec(event->globalPos()) == summary) m_card.setSummaryMode(!m_card.summaryMode());
    }

private:
    ctlVoucher& m_card;
    int m_wantedWidth = 0;
    VoucherDelegate* m_delegate = nullptr;
    bool m_typedStart = false;
    int m_refusedKeys = 0;
};

// Defined after VoucherGrid because it calls a method of that class. The mark is taken here,
// within the edit() call that set it; the empty text then receives the key that started the entry.
void VoucherDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // An entry started by typing replaces the value; F2 keeps it.
    QLineEdit* line = lineOf(editor);
    if (!line) return;
    line->setText(m_card.m_grid->takeTypedStart() ? QString() : index.data(Qt::EditRole).toString());
}

// The totals of the lines at the foot of the grid, under their columns.
class VoucherTotalsBar : public QWidget {
public:
    // The bar holds no numbers or positions of its own: each paint reads the columns from the grid
    // and the totals from the model. It must therefore be repainted whenever the grid scrolls or a
    // column is resized, which the card's constructor connects.
    VoucherTotalsBar(ctlVoucher& card, VoucherGrid& grid, QWidget* parent) : QWidget(parent), m_card(card), m_grid(grid)
    {
        setObjectName(QStringLiteral("voucherTotals"));
        setFixedHeight(kRowHeight + 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const VoucherModel& m = m_card.model();
        const VoucherBodyModel* body = m.bodyModel();
        QPainter p(this);
        const QColor rule = QColor::fromRgb(QRgb(0xFF000000u | m.ruleColor2()));
        const QColor strong = QColor::fromRgb(QRgb(0xFF000000u | m.ruleColor1()));
        p.fillRect(rect(), QColor(0xF2, 0xF5, 0xF9));
        // The columns start after the grid's frame and its row header; the bar adds the same
        // offset so that totals stand under their columns.
        const int left = m_grid.frameWidth() + m_grid.verticalHeader()->width();
        const int h = height() - 1;
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(QColor(0x2B, 0x34, 0x40));
        p.drawText(QRect(m_grid.frameWidth(), 0, m_grid.verticalHeader()->width(), h), Qt::AlignCenter, QStringLiteral("合计"));
        // A totals row, when there is one, is the last row of the body model; the isTotalsRow test
        // below leaves the cells empty when there is none.
        const int totals = body->rowCount() - 1;
        // With the grid scrolled sideways, columns have positions left of the viewport; the clip
        // keeps them from being drawn over the label.
        p.setClipRect(QRect(left, 0, m_grid.viewport()->width(), height()));
        for (int c = 0; c < body->columnCount(); ++c) {
            const int x = left + m_grid.columnViewportPosition(c);
            const int w = m_grid.columnWidth(c);
            const VoucherField f = m.bodyField(c);
            if (f.sum && f.isNumeric() && body->isTotalsRow(totals)) {
                p.setPen(QColor(0x1A, 0x1A, 0x1A));
                p.drawText(QRect(x + 4, 0, w - 8, h), Qt::AlignRight | Qt::AlignVCenter,
                           body->index(totals, c).data().toString());
            }
            p.setPen(rule);
            p.drawLine(x + w - 1, 0, x + w - 1, h);
        }
        p.setClipping(false);
        p.setPen(rule);
        p.drawLine(0, h, width() - 1, h);
        p.drawLine(0, 0, 0, h);
        p.drawLine(width() - 1, 0, width() - 1, h);
        p.drawLine(left - 1, 0, left - 1, h);
        p.setPen(strong);
        p.drawLine(0, 0, width() - 1, 0);
    }

private:
    ctlVoucher& m_card;
    VoucherGrid& m_grid;
};

// ------------------------------------------------------------------ control

ctlVoucher::ctlVoucher(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Voucher1"));
    // A subclass of QWidget does not paint the background of its style sheet without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    m_model = new VoucherModel(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->setSpacing(10);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblVoucherTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch();
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    outer->addLayout(titleRow);

    m_headBox = new QWidget(this);
    m_headBox->setObjectName(QStringLiteral("voucherHead"));
    m_headGrid = new QGridLayout(m_headBox);
    m_headGrid->setContentsMargins(0, 4, 0, 4);
    m_headGrid->setHorizontalSpacing(8);
    m_headGrid->setVerticalSpacing(6);
    outer->addWidget(m_headBox);

    m_grid = new VoucherGrid(*this, this);
    m_grid->setObjectName(QStringLiteral("voucherBody"));
    m_grid->setModel(m_model->bodyModel());
    // The model resets on every change of fields or lines; the line the
    // user stands on must survive that, or the line keys act on nothing.
    connect(m_model->bodyModel(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The cell is kept as plain numbers, x the column and y the row, because a model index
        // does not outlive a reset. -1 stands for no current cell.
        const QModelIndex cur = m_grid->currentIndex();
        m_keptCell = cur.isValid() ? QPoint(cur.column(), cur.row()) : QPoint(-1, -1);
    });
    connect(m_model->bodyModel(), &QAbstractItemModel::modelReset, this, [this] {
        // Slots run in the order of connection, and the view connected its own in setModel above,
        // so it has already reset itself here. The row is held to the last line: after a cut from
        // 5 lines to 3, row 4 becomes row 2.
        if (m_keptCell.y() < 0) return;
        const QModelIndex at = m_model->bodyModel()->index(qMin(m_keptCell.y(), m_model->rowCount() - 1), m_keptCell.x());
        if (at.isValid()) m_grid->setCurrentIndex(at);
    });
    m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                            QAbstractItemView::DoubleClicked);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumWidth(34);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setMinimumHeight(kRowHeight + 2);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setWordWrap(false);
    auto* body = new QVBoxLayout;
    body->setSpacing(0);
    body->addWidget(m_grid, 1);
    m_totals = new VoucherTotalsBar(*this, *m_grid, this);
    body->addWidget(m_totals);
    outer->addLayout(body, 1);
    // The totals row of the lines shows in the bar under the grid.
    const auto hideTotals = [this] {
        const VoucherBodyModel* b = m_model->bodyModel();
        // Each row is set both ways, hidden or shown, so a row that held the totals before and now
        // holds a line comes back into view.
        for (int r = 0; r < b->rowCount(); ++r) m_grid->setRowHidden(r, b->isTotalsRow(r));
        m_totals->setVisible(m_model->hasTotals());
        m_totals->update();
    };
    connect(m_model->bodyModel(), &QAbstractItemModel::modelReset, this, hideTotals);
    // The bar is a plain widget that does not listen to the model, so changes of data, scrolling
    // and column widths each have to ask for a repaint.
    connect(m_model->bodyModel(), &QAbstractItemModel::dataChanged, m_totals, [this] { m_totals->update(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, m_totals, [this] { m_totals->update(); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, m_totals, [this] { m_totals->update(); });

    m_footBox = new QWidget(this);
    m_footBox->setObjectName(QStringLiteral("voucherFoot"));
    m_footGrid = new QGridLayout(m_footBox);
    m_footGrid->setContentsMargins(0, 4, 0, 0);
    m_footGrid->setHorizontalSpacing(8);
    outer->addWidget(m_footBox);

    connect(m_model, &VoucherModel::templateChanged, this, &ctlVoucher::rebuild);
    connect(m_model, &VoucherModel::dataReset, this, &ctlVoucher::refreshHead);
    connect(m_model, &VoucherModel::headValueChanged, this, &ctlVoucher::refreshEditor);
    connect(m_model, &VoucherModel::modeChanged, this, &ctlVoucher::refreshStates);
    connect(m_model, &VoucherModel::fieldStateChanged, this, [this] {
        refreshStates();
        refreshHead();
        applyRules();
    });
    connect(m_model, &VoucherModel::titleChanged, this, &ctlVoucher::applyTitle);
    // No reset has come yet, so the first state of the bar is set by hand.
    hideTotals();
    connect(m_model, &VoucherModel::linesChanged, this, [this] { updateGeometry(); });
    applyTitle();
    applyRules();
}

ctlVoucher::~ctlVoucher() = default;

QTableView* ctlVoucher::grid() const { return m_grid; }

// Keys are stored and looked up in lower case, so the case of the key does not matter. The result
// is null for an unknown key and for an editor that has been deleted.
QWidget* ctlVoucher::headEditor(const QString& key) const { return m_editors.value(key.toLower()).data(); }

void ctlVoucher::applyTitle()
{
    const QColor c = m_model->titleColor();
    m_title->setText(m_model->title());
    m_title->setVisible(!m_model->title().isEmpty());
    QFont font = m_model->titleFont();
    // The spacing also follows the last letter. The left padding of 20 pixels matches the 14 on
    // the right plus these 6, which keeps the text in the middle of its underline.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    m_title->setFont(font);
    m_title->setStyleSheet(QStringLiteral("QLabel#lblVoucherTitle { color: %1; border-style: none none double none;"
                                          " border-width: 0px 0px 4px 0px; border-color: %1; padding: 0px 14px 3px 20px; }")
                               .arg(c.name()));
}

void ctlVoucher::applyRules()
{
    const QString rule1 = colourName(m_model->ruleColor1());
    const QString rule2 = colourName(m_model->ruleColor2());
    // A style sheet writes the :: of a namespace as --, so the first rule means arap::ctlVoucher.
    // %1 is the line under the entry fields and %2 the ruling of the grid; both are filled in at
    // the end, so a change of colour needs the whole sheet set again.
    setStyleSheet(QStringLiteral(
                      "arap--ctlVoucher { background: #FFFFFF; }"
                      "QLabel[voucherCaption=\"true\"] { color: #3C4654; }"
                      "QLabel[voucherRequired=\"true\"] { color: #1D4F91; }"
                      "QLineEdit[voucherField=\"true\"] { border: none; border-bottom: 1px solid %1; background: transparent;"
                      " padding: 2px 3px; min-height: 20px; }"
                      "QLineEdit[voucherField=\"true\"]:focus { background: #FFF8DC; border-bottom: 1px solid #2F6FB3; }"
                      "QComboBox[voucherField=\"true\"] { border: none; border-bottom: 1px solid %1; background: transparent;"
                      " padding: 1px 3px; min-height: 20px; color: #1A1A1A; }"
                      "QComboBox[voucherField=\"true\"]:disabled { color: #1A1A1A; }"
                      // No rule for the drop-down: the style keeps drawing its arrow.
                      "QTableView#voucherBody { gridline-color: %2; border: 1px solid %2; background: #FFFFFF;"
                      " selection-background-color: #D7E7FA; selection-color: #000000; }"
                      // A card being browsed shows where the keyboard is.
                      "QTableView#voucherBody:focus { border: 1px solid #2F6FB3; }"
                      "QTableView#voucherBody QHeaderView::section { background: #EEF2F7; color: #2B3440; border: none;"
                      " border-right: 1px solid %2; border-bottom: 1px solid %2; padding: 3px 6px; font-weight: bold; }"
                      "QTableView#voucherBody QHeaderView { background: #F7F9FB; }"
                      "QTableView#voucherBody QTableCornerButton::section { background: #EEF2F7; border: none;"
                      " border-right: 1px solid %2; border-bottom: 1px solid %2; }")
                      .arg(rule1, rule2));
}

void ctlVoucher::rebuild()
{
    // The old editors live on until the event loop deletes them. The filter is taken off and the
    // map emptied first, so that headEditor finds only the new ones.
    for (const QPointer<QWidget>& e : std::as_const(m_editors))
        if (e) e->removeEventFilter(this);
    m_editors.clear();
    m_headOrder.clear();
    // takeAt() hands over the layout item, which must be deleted here, but not the widget in it.
    // The widget goes by deleteLater, as an event of its own may still be running.
    const auto clear = [](QGridLayout* grid) {
        while (QLayoutItem* item = grid->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
    };
    clear(m_headGrid);
    clear(m_footGrid);

    const auto place = [this](QGridLayout* grid, const QList<VoucherField>& fields, int perLine) {
        int slot = 0;
        for (const VoucherField& f : fields) {
            // A field of 260 or wider takes two slots, unless the line has only one.
            const int span = f.width >= 260 && perLine > 1 ? 2 : 1;
            // A wide field that no longer fits starts a new line: at slot 2 of 3 it would need 2 +
            // 2 = 4, so the slot moves on to 3 and the third place stays empty.
            if (slot % perLine + span > perLine) slot += perLine - slot % perLine;
            const int row = slot / perLine;
            // Each slot is two grid columns, caption and editor: at 3 a line, slot 4 is row 1,
            // column 2.
            const int col = (slot % perLine) * 2;
            auto* caption = new QLabel(f.title(), grid->parentWidget());
            caption->setObjectName(QStringLiteral("lbl") + f.key);
            caption->setProperty("voucherCaption", true);
            caption->setProperty("voucherRequired", f.required);
            caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QWidget* editor = nullptr;
            if (f.list) {
                const QString key = f.key;
                // The key is copied into the function, since it is called each time the list
                // opens, long after the loop's field is gone.
                auto* combo = new ListCombo([this, key] { return m_model->headListItems(key); }, grid->parentWidget());
                combo->setEditable(true);
                // Without this, Enter in the combo would add the typed text to its list.
                combo->setInsertPolicy(QComboBox::NoInsert);
                editor = combo;
            } else {
                editor = new QLineEdit(grid->parentWidget());
            }
            editor->setObjectName(f.key);
            editor->setProperty("voucherField", true);
            QLineEdit* line = lineOf(editor);
            if (f.isNumeric()) line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (f.reference) {
                QAction* refer = line->addAction(referenceIcon(), QLineEdit::TrailingPosition);
                refer->setObjectName(QStringLiteral("refer_") + f.key);
                refer->setToolTip(QStringLiteral("参照 (F4)"));
                const QString key = f.key;
                connect(refer, &QAction::triggered, this, [this, key] { referHead(key); });
            }
            // A single slot is held between 110 and 220: a width of 80 becomes 110 and 240 becomes
            // 220. A field over two slots keeps its own width.
            editor->setMinimumWidth(qMax(110, span == 2 ? f.width : qMin(f.width, 220)));
            // Keys go to the line edit, also within a combo, so the filter must sit there; the
            // combo gets it as well below.
            line->installEventFilter(this);
            if (auto* combo = qobject_cast<QComboBox*>(editor)) {
                const QString key = f.key;
                // A choice from the list is committed at once, without waiting for the field to be
                // left.
                connect(combo, &QComboBox::textActivated, this, [this, key] { commitHead(key); });
                combo->installEventFilter(this);
            }
            grid->addWidget(caption, row, col);
            // Over two slots the editor covers three grid columns: its own and the caption and
            // editor columns of the next slot.
            grid->addWidget(editor, row, col + 1, 1, span == 2 ? 3 : 1);
            m_editors.insert(f.key.toLower(), editor);
            // The head is placed before the foot, so this list holds the fields of both in the
            // order the cursor walks through them.
            m_headOrder << f.key;
            slot += span;
        }
        // Spare width goes to the editor columns only, and captions keep the width of their text.
        for (int c = 0; c < perLine; ++c) {
            grid->setColumnStretch(c * 2, 0);
            grid->setColumnStretch(c * 2 + 1, 1);
        }
    };
    place(m_headGrid, m_model->headFields(), 3);
    // The foot has as many places as fields, up to 3. The lower bound of 1 matters without fields
    // too, as the number is a divisor.
    place(m_footGrid, m_model->footFields(), qMax<qsizetype>(1, qMin<qsizetype>(3, m_model->footFields().size())));
    m_footBox->setVisible(!m_model->footFields().isEmpty());

    // The grid: the template's widths, numbers to the right.
    const QList<VoucherField> cols = m_model->bodyFields();
    int total = m_grid->verticalHeader()->minimumWidth() + 4;
    for (int c = 0; c < cols.size(); ++c) {
        // A column without a width gets 100 pixels, which also counts in the total.
        const int w = cols.at(c).width > 0 ? cols.at(c).width : 100;
        m_grid->setColumnWidth(c, w);
        total += w;
    }
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Never wider than a window has room for: the head above it would be
    // pushed out of sight with it; the lines scroll instead.
    m_grid->setWantedWidth(qMin(total, 1200));
    // Columns adding up to 1500 make the grid ask for 1200 but allow it to shrink to 480; narrower
    // templates keep their own total as the minimum.
    m_grid->setMinimumWidth(qMin(total, kNarrowestGrid));
    // With the constants above this is 26 * 8 + 6 = 214 pixels: six lines and two more row
    // heights.
    m_grid->setMinimumHeight(kRowHeight * (kShownLines + 2) + 6);
    refreshHead();
    refreshStates();
    applyRules();
    // Raised after the editors, texts and states are in place, so a handler finds the finished
    // form.
    if (m_model->events()) m_model->events()->layoutChanged();
    updateGeometry();
}

QString ctlVoucher::editorText(QWidget* editor) const
{
    const QLineEdit* line = lineOf(editor);
    return line ? line->text() : QString();
}

void ctlVoucher::setEditorText(QWidget* editor, const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        combo->setEditText(text);
        return;
    }
    if (QLineEdit* line = lineOf(editor)) {
        // A field whose whole text was selected (a new card's number) stays
        // so when its value is shown again.
        const bool whole = line->window()->focusWidget() == line && line->hasSelectedText() && line->selectedText() == line->text();
        // setText drops the selection, which is why it is tested before this line. In the other
        // case the cursor goes to the start, so a long value shows its beginning.
        line->setText(text);
        if (whole && !text.isEmpty()) line->selectAll();
        else line->setCursorPosition(0);
    }
}

// Shows the model's value in its display form and overwrites what was typed. Escape and refused
// entries rely on this to bring the old value back.
void ctlVoucher::refreshEditor(const QString& key)
{
    QWidget* editor = headEditor(key);
    if (!editor) return;
    const VoucherField f = m_model->voucherField(key);
    setEditorText(editor, m_model->displayText(f, m_model->headText(f.key)));
}

void ctlVoucher::refreshHead()
{
    for (const QString& key : std::as_const(m_headOrder)) refreshEditor(key);
}

// A locked field stays readable: its line edit is read-only and can still be clicked, but Tab
// passes it, and its reference button is hidden. Combos are disabled as well, so their list does
// not open.
void ctlVoucher::refreshStates()
{
    for (const QString& key : std::as_const(m_headOrder)) {
        QWidget* editor = headEditor(key);
        if (!editor) continue;
        const VoucherField f = m_model->voucherField(key);
        const bool editable = m_model->canEdit(f);
        QLineEdit* line = lineOf(editor);
        line->setReadOnly(!editable);
        if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->setEnabled(editable);
        line->setFocusPolicy(editable ? Qt::StrongFocus : Qt::ClickFocus);
        for (QAction* a : line->actions()) a->setVisible(editable);
    }
    m_grid->viewport()->update();
}

// True means that the cursor may leave the field, not that something was stored: it is also the
// answer for a locked field, for unchanged text and while another commit is running.
bool ctlVoucher::commitHead(const QString& key)
{
    QWidget* editor = headEditor(key);
    if (!editor || m_committing) return true;
    const VoucherField f = m_model->voucherField(key);
    if (!m_model->canEdit(f)) return true;
    const QString text = editorText(editor);
    // The comparison is with the displayed form, so a field that is only passed through is not
    // written back in its formatted form.
    if (text == m_model->displayText(f, m_model->headText(f.key))) return true;
    // Anything that takes the focus during the edit, such as a message, would bring a focus-out
    // event back here and commit the same text twice; the flag stops that.
    m_committing = true;
    QString why;
    const bool ok = m_model->editHead(f.key, text, &why);
    m_committing = false;
    // Needed after success too, as the model may hold or format the value differently from what
    // was typed. After a refusal it shows the value still in force.
    refreshEditor(key);
    if (!ok && !why.isEmpty()) showRefusal(editor, why);
    return ok;
}

void ctlVoucher::referHead(const QString& key)
{
    QWidget* editor = headEditor(key);
    const VoucherField f = m_model->voucherField(key);
    if (!editor || !m_model->canEdit(f)) return;
    const QString typed = editorText(editor);
    const QString chosen = m_model->referHead(f.key, typed);
    // The pointer turns null if the editor is deleted before the end, as a rebuild would do, and
    // the focus step is then left out.
    const QPointer<QWidget> back(editor);
    if (chosen != typed) {
        QString why;
        // Set only around the edit, for the same reason as in commitHead. An answer equal to the
        // typed text skips the edit and only brings the focus back.
        m_committing = true;
        const bool ok = m_model->editHead(f.key, chosen, &why, false);
        m_committing = false;
        refreshEditor(key);
        if (!ok && !why.isEmpty()) showRefusal(editor, why);
    }
    // Whatever the reference dialog did with the focus, entry goes on in
    // the field it was opened from.
    if (!back) return;
    back->activateWindow();
    back->setFocus(Qt::OtherFocusReason);
}

// Walks m_headOrder from the given position and stops at the first field open to entry. A start
// outside the list, such as -1 or its size, finds nothing and gives false. The text is selected,
// so typing replaces it.
bool ctlVoucher::focusHeadFrom(int from, int step)
{
    for (int i = from; i >= 0 && i < m_headOrder.size(); i += step) {
        QWidget* editor = headEditor(m_headOrder.at(i));
        if (editor && m_model->canEdit(m_model->voucherField(m_headOrder.at(i)))) {
            editor->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            if (QLineEdit* line = lineOf(editor)) line->selectAll();
            return true;
        }
    }
    return false;
}

void ctlVoucher::focusFirstField()
{
    // When no head or foot field takes entry, the cursor goes on to the lines.
    if (focusHeadFrom(0, 1)) return;
    focusAfterHead(QString());
}

// From the first field the start is 0 - 1 = -1, so the walk ends at once and the focus stays.
void ctlVoucher::focusBeforeHead(const QString& key) { focusHeadFrom(int(m_headOrder.indexOf(key)) - 1, -1); }

void ctlVoucher::focusAfterHead(const QString& key)
{
    // The head's fields in the template's order, then the lines.
    if (focusHeadFrom(int(m_headOrder.indexOf(key)) + 1, 1)) return;
    // Past the head: the first cell of the lines (a first line when none).
    if (!m_model->isEditing()) return;
    // A line is added only when there are none; if that gives no line either, the focus stays in
    // the head.
    if (m_model->rowCount() == 0 && m_model->addLine() == 0) return;
    const int col = m_grid->firstEditable();
    if (col < 0) return;
    m_grid->setFocus();
    m_grid->setCurrentIndex(m_model->bodyModel()->index(0, col));
}

void ctlVoucher::showRefusal(QWidget* at, const QString& message)
{
    // The signal goes out whether or not the widget can be seen; only the tooltip needs a visible
    // place, and it opens under the widget's lower left corner.
    emit refused(message);
    if (at && at->isVisible()) QToolTip::showText(at->mapToGlobal(QPoint(0, at->height())), message, at);
}

bool ctlVoucher::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    QWidget* editor = widget;
    // In a combo the keys arrive at the inner line edit, which does not carry the field's key. Its
    // parent, the combo, does, so the search goes on from there.
    if (widget && qobject_cast<QComboBox*>(widget->parentWidget())) editor = widget->parentWidget();
    const QString key = editor ? editor->objectName() : QString();
    if (!key.isEmpty() && m_editors.contains(key.toLower())) {
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Enter and Tab go on to the next field open to entry, Shift+Tab
            // back; a refused entry keeps the cursor where it is.
            if (isEnter(k) || (k->key() == Qt::Key_Tab && !(k->modifiers() & ~Qt::KeypadModifier))) {
                // Unchanged text also counts as committed, so the keys move through filled fields
                // freely. The event is taken either way, so Qt's own focus order never applies
                // here.
                if (commitHead(key)) focusAfterHead(key);
                return true;
            }
            if (k->key() == Qt::Key_Backtab) {
                if (commitHead(key)) focusBeforeHead(key);
                return true;
            }
            if (k->key() == Qt::Key_F4) {
                referHead(key);
                return true;
            }
            if (k->key() == Qt::Key_Escape) {
                // The typed text is dropped by showing the model's value again, and the key goes
                // no further, so it does not close a window around the card.
                refreshEditor(key);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A dialog over the card (a reference, a message) leaves the
            // entry open: the cursor comes back to it.
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            // The focus is already leaving, so the answer is not used: a refused entry shows its
            // reason and the old value, but the cursor is not held.
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) commitHead(key);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ lines

bool ctlVoucher::isEditingCell() const { return m_grid->editing(); }

int ctlVoucher::refusedKeys() const { return m_grid->refusedKeys(); }

int ctlVoucher::currentLine() const
{
    const QModelIndex cur = m_grid->currentIndex();
    // 0 means no line: there is no current cell, the cell is in the totals row, or the grid shows
    // the summary.
    if (!cur.isValid() || m_model->bodyModel()->isTotalsRow(cur.row()) || m_model->summaryMode()) return 0;
    return cur.row() + 1;
}

void ctlVoucher::setCurrentLine(int line)
{
    // Numbers outside 1 to the last line are ignored, which deleteLine relies on when the last
    // remaining line has gone.
    if (line < 1 || line > m_model->rowCount()) return;
    // Keeps the column of the current cell; without one it is -1, which becomes the first column.
    const int col = qMax(0, m_grid->currentIndex().column());
    m_grid->setCurrentIndex(m_model->bodyModel()->index(line - 1, col));
}

int ctlVoucher::addLine()
{
    const int line = m_model->addLine();
    if (line > 0) {
        const int col = m_grid->firstEditable();
        // The keyboard goes with the new line: what is typed next fills it.
        m_grid->setFocus(Qt::OtherFocusReason);
        // When no field is editable, the first column is made current all the same, so the new
        // line becomes the current one.
        m_grid->setCurrentIndex(m_model->bodyModel()->index(line - 1, qMax(0, col)));
    }
    return line;
}

bool ctlVoucher::deleteLine(int line)
{
    // A number of 0 or less means the line the cursor is on.
    const int at = line > 0 ? line : currentLine();
    if (at == 0) return false;
    if (!m_model->deleteLine(at)) return false;
    // The cursor keeps its line number, which now belongs to the line that followed: after
    // deleting 2 of 5 it stands on 2, after deleting 5 of 5 on 4.
    setCurrentLine(qMin(at, m_model->rowCount()));
    return true;
}

// ------------------------------------------------------------------ printing

bool ctlVoucher::printAudit()
{
    // A handler stops the print by setting this to -1. Any other value, or having no event object,
    // lets it go on.
    int cancel = 0;
    if (m_model->events()) m_model->events()->printAudit(cancel);
    return cancel != -1;
}

QString ctlVoucher::printTitle(const RecordSet& fixedData)
{
    const VoucherPrintPage page = VoucherPrintPage::fromFixedData(fixedData);
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("单据"));
    QDomElement title = doc.createElement(QStringLiteral("标题"));
    // The template's title comes first, and the card's own title is used when that is empty.
    title.appendChild(doc.createTextNode(page.title.isEmpty() ? m_model->title() : page.title));
    root.appendChild(title);
    doc.appendChild(root);
    // The title is wrapped in a small XML document so that a handler can change it in place; the
    // text is read back from the same document below.
    if (m_model->events()) m_model->events()->titleXml(doc);
    const QDomNodeList found = doc.elementsByTagName(QStringLiteral("标题"));
    // If the handler took the title element out, the card's title is used. With several such
    // elements the first one counts.
    return found.isEmpty() ? m_model->title() : found.at(0).toElement().text();
}

bool ctlVoucher::print(const RecordSet& templateData, const RecordSet& fixedData, bool preview)
{
    // A preview opens without asking the audit; the question comes when its print button is
    // pressed.
    if (!preview && !printAudit()) return false;
    VoucherPrintPage page = VoucherPrintPage::fromFixedData(fixedData);
    page.title = printTitle(fixedData);
    const print::ReportDocument doc(VoucherPrintSpec(*m_model, templateData, page));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(doc.spec().layout);
    if (preview) {
        // The functions given to the dialog hold doc and printer by reference. Both are locals
        // declared before the dialog and outlive it, as ExecModal returns only when it is closed.
        print::PreviewDialog dialog(printer, [&doc](QPrinter& p) { doc.print(p, true); }, this);
        // Printing from the preview, as the grid preview offers; the print
        // audit decides as for any print.
        dialog.addButton(QStringLiteral("Print"), QStringLiteral("打印"), [this, &doc, &printer] {
            if (printAudit()) printOn(doc, printer);
        });
        ExecModal(dialog);
        // For a preview, true says that it was shown, not that anything was printed.
        return true;
    }
    return printOn(doc, printer);
}

// The dialog works on the printer passed in, so the choices made there apply to the print and are
// what the event reports afterwards. Cancelling gives false, with nothing printed and no event
// raised.
bool ctlVoucher::printOn(const print::ReportDocument& doc, QPrinter& printer)
{
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (ExecModal(dialog) != QDialog::Accepted) return false;
    doc.print(printer, true);
    if (m_model->events()) {
        QDomDocument caps;
        QDomElement device = caps.createElement(QStringLiteral("device"));
        device.setAttribute(QStringLiteral("printer"), printer.printerName());
        device.setAttribute(QStringLiteral("paper"), print::codeForPageSize(printer.pageLayout().pageSize()));
        device.setAttribute(QStringLiteral("landscape"),
                            printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
        caps.appendChild(device);
        // An indent of -1 writes the XML without any line breaks or added spaces.
        m_model->events()->deviceCapabilities(caps.toString(-1));
    }
    return true;
}

bool ctlVoucher::output(const RecordSet& templateData, const RecordSet& fixedData, const QString& path)
{
    // The audit comes before the question for a file name, so a stopped output does not ask for
    // one.
    if (!printAudit()) return false;
    const QString file = path.isEmpty() ? print::AskOutputFile(this) : path;
    // An empty name here means that none was chosen, and nothing is written.
    if (file.isEmpty()) return false;
    VoucherPrintPage page = VoucherPrintPage::fromFixedData(fixedData);
    page.title = printTitle(fixedData);
    // The file name decides the format: a CSV path gets the plain texts, any other name a PDF laid
    // out as for printing.
    if (!print::IsCsvPath(file))
        return print::ReportDocument(VoucherPrintSpec(*m_model, templateData, page)).writePdf(file);
    // The same texts as printed: the title, the head fields, the lines with
    // their totals, the fields below them.
    const VoucherPrintTexts texts = VoucherPrintContent(*m_model, templateData);
    QList<QStringList> lines{{page.title}};
    // Caption and value take a cell each, so these rows have two cells while the lines below have
    // one for each printed column.
    for (const auto& [caption, value] : texts.head) lines.append({caption, value});
    lines.append(texts.columns);
    lines.append(texts.rows);
    for (const auto& [caption, value] : texts.tail) lines.append({caption, value});
    return print::writeCsvFile(file, print::csvText(lines));
}

}  // namespace arap
