/*
 * Clears reconciliation totals by assigning a default value and puts a layout's head texts, joins,
 * widths and alignments onto a sheet.
 */
#include "reports/windows/ReconciliationGrid.h"

#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"

namespace arap {

void ClearDzTotals(DzTotals& t) { t = DzTotals(); }

void ApplyDzLayout(LedgerSheet& s, const DzGridLayout& l)
{
    s.setCols(l.cols);
    s.reset(2, 2, l.fixedCols);
    for (const DzGridLayout::Head& h : l.heads) {
        for (int r = h.row1; r <= h.row2; ++r)
            for (int c = h.col1; c <= h.col2; ++c) s.setText(r, c, h.text);
        // A block of one cell needs no join; larger blocks already carry the text in every cell.
        if (h.row1 != h.row2 || h.col1 != h.col2) s.joinCells(h.row1, h.col1, h.row2, h.col2, true);
    }
    for (int c = 0; c < l.cols; ++c) s.setColumnLayout(c, l.widths.value(c), l.aligns.value(c));
}

}  // namespace arap
