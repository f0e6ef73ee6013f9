#pragma once
// The account set's currencies and exchange rates on an account
// connection: the local currency of the account database, the foreign
// currencies (foreigncurrency) and their rates (exch). Database failures
// pass to the caller.
#include "platform/db/Money.h"

#include <QDate>
#include <QString>
#include <optional>

namespace arap {

class Db;
struct Session;

// The local currency the account database names ('AA' cBaseExch); "" when
// unset.
QString storedLocalCurrency(Db& db);

// Whether the foreign currency is kept. Names are compared as given.
bool foreignCurrencyExists(Db& db, const QString& currency);
// The bCal flag: the local amount is the foreign one multiplied by the
// rate (else divided); false for an unknown currency.
bool multipliesRate(Db& db, const QString& currency);
// The currency's decimals (iDec); nullopt when unknown or not set.
std::optional<int> currencyDecimals(Db& db, const QString& currency);

// The period rate (iType 2) of the currency for the period; the latest
// daily rate (iType 1) on or before the date. 0 when none is kept.
double periodRate(Db& db, const QString& currency, int period);
double dailyRate(Db& db, const QString& currency, const QDate& date);

// The local-currency amount of an amount in the named currency on the
// session's account set: the session's local currency (also an empty name)
// gives the amount unchanged, not rounded; another currency is multiplied
// or divided by the rate as its bCal flag says (ConvertToNat: rate 0 as 1,
// rounded once to the decimals).
Money ToNatAmount(const Session& s, Money amount, const QString& currency, double rate, int decimals);

}  // namespace arap
