/*
 * Settles how many decimals an exchange rate shows, and builds the matching column format and rate
 * text.
 */
#include "shell/windows/RateText.h"

#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"

namespace arap {

int ExchRateDecimals(const QString& currency)
{
    if (!hasGlobals()) return 6;  // the account set's default
    const Globals& g = globals();
    int places = g.gSysInfo ? g.gSysInfo->ExchRateDecimals() : 6;
    if (!currency.trimmed().isEmpty() && g.gPubSvc) g.gPubSvc->ExchRateDecimals(currency, places);
    // Keeps the count within 0 to 10, so 12 becomes 10.
    return qBound(0, places, 10);
}

QString ExchRateFormat()
{
    const int places = ExchRateDecimals();
    // Four places give "0.0000"; zero gives "0", with no trailing point.
    return places == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, QLatin1Char('0'));
}

QString ExchRateText(double rate, int decimals) { return QString::number(rate, 'f', decimals); }

}  // namespace arap
