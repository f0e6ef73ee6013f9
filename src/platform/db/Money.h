#pragma once
// An exact amount: a signed 64-bit count of 1/10000 units, as stored in
// every amount column. No double ever holds an amount.
#include <QLocale>
#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace arap {

class Money {
public:
    static constexpr int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { return Money(units); }
    // Whole yuan (or the currency's main unit).
    static Money fromWhole(int64_t whole);
    // Hundredths: fromCents(12345) is 123.45.
    static Money fromCents(int64_t cents);
    // Plain text with '.' as decimal point, optional sign, at most four
    // decimals; nullopt for anything else.
    static std::optional<Money> parse(const QString& text);
    // Text as the locale writes it (group separators allowed); more than
    // four decimals are rounded half away from zero to four.
    static std::optional<Money> parse(const QString& text, const QLocale& locale);
    // A database value: integer units, Null counts as zero.
    static Money fromVariant(const QVariant& v);

    constexpr int64_t units() const { return m_units; }
    QVariant toVariant() const { return QVariant(qlonglong(m_units)); }
    bool isZero() const { return m_units == 0; }

    // Fixed decimals, '.' as point, no grouping: "-1234.50".
    QString toString(int decimals = 2) const;
    // The same with ',' between groups of three whole digits, as amounts
    // show on cards and grids: "-1,234.50".
    QString toGroupedString(int decimals = 2) const;

    // Rounded half away from zero to the given number of decimals (0..4).
    Money rounded(int decimals = 2) const;
    // Multiplied or divided by a rate, rounded once, half away from zero.
    Money multipliedBy(double rate, int decimals = 2) const;
    Money dividedBy(double rate, int decimals = 2) const;
    // This × numerator ÷ denominator, exact in between and rounded once,
    // half away from zero: ratios of amounts never pass through a double.
    // A zero denominator raises the Money error.
    Money mulDiv(Money numerator, Money denominator, int decimals = 4) const;

    // Splits the amount over weights so the parts add up exactly; parts are
    // rounded to the decimals and the remainder goes onto the first part.
    std::vector<Money> allocate(const std::vector<Money>& weights, int decimals = 2) const;

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money& operator+=(Money o) { return *this = *this + o; }
    Money& operator-=(Money o) { return *this = *this - o; }
    auto operator<=>(const Money&) const = default;

private:
    constexpr explicit Money(int64_t units) : m_units(units) {}
    int64_t m_units = 0;
};

// A number text with thousands separators in its whole part:
// "-2000000.00" gives "-2,000,000.00". Other texts stay as they are.
QString GroupThousands(const QString& number);

}  // namespace arap

Q_DECLARE_METATYPE(arap::Money)
