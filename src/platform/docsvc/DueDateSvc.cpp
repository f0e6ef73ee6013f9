/*
 * Turns payment terms into a day count and adds it to the document date; an invalid QVariant
 * stands for "no term found", which is kept apart from a term of 0 days.
 */
#include "platform/docsvc/DueDateSvc.h"

#include "platform/db/Db.h"

namespace arap {

QDate DueDateSvc::DueDate(const QString& accountPid, const QDate& date, const QString& payName) const
{
    if (!date.isValid()) return date;
    const auto periodDays = [this](const QString& pid) -> QVariant {
        if (pid.trimmed().isEmpty()) return {};
        return m_db.scalar(QStringLiteral("SELECT COALESCE(iDays, 0) FROM AccountPeriod WHERE cAccountPID = ?"),
                           {pid.trimmed()});
    };
    QVariant days = periodDays(accountPid);
    // A term found by id wins even at 0 days: COALESCE turns a null iDays into a valid 0, so the
    // payment condition is not consulted.
    if (!days.isValid() && !payName.trimmed().isEmpty()) {
        const RecordSet pc = m_db.query(
            QStringLiteral("SELECT cAccountPID, iPayCreDays FROM PayCondition WHERE cPayName = ? OR cPayCode = ? "
                           "ORDER BY cPayCode LIMIT 1"),
            {payName.trimmed(), payName.trimmed()});
        if (!pc.isEmpty()) {
            days = periodDays(pc[QStringLiteral("cAccountPID")].toString());
            if (!days.isValid()) days = pc[QStringLiteral("iPayCreDays")].toInt();
        }
    }
    return days.isValid() ? date.addDays(days.toInt()) : date;
}

}  // namespace arap
