#pragma once
// The rows of a document as the services keep them: the head and body
// rowsets a card sends, the tables they are stored in (named from a fixed
// list), the version-checked writes of a head, the diff and write of its
// lines, and a new head stored under a number drawn again while another
// session takes it first.
#include "platform/docsvc/DocNumbering.h"
#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/RowColumns.h"
#include "platform/session/Session.h"

#include <QDomDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

namespace arap {

// The tables the document services write; no other name reaches the SQL.
// Ledger rows go through the ledger's writers (platform/ledger).
enum class DocTable { OtherHead, OtherLines, SaleHead, SaleLines, CloseHead, CloseLines, PurHead, PurLines, OmHead, OmLines };
QString tableName(DocTable table);

// INSERT of the values, with " ON CONFLICT DO NOTHING RETURNING <column>"
// when a returning column is given.
QString insertSql(DocTable table, const ColumnValues& values, const QString& returning = QString());
SqlParams paramsOf(const ColumnValues& values);

// A head table: its key, row version (raised by every write) and checker
// (empty while the document is not audited).
struct HeadTable {
    DocTable table;
    QString id;
    QString version;
    QString checker;
};

// A line table: its key, the column linking a line to its head, the
// columns the card edits.
struct LineTable {
    DocTable table;
    QString id;
    QString link;
    const Columns* columns;
};

// The refusals of a request read from a version that is no longer stored.
inline const QString kGone = QStringLiteral("可能其他人已经将当前单据删除，请执行刷新功能后再试。");
inline const QString kStale = QStringLiteral("该单据已被其他人修改，请执行刷新功能后再试。");

// Refusals every document service gives alike.
inline const QString kAuditedNoModify = QStringLiteral("该单据已审核，不能修改。");
inline const QString kAuditedNoDelete = QStringLiteral("该单据已审核，不能删除。");
inline const QString kBadCondition = QStringLiteral("单据条件格式不正确。");
inline const QString kNoReadRight = QStringLiteral("您没有查看该单据的权限。");

// Whether a request that carries version `sent` ("" when it carries none)
// was read from another version than the stored one.
bool isStale(const QString& sent, qint64 stored);
// The values of an audit condition that names `savedVersion`, the version
// a save just left; none for a malformed condition, one naming another
// version or none (that one means the document as stored now).
std::optional<RowValues> conditionAtSavedVersion(const QString& condition, qint64 savedVersion);
// Whether the stored head a request's key found is the document the
// request was read from: the number and type it sent (blank: not sent)
// are the stored ones. Otherwise the document read is gone.
bool namesStored(const QString& sentNumber, const QString& storedNumber, const QString& sentType = QString(),
                 const QString& storedType = QString());

// The state the checker must be in for a write at a version.
enum class Audited { No, Yes };

// Writes the values into head row `id` while it still has `version` and
// the audit state, raising the version; false (nothing written) when
// another write came first.
bool updateAtVersion(const Session& s, const HeadTable& t, const ColumnValues& values, qint64 id, qint64 version,
                     Audited state = Audited::No);
// The same for many head rows in one statement, each at its own version
// (key → version); the keys written. Those not written were changed by
// another write first.
QSet<qint64> updateManyAtVersion(const Session& s, const HeadTable& t, const ColumnValues& values,
                                 const QList<std::pair<qint64, qint64>>& versions, Audited state = Audited::No);
// Writes the values into head row `id`, raising the version, only while it
// is stored as a save just left it: every column of `saved` but its last
// `extra` (names the insert gave beside the row) holds the saved value, the
// version among them, and the line table holds the saved lines, none of
// them carrying `voucherLink` (the voucher write-back sets it without
// raising the version). False (nothing written) otherwise: the caller then
// reads the document as stored.
bool updateAsSaved(const Session& s, const HeadTable& t, const ColumnValues& values, const RecordSet& saved, int extra,
                   const LineTable& lines, const RecordSet& savedLines, const QString& voucherLink);
// Whether head row `id` is still stored at `version`.
bool isAtVersion(const Session& s, const HeadTable& t, qint64 id, qint64 version);
// Deletes head row `id` while it still has `version` and is not audited.
bool deleteAtVersion(const Session& s, const HeadTable& t, qint64 id, qint64 version);

// Inserts a new head under a number: the typed one (typed set), else a
// drawn one. A number taken meanwhile is drawn again, up to 20 times; a
// typed number that is taken is refused unless the rule retakes numbers.
// Without `inUse` the insert's unique key alone finds numbers in use, and
// as many are passed over as a draw would pass. `place` puts the number,
// and what is made of it, into the values. The new row's id; nullopt when
// the number is a duplicate.
std::optional<QVariant> insertNumbered(const Session& s, const HeadTable& t, ColumnValues& values, const NumberRule& rule,
                                       QString number, bool typed, const NumberInUse& inUse,
                                       const std::function<void(ColumnValues&, const QString& number)>& place);
// The same, giving the new row's `returning` expressions (one row).
std::optional<RecordSet> insertNumberedRow(const Session& s, const HeadTable& t, ColumnValues& values,
                                           const NumberRule& rule, QString number, bool typed, const NumberInUse& inUse,
                                           const std::function<void(ColumnValues&, const QString& number)>& place,
                                           const QString& returning);

// The rowsets of a card: the head row and every body row, those marked
// "D" (deleted on the card) included.
struct DocRows {
    RowValues head;
    QList<RowValues> lines;
};
// One field of a field-change cell applied to the rows: a head field
// (line false) or the field of body row `row` (1-based).
using FieldApply =
    std::function<bool(DocRows& d, bool line, int row, const QString& key, const QString& value, QString& errText)>;

DocRows readRows(const QDomDocument& head, const QDomDocument& body);
// Puts the rows into the head and body rowsets (fillRowset).
void writeRows(const DocRows& rows, const QStringList& headFields, const QStringList& bodyFields, QDomDocument& head,
               QDomDocument& body);
// Reads a field-change cell and applies it to the rowsets: false with the
// reason when the cell is malformed, names no plain field or its value is
// refused (the rowsets are then unchanged); faults become the reason too.
bool applyCell(const QString& cell, QDomDocument& head, QDomDocument& body, const FieldApply& apply,
               const QStringList& headFields, const QStringList& bodyFields, QString& errText);
// Every amount of the head and lines rounded to the decimals (roundAmounts).
void roundAmounts(DocRows& d, const Columns& head, const Columns& lines, int decimals);
// A body row deleted on the card (editprop "D").
bool isDeletedLine(const RowValues& line);
// Whether two cards hold the same document as its checks see it: the heads
// equal but for the ignored fields, the lines not deleted equal in order.
bool sameDocument(const DocRows& a, const DocRows& b, const QStringList& ignoredHeadFields);
// The distinct non-blank values of the field over the lines not deleted on
// the card, after those given.
QStringList keptLineValues(const QList<RowValues>& lines, const QString& field, QStringList values = {});
// The inventory codes of the lines not deleted that the archive holds.
QSet<QString> knownInventories(const Session& s, const QList<RowValues>& lines);
// Which of the codes a document names are on file, read in one statement:
// partners of the session's side, the department, the person, and the
// inventories of the lines not deleted. Blank codes are not asked.
struct NamedArchives {
    QSet<QString> partners;
    bool department = false;
    bool person = false;
    QSet<QString> inventories;
};
NamedArchives readNamedArchives(const Session& s, const QStringList& partners, const QString& department,
                                const QString& person, const QList<RowValues>& lines);
// A select-list item: the inventory's name beside the line table's code
// (alias.cInvCode), as invName.
QString inventoryNameColumn(const QString& alias);
// "?, ?, ..." for an IN list of the values, which go onto params.
QString valueMarks(const QStringList& values, SqlParams& params);

// A head read together with its lines in one result: the head's columns,
// the marker column, then the lines' columns, one result row per line (a
// head without lines gives one row whose line columns are Null). Split
// into the head's one row and the lines whose key column is set.
struct HeadAndLines {
    RecordSet head;
    RecordSet lines;
};
HeadAndLines splitHeadAndLines(const RecordSet& joined, const QString& marker, const QString& lineKey);

// What the body rows do to the stored lines of a document.
struct LineDiff {
    struct Kept {
        int index;  // in the body rows
        qint64 id;
        bool changed;
    };
    QList<int> added;     // rows without a stored line (or naming one twice)
    QList<Kept> kept;     // rows of stored lines
    QList<qint64> removed;  // stored lines no row keeps (marked "D" or left out)

    bool changed() const;
};
LineDiff diffLines(const QList<RowValues>& lines, const RecordSet& stored, const LineTable& t);
// Writes the diff: kept lines that changed (all of them when the head's
// link changes from storedLink to link) are updated, added ones inserted
// under the link, removed ones deleted.
void writeLines(const Session& s, const LineTable& t, const QList<RowValues>& lines, const LineDiff& diff,
                const QString& link, const QString& storedLink);
// Inserts the body rows not deleted on the card as the lines of a new
// head; the lines as stored (the `returning` expressions), in order.
RecordSet insertLines(const Session& s, const LineTable& t, const QList<RowValues>& lines, const QString& link,
                      const QString& returning = QStringLiteral("*"));
// Deletes every line of the head's link.
void deleteLines(const Session& s, const LineTable& t, const QString& link);

// An invoice head keeps the sums of its lines' foreign and local amounts
// (iLinesAmount_f, iLinesAmount) for the lists; the values of the lines a
// save keeps, set into the head's values written with them.
void setLinesAmounts(ColumnValues& head, const QList<RowValues>& lines, const QString& foreign, const QString& local);

}  // namespace arap
