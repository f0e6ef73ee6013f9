/*
 * Decides whether the operator may read or write documents of a partner and department, and passes
 * locks on to the lock service. The adapter classes turn each question into a service call. The
 * refusal functions ask the session's rights and return the text to show, where an empty string
 * means allowed; a session without a rights object is not restricted. ReadableCache remembers read
 * answers, and firstReadable walks a query until a row passes the caller's test.
 */
#include "platform/docsvc/DocGuards.h"

#include "platform/docsvc/DocRows.h"

#include "platform/db/Db.h"
#include "platform/suite/DocLockSvc.h"
#include "platform/suite/Login.h"
#include "platform/suite/RightsSvc.h"

namespace arap {

bool RightsSvcDocRights::partner(const QString& code, bool write)
{
    // With partner rights switched off, or no partner named, the service is not asked, so a blank
    // field never blocks a document.
    if (!m_partnersOn || code.trimmed().isEmpty()) return true;
    return m_svc->check(m_ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), code.trimmed(),
                        write ? QStringLiteral("W") : QStringLiteral("R"));
}

bool RightsSvcDocRights::department(const QString& code, bool write)
{
    if (!m_departmentsOn || code.trimmed().isEmpty()) return true;
    return m_svc->check(QStringLiteral("Department"), code.trimmed(), write ? QStringLiteral("W") : QStringLiteral("R"));
}

bool DocLockSvcLocks::lock(const QString& type, const QString& operation, const QString& operatorName,
                           const QString& machine, const QString& key)
{
    return m_svc->lock(type, operation, operatorName, machine, {key});
}

bool DocLockSvcLocks::lockForWrite(const QString& type, const QString& operation, const QString& operatorName,
                                   const QString& machine, const QString& key)
{
    return m_svc->lock(type, operation, operatorName, machine, {key}, LockSpan::Write);
}

bool DocLockSvcLocks::unlock(const QString& type, const QString& key) { return m_svc->unlock(type, {key}); }

bool DocLockSvcLocks::holds(const QString& type, const QString& key)
{
    const std::optional<LockHolder> h = m_svc->holder(type, key);
    // A brief lock does not count as held, even by this session. Comparing session ids tells apart
    // two logins of the same operator.
    return h && !h->brief && m_svc->login() && h->session == m_svc->login()->SessionId();
}

namespace {

// Customer 001 named ABC, refused for writing, gives 您没有使用客户[001 ABC]写的权限。
QString refusal(const QString& what, const QString& code, const QString& name, bool write)
{
    return QStringLiteral("您没有使用") + what + QStringLiteral("[") + code + QStringLiteral(" ") + name
           + QStringLiteral("]") + (write ? QStringLiteral("写") : QStringLiteral("读")) + QStringLiteral("的权限。");
}

}  // namespace

QString partnerRightRefusal(Db& db, bool ap, const QString& code, bool write)
{
    const QString name =
        db.scalar(ap ? QStringLiteral("SELECT cVenName FROM Vendor WHERE cVenCode = ?")
                     : QStringLiteral("SELECT cCusName FROM Customer WHERE cCusCode = ?"),
                  {code})
            .toString();
    return refusal(ap ? QStringLiteral("供应商") : QStringLiteral("客户"), code, name, write);
}

QString departmentRightRefusal(Db& db, const QString& code, bool write)
{
    const QString name = db.scalar(QStringLiteral("SELECT cDepName FROM Department WHERE cDepCode = ?"), {code}).toString();
    return refusal(QStringLiteral("部门"), code, name, write);
}

QString writeRightRefusal(const Session& s, const QString& partner, const QString& department)
{
    if (!s.rights) return QString();
    // The partner is tested first, so when both are denied the text names the partner.
    if (!s.rights->partner(partner, true)) return partnerRightRefusal(*s.db, s.isAp(), partner, true);
    if (!s.rights->department(department, true)) return departmentRightRefusal(*s.db, department, true);
    return QString();
}

QString readRightRefusal(const Session& s, const QString& partner, const QString& department)
{
    if (s.rights && !(s.rights->partner(partner, false) && s.rights->department(department, false))) return kNoReadRight;
    return QString();
}

QString storedWriteRefusal(const Session& s, const QString& partner, const QString& department)
{
    // Reading is checked first, so an operator who may not see the document gets the general text
    // and not one that names its partner or department.
    if (const QString r = readRightRefusal(s, partner, department); !r.isEmpty()) return r;
    return writeRightRefusal(s, partner, department);
}

bool ReadableCache::mayRead(const Session& s, const QString& partner, const QString& department)
{
    if (!s.rights) return true;
    // The separator keeps pairs apart: without it, 12 with 3 and 1 with 23 would share the key
    // 123. The session is not part of the key, so a cache must serve one session only, and a right
    // changed later goes unnoticed.
    const QString key = partner + QChar(0x1f) + department;
    auto it = m_known.constFind(key);
    if (it != m_known.constEnd()) return *it;
    const bool ok = s.rights->partner(partner, false) && s.rights->department(department, false);
    m_known.insert(key, ok);
    return ok;
}

QString firstReadable(const Session& s, const QString& sql, const SqlParams& params, const QString& keyColumn,
                      const std::function<bool(const QString& partner, const QString& department)>& mayRead)
{
    constexpr int kPage = 64;
    // The page size is filled into the suffix alone, so a percent sign in the caller's SQL is left
    // as it is. That SQL must bring a stable order and no limit of its own, or pages could repeat
    // or skip rows.
    const QString paged = sql + QStringLiteral(" LIMIT %1 OFFSET ?").arg(kPage);
    for (int offset = 0;; offset += kPage) {
        SqlParams p = params;
        // The offset is the last placeholder in the text, so it goes behind the caller's
        // parameters.
        p.push_back(offset);
        const RecordSet rs = s.db->query(paged, p);
        for (int r = 0; r < rs.recordCount(); ++r)
            if (mayRead(rs.at(r, QStringLiteral("cDwCode")).toString(), rs.at(r, QStringLiteral("cDeptCode")).toString()))
                return rs.at(r, keyColumn).toString();
        // A page that is not full is the last: 130 rows are read at offsets 0, 64 and 128, and the
        // third page returns two. An empty result means no row was readable.
        if (rs.recordCount() < kPage) return QString();
    }
}

}  // namespace arap
