#pragma once
// The currency of a document: whether it is the session's local one, and
// the rate a document of the date takes (the period's rate under period
// rates, else the latest daily one; 1 for the local currency, 0 when none
// is kept).
#include "platform/session/Session.h"

#include <QDate>
#include <QString>

namespace arap {

bool isSessionCurrency(const Session& s, const QString& currency);
double documentRate(const Session& s, const QString& currency, const QDate& date);

}  // namespace arap
