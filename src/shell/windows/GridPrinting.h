#pragma once
// Printing grids from windows: through the grid print control with the
// operator's format (PrintGrid), through the window's report printer
// RTPrn1 with a PrintEx template (PrintGridRt), the report printer's
// column formats and margins.
#include "platform/print/PrintTable.h"

#include <QString>
#include <QVariant>
#include <optional>

class QWidget;

namespace arap {

class GridSheet;

namespace print {
class PrintControl;
class ReportPrinter;
}  // namespace print

// Empties the module's caption record (gPrnCaption); the last of the
// further texts stays.
void ClearPrintCaption();

// The report printer's template folder: the program's configured one
// (reportDir), else the templates shipped with the program.
QString ReportTemplateDir();
// The path of a title or tail template of the module's side in that folder
// (GridPrint.h: TemplateFilePath).
std::optional<QString> TemplateFilePath(const QString& fileName);

// The grid as the report printer takes it.
print::PrintTable ToPrintTable(const GridSheet& grid);

// Prints (mode 0), previews (1), exports to a file (2) or sets up the page
// (3) of the grid with the stored format text, or the grid's default
// format when none is given. A grid without data rows prints nothing.
void PrintGrid(int mode, const GridSheet& grid, print::PrintControl& control, const QString& title, QWidget* owner,
               const QVariant& unused1 = QVariant(), const QVariant& unused2 = QVariant(),
               const QString& storedFormat = QString(), const QString& headerFieldsXml = QString());

// Stores every format the control hands back under the module id.
void StorePrnFormatOnChange(print::PrintControl& control, const QString& moduleId);

// Prints the grid with the window's report printer RTPrn1 and the PrintEx
// template of the side: print type 1 print, 2 preview, 3 print to a file,
// 4 page setup. resultCode gets the printer's answer (-1 when no template
// or printer was found). Returns 0, or the printer's answer for type 1.
int PrintGridRt(QWidget* window, const GridSheet& grid, int tableNum, int printType, bool setupDialog, int& resultCode);

// The report printer's output format of a grid column; 0 for a hidden one.
int PrintGridCols(const GridSheet& grid, print::ReportPrinter& printer, int col, const QString& text, int kind, int size);
// The title of a column's output format from the two header rows:
// "(" + top + ")" + caption when the two differ, else empty.
QString PrintColTitle(const GridSheet& grid, int col);

// The stored left and right margins of a template on the window's report
// printer, and back.
class PrnMarginCls {
public:
    void MarginInit(QWidget* window, int tableNum);
    void MarginSave(QWidget* window, int tableNum);
};
PrnMarginCls& PrnMargin();

}  // namespace arap
