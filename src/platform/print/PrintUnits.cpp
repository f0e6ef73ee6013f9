/*
 * Turns the words, font sizes and paper codes of the formats into Qt types, and back where a
 * format has to be written. Fonts get a pixel size counted in layout units, so text is measured
 * the same way whatever device the page is later scaled to. lineMetrics builds on layoutFont,
 * which takes its families from fontFamiliesFor, and keeps its results for later calls. Words,
 * sizes and codes that are not known give a fallback instead of an error.
 */
#include "platform/print/PrintUnits.h"

#include <QFontMetricsF>
#include <QHash>
#include <cmath>

namespace arap::print {

HAlign alignFromWord(const QString& word, HAlign fallback)
{
    const QString w = word.trimmed().toLower();
    if (w == QStringLiteral("左") || w == QLatin1String("left")) return HAlign::Left;
    if (w == QStringLiteral("中") || w == QLatin1String("center") || w == QLatin1String("centre")) return HAlign::Center;
    if (w == QStringLiteral("右") || w == QLatin1String("right")) return HAlign::Right;
    return fallback;
}

QString wordFromAlign(HAlign align)
{
    switch (align) {
    case HAlign::Left: return QStringLiteral("左");
    case HAlign::Right: return QStringLiteral("右");
    case HAlign::Center: break;
    }
    return QStringLiteral("中");
}

Qt::Alignment qtAlign(HAlign align)
{
    switch (align) {
    case HAlign::Left: return Qt::AlignLeft;
    case HAlign::Right: return Qt::AlignRight;
    case HAlign::Center: break;
    }
    return Qt::AlignHCenter;
}

double fontSizeFromText(const QString& text, double fallback)
{
    static const QHash<QString, double> named = {
        {QStringLiteral("初"), 42},   {QStringLiteral("小初"), 36}, {QStringLiteral("一"), 26},   {QStringLiteral("小一"), 24},
        {QStringLiteral("二"), 22},   {QStringLiteral("小二"), 18}, {QStringLiteral("三"), 16},   {QStringLiteral("小三"), 15},
        {QStringLiteral("四"), 14},   {QStringLiteral("小四"), 12}, {QStringLiteral("五"), 10.5}, {QStringLiteral("小五"), 9},
        {QStringLiteral("六"), 7.5},  {QStringLiteral("小六"), 6.5}, {QStringLiteral("七"), 5.5},  {QStringLiteral("八"), 5},
    };
    QString t = text.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A number that is zero or negative gives the fallback and is not looked up as a name.
    if (ok) return v > 0 ? v : fallback;
    // "小五号" loses its last character and is found as "小五", 9 points; "五" is found as it stands,
    // 10.5 points.
    if (t.endsWith(QStringLiteral("号"))) t.chop(1);
    return named.value(t, fallback);
}

QStringList fontFamiliesFor(const QString& family)
{
    const QString f = family.trimmed();
    const QString lower = f.toLower();
    // The CJK face first: it has digits and Latin letters too, so a line of
    // Chinese and numbers is set in one face on one baseline. The Latin
    // face only fills what the CJK face lacks.
    const QStringList serif = {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("DejaVu Serif")};
    const QStringList sans = {QStringLiteral("Noto Sans CJK SC"), QStringLiteral("DejaVu Sans")};
    if (f.contains(QStringLiteral("宋")) || f.contains(QStringLiteral("楷")) || lower.contains(QLatin1String("simsun"))
        || lower.contains(QLatin1String("kai")) || lower.contains(QLatin1String("fangsong")) || lower.contains(QLatin1String("song")))
        return serif;
    if (f.contains(QStringLiteral("黑")) || f.contains(QStringLiteral("雅黑")) || lower.contains(QLatin1String("simhei"))
        || lower.contains(QLatin1String("yahei")))
        return sans;
    if (f.isEmpty()) return serif;
    // An unmapped family is tried first under its own name, with the sans faces behind it for
    // characters it lacks.
    return QStringList{f} + sans;
}

QFont layoutFont(const FontSpec& spec)
{
    QFont font;
    font.setFamilies(fontFamiliesFor(spec.family));
    // A point is 2540/72, about 35.28 LU, so 10.5 points become 370.4 and are set as 370 pixels.
    // The floor of 1 is there because Qt does not accept a pixel size of zero.
    font.setPixelSize(qMax(1, int(std::lround(pointsToLu(spec.points)))));
    font.setBold(spec.bold);
    font.setUnderline(spec.underline);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Printed text needs no shaping (Chinese, Latin, digits); shaped runs of
    // Latin letters and digits in the CJK face lose their digits when the
    // text is read back from a PDF (search, copy).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

LineMetrics lineMetrics(const FontSpec& spec)
{
    // The cache is a plain static without a lock, so callers must stay on one thread.
    static QHash<QString, LineMetrics> cache;
    const QFont base = layoutFont(spec);
    const QString key = base.toString();
    const auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    LineMetrics m;
    // Each family is measured alone, and the largest ascent and the largest descent are kept, even
    // from different families. Measuring the combined font would give the metrics of its first
    // family only.
    for (const QString& family : base.families()) {
        QFont f = base;
        f.setFamilies({family});
        const QFontMetricsF fm(f);
        m.ascent = qMax(m.ascent, fm.ascent());
        m.descent = qMax(m.descent, fm.descent());
    }
    cache.insert(key, m);
    return m;
}

double lineHeight(const FontSpec& spec) { return lineMetrics(spec).height(); }

namespace {

struct CodedSize {
    int code;
    QPageSize::PageSizeId id;
};

const CodedSize kCodedSizes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},     {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::JisB4}, {13, QPageSize::JisB5},
};

}  // namespace

QPageSize pageSizeForCode(int code, const QSizeF& customTenthMm)
{
    // A listed code wins over a custom size passed along with it. Other codes, 256 among them, use
    // the custom size when both sides are positive, and A4 otherwise.
    for (const CodedSize& c : kCodedSizes)
        if (c.code == code) return QPageSize(c.id);
    // A custom 2000 by 1500 becomes 200 by 150 mm. ExactMatch lets Qt treat it as a standard size
    // only when the measures are equal, not merely close.
    if (customTenthMm.width() > 0 && customTenthMm.height() > 0)
        return QPageSize(customTenthMm / 10.0, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageSize(QPageSize::A4);
}

int codeForPageSize(const QPageSize& size)
{
    for (const CodedSize& c : kCodedSizes)
        if (size.id() == c.id) return c.code;
    return 256;
}

QSize tenthMmSize(const QPageSize& size)
{
    const QSizeF mm = size.size(QPageSize::Millimeter);
    // Rounding instead of truncating keeps 215.9 mm at 2159 even if the product lands just below
    // it.
    return QSize(int(std::lround(mm.width() * 10)), int(std::lround(mm.height() * 10)));
}

}  // namespace arap::print
