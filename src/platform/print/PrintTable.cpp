/*
 * Answers size and join questions about a grid whose rows may differ in length.
 */
#include "platform/print/PrintTable.h"

namespace arap::print {

int PrintTable::cols() const
{
    int n = int(colWidths.size());
    for (const QStringList& r : cells) n = qMax(n, int(r.size()));
    return n;
}

int PrintTable::visibleCols() const
{
    int n = 0;
    for (int c = 0; c < cols(); ++c)
        if (isColVisible(c)) ++n;
    return n;
}

QPair<int, int> PrintTable::joinedRange(int row, int col) const
{
    // Both ends of a join are inclusive; where joins overlap, the first listed wins.
    for (const Join& j : joins)
        if (j.row == row && col >= j.first && col <= j.last) return {j.first, j.last};
    return {col, col};
}

}  // namespace arap::print
