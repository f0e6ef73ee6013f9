// The list control's view: the grid and its cell editors, the frozen
// columns, widths, the locate bar and the page strip.
#include "platform/ui/VouchList.h"

#include "platform/ui/CellIcons.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/FrozenColumns.h"
#include "platform/ui/VouchListKit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QValidator>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace arap {

// --- the grid of the view and its cell editors

namespace {

bool isEnterKey(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The line that holds an editor's typed text: the editor itself, or the inner line of a drop-down,
// which is null when the drop-down is not editable. Other widgets give null.
QLineEdit* lineOf(QWidget* editor)
{
    if (auto* l = qobject_cast<QLineEdit*>(editor)) return l;
    if (auto* c = qobject_cast<QComboBox*>(editor)) return c->lineEdit();
    return nullptr;
}

// Lets into an editor only what the column's editor takes: a number refuses
// other keys, a text is cut at its byte length.
class EntryValidator : public QValidator {
public:
    EntryValidator(const VouchListModel::ColumnEditor& editor, QObject* parent) : QValidator(parent), m_editor(editor) {}

    // Invalid makes the line edit refuse the change as a whole, so a number keeps its former text.
    // Other texts are replaced by their fitted form and accepted, with the cursor pulled back to
    // the new end: at position 6 in a text cut to 4 characters it goes to 4.
    State validate(QString& input, int& pos) const override
    {
        const QString fitted = VouchListModel::fitEntry(m_editor, input);
        if (fitted == input) return Acceptable;
        if (m_editor.kind == VouchListModel::EditorKind::Number) return Invalid;
        input = fitted;
        pos = std::min(pos, int(input.size()));
        return Acceptable;
    }

private:
    VouchListModel::ColumnEditor m_editor;
};

}  // namespace

// Builds and fills the cell editors but leaves their life to ListGrid. Each new editor is
// registered with the grid, its events are forwarded there, and setModelData writes nothing, so
// that a value reaches the model through finishEdit and its check.
class ListCellDelegate : public QStyledItemDelegate {
public:
    ListCellDelegate(ListGrid& grid, VouchList& list);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override;
    // Fills a new editor once; later changes of the row leave the typed text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // The grid hands the text to the model's check itself.
    void setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const override {}
    // Replaces the filter of QStyledItemDelegate without calling it, so that Qt's own handling of
    // Tab, Enter and lost focus does not commit or close an editor behind the grid's back.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListGrid& m_grid;
    VouchList& m_list;
};

// Keeps at most one pending edit while the model is in edit mode. m_editor and m_editIndex
// describe it together; it ends through finishEdit, which asks the model, or through cancelEdit,
// which drops the text. Keys, clicks, focus changes and moves of the current cell that would leave
// the cell go through finishEdit first and are undone or stopped when it returns false.
class ListGrid : public QTableView {
public:
    ListGrid(VouchList& list, VouchListModel& model) : QTableView(&list), m_list(list), m_model(model)
    {
        setItemDelegate(new ListCellDelegate(*this, list));
    }

    // Both parts are tested because the index turns invalid when its row is removed or the model
    // is reset, while the editor widget may still exist for a moment.
    bool editing() const { return m_editor && m_editIndex.isValid(); }
    QWidget* editorWidget() const { return editing() ? m_editor.data() : nullptr; }
    // Meaningful only while editing() holds; the index has no row otherwise.
    int editRow() const { return VouchListModel::listRow(m_editIndex.row()); }
    QString fieldOf(const QModelIndex& index) const
    {
        const QList<ColItem>& cols = m_model.columns();
        return index.isValid() && index.column() < cols.size() ? cols[index.column()].FieldName : QString();
    }

    // Called from createEditor before the view shows the editor, since editorEvent ignores a
    // widget that is not m_editor.
    void editorCreated(QWidget* editor, const QModelIndex& index)
    {
        m_editor = editor;
        m_editIndex = index;
    }
    // Reading clears the mark, so it serves one filling of one editor. The mark is set by edit()
    // just around the call that opens the editor.
    bool takeTypedStart()
    {
        const bool typed = m_typedStart;
        m_typedStart = false;
        return typed;
    }

    static QString editorText(QWidget* editor)
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) return c->currentText();
        const QLineEdit* line = lineOf(editor);
        return line ? line->text() : QString();
    }
    static void setEditorText(QWidget* editor, const QString& text)
    {
        if (auto* c = qobject_cast<QComboBox*>(editor)) c->setEditText(text);
        else if (QLineEdit* line = lineOf(editor)) line->setText(text);
    }

    // Hands a pending edit to the model's check: true when none was pending
    // or it was taken (the editor closes); false leaves the editor open with
    // the text as the check left it.
    bool finishEdit()
    {
        // No editor counts as success, so callers can use this as a gate without asking editing()
        // first.
        if (!m_editor) return true;
        if (!editing()) {
            // The rows went (a refill or a removal) and the view let the
            // editor go with them.
            m_editor = nullptr;
            return true;
        }
        // The check may lead back here, for example when a message box it raises moves the focus.
        // Answering false keeps the same text from being handed in a second time and stops the
        // caller from leaving the cell.
        if (m_checking) return false;
        // Editor, row and field are taken before the check, because editCell may change the rows
        // and with them close or delete the editor.
        QPointer<QWidget> editor = m_editor;
        const int row = editRow();
        const QString field = fieldOf(m_editIndex);
        if (!m_model.isCellEditable(row, field)) {
            // Locked meanwhile: nothing to take.
            closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        QString held;
        m_checking = true;
        const bool ok = m_model.editCell(row, field, editorText(editor), &held);
        m_checking = false;
        // The editor went during the check, so there is nothing left to close or refill; the
        // model's answer still counts.
        if (!editor) return ok;
        if (!ok) {
            // The check decides what a refused editor shows next: held replaces the typed text and
            // the edit remains pending.
            setEditorText(editor, held);
            return false;
        }
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return true;
    }

    // Drops the typed text without asking the model; with no editor open it does nothing.
    void cancelEdit()
    {
        if (m_editor) closeEditor(m_editor, QAbstractItemDelegate::RevertModelCache);
    }

    void focusEditor()
    {
        if (QWidget* e = editorWidget()) e->setFocus();
    }

    // Tab, Backtab and the arrows in an editor: on only once the edit is
    // taken; Tab and Backtab open the next cell when it takes input.
    void moveFromEditor(CursorAction action, bool openNext)
    {
        if (!finishEdit()) {
            focusEditor();
            return;
        }
        // The current cell is still the edited one, so the move is counted from there. It has to
        // follow finishEdit, which may have changed the rows.
        const QModelIndex next = moveCursor(action, Qt::NoModifier);
        if (!next.isValid()) return;
        setCurrentIndex(next);
        // A cell that takes no input merely becomes current; the search for an editable one does
        // not go on. The editor opened here starts with the cell's text, because the trigger is
        // not a typed key.
        if (openNext && (model()->flags(next) & Qt::ItemIsEditable)) edit(next);
    }

    // The edit stays open while the signal is handled, so a receiver can still put its result into
    // the editor through VouchList::setEditorText.
    void pressReference()
    {
        if (editing()) emit m_list.referenceClicked(editRow(), fieldOf(m_editIndex));
    }

    // Keys and focus of an open editor (the delegate's filter).
    bool editorEvent(QWidget* editor, QEvent* event)
    {
        // An editor that is being closed is no longer m_editor, so its late focus and key events
        // end here.
        if (editor != m_editor) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // The grid's keys are the editor's, not a window's shortcuts.
            auto* k = static_cast<QKeyEvent*>(event);
            if (isEnterKey(k) || k->key() == Qt::Key_Escape || k->key() == Qt::Key_F2) {
                // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress,
                // which the switch below handles.
                event->accept();
                return true;
            }
            return false;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            const bool combo = qobject_cast<QComboBox*>(editor) != nullptr;
            switch (k->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (!finishEdit()) focusEditor();
                return true;
            case Qt::Key_Tab: moveFromEditor(MoveNext, true); return true;
            case Qt::Key_Backtab: moveFromEditor(MovePrevious, true); return true;
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                if (combo) return false;  // they choose in the drop-down
                // The arrow and page keys leave the cell without opening the next editor. Left and
                // Right fall to the default case and keep moving the text cursor.
                moveFromEditor(k->key() == Qt::Key_Up     ? MoveUp
                               : k->key() == Qt::Key_Down ? MoveDown
                               : k->key() == Qt::Key_PageUp ? MovePageUp
                                                            : MovePageDown,
                               false);
                return true;
            case Qt::Key_Escape:
                cancelEdit();
                return true;
            case Qt::Key_F2:
                if (m_model.columnEditor(fieldOf(m_editIndex)).kind == VouchListModel::EditorKind::Reference)
                    pressReference();
                // F2 is consumed for the other kinds of editor too, where it has nothing to do.
                return true;
            default: return false;
            }
        }
        if (event->type() == QEvent::FocusOut && !m_checking) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A drop-down's list, a message box or another window: the edit
            // stays pending.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
            QPointer<QWidget> left = editor;
            // The decision waits for the event loop, because the widget that receives the focus is
            // not settled yet during FocusOut. With the grid as context, the call is dropped if
            // the grid is destroyed first.
            QTimer::singleShot(0, this, [this, left] {
                // By now Enter or Tab may have ended this edit, or another editor may have taken
                // its place; then there is nothing to finish.
                if (!left || left != m_editor || !editing()) return;
                // Only a control of the same window takes the focus from the
                // grid; a list, a box or another window leaves it pending.
                const QWidget* now = QApplication::focusWidget();
                // A drop-down's inner line counts as the editor itself, which is why a descendant
                // of it is tested as well.
                if (!now || now == left || left->isAncestorOf(now) || now->window() != left->window()) return;
                if (!finishEdit()) focusEditor();
            });
        }
        return false;
    }

    using QTableView::edit;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        // Outside edit mode the view's usual rules apply and none of the pending-edit state is
        // touched.
        if (!m_model.editMode()) return QTableView::edit(index, trigger, event);
        if (editing() && index != m_editIndex) return false;  // one edit at a time
        // The mark must be set before the base call, which creates and fills the editor and then
        // passes it the key: typing 5 over 120 starts from an empty text and gives 5, not 1205. It
        // is cleared afterwards in case no editor opened.
        m_typedStart = trigger == AnyKeyPressed;
        const bool opened = QTableView::edit(index, trigger, event);
        m_typedStart = false;
        return opened;
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const QModelIndex cur = currentIndex();
        const int row = cur.isValid() ? VouchListModel::listRow(cur.row()) : 0;
        // A cell with a check box is left to the view, which toggles it on Space. For other cells
        // of a data row Space reports cellActivated, like a double-click.
        if (!editing() && event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier &&
            m_model.isDataRow(row) && !(model()->flags(cur) & Qt::ItemIsUserCheckable)) {
            emit m_list.cellActivated(row, fieldOf(cur));
            if (m_model.editMode()) return;  // a space opens no editor
        }
        if (m_model.editMode() && !editing() && event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier &&
            m_model.columnEditor(fieldOf(cur)).kind == VouchListModel::EditorKind::Reference) {
            // F2 on a reference cell opens its editor and asks for the reference in one step. On a
            // cell that takes no input the key is swallowed; other kinds of cell get the view's
            // own handling.
            if (m_model.isCellEditable(row, fieldOf(cur)) && edit(cur, EditKeyPressed, event)) pressReference();
            return;
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // A click elsewhere leaves the cell: only once the edit is taken.
        if (editing() && indexAt(event->position().toPoint()) != m_editIndex && !finishEdit()) {
            focusEditor();
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        // When the first press was refused, the edit is still open elsewhere. Swallowing the
        // second press keeps the double-click from being reported for a cell that did not become
        // current.
        if (editing() && indexAt(event->position().toPoint()) != m_editIndex) {
            event->accept();
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        // Whatever moves the current cell away from a pending edit ends it
        // first; a refused edit keeps its cell current.
        if (editing() && !m_restoring && current != m_editIndex && !finishEdit()) {
            // The selection model has already moved when this runs, so refusing means moving it
            // back. That call enters currentChanged again, and m_restoring keeps it from starting
            // a second check.
            m_restoring = true;
            selectionModel()->setCurrentIndex(previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            m_restoring = false;
            focusEditor();
            return;
        }
        QTableView::currentChanged(current, previous);
    }

    // In edit mode the view's own commits are ignored, for instance those it makes when it changes
    // cells; finishEdit is the way to the model.
    void commitData(QWidget* editor) override
    {
        if (!m_model.editMode()) QTableView::commitData(editor);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (editor == m_editor) {
            // Cleared before the base call, which hides the editor and so takes its focus: the
            // resulting FocusOut must no longer find a pending edit.
            m_editor = nullptr;
            m_editIndex = QPersistentModelIndex();
        }
        QTableView::closeEditor(editor, hint);
    }

private:
    VouchList& m_list;
    VouchListModel& m_model;
    // The view deletes its editors itself, and the guarded pointer then turns null instead of
    // dangling.
    QPointer<QWidget> m_editor;
    // Persistent, so it follows its cell when rows are inserted or removed above it and turns
    // invalid when its own row goes.
    QPersistentModelIndex m_editIndex;
    bool m_typedStart = false;
    // True only while editCell runs; finishEdit then refuses, and lost focus is ignored.
    bool m_checking = false;
    bool m_restoring = false;
};

ListCellDelegate::ListCellDelegate(ListGrid& grid, VouchList& list) : QStyledItemDelegate(&grid), m_grid(grid), m_list(list) {}

QWidget* ListCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const int row = VouchListModel::listRow(index.row());
    const QString field = m_grid.fieldOf(index);
    const VouchListModel::ColumnEditor spec = m_list.model().columnEditor(field);
    QWidget* editor = nullptr;
    if (spec.kind == VouchListModel::EditorKind::DropDown) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // Typed text that is not among the items stays text of this cell and is not added to the
        // list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(spec.items);
        VouchList* list = &m_list;
        // Row and field are copied at opening time. The activated signal comes from a user's
        // choice, not from setEditorText.
        QObject::connect(combo, &QComboBox::activated, combo, [list, combo, row, field](int i) {
            emit list->dropDownChosen(row, field, combo->itemText(i));
        });
        // Keys and focus go to the inner line rather than to the drop-down, so the line needs the
        // filter as well; eventFilter maps it back to the drop-down. The cast is needed because
        // createEditor is const.
        combo->lineEdit()->installEventFilter(const_cast<ListCellDelegate*>(this));
        editor = combo;
    } else {
        editor = new QLineEdit(parent);
    }
    QLineEdit* line = lineOf(editor);
    // The line is not null here: the editor is either a plain line edit or a drop-down made
    // editable above. The validator belongs to the line and goes with it.
    line->setValidator(new EntryValidator(spec, line));
    if (spec.kind == VouchListModel::EditorKind::Number) {
        line->setMaxLength(VouchListModel::kNumberLength);
        line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (spec.kind == VouchListModel::EditorKind::Reference) {
        QAction* button = line->addAction(referenceIcon(), QLineEdit::TrailingPosition);
        button->setToolTip(QStringLiteral("参照 (F2)"));
        ListGrid* grid = &m_grid;
        // With the editor as context, the connection ends when the editor is deleted.
        QObject::connect(button, &QAction::triggered, editor, [grid] { grid->pressReference(); });
    }
    m_grid.editorCreated(editor, index);
    return editor;
}

void ListCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    // The view calls this again when the cell's data changes. The mark sits on the editor itself,
    // so each new editor begins unfilled.
    if (editor->property("listFilled").toBool()) return;
    editor->setProperty("listFilled", true);
    // Typing into a cell replaces its text; F2 or a double-click edits it.
    ListGrid::setEditorText(editor, m_grid.takeTypedStart() ? QString() : index.data(Qt::DisplayRole).toString());
}

bool ListCellDelegate::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    // A drop-down's own line reports for the drop-down.
    if (auto* combo = qobject_cast<QComboBox*>(w->parentWidget()); combo && combo->lineEdit() == w) w = combo;
    return m_grid.editorEvent(w, event);
}

// --- the view

VouchList::VouchList(QWidget* parent)
    : QWidget(parent), m_model(new VouchListModel(this)), m_view(new ListGrid(*this, *m_model))
{
    // setModel also creates the selection model that is connected further down, so it has to come
    // first.
    m_view->setModel(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->horizontalHeader()->setSectionsMovable(false);

    m_locateBar = new QWidget(this);
    auto* lb = new QHBoxLayout(m_locateBar);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(new QLabel(QStringLiteral("查找内容"), m_locateBar));
    m_locateText = new QLineEdit(m_locateBar);
    lb->addWidget(m_locateText, 1);
    auto* next = new QPushButton(QStringLiteral("下一个"), m_locateBar);
    lb->addWidget(next);
    m_locateBar->hide();
    connect(next, &QPushButton::clicked, this, [this] { locateNext(m_locateText->text()); });
    connect(m_locateText, &QLineEdit::returnPressed, this, [this] { locateNext(m_locateText->text()); });

    m_pageStrip = new QWidget(this);
    auto* ps = new QHBoxLayout(m_pageStrip);
    ps->setContentsMargins(0, 0, 0, 0);
    m_pageLabel = new QLabel(m_pageStrip);
    m_pageLabel->setObjectName(QStringLiteral("labPage"));
    ps->addWidget(m_pageLabel);
    ps->addWidget(new QLabel(QStringLiteral("页大小"), m_pageStrip));
    m_pageSize = new QLineEdit(m_pageStrip);
    m_pageSize->setObjectName(QStringLiteral("txtPageSize"));
    m_pageSize->setMaximumWidth(70);
    ps->addWidget(m_pageSize);
    ps->addWidget(new QLabel(QStringLiteral("转到页"), m_pageStrip));
    m_goTo = new QLineEdit(m_pageStrip);
    m_goTo->setObjectName(QStringLiteral("txtGoto"));
    m_goTo->setMaximumWidth(60);
    ps->addWidget(m_goTo);
    // The order matters: setPageInfo enables the buttons by position, with 1 for first, 2 for
    // previous, 3 for next and 4 for last.
    const std::tuple<const char*, const char*, void (VouchList::*)()> buttons[] = {
        {"labOk", "确定", &VouchList::goToTypedPage},     {"labFirst", "首页", &VouchList::firstPage},
        {"labPrevious", "上一页", &VouchList::previousPage}, {"labNext", "下一页", &VouchList::nextPage},
        {"labLast", "末页", &VouchList::lastPage},
    };
    for (const auto& [name, caption, slot] : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(caption), m_pageStrip);
        b->setObjectName(QLatin1String(name));
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        // Links of the strip: blue under the mouse.
        b->setStyleSheet(QStringLiteral("QPushButton:hover:enabled { color: blue; }"));
        connect(b, &QPushButton::clicked, this, slot);
        ps->addWidget(b);
        m_pageButtons << b;
    }
    connect(m_goTo, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    // Return emits returnPressed before editingFinished, so goToTypedPage has already stored a new
    // size and checkPageSizeBox finds no change to report. Leaving the box without Return does
    // emit pageSizeEntered.
    connect(m_pageSize, &QLineEdit::returnPressed, this, &VouchList::goToTypedPage);
    connect(m_goTo, &QLineEdit::editingFinished, this, [this] { checkGoToBox(); });
    connect(m_pageSize, &QLineEdit::editingFinished, this, [this] { checkPageSizeBox(); });
    ps->addStretch(1);
    m_pageStrip->hide();
    // Comes after the loop, since it sets the label, both boxes and the buttons by index.
    setPageInfo(1, 1, m_pageSizeValue);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_locateBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pageStrip);

    connect(m_view, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = VouchListModel::listRow(index.row());
        const QString field = m_view->fieldOf(index);
        emit rowDoubleClicked(row, field);
        // Held back while an edit is pending, so a double-click inside an open cell does not also
        // activate it.
        if (m_model->isDataRow(row) && !m_view->editing()) emit cellActivated(row, field);
    });
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A pending edit must be taken before the header click is passed on, as its receiver may
        // reorder or refill the rows; a refused edit swallows the click.
        if (!endEdit()) return;
        emit headerClicked(m_view->fieldOf(m_model->index(0, section)));
    });
    // Copied once, before edit mode first changes the palette, so that leaving the mode brings
    // back the original colours.
    const QPalette ownPalette = m_view->palette();
    connect(m_model, &VouchListModel::editModeChanged, this, [this, ownPalette](bool on) {
        // Leaving edit mode drops a pending text without the model's check.
        if (!on) m_view->cancelEdit();
        m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed
                                   : QAbstractItemView::NoEditTriggers);
        // The list's own colour behind the cells that take no input.
        QPalette p = ownPalette;
        if (on) p.setColor(QPalette::Base, ownPalette.color(QPalette::Window));
        m_view->setPalette(p);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) emit rowSelected(VouchListModel::listRow(current.row()));
            });
    connect(m_model, &QAbstractItemModel::modelReset, this, &VouchList::applyColumnLayout);
    // Rows read later may hold wider figures than those measured so far.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this] { fitFigures(); });
}

VouchList::~VouchList() = default;

namespace {

// The nearest whole pixel, so a stored width of whole fives of twips shows
// within 5 twips of itself and never reads back as moved.
int pixelsOf(int twips)
{
    // Adding half a pixel before dividing rounds to the nearest one. At 15 twips to the pixel,
    // 1000 gives (1000 + 7) / 15 = 67, which reads back as 1005. A width of 0 still gives one
    // pixel.
    return std::max(1, (twips + VouchListModel::kTwipsPerPixel / 2) / VouchListModel::kTwipsPerPixel);
}

}  // namespace

void VouchList::setColumns(const QList<ColItem>& layout)
{
    m_model->setColumns(layout);
    applyColumnLayout();
}

void VouchList::applyColumnLayout()
{
    const QList<ColItem>& cols = m_model->columns();
    // The widths are about to return to the stored ones, and the keys are column positions that a
    // new layout may give to other fields; fitFigures fills the map again.
    m_fitted.clear();
    for (int c = 0; c < cols.size(); ++c) {
        m_view->setColumnHidden(c, !cols[c].Visible);
        if (cols[c].Visible) m_view->setColumnWidth(c, pixelsOf(cols[c].Width));
    }
    fitFigures();
}

void VouchList::fitFigures()
{
    const QList<ColItem>& cols = m_model->columns();
    if (m_model->rowCount() == 0) return;
    const QFontMetrics fm = m_view->fontMetrics();
    const int pad = 2 * (m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1) + 2;
    for (int c = 0; c < cols.size(); ++c) {
        if (!cols[c].Visible) continue;
        const bool figures = alignmentOf(cols[c].Align) & Qt::AlignRight;
        const int needs = NeededColumnWidth(*m_model, c, 0, figures, fm, pad);
        // Columns are only widened here. One of 60 pixels that needs 75 is set to 75, and the 75
        // is remembered so that widthsChanged can tell it from a user's change.
        if (m_view->columnWidth(c) < needs) {
            m_view->setColumnWidth(c, needs);
            m_fitted.insert(c, needs);
        }
    }
}

void VouchList::setFixedCols(int n)
{
    if (!m_frozen) {
        // The frozen part is created at the first positive count. Once it exists it is kept, and a
        // later 0 is passed to it as a count.
        if (n <= 0) return;
        m_frozen = new FrozenColumns(m_view);
    }
    m_frozen->setCount(n);
}

int VouchList::fixedCols() const { return m_frozen ? m_frozen->count() : 0; }

// An unknown or hidden column reports 0. Other results are whole multiples of kTwipsPerPixel, so
// they can differ a little from the stored width.
int VouchList::colWidth(const QString& field) const
{
    const int c = m_model->columnOf(field);
    if (c < 0 || m_view->isColumnHidden(c)) return 0;
    return m_view->columnWidth(c) * VouchListModel::kTwipsPerPixel;
}

void VouchList::setColWidth(const QString& field, int twips)
{
    const int c = m_model->columnOf(field);
    if (c >= 0) m_view->setColumnWidth(c, pixelsOf(twips));
}

bool VouchList::widthsChanged(const QList<ColItem>& layout, int threshold) const
{
    for (const ColItem& c : layout) {
        const int col = m_model->columnOf(c.FieldName);
        if (!c.Visible || col < 0) continue;
        // A column the list widened for its figures is not the user's change.
        if (m_fitted.value(col, -1) == m_view->columnWidth(col)) continue;
        // The threshold absorbs the rounding to pixels. At 15 twips to the pixel, a stored 1500
        // shown 103 pixels wide reads as 1545; the difference of 45 counts with a threshold of 30
        // but not with 60.
        if (std::abs(colWidth(c.FieldName) - c.Width) > threshold) return true;
    }
    return false;
}

// Hidden and unknown columns keep their stored width, since colWidth would give 0 for them. Widths
// the list itself enlarged are taken too, unlike in widthsChanged.
void VouchList::takeWidths(QList<ColItem>& layout) const
{
    for (ColItem& c : layout)
        if (c.Visible && m_model->columnOf(c.FieldName) >= 0) c.Width = colWidth(c.FieldName);
}

int VouchList::currentRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? VouchListModel::listRow(i.row()) : 0;
}

QTableView* VouchList::view() const { return m_view; }

void VouchList::setCurrentRow(int row)
{
    // List rows count from 1 up to the totals row, the model's from 0. The range is tested before
    // endEdit, so a bad row number does not force a pending edit through its check.
    if (row < 1 || row > m_model->TotalsRow() || !endEdit()) return;
    const QModelIndex cur = m_view->currentIndex();
    m_view->setCurrentIndex(m_model->index(row - 1, cur.isValid() ? cur.column() : 0));
}

void VouchList::setCurrentCell(int row, const QString& field)
{
    const int c = m_model->columnOf(field);
    if (row < 1 || row > m_model->TotalsRow() || c < 0 || !endEdit()) return;
    m_view->setCurrentIndex(m_model->index(row - 1, c));
}

bool VouchList::isEditing() const { return m_view->editing(); }

QWidget* VouchList::editor() const { return m_view->editorWidget(); }

// The gate for anything that leaves the cell or changes the rows. On false the edit is still
// pending with the focus back in its editor, and the caller has to stop.
bool VouchList::endEdit()
{
    if (m_view->finishEdit()) return true;
    m_view->focusEditor();
    return false;
}

bool VouchList::openEditor(int row, const QString& field)
{
    // The target is tested first, so asking for a locked cell leaves a pending edit elsewhere
    // alone. An open editor must end before the current cell moves, as the grid allows one edit at
    // a time.
    if (!m_model->isCellEditable(row, field) || !endEdit()) return false;
    const QModelIndex at = m_model->index(row - 1, m_model->columnOf(field));
    m_view->setCurrentIndex(at);
    m_view->edit(at);
    m_view->focusEditor();
    return m_view->editing();
}

// Changes just the pending text; the model sees it when finishEdit hands it over.
bool VouchList::setEditorText(const QString& text)
{
    QWidget* e = m_view->editorWidget();
    if (!e) return false;
    ListGrid::setEditorText(e, text);
    return true;
}

QString VouchList::currentField() const
{
    const QModelIndex i = m_view->currentIndex();
    const QList<ColItem>& cols = m_model->columns();
    return i.isValid() && i.column() < cols.size() ? cols[i.column()].FieldName : QString();
}

// isHidden() tells the bar's own state, whereas isVisible() would also be false while the window
// around it is not shown.
bool VouchList::locateBarVisible() const { return !m_locateBar->isHidden(); }

void VouchList::setLocateBarVisible(bool on)
{
    m_locateBar->setVisible(on);
    if (on) m_locateText->setFocus();
}

bool VouchList::locateNext(const QString& text)
{
    // Down the rows read so far, then on through the rows not read yet,
    // and round to the top only once the end of the list was read.
    int row = m_model->locate(text, currentRow(), !m_model->canFetchMore());
    while (row == 0 && m_model->canFetchMore()) {
        // Taken before fetchMore lengthens the list, so the next search goes on from the end of
        // the part already searched instead of repeating it.
        const int read = m_model->Rows() - 1;
        m_model->fetchMore();
        row = m_model->locate(text, read, !m_model->canFetchMore());
    }
    if (row == 0) return false;
    setCurrentRow(row);
    return true;
}

void VouchList::setPaged(bool paged) { m_pageStrip->setVisible(paged); }

bool VouchList::isPaged() const { return !m_pageStrip->isHidden(); }

void VouchList::setPageInfo(int page, int pageCount, int pageSize)
{
    // The count is raised to at least 1 first, because clamp needs an upper bound not below its
    // lower one. Page 7 of 5 becomes 5, and a count of 0 shows page 1 of 1.
    m_pageCount = std::max(1, pageCount);
    m_page = std::clamp(page, 1, m_pageCount);
    m_pageLabel->setText(pageText());
    m_pageSizeValue = std::max(1, pageSize);
    m_pageSize->setText(QString::number(m_pageSizeValue));
    m_goTo->setText(QString::number(m_page));
    // The box now holds a valid page, so a red mark left by checkGoToBox is removed.
    m_goTo->setStyleSheet(QString());
    // No way back from the first page, none on from the last.
    m_pageButtons[1]->setEnabled(m_page > 1);
    m_pageButtons[2]->setEnabled(m_page > 1);
    m_pageButtons[3]->setEnabled(m_page < m_pageCount);
    m_pageButtons[4]->setEnabled(m_page < m_pageCount);
}

// Accepts 1 to 2147483646, with spaces around it: " 50 " gives 50, while an empty text, 0 and
// letters are refused. On refusal size stays untouched, and it may be null when just the answer is
// wanted.
bool VouchList::validPageSize(const QString& text, int* size)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok || v <= 0 || v >= 2147483647LL) return false;
    if (size) *size = int(v);
    return true;
}

bool VouchList::checkGoToBox()
{
    const QString t = m_goTo->text().trimmed();
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    // An empty box passes. With 5 pages, 0, -2, 6 and x are refused, turn red and get the focus
    // back.
    const bool refused = (ok && v <= 0) || (!t.isEmpty() && (!ok || v > m_pageCount));
    m_goTo->setStyleSheet(refused ? QStringLiteral("color: rgb(255, 0, 0);") : QString());
    if (refused) m_goTo->setFocus();
    return !refused;
}

bool VouchList::checkPageSizeBox()
{
    int size = 0;
    if (!validPageSize(m_pageSize->text(), &size)) {
        m_pageSize->setFocus();
        return false;
    }
    if (size != m_pageSizeValue) {
        // Stored before the signal, so a receiver that leads back here finds the size unchanged
        // and no second signal follows.
        m_pageSizeValue = size;
        emit pageSizeEntered(size);
    }
    return true;
}

QString VouchList::pageText() const { return QStringLiteral("第%1/%2页").arg(m_page).arg(m_pageCount); }

// Only asks for the page: m_page and the label stay as they are until setPageInfo reports what was
// loaded.
void VouchList::requestPage(int page)
{
    emit pageRequested(std::clamp(page, 1, m_pageCount), m_pageSizeValue);
}

void VouchList::goToTypedPage()
{
    int size = 0;
    // A page size that cannot be read is passed over, and the request uses the last valid one.
    if (validPageSize(m_pageSize->text(), &size)) m_pageSizeValue = size;
    bool ok = false;
    const int page = m_goTo->text().trimmed().toInt(&ok);
    // With 5 pages, a typed 9 asks for page 1 when m_beyond is First; otherwise requestPage clamps
    // it to 5. Text that is not a number asks for page 1 in the first case and for the current
    // page again in the other.
    if (m_beyond == BeyondPage::First && (!ok || page > m_pageCount || page < 1)) {
        requestPage(1);
        return;
    }
    requestPage(ok ? page : m_page);
}

}  // namespace arap
