#pragma once
// The ledger grid's view over a LedgerSheet: the header rows drawn with
// their joined cells, fixed columns that stay while the rest scrolls,
// widths from twips, the alignment codes, a back colour per row and the
// current row. It paints only the rows on screen and reads them a row at a
// time, so a million rows scroll as easily as a hundred.
//
// The user widens or narrows a column by dragging the right edge of its
// header; before each drag the view asks the window through
// columnWidthQuery whether that column may be resized (connect it
// directly; unanswered, it may). The width goes into the sheet, so it is
// kept until the window sets another.
//
// Laying out its columns the view asks the window through columnQuery
// whether each shows (connect it directly: the answer comes back by
// reference); the answer is kept on the sheet, so printing leaves out what
// the screen leaves out. While the sheet's Redraw is off the view neither
// repaints nor hears of added rows; switched on, it takes them at once.
//
// A figure column (right-aligned) is shown at least as wide as its widest
// cell, any other column at least as wide as its widest date, number or
// code, the rows read as they come; any text that still does not fit its
// cell is cut with "…", never clipped. A window whose figure columns are
// narrower than their captions lets the captions break over lines
// (setHeadLines): a header row grows to the lines its captions take.
#include "shell/LedgerSheet.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>

namespace arap {

class ZorvGridSP : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Shows the given sheet, or a sheet of its own.
    explicit ZorvGridSP(QWidget* parent = nullptr, LedgerSheet* sheet = nullptr);

    LedgerSheet& sheet() { return *m_sheet; }
    const LedgerSheet& sheet() const { return *m_sheet; }

    // Lays the columns out again, asking the column query for each.
    void layoutColumns();
    // Raises the refresh event: the window runs its query in its handler.
    void Refresh() { emit refresh(); }

    // The first data row on screen, and scrolling to one.
    int topRow() const;
    void setTopRow(int row);
    // Data rows that fit below the header.
    int pageRows() const;
    // Where a cell is drawn in the viewport: the whole joined cell for a
    // header cell; empty for a hidden column or a row off screen.
    QRect cellRect(int row, int col) const;
    // Data row under a viewport point, -1 when none.
    int rowAt(int y) const;
    // Scrolls the columns so that col is the first scrolling one in view.
    void scrollToColumn(int col);
    // The pixel width a column is shown at (0 when hidden).
    int shownWidth(int col) const;
    // Pixel heights of a one-line header row and a data row.
    int headRowHeight() const;
    int dataRowHeight() const;
    // The header rows' whole height as laid out (rows of broken captions
    // are higher).
    int headHeight() const;
    // Captions too wide for their cell break over up to this many lines
    // (1, the default: they are cut with "…").
    void setHeadLines(int lines);
    // A header cell's caption as shown: its lines joined by "\n", cut
    // with "…" where it still does not fit; empty for a hidden column.
    QString headText(int row, int col) const;

signals:
    void refresh();
    void dblClick(int row);
    void columnQuery(int col, bool& shown);
    void columnWidthQuery(int col, bool& allowed);
    // A drag has ended with the column this wide (twips).
    void columnResized(int col, int twips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Column {
        int col;
        int x;  // from the left of its part (fixed or scrolling)
        int width;
    };
    void buildColumns();
    // Reads the rows not read yet for the widest figure of each column.
    void scanFigures(int first, int last);
    int figureWidth(int col) const;
    void scheduleSync();
    void sync();
    void updateScrollBars();
    void ensureVisible(int row);
    const Column* findColumn(int col, bool* fixed) const;
    int columnLeft(const Column& c, bool fixed) const;
    // The part of a header join drawn in one part of the columns.
    QRect headRect(int row, int col, bool fixed, int* firstShown) const;
    // Top of a header row (the row after the last: the header's height).
    int headTop(int row) const;
    QFont headFont() const;
    // The caption in lines for a cell of this width and up to so many lines.
    QStringList captionLines(const QString& text, int width, int lines) const;
    // The header cell's caption and the shown width and lines it has.
    QString headCaption(int row, int col, int* width, int* lines) const;
    // The column whose header's right edge is at the viewport point, when
    // the window lets it be resized; -1 otherwise.
    int resizableEdgeAt(const QPoint& at);

    LedgerSheet* m_sheet;
    QList<Column> m_fixed;
    QList<Column> m_scroll;
    int m_fixedWidth = 0;
    int m_scrollWidth = 0;
    bool m_syncPending = false;
    // The longest text of each figure column over the rows read, and how
    // many rows were read.
    QHash<int, QString> m_widest;
    int m_scanned = 0;
    // The column being resized by a drag, where the drag began and the
    // column's width then (pixels).
    int m_headLines = 1;
    // Each header row's height (pixels), as the columns were last laid out.
    QList<int> m_headHeights;
    int m_dragCol = -1;
    int m_dragStartX = 0;
    int m_dragStartWidth = 0;
};

}  // namespace arap
