#pragma once
// Field helpers the document services share when a card edits a field:
// the local currency, the current rate of a currency, a local amount from
// a foreign one, and an archive code typed as code or name.
#include "platform/db/Money.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/session/Session.h"

#include <QString>
#include <optional>

namespace arap {

// The local currency (also a blank name).
bool isLocalCurrency(const Session& s, const QString& currency);
// The rate of the currency on the date: the period's under period rates,
// else the latest daily one; 1 for the local currency, 0 when none is kept.
double currentRate(const Session& s, const QString& currency, const QString& date);
// A rate as the rowsets carry it.
QString rateText(double rate);
// The local amount of a foreign one at the rate: the amount itself in the
// local currency; none without a positive rate. A local amount beyond the
// range raises an Error naming "本币金额".
std::optional<Money> localAmount(const Session& s, const Money& foreign, const QString& currency, const QString& rate);
// An amount converted to local at a rate (multiplied or divided by it); an
// Error naming the caption when the rate carries it beyond the range, or
// is beyond any amount a conversion can hold.
Money convertedToLocal(const Money& amount, bool multiply, double rate, int decimals, const QString& caption);
// The code of an archive entry typed as code or name; "" for a blank text;
// none, with what + "[text]不存在！" in errText, when nothing matches.
std::optional<QString> typedArchiveCode(Db& db, Archive archive, const QString& text, const QString& what,
                                        QString& errText);

}  // namespace arap
