#pragma once
// Units, fonts, paper codes and alignment words shared by the grid print
// control, the report printer and card printing.
//
// Layout happens in layout units (LU) of a hundredth of a millimetre, the
// same on every device; the formats speak tenths of a millimetre.
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace arap::print {

inline constexpr double kLuPerMm = 100.0;
inline constexpr double kLuPerInch = 2540.0;
inline double tenthMmToLu(double tenths) { return tenths * 10.0; }
inline double twipsToLu(double twips) { return twips * kLuPerInch / 1440.0; }
inline double pointsToLu(double points) { return points * kLuPerInch / 72.0; }

enum class HAlign { Left, Center, Right };

// 左, 中 and 右 (also left/center/right); anything else gives the fallback.
HAlign alignFromWord(const QString& word, HAlign fallback = HAlign::Left);
QString wordFromAlign(HAlign align);
Qt::Alignment qtAlign(HAlign align);

struct FontSpec {
    QString family = QStringLiteral("宋体");
    double points = 10.5;
    bool bold = false;
    bool underline = false;
};

// A font size in points from its text: a number ("10.5") or a Chinese size
// name ("小五号", "五号", "小四"); the fallback for anything else.
double fontSizeFromText(const QString& text, double fallback);
// The families to try for a family name of the formats. The Chinese
// families of the suite's documents map to the installed CJK faces, behind a
// Latin face so digits and letters keep their own glyphs.
QStringList fontFamiliesFor(const QString& family);
// The font of a font description sized in layout units (pixel size = LU).
QFont layoutFont(const FontSpec& spec);
// Line metrics of a font description over all of its families, in LU: a line holding
// both Latin and Chinese text has the same baseline and height as either.
struct LineMetrics {
    double ascent = 0;
    double descent = 0;
    double height() const { return ascent + descent; }
};
LineMetrics lineMetrics(const FontSpec& spec);
// Height of one line of the font in LU.
double lineHeight(const FontSpec& spec);

// Paper codes of the formats and templates: 1 Letter, 5 Legal, 8 A3, 9 A4,
// 11 A5, 12 B4, 13 B5; 256 is a user size (given in tenths of a mm).
QPageSize pageSizeForCode(int code, const QSizeF& customTenthMm = QSizeF());
// The code of a page size; 256 when it is none of the coded sizes.
int codeForPageSize(const QPageSize& size);
// Portrait width and height of the size in tenths of a millimetre.
QSize tenthMmSize(const QPageSize& size);

}  // namespace arap::print
