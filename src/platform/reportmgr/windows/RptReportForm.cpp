/*
 * Shows one open report in a table and passes the tool bar's commands on to the report manager.
 * The window keeps only the report's name and asks the manager for the report at each command, so
 * a closed report is simply not found. fill redraws everything from the report, after the desk
 * hands it over and again after a new filter or a refresh. The header rows are ordinary table rows
 * at the top, so row numbers shift by kHeaderRows between the table and the report's data. Closing
 * runs through the manager too, with m_managerCloses stopping the second round.
 */
#include "platform/reportmgr/windows/RptReportForm.h"

#include "platform/reportmgr/RptManager.h"
#include "platform/reportmgr/windows/RptDesk.h"
#include "platform/session/MessageSink.h"
#include "platform/text/TokenText.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace arap {

namespace {

// Format and print widths are in twips, 1440 to the inch, which makes 15 to a pixel at 96 dots per
// inch.
constexpr int kTwipsPerPixel = 15;
// Rows filled between two turns of the event loop.
constexpr int kEventsEvery = 100;

// The format's codes: 1 right, 2 centred, any other left. fitFigures takes 1 as the mark of a
// figure column.
Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Must follow the same codes as alignmentOf, or the paper would differ from the screen.
print::HAlign printAlignOf(int code)
{
    switch (code) {
    case 1: return print::HAlign::Right;
    case 2: return print::HAlign::Center;
    default: return print::HAlign::Left;
    }
}

}  // namespace

// Builds the empty window only; title, filter line, formats and rows come with fill.
RptReportForm::RptReportForm(RptDesk& desk, const QString& reportName, QWidget* parent)
    : QWidget(parent), m_desk(desk), m_name(reportName)
{
    setObjectName(QStringLiteral("RptReportForm"));
    // Closing only hides the widget, so it still exists when close() returns.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(reportName);
    auto* layout = new QVBoxLayout(this);
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The action's object name carries the key, and a click and the shortcut both end in
    // Toolbar1_ButtonClick with it.
    auto add = [this](const QString& key, const QString& text, const QKeySequence& shortcut = {}) {
        QAction* a = m_toolbar->addAction(text);
        a->setObjectName(QStringLiteral("TB_") + key);
        if (!shortcut.isEmpty()) {
            a->setShortcut(shortcut);
            a->setShortcutContext(Qt::WindowShortcut);
        }
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    };
    add(QStringLiteral("print"), QStringLiteral("打印"), QKeySequence(Qt::CTRL | Qt::Key_P));
    add(QStringLiteral("preview"), QStringLiteral("预览"));
    add(QStringLiteral("output"), QStringLiteral("输出"));
    m_toolbar->addSeparator();
    add(QStringLiteral("filter"), QStringLiteral("过滤"), QKeySequence(Qt::Key_F3));
    m_toolbar->addWidget(new QLabel(QStringLiteral(" 格式 "), m_toolbar));
    m_formats = new QComboBox(m_toolbar);
    m_formats->setObjectName(QStringLiteral("cmbFormat"));
    m_formats->setMinimumContentsLength(8);
    m_toolbar->addWidget(m_formats);
    // The activated signal comes only from the user's choice, so fill can set the current entry
    // without running an action. Entry 0 is the blank one and runs nothing.
    connect(m_formats, &QComboBox::activated, this, [this](int i) {
        if (i > 0) chooseAction(m_formats->itemText(i));
    });
    add(QStringLiteral("drill"), QStringLiteral("联查"));
    add(QStringLiteral("refresh"), QStringLiteral("刷新"));
    m_toolbar->addSeparator();
    add(QStringLiteral("help"), QStringLiteral("帮助"), QKeySequence(Qt::Key_F1));
    add(QStringLiteral("exit"), QStringLiteral("退出"));
    layout->addWidget(m_toolbar);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont big = m_title->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    m_title->setFont(big);
    layout->addWidget(m_title);
    m_filterLine = new QLabel(this);
    m_filterLine->setObjectName(QStringLiteral("lblFilter"));
    m_filterLine->setWordWrap(true);
    layout->addWidget(m_filterLine);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QStringLiteral("MSHFlexGrid1"));
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click on a data row does the same as the drill button; on the two header rows it
    // does nothing.
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (row >= kHeaderRows) chooseAction(QStringLiteral("..."));
    });
    layout->addWidget(m_grid, 1);
    resize(900, 600);
}

RptReportForm::~RptReportForm() = default;

// Looked up each time and not stored; null once the manager no longer has the report open.
RptOpenReport* RptReportForm::report() const { return m_desk.manager().openReport(m_name); }

// Table row 5 is data row 3. A header row, or no current row (-1), gives -1.
int RptReportForm::currentDataRow() const
{
    const int row = m_grid->currentRow();
    return row >= kHeaderRows ? row - kHeaderRows : -1;
}

// Can be called again on a filled window: spans, cells and format entries of the last call are
// cleared first. The format needs an entry for every column of the header grid, since both are
// read by the same index.
void RptReportForm::fill(const RptOpenReport& r)
{
    const QString title = r.def.title.isEmpty() ? r.def.name : r.def.title;
    setWindowTitle(title);
    m_title->setText(title);
    m_filterText = r.filter ? r.filter->summary() : QString();
    // The conditions wrap between themselves, never inside one ("红票对冲：
    // 包含" on one line): word joiners hold each one's characters together,
    // its spaces do not break.
    QStringList shown;
    // The summary is split at the ideographic space (U+3000), and the same character joins the
    // pieces again below as the place where the line may wrap.
    for (const QString& item : m_filterText.split(QChar(0x3000))) {
        QString joined;
        for (qsizetype i = 0; i < item.size(); ++i) {
            // "——" never breaks and a joiner would part its two dashes.
            const bool dashes = i > 0 && item.at(i) == QChar(0x2014) && item.at(i - 1) == QChar(0x2014);
            // No joiner goes before the first character, nor between the two halves of a surrogate
            // pair, which would break the character.
            if (i > 0 && !item.at(i).isLowSurrogate() && !dashes) joined += QChar(0x2060);
            joined += item.at(i) == QLatin1Char(' ') ? QChar(0x00A0) : item.at(i);
        }
        shown << joined;
    }
    // Only the label gets the joiners; m_filterText stays plain for printing and for callers.
    m_filterLine->setText(shown.join(QChar(0x3000)));

    // Read before the box is cleared, so the user's choice survives a refresh. If the report no
    // longer offers it, the blank entry is selected.
    const QString picked = m_formats->currentIndex() > 0 ? m_formats->currentText() : QString();
    m_formats->clear();
    m_formats->addItem(QString());
    if (r.actions) m_formats->addItems(r.actions->actions());
    if (!picked.isEmpty()) {
        m_formats->setCurrentIndex(qMax(0, m_formats->findText(picked)));
    } else {
        // The format the columns shown are in: foreign ("_f") and quantity
        // ("_s") columns decide.
        bool foreign = false, quantity = false;
        for (const RptColumn& c : r.format.cols) {
            if (!c.visible) continue;
            foreign = foreign || c.Name.contains(QLatin1String("_f"), Qt::CaseInsensitive);
            quantity = quantity || c.Name.contains(QLatin1String("_s"), Qt::CaseInsensitive);
        }
        // A single visible column with "_f" in its name and none with "_s" gives 外币金额式. If the
        // report has no action of that name, the blank entry is selected.
        const QString shown = quantity ? (foreign ? QStringLiteral("数量外币式") : QStringLiteral("数量金额式"))
                                       : (foreign ? QStringLiteral("外币金额式") : QStringLiteral("金额式"));
        m_formats->setCurrentIndex(qMax(0, m_formats->findText(shown)));
    }

    const RptGrid& head = r.ObjReportListForm.GridTitle;
    const RptGrid& rows = r.ObjReportListForm.MSHFlexGrid1;
    const int cols = head.cols();
    // Stays off until the end, so the event turns in the row loop do not paint a half-filled grid.
    m_grid->setUpdatesEnabled(false);
    // clearContents removes the cells but not the spans, and old joins would lie over the new
    // header.
    m_grid->clearSpans();
    m_grid->clearContents();
    m_grid->setColumnCount(cols);
    m_grid->setRowCount(kHeaderRows + rows.rows());
    QFont bold = m_grid->font();
    bold.setBold(true);
    for (int h = 0; h < kHeaderRows; ++h)
        for (int c = 0; c < cols; ++c) {
            auto* item = new QTableWidgetItem(head.TextMatrix(h, c));
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(bold);
            item->setBackground(palette().button());
            m_grid->setItem(h, c, item);
        }
    for (int c = 0; c < cols; ++c) {
        const RptColumn& col = r.format.cols.at(c);
        m_grid->setColumnHidden(c, !col.visible);
        // A width of 1200 becomes 80 pixels. Without a positive width the column keeps the one it
        // has.
        if (col.width > 0) m_grid->setColumnWidth(c, col.width / kTwipsPerPixel);
    }
    for (int i = 0; i < rows.rows(); ++i) {
        // Every kind of row other than plain data is set in bold.
        const bool total = r.rowKinds.value(i) != RptRowKind::Data;
        for (int c = 0; c < cols; ++c) {
            auto* item = new QTableWidgetItem(rows.TextMatrix(i, c));
            item->setTextAlignment(alignmentOf(r.format.cols.at(c).align));
            if (total) item->setFont(bold);
            m_grid->setItem(kHeaderRows + i, c, item);
        }
        // Keeps a long list from freezing the program. User input is held back, so no click or key
        // can start a command while the rows are incomplete.
        if ((i + 1) % kEventsEvery == 0) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    joinHeaders(r);
    // Comes after the cells and the format's widths, because it measures the finished texts and
    // only widens.
    fitFigures(r);
    m_grid->setUpdatesEnabled(true);
}

// A figure column at least as wide as its widest figure, totals included,
// any other at least as wide as its widest date, number or code; the
// longest texts are measured.
void RptReportForm::fitFigures(const RptOpenReport& r)
{
    const QFontMetrics plain(m_grid->font());
    QFont boldFont = m_grid->font();
    boldFont.setBold(true);
    const QFontMetrics bold(boldFont);
    // Room for the cell's margin on both sides and two pixels more: a style margin of 3 gives 2 *
    // 4 + 2 = 10.
    const int pad = 2 * (m_grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid) + 1) + 2;
    for (int c = 0; c < m_grid->columnCount() && c < r.format.cols.size(); ++c) {
        if (m_grid->isColumnHidden(c)) continue;
        const bool figures = r.format.cols.at(c).align == 1;
        qsizetype longest = 0;
        int needs = 0;
        for (int row = kHeaderRows; row < m_grid->rowCount(); ++row) {
            const QTableWidgetItem* item = m_grid->item(row, c);
            // Measuring is slow, so a text shorter than the longest so far is passed over. With
            // lengths 5, 8, 6 and 8 the third is skipped, while the fourth is measured, since
            // equal lengths can differ in width. Outside figure columns, running text does not
            // count.
            if (!item || item->text().size() < longest || (!figures && !ReadsAsOneToken(item->text()))) continue;
            longest = item->text().size();
            needs = qMax(needs, (item->font().bold() ? bold : plain).horizontalAdvance(item->text()) + pad);
        }
        if (m_grid->columnWidth(c) < needs) m_grid->setColumnWidth(c, needs);
    }
}

// Equal neighbours of the upper header row are joined; a column whose two
// header rows say the same is one cell over both.
void RptReportForm::joinHeaders(const RptOpenReport& r)
{
    const RptGrid& head = r.ObjReportListForm.GridTitle;
    const int cols = head.cols();
    int c = 0;
    while (c < cols) {
        const QString top = head.TextMatrix(0, c);
        if (top == head.TextMatrix(1, c)) {
            m_grid->setSpan(0, c, kHeaderRows, 1);
            ++c;
            continue;
        }
        // The run also stops before a column whose two header rows agree, as that one gets its own
        // cell over both. With A, A, B above x, y, B, the first two columns are joined and the
        // third spans both rows.
        int last = c;
        while (last + 1 < cols && head.TextMatrix(0, last + 1) == top && head.TextMatrix(1, last + 1) != top) ++last;
        if (last > c) m_grid->setSpan(0, c, 1, last - c + 1);
        c = last + 1;
    }
}

// Takes texts, widths and joins from the grid as it stands, so columns the user has resized print
// at that size. Only the alignment comes from the report's format; without an open report all
// columns are left aligned.
print::PrintTable RptReportForm::printTable() const
{
    print::PrintTable t;
    t.fixedRows = kHeaderRows;
    const RptOpenReport* r = report();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const QTableWidgetItem* item = m_grid->item(row, c);
            cells << (item ? item->text() : QString());
        }
        t.cells.append(cells);
        t.rowHeights.append(-1);
    }
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        const RptColumn* col = r && c < r->format.cols.size() ? &r->format.cols.at(c) : nullptr;
        // A hidden column stays in the table with width 0, so the column numbers in the alignments
        // and joins still fit. A shown one of 80 pixels goes back to 1200 twips.
        t.colWidths.append(m_grid->isColumnHidden(c) ? 0 : m_grid->columnWidth(c) * kTwipsPerPixel);
        t.colAligns.append(printAlignOf(col ? col->align : 0));
    }
    for (int c = 0; c < m_grid->columnCount();) {
        // Only joins across the top header row are passed on. A span of 3 at column 2 gives the
        // join 2 to 4, and the loop goes on at column 5.
        const int span = m_grid->columnSpan(0, c);
        if (span > 1) t.joins.append({0, c, c + span - 1});
        c += qMax(1, span);
    }
    return t;
}

// Runs one of the module's actions on the current data row, which is -1 when none is chosen. The
// report is looked up again afterwards because the action may have closed it.
void RptReportForm::chooseAction(const QString& action)
{
    RptOpenReport* r = report();
    if (!r) return;
    m_desk.manager().runAction(*r, action, currentDataRow());
    // A format action changed the columns shown.
    if (const RptOpenReport* now = report()) {
        for (int c = 0; c < now->format.cols.size() && c < m_grid->columnCount(); ++c)
            m_grid->setColumnHidden(c, !now->format.cols.at(c).visible);
        fitFigures(*now);
    }
}

void RptReportForm::Toolbar1_ButtonClick(const QString& key)
{
    RptManager& mgr = m_desk.manager();
    RptOpenReport* r = report();
    // Handled before the report is checked, so the window can be closed even when the manager no
    // longer has the report.
    if (key == QLatin1String("exit")) {
        close();
        return;
    }
    if (!r) return;
    if (key == QLatin1String("print") || key == QLatin1String("preview") || key == QLatin1String("output")) {
        const int mode = key == QLatin1String("print") ? 0 : key == QLatin1String("preview") ? 1 : 2;
        // The paper says what the screen says above the grid: the title,
        // then on a line of its own the period and the conditions.
        QString title = m_title->text();
        // The line break sets the conditions apart from the title; with no conditions the title
        // stands alone.
        if (!m_filterText.trimmed().isEmpty()) title += u'\n' + m_filterText.trimmed();
        if (m_desk.printer()) m_desk.printer()(mode, printTable(), title, r->printKey(), this);
    } else if (key == QLatin1String("filter")) {
        // The grid is drawn again only on success; otherwise the old list stays.
        if (mgr.refilter(*r)) fill(*r);
    } else if (key == QLatin1String("refresh")) {
        // The callback lets the window repaint during the computation but holds back user input,
        // so no second command starts meanwhile.
        if (mgr.compute(*r, [](int) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); })) fill(*r);
    } else if (key == QLatin1String("drill")) {
        chooseAction(QStringLiteral("..."));
    } else if (key == QLatin1String("help")) {
        m_desk.help();
    }
}

// Only sets the flag and does not close the window itself. It has to come before the close, or
// closeEvent would call the manager again.
void RptReportForm::closeFromManager() { m_managerCloses = true; }

// Esc no control used leaves the report as 退出 does, as in the module's
// other windows.
void RptReportForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Toolbar1_ButtonClick(QStringLiteral("exit"));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RptReportForm::closeEvent(QCloseEvent* event)
{
    // Closed by the user: the manager forgets the open report, which
    // closes this window through the desk.
    if (!m_managerCloses) {
        // Set before the call, because the manager's closing comes back to this window and enters
        // closeEvent a second time. That inner round then just accepts the event.
        m_managerCloses = true;
        m_desk.manager().closeReport(m_name);
    }
    event->accept();
}

}  // namespace arap
