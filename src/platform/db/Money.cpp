/*
 * Does the arithmetic of amounts on integers that count 1/10000 units. Sums, products and
 * quotients are worked out in 128 bits, divisions round in divRound, and results return to 64 bits
 * through checked, which throws when a value does not fit. Rates come in as doubles and are turned
 * into integer fractions before they meet an amount. Plain parse answers nullopt for text it
 * cannot read, while fromVariant throws.
 */
#include "platform/db/Money.h"

#include "platform/db/Error.h"

#include <cmath>
#include <limits>

namespace arap {

namespace {

// __int128 is an extension of GCC and Clang; __extension__ keeps pedantic warnings quiet about it.
__extension__ typedef __int128 i128;

constexpr int kMoneyError = 50101;

[[noreturn]] void overflow(const char* what)
{
    throw Error(kMoneyError, QStringLiteral("Money"), QStringLiteral("金额超出范围 (%1)").arg(QLatin1String(what)));
}

int64_t checked(i128 v, const char* what)
{
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min())
        overflow(what);
    return static_cast<int64_t>(v);
}

// Integer division rounding half away from zero; d > 0.
i128 divRound(i128 n, i128 d)
{
    // The division cuts toward zero: -25 / 10 gives -2 with remainder -5, and as 2 * 5 reaches 10
    // the result moves on to -3. The direction comes from n because q can be 0 and has no sign
    // then: -6 / 10 gives -1.
    i128 q = n / d;
    i128 r = n % d;
    if (r < 0) r = -r;
    if (2 * r >= d) q += (n < 0 ? -1 : 1);
    return q;
}

int64_t pow10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// A rate as an exact fraction: numerator over 10^12.
constexpr int kRateDigits = 12;
i128 rateNumerator(double rate)
{
    if (!std::isfinite(rate)) overflow("rate");
    // Rounding at twelve decimals drops the binary error of the double: 0.1 becomes exactly
    // 100000000000. A rate nearer to zero than half of 10^-12 becomes 0.
    const long double scaled = std::round(static_cast<long double>(rate) * 1e12L);
    // Converting a floating value beyond the integer's range is undefined, so the limit is tested
    // before the cast.
    if (std::fabs(scaled) > 9.0e30L) overflow("rate");
    return static_cast<i128>(scaled);
}

int clampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 4 ? 4 : decimals); }

}  // namespace

Money Money::fromWhole(int64_t whole) { return Money(checked(i128(whole) * kScale, "fromWhole")); }
Money Money::fromCents(int64_t cents) { return Money(checked(i128(cents) * 100, "fromCents")); }

std::optional<Money> Money::parse(const QString& text)
{
    // Read where it stands: every amount of every row saved comes here.
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    bool neg = false;
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        neg = t.front() == u'-';
        ++i;
    }
    i128 whole = 0;
    int wholeDigits = 0;
    for (; i < t.size() && t.at(i) != u'.'; ++i) {
        const char16_t c = t.at(i).unicode();
        // Leading zeros count toward the 15 digits. The limit keeps the sum small but does not
        // replace the range check below: 999999999999999 has 15 digits and is still too large for
        // 64 bits of units.
        if (c < u'0' || c > u'9' || ++wholeDigits > 15) return std::nullopt;
        whole = whole * 10 + (c - u'0');
    }
    i128 frac = 0;
    int fracDigits = 0;
    if (i < t.size()) {
        for (++i; i < t.size(); ++i) {
            const char16_t c = t.at(i).unicode();
            if (c < u'0' || c > u'9' || ++fracDigits > 4) return std::nullopt;
            frac = frac * 10 + (c - u'0');
        }
        // ".5" and "5." are both read; a point without a digit on either side is not.
        if (wholeDigits == 0 && fracDigits == 0) return std::nullopt;
    } else if (wholeDigits == 0) {
        return std::nullopt;
    }
    // Missing decimals are filled up to four: "1.05" has frac 5 from two digits, which grows to
    // 500, and the amount is 10500 units.
    for (int k = fracDigits; k < 4; ++k) frac *= 10;
    i128 v = whole * kScale + frac;
    if (neg) v = -v;
    if (v > std::numeric_limits<int64_t>::max() || v < std::numeric_limits<int64_t>::min()) return std::nullopt;
    return Money(static_cast<int64_t>(v));
}

std::optional<Money> Money::parse(const QString& text, const QLocale& locale)
{
    QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // Group separators go before the decimal point is translated. German "1.234,50" becomes
    // "1234,50" and then "1234.50"; the other way round the two points could not be told apart.
    t.remove(locale.groupSeparator());
    if (locale.decimalPoint() != QLatin1String(".")) {
        // A point that is neither separator nor decimal point in this locale is refused rather
        // than guessed at.
        if (t.contains(u'.')) return std::nullopt;
        t.replace(locale.decimalPoint(), QLatin1String("."));
    }
    t.replace(locale.negativeSign(), QLatin1String("-"));
    const qsizetype dot = t.indexOf(u'.');
    if (dot >= 0 && t.size() - dot - 1 > 4) {
        // Round extra decimals half away from zero to four.
        const QString head = t.left(dot + 5);
        const QChar next = t.at(dot + 5);
        // Checks the whole cut-off tail, so "1.2345x" is refused and not quietly shortened.
        for (qsizetype i = dot + 5; i < t.size(); ++i)
            if (!t.at(i).isDigit() || t.at(i).unicode() > 127) return std::nullopt;
        auto base = parse(head);
        if (!base) return std::nullopt;
        if (next.digitValue() >= 5) {
            // The sign is read from the text because base may be zero: "-0.00005" has a base of 0
            // and must become -1 unit.
            const bool neg = head.trimmed().startsWith(u'-');
            return Money(checked(i128(base->m_units) + (neg ? -1 : 1), "parse"));
        }
        return base;
    }
    return parse(t);
}

Money Money::fromVariant(const QVariant& v)
{
    if (v.isNull() || !v.isValid()) return Money();
    if (v.canConvert<Money>() && v.metaType() == QMetaType::fromType<Money>()) return v.value<Money>();
    bool ok = false;
    // The number is taken as units, not as whole currency: 15000 is the amount 1.5.
    const qlonglong n = v.toLongLong(&ok);
    if (ok) return Money(n);
    // A driver may hand an integer column over as text or double.
    const double d = v.toDouble(&ok);
    // The limit keeps llround inside 64 bits; NaN fails the comparison as well and ends in the
    // error.
    if (ok && std::fabs(d) < 9.2e18) return Money(static_cast<int64_t>(std::llround(d)));
    throw Error(kMoneyError, QStringLiteral("Money"), QStringLiteral("不是金额: %1").arg(v.toString()));
}

QString Money::toString(int decimals) const
{
    decimals = clampDecimals(decimals);
    // Rounded first, so the digits cut off below are zeros. The sign is taken afterwards: -40
    // units at two decimals print as "0.00", without a minus.
    const int64_t r = rounded(decimals).m_units;
    const bool neg = r < 0;
    // Negated as unsigned, since the smallest 64-bit value has no positive counterpart in the
    // signed type.
    const unsigned long long a = neg ? 0ULL - static_cast<unsigned long long>(r) : static_cast<unsigned long long>(r);
    const unsigned long long whole = a / kScale;
    const unsigned long long frac = (a % kScale) / static_cast<unsigned long long>(pow10(4 - decimals));
    QString s = QString::number(whole);
    // Leading zeros of the decimals must be put back: 10500 units leave 5 here, written as "05" in
    // "1.05".
    if (decimals > 0) s += u'.' + QString::number(frac).rightJustified(decimals, u'0');
    return neg ? u'-' + s : s;
}

QString Money::toGroupedString(int decimals) const { return GroupThousands(toString(decimals)); }

QString GroupThousands(const QString& number)
{
    const qsizetype sign = number.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype end = number.indexOf(QLatin1Char('.'));
    if (end < 0) end = number.size();
    for (qsizetype i = sign; i < end; ++i)
        if (!number.at(i).isDigit()) return number;
    QString out = number;
    // Goes from right to left, so an insertion does not shift the places still to come. Stopping
    // at the sign keeps "-200" from becoming "-,200".
    for (qsizetype at = end - 3; at > sign; at -= 3) out.insert(at, QLatin1Char(','));
    return out;
}

Money Money::rounded(int decimals) const
{
    decimals = clampDecimals(decimals);
    // The step is the size of the last decimal kept, in units: 100 for two decimals, so 12350
    // gives 124 steps, or 12400.
    const int64_t step = pow10(4 - decimals);
    return Money(checked(divRound(m_units, step) * step, "rounded"));
}

Money Money::multipliedBy(double rate, int decimals) const
{
    decimals = clampDecimals(decimals);
    // Holds the rate's scale and the rounding step together, so there is one division and one
    // rounding. 100.00 times 6.5 is 1000000 * 6.5e12 over 1e14, which is 65000 steps of 100, or
    // 650.00.
    const i128 step = i128(pow10(kRateDigits)) * pow10(4 - decimals);
    const i128 n = i128(m_units) * rateNumerator(rate);
    return Money(checked(divRound(n, step) * pow10(4 - decimals), "multipliedBy"));
}

Money Money::dividedBy(double rate, int decimals) const
{
    decimals = clampDecimals(decimals);
    const i128 den = rateNumerator(rate);
    // Also met by a rate so small that it became 0 at twelve decimals.
    if (den == 0)
        throw Error(kMoneyError, QStringLiteral("Money"), QStringLiteral("汇率为零，不能折算"));
    // units / (den / 10^12), then to the requested step.
    const int64_t step = pow10(4 - decimals);
    i128 n = i128(m_units) * pow10(kRateDigits);
    i128 d = den * step;
    // divRound needs a positive divisor; turning both signs leaves the quotient as it is.
    if (d < 0) { d = -d; n = -n; }
    return Money(checked(divRound(n, d) * step, "dividedBy"));
}

Money Money::mulDiv(Money numerator, Money denominator, int decimals) const
{
    decimals = clampDecimals(decimals);
    if (denominator.m_units == 0)
        throw Error(kMoneyError, QStringLiteral("Money"), QStringLiteral("除数为零，不能按比例计算"));
    const int64_t step = pow10(4 - decimals);
    // The product of two 64-bit values fits 128 bits, so nothing is rounded before the division.
    i128 n = i128(m_units) * numerator.m_units;
    i128 d = i128(denominator.m_units) * step;
    if (d < 0) { d = -d; n = -n; }
    return Money(checked(divRound(n, d) * step, "mulDiv"));
}

std::vector<Money> Money::allocate(const std::vector<Money>& weights, int decimals) const
{
    decimals = clampDecimals(decimals);
    std::vector<Money> parts(weights.size());
    if (weights.empty()) return parts;
    i128 total = 0;
    for (const Money& w : weights) total += w.m_units;
    const int64_t step = pow10(4 - decimals);
    i128 assigned = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const i128 share = total == 0 ? 0 : divRound(i128(m_units) * weights[i].m_units, total);
        parts[i] = Money(checked(divRound(share, step) * step, "allocate"));
        assigned += parts[i].m_units;
    }
    // Weights that add up to zero, +5 and -5 among them, give no ratio: the first part takes the
    // whole amount and the others stay zero.
    if (total == 0) parts[0] = *this;
    else parts[0] = Money(checked(i128(parts[0].m_units) + (i128(m_units) - assigned), "allocate"));
    return parts;
}

// Widened before the sign turns, because the smallest 64-bit amount has no positive counterpart;
// checked then throws for it.
Money Money::operator-() const { return Money(checked(-i128(m_units), "negate")); }
Money Money::operator+(Money o) const { return Money(checked(i128(m_units) + o.m_units, "add")); }
Money Money::operator-(Money o) const { return Money(checked(i128(m_units) - o.m_units, "subtract")); }

}  // namespace arap
