/*
 * Both public queries run the same SELECT with a different filter and pass the rows to
 * namedDocuments, which reads them by column position, drops pairs that name no document or note,
 * removes repeats and then looks up the type names.
 */
#include "vouchers/VoucherDocuments.h"

#include "platform/db/Db.h"
#include "platform/docsvc/DocKinds.h"
#include "platform/session/Session.h"

#include <QHash>
#include <QSet>

namespace arap {

namespace {

bool isNote(const QString& code) { return code == QLatin1String("50") || code == QLatin1String("51"); }

// The named documents of the rows (cVouchType, cVouchID, cCoVouchType,
// cCoVouchID in that order), each once.
QList<ViewedDocument> namedDocuments(const Session& s, const QString& sysId, const RecordSet& rows)
{
    QList<ViewedDocument> out;
    QSet<QString> seen;
    for (int r = 0; r < rows.recordCount(); ++r) {
        // c = 0 reads the row's own pair and c = 2 its counter pair, so one row can add two
        // entries.
        for (int c = 0; c < 4; c += 2) {
            const QString type = rows.at(r, c).toString().trimmed();
            const QString number = rows.at(r, c + 1).toString().trimmed();
            if (number.isEmpty() || !(IsDocumentCode(type) || isNote(type))) continue;
            // The tab keeps the parts distinct: without it "1" + "23" and "12" + "3" would give
            // the same key.
            const QString key = type + QLatin1Char('\t') + number;
            if (seen.contains(key)) continue;
            seen.insert(key);
            out << ViewedDocument{type, QString(), number};
        }
    }
    // Names of this side's types; "9E"-like shared codes carry both letters.
    QHash<QString, QString> names;
    // "AR" gives "R", so the pattern %R% matches a flag holding that letter alone or with others.
    const QString letter = sysId.right(1);
    for (ViewedDocument& d : out) {
        // One query per distinct type; an empty name is cached too and not asked for again.
        if (!names.contains(d.type))
            names.insert(d.type, s.db->scalar(QStringLiteral("SELECT cTypeName FROM Ap_VouchType WHERE cTypeCode = ? "
                                                             "AND cFlag LIKE ?"),
                                              {d.type, QLatin1Char('%') + letter + QLatin1Char('%')})
                                     .toString());
        d.typeName = names.value(d.type);
    }
    return out;
}

// namedDocuments depends on this column order. The trailing blank lets callers append AND, and the
// side is the first parameter.
const QString kRows = QStringLiteral("SELECT cVouchType, cVouchID, cCoVouchType, cCoVouchID FROM Ap_Detail WHERE cFlag = ? ");

}  // namespace

bool IsDocumentCode(const QString& code)
{
    // Notes are not covered here; namedDocuments admits them through isNote.
    switch (GetVouchKind(code)) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9:
        return true;
    default:
        return false;
    }
}

QList<ViewedDocument> ProcessingDocuments(const Session& s, const QString& sysId, const QString& cProcStyle,
                                          const QString& cCancelNo)
{
    return namedDocuments(
        s, sysId,
        s.db->query(kRows + QStringLiteral("AND cProcStyle = ? AND cCancelNo = ? ORDER BY Auto_ID"), {sysId, cProcStyle, cCancelNo}));
}

QList<ViewedDocument> VoucherDocuments(const Session& s, const QString& sysId, const QString& voucherId)
{
    // The first occurrence of a document is kept, so ORDER BY Auto_ID decides its place in the
    // list.
    return namedDocuments(s, sysId, s.db->query(kRows + QStringLiteral("AND cPZID = ? ORDER BY Auto_ID"), {sysId, voucherId}));
}

}  // namespace arap
