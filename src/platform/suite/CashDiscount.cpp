/*
 * Finds the discount rate of a payment condition by trying its terms in column order and stopping
 * at the first whose day limit covers the payment.
 */
#include "platform/suite/CashDiscount.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"
#include "platform/suite/SysInfo.h"

namespace arap {

double GetAgioRate(const Session& s, const QString& payCode, int days)
{
    if (!s.sysInfo || !s.sysInfo->DispCurAgio()) return 0.0;
    const RecordSet rs = s.db->query(QStringLiteral("SELECT iPayFaDays1, iPayFaRate1, iPayFaDays2, iPayFaRate2, "
                                                    "iPayFaDays3, iPayFaRate3, iPayFaDays4, iPayFaRate4 "
                                                    "FROM PayCondition WHERE cPayCode = ? LIMIT 1"),
                                     {payCode.trimmed()});
    if (rs.isEmpty()) return 0.0;
    for (int term = 1; term <= 4; ++term) {
        const Field limit = rs[QStringLiteral("iPayFaDays%1").arg(term)];
        if (limit.isNull()) continue;
        // The limit day itself still counts. With terms of 10 days at 2 and 30 days at 1, day 10
        // gives 2, day 15 gives 1 and day 31 gives 0. The terms are not sorted, so an earlier,
        // longer term hides a later, shorter one.
        if (days <= limit.toInt()) return rs[QStringLiteral("iPayFaRate%1").arg(term)].toDouble();
    }
    return 0.0;
}

}  // namespace arap
