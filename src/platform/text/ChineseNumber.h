#pragma once
#include <QString>

namespace arap {

// 1 to 10 as the Chinese numerals "一" to "十"; any other value as its
// decimal digits (level captions such as "第一级").
QString NumToChinese(int value);

}  // namespace arap
