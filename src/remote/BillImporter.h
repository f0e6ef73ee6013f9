#pragma once
// The import of a received exchange file, shared by its parts: the master
// data the file adds (MasterDataImport.cpp), the checks of one bill and its
// write one by one (BillImport.cpp), and the pass over the file's bills
// that stages them and writes them together (BillStage.cpp). Only the
// import includes this header.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "remote/RemoteTransfer.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace arap::billimport {

constexpr int kImportError = 53201;    // a run-time failure of the import
constexpr int kMasterRowError = 53202; // a master-data row of the file that cannot be stored

inline const QString kNotAddingUp = QStringLiteral("单据表头金额与表体金额不一致");

inline bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] inline void fail(const QString& source, const QString& text) { throw Error(kImportError, source, text); }

QString localCurrencyOf(const Session& s);

// Value kinds of a file column: text, date, whole number, amount, real.
enum class Kind { Text, Date, Number, Amount, Real };

Kind kindOfType(QChar t);

// A file value checked for its kind and the local column's limits: the
// value to store, or the refusal. Texts hold no NUL and fit the local
// column's bytes, dates are dates, numbers numbers, amounts in range.
struct Checked {
    SqlValue value = SqlValue(kNull);
    QString refusal;
};

// maxBytes: the local column's limit, 0 for none.
Checked checkValue(const QString& column, Kind kind, int maxBytes, const QVariant& v);
Checked checkValue(const QString& table, const QString& column, Kind kind, const QVariant& v);

// Flags compare as flags, texts with null as empty.
QString textOf(const RecordSet& rs, const QString& column);
bool flagOf(const RecordSet& rs, const QString& column);

// One class-like table of the master data: its key, and for a tree the
// grade and end-level columns whose ancestors lose the flag.
struct MasterTable {
    QString table;
    QString key;
    QString grade;
    QString end;
};

// The file's columns a received bill and its lines copy, in the order the
// local values are built; the columns receiving sets follow them.
inline constexpr const char* kHead[] = {
    "cVouchType", "cVouchID",     "dVouchDate", "iPeriod",   "cDwCode",   "cDeptCode",  "cPerson",      "cItem_Class",
    "cItemCode",  "cSSCode",      "cNoteNo",    "cCoVouchType", "cCoVouchID", "cDigest", "cBankAccount", "cexch_name",
    "iExchRate",  "iAmount",      "iAmount_f",  "cOperator", "cCode",     "csItemCode", "cBank",        "cNatBank",
    "cNatBankAccount", "cDefine1", "cDefine2",  "cDefine3",  "cDefine4",  "cDefine5",   "cDefine6",     "cDefine7",
    "cDefine8",   "cDefine9",     "cDefine10",  "cDefine11", "cDefine12", "cDefine13",  "cDefine14",    "cDefine15",
    "cDefine16",  "cCancelNo",    "cOrderNo",   "cContractType", "cContractID"};
inline constexpr const char* kHeadSet[] = {"cFlag", "bReceived", "iRAmount", "iRAmount_f", "cSrcFlag", "VT_ID", "cItemName"};
inline constexpr const char* kLine[] = {"iType", "bPrePay", "cCusVen", "iAmt_f", "iAmt", "cKm", "cXmClass",
                                        "cXm", "cDepCode", "cPersonCode", "cOrderID", "cConType", "cConID"};
inline constexpr const char* kLineSet[] = {"iRAmt", "iRAmt_f", "cItemName"};

// The name under which the pass reads a file row's rowid beside its columns.
inline const QString kRowIdColumn = QStringLiteral("arap_rid");

// How the rows of one result of a file table are checked: each column's
// kind and byte limit, found once per result rather than once per value,
// and where the copied columns are.
struct ColumnPlan {
    struct Column {
        QString name;
        Kind kind = Kind::Text;
        int maxBytes = 0;
        bool checked = true;
    };
    std::shared_ptr<const RecordSet::Fields> shape;
    std::vector<Column> columns;  // by position in the row
    std::vector<int> copied;      // each copied column's position, -1 when the row lacks it
};

// A marked bill of the list: where the list names it first (the order its
// copy is written in), the file rows of its type and number, and its
// outcome once known (imported -1 while undecided).
struct Wanted {
    int seq = 0;
    QString type;
    QString number;
    bool met = false;
    QList<qint64> fileRows;
    int imported = -1;
    QString msg;
    bool written = false;  // the outcome is in the file
};

class Importer {
public:
    Importer(const Session& s, Db& file, const std::optional<MailOrigin>& origin);

    // The master data the file adds, the first time in a transaction the
    // caller undoes: what it would add and which leaves it would clear are
    // kept for checking the bills before anything is written. Answers the
    // writes it made, in order, so a second run can tell whether the
    // account set changed meanwhile.
    QStringList ImportMasterData(bool recordChanges);
    // Checks the marked bills without writing to the account set, in one
    // pass over the file's bills and lines: refused bills get their mark,
    // sound ones are staged, and those whose check needs master data this
    // run creates (item tables) or that repeat a number are left for the
    // write. progress(n) runs now and then with the rows handled, last with
    // the number of rows.
    void StageBills(const QList<SendRow>& rows, const std::function<void(int)>& progress);
    // The write, inside the account set's transaction after the master
    // data: the staged bills whose local copy is still as checked are
    // written together, the rest checked and written one by one.
    void WriteStaged();
    void ImportOneBill(const QString& type, const QString& number);
    // Forgets the stage: every bill is checked and written one by one.
    void unstage();
    void openStage();
    void dropStage();
    void setTemplates(int receipt, int payment)
    {
        m_receiptTemplate = receipt;
        m_paymentTemplate = payment;
    }
    // A bill's outcome, kept for writeMarks.
    void markFile(const QString& type, const QString& number, int imported, const QString& msg);
    // The outcomes not yet written into the file's rows of each bill,
    // inside the caller's transaction on the file.
    void writeMarks();

private:
    void write(const QString& sql)
    {
        if (m_s.beforeWrite) m_s.beforeWrite(sql);
        if (m_plan) m_plan->append(sql);
    }
    void insert(const QString& table, const ColumnValues& values);
    const QStringList& localColumns(const QString& table);
    QSet<QString> localKeys(const QString& table, const QString& key);
    // The current file row as the local row's values. A file column the
    // local table lacks fails when it carries a value (strict: always),
    // and so does a value the column cannot take.
    ColumnValues rowValues(const QString& table, const RecordSet& row, const std::function<Kind(const QString&)>& kindOf,
                           bool strict);
    // Inserts the file's rows whose key the local table lacks; accept
    // passes a row over when it answers false, amend changes its values.
    // Answers the codes inserted.
    QStringList importTable(const MasterTable& t, const std::function<bool(const RecordSet&)>& accept = {},
                            const std::function<void(ColumnValues&)>& amend = {});
    Kind fixedKind(const QString& table, const QString& column);
    // The plan of the rows of a file table of this shape.
    const ColumnPlan& planOf(ColumnPlan& plan, const QString& table, const RecordSet& rows, std::span<const char* const> copied);
    // While bills are staged, master data answer as after this run's
    // additions (kept by the undone first run), from memory once read.
    bool endLevel(const QString& table, const QString& key, const QString& end, const QString& code);
    bool exists(const QString& table, const QString& key, const QString& code);
    using Row = QHash<QString, QVariant>;  // by lower-case column
    static Row rowOf(const RecordSet& rs);
    // The local account's row (empty when missing), as after this run.
    Row accountRow(const QString& code);
    // An item check of a class whose tables this run creates or fills
    // waits for the write.
    bool itemClassUndecided(const QString& itemClass)
    {
        if (!m_staging) return false;
        if (m_touchedItemClasses.contains(itemClass)) m_undecided = true;
        return m_undecided;
    }
    void ImportPartners();
    void ImportCodes();
    void ImportItemTypes();
    void ImportItemClass(const QString& c, const QHash<QString, Kind>& added);
    void ImportItems(const QString& c, const QHash<QString, Kind>& added);

    // The refusal of the bill's checks; "" when it may be imported.
    // checked: the head's values as checked, by column, when it passes.
    QString billRefusal(const RecordSet& head, const RecordSet& local, const RecordSet& lines, std::vector<SqlValue>* checked = nullptr);
    QString accountRefusal(const QString& code);
    // The local head's values; checked: those billRefusal found.
    ColumnValues headValues(const RecordSet& head, const std::vector<SqlValue>* checked = nullptr);
    std::vector<ColumnValues> lineValues(const RecordSet& lines);
    void WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines);
    void indexFile();
    RecordSet localBill(const QString& type, const QString& number);
    // The file's bill of that type and number and its lines.
    std::pair<RecordSet, RecordSet> fileBill(const QString& type, const QString& number);
    QString stageName(const char* table) const
    {
        return (m_db.isSqlite() ? QStringLiteral("temp.") : QStringLiteral("pg_temp.")) + QLatin1String(table);
    }
    // The refusal when a newer mail of the site brought the bill already.
    QString staleRefusal(const QString& type, const QString& number);
    void rememberMail(const QString& type, const QString& number);
    QString itemName(const QString& itemClass, const QString& itemCode);

    // The pass: a read bill waiting for its local copy, looked up for many
    // bills at once.
    struct Pending {
        Wanted* wanted;
        RecordSet head;
        RecordSet lines;
    };
    void checkPending(std::vector<Pending>& pending);
    void stageBill(const Pending& p, const RecordSet& local);
    void flushStage();

    const Session& m_s;
    Db& m_db;
    Db& m_file;
    QHash<QString, QStringList> m_localColumns;
    QHash<QString, Kind> m_kinds;
    QStringList* m_plan = nullptr;  // the writes of the master data, while recorded
    bool m_recordChanges = false;
    // What this run's master data add (rows by table and code), the codes
    // whose leaf flag they clear and the item classes whose tables change.
    QHash<QString, QHash<QString, Row>> m_added;
    QHash<QString, QSet<QString>> m_cleared;
    QSet<QString> m_touchedItemClasses;
    bool m_staging = false;
    bool m_undecided = false;
    QHash<QString, QHash<QString, bool>> m_existsCache;  // by table, then code
    QHash<QString, QHash<QString, bool>> m_leafCache;    // by table and end column, then code
    QHash<QString, bool> m_itemCache;
    QHash<QString, Row> m_accountCache;
    QHash<QString, QString> m_itemNames;
    ColumnPlan m_headPlan;
    ColumnPlan m_linePlan;
    // The marked bills by type and number; those left for the write, by
    // where the list names them.
    QHash<QString, Wanted> m_wanted;
    std::vector<std::pair<int, std::pair<QString, QString>>> m_left;
    QStringList m_headColumns;
    QStringList m_lineColumns;
    // Staged rows not yet stored, with their values in column order.
    std::vector<SqlParams> m_stagedHeads;
    std::vector<SqlParams> m_stagedLines;
    // Bills a newer mail of the site brought already: their mail dates.
    QHash<QString, QString> m_newer;
    int m_receiptTemplate = 0;
    int m_paymentTemplate = 0;
    std::optional<bool> m_fileHasCodes;
    bool m_fileIndexed = false;
    QString m_site;
    QString m_mailDate;  // "yyyy-MM-dd hh:mm:ss" UTC: orders as text
    QString m_messageId;
};

inline QString billKey(const QString& type, const QString& number) { return type + QChar(0x1f) + number; }

}  // namespace arap::billimport
