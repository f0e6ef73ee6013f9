/*
 * Shows a reference session's rows in a grid, beside a class list when the session has one, and
 * narrows them as text enters the find box. Each text change goes to the session, whose row model
 * the grid displays directly; a reset of that model refreshes the count and the OK button. One
 * event filter serves the find box, the grid and the class list, so that typing ends up in the box
 * and row movement in the grid. Accepting hands the sorted rows to the session before the dialog
 * closes, rejecting cancels it first. The session is held by reference and must outlive the
 * dialog.
 */
#include "platform/ui/ReferDlg.h"

#include "platform/modal/ExecModal.h"
#include "platform/modal/ScreenRoom.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace arap {

namespace {

QTableView* makeTable(const QString& name, QAbstractItemModel* model, QWidget* parent)
{
    auto* t = new QTableView(parent);
    t->setObjectName(name);
    t->setModel(model);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setAlternatingRowColors(true);
    t->setWordWrap(false);
    t->verticalHeader()->setVisible(false);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setHighlightSections(false);
    return t;
}

// Columns as wide as their texts, a long one (an address, a note) no wider
// than a name needs; returns the width they take with the list's frame.
int fitColumns(QTableView* t)
{
    constexpr int kWidest = 320;
    t->resizeColumnsToContents();
    // The frame on both sides and a vertical scroll bar are counted first, whether or not the bar
    // shows. With a frame of 1, a bar of 16 and columns of 80 and 500, the result is 2 + 16 + 80 +
    // 320 = 418.
    int total = 2 * t->frameWidth() + t->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int c = 0; c < t->model()->columnCount(); ++c) {
        if (t->isColumnHidden(c)) continue;
        if (t->columnWidth(c) > kWidest) t->setColumnWidth(c, kWidest);
        total += t->columnWidth(c);
    }
    return total;
}

// Left, Right, Home and End are left out, so they still move the cursor inside the find box.
bool isNavigationKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

}  // namespace

ReferDlg::ReferDlg(ReferSession& session, QWidget* parent) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("ReferDlg"));
    setWindowTitle(session.title());
    setSizeGripEnabled(true);

    auto* findLabel = new QLabel(QStringLiteral("查找"), this);
    findLabel->setObjectName(QStringLiteral("lblFind"));
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("txtFind"));
    m_find->setPlaceholderText(QStringLiteral("输入编码或名称的一部分"));
    m_find->setClearButtonEnabled(true);
    findLabel->setBuddy(m_find);
    auto* findRow = new QHBoxLayout;
    findRow->addWidget(findLabel);
    findRow->addWidget(m_find, 1);
    // What the field's text narrowed the list to, until the find box
    // changes it.
    m_narrowed = new QLabel(this);
    m_narrowed->setObjectName(QStringLiteral("lblFilter"));
    findRow->addWidget(m_narrowed);

    m_grid = makeTable(QStringLiteral("grdRefer"), &session.rows(), this);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QWidget* centre = m_grid;
    QSplitter* split = nullptr;
    if (session.showsClasses()) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        m_classes = makeTable(QStringLiteral("lstClass"), &session.classes(), splitter);
        m_classes->setSelectionMode(QAbstractItemView::SingleSelection);
        m_classes->setToolTip(session.classTitle());
        m_grid->setParent(splitter);
        splitter->addWidget(m_classes);
        splitter->addWidget(m_grid);
        splitter->setStretchFactor(0, 2);
        splitter->setStretchFactor(1, 5);
        centre = splitter;
        split = splitter;
        // The row is selected before the signal is connected, so this first selection does not run
        // classChanged.
        if (session.selectedClass() >= 0) m_classes->selectRow(session.selectedClass());
        connect(m_classes->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { classChanged(); });
        m_classes->installEventFilter(this);
    }

    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_ok = new QPushButton(QStringLiteral("确定"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    // Without an auto-default button QDialog has nothing to click on Enter; the event filter turns
    // the key into accept() instead.
    m_ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_count, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(centre, 1);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &ReferDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &ReferDlg::reject);
    connect(m_grid, &QTableView::doubleClicked, this, &ReferDlg::accept);
    connect(m_find, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_session.findText(text);
        showNarrowing();
        selectFirstRow();
    });
    connect(&session.rows(), &QAbstractItemModel::modelReset, this, [this] { updateCount(); });
    m_find->installEventFilter(this);
    m_grid->installEventFilter(this);

    const QString search = session.rows().searchText();
    // A non-empty text runs the textChanged handler connected above and so reaches findText. An
    // empty text on the new, empty box emits nothing, which is why the label, the first row and
    // the count are also set explicitly below.
    m_find->setText(search.isEmpty() && session.narrowedByTyping() ? session.typedText() : search);
    showNarrowing();
    // Wide enough for the list's columns (a partner's name among them), in
    // the screen.
    const int gridWidth = fitColumns(m_grid);
    const int classWidth = m_classes ? fitColumns(m_classes) : 0;
    if (split) split->setSizes({classWidth, gridWidth});
    selectFirstRow();
    updateCount();
    const QMargins m = layout->contentsMargins();
    // With a grid of 418, classes of 150, a handle of 5 and margins of 11 each, wanted is 595; the
    // minimum of 760 for two lists then wins.
    const int wanted = gridWidth + (split ? classWidth + split->handleWidth() : 0) + m.left() + m.right();
    ResizeWithinScreen(*this, QSize(qMax(wanted, m_classes ? 760 : 560), 420));
    m_find->setFocus();
}

// selectRow also makes the row current, so Enter right after typing takes the first match.
void ReferDlg::selectFirstRow()
{
    if (m_session.rows().rowCount() > 0) {
        m_grid->selectRow(0);
        m_grid->scrollToTop();
    } else {
        m_grid->clearSelection();
    }
}

void ReferDlg::showNarrowing()
{
    m_narrowed->setVisible(m_session.narrowedByTyping());
    m_narrowed->setText(QStringLiteral("已按“%1”过滤").arg(m_session.typedText()));
}

void ReferDlg::updateCount()
{
    m_count->setText(QStringLiteral("共 %1 条").arg(m_session.rows().rowCount()));
    // Enter and a double-click reach accept() without this button, so accept() tests for an empty
    // choice itself.
    m_ok->setEnabled(m_session.rows().rowCount() > 0);
}

void ReferDlg::classChanged()
{
    const QModelIndex current = m_classes->currentIndex();
    // The current index can be invalid, and a class the session already has selected needs no new
    // load or refit.
    if (!current.isValid() || current.row() == m_session.selectedClass()) return;
    m_session.selectClass(current.row());
    // Another class brings other texts, so the columns are fitted again; the returned width is
    // dropped and the dialog keeps its size.
    fitColumns(m_grid);
    selectFirstRow();
}

bool ReferDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (watched == m_find) {
        // The event sent to the grid passes this filter again with the grid as the watched object.
        // It is neither Enter, printable text nor Backspace there, so it goes on to the grid and
        // moves the row.
        if (isNavigationKey(key->key())) {
            // The rows move while the typing goes on.
            QApplication::sendEvent(m_grid, event);
            return true;
        }
        if (enter) {
            accept();
            return true;
        }
    } else if (watched == m_grid || watched == m_classes) {
        if (enter) {
            accept();
            return true;
        }
        const QString text = key->text();
        // Tab and Escape carry control characters, which are not printable, and keep their usual
        // meaning. Ctrl and Alt combinations stay free for shortcuts, while Shift passes, so a
        // capital letter is typed.
        const bool typing = !text.isEmpty() && text.at(0).isPrint()
                            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        if (typing) {
            m_find->setFocus();
            m_find->insert(text);
            return true;
        }
        // Backspace carries a control character too and fails the typing test, hence its own
        // branch.
        if (key->key() == Qt::Key_Backspace) {
            m_find->setFocus();
            m_find->backspace();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ReferDlg::accept()
{
    QList<int> rows;
    for (const QModelIndex& i : m_grid->selectionModel()->selectedRows()) rows << i.row();
    // A row can be current without being selected, for instance after Ctrl and a click took the
    // selection off it.
    if (rows.isEmpty() && m_grid->currentIndex().isValid()) rows << m_grid->currentIndex().row();
    // selectedRows() follows the selection, not the list: rows clicked as 5, then 2 are handed
    // over as 2, 5.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty()) return;  // nothing to take: the dialog stays
    m_session.choose(rows);
    // When the session reports no chosen rows after choose(), the dialog stays open for another
    // choice.
    if (!m_session.chosenRows()) return;
    QDialog::accept();
}

// QDialog also calls this for Escape and for closing the window, so the session is cancelled on
// those ways out as well.
void ReferDlg::reject()
{
    m_session.cancel();
    QDialog::reject();
}

bool ReferDlgRunner::run(ReferSession& session)
{
    // The dialog lives on the stack for one run; the choice survives it in the session.
    ReferDlg dlg(session, QApplication::activeWindow());
    return ExecModal(dlg) == QDialog::Accepted;
}

}  // namespace arap
