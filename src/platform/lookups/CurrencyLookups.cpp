/*
 * Reads currency settings and rates, and converts amounts to the local currency with them. Most
 * readers go through firstValue, which makes a missing row and a Null look the same, and each then
 * applies its own default.
 */
#include "platform/lookups/CurrencyLookups.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"

namespace arap {

namespace {

// The first row's value; an unset value when there is none or it is Null.
QVariant firstValue(Db& db, const QString& sql, const SqlParams& params)
{
    const QVariant v = db.scalar(sql, params);
    return v.isNull() ? QVariant() : v;
}

double rateOf(const QVariant& v) { return v.isValid() ? v.toDouble() : 0.0; }

}  // namespace

QString storedLocalCurrency(Db& db)
{
    return firstValue(db, QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = 'cBaseExch'"), {})
        .toString();
}

bool foreignCurrencyExists(Db& db, const QString& currency)
{
    return db.scalar(QStringLiteral("SELECT 1 FROM foreigncurrency WHERE cexch_name = ?"), {currency}).isValid();
}

// An unset value converts to 0, so an unknown currency counts as one that divides.
bool multipliesRate(Db& db, const QString& currency)
{
    return firstValue(db, QStringLiteral("SELECT bcal FROM foreigncurrency WHERE cexch_name = ? LIMIT 1"), {currency})
               .toInt()
           != 0;
}

std::optional<int> currencyDecimals(Db& db, const QString& currency)
{
    const QVariant v = firstValue(db, QStringLiteral("SELECT idec FROM foreigncurrency WHERE cexch_name = ? LIMIT 1"), {currency});
    // Keeps a stored 0 decimals apart from a currency with none set.
    if (!v.isValid()) return std::nullopt;
    return v.toInt();
}

double periodRate(Db& db, const QString& currency, int period)
{
    // The period is bound as text, "7" for period 7, because cdate holds periods for iType 2 and
    // dates for iType 1.
    return rateOf(firstValue(db, QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = ? AND iType = 2 AND cdate = ?"),
                             {currency, QString::number(period)}));
}

double dailyRate(Db& db, const QString& currency, const QDate& date)
{
    // Takes the newest row not after the date: with rates on the 1st and the 10th, the 8th gets
    // that of the 1st.
    return rateOf(firstValue(db,
                             QStringLiteral("SELECT nflat FROM exch WHERE cexch_name = ? AND iType = 1 AND cdate <= ? "
                                            "ORDER BY cdate DESC LIMIT 1"),
                             {currency, dateText(date)}));
}

Money ToNatAmount(const Session& s, Money amount, const QString& currency, double rate, int decimals)
{
    const QString name = currency.trimmed();
    // Returns before s.db is used, so only a foreign currency needs the connection. The currency
    // is trimmed for the comparison, the session's own name is not.
    if (name.isEmpty() || name == s.localCurrency) return amount;
    return ConvertToNat(amount, multipliesRate(*s.db, name), rate, decimals);
}

}  // namespace arap
