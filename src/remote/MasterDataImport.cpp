// The master data a received exchange file adds to the account set:
// missing rows only, ancestors of new class rows losing their leaf flag,
// partners and accounts passed over where they would not fit, item types
// with their tables.
#include "remote/BillImporter.h"

#include "platform/db/SchemaInfo.h"
#include "platform/suite/ItemClass.h"
#include "remote/ExchangeFile.h"

#include <QRegularExpression>

namespace arap::billimport {

// A plan entry is the row's name=value pairs joined by 0x1f, so iid 42 and cVenCode V01 give
// "iid=42", the separator, "cVenCode=V01". A null leaves nothing after the sign and looks like
// empty text.
void Importer::insert(const QString& table, const ColumnValues& values)
{
    write(QStringLiteral("INSERT INTO ") + table);
    if (m_plan) {
        QStringList texts;
        for (const auto& [name, value] : values) texts << name + QLatin1Char('=') + value.variant().toString();
        m_plan->append(texts.join(QChar(0x1f)));
    }
    m_db.insertRow(table, values);
}

// Lower-case column names, read once per table. The reference points into m_localColumns, so do
// not hold it across a call that adds or removes an entry.
const QStringList& Importer::localColumns(const QString& table)
{
    auto it = m_localColumns.find(table.toLower());
    if (it == m_localColumns.end()) {
        QStringList lower;
        for (const QString& c : TableColumns(m_db, table)) lower << c.toLower();
        it = m_localColumns.insert(table.toLower(), lower);
    }
    return *it;
}

// Reads the whole key column once, so callers test file rows in memory; they add the codes they
// insert to keep the set current. The match is case-sensitive. Both names go into the SQL text, so
// pass constants or names built from a checked class code.
QSet<QString> Importer::localKeys(const QString& table, const QString& key)
{
    QSet<QString> out;
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT %1 FROM %2").arg(key, table)); !rs.eof(); rs.moveNext())
        out.insert(rs.field(0).toString());
    return out;
}

// Cached under the names as spelled. A column ExchangeColumnType does not define counts as Text
// here instead of being refused.
Kind Importer::fixedKind(const QString& table, const QString& column)
{
    const QString key = table + QLatin1Char('.') + column;
    auto it = m_kinds.constFind(key);
    if (it == m_kinds.constEnd()) {
        const QChar type = ExchangeColumnType(table, column);
        it = m_kinds.insert(key, type.isNull() ? Kind::Text : kindOfType(type));
    }
    return *it;
}

// Turns one file row into checked values for insert. A column the account set lacks throws when
// strict, even if null; otherwise it throws if it holds a value and is dropped if null. The first
// value checkValue refuses throws too.
ColumnValues Importer::rowValues(const QString& table, const RecordSet& row, const std::function<Kind(const QString&)>& kindOf,
                                 bool strict)
{
    const QStringList& local = localColumns(table);
    ColumnValues values;
    for (int i = 0; i < row.fieldCount(); ++i) {
        const QString column = row.fieldNames().at(i);
        const QVariant v = row.field(i).value();
        if (!local.contains(column.toLower())) {
            // Dropping a null loses nothing; dropping a value would lose data without notice.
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

// Adds the rows whose key is missing here and returns their codes; a row already present stays as
// it is, even if the file's differs. Key order matters for class tables: "01" comes before "0101",
// so a parent added in this run is in place when its child clears its leaf flag. amend runs after
// the value checks, so what it sets is not checked.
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
            // Bound in the order of the marks. A new "0102" of grade 2 clears "01" of grade 1,
            // whose two characters begin it; "0101" and "02" stay. An empty code would be a prefix
            // of everything, hence the test for ''.
            const SqlParams params{code, code, rs[t.grade].toInt()};
            // The condition does not ask whether the flag was set, so m_cleared also receives
            // ancestors that were no leaves before.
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

// Vendors when isAp, customers otherwise. The class and district tables must be imported first,
// because accept looks for leaves in the account set and would pass over a partner whose class is
// still to come.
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
        // Asked anew for each added row: with 41 as the highest number, the first new partner gets
        // 42 and the next 43. An empty table starts at 1.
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

// accept is asked just before a row goes in, so accounts added earlier in the run count too. If
// local 1002 is a leaf, 100201 is passed over, and so is 10020101, because any leaf ancestor
// counts. No end column is given, so importTable clears no flags here.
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

// Takes class by class: checks the names, adds a missing class row with its tables and structure,
// then copies categories and items. A class already here keeps its row and structure but still
// receives missing categories and items.
void Importer::ImportItemTypes()
{
    RecordSet rs = m_file.query(QStringLiteral("SELECT * FROM fitem ORDER BY citem_class"));
    for (; !rs.eof(); rs.moveNext()) {
        const QString c = textOf(rs, QStringLiteral("citem_class"));
        // Checked first because table names are built from the code and go into SQL text.
        if (!isValidItemClass(c)) fail(QStringLiteral("ImportItemTypes"), QStringLiteral("项目大类编码[%1]不合法").arg(c));
        const QString table = textOf(rs, QStringLiteral("ctable"));
        const bool inventory = same(table, QStringLiteral("inventory"));
        // The tables used below are named from the class code, so the names the file gives must
        // agree with them.
        if (!inventory && (!same(table, itemTableName(c)) || !same(textOf(rs, QStringLiteral("cClasstable")), itemCategoryTable(c))))
            fail(QStringLiteral("ImportItemTypes"), QStringLiteral("项目大类[%1]的表名不合法").arg(c));
        // Must be asked before the fitem row goes in; afterwards the class would look present and
        // its tables would not be created.
        const bool isNew = !exists(QStringLiteral("fitem"), QStringLiteral("citem_class"), c);
        if (m_recordChanges && isNew) m_touchedItemClasses.insert(c);
        if (isNew && !inventory) {
            const bool sub = c == QLatin1String("97");
            // Tables that exist without a class row are refused, neither filled nor replaced.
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
        // Read for existing classes too, because ImportItems needs the kinds of the added columns.
        RecordSet structure = m_file.query(QStringLiteral("SELECT * FROM fitemstructure WHERE citem_class = ? ORDER BY citem_sqr"), {c});
        if (isNew) {
            write(QStringLiteral("CREATE TABLE ") + itemTableName(c));
            CreateItemClassTables(m_db, c);
            if (c == QLatin1String("97"))
                m_db.exec(QStringLiteral("CREATE TABLE fitemss97sub (I_id %1, citemcode TEXT NOT NULL UNIQUE, citemname TEXT, "
                                         "iclose INTEGER, dEndDate TEXT)")
                              .arg(m_db.dialect().identityKey()));
            write(QStringLiteral("DELETE FROM fitemstructure"));
            // Removes whatever structure rows the class has by now, so that the file's rows
            // inserted below are its whole structure.
            m_db.exec(QStringLiteral("DELETE FROM fitemstructure WHERE citem_class = ?"), {c});
        }
        for (; !structure.eof(); structure.moveNext()) {
            const bool column = structure[QStringLiteral("iSubItem")].toInt() == 0 && structure[QStringLiteral("imode")].toInt() >= 6;
            const int type = structure[QStringLiteral("itype")].toInt();
            const QString field = textOf(structure, QStringLiteral("cfield_name"));
            if (column && (type == 1 || type == 3 || type == 4 || type == 5)) {
                // The name becomes part of the ALTER text and cannot be bound as a parameter; a
                // standard name would clash with a column the item table has.
                if (!plain.match(field).hasMatch() || standard.contains(field.toLower()))
                    fail(QStringLiteral("ImportItems"), QStringLiteral("项目结构栏目名[%1]不合法").arg(field));
                // Keyed in lower case, as ImportItems looks it up. Types 1 and 5 both become
                // Number.
                added.insert(field.toLower(), type == 3 ? Kind::Text : type == 4 ? Kind::Date : Kind::Number);
                if (isNew) {
                    const QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                            .arg(itemTableName(c), field, type == 3 || type == 4 ? QStringLiteral("TEXT")
                                                                                                 : QStringLiteral("INTEGER"));
                    write(sql);
                    m_db.exec(sql);
                    // A column list cached before the ALTER would lack the new column, and
                    // rowValues would throw for it.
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

// Copies the categories missing here. The hash goes unused because added columns belong to the
// item table. Rows are read strictly, so a file column the local table lacks stops the import even
// when null.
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

// One copier serves the item table and, for class 97, fitemss97sub. Strict reading matters for a
// class already here: if the file's item table has a column the local one lacks, the first missing
// item stops the import.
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

// Runs the whole import and returns its plan. It opens no transaction, so after a throw the rows
// already added are the caller's to roll back. With recordChanges the added rows, cleared
// ancestors and touched item classes are noted as well.
QStringList Importer::ImportMasterData(bool recordChanges)
{
    QStringList plan;
    m_plan = &plan;
    m_recordChanges = recordChanges;
    m_localColumns.clear();
    // plan is a local variable, so m_plan must not outlive this call; the destructor resets it on
    // a throw as well as on return.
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
    // Without a grade and an end column, importTable skips the ancestor step.
    importTable({QStringLiteral("Person"), QStringLiteral("cPersonCode"), {}, {}});
    ImportPartners();
    importTable({QStringLiteral("foreigncurrency"), QStringLiteral("cexch_name"), {}, {}});
    ImportItemTypes();
    ImportCodes();
    importTable({QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), QStringLiteral("iSSGrade"), QStringLiteral("bSSEnd")});
    return plan;
}

}  // namespace arap::billimport
