#pragma once
// Texts measured and cut in bytes of the double-byte code page that column
// sizes and print templates are counted in: a character up to U+007F is one
// byte, every other character two. Positions are 1-based, as the callers
// count them. A cut never splits a character: a character that would lie
// only half inside the asked bytes is left out.
#include <QString>

namespace arap {

// Bytes of one character (code point).
int ByteWidth(char32_t codePoint);

// Length in bytes of the system code page.
int AnsiLen(const QString& text);
int LenByte(const QString& text);
// The leading part at most n bytes long.
QString LeftByte(const QString& text, int n);
// The trailing part at most n bytes long.
QString RightByte(const QString& text, int n);
// The part from byte `start` (below 1 counts as 1), `length` bytes long;
// a negative length runs to the end.
QString MidByte(const QString& text, int start, int length = -1);
// The byte position of `sought` in `text`, searching from the character
// that begins at or after byte `start`; 0 when absent. An empty `sought`
// gives `start` while it lies inside the text.
int InStrByte(int start, const QString& text, const QString& sought);

// The text before its first blank, leading blanks dropped.
QString GetCodePart(const QString& text);
// The code of a "code  name" entry of a combo or list; "" for an empty one.
QString GetItemCode(const QString& text);
// The sum of the positions found while searching the separator repeatedly
// from just after the previous find: for a one-character separator the
// position of its last occurrence; 0 when absent or the separator is empty.
int SumPos(const QString& text, const QString& separator);
// How many single-digit byte lengths of `lengths`, added from the first,
// reach exactly the byte length of `text`; 0 when the sum never equals it.
int SplitPosByLengths(const QString& lengths, const QString& text);

}  // namespace arap
