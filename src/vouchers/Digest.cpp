#include "vouchers/Digest.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"

namespace arap {

CodeRemarkSetup ReadCodeRemarkSetup(const Session& s)
{
    CodeRemarkSetup setup;
    if (!s.db) return setup;
    try {
        setup.fields = CodeRemarkFields(*s.db);
        setup.accountItems =
            s.db->query(QStringLiteral("SELECT ccode, remarkitem FROM gl_coderemarkitem ORDER BY ccode, i_id"));
    } catch (const Error&) {
        // Unreadable definitions leave the lines without remarks.
        setup = CodeRemarkSetup{};
    }
    return setup;
}

RecordSet GetDigSet(const Session& s, const QString& procSign)
{
    (void)s;
    (void)procSign;
    return RecordSet();
}

QString MakeDigest(const Session& s, const clsFL& entry, const RecordSet& items)
{
    (void)s;
    (void)items;
    return entry.cDigest;
}

void FillRemark(const Session& s, const QString& account, QHash<QString, QVariant>& remarks, const CodeRemarkSetup& setup)
{
    (void)s;
    (void)account;
    (void)remarks;
    (void)setup;
}

}  // namespace arap
