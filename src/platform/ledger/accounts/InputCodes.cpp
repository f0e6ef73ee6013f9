/*
 * Reads one side's columns of Ap_InputCode into a list of rows.
 */
#include "platform/ledger/accounts/InputCodes.h"

#include "platform/db/Db.h"

namespace arap {

QList<InputCodeRow> ReadInputCodes(Db& db, Side side, bool withCurrency)
{
    const QString code = side == Side::AP ? QStringLiteral("cApCode") : QStringLiteral("cArCode");
    // Both %1 take the same text, so payables read cApCode and cApCodeName.
    const QString sql = withCurrency ? QStringLiteral("SELECT cNum, %1, %1Name FROM Ap_InputCode ORDER BY cNum").arg(code)
                                     : QStringLiteral("SELECT cNum, %1 FROM Ap_InputCode ORDER BY cNum").arg(code);
    const RecordSet rs = db.query(sql);
    QList<InputCodeRow> rows;
    rows.reserve(rs.recordCount());
    // Only cNum is trimmed, so callers can compare it directly; the account and currency stay as
    // stored.
    for (int r = 0; r < rs.recordCount(); ++r)
        rows.append({rs.at(r, 0).toString().trimmed(), rs.at(r, 1).toString(), withCurrency ? rs.at(r, 2).toString() : QString()});
    return rows;
}

}  // namespace arap
