#include "ledgers/BalanceDir.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <QLocale>

namespace arap {

namespace {

QString wordOf(int sign)
{
    return sign > 0 ? QStringLiteral("借") : sign < 0 ? QStringLiteral("贷") : QStringLiteral("平");
}

template <typename T>
int signOf(T v)
{
    return v > T(0) ? 1 : v < T(0) ? -1 : 0;
}

}  // namespace

QString GetBalanceDir(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return wordOf(0);
    if (value.metaType() == QMetaType::fromType<Money>()) return GetBalanceDir(value.value<Money>());
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return wordOf(signOf(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return wordOf(value.toULongLong() > 0 ? 1 : 0);
    default: break;
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    return wordOf(ok ? signOf(d) : 0);
}

QString GetBalanceDir(Money value) { return wordOf(signOf(value.units())); }

QString AbsBalanceDir(Money& amount, bool& credit)
{
    credit = false;
    if (amount > Money()) return wordOf(1);
    if (amount < Money()) {
        amount = -amount;
        credit = true;
        return wordOf(-1);
    }
    return wordOf(0);
}

QString GetNumFormat(int decimals, bool separators)
{
    const QString base = separators ? QStringLiteral("##,##0") : QStringLiteral("##0");
    if (decimals <= 0) return base;
    return base + QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
}

QString FormatNumber(double value, const QString& pattern)
{
    const qsizetype dot = pattern.indexOf(QLatin1Char('.'));
    const int decimals = dot < 0 ? 0 : int(pattern.size() - dot - 1);
    const bool grouped = pattern.contains(QLatin1Char(','));
    const auto byLocale = [&] {
        QLocale c = QLocale::c();
        c.setNumberOptions(grouped ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
        QString text = c.toString(value, 'f', decimals);
        bool zero = true;
        for (QChar ch : QStringView(text).mid(1))
            if (ch.isDigit() && ch != QLatin1Char('0')) zero = false;
        if (text.startsWith(QLatin1Char('-')) && zero) text.remove(0, 1);
        return text;
    };
    if (!std::isfinite(value) || decimals > 40) return byLocale();
    // The C locale's text, made in one buffer: the ledgers write several
    // quantities for each of hundreds of thousands of rows. Twenty more
    // places hold the exact value far enough to round it half away from
    // zero, as the locale does (no other double lies that near a half).
    char exact[420];
    const std::to_chars_result made =
        std::to_chars(exact, exact + sizeof exact, std::fabs(value), std::chars_format::fixed, decimals + 20);
    if (made.ec != std::errc()) return byLocale();
    const char* point = std::find(static_cast<const char*>(exact), static_cast<const char*>(made.ptr), '.');
    // The integer digits and the kept places, one leading digit spare for
    // the carry.
    char kept[420];
    int n = 0;
    kept[n++] = '0';
    for (const char* p = exact; p < point; ++p) kept[n++] = *p;
    const int integers = n;
    for (int i = 1; i <= decimals; ++i) kept[n++] = point[i];
    if (point[decimals + 1] >= '5') {
        int i = n - 1;
        while (kept[i] == '9') kept[i--] = '0';
        ++kept[i];
    }
    int first = kept[0] == '0' ? 1 : 0;
    bool zero = true;
    for (int i = first; i < n; ++i)
        if (kept[i] != '0') zero = false;
    // A value that rounds to zero shows no sign.
    QString text;
    text.reserve(n + n / 3 + 2);
    if (value < 0 && !zero) text += QLatin1Char('-');
    for (int i = first; i < integers; ++i) {
        if (grouped && i > first && (integers - i) % 3 == 0) text += QLatin1Char(',');
        text += QLatin1Char(kept[i]);
    }
    if (decimals > 0) {
        text += QLatin1Char('.');
        for (int i = integers; i < n; ++i) text += QLatin1Char(kept[i]);
    }
    return text;
}

QString AmountCell(Money amount)
{
    if (amount.isZero()) return QString();
    // The text of toGroupedString(2), made in one buffer: the ledgers write
    // several of these for each of hundreds of thousands of rows.
    const std::int64_t r = amount.rounded(2).units();
    const bool negative = r < 0;
    const unsigned long long a = negative ? 0ULL - static_cast<unsigned long long>(r) : static_cast<unsigned long long>(r);
    unsigned long long whole = a / Money::kScale;
    const unsigned cents = unsigned((a % Money::kScale) / 100);
    char text[40];
    int at = int(sizeof text);
    text[--at] = char('0' + cents % 10);
    text[--at] = char('0' + cents / 10);
    text[--at] = '.';
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0) text[--at] = ',';
        text[--at] = char('0' + whole % 10);
        whole /= 10;
        ++digits;
    } while (whole > 0);
    if (negative) text[--at] = '-';
    return QString::fromLatin1(text + at, qsizetype(sizeof text) - at);
}

}  // namespace arap
