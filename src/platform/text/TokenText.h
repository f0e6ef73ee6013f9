#pragma once
// A text that reads as one token: a date, a document or voucher number, a
// code or a figure ("2026-12-02", "00000002", "记-0001", "C001"): no blank,
// at most 24 characters, mostly Latin digits, letters and marks, a digit
// among them. Cut short or broken over lines such a text reads as another
// ("2026-1…", "2026-12-0" / "2"), so grids and printed tables give it the
// room it needs; names and summaries may elide or wrap.
#include <QString>

namespace arap {

inline bool ReadsAsOneToken(QStringView text)
{
    if (text.isEmpty() || text.size() > 24) return false;
    int latin = 0;
    bool digit = false;
    for (const QChar ch : text) {
        if (ch.isSpace()) return false;
        if (ch.unicode() <= 0x7e) ++latin;
        digit = digit || (ch >= u'0' && ch <= u'9');
    }
    return digit && 2 * latin > text.size();
}

}  // namespace arap
