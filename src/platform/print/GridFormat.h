#pragma once
// The grid print control's two documents and how they print: the format
// (root 格式: print settings, paper, page header, title, header fields,
// body with its column widths and alignments, tail, page footer) and the
// data (root 数据, one 任务: page header text, title, header fields, column
// captions and rows, tail fields, footer text).
#include "platform/print/ReportDocument.h"

#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

namespace arap::print {

// One column of the data: its caption, and for a column under a two-level
// header the top caption.
struct DataColumn {
    QString group;
    QString caption;
};

// The columns of the data's body head: "top@n|a,b" captions open n
// columns under the top caption.
QList<DataColumn> dataColumns(const QDomDocument& data);
// The body rows of the data, one text per column.
QList<QStringList> dataRows(const QDomDocument& data);

// The page layout of the format's paper settings: 纸张类型 (paper code),
// 纸张大小 ("width,height", tenths of a mm, for a user size), 打印方向 (纵向
// or 横向) and 页边距 ("top,bottom,left,right", tenths of a mm).
QPageLayout formatPageLayout(const QDomDocument& format);
// Writes a page layout back into the format's paper settings.
void setFormatPageLayout(QDomDocument& format, const QPageLayout& layout);

// The report of the data printed with the format.
ReportSpec gridReportSpec(const QDomDocument& format, const QDomDocument& data);

// The data as CSV: one header line of the column captions (a column under a
// two-level header reads top caption + caption), then the rows. UTF-8 with a
// byte-order mark, CRLF line ends, fields quoted where they need it.
// With the format, a right-aligned column's cells are written as plain
// figures (no group separators), so a spreadsheet reads numbers.
QByteArray gridCsv(const QDomDocument& data, const QDomDocument& format = QDomDocument());
// A cell as a spreadsheet should read it: a figure of an amount column
// without its group separators; a text a spreadsheet would turn into a
// number and change (a document number with leading zeros, a code longer
// than a number's digits) kept as text.
QString csvCell(const QString& text, bool figure);
// Lines of fields as CSV (UTF-8 with its byte-order mark, CRLF), as
// spreadsheets open it.
QByteArray csvText(const QList<QStringList>& lines);
bool writeCsvFile(const QString& path, const QByteArray& csv);
QString csvField(const QString& text);

// The content of the format's root element, as it is stored.
QString formatContent(const QDomDocument& format);

}  // namespace arap::print
