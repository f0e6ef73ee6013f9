/*
 * Turns amounts and numbers into text and back. Both FormatNum overloads split the value into
 * decimal digits and share one routine that rounds on those digits, so binary fractions cannot
 * disturb the result. rowAmountText works on the integer units directly. The readers return
 * nullopt for text they cannot take, and ToCapitalDigits builds a string of unit letters before
 * mapping it to figures.
 */
#include "platform/text/AmountText.h"

#include <QLocale>
#include <cmath>

namespace arap {

namespace {

// A non-negative decimal number as digit texts; the sign is kept apart.
struct Decimal {
    bool negative = false;
    QString whole;  // at least one digit
    QString frac;
};

Decimal fromDouble(double value)
{
    Decimal d;
    // signbit is also true for -0.0; format drops the sign again when every digit shown is zero.
    d.negative = std::signbit(value);
    // The shortest text that reads back as the same double: "1.005e+00".
    const QString e = QString::number(std::fabs(value), 'e', QLocale::FloatingPointShortest);
    const qsizetype ePos = e.indexOf(u'e');
    // With the point removed, the exponent alone says where it belongs: "1.005e+00" gives mantissa
    // "1005" and point 1, hence "1" and "005".
    const QString mantissa = e.left(ePos).remove(u'.');
    const int exponent = e.mid(ePos + 1).toInt();
    const int point = 1 + exponent;  // digits before the decimal point
    // Small values need zeros in front: 0.05 is "5e-02", point is -1, and the fraction becomes "0"
    // + "5".
    if (point <= 0) {
        d.whole = QStringLiteral("0");
        d.frac = QString(-point, u'0') + mantissa;
    } else if (point >= mantissa.size()) {
        // Large values need zeros behind: 1200 is "1.2e+03", so "12" is filled up to four digits.
        d.whole = mantissa + QString(point - mantissa.size(), u'0');
    } else {
        d.whole = mantissa.left(point);
        d.frac = mantissa.mid(point);
    }
    return d;
}

Decimal fromMoney(Money value)
{
    Decimal d;
    const int64_t u = value.units();
    d.negative = u < 0;
    // Negating in unsigned arithmetic also works for the lowest int64 value, which has no positive
    // counterpart.
    const unsigned long long a = d.negative ? 0ULL - static_cast<unsigned long long>(u) : static_cast<unsigned long long>(u);
    d.whole = QString::number(a / Money::kScale);
    // The remainder needs its leading zeros: 12.05 leaves 500, which must read "0500".
    d.frac = QString::number(a % Money::kScale).rightJustified(4, u'0');
    return d;
}

// Adds one to the last digit of a digit text.
QString increment(QString digits)
{
    // A 9 turns into 0 and carries to the left; "199" gives "200", and "99" grows to "100".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i) != u'9') {
            digits[i] = QChar(digits.at(i).unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}

QString format(Decimal d, int decimals, bool zeroPad)
{
    decimals = decimals < 0 ? 0 : (decimals > 255 ? 255 : decimals);
    if (d.frac.size() > decimals) {
        // The first dropped digit alone decides, which rounds half away from zero because the sign
        // is held apart.
        const bool up = d.frac.at(decimals) >= u'5';
        d.frac.truncate(decimals);
        if (up) {
            const QString all = increment(d.whole + d.frac);
            // The carry may lengthen the text, so the split is counted from the right: 9.99 to one
            // decimal turns "99" into "100", then "10" and "0".
            d.whole = all.left(all.size() - decimals);
            d.frac = all.right(decimals);
        }
    }
    qsizetype lead = 0;
    while (lead + 1 < d.whole.size() && d.whole.at(lead) == u'0') ++lead;
    d.whole = d.whole.mid(lead);
    if (zeroPad) {
        d.frac = d.frac.leftJustified(decimals, u'0');
    } else {
        while (!d.frac.isEmpty() && d.frac.endsWith(u'0')) d.frac.chop(1);
    }
    QString out = d.whole;
    if (!d.frac.isEmpty()) out += u'.' + d.frac;
    // Checked after rounding, so that -0.004 at two decimals gives no "-0".
    bool zero = d.whole == QLatin1String("0");
    for (QChar c : d.frac) zero = zero && c == u'0';
    if (d.negative && !zero) out.prepend(u'-');
    return out;
}

}  // namespace

QString FormatNum(double value, int decimals, bool zeroPad)
{
    // Infinity and NaN have no digits to split and give an empty text.
    if (!std::isfinite(value)) return QString();
    return format(fromDouble(value), decimals, zeroPad);
}

QString FormatNum(Money value, int decimals, bool zeroPad) { return format(fromMoney(value), decimals, zeroPad); }

QString rowAmountText(Money value)
{
    // Written in place: every amount of every row read comes here.
    const qint64 units = value.units();
    const bool negative = units < 0;
    const quint64 a = negative ? 0ULL - quint64(units) : quint64(units);
    quint64 fraction = a % quint64(Money::kScale);
    int decimals = 4;
    // Units 1250 (0.125) lose one zero and keep three decimals; units 125000 (12.50) stop at two
    // although a zero remains.
    while (decimals > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    char text[32];
    char* const end = text + sizeof text;
    char* p = end;
    // Digits are written backwards from the end of the buffer. The fixed count supplies leading
    // zeros, so a fraction of 5 at two decimals gives "05".
    for (int i = 0; i < decimals; ++i, fraction /= 10) *--p = char('0' + fraction % 10);
    *--p = '.';
    quint64 whole = a / quint64(Money::kScale);
    // The body runs at least once, so amounts below one still get their "0" before the point.
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (negative) *--p = '-';
    return QString::fromLatin1(p, end - p);
}

QString plainNumberText(QString text)
{
    text = text.trimmed();
    text.remove(u',');
    text.remove(QChar(0xFF0C));  // full-width comma
    return text;
}

std::optional<Money> readAmount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return Money();
    if (auto m = Money::parse(t)) return m;
    return Money::parse(t, QLocale::c());
}

namespace {

// A plain decimal ("-12", "3.5") of at most 15 digits, read as the digits'
// integer over a power of ten: both are exact doubles, so the quotient is
// the correctly rounded value toDouble gives, without its general parser.
std::optional<double> plainDecimal(const QString& t)
{
    static constexpr double kTens[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar* c = t.constData();
    const qsizetype n = t.size();
    qsizetype i = (n > 0 && c[0] == u'-') ? 1 : 0;
    const bool negative = i == 1;
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;  // none before the point
    for (; i < n; ++i) {
        const char16_t u = c[i].unicode();
        if (u >= u'0' && u <= u'9') {
            // Leading zeros count too. The limit keeps the integer exact as a double and the
            // decimals within kTens; longer text goes to the general parser.
            if (++count > 15) return std::nullopt;
            digits = digits * 10 + (u - u'0');
            if (decimals >= 0) ++decimals;
        } else if (u == u'.' && decimals < 0 && count > 0) {
            decimals = 0;
        } else {
            return std::nullopt;
        }
    }
    // No digits, or a point with nothing after it such as "5.", is left to the general parser, as
    // is ".5".
    if (count == 0 || decimals == 0) return std::nullopt;
    const double v = double(digits) / kTens[decimals < 0 ? 0 : decimals];
    return negative ? -v : v;
}

}  // namespace

std::optional<double> readNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    if (const std::optional<double> plain = plainDecimal(t)) return plain;
    bool ok = false;
    double v = t.toDouble(&ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

Money ConvertToNat(Money amount, bool multiply, double rate, int decimals)
{
    if (rate == 0.0) rate = 1.0;
    return multiply ? amount.multipliedBy(rate, decimals) : amount.dividedBy(rate, decimals);
}

QString ToCapitalDigits(Money amount)
{
    const int64_t cents = amount.rounded(2).units() / 100;
    // Tested after rounding, so 0.004 also gives an empty text.
    if (cents == 0) return QString();
    const bool negative = cents < 0;
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                          : static_cast<unsigned long long>(cents);
    const unsigned long long whole = a / 100;
    const int jiao = int(a / 10 % 10);
    const int fen = int(a % 10);

    // Built first with unit letters, then turned into figures letter by
    // letter: M 亿, W 万, S 仟, H 佰, T 拾, Y 圆, J 角, F 分, A 负.
    const auto four = [](unsigned long long n) {
        static const char units[] = {'S', 'H', 'T', 0};
        QString s;
        bool started = false;
        bool zero = false;
        for (int p = 0, div = 1000; p < 4; ++p, div /= 10) {
            const int digit = int(n / static_cast<unsigned long long>(div) % 10);
            if (digit == 0) {
                zero = started;
                continue;
            }
            if (zero) s += u'0';
            zero = false;
            started = true;
            s += QChar(u'0' + digit);
            if (units[p]) s += QLatin1Char(units[p]);
        }
        return s;
    };
    const auto eight = [&](unsigned long long n) {
        const unsigned long long high = n / 10000;
        const unsigned long long low = n % 10000;
        QString s;
        if (high > 0) s += four(high) + u'W';
        if (low > 0) {
            // four drops leading zeros, so the gap is marked here: 10005 gives "1W05".
            if (high > 0 && low < 1000) s += u'0';
            s += four(low);
        }
        return s;
    };

    QString letters;
    if (negative) letters += u'A';
    if (whole > 0) {
        const unsigned long long yi = whole / 100000000ULL;
        const unsigned long long rest = whole % 100000000ULL;
        if (yi > 0) letters += eight(yi) + u'M';
        if (rest > 0) {
            // The same gap one level up: a remainder below 10000000 lacks its leading digit.
            if (yi > 0 && rest < 10000000ULL) letters += u'0';
            letters += eight(rest);
        }
        letters += u'Y';
    }
    if (jiao > 0) letters += QChar(u'0' + jiao) + QStringLiteral("J");
    else if (fen > 0 && whole > 0) letters += u'0';
    if (fen > 0) letters += QChar(u'0' + fen) + QStringLiteral("F");

    static const QString figures = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // letterKeys and letterFigures are matched by position, so a change to one needs the same
    // change in the other.
    static const QString letterKeys = QStringLiteral("MWSHTYJFA");
    static const QString letterFigures = QStringLiteral("亿万仟佰拾圆角分负");
    QString out;
    for (QChar c : letters) {
        if (c.isDigit()) out += figures.at(c.digitValue());
        else out += letterFigures.at(letterKeys.indexOf(c));
    }
    if (!out.endsWith(u'分')) out += u'整';
    return out;
}

}  // namespace arap
