#pragma once
#include <QString>

namespace arap {

// The computer name, at most 128 bytes (a character above U+007F counts
// two, as the locks' machine column expects).
QString GetMachineName();
// The same cut of any name (the work of GetMachineName).
QString CutMachineName(const QString& name);

}  // namespace arap
