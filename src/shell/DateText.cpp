#include "shell/DateText.h"

#include "shell/MessageBox.h"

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

QString CheckDateText(const QString& text, bool showMessage)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        if (showMessage) SysMsgBox(QStringLiteral("日期不能为空!"), mb::Critical);
        return QString();
    }
    t.replace(u'.', u'/');
    static const QRegularExpression form(QStringLiteral("^(\\d{4})([/-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = form.match(t);
    QDate d;
    if (m.hasMatch()) d = QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    if (!d.isValid() || d < QDate(kFirstYear, 1, 1)) {
        if (showMessage) SysMsgBox(QStringLiteral("日期非法!"), mb::Critical);
        return QString();
    }
    return d.toString(QStringLiteral("yyyy/MM/dd"));
}

QDate TextToDate(const QString& text)
{
    const int year = leadingNumber(text.left(4));
    const int month = leadingNumber(text.mid(5, 2));
    const int day = leadingNumber(text.right(2));
    return QDate(year, month, day);
}

}  // namespace arap
