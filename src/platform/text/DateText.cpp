#include "platform/text/DateText.h"

#include <QRegularExpression>

namespace arap {

namespace {

// The number at the start of a text, as the old Val read it: blanks
// skipped, an optional sign, then digits; 0 when there are none.
int leadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    long long n = 0;
    for (; i < text.size() && text.at(i).unicode() < 128 && text.at(i).isDigit() && n < 100000000; ++i)
        n = n * 10 + text.at(i).digitValue();
    return int(negative ? -n : n);
}

// A date "yyyy-M-d" of ASCII digits, the form rowsets carry, read without
// Qt's format parser (which costs more than the rest of a row's checks);
// a null date for any other text and for a day the calendar lacks, which
// the general reading then takes.
QDate plainDashedDate(const QString& t)
{
    const qsizetype n = t.size();
    if (n < 8 || n > 10) return QDate();
    const QChar* c = t.constData();
    const auto digit = [c](qsizetype i) {
        const char16_t u = c[i].unicode();
        return u >= u'0' && u <= u'9' ? int(u - u'0') : -1;
    };
    int year = 0;
    for (qsizetype i = 0; i < 4; ++i) {
        if (digit(i) < 0) return QDate();
        year = year * 10 + digit(i);
    }
    qsizetype i = 4;
    int parts[2] = {0, 0};
    for (int& part : parts) {
        if (i >= n || c[i] != u'-') return QDate();
        ++i;
        int digits = 0;
        for (; i < n && digits < 2 && digit(i) >= 0; ++i, ++digits) part = part * 10 + digit(i);
        if (digits == 0) return QDate();
    }
    if (i != n) return QDate();
    return QDate(year, parts[0], parts[1]);
}

}  // namespace

QDate readDate(const QString& text, DateForms forms)
{
    QString t = text.trimmed();
    if (forms.time) {
        qsizetype cut = 0;
        while (cut < t.size() && t.at(cut) != u'T' && t.at(cut) != u' ') ++cut;
        if (cut > 0 && cut < t.size()) t.truncate(cut);
    }
    QDate d = plainDashedDate(t);
    if (d.isValid()) {
        // Every form below reads such a text as this date.
    } else if (forms.compact && t.size() == 8 && !t.contains(u'-') && !t.contains(u'/') && !t.contains(u'.')) {
        d = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    } else if (forms.oneSeparator) {
        t.replace(u'.', u'/');
        static const QRegularExpression form(QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})$"));
        const QRegularExpressionMatch m = form.match(t);
        if (m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    } else {
        t.replace(u'/', u'-').replace(u'.', u'-');
        d = QDate::fromString(t, QStringLiteral("yyyy-M-d"));
    }
    if (!d.isValid() || d.year() < forms.firstYear) return QDate();
    return d;
}

QDate TextToDate(const QString& text)
{
    const int year = leadingNumber(text.left(4));
    const int month = leadingNumber(text.mid(5, 2));
    const int day = leadingNumber(text.right(2));
    return QDate(year, month, day);
}

}  // namespace arap
