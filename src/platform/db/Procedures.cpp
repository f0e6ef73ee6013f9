/*
 * Draws processing numbers from the Ap_CancelNo counters and tells whether a ledger side already
 * has data. A draw adds the whole count to the counter in one statement on db.counterConnection(),
 * and the numbers are worked back from the value returned. The data check is a single query on the
 * caller's own connection.
 */
#include "platform/db/Procedures.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

QStringList Ap_Proc_CancelNos(Db& db, const QString& cType, const QString& cFlag, const QString& cID, int count)
{
    if (count <= 0) return {};
    Db& counter = db.counterConnection();
    QVariant n;
    // Only a busy error is retried, at most three times after the first attempt; another error, or
    // a fourth busy one, reaches the caller.
    for (int attempt = 0;; ++attempt) {
        try {
            // A single upsert is atomic on both databases; on SQLite the
            // implicit transaction takes the file's write lock and waits
            // behind another drawer through the busy timeout.
            n = counter.scalar(QStringLiteral(
                                   "INSERT INTO Ap_CancelNo (cType, cFlag, cID, iCancelNo) VALUES (?, ?, ?, ?) "
                                   "ON CONFLICT (cType, cFlag, cID) DO UPDATE SET iCancelNo = Ap_CancelNo.iCancelNo + ? "
                                   "RETURNING iCancelNo"),
                               {cType, cFlag, cID, count, count});
            break;
        } catch (const DbError& e) {
            if (!e.isBusy() || attempt >= 3) throw;
        }
    }
    if (!n.isValid() || n.isNull()) return {};
    QStringList out;
    const qlonglong last = n.toLongLong();
    // The counter holds the last number drawn: at 7, a count of 3 returns 10 and yields 8, 9 and
    // 10. A new row starts at the count, so its first number is 1. Site 01 makes 8 into
    // 010000000008.
    for (qlonglong k = last - count + 1; k <= last; ++k)
        out << cID + QString::number(k).rightJustified(10, QLatin1Char('0'));
    return out;
}

QString Ap_Proc_CancelNo(Db& db, const QString& cType, const QString& cFlag, const QString& cID)
{
    return Ap_Proc_CancelNos(db, cType, cFlag, cID, 1).value(0);
}

bool sp_sysStart_haddata(Db& db, const QString& cSubId)
{
    // Trimmed and upper-cased, so " ar" counts as AR; an id other than the two returns false
    // without a query.
    const QString side = cSubId.trimmed().toUpper();
    QString invoices;
    if (side == QLatin1String("AR")) {
        invoices = QStringLiteral("EXISTS (SELECT 1 FROM SaleBillVouch)");
    } else if (side == QLatin1String("AP")) {
        invoices = QStringLiteral("EXISTS (SELECT 1 FROM PurBillVouch) OR EXISTS (SELECT 1 FROM OM_PurBillVouch)");
    } else {
        return false;
    }
    const QVariant v = db.scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM Ap_Detail WHERE cFlag = ?) "
                                                "OR EXISTS (SELECT 1 FROM Ap_Vouch WHERE cFlag = ?) "
                                                "OR EXISTS (SELECT 1 FROM Ap_CloseBill WHERE cFlag = ?) "
                                                "OR EXISTS (SELECT 1 FROM Ap_Note WHERE cFlag = ?) OR %1 "
                                                "THEN 1 ELSE 0 END")
                                     .arg(invoices),
                                 {side, side, side, side});
    return v.toInt() != 0;
}

}  // namespace arap
