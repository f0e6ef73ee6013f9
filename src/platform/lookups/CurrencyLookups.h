#pragma once
// The account set's currencies and exchange rates on an account
// connection: the local currency of the account database, the foreign
// currencies (foreigncurrency) and their rates (exch). Database failures
// pass to the caller.
#include <QDate>
#include <QString>
#include <optional>

namespace arap {

class Db;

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

}  // namespace arap
