/*
 * Moves middle-currency rates between the ap_MidExch table and the form a verification converts
 * with. The rows ReadMidExch returns are the input of MidRatesOf, which overlays the settlement
 * document's rate and builds a shared MidRateTable. SaveMidExch goes the other way: each rate
 * passes RateRefusal and is cut to MidRateDecimals before the transaction opens, so a refused rate
 * never reaches the DELETE.
 */
#include "verification/MidExch.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/RecordSet.h"
#include "platform/lookups/CurrencyLookups.h"
#include "platform/session/Session.h"
#include "platform/text/AmountText.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace arap {

MidExchRows ReadMidExch(const Session& s, const QString& middle)
{
    MidExchRows out;
    RecordSet rs = s.db->query(QStringLiteral("SELECT cExchName, iMidExchRate, iExchRate, iError FROM ap_MidExch "
                                              "WHERE cMidExch = ? ORDER BY cExchName"),
                               {middle});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        out.rows.push_back({rs[QStringLiteral("cExchName")].toString(), rs[QStringLiteral("iMidExchRate")].toDouble(),
                            rs[QStringLiteral("iExchRate")].toDouble()});
        // SaveMidExch writes the same iError into each row, so overwriting it on every pass loses
        // nothing; with no rows the tolerance keeps its default.
        out.tolerance = rs[QStringLiteral("iError")].toMoney();
    }
    return out;
}

std::shared_ptr<MidRateTable> MidRatesOf(const Session& s, const QString& middle, const MidExchRows& table,
                                         const QString& settleCurrency, double settleRate)
{
    if (settleRate == 0) settleRate = 1;
    const bool localMiddle = middle == s.localCurrency;
    std::vector<MidRateTable::Entry> entries;
    bool settleFound = false;
    for (const MidExchRow& r : table.rows) {
        MidRateTable::Entry e;
        e.currency = r.currency;
        e.toLocal = r.currency == settleCurrency ? settleRate : r.toLocal;
        // Needs toLocal set first: with the local currency in the middle, a settlement rate of 7.2
        // becomes both rates of the settlement currency's entry.
        e.toMiddle = localMiddle ? e.toLocal : r.toMiddle;
        e.multiplies = multipliesRate(*s.db, r.currency);
        settleFound = settleFound || r.currency == settleCurrency;
        entries.push_back(e);
    }
    // An empty table ends here too, as no row could set settleFound.
    if (!settleFound) throw Error(kMidSettleNotSetError, QStringLiteral("initMid"), kMidSettleNotSet);
    return std::make_shared<MidRateTable>(middle, s.localCurrency, table.tolerance, std::move(entries));
}

int MidRateDecimals(const Session& s, const QString& currency, const QString& middle)
{
    // A currency without a decimals entry, or with 0, gives 1; one with 4 gives 4.
    const QString of = currency == s.localCurrency ? middle : currency;
    return std::max(1, currencyDecimals(*s.db, of).value_or(1));
}

QString RateRefusal(double rate)
{
    if (rate == 0) return QStringLiteral("汇率不能为0!");
    // NaN fails both comparisons, so only the isfinite test catches it.
    if (!std::isfinite(rate) || rate < 0 || rate > kLargestRate) return kRateRangeRule;
    return QString();
}

void SaveMidExch(const Session& s, const QString& middle, const std::vector<MidExchRow>& rows, Money tolerance)
{
    for (const MidExchRow& r : rows)
        for (const double rate : {r.toMiddle, r.toLocal})
            if (const QString why = RateRefusal(rate); !why.isEmpty())
                throw Error(kRateRuleError, QStringLiteral("SaveMidExch"), why);
    const auto kept = [&](double rate, const QString& currency) {
        // Goes through text so the stored number has just the allowed decimals: at 2 decimals
        // 0.004 reads back as 0 and is refused, as is text that can't be read.
        const double held = readNumber(FormatNum(rate, MidRateDecimals(s, currency, middle), false)).value_or(0.0);
        // A positive rate below the currency's last decimal would be kept as 0.
        if (held <= 0) throw Error(kRateRuleError, QStringLiteral("SaveMidExch"), kRateRangeRule);
        return held;
    };
    // Same order as rows, because the insert loop pairs the two by index.
    std::vector<std::pair<double, double>> held;
    for (const MidExchRow& r : rows) held.emplace_back(kept(r.toMiddle, r.currency), kept(r.toLocal, r.currency));
    Transaction t(*s.db);
    // With no rows given, the delete still runs and the tolerance goes with the old rows.
    const QString del = QStringLiteral("DELETE FROM ap_MidExch WHERE cMidExch = ?");
    if (s.beforeWrite) s.beforeWrite(del);
    s.db->exec(del, {middle});
    const QString ins = QStringLiteral("INSERT INTO ap_MidExch (cMidExch, cExchName, iMidExchRate, iExchRate, iError) "
                                       "VALUES (?, ?, ?, ?, ?)");
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (s.beforeWrite) s.beforeWrite(ins);
        s.db->exec(ins, {middle, rows[i].currency, held[i].first, held[i].second, tolerance});
    }
    t.commit();
}

}  // namespace arap
