/*
 * Reads PDF files back by running the poppler command-line tools and parsing their standard
 * output. Page count and title are picked out of the pdfinfo listing by regular expression, while
 * page text from pdftotext goes through a folding step that swaps radical code points for unified
 * ideographs. A tool that fails yields an empty string, which each reader turns into its own
 * result for nothing found.
 */
#include "support/PdfTools.h"

#include <QFont>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>

namespace arap::test {

namespace {

// Gives an empty string when the program does not finish within 60 seconds or exits with a nonzero
// code, so callers cannot tell a failure from empty output.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Built from the fonts on the first call and kept, since it looks up 20,992 ideographs per family.
// A family that gives no valid raw font is skipped; with none, the map stays empty and folding
// changes nothing.
const QHash<char32_t, char32_t>& radicalMap()
{
    static const QHash<char32_t, char32_t> map = [] {
        QHash<char32_t, char32_t> m;
        for (const char* family : {"Noto Serif CJK SC", "Noto Sans CJK SC"}) {
            QFont f;
            f.setFamily(QString::fromLatin1(family));
            f.setPixelSize(32);
            const QRawFont raw = QRawFont::fromFont(f);
            if (!raw.isValid()) continue;
            QHash<quint32, char32_t> byGlyph;
            for (char32_t c = 0x4E00; c <= 0x9FFF; ++c) {
                const QString s = QString::fromUcs4(&c, 1);
                const QList<quint32> g = raw.glyphIndexesForString(s);
                // Glyph 0 means the font lacks the character. When two ideographs share a glyph,
                // the lower code point keeps it.
                if (!g.isEmpty() && g.first() != 0 && !byGlyph.contains(g.first())) byGlyph.insert(g.first(), c);
            }
            for (char32_t c = 0x2E80; c <= 0x2FDF; ++c) {
                // A mapping found through the first family wins over the second.
                if (m.contains(c)) continue;
                const QString s = QString::fromUcs4(&c, 1);
                const QList<quint32> g = raw.glyphIndexesForString(s);
                if (!g.isEmpty() && byGlyph.contains(g.first())) m.insert(c, byGlyph.value(g.first()));
            }
        }
        return m;
    }();
    return map;
}

}  // namespace

int pdfPageCount(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto m = pages.match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfTitle(const QString& path)
{
    const QString info = run(QStringLiteral("pdfinfo"), {path});
    static const QRegularExpression title(QStringLiteral("^Title:\\s+(.*)$"), QRegularExpression::MultilineOption);
    const auto m = title.match(info);
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

QString foldCjk(const QString& text)
{
    QString out;
    // Goes by whole code points, so characters stored as surrogate pairs stay intact.
    for (char32_t c : text.toUcs4()) {
        const char32_t mapped = radicalMap().value(c, c);
        out += QString::fromUcs4(&mapped, 1);
    }
    return out;
}

QString pdfText(const QString& path, int first, int last)
{
    QStringList args;
    if (first > 0) args << QStringLiteral("-f") << QString::number(first);
    if (last > 0) args << QStringLiteral("-l") << QString::number(last);
    // The dash sends the text to standard output, where run reads it.
    args << path << QStringLiteral("-");
    return foldCjk(run(QStringLiteral("pdftotext"), args));
}

}  // namespace arap::test
