#include "platform/ledger/PostingLookups.h"

#include "platform/db/Db.h"
#include "platform/session/Session.h"

namespace arap {

QString GetTypeClass(const Session& s, const QString& type)
{
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cTypeClass FROM Ap_VouchType WHERE cTypeCode = ?"), {type});
    return v.isNull() ? QString() : v.toString();
}

}  // namespace arap
