/*
 * Decides whether one operator may read or write the records under one archive code. A check goes
 * from the supervisor shortcut to a lookup of the code in the account database, which yields the
 * id that grants are kept under, and then to the grant row in the system database. Whatever is not
 * found on the way means no right; only an unsupported archive name throws.
 */
#include "platform/suite/RightsSvc.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

namespace arap {

namespace {
constexpr int kRightsError = 50302;
}

RightsSvc::RightsSvc(std::shared_ptr<Db> systemDb, std::shared_ptr<Db> accountDb, RightsScope scope)
    : m_sys(std::move(systemDb)), m_acc(std::move(accountDb)), m_scope(std::move(scope))
{
    // Both databases are required here, so check can use the pointers without testing them.
    if (!m_sys || !m_acc)
        throw Error(kRightsError, QStringLiteral("RightsSvc"), QStringLiteral("未登录，不能判断数据权限"));
}

bool RightsSvc::check(const QString& archive, const QString& code, const QString& access)
{
    QString name;
    QString authId;
    const bool known = archive.compare(QLatin1String("Department"), Qt::CaseInsensitive) == 0
                       || archive.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0
                       || archive.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0;
    // This comes before the code lookup, so a supervisor gets true even for a code that does not
    // exist. An unsupported archive still throws for a supervisor, because known is false.
    if (known && m_scope.supervisor) return true;
    if (archive.compare(QLatin1String("Department"), Qt::CaseInsensitive) == 0) {
        // The fixed spelling goes into the grant query, so a caller's "department" still matches
        // rows stored as "Department".
        name = QStringLiteral("Department");
        if (!m_acc->scalar(QStringLiteral("SELECT cDepCode FROM Department WHERE cDepCode = ?"), {code}).isValid())
            return false;
        authId = code;
    } else if (archive.compare(QLatin1String("Customer"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Customer");
        const QVariant iid = m_acc->scalar(QStringLiteral("SELECT iid FROM Customer WHERE cCusCode = ?"), {code});
        if (!iid.isValid()) return false;
        authId = iid.toString();
    } else if (archive.compare(QLatin1String("Vendor"), Qt::CaseInsensitive) == 0) {
        name = QStringLiteral("Vendor");
        const QVariant iid = m_acc->scalar(QStringLiteral("SELECT iid FROM Vendor WHERE cVenCode = ?"), {code});
        if (!iid.isValid()) return false;
        authId = iid.toString();
    } else {
        throw Error(kRightsError, QStringLiteral("RightsSvc"), QStringLiteral("没有档案[%1]的数据权限").arg(archive));
    }
    if (authId.isEmpty()) return false;
    // A column name cannot be bound as a parameter, so it is picked from two literals. The
    // comparison is exact: "r" asks for bWrite.
    const QString column = access == QLatin1String("R") ? QStringLiteral("bRead") : QStringLiteral("bWrite");
    const QVariant granted = m_sys->scalar(QStringLiteral("SELECT %1 FROM arap_DataRight WHERE cUser_Id = ? AND cAcc_Id = ? "
                                                          "AND cArchive = ? AND cAuthID = ?")
                                               .arg(column),
                                           {m_scope.userId, m_scope.accId, name, authId});
    return granted.isValid() && !granted.isNull() && granted.toLongLong() != 0;
}

}  // namespace arap
