#pragma once
// Pictures the grids draw beside a cell.
#include <QIcon>

namespace arap {

// The "…" of a reference button.
QIcon referenceIcon();

}  // namespace arap
