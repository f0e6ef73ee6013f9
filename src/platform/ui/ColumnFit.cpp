/*
 * Estimates a column's width by measuring only texts at least as long as the longest so far.
 */
#include "platform/ui/ColumnFit.h"

#include "platform/text/TokenText.h"

#include <QAbstractItemModel>
#include <QFontMetrics>

namespace arap {

int NeededColumnWidth(const QAbstractItemModel& model, int col, int firstRow, bool figures, const QFontMetrics& fm,
                      int pad)
{
    const int rows = model.rowCount();
    qsizetype longest = 0;
    int needs = 0;
    // With 5000 rows and firstRow 0 it reads rows 0 to 999, then jumps to 4999 and ends.
    for (int r = firstRow; r < rows; r = r + 1 < firstRow + kColumnFitRows ? r + 1 : qMax(r + 1, rows - 1)) {
        const QString text = model.index(r, col).data().toString();
        if (text.size() < longest || (!figures && !ReadsAsOneToken(text))) continue;
        longest = text.size();
        needs = qMax(needs, fm.horizontalAdvance(text) + pad);
    }
    return needs;
}

}  // namespace arap
