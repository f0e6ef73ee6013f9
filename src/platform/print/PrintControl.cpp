/*
 * Holds a data document, a format document and one printer, and runs the dialogs that print,
 * preview, export or change the format. SetDataStyleXML loads both documents first; reports are
 * then built from them afresh for each print, preview or PDF. The format is the master of the page
 * layout: it is copied to the printer before the dialogs that use the printer, and an accepted
 * page setup is written back into it. Changes accepted in the page setup and format windows go
 * through setFormat, which also tells listeners.
 */
#include "platform/print/PrintControl.h"

#include "platform/print/FormatDialog.h"
#include "platform/print/GridFormat.h"
#include "platform/print/PreviewDialog.h"
#include "platform/modal/ExecModal.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>

namespace arap::print {

namespace {

bool readDocument(QDomDocument& doc, const QString& text, bool isFile)
{
    // The text is either the XML itself or a path to it. A file that cannot be opened gives false,
    // just as malformed XML does.
    if (!isFile) return doc.setContent(text);
    QFile f(text);
    return f.open(QIODevice::ReadOnly) && doc.setContent(&f);
}

const QString kPdfFilter = QStringLiteral("PDF 文件 (*.pdf)");
const QString kCsvFilter = QStringLiteral("CSV 文件 (*.csv)");

}  // namespace

QString AskOutputFile(QWidget* owner)
{
    QFileDialog dialog(owner, QStringLiteral("输出"));
    dialog.setObjectName(QStringLiteral("dlgOutput"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({kPdfFilter, kCsvFilter});
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location can name a folder that does not exist, so the home folder stands in
    // for it.
    if (!QFileInfo(folder).isDir()) folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    dialog.setDirectory(folder);
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    QString path = dialog.selectedFiles().constFirst();
    // Only a name without an ending gets one: "list" under the CSV filter becomes "list.csv", but
    // "list.v2" stays as typed and is later written as PDF, since IsCsvPath goes by the ending and
    // not by the filter.
    if (QFileInfo(path).suffix().isEmpty())
        path += dialog.selectedNameFilter() == kCsvFilter ? QStringLiteral(".csv") : QStringLiteral(".pdf");
    return path;
}

bool IsCsvPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

PrintControl::PrintControl(QObject* parent) : QObject(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("PrintControl1"));
}

PrintControl::~PrintControl() = default;

bool PrintControl::SetDataStyleXML(const QString& data, bool dataIsFile, const QString& format, bool formatIsFile,
                                   const QString& style)
{
    Q_UNUSED(style);
    QDomDocument d;
    QDomDocument f;
    // Both documents are read into locals first, so a failed call leaves the earlier documents and
    // the printer's layout as they were.
    if (!readDocument(d, data, dataIsFile) || !readDocument(f, format, formatIsFile)) return false;
    m_data = d;
    m_format = f;
    applyLayoutToPrinter();
    return true;
}

void PrintControl::SetOwner(QWidget* owner) { m_owner = owner; }

ReportDocument PrintControl::document() const { return ReportDocument(gridReportSpec(m_format, m_data)); }

QString PrintControl::formatContent() const { return print::formatContent(m_format); }

void PrintControl::applyLayoutToPrinter() { m_printer->setPageLayout(formatPageLayout(m_format)); }

void PrintControl::setFormat(const QDomDocument& format)
{
    m_format = format;
    // The printer follows the new format before the signal goes out, so a listener finds both in
    // step.
    applyLayoutToPrinter();
    // Handed over in two parts: what comes before the body, and the rest.
    const QString content = formatContent();
    // The cut falls right before the first body tag, so joining the two parts gives the content
    // back unchanged. Without a body the first part holds everything and the second is empty.
    int cut = content.indexOf(QStringLiteral("<表体"));
    if (cut < 0) cut = content.size();
    emit formatChanged(content.left(cut), content.mid(cut));
}

void PrintControl::DoPrint()
{
    applyLayoutToPrinter();
    QPrintDialog dialog(m_printer.get(), m_owner);
    dialog.setWindowTitle(QStringLiteral("打印"));
    if (ExecModal(dialog) != QDialog::Accepted) return;
    // True keeps the layout the user may have changed in the print dialog. That change serves this
    // print only, since nothing writes it into the format.
    document().print(*m_printer, true);
}

void PrintControl::PrintPreview()
{
    applyLayoutToPrinter();
    // The report is rebuilt from m_data and m_format at each paint request, so a format changed
    // through one of the buttons below shows at the next refresh.
    PreviewDialog preview(*m_printer, [this](QPrinter& p) { document().print(p, true); }, m_owner);
    preview.addButton(QStringLiteral("Print"), QStringLiteral("打印"), [this] { DoPrint(); });
    preview.addButton(QStringLiteral("PageSetup"), QStringLiteral("页面设置"), [this] { PageSetup(); });
    preview.addButton(QStringLiteral("Format"), QStringLiteral("格式设置"), [this] { FormatSetup(); });
    preview.addButton(QStringLiteral("Output"), QStringLiteral("输出"), [this] {
        int answer = 0;
        ExportToFile(answer);
    });
    ExecModal(preview);
}

void PrintControl::PageSetup()
{
    applyLayoutToPrinter();
    QPageSetupDialog dialog(m_printer.get(), m_owner);
    dialog.setWindowTitle(QStringLiteral("页面设置"));
    if (ExecModal(dialog) != QDialog::Accepted) return;
    // Copies of a QDomDocument share their nodes, so a plain copy would let setFormatPageLayout
    // alter m_format directly. The deep clone leaves m_format alone until setFormat takes the new
    // one.
    QDomDocument format = m_format.cloneNode(true).toDocument();
    setFormatPageLayout(format, m_printer->pageLayout());
    setFormat(format);
}

void PrintControl::FormatSetup()
{
    QStringList captions;
    for (const DataColumn& c : dataColumns(m_data)) captions.append(c.group.isEmpty() ? c.caption : c.group + QLatin1Char('-') + c.caption);
    FormatDialog dialog(m_format, captions, m_owner);
    if (ExecModal(dialog) != QDialog::Accepted) return;
    setFormat(dialog.result());
}

bool PrintControl::exportPdf(const QString& path) const { return document().writePdf(path); }

// CSV is made straight from the documents, without laying out pages; the format is passed on for
// its column alignments.
bool PrintControl::exportCsv(const QString& path) const { return writeCsvFile(path, gridCsv(m_data, m_format)); }

bool PrintControl::writeFile(const QString& path) const { return IsCsvPath(path) ? exportCsv(path) : exportPdf(path); }

void PrintControl::ExportToFile(int& answer, const QString& kind, const QString& size, const QString& unused1,
                                const QString& unused2)
{
    Q_UNUSED(kind);
    Q_UNUSED(size);
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    const QString path = AskOutputFile(m_owner);
    if (path.isEmpty()) {
        answer = 1002;
        return;
    }
    answer = writeFile(path) ? 0 : -1;
}

}  // namespace arap::print
