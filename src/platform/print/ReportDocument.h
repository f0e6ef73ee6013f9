#pragma once
// A printed report: bands of text above and below a table, a page foot,
// and the table's rows paged over as many pages as they need. The grid
// print control, the report printer and card printing all lay out their
// pages through it.
#include "platform/print/PrintUnits.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QStringList>
#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace arap::print {

struct PageInfo {
    int page = 1;   // 1-based
    int pages = 1;
};

// A strip across the page, painted in its rectangle (LU).
struct Band {
    double height = 0;
    std::function<void(QPainter&, const QRectF&, const PageInfo&)> paint;
};

// A header cell; spans join columns (two-level headers) or header rows.
struct HeadCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString text;
};

struct TableSpec {
    QList<double> widths;  // LU per column
    QList<HAlign> aligns;
    int headRows = 0;
    QList<HeadCell> head;
    QList<QStringList> rows;
    FontSpec headFont{QStringLiteral("宋体"), 10.5, true, false};
    FontSpec rowFont{QStringLiteral("宋体"), 9, false, false};
    double headRowHeight = 800;  // LU, least height of a header row
    double rowHeight = 600;      // LU, least height of a body row
    HAlign headAlign = HAlign::Center;
    bool borders = true;
    double borderWidth = 20;  // LU
    // The header rows open every page, not only the first.
    bool repeatHead = true;
    // The widths are proportions: the columns fill the page's width.
    bool fillWidth = false;
    // Columns whose texts never break over lines (amounts, quantities):
    // they and the header captions get the room their texts need, taken
    // from the other columns, and the fonts shrink (to minPoints at the
    // least) when the page cannot give it.
    QList<bool> whole;
    double minPoints = 6;
    // Every row one line, as a ledger's page reads: the other columns
    // share the room the whole ones leave, each up to its longest text,
    // and a text still too long is cut with "…", so no row grows.
    bool oneLineRows = false;
};

struct ReportSpec {
    // The document's title (a PDF carries it in its properties).
    QString title;
    QPageLayout layout{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 20, 18, 18), QPageLayout::Millimeter};
    QList<Band> top;     // every page, above the table
    QList<Band> bottom;  // every page, right below the table
    Band footer;         // every page, at its foot
    TableSpec table;
};

class ReportDocument {
public:
    ReportDocument();
    explicit ReportDocument(ReportSpec spec);

    const ReportSpec& spec() const { return m_spec; }
    // The same report laid out on another page layout.
    ReportDocument withLayout(const QPageLayout& layout) const;

    int pageCount() const { return int(m_pages.size()); }
    // The area inside the margins, in LU.
    QSizeF contentSize() const { return m_content; }
    // Row range [first, end) of the table on a page (0-based page).
    QPair<int, int> pageRows(int page) const;
    // Column widths after fitting the table to the page.
    const QList<double>& columnWidths() const { return m_widths; }
    // The fonts the table prints in after fitting (smaller than asked
    // when whole columns needed the room).
    const FontSpec& rowFont() const { return m_rowFont; }
    const FontSpec& headFont() const { return m_headFont; }
    // Lines a body cell (row, col) or a header cell takes as laid out.
    int cellLines(int row, int col) const;
    int headCellLines(int index) const;

    // Paints one page (0-based); the painter works in LU with its origin
    // at the top left of the area inside the margins.
    void paintPage(QPainter& painter, int page) const;
    // Prints every page. With the device's layout the report is laid out
    // again on the device's paper (a printer the user set up); otherwise the
    // device takes the report's layout.
    bool print(QPagedPaintDevice& device, bool useDeviceLayout = false) const;
    bool writePdf(const QString& path) const;
    // A picture of a whole page at the given resolution.
    QImage pageImage(int page, int dpi) const;

    // Draws text in a rectangle (LU), vertically centred; wraps when asked.
    static void drawText(QPainter& painter, const QRectF& rect, const QString& text, const FontSpec& font, HAlign align,
                         bool wrap = false);
    // The text cut with "…" to fit the width on one line; as it is when it fits.
    static QString elided(const QString& text, const FontSpec& font, double width);
    static double textHeight(const QString& text, const FontSpec& font, double width);
    // The width of the text on one line.
    static double textWidth(const QString& text, const FontSpec& font);

private:
    struct Slice {
        int first = 0;
        int end = 0;
        bool head = true;
    };
    void layoutPages();
    void fitColumns();
    void shareOneLineRoom();
    bool isWhole(int col) const;
    double spanWidth(int col, int span) const;
    void paintTableHead(QPainter& painter, double y) const;
    double headRowHeight(int row) const;

    ReportSpec m_spec;
    QSizeF m_content;
    QList<double> m_widths;
    FontSpec m_rowFont;
    FontSpec m_headFont;
    QList<double> m_rowHeights;
    QList<double> m_headRowHeights;
    double m_headHeight = 0;
    QList<Slice> m_pages;
};

// Cell padding inside table borders, in LU.
inline constexpr double kCellPadX = 100;
inline constexpr double kCellPadY = 60;

}  // namespace arap::print
