#pragma once
// What the reconciliation windows share in public: the totals, the back
// colours and the layout of a grid as the public service gives it.
#include "platform/db/Money.h"

#include <cstdint>

namespace arap {

class LedgerSheet;
struct DzGridLayout;

// The reconciliation totals: for each group a quantity, a foreign and a
// local amount, in the order BA, DA, CA, qc, jf, df, EA, qm.
struct DzTotals {
    double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    Money f[8];
    Money l[8];
    enum { BA, DA, CA, qc, jf, df, EA, qm };
};
void ClearDzTotals(DzTotals& t);

// The back colours of the grids (0xRRGGBB).
inline constexpr std::uint32_t kDzBalanced = 0xFFFFFF;    // 16777215
inline constexpr std::uint32_t kDzUnbalanced = 0xEEEED6;  // 14085870
inline constexpr std::uint32_t kDzRunBreak = 0x73EDB6;    // RGB 115, 237, 182

// Lays a grid out as the public service's layout says: columns, the two
// header rows with their joins, widths and alignments; no data rows.
void ApplyDzLayout(LedgerSheet& sheet, const DzGridLayout& layout);

}  // namespace arap
