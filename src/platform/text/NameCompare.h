#pragma once
// Field and column names compared without regard to case, as
// compare(b, Qt::CaseInsensitive) == 0 does. Kept inline: the row layers
// compare names in their innermost loops. Names mostly differ in length
// (case folds one code unit to one) and are ASCII, whose letters fold by
// one bit; other names take the full Unicode comparison.
#include <QString>

namespace arap {

inline bool SameNameNoCase(const QString& a, const QString& b)
{
    const qsizetype n = a.size();
    if (n != b.size()) return false;
    const QChar* x = a.constData();
    const QChar* y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t cx = x[i].unicode();
        const char16_t cy = y[i].unicode();
        if (cx == cy) continue;
        if (cx >= 0x80 || cy >= 0x80) return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t lx = (cx >= u'A' && cx <= u'Z') ? char16_t(cx | 0x20) : cx;
        const char16_t ly = (cy >= u'A' && cy <= u'Z') ? char16_t(cy | 0x20) : cy;
        if (lx != ly) return false;
    }
    return true;
}

}  // namespace arap
