/*
 * Measures, cuts and searches text by byte position, counting ASCII characters as one byte and all
 * others as two, whatever their UTF-16 length. The walks advance by the unit count codePointAt
 * reports, so a surrogate pair is never split. The Left, Right and Mid cuts only work out a
 * 1-based byte range and leave the cutting to bytesBetween.
 */
#include "platform/text/ByteText.h"

#include <QList>
#include <climits>

namespace arap {

namespace {

// One character of a text: where it sits in the UTF-16 text and in bytes.
struct CharSpan {
    qsizetype index;
    qsizetype units;  // UTF-16 code units: 2 for a surrogate pair
    int byteStart;    // 1-based
    int width;
};

// The code point at i and how many UTF-16 units it takes.
char32_t codePointAt(const QString& text, qsizetype i, qsizetype& units)
{
    const char32_t cp = text.at(i).unicode();
    if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
    }
    // A surrogate without its partner is taken as one character, so the walk still moves on.
    units = 1;
    return cp;
}

QList<CharSpan> charSpans(const QString& text)
{
    QList<CharSpan> out;
    out.reserve(text.size());
    int byte = 1;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const int w = ByteWidth(codePointAt(text, i, units));
        out.append({i, units, byte, w});
        byte += w;
    }
    return out;
}

// The characters lying wholly inside bytes [first, last]: one run of the
// text, cut out at once (voucher making cuts every line's document number).
QString bytesBetween(const QString& text, int first, int last)
{
    qsizetype from = -1;
    qsizetype to = text.size();
    int byte = 1;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) {
        const int w = ByteWidth(codePointAt(text, i, units));
        // A character cut by either edge is left out. In "a中b" the middle one takes bytes 2 to 3:
        // bytes 1 to 2 give "a", and bytes 3 to 4 give "b".
        if (byte >= first) {
            if (byte + w - 1 > last) {
                to = i;
                break;
            }
            if (from < 0) from = i;
        }
        byte += w;
    }
    return from < 0 ? QString() : text.mid(from, to - from);
}

// Trims blanks only, as the entries are built with blanks.
QString trimBlanks(const QString& text)
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && text.at(b) == u' ') ++b;
    while (e > b && text.at(e - 1) == u' ') --e;
    return text.mid(b, e - b);
}

}  // namespace

int ByteWidth(char32_t codePoint) { return codePoint <= 0x7F ? 1 : 2; }

int LenByte(const QString& text)
{
    int n = 0;
    for (qsizetype i = 0, units = 1; i < text.size(); i += units) n += ByteWidth(codePointAt(text, i, units));
    return n;
}

int AnsiLen(const QString& text) { return LenByte(text); }

QString LeftByte(const QString& text, int n)
{
    if (n <= 0) return QString();
    return bytesBetween(text, 1, n);
}

QString RightByte(const QString& text, int n)
{
    if (n <= 0) return QString();
    const int total = LenByte(text);
    // When n exceeds the total, the range starts below 1 and the whole text comes back.
    return bytesBetween(text, total - n + 1, total);
}

QString MidByte(const QString& text, int start, int length)
{
    if (start < 1) start = 1;
    if (length == 0) return QString();
    // A negative length means up to the end. Comparing with INT_MAX - start first keeps the sum
    // from overflowing.
    const int last = length < 0 || length > INT_MAX - start ? INT_MAX : start + length - 1;
    return bytesBetween(text, start, last);
}

int InStrByte(int start, const QString& text, const QString& sought)
{
    if (start < 1) start = 1;
    if (text.isEmpty()) return 0;
    const QList<CharSpan> ps = charSpans(text);
    const int total = ps.last().byteStart + ps.last().width - 1;
    if (start > total) return 0;
    if (sought.isEmpty()) return start;
    for (const CharSpan& p : ps) {
        // A start on the second byte of a character moves to the next one: in "中a", start 2 begins
        // the search at "a".
        if (p.byteStart < start) continue;
        const qsizetype at = text.indexOf(sought, p.index);
        if (at < 0) return 0;
        // indexOf counts UTF-16 units, so the hit is translated back to a byte position: "a" in
        // "中a" is at index 1 but byte 3.
        for (const CharSpan& q : ps)
            if (q.index == at) return q.byteStart;
        return 0;  // a match inside a surrogate pair is no match
    }
    return 0;
}

QString GetCodePart(const QString& text)
{
    qsizetype b = 0;
    while (b < text.size() && text.at(b) == u' ') ++b;
    const qsizetype blank = text.indexOf(u' ', b);
    return blank < 0 ? text.mid(b) : text.mid(b, blank - b);
}

QString GetItemCode(const QString& text)
{
    // The appended blank ends a code that has no name after it. Blank text leaves only that blank,
    // which the search from index 1 misses, so the result is empty.
    const QString t = trimBlanks(text) + u' ';
    const qsizetype blank = t.indexOf(u' ', 1);
    if (blank < 0) return QString();
    return trimBlanks(t.left(blank));
}

int SumPos(const QString& text, const QString& separator)
{
    if (separator.isEmpty()) return 0;
    int total = 0;
    QString rest = text;
    for (;;) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) break;
        // Each position is counted within the rest, so the sum is the 1-based place of the last
        // separator: "a-b-c" gives 2 + 2 = 4. It counts UTF-16 units, not bytes.
        total += int(at) + 1;
        rest = rest.mid(at + 1);
    }
    return total;
}

int SplitPosByLengths(const QString& lengths, const QString& text)
{
    // Each digit of lengths is the byte length of one level. With "322" and a five-byte text, 3 +
    // 2 matches at the second digit and gives 2; a length that ends between levels gives 0.
    const int target = LenByte(text);
    int sum = 0;
    for (qsizetype i = 0; i < lengths.size(); ++i) {
        // Anything but an ASCII digit adds nothing to the sum but still counts as a position.
        const int d = lengths.at(i).unicode() < 128 ? lengths.at(i).digitValue() : -1;
        sum += d < 0 ? 0 : d;
        if (sum == target) return int(i) + 1;
        if (sum > target) break;
    }
    return 0;
}

}  // namespace arap
