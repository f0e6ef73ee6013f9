#pragma once
// The width a list's column needs for its texts when the list opens: a
// figure column (right-aligned) for its longest figure, any other column
// for its longest date, number or code (names and summaries may elide).
// The first rows (a screenful many times over) and the last (the totals)
// are read, so a long list opens as fast as a short one.
class QAbstractItemModel;
class QFontMetrics;

namespace arap {

inline constexpr int kColumnFitRows = 1000;

// Pixels the column's longest counted text takes with pad added; 0 when
// no text counts.
int NeededColumnWidth(const QAbstractItemModel& model, int col, int firstRow, bool figures, const QFontMetrics& fm,
                      int pad);

}  // namespace arap
