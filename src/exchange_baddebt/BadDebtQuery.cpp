/*
 * Builds the ledger rows of bad-debt occurrence and recovery once, in badDebtRows, and reads them
 * two ways: summed into one row of totals, or as a feed of single rows. The reserve figures come
 * straight from Ar_BadPara and depend on no operator rights.
 */
#include "exchange_baddebt/BadDebtQuery.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"

namespace arap {

namespace {

// The side's occurrence and recovery rows the operator may see: rights on
// the customer's key and the row's department (fixed column names).
QString badDebtRows(const Session& s, const QString& which)
{
    QString from = QStringLiteral("FROM Ap_Detail a INNER JOIN Customer b ON a.cDwCode = b.cCusCode ");
    if (which == QLatin1String("detail"))
        from += QStringLiteral("LEFT JOIN Ap_VouchType t ON t.cTypeCode = a.cProcStyle WHERE a.cFlag = 'AR' AND "
                               "((a.cProcStyle = '9G' AND a.iCAmount <> 0) OR (a.cProcStyle = '9H' AND a.iDAmount <> 0))");
    else
        from += QStringLiteral("WHERE a.cFlag = 'AR' AND a.cProcStyle IN ('9G', '9H')");
    // A null iFlag must count as 0 here, because null <> 3 is not true and would drop the row.
    from += QStringLiteral(" AND COALESCE(a.iFlag, 0) <> 3");
    if (s.pub)
        if (const QString rights = s.pub->AuthCondition(QStringLiteral("b.iID"), QStringLiteral("a.cDeptCode"));
            !rights.isEmpty())
            from += QStringLiteral(" AND ") + rights;
    return from;
}

// Keeps an empty column apart from a stored zero.
std::optional<Money> moneyOrNone(const Field& f)
{
    if (f.isNull() || f.toString().trimmed().isEmpty()) return std::nullopt;
    return f.toMoney();
}

}  // namespace

BadDebtTotals ReadBadDebtTotals(const Session& s)
{
    const RecordSet rs = s.db->query(
        QStringLiteral("SELECT COUNT(*) AS iRows, SUM(CASE WHEN a.cProcStyle = '9G' THEN COALESCE(a.iCAmount, 0) ELSE 0 END) "
                       "AS iCa, SUM(CASE WHEN a.cProcStyle = '9H' THEN COALESCE(a.iDAmount, 0) ELSE 0 END) AS iDa ")
        + badDebtRows(s, QStringLiteral("summary")));
    BadDebtTotals t;
    if (rs.isEmpty()) return t;
    // The summary condition has no test on the amounts, so this can be true for rows of zero that
    // the detail feed leaves out.
    t.anyRow = rs.at(0, QStringLiteral("iRows")).toInt64() > 0;
    t.occurred = rs.at(0, QStringLiteral("iCa")).toMoney();
    t.recovered = rs.at(0, QStringLiteral("iDa")).toMoney();
    return t;
}

std::optional<BadDebtReserve> ReadBadDebtReserve(const Session& s)
{
    const RecordSet rs =
        s.db->query(QStringLiteral("SELECT nQcYe, iJtAmount, iRemainAmount FROM Ar_BadPara ORDER BY ID LIMIT 1"));
    if (rs.isEmpty()) return std::nullopt;
    BadDebtReserve r;
    r.opening = moneyOrNone(rs.at(0, QStringLiteral("nQcYe")));
    r.provided = moneyOrNone(rs.at(0, QStringLiteral("iJtAmount")));
    r.balance = moneyOrNone(rs.at(0, QStringLiteral("iRemainAmount")));
    return r;
}

RowFeed BadDebtDetailFeed(const Session& s)
{
    // Auto_ID settles the order of rows with the same date, so that windows read one after another
    // fit together. A processing code unknown to Ap_VouchType shows as the code itself.
    return RowFeed(*s.db,
                   QStringLiteral("a.dRegDate, b.cCusName AS cDwName, COALESCE(t.cTypeName, a.cProcStyle) AS cProcName, "
                                  "COALESCE(a.iCAmount_f, 0) + COALESCE(a.iDAmount_f, 0) AS iAmount_f, "
                                  "COALESCE(a.iCAmount, 0) + COALESCE(a.iDAmount, 0) AS iAmount"),
                   badDebtRows(s, QStringLiteral("detail")), QStringLiteral("a.dRegDate, a.Auto_ID"), {});
}

}  // namespace arap
