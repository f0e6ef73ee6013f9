/*
 * Gives the module's windows their common behaviour: help, date choice, bringing windows forward,
 * focus movement, grid look and the options command. Little state outlives a call: the single help
 * viewer, and the delegate SetGridStyle leaves on a view. SetGridStyle and FitFigureColumns both
 * read the column widths as they stand, so columns meant to be invisible must be hidden or set to
 * width 0 before either is called.
 */
#include "shell/windows/WindowHelpers.h"

#include "platform/suite/Login.h"
#include "platform/ui/ColumnFit.h"
#include "platform/ui/DateRef.h"
#include "platform/suite/SysInfo.h"
#include "shell/CardHelpers.h"
#include "shell/GridModel.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUrl>

namespace arap {

void LoadDecDigits() { LoadDecDigits(globals()); }

QString NoHelpText() { return QStringLiteral("无法显示帮助目录，该工程没有相关联的帮助。"); }

bool ShowHelp(QWidget* window, const QString& helpFile, qint64 contextId)
{
    // A directory or an unreadable path fails isFile and is treated like a missing help file.
    if (helpFile.isEmpty() || !QFileInfo(helpFile).isFile()) {
        SysMsgBox(NoHelpText(), mb::Exclamation);
        return false;
    }
    // The module's own help window: the pages are plain HTML beside the
    // program, and a topic is the anchor of its context id.
    static QPointer<QDialog> viewer;
    // Closing the viewer deletes it and turns the QPointer null, so the next call builds a new
    // one. While it stays open it is reused with a new page, and its parent remains the window of
    // the call that built it.
    if (!viewer) {
        viewer = new QDialog(window ? window->window() : nullptr, Qt::Window);
        viewer->setObjectName(QStringLiteral("frmHelp"));
        viewer->setAttribute(Qt::WA_DeleteOnClose);
        auto* lay = new QVBoxLayout(viewer);
        lay->setContentsMargins(0, 0, 0, 0);
        auto* browser = new QTextBrowser(viewer);
        browser->setObjectName(QStringLiteral("brwHelp"));
        browser->setOpenExternalLinks(true);
        lay->addWidget(browser);
        viewer->resize(720, 640);
    }
    auto* browser = viewer->findChild<QTextBrowser*>(QStringLiteral("brwHelp"));
    QUrl url = QUrl::fromLocalFile(QFileInfo(helpFile).absoluteFilePath());
    // Context id 120 becomes the fragment "#120"; 0 stands for no topic and adds none.
    if (contextId != 0) url.setFragment(QString::number(contextId));
    browser->setSource(url);
    if (contextId != 0) browser->scrollToAnchor(QString::number(contextId));
    viewer->setWindowTitle(browser->documentTitle());
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

bool ReferDate(QLineEdit* box, const QString& caption)
{
    if (!box) return false;
    DateRef calendar(box->window());
    calendar.setWindowTitle(caption);
    calendar.setSeparator(QStringLiteral("-"));
    calendar.setInitialText(box->text());
    calendar.placeAt(box);
    // Accepting the calendar without a date counts as a cancel, so the box keeps its text.
    const bool chosen = ShowModal(&calendar) == QDialog::Accepted && !calendar.dateText().isEmpty();
    if (chosen) box->setText(calendar.dateText());
    box->setFocus();
    return chosen;
}

bool ShowHelp(QWidget* window, qint64 contextId)
{
    return ShowHelp(window, hasGlobals() ? globals().helpFile : QString(), contextId);
}

bool ActivateForm(const QString& name)
{
    QWidget* f = FindForm(name);
    if (!f) return false;
    BringFormToFront(f);
    return true;
}

void BringFormToFront(QWidget* f)
{
    // For a form inside an MDI subwindow, window() would give the top-level window around it, and
    // raising that would not bring the subwindow forward; the proxy does it instead.
    if (hasGlobals() && globals().gFrmProxy && qobject_cast<QMdiSubWindow*>(f->parentWidget())) {
        globals().gFrmProxy->BringToFront(f);
        return;
    }
    QWidget* top = f->window();
    // Raising alone does not restore a minimised window.
    if (top->isMinimized()) top->showNormal();
    top->raise();
    top->activateWindow();
}

void FocusNext(QWidget* control, QWidget* window)
{
    if (!control || !window) return;
    // The focus chain is a ring through all widgets of the top-level window, so the walk ends when
    // it is back at the control; if nothing suitable was found, the focus stays where it is.
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        // An editable combo's own line edit is the control still.
        if (!window->isAncestorOf(w) || control->isAncestorOf(w)) continue;
        // Visibility is tested relative to the window, so this also works before the window itself
        // is shown. Widgets that take focus only by click are passed over.
        if (w->isEnabled() && w->isVisibleTo(window) && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

namespace {

// Fixed rows of a GridModel in the button colour and centred; zero-width
// columns aligned right.
class GridStyleDelegate : public QStyledItemDelegate {
public:
    explicit GridStyleDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}
    // Refilled by each SetGridStyle call; a column widened later stays right-aligned until the
    // next one.
    QList<int> rightColumns;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const auto* grid = qobject_cast<const GridModel*>(index.model());
        // Fixed rows are tested first, so their cells stay centred even in a right-aligned column.
        // A model that is not itself a GridModel has no fixed rows here.
        if (grid && index.row() < grid->fixedRows()) {
            option->displayAlignment = Qt::AlignCenter;
            option->backgroundBrush = m_view->palette().brush(QPalette::Button);
        } else if (rightColumns.contains(index.column())) {
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }

private:
    QTableView* m_view;
};

}  // namespace

void FitFigureColumns(QTableView* view, int firstRow)
{
    const QAbstractItemModel* m = view ? view->model() : nullptr;
    if (!m || m->rowCount() <= firstRow) return;
    const int rows = m->rowCount();
    // The padding covers the item margin on both sides and two spare pixels: a style margin of 2
    // gives 2 * (2 + 1) + 2 = 8.
    const int pad = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 2;
    const QFontMetrics fm = view->fontMetrics();
    for (int c = 0; c < m->columnCount(); ++c) {
        // Columns hidden by flag or by width 0 must not be widened back into view.
        if (view->isColumnHidden(c) || view->columnWidth(c) == 0) continue;
        // The last row's alignment decides for the whole column; a model that gives none yields 0,
        // which is not right-aligned.
        const auto align = Qt::Alignment(m->index(rows - 1, c).data(Qt::TextAlignmentRole).toInt());
        const int needs = NeededColumnWidth(*m, c, firstRow, bool(align & Qt::AlignRight), fm, pad);
        if (view->columnWidth(c) < needs) view->setColumnWidth(c, needs);
    }
}

void SetGridStyle(QWidget* grid)
{
    auto* view = qobject_cast<QTableView*>(grid);
    if (!view) return;
    QPalette pal = view->palette();
    pal.setColor(QPalette::Highlight, QColor::fromRgb(kGridSelectionRgb));
    pal.setColor(QPalette::HighlightedText, Qt::black);
    pal.setColor(QPalette::Base, Qt::white);
    view->setPalette(pal);
    view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    view->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);

    // The delegate is reused, so repeated calls do not pile up delegates on the view. A delegate
    // of another kind is replaced, and the view as parent deletes the new one.
    auto* delegate = dynamic_cast<GridStyleDelegate*>(view->itemDelegate());
    if (!delegate) {
        delegate = new GridStyleDelegate(view);
        view->setItemDelegate(delegate);
    }
    // Cleared before the model check, so a view that has lost its model keeps no old columns.
    delegate->rightColumns.clear();
    QAbstractItemModel* model = view->model();
    if (!model) return;
    auto* gridModel = qobject_cast<GridModel*>(model);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view->columnWidth(c) != 0 && !view->isColumnHidden(c)) continue;
        delegate->rightColumns << c;
        // A GridModel carries its headings as text in the fixed rows, other models in the header
        // data, so the heading is blanked where it lives.
        if (gridModel)
            for (int r = 0; r < gridModel->fixedRows(); ++r) gridModel->setText(r, c, QString());
        else
            model->setHeaderData(c, Qt::Horizontal, QString());
    }
    // Changing rightColumns sends no model signal, so the repaint has to be requested.
    view->viewport()->update();
}

bool OpenOptions()
{
    Globals& g = globals();
    const QString claim = g.sysId + QStringLiteral("0808");
    // A refused claim only skips the window; the start date is still checked below.
    if (clsTask().TaskBegin(claim, nullptr, true)) {
        WindowRequest r;
        r.name = QStringLiteral("frmAccParaSet");
        r.modal = true;
        r.claim = claim;
        OpenWindow(r);
    }
    // Read after the modal request returns, so a start date entered in the options already counts.
    const auto info = sessionSysInfo(g);
    return info && info->StartDate().isValid();
}

}  // namespace arap
