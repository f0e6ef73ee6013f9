/*
 * Looks up the rights of the listed buttons in one call and names the buttons whose right is not
 * held; without a login or a system database the list is empty, so nothing is hidden.
 */
#include "platform/suite/ButtonRights.h"

#include "platform/db/Db.h"
#include "platform/suite/Login.h"

namespace arap {

QStringList HiddenButtons(Login& login, const QString& key)
{
    QStringList hidden;
    if (!login.isLoggedIn()) return hidden;
    const std::shared_ptr<Db> sys = login.systemDb();
    if (!sys) return hidden;
    const RecordSet rs =
        sys->query(QStringLiteral("SELECT cButton, cAuth_ID FROM arap_ButtonRight WHERE cKey = ? ORDER BY cButton"), {key});
    QStringList rights;
    for (int r = 0; r < rs.recordCount(); ++r) rights << rs.at(r, QStringLiteral("cAuth_ID")).toString().trimmed();
    const QSet<QString> held = login.HeldRights(rights);
    // rights[r] belongs to row r, which is why blank rights stay in the list; a blank one never
    // hides its button.
    for (int r = 0; r < rs.recordCount(); ++r)
        if (!rights[r].isEmpty() && !held.contains(rights[r])) hidden << rs.at(r, QStringLiteral("cButton")).toString();
    return hidden;
}

}  // namespace arap
