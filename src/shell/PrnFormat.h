#pragma once
// Grid print formats: each operator's format per window, stored in
// prn_Format as the content of the format's root element, and the default
// format built from the grid itself. Also the report printer's template
// rows in PrintEx (paper, orientation, margins) of the logged-in side.
#include <QDate>
#include <QString>
#include <optional>

namespace arap {

class GridSheet;

// The account set's unit name and the login date of the session ("" and
// an invalid date before a login), as printed in heads and tails.
QString PrintUnitName();
QDate PrintLoginDate();

// The stored format of the module id ("" when there is none).
QString LoadPrnFormat(const QString& moduleId);
// Inserts or replaces the stored format of the module id.
void SavePrnFormat(const QString& moduleId, const QString& formatText);
// The module id of a grid window: side + window key ("_Hdsy_", ...) +
// operator id.
QString PrnModuleId(const QString& windowKey);

// The default format document of the grid (with its declaration).
void DefaultPrnFormat(QString& formatText, const GridSheet& grid, const QString& headerFieldsXml);
// The stored format (root content) with the grid's current column widths,
// as a whole document; always false.
bool FormatFromWidths(const QString& storedText, const GridSheet& grid, QString& formatText);
// Widths of the visible columns in tenths of a millimetre, comma-separated.
QString ColWidthList(const GridSheet& grid);
// Alignment words of the visible columns, comma-separated.
QString ColAlignList(const GridSheet& grid);
// The footer of list windows: unit, operator and login date.
QString BuildPrnTail();
// The key field of a card's document: "cLink", "iid" or "" (CardKeyInfo,
// shell/windows/CardPrinting.h, also remembers the card for printing).
QString CardKeyColumn(const QString& cardNum);

// A template row of PrintEx.
struct PrintExRow {
    int ntablenum = 0;
    int ititleres = 0;
    QString crespathhead;
    QString crespathtail;
    QString cpapertype;
    std::optional<int> iselfdefwidth;
    std::optional<int> iselfdefheight;
    int borientation = 0;
    std::optional<int> ileftmargin;
    std::optional<int> irightmargin;
};

// The template row of the logged-in side, when there is one.
std::optional<PrintExRow> ReadPrintEx(int tableNum);
void SavePrintExMargins(int tableNum, int left, int right);
// Stores a changed paper code (with the user size for code 256, Null
// otherwise) and orientation as the page setup reported them. Returns
// whether anything was written.
bool StorePrintExPage(const PrintExRow& row, int answer, int customWidth, int customHeight);

}  // namespace arap
