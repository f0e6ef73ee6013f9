/*
 * Marks documents as audited, one at a time or as a set, and loads the heads and lines of many
 * documents with one query each. A set is first cleared of documents that already have posted
 * rows, then marked by id and version, and only the documents that were marked get their own rows
 * written. The loaders split their single result into one RecordSet per key.
 */
#include "platform/docsvc/SetAudit.h"

#include "platform/db/Db.h"

#include <QHash>
#include <QSet>

namespace arap {

// An untouched document takes the short way: its lines are checked here for a voucher link and the
// update goes by id and version alone. Otherwise updateAsSaved gets the saved head and lines.
bool markSavedAudited(const Session& s, const HeadTable& t, const ColumnValues& mark, bool untouched, const RecordSet& saved,
                      int extra, const LineTable& lines, const RecordSet& savedLines, const QString& voucherLink)
{
    if (!untouched || saved.isEmpty())
        return updateAsSaved(s, t, mark, saved, extra, lines, savedLines, voucherLink);
    if (savedLines.recordCount() > 0) {
        const int linkAt = savedLines.fieldIndex(voucherLink);
        // Without the link column the lines cannot be shown to be free of vouchers, so the mark is
        // refused.
        if (linkAt < 0) return false;
        for (int r = 0; r < savedLines.recordCount(); ++r)
            if (!savedLines.at(r, linkAt).toString().trimmed().isEmpty()) return false;
    }
    return updateAtVersion(s, t, mark, saved[t.id].toInt64(), saved[t.version].toInt64());
}

// Returns the ids marked, in the order of items. With ids 5, 5 and 7, where 7 already has posted
// rows, only the first 5 is tried.
QList<qint64> auditSet(const Session& s, const HeadTable& t, const ColumnValues& mark, const QList<SetAuditItem>& items)
{
    QList<OwnPosting> postings;
    for (const SetAuditItem& item : items) postings << item.posting;
    QSet<QString> posted;
    // The NUL keeps type and number apart: "1" with "23" and "12" with "3" would otherwise both
    // read "123".
    for (const OwnPosting& p : ownPostingsWithRows(s, postings)) posted.insert(p.type + QChar(0) + p.number);

    QList<std::pair<qint64, qint64>> versions;
    QHash<qint64, const SetAuditItem*> byId;
    for (const SetAuditItem& item : items) {
        if (byId.contains(item.id) || posted.contains(item.posting.type + QChar(0) + item.posting.number)) continue;
        versions.append({item.id, item.version});
        // The pointer leads into items, which must stay unchanged until the rows are gathered
        // below.
        byId.insert(item.id, &item);
    }
    QList<qint64> audited;
    if (versions.isEmpty()) return audited;
    const QSet<qint64> marked = updateManyAtVersion(s, t, mark, versions);
    QList<clsBillList> rows;
    for (const auto& [id, version] : versions) {
        if (!marked.contains(id)) continue;
        audited << id;
        rows << byId.value(id)->ownRows();
    }
    if (!rows.isEmpty()) WriteOwnRows(s, rows);
    return audited;
}

namespace {

// Rows keep their order within a key, so the ORDER BY of rowsByKey survives the split. A key
// without rows has no entry.
QHash<qint64, RecordSet> grouped(const RecordSet& rows, const QString& keyColumn)
{
    QHash<qint64, QList<QVariantList>> byKey;
    const int at = rows.fieldIndex(keyColumn);
    for (const QVariantList& row : rows.rows()) byKey[row.at(at).toLongLong()].append(row);
    QHash<qint64, RecordSet> out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) out.insert(it.key(), RecordSet(rows.fields(), it.value()));
    return out;
}

// For n = 3 this gives "?, ?, ?". Both callers return early on no keys, so the IN list is not
// empty.
QString marks(qsizetype n)
{
    QStringList m;
    for (qsizetype i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}

}  // namespace

QHash<qint64, RecordSet> headsByKey(const Session& s, const QString& table, const QString& keyColumn,
                                    const QList<DocRef>& refs, const QString& where, const SqlParams& values)
{
    // The values of where go first because its placeholders stand before the IN list. A where with
    // a top-level OR needs its own parentheses, as AND is appended to it.
    SqlParams params = values;
    QSet<qint64> asked;
    for (const DocRef& ref : refs) {
        bool isKey = false;
        const qint64 id = ref.key.trimmed().toLongLong(&isKey);
        // Keys that are no number are skipped, and a repeated key is asked for once.
        if (!isKey || asked.contains(id)) continue;
        asked.insert(id);
        params.emplace_back(id);
    }
    if (asked.isEmpty()) return {};
    const QString narrowed = where.isEmpty() ? QString() : where + QStringLiteral(" AND ");
    return grouped(s.db->query(QStringLiteral("SELECT * FROM %1 WHERE %2%3 IN (%4)")
                                   .arg(table, narrowed, keyColumn, marks(asked.size())),
                               params),
                   keyColumn);
}

QHash<qint64, RecordSet> rowsByKey(const Session& s, const QString& table, const QString& keyColumn,
                                   const QList<qint64>& keys, const QString& orderBy)
{
    if (keys.isEmpty()) return {};
    SqlParams params;
    for (const qint64 k : keys) params.emplace_back(k);
    return grouped(s.db->query(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) ORDER BY %4")
                                   .arg(table, keyColumn, marks(keys.size()), orderBy),
                               params),
                   keyColumn);
}

}  // namespace arap
