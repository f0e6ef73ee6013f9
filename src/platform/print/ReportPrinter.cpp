/*
 * Turns a grid, with optional title and tail templates, into a printed, previewed, PDF or CSV
 * report. InitPrnEnv clears the previous job first; the caller then fills in the grid, the
 * template files and the tables their fields come from. Printing, preview and PDF output all go
 * through document(), which builds a new ReportDocument from that state on each call, while csv()
 * reads the grid directly and shares only the rules for visible columns and skipped rows. Paper,
 * orientation and margins live in the object, are read back from the printer by rtpPageSetup, and
 * feed every layout through pageLayout().
 */
#include "platform/print/ReportPrinter.h"

#include "platform/db/Db.h"
#include "platform/print/GridFormat.h"
#include "platform/print/PreviewDialog.h"
#include "platform/print/ReportTemplate.h"
#include "platform/modal/ExecModal.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <cmath>

namespace arap::print {

namespace {

// Results handed to callers, with 0 for done. kNoPrinter also stands for a print run that failed
// and for a file that could not be written.
constexpr int kNoData = 67;
constexpr int kNoPrinter = -1;
constexpr int kCancelled = 1002;
constexpr int kBadTemplate = -2;
// The column-format kind of a figure.
constexpr int kNumberColumn = 7;

// A figure as a spreadsheet reads it: without group separators. Texts
// that are no figure stay as they are.
QString plainFigure(const QString& text)
{
    QString plain = text.trimmed();
    plain.remove(QLatin1Char(','));
    bool ok = false;
    plain.toDouble(&ok);
    return ok ? plain : text;
}

// Header cells of a grid's header rows over its visible columns: joined
// cells span columns, a text repeated below in a lone cell spans rows.
QList<HeadCell> headCells(const PrintTable& head, int headRows, const QList<int>& visible)
{
    QList<HeadCell> cells;
    QHash<int, int> above;  // visible column -> index in cells of the cell covering it in the row above
    for (int r = 0; r < headRows; ++r) {
        QHash<int, int> current;
        for (int v = 0; v < visible.size();) {
            const int col = visible.at(v);
            // The joined range counts grid columns, both ends included, but a cell's span must
            // count visible ones. With columns 0, 2 and 3 visible and a join over 0 to 2, the loop
            // takes column 2 and stops at 3, so the span is 2, not 3.
            const auto [first, last] = head.joinedRange(r, col);
            int span = 1;
            if (last > first)
                while (v + span < visible.size() && visible.at(v + span) <= last) ++span;
            const QString text = head.text(r, col);
            if (span == 1 && above.contains(v)) {
                HeadCell& up = cells[above.value(v)];
                // Only a cell one column wide grows downwards, so a caption never merges with a
                // joined cell above it. Passing the same index on to the next row lets a text
                // repeated in three rows end as one cell with rowSpan 3.
                if (up.colSpan == 1 && up.text == text) {
                    ++up.rowSpan;
                    current.insert(v, above.value(v));
                    ++v;
                    continue;
                }
            }
            cells.append({r, v, 1, span, text});
            for (int k = 0; k < span; ++k) current.insert(v + k, int(cells.size()) - 1);
            v += span;
        }
        // Only the row directly above counts, so an equal text further up with a different one
        // between starts a cell of its own.
        above = current;
    }
    return cells;
}

}  // namespace

ReportPrinter::ReportPrinter(QObject* parent) : QObject(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("RTPrn1"));
}

ReportPrinter::~ReportPrinter() = default;

// Paper, orientation, margins and oneLineRows are not reset here, so they carry over from one job
// to the next.
void ReportPrinter::InitPrnEnv(const QString& sysId, const QString& tableNum)
{
    m_sysId = sysId;
    m_tableNum = tableNum;
    strrtpTempBase.clear();
    strrtpTitleTempletFile.clear();
    strrtpTailTempletFile.clear();
    strrtpTitleTempTable.clear();
    strrtpTailTempTable.clear();
    objrtpBodyGrid = PrintTable();
    objrtpHeader.reset();
    lngrtpType = 1;
    lngrtpBorderType = 1;
    lngrtpBodyRepeatBegin = -1;
    lngrtpBodyRepeatEnd = -1;
    brtpDelRowHeightIs0 = false;
    brtpUseSetupDialog = true;
    // The output's column formats stay: a window defines them before the
    // job starts (clearColFormats ends them).
}

QString ReportPrinter::printerName() const
{
    // QPrinter falls back to PDF output when the system has no printer. Without a file name that
    // yields an empty string, which rtpPrinting and rtpPageSetup take as having nowhere to print.
    if (m_printer->outputFormat() == QPrinter::PdfFormat)
        return m_printer->outputFileName().isEmpty() ? QString() : QStringLiteral("PDF");
    return m_printer->printerName();
}

QPageLayout ReportPrinter::pageLayout() const
{
    QPageLayout layout(pageSizeForCode(lngrtpPaperSize, QSizeF(paperUserSize)),
                       lngrtpPaperOrient == 1 ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    // The margins are in millimetres, the unit the layout was built with. QPageLayout refuses
    // margins that do not fit the page, and then the zero ones from the constructor stay.
    layout.setMargins(m_margins);
    return layout;
}

QHash<QString, QString> ReportPrinter::tableRow(const QString& table) const
{
    QHash<QString, QString> fields;
    // The table name is spliced into the SQL because an identifier cannot be bound as a parameter,
    // so only a plain one goes through. Every early return gives an empty hash, and callers then
    // simply find no fields. Only the first row is read, under lower-case names, which is why
    // lookups such as "zt" must be lower case.
    if (strrtpTempBase.isEmpty() || table.isEmpty() || !Db::isPlainIdentifier(table)) return fields;
    auto db = Db::open(QStringLiteral("sqlite:") + strrtpTempBase);
    RecordSet rs = db->query(QStringLiteral("SELECT * FROM %1").arg(table));
    if (rs.eof()) return fields;
    for (int i = 0; i < rs.fieldCount(); ++i) fields.insert(rs.fieldNames().at(i).toLower(), rs.field(i).toString());
    return fields;
}

std::optional<ReportDocument> ReportPrinter::document() const
{
    ReportSpec spec;
    spec.layout = pageLayout();
    // The account set the title's row names ("zt") above the title on
    // every page.
    if (const QString line = tableRow(strrtpTitleTempTable).value(QStringLiteral("zt")).trimmed(); !line.isEmpty()) {
        const FontSpec font{QStringLiteral("宋体"), 9, false, false};
        Band band;
        band.height = lineHeight(font) + 60;
        // The text and font are captured by value because the band is painted long after this
        // block has ended.
        band.paint = [line, font](QPainter& p, const QRectF& r, const PageInfo&) {
            ReportDocument::drawText(p, r, line, font, HAlign::Left);
        };
        spec.top.append(band);
    }
    if (!strrtpTitleTempletFile.isEmpty()) {
        const auto t = ReportTemplate::load(strrtpTitleTempletFile);
        if (!t) return std::nullopt;
        spec.top.append(t->band(tableRow(strrtpTitleTempTable)));
    }
    if (!strrtpTailTempletFile.isEmpty()) {
        const auto t = ReportTemplate::load(strrtpTailTempletFile);
        if (!t) return std::nullopt;
        spec.bottom.append(t->band(tableRow(strrtpTailTempTable)));
    }

    const PrintTable& body = objrtpBodyGrid;
    QList<int> visible;
    for (int c = 0; c < body.cols(); ++c)
        if (body.isColVisible(c)) visible.append(c);
    TableSpec& table = spec.table;
    for (int c : visible) {
        const int w = body.colWidth(c);
        // A negative width means none was set, and 1500 twips stand in for it.
        table.widths.append(twipsToLu(w < 0 ? 1500 : w));
        table.aligns.append(body.colAligns.value(c, HAlign::Left));
        // Figures are right-aligned: they never break over lines.
        table.whole.append(table.aligns.back() == HAlign::Right);
    }
    const PrintTable& head = objrtpHeader ? *objrtpHeader : body;
    // A separate header supplies all its rows and is read with the body's column numbers, so its
    // columns must line up with the body's. The body's own fixed rows are still left out of the
    // data below.
    table.headRows = objrtpHeader ? head.rows() : qMin(body.fixedRows, body.rows());
    table.head = headCells(head, table.headRows, visible);
    for (int r = qMax(0, body.fixedRows); r < body.rows(); ++r) {
        if (brtpDelRowHeightIs0 && body.rowHeight(r) == 0) continue;
        QStringList row;
        for (int c : visible) row.append(body.text(r, c));
        table.rows.append(row);
    }
    table.rowFont = body.font;
    table.headFont = body.font;
    table.headFont.bold = true;
    table.headRowHeight = 600;
    table.rowHeight = 500;
    table.borders = lngrtpBorderType != 0;
    table.oneLineRows = oneLineRows;
    return ReportDocument(std::move(spec));
}

int ReportPrinter::rtpPrinting()
{
    if (printerName().isEmpty()) return kNoPrinter;
    const auto doc = document();
    if (!doc) return kBadTemplate;
    // Set before the dialog so that it opens with the report's paper. The user may change the
    // paper there, so print() is told to lay the report out again on the printer's layout.
    m_printer->setPageLayout(doc->spec().layout);
    if (brtpUseSetupDialog) {
        QPrintDialog dialog(m_printer.get(), m_parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        if (ExecModal(dialog) != QDialog::Accepted) return kCancelled;
    }
    return doc->print(*m_printer, true) ? 0 : kNoPrinter;
}

int ReportPrinter::rtpPrintPreview()
{
    const auto doc = document();
    if (!doc) return kBadTemplate;
    m_printer->setPageLayout(doc->spec().layout);
    // The callback shares ownership of the document, so repainting the preview does not depend on
    // the local copy.
    const auto shown = std::make_shared<ReportDocument>(*doc);
    PreviewDialog preview(*m_printer, [shown](QPrinter& p) { shown->print(p, true); }, m_parent);
    preview.addButton(QStringLiteral("Print"), QStringLiteral("打印"), [this] {
        // Printing from the preview always asks for the printer, whatever the job had set; the
        // job's own setting is put back afterwards.
        const bool dialog = brtpUseSetupDialog;
        brtpUseSetupDialog = true;
        rtpPrinting();
        brtpUseSetupDialog = dialog;
    });
    ExecModal(preview);
    return 0;
}

QByteArray ReportPrinter::csv() const
{
    const PrintTable& body = objrtpBodyGrid;
    const PrintTable& head = objrtpHeader ? *objrtpHeader : body;
    const int headRows = objrtpHeader ? head.rows() : qMin(body.fixedRows, body.rows());
    QString out;
    auto line = [&](const QStringList& fields) {
        QStringList quoted;
        for (const QString& f : fields) quoted.append(csvField(f));
        out += quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
    };
    QStringList header;
    QList<bool> number;  // per visible column: defined as a figure
    for (int c = 0; c < body.cols(); ++c) {
        if (!body.isColVisible(c)) continue;
        // The header list's size before this column is appended is its position among the visible
        // columns, the key rtpSetColFormat stores under.
        const ColFormat format = m_colFormats.value(int(header.size()));
        number.append(format.kind == kNumberColumn);
        // A title defined for the output wins; else a column under a joined
        // top cell reads top + its own caption.
        QString caption = headRows > 0 ? head.text(headRows - 1, c) : QString();
        if (!format.text.isEmpty()) {
            caption = format.text;
        } else if (headRows > 1) {
            // Several header rows shrink to one CSV line: "Amount" joined over "Paid" and "Due"
            // gives "AmountPaid" and "AmountDue". A caption that already begins with the top text
            // is not prefixed twice.
            const auto [first, last] = head.joinedRange(0, c);
            const QString top = head.text(0, first);
            if (last > first && !caption.startsWith(top)) caption = top + caption;
        }
        header.append(caption);
    }
    line(header);
    for (int r = qMax(0, body.fixedRows); r < body.rows(); ++r) {
        if (brtpDelRowHeightIs0 && body.rowHeight(r) == 0) continue;
        QStringList row;
        for (int c = 0; c < body.cols(); ++c) {
            if (!body.isColVisible(c)) continue;
            const QString text = body.text(r, c);
            const bool figure = number.value(row.size()) || body.colAligns.value(c, HAlign::Left) == HAlign::Right;
            row.append(figure ? plainFigure(text) : csvCell(text, false));
        }
        line(row);
    }
    // The byte order mark lets spreadsheet programs recognise the file as UTF-8.
    return QByteArray("\xEF\xBB\xBF") + out.toUtf8();
}

int ReportPrinter::rtpPrintToFile(int mode, const QString& text, int kind, int columns)
{
    Q_UNUSED(mode);
    Q_UNUSED(text);
    Q_UNUSED(kind);
    Q_UNUSED(columns);
    if (objrtpBodyGrid.rows() <= objrtpBodyGrid.fixedRows) return kNoData;
    QFileDialog dialog(m_parent, QStringLiteral("输出"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("CSV 文件 (*.csv)"), QStringLiteral("PDF 文件 (*.pdf)")});
    // Dismissing the dialog returns 0, not kCancelled.
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    QString path = dialog.selectedFiles().constFirst();
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    // The suffix decides the format, ignoring case; anything other than pdf is written as CSV.
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        const auto doc = document();
        if (!doc) return kBadTemplate;
        return doc->writePdf(path) ? 0 : kNoPrinter;
    }
    // QSaveFile replaces the target only on commit, which also fails if an earlier write did, so a
    // failed export leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return kNoPrinter;
    file.write(csv());
    return file.commit() ? 0 : kNoPrinter;
}

int ReportPrinter::rtpPageSetup(int& customWidth, int& customHeight, QString& name, bool readBack)
{
    name = printerName();
    if (name.isEmpty()) return kNoPrinter;
    // With readBack the dialog is skipped and the printer's current layout is taken over as it is.
    if (!readBack) {
        m_printer->setPageLayout(pageLayout());
        QPageSetupDialog dialog(m_printer.get(), m_parent);
        dialog.setWindowTitle(QStringLiteral("页面设置"));
        if (ExecModal(dialog) != QDialog::Accepted) return kCancelled;
    }
    const QPageLayout layout = m_printer->pageLayout();
    const int code = codeForPageSize(layout.pageSize());
    const QSize tenths = tenthMmSize(layout.pageSize());
    customWidth = code == 256 ? tenths.width() : 0;
    customHeight = code == 256 ? tenths.height() : 0;
    lngrtpPaperSize = code;
    paperUserSize = code == 256 ? tenths : QSize();
    lngrtpPaperOrient = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    m_margins = layout.margins(QPageLayout::Millimeter);
    // Orientation sits above the low 16 bits: custom paper, code 256, gives 256 upright and 65792
    // in landscape.
    return code + 65536 * lngrtpPaperOrient;
}

void ReportPrinter::rtpGetMargins(int& left, int& top, int& right, int& bottom) const
{
    // Tenths of a millimetre, rounded because a printer's margins may be finer: 12.68 mm gives
    // 127, where truncation would give 126.
    left = int(std::lround(m_margins.left() * 10));
    top = int(std::lround(m_margins.top() * 10));
    right = int(std::lround(m_margins.right() * 10));
    bottom = int(std::lround(m_margins.bottom() * 10));
}

void ReportPrinter::rtpSetMargins(int left, int top, int right, int bottom)
{
    m_margins = QMarginsF(left / 10.0, top / 10.0, right / 10.0, bottom / 10.0);
}

int ReportPrinter::rtpSetColFormat(int visibleCol, const QString& text, int kind, int size)
{
    // The position counts visible columns of the grid held at this moment, so the grid must be
    // filled before its columns are defined. Defining a position again replaces its earlier
    // format.
    if (visibleCol < -1 || visibleCol >= objrtpBodyGrid.visibleCols()) return -1;
    // Position -1 starts a new definition of every column.
    if (visibleCol == -1) m_colFormats.clear();
    m_colFormats.insert(visibleCol, {text, kind, size});
    return 0;
}

void ReportPrinter::clearColFormats() { m_colFormats.clear(); }

}  // namespace arap::print
