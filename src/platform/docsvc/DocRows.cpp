/*
 * Reads, compares and writes documents made of one head row and a list of lines. Head updates
 * raise a version column and match only a head that is still as the caller read it, so a
 * concurrent change shows as no row written. Lines hang on their head by a link value; diffLines
 * sorts the sent lines against the stored ones, and writeLines carries out that diff on the same
 * list. SQL text and its bound values are built side by side, so their order has to agree.
 */
#include "platform/docsvc/DocRows.h"

#include "platform/db/Error.h"
#include "platform/db/NullLiterals.h"
#include "platform/docsvc/DocSql.h"
#include "platform/lookups/ArchiveLookups.h"
#include "platform/text/AmountText.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace arap {

namespace {

// Applies when the caller gives an inUse test: drawn numbers have then passed it already, and few
// conflicts are left to expect. Without that test the insert alone finds taken numbers, so
// kMaxNumberSkips applies.
constexpr int kMaxNumberTries = 20;

// Values join params in the order of their marks, so callers put the SET list first in the
// statement and push the WHERE values afterwards.
QString assignments(const ColumnValues& values, SqlParams& params)
{
    QStringList sets;
    for (const auto& [name, value] : values) {
        sets << name + QStringLiteral(" = ?");
        params.push_back(value);
    }
    return sets.join(QStringLiteral(", "));
}

}  // namespace

QString tableName(DocTable table)
{
    switch (table) {
    case DocTable::OtherHead: return QStringLiteral("Ap_Vouch");
    case DocTable::OtherLines: return QStringLiteral("Ap_Vouchs");
    case DocTable::SaleHead: return QStringLiteral("SaleBillVouch");
    case DocTable::SaleLines: return QStringLiteral("SaleBillVouchs");
    case DocTable::CloseHead: return QStringLiteral("Ap_CloseBill");
    case DocTable::CloseLines: return QStringLiteral("Ap_CloseBills");
    case DocTable::PurHead: return QStringLiteral("PurBillVouch");
    case DocTable::PurLines: return QStringLiteral("PurBillVouchs");
    case DocTable::OmHead: return QStringLiteral("OM_PurBillVouch");
    case DocTable::OmLines: return QStringLiteral("OM_PurBillVouchs");
    }
    return QString();
}

namespace {

// "INSERT INTO <table> (<names>) VALUES ", the start of every insert.
QString insertStart(DocTable table, const ColumnValues& names, qsizetype more)
{
    QString sql = QStringLiteral("INSERT INTO ") + tableName(table) + QStringLiteral(" (");
    sql.reserve(sql.size() + qsizetype(names.size()) * 16 + 16 + more);
    bool first = true;
    for (const auto& [name, value] : names) {
        if (!std::exchange(first, false)) sql += QStringLiteral(", ");
        sql += name;
    }
    sql += QStringLiteral(") VALUES ");
    return sql;
}

}  // namespace

// A Null value is written NULL into the text and left out of paramsOf, so
// the two always go together.
QString insertSql(DocTable table, const ColumnValues& values, const QString& returning)
{
    // Made for every insert: written straight into one text.
    NullColumns nulls(values.size());
    // nulls settles which values become the word NULL in the text; paramsOf has to skip the same
    // ones, or later values would slide onto the wrong marks.
    for (std::size_t i = 0; i < values.size(); ++i) nulls.see(i, values[i].second.variant());
    QString sql = insertStart(table, values, qsizetype(values.size()) * 6 + 32 + returning.size());
    sql += QLatin1Char('(') + nulls.marks() + QLatin1Char(')');
    // With a returning list, a conflict on a unique key gives an empty result and no error, which
    // insertNumberedRow reads as a taken number. Without the list a conflict fails as usual.
    if (!returning.isEmpty()) sql += QStringLiteral(" ON CONFLICT DO NOTHING RETURNING ") + returning;
    return sql;
}

SqlParams paramsOf(const ColumnValues& values)
{
    SqlParams p;
    p.reserve(values.size());
    for (const auto& cv : values)
        if (!bindsNull(cv.second.variant())) p.push_back(cv.second);
    return p;
}

// An empty version passes as not stale, so a caller that must have one checks for it, as
// conditionAtSavedVersion does. Text that is no number reads as 0, so "abc" is stale against a
// stored 5.
bool isStale(const QString& sent, qint64 stored)
{
    const QString t = sent.trimmed();
    return !t.isEmpty() && t.toLongLong() != stored;
}

void roundAmounts(DocRows& d, const Columns& head, const Columns& lines, int decimals)
{
    roundAmounts(d.head, head, decimals);
    for (RowValues& l : d.lines) roundAmounts(l, lines, decimals);
}

std::optional<RowValues> conditionAtSavedVersion(const QString& condition, qint64 savedVersion)
{
    QDomDocument holder;
    const QDomElement e = messageElement(condition, holder);
    if (e.isNull()) return std::nullopt;
    RowValues c = RowValues::fromElement(e);
    const QString version = c.value(QStringLiteral("Zorvts")).trimmed();
    if (version.isEmpty() || isStale(version, savedVersion)) return std::nullopt;
    return c;
}

// Only what was sent is checked: an empty number or type matches any stored one.
bool namesStored(const QString& sentNumber, const QString& storedNumber, const QString& sentType,
                 const QString& storedType)
{
    const QString number = sentNumber.trimmed();
    const QString type = sentType.trimmed();
    return (number.isEmpty() || number == storedNumber.trimmed()) && (type.isEmpty() || type == storedType.trimmed());
}

// The version is tested and raised in one statement, so of two writers holding version 7 the first
// leaves 8 and the second matches nothing. False does not tell whether the head is gone, has moved
// on or is in the other audit state.
bool updateAtVersion(const Session& s, const HeadTable& t, const ColumnValues& values, qint64 id, qint64 version,
                     Audited state)
{
    SqlParams params;
    const QString sets = assignments(values, params);
    params.push_back(id);
    params.push_back(version);
    const QString audited = state == Audited::No ? QStringLiteral("=") : QStringLiteral("<>");
    return docWrite(s,
                    QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = ? AND %3 = ? AND COALESCE(%5, '') %6 ''")
                        .arg(tableName(t.table), sets, t.version, t.id, t.checker, audited),
                    params)
           == 1;
}

// Updates the head only if it and its set of lines are still as they were read, tested inside the
// one UPDATE. The values bind in this order: SET values, id, head columns, id and line count, then
// id, line ids and the count again.
bool updateAsSaved(const Session& s, const HeadTable& t, const ColumnValues& values, const RecordSet& saved, int extra,
                   const LineTable& lines, const RecordSet& savedLines, const QString& voucherLink)
{
    if (saved.isEmpty()) return false;
    SqlParams params;
    QString sql = QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE %4 = ?")
                      .arg(tableName(t.table), assignments(values, params), t.version, t.id);
    const qint64 id = saved[t.id].toInt64();
    params.push_back(id);
    const QStringList& names = saved.fieldNames();
    const QVariantList& row = saved.rows().first();
    sql.reserve(sql.size() + 24 * names.size() + 256);
    params.reserve(names.size() + size_t(savedLines.recordCount()) + 8);
    // The last `extra` columns of saved are left out of the comparison. The other names go into
    // the WHERE as they are, so they must be columns of the head table.
    for (int c = 0; c < names.size() - extra; ++c) {
        if (names.at(c).compare(t.id, Qt::CaseInsensitive) == 0) continue;
        const QVariant& v = row.at(c);
        sql += QLatin1String(" AND ");
        sql += names.at(c);
        // A NULL needs IS NULL, since "= ?" is never true for it and the update would match no
        // row.
        if (v.isNull() || !v.isValid()) {
            sql += QLatin1String(" IS NULL");
        } else {
            sql += QLatin1String(" = ?");
            params.emplace_back(v);
        }
    }
    const QString lineTable = tableName(lines.table);
    // Two counts prove the set of lines: with 3 lines saved there must be 3 in all, and 3 unlinked
    // ones among the saved ids. If one was replaced by a new line, the total is still 3 but the
    // second count drops to 2.
    sql += QStringLiteral(" AND (SELECT COUNT(*) FROM %1 WHERE %2 = ?) = ?").arg(lineTable, lines.link);
    params.push_back(id);
    params.push_back(savedLines.recordCount());
    if (savedLines.recordCount() > 0) {
        const int idAt = savedLines.fieldIndex(lines.id);
        const int linkAt = savedLines.fieldIndex(voucherLink);
        if (idAt < 0 || linkAt < 0) return false;
        QStringList marks;
        for (int r = 0; r < savedLines.recordCount(); ++r) {
            // A line linked at its save is left to the full audit.
            if (!savedLines.at(r, linkAt).toString().trimmed().isEmpty()) return false;
            marks << QStringLiteral("?");
        }
        sql += QStringLiteral(" AND (SELECT COUNT(*) FROM %1 WHERE %2 = ? AND COALESCE(%3, '') = '' AND %4 IN (%5)) = ?")
                   .arg(lineTable, lines.link, voucherLink, lines.id, marks.join(QStringLiteral(", ")));
        params.push_back(id);
        for (int r = 0; r < savedLines.recordCount(); ++r) params.push_back(savedLines.at(r, idAt).toInt64());
        params.push_back(savedLines.recordCount());
    }
    return docWrite(s, sql, params) == 1;
}

// Writes the same values to many heads in one statement and answers the ids written. An id of
// versions that is not in the answer had another version, another audit state or no row.
QSet<qint64> updateManyAtVersion(const Session& s, const HeadTable& t, const ColumnValues& values,
                                 const QList<std::pair<qint64, qint64>>& versions, Audited state)
{
    QSet<qint64> written;
    if (versions.isEmpty()) return written;
    SqlParams params;
    const QString sets = assignments(values, params);
    QStringList each;
    // Each id is paired with its own version; two separate IN lists would let id 5 pass with the
    // version of id 6.
    for (const auto& [id, version] : versions) {
        each << QStringLiteral("(%1 = ? AND %2 = ?)").arg(t.id, t.version);
        params.push_back(id);
        params.push_back(version);
    }
    const QString audited = state == Audited::No ? QStringLiteral("=") : QStringLiteral("<>");
    const RecordSet rs = docWriteQuery(
        s,
        QStringLiteral("UPDATE %1 SET %2, %3 = %3 + 1 WHERE (%4) AND COALESCE(%5, '') %6 '' RETURNING %7")
            .arg(tableName(t.table), sets, t.version, each.join(QStringLiteral(" OR ")), t.checker, audited, t.id),
        params);
    for (int r = 0; r < rs.recordCount(); ++r) written.insert(rs.at(r, 0).toInt64());
    return written;
}

// Looks at id and version alone, not at the checker, so after a failed update it can tell a moved
// version from a wrong audit state.
bool isAtVersion(const Session& s, const HeadTable& t, qint64 id, qint64 version)
{
    return s.db
        ->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ?").arg(tableName(t.table), t.id, t.version),
                 {id, version})
        .isValid();
}

bool deleteAtVersion(const Session& s, const HeadTable& t, qint64 id, qint64 version)
{
    return docWrite(s,
                    QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ? AND COALESCE(%4, '') = ''")
                        .arg(tableName(t.table), t.id, t.version, t.checker),
                    {id, version})
           == 1;
}

// The insert itself is the final test of the number. returning must not be empty, as only then
// does insertSql turn a conflict into an empty result. On success, values still holds the number
// that was stored.
std::optional<RecordSet> insertNumberedRow(const Session& s, const HeadTable& t, ColumnValues& values,
                                           const NumberRule& rule, QString number, bool typed, const NumberInUse& inUse,
                                           const std::function<void(ColumnValues&, const QString& number)>& place,
                                           const QString& returning)
{
    if (!typed) number = drawNumber(*s.db, rule, s.sysId(), inUse);
    const int tries = inUse ? kMaxNumberTries : kMaxNumberSkips;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // place runs before each try, so it must overwrite the number of the try before, not add a
        // second one.
        place(values, number);
        RecordSet row = docWriteQuery(s, insertSql(t.table, values, returning), paramsOf(values));
        if (!row.isEmpty()) return row;
        // The number is taken: retake it, or refuse a typed one.
        if (typed && !rule.retake) return std::nullopt;
        number = drawNumber(*s.db, rule, s.sysId(), inUse);
    }
    return std::nullopt;
}

// Asking for the id both gives the result and turns on the conflict handling of insertSql. nullopt
// stands for a refused typed number, tries that ran out, or a NULL id.
std::optional<QVariant> insertNumbered(const Session& s, const HeadTable& t, ColumnValues& values, const NumberRule& rule,
                                       QString number, bool typed, const NumberInUse& inUse,
                                       const std::function<void(ColumnValues&, const QString& number)>& place)
{
    const std::optional<RecordSet> row = insertNumberedRow(s, t, values, rule, std::move(number), typed, inUse, place, t.id);
    if (!row || row->at(0, 0).isNull()) return std::nullopt;
    return row->at(0, 0).value();
}

DocRows readRows(const QDomDocument& head, const QDomDocument& body)
{
    DocRows d;
    const QList<RowValues> heads = rowsetValues(head);
    if (!heads.isEmpty()) d.head = heads.first();
    d.lines = rowsetValues(body);
    return d;
}

void writeRows(const DocRows& rows, const QStringList& headFields, const QStringList& bodyFields, QDomDocument& head,
               QDomDocument& body)
{
    fillRowset(head, headFields, {rows.head});
    fillRowset(body, bodyFields, rows.lines);
}

// Runs one field change through apply on rows read from the documents. They are rewritten only
// when apply agrees, so a refusal or an Error thrown by apply leaves head and body as they were,
// with an Error's text in errText.
bool applyCell(const QString& cell, QDomDocument& head, QDomDocument& body, const FieldApply& apply,
               const QStringList& headFields, const QStringList& bodyFields, QString& errText)
{
    errText.clear();
    QDomDocument holder;
    const QDomElement e = messageElement(cell, holder);
    if (e.isNull() || e.tagName() != QLatin1String("cell")) {
        errText = QStringLiteral("字段变化格式不正确。");
        return false;
    }
    const RowValues c = RowValues::fromElement(e);
    const QString key = c.value(QStringLiteral("key")).trimmed();
    if (!Db::isPlainIdentifier(key)) {
        errText = QStringLiteral("字段[") + key + QStringLiteral("]不正确。");
        return false;
    }
    try {
        DocRows d = readRows(head, body);
        // A location of 1 means a line, any other value or none the head; a missing row number
        // reads as 0.
        const bool line = c.value(QStringLiteral("location")).trimmed().toInt() == 1;
        const bool ok = apply(d, line, c.value(QStringLiteral("row")).trimmed().toInt(), key, c.value(QStringLiteral("value")), errText);
        if (ok) writeRows(d, headFields, bodyFields, head, body);
        return ok;
    } catch (const Error& ex) {
        errText = ex.description();
        return false;
    }
}

bool isDeletedLine(const RowValues& line)
{
    return line.value(QStringLiteral("editprop")).trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
}

namespace {

bool sameValues(const RowValues& a, const RowValues& b, const QStringList& ignored)
{
    // An empty value and a missing one read alike.
    const auto within = [&ignored](const RowValues& x, const RowValues& y) {
        for (const auto& [name, value] : x.items())
            if (y.value(name) != value && !ignored.contains(name, Qt::CaseInsensitive)) return false;
        return true;
    };
    // Both directions are needed: a field that only b holds never comes up while walking a.
    return within(a, b) && within(b, a);
}

QList<const RowValues*> linesKept(const QList<RowValues>& lines)
{
    QList<const RowValues*> out;
    for (const RowValues& l : lines)
        if (!isDeletedLine(l)) out << &l;
    return out;
}

}  // namespace

// Lines are compared by position once the deleted ones are dropped, so the same lines in another
// order make a different document. ignoredHeadFields applies to the head alone.
bool sameDocument(const DocRows& a, const DocRows& b, const QStringList& ignoredHeadFields)
{
    if (!sameValues(a.head, b.head, ignoredHeadFields)) return false;
    const QList<const RowValues*> la = linesKept(a.lines);
    const QList<const RowValues*> lb = linesKept(b.lines);
    if (la.size() != lb.size()) return false;
    for (int i = 0; i < la.size(); ++i)
        if (!sameValues(*la.at(i), *lb.at(i), {})) return false;
    return true;
}

// values is the starting list and goes back with the new codes appended in line order, each once.
// Lines A, B, a deleted C and A again, added to an empty list, give A, B.
QStringList keptLineValues(const QList<RowValues>& lines, const QString& field, QStringList values)
{
    for (const RowValues& l : lines) {
        const QString v = l.value(field).trimmed();
        if (!isDeletedLine(l) && !v.isEmpty() && !values.contains(v)) values << v;
    }
    return values;
}

QSet<QString> knownInventories(const Session& s, const QList<RowValues>& lines)
{
    // Read at once.
    const QStringList codes = keptLineValues(lines, QStringLiteral("cInvCode"));
    QSet<QString> known;
    if (codes.isEmpty()) return known;
    SqlParams params;
    const RecordSet rs =
        s.db->query(QStringLiteral("SELECT cInvCode FROM Inventory WHERE cInvCode IN (%1)").arg(valueMarks(codes, params)), params);
    for (int r = 0; r < rs.recordCount(); ++r) known.insert(rs.at(r, 0).toString());
    return known;
}

// Checks all the named archives in one query: each part tags its rows 1 to 4 and the loop sorts
// them by that tag. Parts not asked for are left out, so an unset department or person can also
// mean that its code was empty.
NamedArchives readNamedArchives(const Session& s, const QStringList& partners, const QString& department,
                                const QString& person, const QList<RowValues>& lines)
{
    const PartnerColumns p = partnerColumns(s.isAp());
    QStringList asked;
    for (const QString& c : partners)
        if (!c.isEmpty() && !asked.contains(c)) asked << c;
    const QStringList inventories = keptLineValues(lines, QStringLiteral("cInvCode"));
    SqlParams params;
    QStringList parts;
    if (!asked.isEmpty())
        parts << QStringLiteral("SELECT 1 AS what, %1 AS code FROM %2 WHERE %1 IN (%3)").arg(p.code, p.table, valueMarks(asked, params));
    if (!department.isEmpty()) {
        parts << QStringLiteral("SELECT 2, cDepCode FROM Department WHERE cDepCode = ?");
        params.emplace_back(department);
    }
    if (!person.isEmpty()) {
        parts << QStringLiteral("SELECT 3, cPersonCode FROM Person WHERE cPersonCode = ?");
        params.emplace_back(person);
    }
    if (!inventories.isEmpty())
        parts << QStringLiteral("SELECT 4, cInvCode FROM Inventory WHERE cInvCode IN (%1)").arg(valueMarks(inventories, params));
    NamedArchives known;
    if (parts.isEmpty()) return known;
    const RecordSet rs = s.db->query(parts.join(QStringLiteral(" UNION ALL ")), params);
    // Rows are read by position, since a UNION takes its column names from the first part, and
    // only the partner part names them what and code.
    for (int r = 0; r < rs.recordCount(); ++r) {
        const QString code = rs.at(r, 1).toString();
        switch (rs.at(r, 0).toInt()) {
        case 1: known.partners.insert(code); break;
        case 2: known.department = true; break;
        case 3: known.person = true; break;
        default: known.inventories.insert(code); break;
        }
    }
    return known;
}

// A subselect, not a join: a line whose inventory is missing keeps its row and shows a NULL name.
QString inventoryNameColumn(const QString& alias)
{
    return QStringLiteral("(SELECT i.cInvName FROM Inventory i WHERE i.cInvCode = %1.cInvCode) AS invName").arg(alias);
}

// Pushes the values at the moment of the call, so it must run after the values of all earlier
// marks in the statement are pushed. Three values give "?, ?, ?"; an empty list gives an empty
// text, so callers here test for that first.
QString valueMarks(const QStringList& values, SqlParams& params)
{
    QStringList marks;
    for (const QString& v : values) {
        params.push_back(v);
        marks << QStringLiteral("?");
    }
    return marks.join(QStringLiteral(", "));
}

namespace {

// The head's and the lines' fields of a joined result, kept for as long as
// its statement returns the same fields (the joined fields are shared then).
struct SplitFields {
    // Holding the shared pointer keeps its address from being reused, so comparing pointers is
    // enough to recognise the same field list.
    std::shared_ptr<const RecordSet::Fields> joined;
    int at = 0;
    std::shared_ptr<const RecordSet::Fields> head;
    std::shared_ptr<const RecordSet::Fields> lines;
};

const SplitFields& splitFieldsOf(const RecordSet& joined, int at)
{
    // One store per thread, so no lock is needed. The returned reference lasts only until the next
    // call on the thread, which may move or drop entries; once 16 are held, the oldest goes.
    thread_local std::vector<SplitFields> known;
    for (const SplitFields& k : known)
        if (k.joined == joined.fields() && k.at == at) return k;
    if (known.size() >= 16) known.erase(known.begin());
    const QStringList& names = joined.fieldNames();
    known.push_back({joined.fields(), at, std::make_shared<const RecordSet::Fields>(names.mid(0, at)),
                     std::make_shared<const RecordSet::Fields>(names.mid(at + 1))});
    return known.back();
}

}  // namespace

HeadAndLines splitHeadAndLines(const RecordSet& joined, const QString& marker, const QString& lineKey)
{
    HeadAndLines out;
    const int at = joined.fieldIndex(marker);
    if (at < 0 || joined.isEmpty()) return out;
    const SplitFields& split = splitFieldsOf(joined, at);
    const QStringList& lineNames = split.lines->names;
    int key = -1;
    for (int i = 0; i < lineNames.size() && key < 0; ++i)
        if (lineNames.at(i).compare(lineKey, Qt::CaseInsensitive) == 0) key = i;
    QList<QVariantList> lines;
    for (const QVariantList& row : joined.rows()) {
        QVariantList line = row.mid(at + 1);
        // A head without lines comes out of an outer join as one row with NULL line columns; the
        // NULL key keeps it from being taken for a line.
        if (key >= 0 && !line.at(key).isNull()) lines << std::move(line);
    }
    out.head = RecordSet(split.head, {joined.rows().first().mid(0, at)});
    out.lines = RecordSet(split.lines, std::move(lines));
    return out;
}

bool LineDiff::changed() const
{
    if (!added.isEmpty() || !removed.isEmpty()) return true;
    for (const Kept& k : kept)
        if (k.changed) return true;
    return false;
}

// Indexes in the result point into lines, deleted ones included. With 11, 12 and 13 stored,
// sending 11 altered, 12 marked deleted and a line without an id gives kept 0 (id 11, changed),
// added 2, and removed 12 and 13, the last because it was not sent.
LineDiff diffLines(const QList<RowValues>& lines, const RecordSet& stored, const LineTable& t)
{
    QHash<qint64, int> storedRow;
    for (int r = 0; r < stored.recordCount(); ++r) storedRow.insert(stored.at(r, t.id).toInt64(), r);
    LineDiff diff;
    QSet<qint64> kept;
    for (int i = 0; i < lines.size(); ++i) {
        const RowValues& l = lines.at(i);
        if (isDeletedLine(l)) continue;
        const qint64 id = l.value(t.id).toLongLong();
        if (!storedRow.contains(id) || kept.contains(id)) {
            diff.added << i;
            continue;
        }
        kept.insert(id);
        const bool same = sameAsStored(editableValues(l, *t.columns), stored, storedRow.value(id), {t.columns});
        diff.kept << LineDiff::Kept{i, id, !same};
    }
    for (int r = 0; r < stored.recordCount(); ++r) {
        const qint64 id = stored.at(r, t.id).toInt64();
        if (!kept.contains(id)) diff.removed << id;
    }
    return diff;
}

namespace {

ColumnValues lineValues(const LineTable& t, const RowValues& line, const QString& link)
{
    ColumnValues values = editableValues(line, *t.columns);
    values.emplace_back(t.link, link);
    return values;
}

}  // namespace

RecordSet insertLines(const Session& s, const LineTable& t, const QList<RowValues>& lines, const QString& link,
                      const QString& returning)
{
    // Every line has the same columns (all editable ones), so the lines go
    // in one INSERT of many rows.
    QList<ColumnValues> rows;
    for (const RowValues& l : lines)
        if (!isDeletedLine(l)) rows << lineValues(t, l, link);
    if (rows.isEmpty()) return RecordSet();
    // A column Null in every line is written NULL; the others are bound.
    const std::size_t columns = rows.front().size();
    // NULL is decided per column, not per cell, because all rows share one text of marks. For 3
    // lines of 2 columns, one NULL throughout, 3 values are bound; a column NULL in only some
    // lines binds all 3 of its values, NULLs included.
    NullColumns nulls(columns);
    for (const ColumnValues& r : rows)
        for (std::size_t c = 0; c < columns; ++c) nulls.see(c, r[c].second.variant());
    const QString one = QLatin1Char('(') + nulls.marks() + QLatin1Char(')');
    QString sql = insertStart(t.table, rows.front(), (one.size() + 2) * rows.size() + 16 + returning.size());
    SqlParams params;
    params.reserve(columns * std::size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) sql += QStringLiteral(", ");
        sql += one;
        for (std::size_t c = 0; c < columns; ++c)
            if (!nulls.isNull(c)) params.push_back(rows.at(i)[c].second);
    }
    const RecordSet stored = docWriteQuery(s, sql + QStringLiteral(" RETURNING ") + returning, params);
    // The lines in the order they were given: their keys rise with it.
    const int key = stored.fieldIndex(t.id);
    // RETURNING promises no order, hence the sort; if returning leaves out the key, the rows stay
    // as they came.
    QList<QVariantList> ordered = stored.rows();
    if (key >= 0)
        std::stable_sort(ordered.begin(), ordered.end(),
                         [key](const QVariantList& a, const QVariantList& b) { return a.at(key).toLongLong() < b.at(key).toLongLong(); });
    return RecordSet(stored.fields(), std::move(ordered));
}

void writeLines(const Session& s, const LineTable& t, const QList<RowValues>& lines, const LineDiff& diff,
                const QString& link, const QString& storedLink)
{
    // When the link changes, unchanged kept lines are written too, or they would stay behind on
    // the old link.
    const bool relinked = link != storedLink;
    QHash<int, LineDiff::Kept> kept;
    for (const LineDiff::Kept& k : diff.kept) kept.insert(k.index, k);
    const QString table = tableName(t.table);
    for (int i = 0; i < lines.size(); ++i) {
        const bool isKept = kept.contains(i);
        if (!isKept && !diff.added.contains(i)) continue;
        if (isKept && !kept.value(i).changed && !relinked) continue;
        const ColumnValues values = lineValues(t, lines.at(i), link);
        if (!isKept) {
            docWrite(s, insertSql(t.table, values), paramsOf(values));
            continue;
        }
        SqlParams params;
        const QString sets = assignments(values, params);
        params.push_back(kept.value(i).id);
        // The row still carries the old link until this update, so the WHERE looks for storedLink
        // while the SET list writes the new one. It also keeps the update off a line that has
        // since moved to another link.
        params.push_back(storedLink);
        docWrite(s, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4 = ?").arg(table, sets, t.id, t.link), params);
    }
    for (const qint64 id : diff.removed)
        docWrite(s, QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 = ?").arg(table, t.id, t.link), {id, storedLink});
}

void deleteLines(const Session& s, const LineTable& t, const QString& link)
{
    docWrite(s, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tableName(t.table), t.link), {link});
}

void setLinesAmounts(ColumnValues& head, const QList<RowValues>& lines, const QString& foreign, const QString& local)
{
    Money f, l;
    for (const RowValues& line : lines) {
        if (isDeletedLine(line)) continue;
        f += readAmount(line.value(foreign)).value_or(Money());
        l += readAmount(line.value(local)).value_or(Money());
    }
    setColumnValue(head, QStringLiteral("iLinesAmount_f"), f);
    setColumnValue(head, QStringLiteral("iLinesAmount"), l);
}

}  // namespace arap
