/*
 * Decides whether the user may use the parties named on a note, and reads a note back for an
 * operation under the user's rights. Both use the session's PubSvc when there is one and do
 * without its rights when there is none. Refusals and missing notes are reported in the returned
 * struct, not by a message shown here.
 */
#include "notes/NoteAccess.h"

#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"

namespace arap {

NoteRightsAnswer CheckNoteRights(const Session& s, const QString& unitName, const QString& departmentName,
                                 const QString& endorserName)
{
    NoteRightsAnswer a;
    if (!s.pub) return a;
    const PubSvc& pub = *s.pub;
    // Rights are checked by code, so the name is translated first. Only -1 counts as granted; 0 or
    // 1, for instance, is a refusal.
    const auto partnerRefused = [&](const QString& name) {
        const QString code = pub.CodeName(PubSvc::Archive::Unit, name.trimmed(), PubSvc::kToCode);
        return pub.PartnerRight(code, QStringLiteral("W")) != -1;
    };
    if (!unitName.trimmed().isEmpty() && partnerRefused(unitName)) {
        a.allowed = false;
        a.reason = QStringLiteral("你没有使用承兑单位[") + unitName + QStringLiteral("]的权限。");
        return a;
    }
    if (!departmentName.trimmed().isEmpty()) {
        const QString code = pub.CodeName(PubSvc::Archive::Department, departmentName.trimmed(), PubSvc::kToCode);
        if (pub.DeptRight(code, QStringLiteral("W")) != -1) {
            a.allowed = false;
            a.reason = QStringLiteral("你没有使用部门[") + departmentName + QStringLiteral("]的权限。");
            return a;
        }
    }
    // The endorser is checked only outside AP. This is the last check, so an earlier refusal has
    // already returned with its own reason.
    if (!s.isAp() && !endorserName.trimmed().isEmpty() && partnerRefused(endorserName)) {
        a.allowed = false;
        a.reason = QStringLiteral("你没有使用背书单位[") + endorserName + QStringLiteral("]的权限。");
    }
    return a;
}

NoteForOperation ReadNoteForOperation(const Session& s, qint64 autoId, const QString& versionText)
{
    NoteForOperation n;
    bool number = false;
    const qint64 version = versionText.trimmed().toLongLong(&number);
    // A version text that is empty or not a whole number ends here as not found, before any query
    // runs.
    if (!number) return n;
    const bool ap = s.isAp();
    QString sql = ap ? QStringLiteral("SELECT n.Auto_ID, n.cVouchType, n.cLink FROM Ap_Note n INNER JOIN Vendor "
                                      "ON n.cDwCode = Vendor.cVenCode WHERE n.Auto_ID = ? AND n.cFlag = ?")
                     : QStringLiteral("SELECT n.Auto_ID, n.cVouchType, n.cLink FROM Ap_Note n INNER JOIN Customer "
                                      "ON n.cDwCode = Customer.cCusCode WHERE n.Auto_ID = ? AND n.cFlag = ?");
    if (s.pub) {
        const QString rights = s.pub->AuthCondition(ap ? QStringLiteral("Vendor.iid") : QStringLiteral("Customer.iid"),
                                                    QStringLiteral("n.cDeptCode"));
        // The condition is joined in as text ahead of the version's placeholder. The three values
        // bind by position, so it must bring no question mark of its own.
        if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    }
    // A note whose Zorvts differs from the caller's version yields no row. The caller cannot tell
    // this from a note that is absent, barred by rights or without a matching partner record.
    sql += QStringLiteral(" AND n.Zorvts = ?");
    const RecordSet rs = s.db->query(sql, {autoId, s.sysId(), version});
    if (rs.isEmpty()) return n;
    n.found = true;
    n.autoId = rs[QStringLiteral("Auto_ID")].toInt64();
    n.cVouchType = rs[QStringLiteral("cVouchType")].toString();
    n.cLink = rs[QStringLiteral("cLink")].toString();
    return n;
}

}  // namespace arap
