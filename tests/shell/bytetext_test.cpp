/*
 * Checks text functions that measure, cut and search in bytes, where a character up to U+007F
 * counts as one byte and a wider one as two. Most tests are tables of named rows run in a loop;
 * SCOPED_TRACE puts the row name into a failure, and EXPECT lets the later rows still run. Byte
 * positions start at 1, and 0 means not found. SumPos is the exception to byte counting: its
 * answers are character positions.
 */
#include "shell/ByteText.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Two Chinese characters and two Latin letters: six bytes.
const QString kMixed = QStringLiteral("应收AB");

TEST(ByteText, LengthsCountWideCharactersTwice)
{
    // The expected value is a byte count, which differs from QString::size() as soon as a wide
    // character appears: kMixed has size 4 but counts 2+2+1+1 = 6.
    struct Case { const char* name; QString text; int bytes; };
    // The rows at U+007F and U+0080 fix the exact border between one byte and two. The last row
    // has three UTF-16 units, but the surrogate pair counts once as a wide character, so the sum
    // is 2+1 = 3.
    const Case cases[] = {
        {"empty", QString(), 0},
        {"latin", QStringLiteral("abc"), 3},
        {"two chinese then two latin", kMixed, 6},
        {"u+007f is one byte", QString(QChar(0x7F)), 1},
        {"u+0080 is two bytes", QString(QChar(0x80)), 2},
        {"full-width blank", QStringLiteral("a\u3000b"), 4},
        {"surrogate pair is one character", QString::fromUcs4(U"\U00020000x"), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LenByte(c.text), c.bytes);
        // Both length functions must agree on every row, so a change to one has to be made in the
        // other.
        EXPECT_EQ(AnsiLen(c.text), c.bytes);
    }
}

TEST(ByteText, CutsNeverSplitACharacter)
{
    // The cuts run while the table is being built, so the loop only compares finished results.
    // Where the wanted text is QString(), an empty result passes as well as a null one, because Qt
    // compares the two as equal.
    struct Case { const char* name; QString got; QString want; };
    const QString text = QStringLiteral("A应收B");  // bytes: A=1, 应=2-3, 收=4-5, B=6
    // A character is kept only if both its bytes lie within the cut. RightByte(text, 4) covers
    // bytes 3 to 6; byte 3 is the second half of 应, so it is dropped and three bytes remain.
    // MidByte(text, 3, 3) covers bytes 3 to 5 and likewise gives just 收. A start of 0 is raised to
    // 1 before the length is applied, which is why MidByte(text, 0, 1) still yields A.
    const Case cases[] = {
        {"left whole characters", LeftByte(text, 3), QStringLiteral("A应")},
        {"left stops before a half character", LeftByte(text, 2), QStringLiteral("A")},
        {"left beyond the end", LeftByte(text, 99), text},
        {"left of zero bytes", LeftByte(text, 0), QString()},
        {"left of negative bytes", LeftByte(text, -1), QString()},
        {"right whole characters", RightByte(text, 3), QStringLiteral("收B")},
        {"right drops a half character", RightByte(text, 4), QStringLiteral("收B")},
        {"right beyond the start", RightByte(text, 99), text},
        {"right of zero bytes", RightByte(text, 0), QString()},
        {"mid from a first byte", MidByte(text, 2, 4), QStringLiteral("应收")},
        {"mid from a second byte skips the half", MidByte(text, 3, 3), QStringLiteral("收")},
        {"mid without length runs to the end", MidByte(text, 4), QStringLiteral("收B")},
        {"mid with length -1 runs to the end", MidByte(text, 2, -1), QStringLiteral("应收B")},
        {"mid below byte 1 starts at 1", MidByte(text, 0, 1), QStringLiteral("A")},
        {"mid of zero length", MidByte(text, 2, 0), QString()},
        {"mid after the end", MidByte(text, 7, 2), QString()},
        {"pair kept whole", LeftByte(QString::fromUcs4(U"\U00020000x"), 2), QString::fromUcs4(U"\U00020000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(ByteText, InStrByteGivesBytePositions)
{
    struct Case { const char* name; int start; QString text; QString sought; int want; };
    const QString text = QStringLiteral("应收AB收");  // 应 1, 收 3, A 5, B 6, 收 7
    // The text is 8 bytes long. Start 4 is the second byte of the first 收, so the search goes on
    // at byte 5 and finds the one at 7. Start 2 lies inside 应, so that character is already passed
    // and the answer is 0. An empty sought text answers with the start itself, but 9 is beyond the
    // end and gives 0.
    const Case cases[] = {
        {"latin after wide characters", 1, text, QStringLiteral("A"), 5},
        {"wide character", 1, text, QStringLiteral("收"), 3},
        {"from inside the first find", 4, text, QStringLiteral("收"), 7},
        {"start on a second byte moves on", 2, text, QStringLiteral("应"), 0},
        {"absent", 1, text, QStringLiteral("C"), 0},
        {"empty sought gives the start", 3, text, QString(), 3},
        {"empty sought past the end", 9, text, QString(), 0},
        {"empty text", 1, QString(), QStringLiteral("A"), 0},
        {"start past the end", 20, text, QStringLiteral("A"), 0},
        {"start below 1 counts as 1", 0, text, QStringLiteral("应"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InStrByte(c.start, c.text, c.sought), c.want);
    }
}

TEST(ByteText, CodeParts)
{
    struct Case { const char* name; QString got; QString want; };
    // Leading blanks are skipped first and the text is then cut at the next blank, so "  01  人民币
    // " gives 01. Text without a blank is a code as a whole, and blanks alone give an empty code.
    const Case cases[] = {
        {"code of a code-name entry", GetItemCode(QStringLiteral("1122 应收账款")), QStringLiteral("1122")},
        {"two blanks between code and name", GetItemCode(QStringLiteral("112201  应收账款")), QStringLiteral("112201")},
        {"entry with surrounding blanks", GetItemCode(QStringLiteral("  01  人民币  ")), QStringLiteral("01")},
        {"single letter", GetItemCode(QStringLiteral("A")), QStringLiteral("A")},
        {"empty entry", GetItemCode(QString()), QString()},
        {"blank entry", GetItemCode(QStringLiteral("   ")), QString()},
        {"code part drops leading blanks", GetCodePart(QStringLiteral("   1001 现金")), QStringLiteral("1001")},
        {"code part without a blank", GetCodePart(QStringLiteral("1001")), QStringLiteral("1001")},
        {"code part of blanks", GetCodePart(QStringLiteral("  ")), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(ByteText, SumPosIsThePositionOfTheLastSeparator)
{
    struct Case { const char* name; QString text; QString sep; int want; };
    // The blank row shows that characters are counted: four digits, a blank, two Chinese
    // characters, then the blank at 8, where a byte count would give 10. A separator at the very
    // end counts too, hence 9 for the commas.
    const Case cases[] = {
        {"dashes", QStringLiteral("a-b-c"), QStringLiteral("-"), 4},
        {"commas", QStringLiteral("01,02,03,"), QStringLiteral(","), 9},
        {"blank", QStringLiteral("1122 应收 账款"), QStringLiteral(" "), 8},
        {"one occurrence", QStringLiteral("ab-c"), QStringLiteral("-"), 3},
        {"absent", QStringLiteral("abc"), QStringLiteral("-"), 0},
        {"empty text", QString(), QStringLiteral("-"), 0},
        {"empty separator never loops", QStringLiteral("abc"), QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SumPos(c.text, c.sep), c.want);
    }
}

TEST(ByteText, SplitPosByLengthsCountsDigitsToTheByteLength)
{
    struct Case { const char* name; QString lengths; QString text; int want; };
    // Each digit is a segment length, and the answer is the number of digits whose sum equals the
    // byte length of the text. For the six bytes of kMixed, "2221" sums 2, 4, 6 and stops at 3,
    // while "25" jumps from 2 to 7 and gives 0. "231" meets the five bytes of 应收A at 2+3, so the
    // answer is 2.
    const Case cases[] = {
        {"reached after three digits", QStringLiteral("2221"), kMixed, 3},
        {"first digit", QStringLiteral("6"), kMixed, 1},
        {"passes the length without meeting it", QStringLiteral("25"), kMixed, 0},
        {"wide text counted in bytes", QStringLiteral("231"), QStringLiteral("应收A"), 2},
        {"never reached", QStringLiteral("11"), kMixed, 0},
        {"empty lengths", QString(), kMixed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SplitPosByLengths(c.lengths, c.text), c.want);
    }
}

}  // namespace
