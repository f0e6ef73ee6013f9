/*
 * Gathers the amounts still open on documents into a temporary table, and settles or reopens them
 * in the stored documents. gatherOpenItems fills tmp_openitems with one UNION over the head
 * tables, and gatheredOpenItems reads it back on the same connection. applyOpenChanges groups
 * changes by head table, works them out in memory as Targets and writes once all have passed; the
 * version of a document's head guards its writes. undoOpenItems turns the Ap_Detail rows of one
 * processing into negative changes for applyOpenChanges, then deletes those rows. Both writers
 * need a transaction, which they leave open for the caller.
 */
#include "platform/openitems/OpenItems.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/docsvc/DocRows.h"
#include "platform/ledger/OpenAmountMessages.h"
#include "platform/session/Writes.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/AmountText.h"

#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <map>
#include <optional>
#include <vector>

Q_LOGGING_CATEGORY(lcOpenItems, "arap.openitems")

namespace arap {

namespace {

constexpr int kOpenItemsError = 50210;
constexpr int kBatchRows = 100;   // rows per bound insert into a temporary table
constexpr int kKeysPerRead = 500; // keys per IN list of a read
// Counts the changed rows over all tables of a call: 20 go through writeRows, 21 through
// tmp_openchanges and writeTable.
constexpr int kRowsOneByOne = 20; // up to this many rows are written one by one

const QString kItems = QStringLiteral("tmp_openitems");
const QString kChanges = QStringLiteral("tmp_openchanges");

// Made once per connection; a rolled back transaction may take it away
// again (PostgreSQL), so its presence is asked each time.
void ensureTempTable(const Session& s, const QString& name, const QString& columns)
{
    Db& db = *s.db;
    // Both lookups see temporary tables alone, so a permanent table of the same name does not
    // count. to_regclass yields null for an unknown name, where a plain reference would raise an
    // error and abort the PostgreSQL transaction.
    const QVariant found =
        db.isSqlite() ? db.scalar(QStringLiteral("SELECT 1 FROM sqlite_temp_master WHERE type = 'table' AND name = ?"),
                                  {name})
                      : db.scalar(QStringLiteral("SELECT 1 WHERE to_regclass(?) IS NOT NULL"),
                                  {QStringLiteral("pg_temp.") + name});
    if (found.isValid() && !found.isNull()) return;
    // A table that is already there is taken as it stands, so the column list of a name has to
    // stay the same for the life of a connection.
    db.exec(QStringLiteral("CREATE TEMP TABLE %1 (%2)").arg(name, columns));
}

void ensureItems(const Session& s)
{
    ensureTempTable(s, kItems,
                    QStringLiteral("vtype TEXT, docKey BIGINT, lineKey BIGINT, vnumber TEXT, partner TEXT, "
                                   "currency TEXT, department TEXT, person TEXT, vdate TEXT, due TEXT, "
                                   "openL BIGINT, openF BIGINT, amount BIGINT, amountF BIGINT, version BIGINT"));
}

void ensureChanges(const Session& s)
{
    // tbl holds the index of the table within the current call, so rows of several tables can
    // share this one and equal line keys of different tables stay apart.
    ensureTempTable(s, kChanges,
                    QStringLiteral("tbl INTEGER, docKey BIGINT, lineKey BIGINT, version BIGINT, newL BIGINT, "
                                   "newF BIGINT, newS DOUBLE PRECISION, inDate TEXT, deltaL BIGINT, deltaF BIGINT"));
}

// True when value lies between zero and amount, widened by slack at both ends; the sign of slack
// does not matter. A negative amount mirrors the range: for -100 with slack 1, values from -101 to
// 1 pass.
bool within(Money value, Money amount, Money slack = Money())
{
    if (slack < Money()) slack = -slack;
    return amount >= Money() ? value >= -slack && value <= amount + slack : value <= slack && value >= amount - slack;
}

// Year, month, day with leading zeros, so comparing the texts compares the dates.
QString isoDate(const QDate& d) { return d.toString(Qt::ISODate); }

// The kinds whose open amounts one statement reads: one per head table,
// with the codes of that table on the side.
struct TableOfKinds {
    const DocKind* kind;  // the first row of the table
    QStringList codes;    // exact codes on the side; empty: every code (prefix kinds)
};

// One entry per head table that has a kind on the side; an empty family list lets every family in.
// A prefix kind clears the codes, because an IN list cannot match prefixes. selectOf then sets no
// condition on the type, and the side column, where the table has one, still limits the rows.
QList<TableOfKinds> tablesOnSide(Side side, const QList<DocFamily>& families)
{
    QList<TableOfKinds> tables;
    for (const DocKind* first : openAmountKinds()) {
        if (!families.isEmpty() && !families.contains(first->family)) continue;
        TableOfKinds t{first, {}};
        bool any = false, prefix = false;
        for (const DocKind& k : docKinds()) {
            if (k.head != first->head || !k.onSide(side)) continue;
            any = true;
            if (k.prefix) prefix = true;
            else t.codes << k.code;
        }
        if (!any) continue;
        if (prefix) t.codes.clear();
        tables << t;
    }
    return tables;
}

// One SELECT of the UNION: names from the table of kinds only, every
// selection value bound.
QString selectOf(const TableOfKinds& t, const OpenItemSelection& sel, SqlParams& params)
{
    const DocKind& k = *t.kind;
    const OpenColumns& o = k.open;
    const bool line = o.level == OpenLevel::Line;
    const QString src = line ? QStringLiteral("l.") : QStringLiteral("h.");
    QString openL, openF;
    // With settledStored the "open" column holds what is settled: an amount of 100 with 30 stored
    // there has 70 open. Otherwise the column is the open amount itself.
    if (o.settledStored) {
        openL = QStringLiteral("COALESCE(%1%2, 0) - COALESCE(%1%3, 0)").arg(src, o.amount, o.open);
        openF = QStringLiteral("COALESCE(%1%2, 0) - COALESCE(%1%3, 0)").arg(src, o.amountF, o.openF);
    } else {
        openL = QStringLiteral("COALESCE(%1%2, 0)").arg(src, o.open);
        openF = QStringLiteral("COALESCE(%1%2, 0)").arg(src, o.openF);
    }
    // The columns match the INSERT list of gatherOpenItems by position. For head-level kinds the
    // head key fills both docKey and lineKey.
    QString sql = QStringLiteral("SELECT h.%1, h.%2, %3%4, h.%5, h.%6, h.%7, h.%8, h.%9, h.%10, h.%11, ")
                      .arg(k.typeColumn, k.headKey, src, line ? k.lineKey : k.headKey, k.numberColumn, k.partnerColumn,
                           k.currencyColumn, k.departmentColumn, k.personColumn, k.dateColumn, k.dueColumn);
    sql += QStringLiteral("%1, %2, COALESCE(%3%4, 0), COALESCE(%3%5, 0), h.%6 FROM %7 h")
               .arg(openL, openF, src, o.amount, o.amountF, k.versionColumn, k.headTableName());
    if (line) sql += QStringLiteral(" INNER JOIN %1 l ON l.%2 = h.%2").arg(k.lineTableName(), k.headKey);
    // An item open in just one of the two amounts is kept; one settled in both drops out.
    sql += QStringLiteral(" WHERE (%1 <> 0 OR %2 <> 0)").arg(openL, openF);
    // The marks are positional and all SELECTs of the UNION share one parameter list, so each
    // condition from here on has to add its values in the same order as its marks.
    if (!k.sideColumn.isEmpty()) {
        sql += QStringLiteral(" AND h.%1 = ?").arg(k.sideColumn);
        params.emplace_back(sideText(sel.side));
    }
    if (!t.codes.isEmpty()) {
        sql += QStringLiteral(" AND h.%1 IN (%2)").arg(k.typeColumn, valueMarks(t.codes, params));
    }
    // Receipt lines of other expenses keep no open amount of the partner.
    if (k.family == DocFamily::ReceiptPayment) sql += QStringLiteral(" AND COALESCE(l.iType, 0) < 2");
    if (!sel.partners.isEmpty())
        sql += QStringLiteral(" AND h.%1 IN (%2)").arg(k.partnerColumn, valueMarks(sel.partners, params));
    const auto equal = [&](const QString& column, const QString& value) {
        if (value.isEmpty()) return;
        sql += QStringLiteral(" AND h.%1 = ?").arg(column);
        params.emplace_back(value);
    };
    equal(k.currencyColumn, sel.currency);
    equal(k.departmentColumn, sel.department);
    equal(k.personColumn, sel.person);
    const auto range = [&](const QString& column, const QDate& from, const QDate& to) {
        if (from.isValid()) {
            sql += QStringLiteral(" AND h.%1 >= ?").arg(column);
            params.emplace_back(isoDate(from));
        }
        if (to.isValid()) {
            // Dates are stored as text, some with a time after them.
            sql += QStringLiteral(" AND h.%1 < ?").arg(column);
            // An end date of 2024-03-31 becomes < '2024-04-01', which keeps '2024-03-31 10:15:00';
            // comparing with <= against the day itself would lose that row.
            params.emplace_back(isoDate(to.addDays(1)));
        }
    };
    range(k.dateColumn, sel.from, sel.to);
    range(k.dueColumn, sel.dueFrom, sel.dueTo);
    if (sel.auditedOnly) sql += QStringLiteral(" AND COALESCE(h.%1, '') <> ''").arg(k.checkerColumn);
    return sql;
}

// Throws unless the caller has begun a transaction, because amounts, versions and Ap_Detail rows
// have to be kept or lost together.
void requireTransaction(const Session& s, const char* routine)
{
    if (!s.db->inTransaction())
        throw Error(kOpenItemsError, QString::fromLatin1(routine), QStringLiteral("未结算金额只能在事务中写入。"));
}

// ---- the writer ----------------------------------------------------------

// A stored line (or head) a change applies to, and what the change makes of it.
struct Target {
    int table = 0;  // index into the tables of the call
    qint64 docKey = 0, lineKey = 0, version = 0;
    Money amount, amountF, stored, storedF;  // stored: the open (or settled) columns as stored
    QVariant quantity, openQuantity;         // head-level kinds: iAmount_s, iRAmount_s
    QVariant inDate;
    // An uncounted line still gets its own amounts written, but adds nothing to the head's
    // iRAmount columns.
    bool counted = true;                     // receipt lines: counts in the head's open amount
    // These carry the running result while changes are applied. They have the meaning of the
    // stored columns, so they are settled amounts where the kind stores settled amounts.
    Money newL, newF;
    QVariant newS, newInDate;
    bool changed = false;
};

struct TableCall {
    // Stands for every kind of its head table: level, column names and statements are taken from
    // it.
    const DocKind* kind;
    std::vector<int> changes;  // indexes into the call's changes
};

// The statements of one table, made once from the table of kinds.
struct TableSql {
    QString read;       // up to "IN (" of the key list
    QString headRow;    // head-level kinds: the open amounts and version of one head
    QString head;       // line-level kinds: one head's version (and a receipt's open amount)
    QString line;       // line-level kinds: one line's open amounts
};

// What the writer reads of a line (or head): keys, version, amounts, and
// what the kind keeps beside them.
QString storedColumnsOf(const DocKind& k)
{
    const OpenColumns& o = k.open;
    const bool line = o.level == OpenLevel::Line;
    const QString src = line ? QStringLiteral("l.") : QStringLiteral("h.");
    // openStoredAt reads these columns by position, so one added, dropped or moved here has to
    // change there too, including the order of the optional ones at the end.
    QStringList columns{QStringLiteral("h.") + k.headKey, src + (line ? k.lineKey : k.headKey),
                        QStringLiteral("h.") + k.versionColumn};
    for (const QString& c : {o.amount, o.amountF, o.open, o.openF})
        columns << QStringLiteral("COALESCE(%1%2, 0)").arg(src, c);
    if (o.level == OpenLevel::Head) columns << QStringLiteral("h.") + o.quantity << QStringLiteral("h.") + o.openQuantity;
    if (o.inDate) columns << QStringLiteral("l.dInDate");
    if (k.family == DocFamily::ReceiptPayment) columns << QStringLiteral("l.iType");
    return columns.join(QStringLiteral(", "));
}

TableSql makeSql(const DocKind& k)
{
    TableSql t;
    const OpenColumns& o = k.open;
    const bool line = o.level == OpenLevel::Line;
    const QString src = line ? QStringLiteral("l.") : QStringLiteral("h.");
    const bool receipt = k.family == DocFamily::ReceiptPayment;
    t.read = QStringLiteral("SELECT ") + storedColumnsOf(k) + QStringLiteral(" FROM %1 h").arg(k.headTableName());
    if (line) t.read += QStringLiteral(" INNER JOIN %1 l ON l.%2 = h.%2").arg(k.lineTableName(), k.headKey);
    t.read += QStringLiteral(" WHERE %1%2 IN (").arg(src, line ? k.lineKey : k.headKey);
    const QString head = k.headTableName();
    // The marks are open, foreign open, open quantity, key and version. The version is matched and
    // raised in one statement: a head read at 7 becomes 8, and a second writer still holding 7
    // finds no row.
    t.headRow = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = %5 + 1 WHERE %6 = ? AND %5 = ?")
                    .arg(head, o.open, o.openF, o.openQuantity, k.versionColumn, k.headKey);
    // For receipts the two deltas bind before key and version, and writeRows builds its list in
    // that order. They are added to the head's amounts, not put in their place, because lines
    // outside the call count there as well.
    t.head = QStringLiteral("UPDATE %1 SET %2 = %2 + 1%3 WHERE %4 = ? AND %2 = ?")
                 .arg(head, k.versionColumn,
                      receipt ? QStringLiteral(", iRAmount = iRAmount + ?, iRAmount_f = iRAmount_f + ?") : QString(),
                      k.headKey);
    // The line's statement has no version of its own: the update of its head runs first and is the
    // check for its lines.
    if (line)
        t.line = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?%4 WHERE %5 = ?")
                     .arg(k.lineTableName(), o.open, o.openF, o.inDate ? QStringLiteral(", dInDate = ?") : QString(),
                          k.lineKey);
    return t;
}

// Built on first use and keyed by head table, so kinds sharing a table share the statements. The
// lookup has no fallback: k has to belong to a head table that openAmountKinds lists.
const TableSql& sqlOf(const DocKind& k)
{
    static const QHash<int, TableSql> all = [] {
        QHash<int, TableSql> h;
        for (const DocKind* first : openAmountKinds()) h.insert(int(*first->head), makeSql(*first));
        return h;
    }();
    return *all.constFind(int(*k.head));
}

// The new values begin as the stored ones. Several changes to one line can then build on each
// other, and a line whose changes cancel out counts as unchanged.
Target targetOf(const OpenStored& st, int table)
{
    Target x;
    x.table = table;
    x.docKey = st.docKey;
    x.lineKey = st.lineKey;
    x.version = st.version;
    x.amount = st.amount;
    x.amountF = st.amountF;
    x.stored = st.open;
    x.storedF = st.openF;
    x.quantity = st.quantity;
    x.openQuantity = st.openQuantity;
    x.inDate = st.inDate;
    x.counted = st.counted;
    x.newL = x.stored;
    x.newF = x.storedF;
    x.newS = x.openQuantity;
    x.newInDate = x.inDate;
    return x;
}

// The stored values of the lines the changes name, one read per table (in
// chunks of keys), but for those the caller read.
void readTargets(const Session& s, const TableCall& t, int table, const QList<OpenChange>& changes,
                 QHash<qint64, Target>& targets)
{
    const DocKind& k = *t.kind;
    const QString& select = sqlOf(k).read;
    // What the caller read in this transaction is not read again.
    QList<qint64> keys;
    for (int i : t.changes) {
        const OpenChange& c = changes.at(i);
        // The caller's copy is used just for the very line the change names. Its version is still
        // matched when writing, so a copy whose version is no longer the head's ends in a refusal.
        if (c.stored && c.stored->lineKey == c.lineKey) targets.insert(c.lineKey, targetOf(*c.stored, table));
        else keys << c.lineKey;
    }
    // With 500 keys a read, 501 keys make two reads. A key without a row leaves no target, and
    // applyOpenChanges refuses that change as a missing item.
    for (qsizetype at = 0; at < keys.size(); at += kKeysPerRead) {
        SqlParams params;
        QStringList marks;
        for (qsizetype j = at; j < qMin(keys.size(), at + kKeysPerRead); ++j) {
            marks << QStringLiteral("?");
            params.emplace_back(keys.at(j));
        }
        const RecordSet rs = s.db->query(select + marks.join(u',') + u')', params);
        for (int r = 0; r < rs.recordCount(); ++r) {
            const OpenStored x = openStoredAt(k, rs, r, 0);
            targets.insert(x.lineKey, targetOf(x, table));
        }
    }
}

// What the change makes of its target; the refusal's reason, "" when it fits.
QString applyChange(const Session& s, const DocKind& k, const OpenChange& c, Target& x, const OpenWriteOptions& options)
{
    // Starts from the running newL and newF, not the stored amounts, and leaves the target
    // untouched until the limits below have held.
    const OpenColumns& o = k.open;
    Money newOpen, newOpenF;
    if (o.settledStored) {
        // Settled columns move by the amount as it is; the open amount is
        // what the line's amount leaves.
        const Money settled = c.whole ? x.amount : x.newL + c.amount;
        // Amount 100 with 30 settled and a change of 20 gives 50 settled and 50 open; a change of
        // -30 gives 0 settled and 100 open. A whole change settles the full amount and ignores the
        // amounts in c.
        const Money settledF = c.whole ? x.amountF : x.newF + c.amountF;
        newOpen = x.amount - settled;
        newOpenF = x.amountF - settledF;
    } else if (c.whole) {
        newOpen = Money();
        newOpenF = Money();
    } else {
        // Here the column itself falls by the change: 70 open less 20 is 50, and a negative change
        // raises it again.
        newOpen = (x.newL - c.amount).rounded(2);
        newOpenF = (x.newF - c.amountF).rounded(2);
    }
    // Settling more than is open leaves a rest below zero, and reopening more than was settled
    // leaves one above the amount; both are refused. With 70 open of 100, a change of 80 leaves
    // -10. The foreign amount gets no slack; the local one is checked if checkLocal is set, and
    // then with the change's localSlack.
    if (!within(newOpenF, x.amountF) || (options.checkLocal && !within(newOpen, x.amount, c.localSlack))) return kBillHxShort;
    if (o.level == OpenLevel::Head) {
        // The open quantity follows the foreign open amount.
        if (c.whole) {
            x.newS = 0.0;
        } else if (!x.amountF.isZero()) {
            // A quantity of 10 on a foreign amount of 200 with 50 left open gives 10 * 50 / 200 =
            // 2.5. A foreign amount of zero gives no ratio, so the open quantity then stays as it
            // was.
            const double q = x.quantity.toDouble() * double(newOpenF.units()) / double(x.amountF.units());
            x.newS = FormatNum(q, s.quantityDecimals, true).toDouble();
        }
    }
    // Turns the open amount back into what the column stores: 30 open of 100 goes in as 70 where
    // settled amounts are kept.
    x.newL = o.settledStored ? x.amount - newOpen : newOpen;
    x.newF = o.settledStored ? x.amountF - newOpenF : newOpenF;
    // Without sysInfo the date is maintained as well; just a set PayablesKeepInDate leaves it
    // alone. On a settled column, going from 0 to 40 stamps the login date, from 40 to 60 keeps
    // the date already stored, and back to 0 clears it.
    if (o.inDate && !(s.sysInfo && s.sysInfo->PayablesKeepInDate())) {
        // Set when first settled, cleared when nothing is settled any more,
        // whichever side posts: only payables lines carry the date.
        if (x.newF.isZero()) x.newInDate = QVariant(QMetaType(QMetaType::QString));
        else if (x.inDate.isNull() || x.inDate.toString().isEmpty()) x.newInDate = isoDate(s.loginDate);
    }
    return QString();
}

// The date is not compared: it is written along with an amount or quantity that changed, not for
// its own sake.
bool targetChanged(const Target& x)
{
    const bool sameS = x.newS.toDouble() == x.openQuantity.toDouble();  // Null counts 0
    return x.newL != x.stored || x.newF != x.storedF || !sameS;
}

// The changed targets into tmp_openchanges, in bound batches.
void storeTargets(const Session& s, const std::vector<const Target*>& rows)
{
    // Rows left by an earlier call on this connection would otherwise join into this call's
    // updates.
    docWrite(s, QStringLiteral("DELETE FROM ") + kChanges);
    const QString insert = QStringLiteral("INSERT INTO ") + kChanges +
                           QStringLiteral(" (tbl, docKey, lineKey, version, newL, newF, newS, inDate, deltaL, deltaF) VALUES ");
    const QString one = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (size_t at = 0; at < rows.size(); at += kBatchRows) {
        const size_t n = std::min(rows.size() - at, size_t(kBatchRows));
        QStringList tuples;
        SqlParams params;
        // Ten values a row, so a full batch binds 1000. 250 rows go in as three inserts of 100,
        // 100 and 50.
        params.reserve(n * 10);
        for (size_t i = at; i < at + n; ++i) {
            const Target& x = *rows[i];
            tuples << one;
            // Uncounted receipt lines go in with deltas of zero, so their own amounts are written
            // while the sum on their head does not move.
            const Money dL = x.counted ? x.newL - x.stored : Money();
            const Money dF = x.counted ? x.newF - x.storedF : Money();
            params.emplace_back(x.table);
            params.emplace_back(x.docKey);
            params.emplace_back(x.lineKey);
            params.emplace_back(x.version);
            params.emplace_back(x.newL);
            params.emplace_back(x.newF);
            params.emplace_back(x.newS.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(x.newS.toDouble()));
            params.emplace_back(x.newInDate.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                                     : QVariant(x.newInDate.toString()));
            params.emplace_back(dL);
            params.emplace_back(dF);
        }
        docWrite(s, insert + tuples.join(QStringLiteral(", ")), params);
    }
}

// The writes of one table: the heads' versions (checked), then the open
// amounts. False when a head moved on since it was read.
bool writeTable(const Session& s, const DocKind& k, int table, int documents)
{
    const OpenColumns& o = k.open;
    const QString head = k.headTableName();
    if (o.level == OpenLevel::Head) {
        // Each row stands for one head here, so the number of updated rows equals documents
        // exactly when every version still matches.
        const int n = docWrite(
            s,
            QStringLiteral("UPDATE %1 SET %2 = c.newL, %3 = c.newF, %4 = c.newS, %5 = %5 + 1 FROM %6 c "
                           "WHERE %1.%7 = c.lineKey AND c.tbl = ? AND %1.%5 = c.version")
                .arg(head, o.open, o.openF, o.openQuantity, k.versionColumn, kChanges, k.headKey),
            {table});
        return n == documents;
    }
    // Heads first: the version check, and a receipt's open amount, which
    // is the sum over its counted lines.
    const bool receipt = k.family == DocFamily::ReceiptPayment;
    const QString sums = receipt ? QStringLiteral(", iRAmount = iRAmount + c.dL, iRAmount_f = iRAmount_f + c.dF")
                                 : QString();
    // Grouping leaves one row per document, so a head with five changed lines receives the sum of
    // all five deltas; joined to the single rows it would take just one of them. SUM over BIGINT
    // is numeric in PostgreSQL, hence the casts back.
    const int n = docWrite(s,
                           QStringLiteral("UPDATE %1 SET %2 = %2 + 1%3 FROM (SELECT docKey, version, "
                                          "CAST(SUM(deltaL) AS BIGINT) AS dL, CAST(SUM(deltaF) AS BIGINT) AS dF FROM %4 WHERE tbl = ? GROUP BY docKey, version) c "
                                          "WHERE %1.%5 = c.docKey AND %1.%2 = c.version")
                               .arg(head, k.versionColumn, sums, kChanges, k.headKey),
                           {table});
    // The lines stay unwritten when a head is stale. Other heads raised by the same statement are
    // taken back by the savepoint in applyOpenChanges.
    if (n != documents) return false;
    const QString lines = k.lineTableName();
    docWrite(s,
             QStringLiteral("UPDATE %1 SET %2 = c.newL, %3 = c.newF%4 FROM %5 c WHERE %1.%6 = c.lineKey AND c.tbl = ?")
                 .arg(lines, o.open, o.openF, o.inDate ? QStringLiteral(", dInDate = c.inDate") : QString(), kChanges,
                      k.lineKey),
             {table});
    return true;
}

// The writes of one table row by row, through kept statements: cheaper
// than a temporary table for a few rows. False when a head moved on.
bool writeRows(const Session& s, const DocKind& k, const std::vector<const Target*>& rows)
{
    const OpenColumns& o = k.open;
    if (o.level == OpenLevel::Head) {
        const QString& sql = sqlOf(k).headRow;
        for (const Target* x : rows) {
            const QVariant q = x->newS.isNull() ? QVariant(QMetaType(QMetaType::Double)) : QVariant(x->newS.toDouble());
            // For head-level kinds lineKey is the head key, so it selects the row. A count other
            // than 1 means the version has moved on.
            if (docWrite(s, sql, {x->newL, x->newF, q, x->lineKey, x->version}) != 1) return false;
        }
        return true;
    }
    struct Head { qint64 version; Money dL, dF; };
    std::map<qint64, Head> heads;
    for (const Target* x : rows) {
        // emplace leaves an entry that is already there, so a document gets one head entry with
        // the version of its first row, and the deltas of its lines add up in it. Lines going from
        // 100 to 60 and from 50 to 30 give dL = -60.
        Head& h = heads.emplace(x->docKey, Head{x->version, Money(), Money()}).first->second;
        if (x->counted) {
            h.dL += x->newL - x->stored;
            h.dF += x->newF - x->storedF;
        }
    }
    // Heads first: the version check, and a receipt's open amount, which
    // is the sum over its counted lines.
    const bool receipt = k.family == DocFamily::ReceiptPayment;
    const QString& headSql = sqlOf(k).head;
    for (const auto& [key, h] : heads) {
        SqlParams params;
        if (receipt) params = {h.dL, h.dF};
        params.emplace_back(key);
        params.emplace_back(h.version);
        if (docWrite(s, headSql, params) != 1) return false;
    }
    const QString& lineSql = sqlOf(k).line;
    for (const Target* x : rows) {
        SqlParams params{x->newL, x->newF};
        if (o.inDate)
            params.emplace_back(x->newInDate.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                                      : QVariant(x->newInDate.toString()));
        params.emplace_back(x->lineKey);
        docWrite(s, lineSql, params);
    }
    return true;
}

}  // namespace

// The select list for a query that reads stored amounts for OpenStored. That query has to name the
// head table h and, for line-level kinds, the line table l. The text is empty for a kind without a
// head table, or one whose table openAmountKinds does not list.
const QString& openStoredColumns(const DocKind& kind)
{
    static const QHash<int, QString> all = [] {
        QHash<int, QString> h;
        for (const DocKind* first : openAmountKinds()) h.insert(int(*first->head), storedColumnsOf(*first));
        return h;
    }();
    static const QString none;
    if (!kind.head) return none;
    const auto found = all.constFind(int(*kind.head));
    return found == all.constEnd() ? none : *found;
}

// Decodes the columns of openStoredColumns from one row. They begin at column "first", so a query
// may select columns of its own before them. Optional columns shift the position, so the tests
// here run in the same order as in storedColumnsOf.
OpenStored openStoredAt(const DocKind& k, const RecordSet& rs, int row, int first)
{
    const OpenColumns& o = k.open;
    OpenStored x;
    int c = first;
    x.docKey = rs.at(row, c++).toInt64();
    x.lineKey = rs.at(row, c++).toInt64();
    x.version = rs.at(row, c++).toInt64();
    x.amount = rs.at(row, c++).toMoney();
    x.amountF = rs.at(row, c++).toMoney();
    x.open = rs.at(row, c++).toMoney();
    x.openF = rs.at(row, c++).toMoney();
    if (o.level == OpenLevel::Head) {
        x.quantity = rs.at(row, c++).value();
        x.openQuantity = rs.at(row, c++).value();
    }
    if (o.inDate) x.inDate = rs.at(row, c++).value();
    // The same limit as the iType condition in selectOf: a line that is not offered as an open
    // item does not count in its head's sum either.
    if (k.family == DocFamily::ReceiptPayment) x.counted = rs.at(row, c++).toInt() < 2;
    return x;
}

int gatherOpenItems(const Session& s, const OpenItemSelection& selection)
{
    ensureItems(s);
    // Each gathering replaces the one before it, even when no table fits the selection and the
    // answer is 0.
    s.db->exec(QStringLiteral("DELETE FROM ") + kItems);
    SqlParams params;
    QStringList selects;
    for (const TableOfKinds& t : tablesOnSide(selection.side, selection.families))
        selects << selectOf(t, selection, params);
    if (selects.isEmpty()) return 0;
    const int n = s.db->exec(QStringLiteral("INSERT INTO %1 (vtype, docKey, lineKey, vnumber, partner, currency, "
                                            "department, person, vdate, due, openL, openF, amount, amountF, version) ")
                                     .arg(kItems) +
                                 selects.join(QStringLiteral(" UNION ALL ")),
                             params);
    qCDebug(lcOpenItems) << "gathered" << n << "open items of" << selects.size() << "tables";
    return n;
}

QList<OpenItem> gatheredOpenItems(const Session& s)
{
    // Before the first gathering on a connection this makes an empty table, so the answer is an
    // empty list and not a failed read.
    ensureItems(s);
    RecordSet rs = s.db->query(QStringLiteral("SELECT vtype, docKey, lineKey, vnumber, partner, currency, department, "
                                              "person, vdate, due, openL, openF, amount, amountF, version FROM %1 "
                                              "ORDER BY partner, currency, due, vdate, vtype, vnumber, lineKey")
                                   .arg(kItems));
    QList<OpenItem> items;
    items.reserve(rs.recordCount());
    for (; !rs.eof(); rs.moveNext()) {
        OpenItem i;
        i.type = rs.field(0).toString();
        i.docKey = rs.field(1).toInt64();
        i.lineKey = rs.field(2).toInt64();
        i.number = rs.field(3).toString();
        i.partner = rs.field(4).toString();
        i.currency = rs.field(5).toString();
        i.department = rs.field(6).toString();
        i.person = rs.field(7).toString();
        i.date = rs.field(8).toString();
        i.due = rs.field(9).toString();
        i.open = rs.field(10).toMoney();
        i.openF = rs.field(11).toMoney();
        i.amount = rs.field(12).toMoney();
        i.amountF = rs.field(13).toMoney();
        i.version = rs.field(14).toInt64();
        items << i;
    }
    return items;
}

// Sorts the changes by table, reads and decides them, then writes. A refusal in the first two
// steps comes before any document is touched. An empty list, or changes that leave every value as
// it was, are done without a write or a new version.
DocAnswer applyOpenChanges(const Session& s, const QList<OpenChange>& changes, const OpenWriteOptions& options)
{
    requireTransaction(s, "applyOpenChanges");
    if (changes.isEmpty()) return DocAnswer::done();

    // The changes by table, in the order of the table of kinds.
    std::vector<TableCall> tables;
    QHash<const DocKind*, int> tableOf;
    for (int i = 0; i < changes.size(); ++i) {
        const DocKind* kind = docKind(changes.at(i).type);
        if (!kind || kind->open.level == OpenLevel::None) return DocAnswer::refused(kOpenItemMissing);
        // Kinds sharing a head table map to the one kind that stands for it, so their changes get
        // one index and are read and written together.
        const DocKind* first = nullptr;
        for (const DocKind* k : openAmountKinds())
            if (k->head == kind->head) first = k;
        const auto found = tableOf.constFind(first);
        int t = found == tableOf.constEnd() ? -1 : *found;
        if (t < 0) {
            t = int(tables.size());
            tableOf.insert(first, t);
            tables.push_back({first, {}});
        }
        tables[size_t(t)].changes.push_back(i);
    }

    // Read, then decide every change before the first write.
    std::vector<QHash<qint64, Target>> targets(tables.size());
    for (size_t t = 0; t < tables.size(); ++t) readTargets(s, tables[t], int(t), changes, targets[t]);
    for (size_t t = 0; t < tables.size(); ++t) {
        const DocKind& k = *tables[t].kind;
        for (int i : tables[t].changes) {
            const OpenChange& c = changes.at(i);
            const auto found = targets[t].find(c.lineKey);
            if (found == targets[t].end()) return DocAnswer::refused(kOpenItemMissing);
            // A negative version skips this comparison with what the caller saw; the write still
            // matches the version held in the target.
            if (c.version >= 0 && c.version != found->version) return DocAnswer::refused(kStale);
            if (const QString why = applyChange(s, k, c, *found, options); !why.isEmpty()) return DocAnswer::refused(why);
        }
    }
    std::vector<const Target*> rows;
    std::vector<int> documents(tables.size(), 0);
    for (size_t t = 0; t < tables.size(); ++t) {
        QSet<qint64> docs;
        for (const Target& x : targets[t]) {
            if (!targetChanged(x)) continue;
            rows.push_back(&x);
            docs.insert(x.docKey);
        }
        // Counts documents, not lines, because writeTable compares it with the number of heads it
        // updated. Two changed lines of one document make 1.
        documents[t] = int(docs.size());
    }
    if (rows.empty()) return DocAnswer::done();
    // Each document's first write checks its version: with one document a
    // stale one is found before anything is written; with more the writes
    // before it are taken back.
    int total = 0;
    for (int n : documents) total += n;
    std::optional<Savepoint> sp;
    if (total > 1) sp.emplace(*s.db);
    bool written = true;
    if (rows.size() <= size_t(kRowsOneByOne)) {
        for (size_t t = 0; t < tables.size() && written; ++t) {
            std::vector<const Target*> own;
            for (const Target* x : rows)
                if (x->table == int(t)) own.push_back(x);
            if (!own.empty()) written = writeRows(s, *tables[t].kind, own);
        }
    } else {
        ensureChanges(s);
        storeTargets(s, rows);
        for (size_t t = 0; t < tables.size() && written; ++t)
            if (documents[t] > 0) written = writeTable(s, *tables[t].kind, int(t), documents[t]);
    }
    if (!written) {
        // Takes back the documents written before the stale one, so the caller can go on in its
        // transaction without half of the changes.
        if (sp) sp->rollback();
        return DocAnswer::refused(kStale);
    }
    if (sp && !sp->release()) return DocAnswer::refused(kStale);
    return DocAnswer::done();
}

// Gives back what one processing settled on the session's side and deletes its rows, returning how
// many Ap_Detail rows went. A refusal by applyOpenChanges becomes an exception, thrown before the
// delete, so the rows stay in place while the amounts are not restored.
int undoOpenItems(const Session& s, const QString& cancelNo)
{
    requireTransaction(s, "undoOpenItems");
    const QString flag = sideText(s.side);
    QList<OpenChange> changes;
    // One read per table of what the processing's rows lowered on it.
    for (const DocKind* first : openAmountKinds()) {
        const DocKind& k = *first;
        QStringList codes;
        bool prefix = false;
        for (const DocKind& row : docKinds()) {
            if (row.head != k.head) continue;
            if (row.prefix) prefix = true;
            else codes << row.code;
        }
        QString key;
        QString join;
        if (k.open.level == OpenLevel::Head) {
            // The counter document itself, by its type and number.
            key = QStringLiteral("h.") + k.headKey;
            // Ap_Detail names a head-level document by type and number, so the join is what
            // supplies its key. Line-level kinds need no join, as the detail row carries the
            // line's key itself.
            join = QStringLiteral(" INNER JOIN %1 h ON h.%2 = d.cCoVouchType AND h.%3 = d.cCoVouchID")
                       .arg(k.headTableName(), k.typeColumn, k.numberColumn);
        } else {
            key = k.family == DocFamily::ReceiptPayment ? QStringLiteral("d.iCoClosesID") : QStringLiteral("d.iBVid");
        }
        // The cancel number and flag come first because their marks stand before the type filter,
        // which adds its own values after them.
        SqlParams params{cancelNo, flag};
        QString typeFilter;
        if (prefix) {
            QStringList likes;
            for (const DocKind& row : docKinds()) {
                if (row.head != k.head || !row.prefix) continue;
                // The code is bound with a trailing %, so each type that begins with it matches.
                likes << QStringLiteral("d.cCoVouchType LIKE ?");
                params.emplace_back(row.code + u'%');
            }
            typeFilter = QStringLiteral(" AND (") + likes.join(QStringLiteral(" OR ")) + u')';
        } else {
            typeFilter = QStringLiteral(" AND d.cCoVouchType IN (%1)").arg(valueMarks(codes, params));
        }
        // One row per settled line: the two amount columns are added together, so it does not
        // matter which of them a detail row fills. MIN picks one type of the group, which is
        // enough for applyOpenChanges to find the table.
        RecordSet rs = s.db->query(
            QStringLiteral("SELECT MIN(d.cCoVouchType), %1, CAST(SUM(COALESCE(d.iDAmount, 0) + COALESCE(d.iCAmount, 0)) "
                           "AS BIGINT), CAST(SUM(COALESCE(d.iDAmount_f, 0) + COALESCE(d.iCAmount_f, 0)) AS BIGINT) "
                           "FROM Ap_Detail d%2 WHERE d.cCancelNo = ? AND d.cFlag = ? AND d.iFlag < 3%3 GROUP BY %1")
                .arg(key, join, typeFilter),
            params);
        for (; !rs.eof(); rs.moveNext()) {
            if (rs.field(1).isNull())
                throw Error(kOpenItemsError, QStringLiteral("undoOpenItems"),
                            QStringLiteral("明细账行没有指明所结算的单据行。"));
            OpenChange c;
            c.type = rs.field(0).toString();
            c.lineKey = rs.field(1).toInt64();
            // Negated, so that applying the change raises the open amount. Detail rows of 30 and
            // 20 on one line give a change of -50, and a line with 50 open of 100 returns to 100.
            c.amount = -rs.field(2).toMoney();
            c.amountF = -rs.field(3).toMoney();
            changes << c;
        }
    }
    const DocAnswer a = applyOpenChanges(s, changes);
    if (!a.ok) {
        qCWarning(lcOpenItems).noquote() << "undo of" << cancelNo << "refused by the open items:" << a.reason;
        throw Error(kOpenItemsError, QStringLiteral("undoOpenItems"), a.reason);
    }
    // Comes last because the sums above are read from these rows. It also runs when no open item
    // had to change.
    const int removed =
        docWrite(s, QStringLiteral("DELETE FROM Ap_Detail WHERE cCancelNo = ? AND cFlag = ?"), {cancelNo, flag});
    qCDebug(lcOpenItems).noquote() << "undid" << cancelNo << ":" << changes.size() << "open items," << removed << "rows";
    return removed;
}

}  // namespace arap
