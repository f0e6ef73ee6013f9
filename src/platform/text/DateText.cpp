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

}  // namespace

QDate readDate(const QString& text, DateForms forms)
{
    QString t = text.trimmed();
    static const QRegularExpression timeStart(QStringLiteral("[T ]"));
    const qsizetype cut = forms.time ? t.indexOf(timeStart) : -1;
    if (cut > 0) t = t.left(cut);
    QDate d;
    if (forms.compact && t.size() == 8 && !t.contains(u'-') && !t.contains(u'/') && !t.contains(u'.')) {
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
