#pragma once
// Grid printing without windows: the data document of the grid print
// control, group printing of a grid, the caption record and the one-row
// table the report printer's title and tail templates print from.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "platform/session/Side.h"

namespace arap {

class Db;
class GridSheet;
struct PrintCaption;

// Empties the caption record's fields; the last of the further texts stays.
void ClearPrintCaption(PrintCaption& caption);

// The data document of the grid print control for the grid: title, the
// header fields of headerFieldsXml, the visible columns' captions (two-level
// headers as "top@n|a,b"; with exportMode each sub-caption carries the top
// text) and every data row, the tail and the page footer.
void GridToPrintXml(QString& dataXml, const GridSheet& grid, const QString& title, const QString& headerFieldsXml,
                    bool exportMode);

// One left-aligned field of a printed header: caption, left position,
// width (in the print layout's units) and the value shown.
struct PrintHeaderField {
    QString caption;
    QString left;
    QString width;
    QString value;
};

// The header fields document GridToPrintXml takes, built as XML (captions
// and values are escaped by the writer).
QString PrintHeaderXml(const QList<PrintHeaderField>& fields);

// A window that prints one group of rows through its own print routine.
class IGroupPrintWindow {
public:
    virtual ~IGroupPrintWindow() = default;
    // type 1 prints the print grid under the group title.
    virtual void PrnSet(int type, GridSheet& printGrid, const QString& title) = 0;
};

// Prints the source grid group by group: one page set per value of the key
// column. A closing total row ("合计" or no key) is never printed alone.
void GridToPrint(IGroupPrintWindow& window, const GridSheet& source, GridSheet& printGrid, int keyCol,
                 const QVariant& unused, const QString& title);

// The date of the caption as "yyyy.MM.dd"; a text that is no date stays.
QString PrintDateText(const QString& text);

// Drops and creates the table "print" of the temporary database and adds
// its one row from the caption, the unit name, the operator and today.
void FillPrintTable(Db& tmpDb, const PrintCaption& caption);

// The report printer's template folder: the configured one, else the
// templates shipped with the program.
QString ReportTemplateDir(const QString& configured);
// The path of a title or tail template of the side in the folder: folder +
// "ysgl" (receivables) or "ypgl" (payables) + side + file name. Only a plain
// file name of an existing file inside the folder is accepted.
std::optional<QString> TemplateFilePath(const QString& dir, Side side, const QString& fileName);

}  // namespace arap
