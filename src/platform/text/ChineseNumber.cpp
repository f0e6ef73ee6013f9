/*
 * Looks 1 to 10 up in a table of numerals and prints other values in decimal.
 */
#include "platform/text/ChineseNumber.h"

namespace arap {

QString NumToChinese(int value)
{
    static const char16_t digits[] = u"一二三四五六七八九十";
    if (value >= 1 && value <= 10) return QString(QChar(digits[value - 1]));
    return QString::number(value);
}

}  // namespace arap
