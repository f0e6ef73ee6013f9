#include "remote/RemoteTransfer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"
#include "platform/suite/CardTemplates.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/FieldRules.h"
#include "remote/ExchangeFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <optional>
#include <vector>

namespace arap {

namespace {

constexpr int kImportError = 53201;    // a run-time failure of the import
constexpr int kMasterRowError = 53202; // a master-data row of the file that cannot be stored

const QString kReceiptName = QStringLiteral("收款单");
const QString kNotAddingUp = QStringLiteral("单据表头金额与表体金额不一致");

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

[[noreturn]] void fail(const QString& source, const QString& text) { throw Error(kImportError, source, text); }

QString localCurrencyOf(const Session& s)
{
    const QString fromInfo = s.sysInfo ? s.sysInfo->LocalCurrency() : QString();
    return fromInfo.isEmpty() ? s.localCurrency : fromInfo;
}

// Value kinds of a file column: text, date, whole number, amount, real.
enum class Kind { Text, Date, Number, Amount, Real };

Kind kindOfType(QChar t)
{
    switch (t.toLatin1()) {
    case 't': return Kind::Text;
    case 'd': return Kind::Date;
    case 'm': return Kind::Amount;
    case 'r': return Kind::Real;
    default: return Kind::Number;
    }
}

// A file value checked for its kind and the local column's limits: the
// value to store, or the refusal. Texts hold no NUL and fit the local
// column's bytes, dates are dates, numbers numbers, amounts in range.
struct Checked {
    SqlValue value = SqlValue(kNull);
    QString refusal;
};

Checked checkValue(const QString& table, const QString& column, Kind kind, const QVariant& v)
{
    Checked out;
    if (v.isNull() || !v.isValid()) return out;
    const auto wrong = [&] {
        out.refusal = column + QLatin1Char('[') + v.toString().left(20) + QStringLiteral("]不正确！");
        return out;
    };
    switch (kind) {
    case Kind::Text: {
        const QString text = v.toString();
        out.refusal = textRefusal(column, text, ColumnByteLimit(table, column));
        out.value = SqlValue(text);
        return out;
    }
    case Kind::Date: {
        const QString text = v.toString().trimmed();
        if (text.isEmpty()) return out;
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (!d.isValid() || (text.size() > 10 && text.at(10) != QLatin1Char(' ') && text.at(10) != QLatin1Char('T'))) return wrong();
        out.value = SqlValue(d.toString(Qt::ISODate));
        return out;
    }
    case Kind::Number: {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return wrong();
        out.value = SqlValue(n);
        return out;
    }
    case Kind::Amount: {
        bool ok = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) return wrong();
        const Money m = Money::fromUnits(n);
        out.refusal = amountRefusal(column, m);
        out.value = SqlValue(m);
        return out;
    }
    case Kind::Real: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d)) return wrong();
        out.value = SqlValue(d);
        return out;
    }
    }
    return out;
}

// Flags compare as flags, texts with null as empty.
QString textOf(const RecordSet& rs, const QString& column)
{
    const int i = rs.fieldIndex(column);
    return i < 0 ? QString() : rs.field(i).toString();
}
bool flagOf(const RecordSet& rs, const QString& column)
{
    const int i = rs.fieldIndex(column);
    return i >= 0 && rs.field(i).toBool();
}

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
const char* const kHead[] = {
    "cVouchType", "cVouchID",     "dVouchDate", "iPeriod",   "cDwCode",   "cDeptCode",  "cPerson",      "cItem_Class",
    "cItemCode",  "cSSCode",      "cNoteNo",    "cCoVouchType", "cCoVouchID", "cDigest", "cBankAccount", "cexch_name",
    "iExchRate",  "iAmount",      "iAmount_f",  "cOperator", "cCode",     "csItemCode", "cBank",        "cNatBank",
    "cNatBankAccount", "cDefine1", "cDefine2",  "cDefine3",  "cDefine4",  "cDefine5",   "cDefine6",     "cDefine7",
    "cDefine8",   "cDefine9",     "cDefine10",  "cDefine11", "cDefine12", "cDefine13",  "cDefine14",    "cDefine15",
    "cDefine16",  "cCancelNo",    "cOrderNo",   "cContractType", "cContractID"};
const char* const kHeadSet[] = {"cFlag", "bReceived", "iRAmount", "iRAmount_f", "cSrcFlag", "VT_ID", "cItemName"};
const char* const kLine[] = {"iType", "bPrePay", "cCusVen", "iAmt_f", "iAmt", "cKm", "cXmClass",
                             "cXm", "cDepCode", "cPersonCode", "cOrderID", "cConType", "cConID"};
const char* const kLineSet[] = {"iRAmt", "iRAmt_f", "cItemName"};

class Importer {
public:
    Importer(const Session& s, Db& file, const std::optional<MailOrigin>& origin) : m_s(s), m_db(*s.db), m_file(file)
    {
        // A mail without a readable date cannot be ordered: nothing is
        // compared or remembered for it.
        if (origin && origin->date.isValid() && !origin->site.isEmpty()) {
            m_site = origin->site;
            m_mailDate = origin->date.toUTC().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            m_messageId = origin->messageId;
        }
    }

    // The master data the file adds, the first time in a transaction the
    // caller undoes: what it would add and which leaves it would clear are
    // kept for checking the bills before anything is written. Answers the
    // writes it made, in order, so a second run can tell whether the
    // account set changed meanwhile.
    QStringList ImportMasterData(bool recordChanges);
    // Checks one marked bill without writing to the account set: refused
    // bills are marked at once, sound ones staged, and those whose check
    // needs master data this run creates (item tables) or that repeat a
    // number left for the write.
    void StageOneBill(const QString& type, const QString& number);
    // The write, inside the account set's transaction after the master
    // data: the staged bills whose local copy is still as checked are
    // written together, the rest checked and written one by one.
    void WriteStaged();
    void ImportOneBill(const QString& type, const QString& number);
    // Forgets the stage: every bill is checked and written one by one.
    void unstage();
    void openStage();
    // Ends the staging: the stage's last rows are kept.
    void finishStaging();
    void dropStage();
    void setTemplates(int receipt, int payment)
    {
        m_receiptTemplate = receipt;
        m_paymentTemplate = payment;
    }
    void markFile(const QString& type, const QString& number, int imported, const QString& msg);

private:
    void write(const QString& sql)
    {
        if (m_s.beforeWrite) m_s.beforeWrite(sql);
        if (m_plan) m_plan->append(sql);
    }
    void insert(const QString& table, const ColumnValues& values)
    {
        write(QStringLiteral("INSERT INTO ") + table);
        if (m_plan) {
            QStringList texts;
            for (const auto& [name, value] : values) texts << name + QLatin1Char('=') + value.variant().toString();
            m_plan->append(texts.join(QChar(0x1f)));
        }
        m_db.insertRow(table, values);
    }
    const QStringList& localColumns(const QString& table)
    {
        auto it = m_localColumns.find(table.toLower());
        if (it == m_localColumns.end()) {
            QStringList lower;
            for (const QString& c : TableColumns(m_db, table)) lower << c.toLower();
            it = m_localColumns.insert(table.toLower(), lower);
        }
        return *it;
    }
    QSet<QString> localKeys(const QString& table, const QString& key)
    {
        QSet<QString> out;
        for (RecordSet rs = m_db.query(QStringLiteral("SELECT %1 FROM %2").arg(key, table)); !rs.eof(); rs.moveNext())
            out.insert(rs.field(0).toString());
        return out;
    }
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
    Kind fixedKind(const QString& table, const QString& column)
    {
        const QString key = table + QLatin1Char('.') + column;
        auto it = m_kinds.constFind(key);
        if (it == m_kinds.constEnd()) {
            const QChar type = ExchangeColumnType(table, column);
            it = m_kinds.insert(key, type.isNull() ? Kind::Text : kindOfType(type));
        }
        return *it;
    }
    QHash<QString, Kind> m_kinds;
    // While bills are staged, master data answer as after this run's
    // additions (kept by the undone first run), from memory once read.
    bool endLevel(const QString& table, const QString& key, const QString& end, const QString& code)
    {
        if (m_staging) {
            if (m_cleared.value(table.toLower()).contains(code)) return false;
            const auto added = m_added.value(table.toLower()).constFind(code);
            if (added != m_added.value(table.toLower()).constEnd()) return added->value(end.toLower()).toLongLong() != 0;
            const QString cacheKey = table + QChar(0x1f) + end + QChar(0x1f) + code;
            const auto hit = m_leafCache.constFind(cacheKey);
            if (hit != m_leafCache.constEnd()) return *hit;
            const bool leaf =
                m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(end, table, key), {code}).toLongLong() != 0;
            m_leafCache.insert(cacheKey, leaf);
            return leaf;
        }
        return m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(end, table, key), {code}).toLongLong() != 0;
    }
    bool exists(const QString& table, const QString& key, const QString& code)
    {
        if (m_staging) {
            if (m_added.value(table.toLower()).contains(code)) return true;
            const QString cacheKey = table + QChar(0x1f) + code;
            const auto hit = m_existsCache.constFind(cacheKey);
            if (hit != m_existsCache.constEnd()) return *hit;
            const bool found = !m_db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {code}).eof();
            m_existsCache.insert(cacheKey, found);
            return found;
        }
        return !m_db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {code}).eof();
    }
    using Row = QHash<QString, QVariant>;  // by lower-case column
    static Row rowOf(const RecordSet& rs)
    {
        Row out;
        if (rs.eof()) return out;
        for (int i = 0; i < rs.fieldCount(); ++i) out.insert(rs.fieldNames().at(i).toLower(), rs.field(i).value());
        return out;
    }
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
    QString billRefusal(const RecordSet& head, const RecordSet& local, const RecordSet& lines);
    QString accountRefusal(const QString& code);
    ColumnValues headValues(const RecordSet& head);
    std::vector<ColumnValues> lineValues(const RecordSet& lines);
    void WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines);
    void indexFile();
    RecordSet localBill(const QString& type, const QString& number)
    {
        return m_db.query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ? ORDER BY iID"),
                          {type, number, m_s.sysId()});
    }
    // The file's bill of that type and number and its lines.
    std::pair<RecordSet, RecordSet> fileBill(const QString& type, const QString& number);
    QString stageName(const char* table) const
    {
        return (m_db.isSqlite() ? QStringLiteral("temp.") : QStringLiteral("pg_temp.")) + QLatin1String(table);
    }
    // The refusal when a newer mail of the site brought the bill already.
    QString staleRefusal(const QString& type, const QString& number);
    void rememberMail(const QString& type, const QString& number);
    QString itemName(const QString& itemClass, const QString& itemCode)
    {
        if (itemCode.isEmpty()) return QString();
        if (!m_staging) return ItemNameIn(m_db, itemClass, itemCode).value_or(QString());
        if (itemClassUndecided(itemClass)) return QString();
        const QString cacheKey = itemClass + QChar(0x1f) + itemCode;
        auto hit = m_itemNames.find(cacheKey);
        if (hit == m_itemNames.end()) hit = m_itemNames.insert(cacheKey, ItemNameIn(m_db, itemClass, itemCode).value_or(QString()));
        return *hit;
    }

    const Session& m_s;
    Db& m_db;
    Db& m_file;
    QHash<QString, QStringList> m_localColumns;
    QStringList* m_plan = nullptr;  // the writes of the master data, while recorded
    bool m_recordChanges = false;
    // What this run's master data add (rows by table and code), the codes
    // whose leaf flag they clear and the item classes whose tables change.
    QHash<QString, QHash<QString, Row>> m_added;
    QHash<QString, QSet<QString>> m_cleared;
    QSet<QString> m_touchedItemClasses;
    bool m_staging = false;
    bool m_undecided = false;
    QHash<QString, bool> m_existsCache;
    QHash<QString, bool> m_leafCache;
    QHash<QString, Row> m_accountCache;
    QHash<QString, QString> m_itemNames;
    // Bills staged (one per type and number) and those left for the write,
    // in the order met.
    QSet<QString> m_stagedKeys;
    QSet<QString> m_leftKeys;
    QStringList m_headColumns;
    QStringList m_lineColumns;
    std::vector<std::pair<QString, QString>> m_left;
    qint64 m_seq = 0;
    std::unique_ptr<Transaction> m_stageBatch;  // the stage is written in batches
    int m_inBatch = 0;
    std::optional<Statement> m_stageHead;
    std::optional<Statement> m_stageLine;
    int m_receiptTemplate = 0;
    int m_paymentTemplate = 0;
    std::optional<bool> m_fileHasCodes;
    bool m_fileIndexed = false;
    QString m_site;
    QString m_mailDate;  // "yyyy-MM-dd hh:mm:ss" UTC: orders as text
    QString m_messageId;
};

ColumnValues Importer::rowValues(const QString& table, const RecordSet& row, const std::function<Kind(const QString&)>& kindOf,
                                 bool strict)
{
    const QStringList& local = localColumns(table);
    ColumnValues values;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const QString column = row.fieldNames().at(i);
        const QVariant v = row.field(i).value();
        if (!local.contains(column.toLower())) {
            if (strict || !(v.isNull() || !v.isValid()))
                throw Error(kMasterRowError, QStringLiteral("Import") + table,
                            QStringLiteral("账套的表[%1]没有列[%2]").arg(table, column));
            continue;
        }
        const Checked c = checkValue(table, column, kindOf(column), v);
        if (!c.refusal.isEmpty()) throw Error(kMasterRowError, QStringLiteral("Import") + table, table + QLatin1Char(':') + c.refusal);
        values.emplace_back(column, c.value);
    }
    return values;
}

QStringList Importer::importTable(const MasterTable& t, const std::function<bool(const RecordSet&)>& accept,
                                  const std::function<void(ColumnValues&)>& amend)
{
    QStringList inserted;
    RecordSet rs = m_file.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t.table, t.key));
    if (rs.eof()) return inserted;
    QSet<QString> local = localKeys(t.table, t.key);
    const auto kindOf = [&](const QString& c) { return fixedKind(t.table, c); };
    for (; !rs.eof(); rs.moveNext()) {
        const QString code = textOf(rs, t.key);
        if (code.trimmed().isEmpty())
            throw Error(kMasterRowError, QStringLiteral("Import") + t.table, QStringLiteral("%1的编码为空").arg(t.table));
        if (local.contains(code)) continue;
        if (accept && !accept(rs)) continue;
        ColumnValues values = rowValues(t.table, rs, kindOf, false);
        if (amend) amend(values);
        insert(t.table, values);
        local.insert(code);
        inserted << code;
        if (m_recordChanges) {
            Row row;
            for (const auto& [name, value] : values) row.insert(name.toLower(), value.variant());
            m_added[t.table.toLower()].insert(code, row);
        }
        if (!t.end.isEmpty()) {
            // The new row's ancestors are no leaves any more.
            const QString where = QStringLiteral(" WHERE %1 <> '' AND %1 <> ? AND substr(CAST(? AS TEXT), 1, length(%1)) = %1 AND %2 < ?")
                                      .arg(t.key, t.grade);
            const SqlParams params{code, code, rs[t.grade].toInt()};
            if (m_recordChanges)
                for (RecordSet a = m_db.query(QStringLiteral("SELECT %1 FROM %2").arg(t.key, t.table) + where, params); !a.eof(); a.moveNext())
                    m_cleared[t.table.toLower()].insert(a.field(0).toString());
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = 0").arg(t.table, t.end) + where;
            write(sql);
            if (m_plan) m_plan->append(code);
            m_db.exec(sql, params);
        }
    }
    return inserted;
}

void Importer::ImportPartners()
{
    const bool ap = m_s.isAp();
    const MasterTable t = ap ? MasterTable{QStringLiteral("Vendor"), QStringLiteral("cVenCode"), {}, {}}
                             : MasterTable{QStringLiteral("Customer"), QStringLiteral("cCusCode"), {}, {}};
    const QString classColumn = ap ? QStringLiteral("cVCCode") : QStringLiteral("cCCCode");
    const QString classTable = ap ? QStringLiteral("VendorClass") : QStringLiteral("CustomerClass");
    const QString classEnd = ap ? QStringLiteral("bVCEnd") : QStringLiteral("bCCEnd");
    // Class and district, when given, must be local leaves; others pass silently.
    const auto accept = [&](const RecordSet& rs) {
        const QString cls = textOf(rs, classColumn);
        if (!cls.isEmpty() && !endLevel(classTable, classColumn, classEnd, cls)) return false;
        const QString district = textOf(rs, QStringLiteral("cDCCode"));
        if (!district.isEmpty() && !endLevel(QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), QStringLiteral("bDCEnd"), district))
            return false;
        return true;
    };
    // The partner gets this site's next serial, not the sender's.
    const auto amend = [&](ColumnValues& values) {
        const QVariant next = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(iid), 0) + 1 FROM %1").arg(t.table));
        bool set = false;
        for (auto& [name, value] : values)
            if (name.compare(QLatin1String("iid"), Qt::CaseInsensitive) == 0) {
                value = SqlValue(next.toLongLong());
                set = true;
            }
        if (!set) values.emplace_back(QStringLiteral("iid"), SqlValue(next.toLongLong()));
    };
    importTable(t, accept, amend);
}

void Importer::ImportCodes()
{
    // A new account under a local leaf would make a leaf's child: passed over.
    const auto accept = [&](const RecordSet& rs) {
        const QString code = textOf(rs, QStringLiteral("ccode"));
        const QVariant leafParent = m_db.scalar(QStringLiteral("SELECT count(*) FROM code WHERE ccode <> '' AND ccode <> ? AND "
                                                               "substr(CAST(? AS TEXT), 1, length(ccode)) = ccode AND bend <> 0"),
                                                {code, code});
        return leafParent.toLongLong() == 0;
    };
    importTable({QStringLiteral("Code"), QStringLiteral("ccode"), {}, {}}, accept);
}

void Importer::ImportItemTypes()
{
    RecordSet rs = m_file.query(QStringLiteral("SELECT * FROM fitem ORDER BY citem_class"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString c = textOf(rs, QStringLiteral("citem_class"));
        if (!isValidItemClass(c)) fail(QStringLiteral("ImportItemTypes"), QStringLiteral("项目大类编码[%1]不合法").arg(c));
        const QString table = textOf(rs, QStringLiteral("ctable"));
        const bool inventory = same(table, QStringLiteral("inventory"));
        if (!inventory && (!same(table, itemTableName(c)) || !same(textOf(rs, QStringLiteral("cClasstable")), itemCategoryTable(c))))
            fail(QStringLiteral("ImportItemTypes"), QStringLiteral("项目大类[%1]的表名不合法").arg(c));
        const bool isNew = !exists(QStringLiteral("fitem"), QStringLiteral("citem_class"), c);
        if (m_recordChanges && isNew) m_touchedItemClasses.insert(c);
        if (isNew && !inventory) {
            const bool sub = c == QLatin1String("97");
            if (m_db.tableExists(itemTableName(c)) || m_db.tableExists(itemCategoryTable(c)) ||
                (sub && m_db.tableExists(QStringLiteral("fitemss97sub"))))
                fail(QStringLiteral("ImportItemTypes"), QStringLiteral("项目大类[%1]的表已存在").arg(c));
        }
        if (isNew) insert(QStringLiteral("fitem"), rowValues(QStringLiteral("fitem"), rs, [&](const QString& col) {
                              return fixedKind(QStringLiteral("fitem"), col);
                          }, false));
        if (inventory) continue;  // inventories travel as the class row only

        // The added columns as the file describes them.
        QHash<QString, Kind> added;
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
        static const QStringList standard = {QStringLiteral("citemcode"), QStringLiteral("citemname"), QStringLiteral("bclose"),
                                             QStringLiteral("citemccode"), QStringLiteral("iotherused"), QStringLiteral("i_id")};
        RecordSet structure = m_file.query(QStringLiteral("SELECT * FROM fitemstructure WHERE citem_class = ? ORDER BY citem_sqr"), {c});
        if (isNew) {
            write(QStringLiteral("CREATE TABLE ") + itemTableName(c));
            CreateItemClassTables(m_db, c);
            if (c == QLatin1String("97"))
                m_db.exec(QStringLiteral("CREATE TABLE fitemss97sub (I_id %1, citemcode TEXT NOT NULL UNIQUE, citemname TEXT, "
                                         "iclose INTEGER, dEndDate TEXT)")
                              .arg(m_db.dialect().identityKey()));
            write(QStringLiteral("DELETE FROM fitemstructure"));
            m_db.exec(QStringLiteral("DELETE FROM fitemstructure WHERE citem_class = ?"), {c});
        }
        for (; !structure.eof(); structure.moveNext()) {
            const bool column = structure[QStringLiteral("iSubItem")].toInt() == 0 && structure[QStringLiteral("imode")].toInt() >= 6;
            const int type = structure[QStringLiteral("itype")].toInt();
            const QString field = textOf(structure, QStringLiteral("cfield_name"));
            if (column && (type == 1 || type == 3 || type == 4 || type == 5)) {
                if (!plain.match(field).hasMatch() || standard.contains(field.toLower()))
                    fail(QStringLiteral("ImportItems"), QStringLiteral("项目结构栏目名[%1]不合法").arg(field));
                added.insert(field.toLower(), type == 3 ? Kind::Text : type == 4 ? Kind::Date : Kind::Number);
                if (isNew) {
                    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                            .arg(itemTableName(c), field, type == 3 || type == 4 ? QStringLiteral("TEXT")
                                                                                                 : QStringLiteral("INTEGER"));
                    write(sql);
                    m_db.exec(sql);
                    m_localColumns.remove(itemTableName(c).toLower());
                }
            }
            if (isNew) insert(QStringLiteral("fitemstructure"), rowValues(QStringLiteral("fitemstructure"), structure, [&](const QString& col) {
                                  return fixedKind(QStringLiteral("fitemstructure"), col);
                              }, false));
        }
        ImportItemClass(c, added);
        ImportItems(c, added);
    }
}

void Importer::ImportItemClass(const QString& c, const QHash<QString, Kind>&)
{
    const QString table = itemCategoryTable(c);
    RecordSet rs = m_file.query(QStringLiteral("SELECT * FROM %1 ORDER BY cItemCcode").arg(table));
    QSet<QString> local = localKeys(table, QStringLiteral("cItemCcode"));
    const auto kindOf = [](const QString& col) {
        return col.compare(QLatin1String("iItemCgrade"), Qt::CaseInsensitive) == 0 ||
                       col.compare(QLatin1String("bItemCend"), Qt::CaseInsensitive) == 0
                   ? Kind::Number
                   : Kind::Text;
    };
    for (; !rs.eof(); rs.moveNext()) {
        const QString code = textOf(rs, QStringLiteral("cItemCcode"));
        if (code.trimmed().isEmpty()) fail(QStringLiteral("ImportItemClass"), QStringLiteral("%1的编码为空").arg(table));
        if (local.contains(code)) continue;
        insert(table, rowValues(table, rs, kindOf, true));
        local.insert(code);
        if (m_recordChanges) m_touchedItemClasses.insert(c);
    }
}

void Importer::ImportItems(const QString& c, const QHash<QString, Kind>& added)
{
    const auto copy = [&](const QString& table, const std::function<Kind(const QString&)>& kindOf) {
        RecordSet rs = m_file.query(QStringLiteral("SELECT * FROM %1 ORDER BY citemcode").arg(table));
        QSet<QString> local = localKeys(table, QStringLiteral("citemcode"));
        for (; !rs.eof(); rs.moveNext()) {
            const QString code = textOf(rs, QStringLiteral("citemcode"));
            if (code.trimmed().isEmpty()) fail(QStringLiteral("ImportItems"), QStringLiteral("%1的编码为空").arg(table));
            if (local.contains(code)) continue;
            insert(table, rowValues(table, rs, kindOf, true));
            local.insert(code);
            if (m_recordChanges) m_touchedItemClasses.insert(c);
        }
    };
    copy(itemTableName(c), [&](const QString& col) {
        const QString l = col.toLower();
        if (l == QLatin1String("bclose") || l == QLatin1String("iotherused")) return Kind::Number;
        return added.value(l, Kind::Text);
    });
    if (c == QLatin1String("97"))
        copy(QStringLiteral("fitemss97sub"), [](const QString& col) {
            const QString l = col.toLower();
            return l == QLatin1String("iclose") ? Kind::Number : l == QLatin1String("denddate") ? Kind::Date : Kind::Text;
        });
}

QStringList Importer::ImportMasterData(bool recordChanges)
{
    QStringList plan;
    m_plan = &plan;
    m_recordChanges = recordChanges;
    m_localColumns.clear();
    struct Reset {
        Importer* i;
        ~Reset()
        {
            i->m_plan = nullptr;
            i->m_recordChanges = false;
        }
    } reset{this};
    if (m_s.isAp()) importTable({QStringLiteral("VendorClass"), QStringLiteral("cVCCode"), QStringLiteral("iVCGrade"), QStringLiteral("bVCEnd")});
    else importTable({QStringLiteral("CustomerClass"), QStringLiteral("cCCCode"), QStringLiteral("iCCGrade"), QStringLiteral("bCCEnd")});
    importTable({QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), QStringLiteral("iDCGrade"), QStringLiteral("bDCEnd")});
    importTable({QStringLiteral("Department"), QStringLiteral("cDepCode"), QStringLiteral("iDepGrade"), QStringLiteral("bDepEnd")});
    importTable({QStringLiteral("Person"), QStringLiteral("cPersonCode"), {}, {}});
    ImportPartners();
    importTable({QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), {}, {}});
    ImportItemTypes();
    ImportCodes();
    importTable({QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), QStringLiteral("iSSGrade"), QStringLiteral("bSSEnd")});
    return plan;
}

Importer::Row Importer::accountRow(const QString& code)
{
    if (!m_staging) return rowOf(m_db.query(QStringLiteral("SELECT * FROM code WHERE ccode = ?"), {code}));
    const auto added = m_added.value(QStringLiteral("code")).constFind(code);
    if (added != m_added.value(QStringLiteral("code")).constEnd()) return *added;
    auto hit = m_accountCache.find(code);
    if (hit == m_accountCache.end())
        hit = m_accountCache.insert(code, rowOf(m_db.query(QStringLiteral("SELECT * FROM code WHERE ccode = ?"), {code})));
    return *hit;
}

QString Importer::accountRefusal(const QString& code)
{
    const Row local = accountRow(code);
    if (local.isEmpty()) return QStringLiteral("科目不合法");
    const auto localText = [&](const char* c) {
        const QVariant v = local.value(QLatin1String(c));
        return v.isNull() || !v.isValid() ? QString() : v.toString();
    };
    const auto localFlag = [&](const char* c) {
        const QVariant v = local.value(QLatin1String(c));
        return !(v.isNull() || !v.isValid()) && v.toLongLong() != 0;
    };
    if (!m_fileHasCodes) m_fileHasCodes = !m_file.query(QStringLiteral("SELECT 1 FROM Code LIMIT 1")).eof();
    if (*m_fileHasCodes) {
        RecordSet sent = m_file.query(QStringLiteral("SELECT * FROM Code WHERE ccode = ?"), {code});
        bool differs = sent.eof();
        if (!differs) {
            for (const char* t : {"ccode", "ccode_name", "cclass", "cexch_name", "cmeasure", "cass_item", "cother"})
                if (localText(t) != textOf(sent, QLatin1String(t))) differs = true;
            for (const char* f : {"bdept", "bperson", "bcus", "bsup"})
                if (localFlag(f) != flagOf(sent, QLatin1String(f))) differs = true;
        }
        if (differs) return QStringLiteral("科目不合法或其辅助信息不一致");
    }
    if (!localFlag("bend")) return QStringLiteral("科目非末级");
    return QString();
}

QString Importer::billRefusal(const RecordSet& head, const RecordSet& local, const RecordSet& lines)
{
    const bool ar = textOf(head, QStringLiteral("cFlag")) == QLatin1String("AR");
    const QString partnerTable = ar ? QStringLiteral("Customer") : QStringLiteral("Vendor");
    const QString partnerKey = ar ? QStringLiteral("cCusCode") : QStringLiteral("cVenCode");
    const QString partnerText = (ar ? QStringLiteral("客户") : QStringLiteral("供应商")) + QStringLiteral("不合法");

    if (!local.eof()) {
        if (!flagOf(local, QStringLiteral("bReceived"))) return QStringLiteral("单据号重复");
        if (flagOf(local, QStringLiteral("bToBank"))) return QStringLiteral("该单据已导出到网上银行，不能重复导入。");
        if (flagOf(local, QStringLiteral("bFromBank"))) return QStringLiteral("该单据来源网上银行，不能重复导入。");
        if (!textOf(local, QStringLiteral("cCheckMan")).isEmpty()) return QStringLiteral("单据做过后续处理");
    }
    const QDate date = QDate::fromString(textOf(head, QStringLiteral("dVouchDate")).left(10), Qt::ISODate);
    const int p = date.isValid() ? m_s.calendar.periodOf(date) : 0;
    const int first = m_s.sysInfo ? m_s.sysInfo->FirstPeriod() : 1;
    if (head[QStringLiteral("iPeriod")].isNull() || head[QStringLiteral("iPeriod")].toInt() != p || p <= m_s.lastClosedPeriod || p < first ||
        p < 1)
        return QStringLiteral("会计月份不合法");
    if (!exists(partnerTable, partnerKey, textOf(head, QStringLiteral("cDwCode")))) return partnerText;
    const auto departmentRefusal = [&](const QString& dept) -> QString {
        if (dept.isEmpty()) return QString();
        if (!exists(QStringLiteral("Department"), QStringLiteral("cDepCode"), dept)) return QStringLiteral("部门不合法");
        if (!endLevel(QStringLiteral("Department"), QStringLiteral("cDepCode"), QStringLiteral("bDepEnd"), dept))
            return QStringLiteral("部门非末级");
        return QString();
    };
    if (QString r = departmentRefusal(textOf(head, QStringLiteral("cDeptCode"))); !r.isEmpty()) return r;
    const QString person = textOf(head, QStringLiteral("cPerson"));
    if (!person.isEmpty() && !exists(QStringLiteral("Person"), QStringLiteral("cPersonCode"), person)) return QStringLiteral("业务员不合法");
    const QString code = textOf(head, QStringLiteral("cCode"));
    if (!code.isEmpty())
        if (QString r = accountRefusal(code); !r.isEmpty()) return r;
    const QString settle = textOf(head, QStringLiteral("cSSCode"));
    if (!settle.isEmpty()) {
        if (!exists(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), settle)) return QStringLiteral("结算方式不合法");
        if (!endLevel(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), QStringLiteral("bSSEnd"), settle))
            return QStringLiteral("结算方式非末级");
    }
    const QString currency = textOf(head, QStringLiteral("cexch_name"));
    if (!currency.isEmpty() && currency != localCurrencyOf(m_s) &&
        !exists(QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), currency))
        return QStringLiteral("币种不合法");
    // A rate no account set keeps would turn the amounts into nonsense.
    if (const QVariant rate = head[QStringLiteral("iExchRate")].value(); !rate.isNull() && rate.isValid()) {
        bool read = false;
        const double r = rate.toString().trimmed().toDouble(&read);
        if (!read) return QStringLiteral("汇率不合法");
        if (QString why = rateRefusal(QStringLiteral("汇率"), r); !why.isEmpty()) return why;
    }
    const QString item = textOf(head, QStringLiteral("cItemCode"));
    if (!item.isEmpty()) {
        const QString itemClass = code.isEmpty() ? QString() : accountRow(code).value(QStringLiteral("cass_item")).toString();
        if (itemClassUndecided(itemClass)) return QString();
        const QString cacheKey = QStringLiteral("item") + QChar(0x1f) + itemClass + QChar(0x1f) + item;
        auto hit = m_existsCache.find(cacheKey);
        if (!m_staging || hit == m_existsCache.end()) {
            const QString rows = ItemRowsSql(m_db, itemClass);
            const bool found = !rows.isEmpty() && !m_db.query(QStringLiteral("SELECT 1 FROM (%1) i WHERE citemcode = ?").arg(rows), {item}).eof();
            hit = m_existsCache.insert(cacheKey, found);
        }
        if (!*hit) return QStringLiteral("项目不合法");
    }
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        if (!exists(partnerTable, partnerKey, textOf(l, QStringLiteral("cCusVen")))) return partnerText;
        if (QString r = departmentRefusal(textOf(l, QStringLiteral("cDepCode"))); !r.isEmpty()) return r;
        const QString linePerson = textOf(l, QStringLiteral("cPersonCode"));
        if (!linePerson.isEmpty() && !exists(QStringLiteral("Person"), QStringLiteral("cPersonCode"), linePerson))
            return QStringLiteral("业务员不合法");
        const QString km = textOf(l, QStringLiteral("cKm"));
        if (!km.isEmpty())
            if (QString r = accountRefusal(km); !r.isEmpty()) return r;
    }

    // What no bill may store: values beyond their columns, a bill without
    // lines or whose lines do not make up its amounts.
    for (int i = 0; i < head.fieldCount(); ++i) {
        const QString column = head.fieldNames().at(i);
        const Checked c = checkValue(QStringLiteral("Ap_CloseBill"), column, fixedKind(QStringLiteral("Ap_CloseBill"), column),
                                     head.field(i).value());
        if (!c.refusal.isEmpty()) return c.refusal.left(80);
    }
    if (lines.isEmpty()) return kNotAddingUp;
    Money sum, sumF;
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        for (int i = 0; i < l.fieldCount(); ++i) {
            const QString column = l.fieldNames().at(i);
            const Checked c = checkValue(QStringLiteral("Ap_CloseBills"), column, fixedKind(QStringLiteral("Ap_CloseBills"), column),
                                         l.field(i).value());
            if (!c.refusal.isEmpty()) return c.refusal.left(80);
        }
        sum += l[QStringLiteral("iAmt")].toMoney();
        sumF += l[QStringLiteral("iAmt_f")].toMoney();
    }
    if (sum != head[QStringLiteral("iAmount")].toMoney() || sumF != head[QStringLiteral("iAmount_f")].toMoney()) return kNotAddingUp;
    return QString();
}

ColumnValues Importer::headValues(const RecordSet& head)
{
    ColumnValues values;
    for (const char* c : kHead) {
        const QString column = QLatin1String(c);
        values.emplace_back(column, checkValue(QStringLiteral("Ap_CloseBill"), column, fixedKind(QStringLiteral("Ap_CloseBill"), column),
                                               head[column].value())
                                        .value);
    }
    const QString type = textOf(head, QStringLiteral("cVouchType"));
    values.emplace_back(QStringLiteral("cFlag"), m_s.sysId());
    values.emplace_back(QStringLiteral("bReceived"), 1);
    values.emplace_back(QStringLiteral("iRAmount"), head[QStringLiteral("iAmount")].toMoney());
    values.emplace_back(QStringLiteral("iRAmount_f"), head[QStringLiteral("iAmount_f")].toMoney());
    values.emplace_back(QStringLiteral("cSrcFlag"), QStringLiteral("A"));
    const int vt = type == QLatin1String("48") ? m_receiptTemplate : m_paymentTemplate;
    values.emplace_back(QStringLiteral("VT_ID"), vt == 0 ? SqlValue(kNull) : SqlValue(vt));
    const QString item = textOf(head, QStringLiteral("cItemCode"));
    values.emplace_back(QStringLiteral("cItemName"),
                        item.isEmpty() ? SqlValue(kNull) : SqlValue(itemName(textOf(head, QStringLiteral("cItem_Class")), item)));
    return values;
}

std::vector<ColumnValues> Importer::lineValues(const RecordSet& lines)
{
    std::vector<ColumnValues> out;
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        ColumnValues line;
        for (const char* c : kLine) {
            const QString column = QLatin1String(c);
            line.emplace_back(column, checkValue(QStringLiteral("Ap_CloseBills"), column, fixedKind(QStringLiteral("Ap_CloseBills"), column),
                                                 l[column].value())
                                          .value);
        }
        line.emplace_back(QStringLiteral("iRAmt"), l[QStringLiteral("iAmt")].toMoney());
        line.emplace_back(QStringLiteral("iRAmt_f"), l[QStringLiteral("iAmt_f")].toMoney());
        const QString xm = textOf(l, QStringLiteral("cXm"));
        line.emplace_back(QStringLiteral("cItemName"),
                          xm.isEmpty() ? SqlValue(kNull) : SqlValue(itemName(textOf(l, QStringLiteral("cXmClass")), xm)));
        out.push_back(std::move(line));
    }
    return out;
}

void Importer::WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines)
{
    const ColumnValues values = headValues(head);
    qint64 id = 0;
    if (local.eof()) {
        QStringList names, marks;
        SqlParams params;
        for (const auto& [name, value] : values) {
            names << name;
            marks << QStringLiteral("?");
            params.push_back(value);
        }
        const QString sql = QStringLiteral("INSERT INTO Ap_CloseBill (%1) VALUES (%2) RETURNING iID").arg(names.join(u','), marks.join(u','));
        id = docWriteScalar(m_s, sql, params).toLongLong();
        if (id == 0) fail(QStringLiteral("WriteImportedBill"), QStringLiteral("单据[%1]未能写入").arg(textOf(head, QStringLiteral("cVouchID"))));
        docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID = ?"), {id});
    } else {
        id = local[QStringLiteral("iID")].toInt64();
        QStringList sets;
        SqlParams params;
        for (const auto& [name, value] : values) {
            sets << name + QStringLiteral(" = ?");
            params.push_back(value);
        }
        params.push_back(SqlValue(id));
        docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET %1, Zorvts = Zorvts + 1 WHERE iID = ?").arg(sets.join(u',')), params);
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID = ?"), {id});
    }
    for (ColumnValues line : lineValues(lines)) {
        line.insert(line.begin(), {QStringLiteral("iID"), SqlValue(id)});
        insert(QStringLiteral("Ap_CloseBills"), line);
    }
}

std::pair<RecordSet, RecordSet> Importer::fileBill(const QString& type, const QString& number)
{
    indexFile();
    RecordSet head = m_file.query(QStringLiteral("SELECT b.* FROM main.Ap_CloseBill b WHERE b.rowid = (SELECT rid FROM "
                                                 "temp.arap_bill_keys WHERE cVouchType = ? AND cVouchID = ? ORDER BY rid LIMIT 1)"),
                                  {type, number});
    if (head.eof()) fail(QStringLiteral("ImportOneBill"), QStringLiteral("单据[%1]不存在").arg(number));
    RecordSet lines;
    if (!head[QStringLiteral("iid")].isNull())
        lines = m_file.query(QStringLiteral("SELECT l.* FROM temp.arap_line_keys k JOIN main.Ap_CloseBills l ON l.rowid = k.rid "
                                            "WHERE k.iID = ? ORDER BY k.rid"),
                             {head[QStringLiteral("iid")].toInt64()});
    return {head, lines};
}

void Importer::ImportOneBill(const QString& type, const QString& number)
{
    RecordSet local = localBill(type, number);
    auto [head, lines] = fileBill(type, number);
    QString refusal = billRefusal(head, local, lines);
    if (refusal.isEmpty()) refusal = staleRefusal(type, number);
    if (!refusal.isEmpty()) {
        markFile(type, number, 0, refusal);
        return;
    }
    const bool replaced = !local.eof();
    WriteImportedBill(head, local, lines);
    rememberMail(type, number);
    markFile(type, number, 1, replaced ? QStringLiteral("覆盖") : QStringLiteral("追加"));
}

void Importer::markFile(const QString& type, const QString& number, int imported, const QString& msg)
{
    indexFile();
    m_file.exec(QStringLiteral("UPDATE main.Ap_CloseBill SET iImported = ?, cMsg = ? WHERE rowid IN "
                               "(SELECT rid FROM temp.arap_bill_keys WHERE cVouchType = ? AND cVouchID = ?)"),
                {imported, msg, type, number});
}

// The columns a staged bill carries to the write, beside its values: the
// order met, the local copy it replaces as checked (id, version), and
// the id a new bill gets.
static const char* const kStageHeadExtra = "seq BIGINT, localId BIGINT, localTs BIGINT, newId BIGINT";

void Importer::openStage()
{
    dropStage();
    // SQLite stages outside any transaction, a commit per row: the
    // connection's private temporary store needs no journal on disk.
    if (m_db.isSqlite()) m_db.query(QStringLiteral("PRAGMA temp.journal_mode = MEMORY"));
    // Same columns and types as the local tables, none of their keys.
    QStringList headColumns;
    for (const char* c : kHead) headColumns << QLatin1String(c);
    for (const char* c : kHeadSet) headColumns << QLatin1String(c);
    m_headColumns = headColumns;
    m_lineColumns.clear();
    for (const char* c : kLine) m_lineColumns << QLatin1String(c);
    for (const char* c : kLineSet) m_lineColumns << QLatin1String(c);
    m_db.exec(QStringLiteral("CREATE TEMP TABLE arap_stage_bill AS SELECT %1 FROM Ap_CloseBill WHERE 1 = 0").arg(headColumns.join(u',')));
    for (const QString& extra : QString::fromLatin1(kStageHeadExtra).split(QStringLiteral(", ")))
        m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(stageName("arap_stage_bill"), extra));
    m_db.exec(QStringLiteral("CREATE TEMP TABLE arap_stage_line AS SELECT %1 FROM Ap_CloseBills WHERE 1 = 0").arg(m_lineColumns.join(u',')));
    m_db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN seq BIGINT").arg(stageName("arap_stage_line")));
    const QString indexSchema = m_db.isSqlite() ? QStringLiteral("temp.") : QString();
    m_db.exec(QStringLiteral("CREATE INDEX %1ix_arap_stage_line ON arap_stage_line (seq)").arg(indexSchema));
    m_db.exec(QStringLiteral("CREATE UNIQUE INDEX %1ix_arap_stage_bill ON arap_stage_bill (seq)").arg(indexSchema));
    QStringList marks;
    for (int i = 0; i < headColumns.size() + 3; ++i) marks << QStringLiteral("?");
    m_stageHead.emplace(m_db.prepare(QStringLiteral("INSERT INTO %1 (%2, seq, localId, localTs) VALUES (%3)")
                                         .arg(stageName("arap_stage_bill"), headColumns.join(u','), marks.join(u','))));
    marks.clear();
    for (int i = 0; i < m_lineColumns.size() + 1; ++i) marks << QStringLiteral("?");
    m_stageLine.emplace(m_db.prepare(QStringLiteral("INSERT INTO %1 (%2, seq) VALUES (%3)")
                                         .arg(stageName("arap_stage_line"), m_lineColumns.join(u','), marks.join(u','))));
    m_staging = true;
}

void Importer::dropStage()
{
    m_stageHead.reset();
    m_stageLine.reset();
    m_stageBatch.reset();
    m_staging = false;
    for (const char* t : {"arap_stage_bill", "arap_stage_line"})
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(stageName(t)));
}

void Importer::unstage()
{
    m_stagedKeys.clear();
    m_left.clear();
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(stageName("arap_stage_bill")));
    m_db.exec(QStringLiteral("DELETE FROM %1").arg(stageName("arap_stage_line")));
}

void Importer::StageOneBill(const QString& type, const QString& number)
{
    const QString key = type + QChar(0x1f) + number;
    // A number met again is checked after the first copy is written.
    if (m_stagedKeys.contains(key) || m_leftKeys.contains(key)) {
        m_left.emplace_back(type, number);
        m_leftKeys.insert(key);
        return;
    }
    RecordSet local = localBill(type, number);
    auto [head, lines] = fileBill(type, number);
    m_undecided = false;
    QString refusal = billRefusal(head, local, lines);
    ColumnValues values;
    std::vector<ColumnValues> lineRows;
    if (refusal.isEmpty() && !m_undecided) {
        values = headValues(head);
        lineRows = lineValues(lines);
    }
    if (m_undecided) {
        m_left.emplace_back(type, number);
        m_leftKeys.insert(key);
        return;
    }
    if (refusal.isEmpty()) refusal = staleRefusal(type, number);
    if (!refusal.isEmpty()) {
        markFile(type, number, 0, refusal);
        return;
    }
    // PostgreSQL: the stage's rows go in batches, each a transaction of
    // the connection's own temporary tables, locking nothing of others
    // (on SQLite a transaction would take the account set's write lock).
    if (!m_db.isSqlite() && !m_stageBatch) m_stageBatch = std::make_unique<Transaction>(m_db);
    if (values.size() != size_t(m_headColumns.size()))
        fail(QStringLiteral("StageOneBill"), QStringLiteral("单据[%1]的列数不对").arg(number));
    const qint64 seq = ++m_seq;
    SqlParams params;
    for (const auto& [name, value] : values) params.push_back(value);
    params.push_back(SqlValue(seq));
    params.push_back(local.eof() ? SqlValue(kNull) : SqlValue(local[QStringLiteral("iID")].toInt64()));
    params.push_back(local.eof() ? SqlValue(kNull) : SqlValue(local[QStringLiteral("Zorvts")].toInt64()));
    m_stageHead->exec(params);
    for (const ColumnValues& line : lineRows) {
        SqlParams lp;
        for (const auto& [name, value] : line) lp.push_back(value);
        lp.push_back(SqlValue(seq));
        m_stageLine->exec(lp);
    }
    if (m_stageBatch && ++m_inBatch >= 500) {
        m_stageBatch->commit();
        m_stageBatch.reset();
        m_inBatch = 0;
    }
    m_stagedKeys.insert(key);
    markFile(type, number, 1, local.eof() ? QStringLiteral("追加") : QStringLiteral("覆盖"));
}

void Importer::finishStaging()
{
    if (m_stageBatch) {
        m_stageBatch->commit();
        m_stageBatch.reset();
        m_inBatch = 0;
    }
    m_staging = false;
    m_undecided = false;
}

void Importer::WriteStaged()
{
    const QString bills = stageName("arap_stage_bill");
    const QString stagedLines = stageName("arap_stage_line");
    // A local copy entered, changed or worked on since it was checked: the
    // bill is checked again, in the write.
    std::vector<std::pair<QString, QString>> again;
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT s.seq, s.cVouchType, s.cVouchID FROM %1 s LEFT JOIN Ap_CloseBill b ON "
                                                  "b.iID = (SELECT MIN(x.iID) FROM Ap_CloseBill x WHERE x.cFlag = ? AND "
                                                  "x.cVouchType = s.cVouchType AND x.cVouchID = s.cVouchID) "
                                                  "WHERE COALESCE(b.iID, 0) <> COALESCE(s.localId, 0) OR "
                                                  "COALESCE(b.Zorvts, 0) <> COALESCE(s.localTs, 0) OR (b.iID IS NOT NULL AND "
                                                  "(COALESCE(b.bReceived, 0) = 0 OR COALESCE(b.bToBank, 0) <> 0 OR "
                                                  "COALESCE(b.bFromBank, 0) <> 0 OR COALESCE(b.cCheckMan, '') <> '')) ORDER BY s.seq")
                                       .arg(bills),
                                   {m_s.sysId()});
         !rs.eof(); rs.moveNext()) {
        again.emplace_back(rs.field(1).toString(), rs.field(2).toString());
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE seq = ?").arg(bills), {rs.field(0).toInt64()});
        m_db.exec(QStringLiteral("DELETE FROM %1 WHERE seq = ?").arg(stagedLines), {rs.field(0).toInt64()});
    }

    // Received copies replaced in place, each keeping its id.
    QStringList sets;
    for (const QString& c : m_headColumns) sets << QStringLiteral("%1 = s.%1").arg(c);
    const QString replace = QStringLiteral("UPDATE Ap_CloseBill SET %1, Zorvts = Ap_CloseBill.Zorvts + 1 FROM %2 s "
                                           "WHERE s.seq = ? AND Ap_CloseBill.iID = s.localId")
                                .arg(sets.join(u','), bills);
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT seq, localId FROM %1 WHERE localId IS NOT NULL ORDER BY seq").arg(bills)); !rs.eof();
         rs.moveNext()) {
        docWrite(m_s, replace, {rs.field(0).toInt64()});
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID = ?"), {rs.field(1).toInt64()});
    }
    // New bills together; their ids found by their numbers, which are
    // unique per side and type.
    const QString columns = m_headColumns.join(u',');
    docWrite(m_s, QStringLiteral("INSERT INTO Ap_CloseBill (%1) SELECT %1 FROM %2 WHERE localId IS NULL ORDER BY seq").arg(columns, bills));
    m_db.exec(QStringLiteral("UPDATE %1 SET newId = (SELECT b.iID FROM Ap_CloseBill b WHERE b.cFlag = %1.cFlag AND "
                             "b.cVouchType = %1.cVouchType AND b.cVouchID = %1.cVouchID AND b.iPayForOther = 0) WHERE localId IS NULL")
                  .arg(bills));
    docWrite(m_s, QStringLiteral("UPDATE Ap_CloseBill SET Auto_ID = iID WHERE iID IN (SELECT newId FROM %1 WHERE newId IS NOT NULL)").arg(bills));
    const QString lineColumns = m_lineColumns.join(u',');
    QStringList fromLines;
    for (const QString& c : m_lineColumns) fromLines << QStringLiteral("l.") + c;
    docWrite(m_s, QStringLiteral("INSERT INTO Ap_CloseBills (iID, %1) SELECT COALESCE(s.localId, s.newId), %2 FROM %3 l JOIN %4 s ON s.seq = l.seq "
                                 "ORDER BY l.seq")
                      .arg(lineColumns, fromLines.join(u','), stagedLines, bills));
    if (!m_site.isEmpty()) {
        write(QStringLiteral("INSERT INTO arap_RemoteReceived"));
        m_db.exec(QStringLiteral("INSERT INTO arap_RemoteReceived (cFlag, cSite, cVouchType, cVouchID, dMailDate, cMessageId) "
                                 "SELECT ?, ?, cVouchType, cVouchID, ?, ? FROM %1 WHERE seq > 0 ON CONFLICT (cFlag, cSite, cVouchType, cVouchID) "
                                 "DO UPDATE SET dMailDate = excluded.dMailDate, cMessageId = excluded.cMessageId")
                      .arg(bills),
                  {m_s.sysId(), m_site, m_mailDate, m_messageId.left(255)});
    }
    for (const auto& [type, number] : again) ImportOneBill(type, number);
    for (const auto& [type, number] : m_left) ImportOneBill(type, number);
}

void Importer::indexFile()
{
    if (m_fileIndexed) return;
    // The file keys its bills by iid alone and is never changed here: the
    // keys a bill and its lines are found by go into temporary tables of
    // the file's connection, so each bill costs a look-up, not a scan.
    for (const char* sql : {"DROP TABLE IF EXISTS temp.arap_bill_keys", "DROP TABLE IF EXISTS temp.arap_line_keys",
                            "CREATE TEMP TABLE arap_bill_keys AS SELECT rowid AS rid, cVouchType, cVouchID FROM main.Ap_CloseBill",
                            "CREATE INDEX temp.ix_arap_bill_keys ON arap_bill_keys (cVouchType, cVouchID, rid)",
                            "CREATE TEMP TABLE arap_line_keys AS SELECT rowid AS rid, iID FROM main.Ap_CloseBills",
                            "CREATE INDEX temp.ix_arap_line_keys ON arap_line_keys (iID, rid)"})
        m_file.exec(QString::fromLatin1(sql));
    m_fileIndexed = true;
}

QString Importer::staleRefusal(const QString& type, const QString& number)
{
    if (m_site.isEmpty()) return QString();
    RecordSet seen = m_db.query(QStringLiteral("SELECT dMailDate, cMessageId FROM arap_RemoteReceived WHERE cFlag = ? AND cSite = ? "
                                               "AND cVouchType = ? AND cVouchID = ?"),
                                {m_s.sysId(), m_site, type, number});
    if (seen.eof()) return QString();
    const QString newest = textOf(seen, QStringLiteral("dMailDate"));
    if (newest <= m_mailDate) return QString();
    return QStringLiteral("已导入过该单据%1的较新邮件，较早的邮件不能覆盖").arg(newest);
}

void Importer::rememberMail(const QString& type, const QString& number)
{
    if (m_site.isEmpty()) return;
    write(QStringLiteral("INSERT INTO arap_RemoteReceived"));
    m_db.exec(QStringLiteral("INSERT INTO arap_RemoteReceived (cFlag, cSite, cVouchType, cVouchID, dMailDate, cMessageId) "
                             "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (cFlag, cSite, cVouchType, cVouchID) "
                             "DO UPDATE SET dMailDate = excluded.dMailDate, cMessageId = excluded.cMessageId"),
              {m_s.sysId(), m_site, type, number, m_mailDate, m_messageId.left(255)});
}

// The file's caption of a setting (its name when the file has none) and
// whether both sides hold it with the same value.
std::pair<QString, bool> CheckExchangeSetting(const Session& s, Db& file, const QString& name)
{
    RecordSet sent = file.query(QStringLiteral("SELECT cCaption, cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name});
    const QString caption = sent.eof() || textOf(sent, QStringLiteral("cCaption")).isEmpty() ? name : textOf(sent, QStringLiteral("cCaption"));
    if (sent.eof() || sent[QStringLiteral("cValue")].isNull()) return {caption, false};
    std::optional<QString> mine;
    if (name == QLatin1String("cBaseExch")) {
        mine = localCurrencyOf(s);
    } else {
        RecordSet rs = s.db->query(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {name});
        if (!rs.eof() && !rs[QStringLiteral("cValue")].isNull()) mine = rs[QStringLiteral("cValue")].toString();
    }
    return {caption, mine && *mine == textOf(sent, QStringLiteral("cValue"))};
}

}  // namespace

static QString typeOf(const SendRow& row) { return row.typeName == kReceiptName ? QStringLiteral("48") : QStringLiteral("49"); }

ImportOutcome ImportBills(const Session& s, Db& file, const QList<SendRow>& rows, const ImportFeedback& feedback,
                          const std::optional<MailOrigin>& origin)
{
    const QStringList settings = {QStringLiteral("cBaseExch"), s.isAp() ? QStringLiteral("cProvClass") : QStringLiteral("cCustClass"),
                                  QStringLiteral("cAreaClass"), QStringLiteral("cDepLevel"), QStringLiteral("cSettleLevel"),
                                  QStringLiteral("cGradeLevel")};
    const auto status = [&](const QString& text) {
        if (feedback.status) feedback.status(text);
    };
    bool progressShown = false;
    try {
        for (const QString& name : settings) {
            const auto [caption, equal] = CheckExchangeSetting(s, file, name);
            if (!equal) return {false, caption + QStringLiteral("不一致，不能导入！"), 64};
        }
        status(QStringLiteral("正在导入基础数据，请稍侯..."));
        const CardTemplates templates(*s.db, s.operatorId, false);
        Importer importer(s, file, origin);
        importer.setTemplates(templates.defaultTemplate(s.sysId() + QStringLiteral("_R")),
                              templates.defaultTemplate(s.sysId() + QStringLiteral("_P")));
        struct StageGone {
            Importer& i;
            ~StageGone()
            {
                try {
                    i.dropStage();
                } catch (const Error&) {
                    // The connection's temporary tables go with it anyway.
                }
            }
        } stageGone{importer};

        // The account set is written in one short transaction at the end:
        // what the master data would add is found first in a transaction
        // that is undone, and every bill is checked against it and staged
        // in this connection's temporary tables meanwhile, locking nothing
        // other sessions write.
        QStringList plan;
        {
            Transaction trial(*s.db);
            plan = importer.ImportMasterData(true);
            trial.rollback();
        }
        status(QStringLiteral("正在导入单据信息，请稍侯..."));
        if (feedback.begin) feedback.begin(int(rows.size()));
        progressShown = true;

        // The marks of this run, all or none, kept with the account's commit.
        Transaction fileWork(file);
        file.exec(QStringLiteral("UPDATE Ap_CloseBill SET iImported = NULL"));
        importer.openStage();
        int done = 0;
        for (const SendRow& row : rows) {
            if (row.marked) importer.StageOneBill(typeOf(row), row.number);
            if (feedback.progress) feedback.progress(++done);
        }
        importer.finishStaging();

        Transaction accountWork(*s.db);
        if (importer.ImportMasterData(false) == plan) {
            importer.WriteStaged();
        } else {
            // The master data changed while the bills were checked: each
            // bill is checked again against what was written.
            importer.unstage();
            for (const SendRow& row : rows)
                if (row.marked) importer.ImportOneBill(typeOf(row), row.number);
        }
        if (feedback.end) feedback.end();
        progressShown = false;
        if (s.beforeWrite) s.beforeWrite(QStringLiteral("COMMIT"));
        accountWork.commit();
        fileWork.commit();
        status(QString());
        return {true, QString(), 0};
    } catch (const std::exception& e) {
        if (progressShown && feedback.end) feedback.end();
        status(QString());
        const QString cause = dynamic_cast<const Error*>(&e) ? static_cast<const Error&>(e).description() : QString::fromLocal8Bit(e.what());
        return {false, QStringLiteral("数据导入未成功,原因是[") + cause + QLatin1Char(']'), 64};
    }
}

}  // namespace arap
