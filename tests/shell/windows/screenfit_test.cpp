// Every command of both sides run on the demo company's documents, each
// window it shows (the first one, and for a condition dialog what its
// default button opens) checked against a 1280 x 800 screen: no larger than
// the screen, no control outside the window, no label or grid header text
// cut. Enter on a condition dialog presses its default button; Esc leaves
// every window (or asks first). The queries, ledgers, reports and analyses
// left without a result keep no claim from a second session.
#include "arap-desk/ModuleWindows.h"
#include "platform/host/Desktop.h"
#include "platform/modal/ExecModal.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/ui/ReferDlg.h"
#include "platform/ui/VouchList.h"
#include "platform/modal/ScreenRoom.h"
#include "platform/suite/DemoCompany.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/text/TokenText.h"
#include "reports/windows/StdDrillWindows.h"
#include "settlements/windows/frmClose.h"
#include "shell/CommandTable.h"
#include "shell/CurrentSession.h"
#include "shell/LoginSession.h"
#include "shell/MessageBox.h"
#include "shell/windows/CardWindow.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"
#include "shell/windows/frmMain.h"
#include "verification/windows/frmExport.h"
#include "support/DemoSession.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <optional>

namespace arap::test {
namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

QString describe(const QWidget* w)
{
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w)) text = l->text();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text);
}

// Inside something that scrolls or pages its content (a list's cells, a
// scroll area's page, a stacked or tabbed page not shown).
bool scrolledOrPaged(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
        if (p->objectName() == QLatin1String("qt_scrollarea_viewport")) return true;
    }
    return false;
}

int widestLine(const QFontMetrics& fm, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = qMax(widest, fm.horizontalAdvance(line));
    return widest;
}

// Inside a list's cells (a scroll area that is not a list is a page the
// user reads as laid out).
bool inItemView(const QWidget* w, const QWidget* top)
{
    for (const QWidget* p = w->parentWidget(); p && p != top; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p)) return true;
    return false;
}

// Cells whose text is wider than their column, in the lists of a window
// that reports results (few rows, each read whole).
void cutCells(QWidget& window, QStringList& out)
{
    const int pad = 2 * (window.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&window) || !view->model()) continue;
        QHeaderView* h = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view)) h = table->horizontalHeader();
        if (auto* tree = qobject_cast<QTreeView*>(view)) h = tree->header();
        if (!h) continue;
        const QAbstractItemModel* m = view->model();
        for (int r = 0; r < qMin(m->rowCount(), 50); ++r)
            for (int c = 0; c < m->columnCount(); ++c) {
                if (h->isSectionHidden(c)) continue;
                const QString text = m->index(r, c).data(Qt::DisplayRole).toString();
                const int needs = widestLine(view->fontMetrics(), text) + pad;
                if (!text.isEmpty() && h->sectionSize(c) < needs)
                    out << QStringLiteral("cell cut: %1 \"%2\" (%3 < %4)").arg(view->objectName(), text).arg(h->sectionSize(c)).arg(needs);
            }
    }
}

// A grid as the accountant reads it: captions, cells of the rows looked at
// (the first 50 and the last), alignment and shown width per column.
struct ReadGrid {
    QString name;
    QStringList captions;
    QList<QStringList> rows;  // the totals row, when there is one, is last
    QList<bool> figures;      // right-aligned columns
    QList<int> widths;        // 0 for a hidden column
    QFontMetrics metrics{QFont()};
    int pad = 0;
};

QList<ReadGrid> readGrids(QWidget& window)
{
    QList<ReadGrid> out;
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(&window) || !view->model()) continue;
        QHeaderView* h = nullptr;
        if (auto* table = qobject_cast<QTableView*>(view)) h = table->horizontalHeader();
        if (auto* tree = qobject_cast<QTreeView*>(view)) h = tree->header();
        if (!h) continue;
        const QAbstractItemModel* m = view->model();
        ReadGrid g{view->objectName(), {}, {}, {}, {}, view->fontMetrics(),
                   2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1)};
        // A sheet with its captions in a fixed first row shows no header.
        const auto* sheet = qobject_cast<const GridSheet*>(m);
        const bool headRow = h->isHidden() && sheet && sheet->fixedRows() > 0;
        QList<int> rows;
        const int first = headRow ? sheet->fixedRows() : 0;
        const auto* table = qobject_cast<QTableView*>(view);
        for (int r = first; r < qMin(m->rowCount(), first + 50); ++r)
            if (!table || !table->isRowHidden(r)) rows << r;
        if (m->rowCount() > first + 50) rows << m->rowCount() - 1;
        for (int c = 0; c < m->columnCount(); ++c) {
            g.captions << (headRow ? m->index(first - 1, c).data().toString() : m->headerData(c, Qt::Horizontal).toString()).trimmed();
            g.widths << (h->isSectionHidden(c) ? 0 : h->sectionSize(c));
            const int last = rows.isEmpty() ? -1 : rows.last();
            g.figures << (last >= 0 && (Qt::Alignment(m->index(last, c).data(Qt::TextAlignmentRole).toInt()) & Qt::AlignRight));
        }
        for (int r : rows) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            g.rows << cells;
        }
        out << g;
    }
    for (ZorvGridSP* grid : window.findChildren<ZorvGridSP*>()) {
        if (!grid->isVisibleTo(&window)) continue;
        const LedgerSheet& s = grid->sheet();
        QFont f(s.fontName());
        f.setPointSizeF(s.fontSize());
        f.setBold(s.fontBold());
        ReadGrid g{grid->objectName(), {}, {}, {}, {}, QFontMetrics(f), 4};
        for (int c = 0; c < s.cols(); ++c) {
            g.captions << (s.fixedRows() > 0 ? s.headText(s.fixedRows() - 1, c).trimmed() : QString());
            g.widths << grid->shownWidth(c);
            g.figures << bool(s.displayAlignment(c) & Qt::AlignRight);
        }
        const int known = s.rowCount(QModelIndex());
        for (int r = s.fixedRows(); r < known && (r < s.fixedRows() + 50 || r == known - 1); ++r) g.rows << s.rowCells(r);
        if (known > s.fixedRows() + 50) g.rows << s.rowCells(known - 1);
        out << g;
    }
    return out;
}

// Figures, dates, numbers and codes wider than their column, names cut
// without "…", and foreign totals over rows of several currencies.
void figureMisfits(QWidget& window, QStringList& out)
{
    for (QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        if (view->isVisibleTo(&window) && view->textElideMode() == Qt::ElideNone
            && (qobject_cast<QTableView*>(view) || qobject_cast<QTreeView*>(view)))
            out << QStringLiteral("cut without \"…\": %1 %2").arg(QString::fromLatin1(view->metaObject()->className()), view->objectName());
    for (const ReadGrid& g : readGrids(window)) {
        for (const QStringList& row : g.rows)
            for (int c = 0; c < row.size() && c < g.widths.size(); ++c) {
                // Figures, and dates, numbers and codes wherever they stand.
                const bool figure = g.figures.value(c);
                if (g.widths.at(c) == 0 || row.at(c).isEmpty() || !(figure || ReadsAsOneToken(row.at(c)))) continue;
                const int needs = g.metrics.horizontalAdvance(row.at(c)) + g.pad;
                if (g.widths.at(c) < needs)
                    out << QStringLiteral("%1 cut: %2 %3 \"%4\" (%5 < %6)")
                               .arg(figure ? QStringLiteral("figure") : QStringLiteral("token"))
                               .arg(g.name, g.captions.value(c), row.at(c))
                               .arg(g.widths.at(c))
                               .arg(needs);
            }
        const qsizetype currency = g.captions.indexOf(QStringLiteral("币种"));
        if (currency < 0 || g.rows.isEmpty()) continue;
        const QStringList& total = g.rows.last();
        if (!total.value(0).contains(QStringLiteral("合计")) && !total.value(1).contains(QStringLiteral("合计"))) continue;
        QSet<QString> seen;
        for (qsizetype r = 0; r + 1 < g.rows.size(); ++r)
            if (!g.rows.at(r).value(currency).isEmpty()) seen.insert(g.rows.at(r).value(currency));
        if (seen.size() < 2) continue;
        for (int c = 0; c < g.captions.size(); ++c)
            if (g.captions.at(c).startsWith(QStringLiteral("原币")) && !total.value(c).isEmpty())
                out << QStringLiteral("foreign total over %1: %2 %3 \"%4\"")
                           .arg(QStringList(seen.values()).join(QLatin1Char(',')))
                           .arg(g.name, g.captions.at(c), total.value(c));
    }
}

// What does not fit in the window as shown; with cells, the text of every
// list cell too.
QStringList misfits(QWidget& window, bool cells = false)
{
    QStringList out;
    const QSize outer = window.frameGeometry().size().expandedTo(window.size());
    if (outer.width() > kScreenWidth || outer.height() > kScreenHeight)
        out << QStringLiteral("window %1x%2").arg(outer.width()).arg(outer.height());
    // The title as the title bar shows it (a window in the work area has its
    // frame's).
    const QWidget* titled = window.isWindow() ? &window : qobject_cast<const QMdiSubWindow*>(window.parentWidget());
    if (titled && !window.windowTitle().isEmpty()) {
        const int needs = TitleRoom(window);
        if (titled->width() < needs) out << QStringLiteral("title cut: \"%1\" (%2 < %3)").arg(window.windowTitle()).arg(titled->width()).arg(needs);
    }
    // A page laid out in a scroll area reads without scrolling sideways.
    for (QScrollArea* area : window.findChildren<QScrollArea*>()) {
        if (!area->isVisibleTo(&window) || !area->widget() || scrolledOrPaged(area, &window)) continue;
        if (area->horizontalScrollBar()->maximum() > 0)
            out << QStringLiteral("scrolls sideways: %1 (%2 > %3)")
                       .arg(area->widget()->objectName())
                       .arg(area->widget()->width())
                       .arg(area->viewport()->width());
    }
    // A tab's page filled by what it holds, no quarter of it left empty (a
    // dialog sized by its tallest page leaves the others empty below).
    for (QTabWidget* tabs : window.findChildren<QTabWidget*>()) {
        QWidget* page = tabs->currentWidget();
        if (!tabs->isVisibleTo(&window) || !page || !page->layout() || scrolledOrPaged(tabs, &window)) continue;
        // A page with a list grows with the window; that room is the list's.
        const QList<QAbstractScrollArea*> lists = page->findChildren<QAbstractScrollArea*>();
        if (std::any_of(lists.begin(), lists.end(), [page](const QAbstractScrollArea* l) { return l->isVisibleTo(page); }))
            continue;
        const int holds = page->layout()->sizeHint().height();
        if (holds * 4 < page->height() * 3)
            out << QStringLiteral("page left empty: %1 \"%2\" (%3 of %4)")
                       .arg(tabs->objectName(), tabs->tabText(tabs->currentIndex()))
                       .arg(holds)
                       .arg(page->height());
    }
    if (cells) cutCells(window, out);
    figureMisfits(window, out);
    const QRect inside = window.rect();
    for (QWidget* c : window.findChildren<QWidget*>()) {
        if (!c->isVisibleTo(&window) || c->isWindow() || scrolledOrPaged(c, &window)) continue;
        const QRect r(c->mapTo(&window, QPoint(0, 0)), c->size());
        if (!r.isEmpty() && !inside.contains(r))
            out << QStringLiteral("outside: %1 at %2,%3 %4x%5").arg(describe(c)).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        auto* label = qobject_cast<QLabel*>(c);
        if (label && !label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull()) {
            QString text = label->text();
            if (Qt::mightBeRichText(text)) {
                QTextDocument doc;
                doc.setHtml(text);
                text = doc.toPlainText();
            }
            text.remove(QLatin1Char('&'));
            const int needs = widestLine(label->fontMetrics(), text.trimmed());
            if (label->contentsRect().width() < needs)
                out << QStringLiteral("label cut: %1 (%2 < %3)").arg(describe(label)).arg(label->contentsRect().width()).arg(needs);
        }
    }
    // A box's own text (a date, a code) as the window fills it.
    const int frame = window.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (!box->isVisibleTo(&window) || box->text().isEmpty() || box->echoMode() != QLineEdit::Normal
            || inItemView(box, &window) || qobject_cast<QComboBox*>(box->parentWidget())
            || qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            continue;
        const QMargins m = box->textMargins();
        const int needs = box->fontMetrics().horizontalAdvance(box->text()) + 2 * 2 + 2 * frame + m.left() + m.right();
        if (box->width() < needs)
            out << QStringLiteral("box cut: %1 \"%2\" (%3 < %4)").arg(box->objectName(), box->text()).arg(box->width()).arg(needs);
    }
    const int margin = window.style()->pixelMetric(QStyle::PM_HeaderMargin);
    for (QHeaderView* h : window.findChildren<QHeaderView*>()) {
        if (h->orientation() != Qt::Horizontal || !h->isVisibleTo(&window) || !h->model()) continue;
        if (auto* view = qobject_cast<QWidget*>(h->parent()); view && !view->isVisibleTo(&window)) continue;
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || h->sectionSize(i) <= 0) continue;
            const QString text = h->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty()) continue;
            const int needs = widestLine(h->fontMetrics(), text) + 2 * margin;
            if (h->sectionSize(i) < needs)
                out << QStringLiteral("header cut: %1 \"%2\" (%3 < %4)").arg(h->parent()->objectName(), text).arg(h->sectionSize(i)).arg(needs);
        }
    }
    return out;
}

// The right edge of the list's column with that caption within the list's
// width, so it reads without scrolling; false when no list has it.
bool columnInSight(QWidget& window, const QString& caption, QString* why)
{
    for (QTableView* table : window.findChildren<QTableView*>()) {
        if (!table->isVisibleTo(&window) || !table->model()) continue;
        const QHeaderView* h = table->horizontalHeader();
        for (int i = 0; i < h->count(); ++i) {
            if (h->isSectionHidden(i) || table->model()->headerData(i, Qt::Horizontal).toString().trimmed() != caption)
                continue;
            const int right = h->sectionPosition(i) + h->sectionSize(i);
            *why = QStringLiteral("%1 ends at %2 of %3").arg(caption).arg(right).arg(table->viewport()->width());
            return right <= table->viewport()->width();
        }
    }
    *why = caption + QStringLiteral(" not shown");
    return false;
}

// Every row's cell in the list's column with that caption shows whole,
// not cut short with "…"; false (and the first cut cell) otherwise.
bool cellsWhole(QWidget& window, const QString& caption, QString* why)
{
    for (QTableView* table : window.findChildren<QTableView*>()) {
        if (!table->isVisibleTo(&window) || !table->model()) continue;
        const QAbstractItemModel& m = *table->model();
        const QHeaderView* h = table->horizontalHeader();
        for (int c = 0; c < h->count(); ++c) {
            if (h->isSectionHidden(c) || m.headerData(c, Qt::Horizontal).toString().trimmed() != caption) continue;
            // The item view's text margin on either side.
            const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
            for (int r = 0; r < m.rowCount(); ++r) {
                const QString text = m.index(r, c).data().toString();
                const int needs = table->fontMetrics().horizontalAdvance(text) + 2 * margin;
                if (h->sectionSize(c) < needs) {
                    *why = QStringLiteral("%1 cuts \"%2\" (%3 < %4)").arg(caption, text).arg(h->sectionSize(c)).arg(needs);
                    return false;
                }
            }
            return true;
        }
    }
    *why = caption + QStringLiteral(" not shown");
    return false;
}

// The windows that ask for a condition and show a result.
bool isConditionDialog(const QWidget& w)
{
    static const QRegularExpression names(QStringLiteral("(TJ|Filter|filter|Find|CX|Query|FX1|Skyc|ExportData)$"));
    return qobject_cast<const QDialog*>(&w) && names.match(QString::fromLatin1(w.metaObject()->className())).hasMatch();
}

// Answers every box with the answer that changes nothing.
class QuietSink : public MessageSink {
public:
    int show(const QString& prompt, int flags, const QString&, bool) override
    {
        prompts << prompt;
        return mb::safeAnswer(flags);
    }
    QStringList prompts;
};

// Esc as the user presses it: to the control with the focus in the window.
// True when the window went (hidden, closed or deleted) or asked first.
QSet<QString>& escaped()
{
    static QSet<QString> names;
    return names;
}

bool escapeLeaves(QWidget& window, const QuietSink& sink, bool flushDeletes = true)
{
    escaped().insert(QString::fromLatin1(window.metaObject()->className()).section(QStringLiteral("::"), -1));
    QPointer<QWidget> w(&window);
    const qsizetype asked = sink.prompts.size();
    QWidget* target = window.focusWidget();
    if (!target || (target != &window && !window.isAncestorOf(target))) target = &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
    if (flushDeletes) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !w || !w->isVisible() || sink.prompts.size() > asked;
}

class FitRunner : public ModalRunner {
public:
    std::function<void(QWidget&)> inspect;
    // Works a window once it is looked at (opens what a button opens).
    std::function<void(QWidget&)> drive;
    // Fills what a condition needs before Enter.
    std::function<void(QWidget&)> prepare;
    // Condition dialogs whose Enter pressed no default button.
    QStringList enterMissed;
    QStringList entered;
    // Esc on the windows: the sink that records its questions, the windows
    // it left open; condition dialogs take Esc in place of Enter when set.
    std::shared_ptr<QuietSink> sink;
    QStringList escapeStays;
    bool escapeConditions = false;
    QSet<QString> conditionCommands;
    QString command;
    // Dialogs taken as conditions besides those the names tell.
    QSet<QString> moreConditions;

    int run(QWidget& w) override
    {
        ++m_depth;
        QPointer<QWidget> guard(&w);
        w.show();
        QApplication::processEvents();
        inspect(w);
        if (drive) drive(w);
        int result = QDialog::Rejected;
        auto* dialog = qobject_cast<QDialog*>(&w);
        const QString name = QString::fromLatin1(w.metaObject()->className());
        const bool condition =
            m_depth == 1 && (isConditionDialog(w) || (dialog && moreConditions.contains(name.section(QStringLiteral("::"), -1))));
        if (condition) conditionCommands.insert(command);
        if (condition == escapeConditions) {
            // What is not a condition (or, in the second round, a condition):
            // Esc leaves it.
            if (!escapeLeaves(w, *sink, false)) escapeStays << command + QLatin1Char(' ') + name;
            if (dialog && guard) result = dialog->result();
        } else if (condition) {
            QAbstractButton* pressed = nullptr;
            QList<QMetaObject::Connection> links;
            for (QPushButton* b : w.findChildren<QPushButton*>())
                links << QObject::connect(b, &QAbstractButton::clicked, b, [&pressed, b] {
                    if (!pressed) pressed = b;
                });
            if (prepare) prepare(w);
            // The focus as the dialog opened it; Enter on the dialog itself.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(dialog, &press);
            QApplication::processEvents();
            for (const auto& l : links) QObject::disconnect(l);
            // The button that runs the condition, not a helper beside it.
            static const QStringList runs{QStringLiteral("确认"), QStringLiteral("确定"), QStringLiteral("过滤"),
                                          QStringLiteral("查询"), QStringLiteral("导出")};
            if (!pressed || !runs.contains(pressed->text().remove(QLatin1Char(' ')).remove(QLatin1Char('&'))))
                enterMissed << name + QLatin1Char(':') + (pressed ? pressed->text() : QStringLiteral("nothing"));
            else entered << name + QLatin1Char(':') + pressed->text();
            result = dialog->result();
        }
        if (guard) w.hide();
        --m_depth;
        return result;
    }

private:
    int m_depth = 0;
};

// What walking every command found; the walk runs once per test program.
struct Walk {
    QStringList findings;
    QStringList enterMissed;
    QSet<QString> seen;    // window class names
    QSet<QString> opened;  // command ids that showed a window
    QStringList escapeStays;  // "command window" that Esc left open without asking
};

class ScreenFitTest : public DemoSessionFixture {
protected:
    void SetUp() override
    {
        withDocuments = true;
        DemoSessionFixture::SetUp();
        // Dialogs run by the platform's layers (references, previews, the
        // report manager's filter) are looked at as the module's are.
        m_modal = std::make_unique<ModalHandlerScope>([this](QDialog& d) { return m_runner->run(d); });
        // The desktop's look: its style and font decide the sizes.
        m_font = QApplication::font();
        m_style = QApplication::style()->name();
        QApplication::setStyle(QStringLiteral("Fusion"));
        qApp->setStyleSheet(QStringLiteral("QDockWidget::title { background: #2f5d8c; color: white; padding: 5px 8px; }"));
        for (const char* family : {"Noto Sans CJK SC", "Noto Sans SC", "WenQuanYi Micro Hei"})
            if (QFontDatabase::families().contains(QString::fromLatin1(family))) {
                QFont f(QString::fromLatin1(family));
                f.setPointSize(10);
                QApplication::setFont(f);
                break;
            }
    }
    void TearDown() override
    {
        closeAll();
        m_modal.reset();
        qApp->setStyleSheet(QString());
        QApplication::setFont(m_font);
        QApplication::setStyle(m_style);
        DemoSessionFixture::TearDown();
    }
    QFont m_font;
    QString m_style;
    void closeAll()
    {
        if (m_desk) m_desk->workArea()->closeAllSubWindows();
        g.gRptMgr.reset();
        g.gFrmProxy.reset();
        s_desk = nullptr;
        m_desk.reset();
        if (m_main) delete m_main.data();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            w->hide();
            w->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void open(const QString& side)
    {
        closeAll();
        loginSupervisor(side);
        ASSERT_FALSE(HasFailure());
        if (side == QLatin1String("AR") && !m_settingsAdded) {
            m_settingsAdded = true;
            AddDemoAccountSettings(db());
            // The bad-debt parameters (percentage of the balance), so its
            // commands open their windows.
            db().insertRow(QStringLiteral("Ar_BadPara"), {{QStringLiteral("iJtStyle"), 1}, {QStringLiteral("nJtRate"), 0.005}});
        }
        g.sysId = side;
        g.messageSink = m_quiet;
        g.modalRunner = m_runner;
        g.gReferRunner = std::make_shared<ReferDlgRunner>();
        // The desktop's report manager, as the desktop sets it up.
        auto reports = std::make_shared<RptDesk>([] { return CurrentSession(); });
        reports->setReferRunner(g.gReferRunner);
        reports->setWindowShower([this](QWidget* w) { m_desk->ShowForm(w); });
        InstallStandardReportWindows(reports->manager());
        g.gRptMgr = reports;
        g.gWindows = std::make_shared<WindowRegistry>();
        RegisterModuleWindows(*g.gWindows);
        m_main = new frmMain;
        g.gMainForm = m_main.data();
        // The desktop at the screen's size: the windows open in its work area.
        m_desk = std::make_unique<Desktop>();
        m_desk->resize(kScreenWidth, kScreenHeight);
        m_desk->show();
        s_desk = m_desk.get();
        QApplication::processEvents();
        g.gFrmProxy = std::shared_ptr<FormProxy>(m_desk.get(), [](FormProxy*) {});
        m_runner->sink = m_quiet;
        m_runner->prepare = [side](QWidget& w) {
            if (auto* partner = w.findChild<QLineEdit*>(QStringLiteral("txtDwCode1")); partner && partner->text().isEmpty())
                partner->setText(side == QLatin1String("AR") ? QStringLiteral("C001") : QStringLiteral("V001"));
            if (auto* vendors = w.findChild<QListWidget*>(QStringLiteral("List1")); vendors && vendors->selectedItems().isEmpty())
                vendors->selectAll();
        };
    }

    // With ARAP_SCREENSHOTS set, the first sight of each window that shows
    // figures is kept there as a picture (the desktop, or a dialog alone).
    static inline QWidget* s_desk = nullptr;
    static void keepPicture(QWidget& w, const QString& name, const QString& where)
    {
        static const QSet<QString> pictured{QStringLiteral("Frmysqkfx2"), QStringLiteral("frmAlert"),
                                            QStringLiteral("frmBegin"),   QStringLiteral("frmQCDZ"),
                                            QStringLiteral("frmDZ"),      QStringLiteral("frmEnd"),
                                            QStringLiteral("frmQXJZ"),    QStringLiteral("RptReportForm"),
                                            QStringLiteral("FrmYEKMMXZ"), QStringLiteral("FrmYEKMCX"),
                                            QStringLiteral("FrmFindList"), QStringLiteral("FrmYSZLFX2")};
        static QSet<QString> taken;
        if (!qEnvironmentVariableIsSet("ARAP_SCREENSHOTS") || !pictured.contains(name)) return;
        const QString file = QStringLiteral("%1/fit_%2_%3.png").arg(qEnvironmentVariable("ARAP_SCREENSHOTS"), where.left(2), name);
        if (taken.contains(file)) return;
        taken.insert(file);
        QWidget* shown = w.isWindow() || !s_desk ? &w : s_desk;
        shown->grab().save(file);
    }

    // Checks one window shown on the way `where`: its misfits, and the
    // columns an accountant reads first in sight.
    static void look(QWidget& w, const QString& where, Walk& out)
    {
        const QString name = QString::fromLatin1(w.metaObject()->className()).section(QStringLiteral("::"), -1);
        out.seen.insert(name);
        out.opened.insert(where);
        keepPicture(w, name, where);
        // Windows that report a run's results: each reason read whole.
        static const QSet<QString> results{QStringLiteral("frmShowQuery"), QStringLiteral("frmQueryDetail"),
                                           QStringLiteral("frmReport")};
        for (const QString& f : misfits(w, results.contains(name)))
            out.findings << where + QLatin1Char(' ') + name + QStringLiteral(": ") + f;
        static const std::pair<const char*, const char*> sightCases[] = {{"frmSelectPay", "付款金额"},
                                                                         {"frmExport", "原币金额"},
                                                                         {"frmExport", "本币金额"},
                                                                         {"ReferDlg", "客户名称"}};
        for (const auto& [window, caption] : sightCases) {
            QString why;
            if (name == QLatin1String(window) && !columnInSight(w, QString::fromUtf8(caption), &why))
                out.findings << where + QStringLiteral(": ") + why;
        }
        // Narrow columns of codes and names, each cell read whole.
        static const std::pair<const char*, const char*> wholeCases[] = {
            {"frmSelectPay", "供应商"}, {"frmSelectPay", "单据类型"}, {"frmSelectPay", "部门"}, {"frmSelectPay", "业务员"}};
        for (const auto& [window, caption] : wholeCases) {
            QString why;
            if (name == QLatin1String(window) && !cellsWhole(w, QString::fromUtf8(caption), &why))
                out.findings << where + QStringLiteral(": ") + why;
        }
    }

    // Settles the layouts as the desktop's event loop does.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
        }
    }

    // Checks what shows in the work area: each window inside it, and fit.
    void lookAtWorkArea(const QString& where, Walk& out)
    {
        const QRect area = m_desk->workArea()->viewport()->rect();
        for (QMdiSubWindow* sub : m_desk->workArea()->subWindowList()) {
            QWidget* form = sub->widget();
            if (!form) continue;
            if (!area.contains(sub->geometry()))
                out.findings << where + QLatin1Char(' ') + QString::fromLatin1(form->metaObject()->className())
                                    + QStringLiteral(": beyond the work area %1x%2").arg(sub->width()).arg(sub->height());
            look(*form, where, out);
        }
    }

    // Esc in every window the work area holds, then every window closed
    // (a question answered by the quiet sink).
    void leaveEverything()
    {
        for (QMdiSubWindow* sub : m_desk->workArea()->subWindowList(QMdiArea::StackingOrder)) {
            QPointer<QWidget> form = sub->widget();
            if (!form) continue;
            m_desk->workArea()->setActiveSubWindow(sub);
            escapeLeaves(*form, *m_quiet);
        }
        m_desk->workArea()->closeAllSubWindows();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != m_main.data() && w != m_desk.get()) w->close();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const Walk& walk()
    {
        static std::optional<Walk> done;
        if (done) return *done;
        Walk out;
        for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
            open(side);
            for (const CommandRow& row : CommandTable()) {
                if (!row.id.startsWith(side) || row.action == CommandAction::TreeSwitch) continue;
                m_runner->inspect = [&](QWidget& w) { look(w, row.id, out); };
                m_runner->command = row.id;
                QSet<QWidget*> before;
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible()) before.insert(w);
                m_main->m_oMenu_OnCommand(row.id, QString(), row.id, QString());
                settle();
                // The windows left open in the work area, and beside it.
                lookAtWorkArea(row.id, out);
                // Esc in each window left open, the active one first as the
                // user meets them.
                for (QMdiSubWindow* sub : m_desk->workArea()->subWindowList(QMdiArea::StackingOrder)) {
                    QPointer<QWidget> form = sub->widget();
                    if (!form) continue;
                    const QString name = QString::fromLatin1(form->metaObject()->className());
                    m_desk->workArea()->setActiveSubWindow(sub);
                    if (!escapeLeaves(*form, *m_quiet)) out.escapeStays << row.id + QLatin1Char(' ') + name;
                }
                m_desk->workArea()->closeAllSubWindows();
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (!w->isVisible() || before.contains(w) || w == m_main.data() || w == m_desk.get()) continue;
                    look(*w, row.id, out);
                    QPointer<QWidget> top(w);
                    if (!escapeLeaves(*w, *m_quiet)) out.escapeStays << row.id + QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
                    if (top) top->close();
                }
                QApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        // Second round: the commands that ask for a condition, Esc in the
        // condition dialog in place of Enter.
        m_runner->escapeConditions = true;
        m_runner->inspect = [](QWidget&) {};
        for (const QString& side : {QStringLiteral("AR"), QStringLiteral("AP")}) {
            open(side);
            for (const CommandRow& row : CommandTable()) {
                if (!row.id.startsWith(side) || !m_runner->conditionCommands.contains(row.id)) continue;
                m_runner->command = row.id;
                m_main->m_oMenu_OnCommand(row.id, QString(), row.id, QString());
                QApplication::processEvents();
                if (!m_desk->workArea()->subWindowList().isEmpty())
                    out.escapeStays << row.id + QStringLiteral(": a window opened after Esc on the condition");
                m_desk->workArea()->closeAllSubWindows();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        m_runner->escapeConditions = false;
        out.escapeStays << m_runner->escapeStays;
        out.enterMissed = m_runner->enterMissed;
        done = std::move(out);
        return *done;
    }

    std::shared_ptr<QuietSink> m_quiet = std::make_shared<QuietSink>();
    std::shared_ptr<FitRunner> m_runner = std::make_shared<FitRunner>();
    std::unique_ptr<ModalHandlerScope> m_modal;
    QPointer<frmMain> m_main;
    std::unique_ptr<Desktop> m_desk;
    bool m_settingsAdded = false;
};

TEST_F(ScreenFitTest, EveryWindowOfEveryCommandFitsTheScreenAndEnterPressesTheConditionsDefault)
{
    const Walk& w = walk();
    EXPECT_TRUE(w.findings.isEmpty()) << w.findings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w.enterMissed.isEmpty()) << w.enterMissed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(w.escapeStays.isEmpty()) << "Esc left open: " << w.escapeStays.join(QLatin1Char('\n')).toStdString();
    // The walk reached the windows it is about: conditions, and the lists
    // their default buttons open.
    for (const char* name : {"FrmHxTJ", "FrmHx", "frmFilter", "frmSelectPay", "FrmExportData", "frmExport", "frmZdCX", "frmZD1",
                             "RptListFilter", "RptReportForm", "FrmYSZLFX2"}) {
        EXPECT_TRUE(w.seen.contains(QLatin1String(name))) << name;
        EXPECT_TRUE(escaped().contains(QLatin1String(name))) << "Esc not tried in " << name;
    }
}

// Windows that open from a card, a reference button or a finished run
// rather than from a command, looked at as the walk looks at its own.
TEST_F(ScreenFitTest, WindowsOpenedFromACardAReferenceOrAFinishedRunFitTheScreen)
{
    Walk out;
    m_runner->inspect = [&](QWidget& w) { look(w, QStringLiteral("opened"), out); };

    // The receivables' largest receipt on its card, and the card's preview.
    open(QStringLiteral("AR"));
    const QString receipt =
        db().scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchType = '48' ORDER BY iAmount DESC")).toString();
    ASSERT_FALSE(receipt.isEmpty());
    OpenReceiptCard(QStringLiteral("AR"), 0, QStringLiteral("48"), receipt);
    settle();
    lookAtWorkArea(QStringLiteral("card"), out);
    CardWindow* card = nullptr;
    for (QMdiSubWindow* sub : m_desk->workArea()->subWindowList())
        if (auto* c = qobject_cast<CardWindow*>(sub->widget())) card = c;
    ASSERT_NE(card, nullptr);
    // The head's third column holds the amount, whole.
    auto* amount = card->findChild<QLineEdit*>(QStringLiteral("iAmount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->text(), QStringLiteral("20,000.00"));
    ASSERT_NE(card->button(QStringLiteral("Preview")), nullptr);
    card->button(QStringLiteral("Preview"))->trigger();
    settle();

    // A customer reference from a condition's box (the box goes with the
    // other windows).
    auto* box = new QLineEdit;
    ReferArchiveBox(box, kReferCustomers);

    // Payables: the demo's payments without the company's own account, so
    // 网上银行 refuses them and reports each reason.
    open(QStringLiteral("AP"));
    m_runner->inspect = [&](QWidget& w) { look(w, QStringLiteral("export"), out); };
    db().exec(QStringLiteral("UPDATE Ap_CloseBill SET cNatBankAccount = NULL WHERE cFlag = 'AP'"));
    m_main->m_oMenu_OnCommand(QStringLiteral("AP10210"), QString(), QStringLiteral("AP10210"), QString());
    settle();
    frmExport* list = nullptr;
    for (QMdiSubWindow* sub : m_desk->workArea()->subWindowList())
        if (auto* l = qobject_cast<frmExport*>(sub->widget())) list = l;
    ASSERT_NE(list, nullptr);
    list->Grid().model().tickAll();
    m_runner->drive = [](QWidget& w) {
        if (auto* failures = w.findChild<QPushButton*>(QStringLiteral("cmdFailure")); failures && w.objectName() == QLatin1String("frmShowQuery"))
            failures->click();
    };
    list->ButtonClick(QStringLiteral("export"));
    m_runner->drive = nullptr;

    EXPECT_TRUE(out.findings.isEmpty()) << out.findings.join(QLatin1Char('\n')).toStdString();
    for (const char* name : {"frmCloseLr", "PreviewDialog", "ReferDlg", "frmShowQuery", "frmQueryDetail"})
        EXPECT_TRUE(out.seen.contains(QLatin1String(name))) << name;
}

// The guide's table of commands: each id there opens its window, and each
// command that opens one is there.
TEST_F(ScreenFitTest, TheGuideListsTheOpenIdOfEveryCommandThatOpensAWindow)
{
    QFile file(QStringLiteral(ARAP_DOCS_DIR "/running.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    const qsizetype from = text.indexOf(QStringLiteral("### Commands by `--open` id"));
    ASSERT_GE(from, 0);
    const qsizetype to = text.indexOf(QStringLiteral("\n#"), from + 4);
    const QString table = text.mid(from, to < 0 ? -1 : to - from);
    QSet<QString> listed;
    static const QRegularExpression id(QStringLiteral("`(A[RP]\\d+)`"));
    for (auto it = id.globalMatch(table); it.hasNext();) listed.insert(it.next().captured(1));
    ASSERT_FALSE(listed.isEmpty());
    const Walk& w = walk();
    QStringList notOpening, missing;
    for (const QString& i : listed)
        if (!w.opened.contains(i)) notOpening << i;
    for (const QString& i : w.opened)
        if (!listed.contains(i)) missing << i;
    notOpening.sort();
    missing.sort();
    EXPECT_TRUE(notOpening.isEmpty()) << "listed but open no window: " << notOpening.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(missing.isEmpty()) << "open a window but not listed: " << missing.join(QLatin1Char(' ')).toStdString();
}

}  // namespace
}  // namespace arap::test
