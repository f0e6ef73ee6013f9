#include "platform/ledger/PostingLookups.h"

#include "platform/db/Db.h"
#include "platform/db/NumberRules.h"
#include "platform/session/Session.h"

namespace arap {

QString GetTypeClass(const Session& s, const QString& type)
{
    if (s.typeMemo) return s.typeMemo->typeClass(*s.db, type);
    DocTypeMemo once;
    return once.typeClass(*s.db, type);
}

}  // namespace arap
