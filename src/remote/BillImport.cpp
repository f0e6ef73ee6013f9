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

struct Mark {
    QString type;
    QString number;
    int imported = 0;
    QString msg;
};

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

    void ImportMasterData();
    void ImportOneBill(const QString& type, const QString& number);
    void setTemplates(int receipt, int payment)
    {
        m_receiptTemplate = receipt;
        m_paymentTemplate = payment;
    }
    const std::vector<Mark>& marks() const { return m_marks; }

private:
    void write(const QString& sql)
    {
        if (m_s.beforeWrite) m_s.beforeWrite(sql);
    }
    void insert(const QString& table, const ColumnValues& values)
    {
        write(QStringLiteral("INSERT INTO ") + table);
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
    Kind fixedKind(const QString& table, const QString& column) const
    {
        const QChar type = ExchangeColumnType(table, column);
        return type.isNull() ? Kind::Text : kindOfType(type);
    }
    bool endLevel(const QString& table, const QString& key, const QString& end, const QString& code)
    {
        return m_db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(end, table, key), {code}).toLongLong() != 0;
    }
    bool exists(const QString& table, const QString& key, const QString& code)
    {
        return !m_db.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {code}).eof();
    }
    void ImportPartners();
    void ImportCodes();
    void ImportItemTypes();
    void ImportItemClass(const QString& c, const QHash<QString, Kind>& added);
    void ImportItems(const QString& c, const QHash<QString, Kind>& added);

    // The refusal of the bill's checks; "" when it may be imported.
    QString billRefusal(const RecordSet& head, const RecordSet& local, const RecordSet& lines);
    QString accountRefusal(const QString& code);
    void WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines);
    void indexFile();
    // The refusal when a newer mail of the site brought the bill already.
    QString staleRefusal(const QString& type, const QString& number);
    void rememberMail(const QString& type, const QString& number);
    QString itemName(const QString& itemClass, const QString& itemCode)
    {
        if (itemCode.isEmpty()) return QString();
        return ItemNameIn(m_db, itemClass, itemCode).value_or(QString());
    }

    const Session& m_s;
    Db& m_db;
    Db& m_file;
    QHash<QString, QStringList> m_localColumns;
    std::vector<Mark> m_marks;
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
        if (!t.end.isEmpty()) {
            // The new row's ancestors are no leaves any more.
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 <> '' AND %3 <> ? AND "
                                               "substr(CAST(? AS TEXT), 1, length(%3)) = %3 AND %4 < ?")
                                    .arg(t.table, t.end, t.key, t.grade);
            write(sql);
            m_db.exec(sql, {code, code, rs[t.grade].toInt()});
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

void Importer::ImportMasterData()
{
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
}

QString Importer::accountRefusal(const QString& code)
{
    RecordSet local = m_db.query(QStringLiteral("SELECT * FROM code WHERE ccode = ?"), {code});
    if (local.eof()) return QStringLiteral("科目不合法");
    if (!m_fileHasCodes) m_fileHasCodes = !m_file.query(QStringLiteral("SELECT 1 FROM Code LIMIT 1")).eof();
    if (*m_fileHasCodes) {
        RecordSet sent = m_file.query(QStringLiteral("SELECT * FROM Code WHERE ccode = ?"), {code});
        bool differs = sent.eof();
        if (!differs) {
            for (const char* t : {"ccode", "ccode_name", "cclass", "cexch_name", "cmeasure", "cass_item", "cother"})
                if (textOf(local, QLatin1String(t)) != textOf(sent, QLatin1String(t))) differs = true;
            for (const char* f : {"bdept", "bperson", "bcus", "bsup"})
                if (flagOf(local, QLatin1String(f)) != flagOf(sent, QLatin1String(f))) differs = true;
        }
        if (differs) return QStringLiteral("科目不合法或其辅助信息不一致");
    }
    if (!flagOf(local, QStringLiteral("bend"))) return QStringLiteral("科目非末级");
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
        const QString itemClass =
            code.isEmpty() ? QString() : m_db.scalar(QStringLiteral("SELECT cass_item FROM code WHERE ccode = ?"), {code}).toString();
        const QString rows = ItemRowsSql(m_db, itemClass);
        if (rows.isEmpty() || m_db.query(QStringLiteral("SELECT 1 FROM (%1) i WHERE citemcode = ?").arg(rows), {item}).eof())
            return QStringLiteral("项目不合法");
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

void Importer::WriteImportedBill(const RecordSet& head, const RecordSet& local, const RecordSet& lines)
{
    static const char* const kHead[] = {
        "cVouchType", "cVouchID",     "dVouchDate", "iPeriod",   "cDwCode",   "cDeptCode",  "cPerson",      "cItem_Class",
        "cItemCode",  "cSSCode",      "cNoteNo",    "cCoVouchType", "cCoVouchID", "cDigest", "cBankAccount", "cexch_name",
        "iExchRate",  "iAmount",      "iAmount_f",  "cOperator", "cCode",     "csItemCode", "cBank",        "cNatBank",
        "cNatBankAccount", "cDefine1", "cDefine2",  "cDefine3",  "cDefine4",  "cDefine5",   "cDefine6",     "cDefine7",
        "cDefine8",   "cDefine9",     "cDefine10",  "cDefine11", "cDefine12", "cDefine13",  "cDefine14",    "cDefine15",
        "cDefine16",  "cCancelNo",    "cOrderNo",   "cContractType", "cContractID"};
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

    static const char* const kLine[] = {"iType", "bPrePay", "cCusVen", "iAmt_f", "iAmt", "cKm", "cXmClass",
                                        "cXm", "cDepCode", "cPersonCode", "cOrderID", "cConType", "cConID"};
    for (RecordSet l = lines; !l.eof(); l.moveNext()) {
        ColumnValues line{{QStringLiteral("iID"), id}};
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
        insert(QStringLiteral("Ap_CloseBills"), line);
    }
}

void Importer::ImportOneBill(const QString& type, const QString& number)
{
    RecordSet local = m_db.query(QStringLiteral("SELECT * FROM Ap_CloseBill WHERE cVouchType = ? AND cVouchID = ? AND cFlag = ? ORDER BY iID"),
                                 {type, number, m_s.sysId()});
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
    QString refusal = billRefusal(head, local, lines);
    if (refusal.isEmpty()) refusal = staleRefusal(type, number);
    if (!refusal.isEmpty()) {
        m_marks.push_back({type, number, 0, refusal});
        return;
    }
    const bool replaced = !local.eof();
    WriteImportedBill(head, local, lines);
    rememberMail(type, number);
    m_marks.push_back({type, number, 1, replaced ? QStringLiteral("覆盖") : QStringLiteral("追加")});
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

        Transaction accountWork(*s.db);
        importer.ImportMasterData();
        status(QStringLiteral("正在导入单据信息，请稍侯..."));
        if (feedback.begin) feedback.begin(int(rows.size()));
        progressShown = true;
        int done = 0;
        for (const SendRow& row : rows) {
            if (row.marked)
                importer.ImportOneBill(row.typeName == kReceiptName ? QStringLiteral("48") : QStringLiteral("49"), row.number);
            if (feedback.progress) feedback.progress(++done);
        }
        if (feedback.end) feedback.end();
        progressShown = false;

        // The marks of this run, all or none, kept with the account's commit.
        Transaction fileWork(file);
        file.exec(QStringLiteral("UPDATE Ap_CloseBill SET iImported = NULL"));
        for (const Mark& m : importer.marks())
            file.exec(QStringLiteral("UPDATE Ap_CloseBill SET iImported = ?, cMsg = ? WHERE cVouchType = ? AND cVouchID = ?"),
                      {m.imported, m.msg, m.type, m.number});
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
