/*
 * Answers questions about general ledger periods and balances and builds the texts that ledgers
 * show for them. FillPartnerBalance sums voucher lines in one statement and splits each signed sum
 * into a direction word and an unsigned amount. The caption functions compare a period with one
 * the caller passes in, such as the result of GlLastClosedPeriod, and read nothing themselves.
 */
#include "platform/gl/GlLedger.h"

#include "platform/db/Db.h"

#include <QRegularExpression>

namespace arap {

namespace {

// The direction word and unsigned amount of a signed balance.
void setBalance(Money balance, QString& dir, Money& amount)
{
    dir = balance > Money() ? QStringLiteral("借") : balance < Money() ? QStringLiteral("贷") : QStringLiteral("平");
    amount = balance < Money() ? -balance : balance;
}

// The prefix as a LIKE pattern with its wildcards escaped.
QString prefixPattern(const QString& prefix)
{
    // The escape sign itself must be doubled first, otherwise the signs added for % and _ would be
    // doubled too. For example, "10_2!" becomes "10!_2!!%".
    QString p = prefix;
    p.replace(QLatin1Char('!'), QStringLiteral("!!"));
    p.replace(QLatin1Char('%'), QStringLiteral("!%"));
    p.replace(QLatin1Char('_'), QStringLiteral("!_"));
    return p + QLatin1Char('%');
}

}  // namespace

void FillPartnerBalance(Db& db, Side side, const QString& accountCode, int period, GlBalanceRecord& record,
                        const QString& partnerCode, bool withYearToDate, bool includeUnposted)
{
    // Cleared before the query, so a record used again keeps nothing of an earlier partner.
    record = GlBalanceRecord();
    const QString partnerColumn = side == Side::AP ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
    // One pass yields four sums, each debit less credit or one side alone. With period 4, the
    // opening takes period 0, the ending 0 to 3 and the year's movement 1 to 3. An opening of 100
    // debit, then 30 debit and 150 credit, ends at -20, stored as "贷" and 20.
    QString sql = QStringLiteral(
                      "SELECT SUM(CASE WHEN iPeriod < 1 THEN md - mc ELSE 0 END), SUM(md - mc), "
                      "SUM(CASE WHEN iPeriod >= 1 THEN md ELSE 0 END), SUM(CASE WHEN iPeriod >= 1 THEN mc ELSE 0 END) "
                      "FROM GL_accvouch WHERE %1 = ? AND ccode LIKE ? ESCAPE '!' AND iPeriod < ? "
                      "AND (iflag IS NULL OR iflag = 2)")
                      .arg(partnerColumn);
    // BookGlVouchers sets ibook to 1 when it books a voucher.
    if (!includeUnposted) sql += QStringLiteral(" AND ibook = 1");
    const RecordSet rs = db.query(sql, {partnerCode.trimmed(), prefixPattern(accountCode.trimmed()), period});
    if (rs.isEmpty()) return;
    setBalance(rs.at(0, 0).toMoney(), record.openingDir, record.opening);
    setBalance(rs.at(0, 1).toMoney(), record.endingDir, record.ending);
    if (withYearToDate) {
        record.ytdDebit = rs.at(0, 2).toMoney();
        record.ytdCredit = rs.at(0, 3).toMoney();
    }
}

int GlLastClosedPeriod(Db& db)
{
    // MAX over no closed period gives Null, which becomes 0, so periods from 1 up then count as
    // open.
    const QVariant v = db.scalar(QStringLiteral("SELECT max(iPeriod) FROM GL_mend WHERE bFlag_GL = 1"));
    return v.isNull() ? 0 : v.toInt();
}

QString MonthTotalText(int period, int lastClosed)
{
    return period <= lastClosed ? QStringLiteral("本月合计") : QStringLiteral("当前合计");
}

QString YearTotalText(int period, int lastPeriod)
{
    if (period == lastPeriod) return QStringLiteral("本年累计");
    return period < lastPeriod ? QStringLiteral("累    计") : QStringLiteral("当前累计");
}

QString AccMonthText(int year, int month)
{
    return QStringLiteral("%1.%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

QStringList AccMonthTexts(int year, int count)
{
    QStringList out;
    for (int m = 1; m <= count; ++m) out << AccMonthText(year, m);
    return out;
}

QDate GlStrToDate(const QString& text)
{
    // The \2 demands the same separator twice: "2024-3-5" passes, "2024-3.5" does not. A text of
    // the right shape but no real day, such as "2024-02-30", passes the pattern and still gives an
    // invalid date.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})([./-])(\\d{1,2})\\2(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return QDate();
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QStringList BookTypes(bool foreignCurrency, bool quantity)
{
    QStringList out{QStringLiteral("金额式")};
    if (foreignCurrency) out << QStringLiteral("外币金额式");
    if (quantity) out << QStringLiteral("数量金额式");
    if (foreignCurrency && quantity) out << QStringLiteral("数量外币式");
    return out;
}

QStringList BookTypes() { return BookTypes(true, true); }

}  // namespace arap
