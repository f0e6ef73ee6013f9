/*
 * Compares debit and credit sums and reports the sides that differ as text, empty when they agree.
 * One function sums a list of entries in memory, the other lets the database sum the waiting rows
 * of each voucher; both leave the comparison to sidesDiffer and look at foreign sums only when a
 * single rate is in use.
 */
#include "support/EntryBalance.h"

#include "platform/db/Db.h"
#include "vouchers/VoucherRecords.h"

#include <QSet>
#include <QStringList>

namespace arap::test {

namespace {

QString sidesDiffer(const char* what, Money debit, Money credit)
{
    // The finished sums are rounded, not the entries, so 10.0040 against 10.0000 passes; the
    // message keeps four decimals.
    if (debit.rounded(2) == credit.rounded(2)) return QString();
    return QStringLiteral("%1: debit %2, credit %3").arg(QLatin1String(what), debit.toString(4), credit.toString(4));
}

}  // namespace

QString entryImbalance(const clsFLList& entries)
{
    Money md, mc, mdF, mcF;
    QSet<double> rates;
    for (long i = 1; i <= entries.count(); ++i) {
        const clsFL& e = *entries.item(i);
        md += e.md;
        mc += e.mc;
        mdF += e.md_f;
        mcF += e.mc_f;
        rates.insert(e.nfrat);
    }
    QStringList out;
    if (const QString d = sidesDiffer("local", md, mc); !d.isEmpty()) out << d;
    // An empty list has no rate at all, so the foreign sums are skipped and the result is empty.
    if (rates.size() == 1)
        if (const QString d = sidesDiffer("foreign", mdF, mcF); !d.isEmpty()) out << d;
    return out.join(QLatin1Char('\n'));
}

QString unbalancedWaitingVouchers(Db& db)
{
    // A missing rate counts as 0, so a voucher with a nonzero rate on some rows and none on others
    // has two rates and is compared in local amounts only.
    const RecordSet rs = db.query(QStringLiteral(
        "SELECT coutno_id, CAST(SUM(md) AS BIGINT), CAST(SUM(mc) AS BIGINT), CAST(SUM(md_f) AS BIGINT), "
        "CAST(SUM(mc_f) AS BIGINT), COUNT(DISTINCT COALESCE(nfrat, 0)) FROM arap_VouchWb GROUP BY coutno_id "
        "ORDER BY coutno_id"));
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString voucher = rs.at(r, 0).toString();
        if (const QString d = sidesDiffer("local", rs.at(r, 1).toMoney(), rs.at(r, 2).toMoney()); !d.isEmpty())
            out << voucher + QStringLiteral(" ") + d;
        if (rs.at(r, 5).toInt() == 1)
            if (const QString d = sidesDiffer("foreign", rs.at(r, 3).toMoney(), rs.at(r, 4).toMoney()); !d.isEmpty())
                out << voucher + QStringLiteral(" ") + d;
    }
    return out.join(QLatin1Char('\n'));
}

}  // namespace arap::test
