#pragma once
// A grid as the report printer takes it: texts, header rows, column widths
// and alignments, row heights, joined header cells and the grid's font.
#include "platform/print/PrintUnits.h"

#include <QList>
#include <QStringList>

namespace arap::print {

struct PrintTable {
    struct Join {
        int row = 0;
        int first = 0;
        int last = 0;
    };

    int fixedRows = 1;
    int fixedCols = 0;
    QList<QStringList> cells;  // every row, header rows first
    QList<int> colWidths;      // twips; -1 the default width, 0 hidden
    QList<HAlign> colAligns;
    QList<int> rowHeights;     // twips; -1 the default height, 0 hidden
    FontSpec font;
    QList<Join> joins;

    int rows() const { return int(cells.size()); }
    int cols() const;
    QString text(int row, int col) const { return cells.value(row).value(col); }
    int colWidth(int col) const { return colWidths.value(col, -1); }
    bool isColVisible(int col) const { return colWidth(col) != 0; }
    int visibleCols() const;
    int rowHeight(int row) const { return rowHeights.value(row, -1); }
    // The joined range of a cell, {col, col} when it stands alone.
    QPair<int, int> joinedRange(int row, int col) const;
};

}  // namespace arap::print
