#include "ledgers/BalanceDir.h"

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
    QLocale c = QLocale::c();
    if (!pattern.contains(QLatin1Char(','))) c.setNumberOptions(QLocale::OmitGroupSeparator);
    else c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = c.toString(value, 'f', decimals);
    // A value that rounds to zero shows no sign.
    if (text.startsWith(QLatin1Char('-'))) {
        bool zero = true;
        for (QChar ch : QStringView(text).mid(1))
            if (ch.isDigit() && ch != QLatin1Char('0')) zero = false;
        if (zero) text.remove(0, 1);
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
