/*
 * Copies the marked bills of an account database into an exchange file, with their lines and the
 * master data chosen for sending. ExportBills opens a transaction on both databases, creates the
 * file's tables, and has an Exporter write a bill's head and then its lines, found by the iID the
 * head returned. Both steps pull in the master rows they name, and a code already found in the
 * file is not copied again. Since a written head is also flagged bSend in the account database,
 * the file is committed first and emptied if the account's commit then fails.
 */
#include "remote/RemoteTransfer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/SysInfo.h"
#include "remote/ExchangeFile.h"

#include <QHash>

namespace arap {

namespace {

constexpr int kMissingRow = 52602;    // a master-data row the bill names is not in the account database
constexpr int kHeadNotFound = 52603;  // a listed bill that cannot be read

// The type name that stands for voucher type 48 in ExportBills; any other name is exported as 49.
const QString kReceiptName = QStringLiteral("收款单");

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Copies master data and bills from the account database into the file.
// Every statement binds its codes; table and column names are fixed here
// or built from a checked item class.
class Exporter {
public:
    // Keeps references to the session, the file and the choice, so all three must outlive the
    // exporter. The session's db pointer is dereferenced here and must not be null.
    Exporter(const Session& s, Db& file, const SendChoice& choice) : m_s(s), m_db(*s.db), m_file(file), m_choice(choice) {}

    qint64 ExportBillHead(const QString& vouchType, const QString& vouchId);
    void ExportBillLines(qint64 iID);

    // From here to ExportCode an empty code, or one already in the file, writes nothing, so
    // callers pass bill fields on untested.
    void ExportCustomer(const QString& code);
    void ExportVendor(const QString& code);
    void ExportPerson(const QString& code);
    void ExportCurrency(const QString& name);
    void ExportCustomerClass(const QString& code) { exportTree(QStringLiteral("CustomerClass"), QStringLiteral("cCCCode"), code); }
    void ExportVendorClass(const QString& code) { exportTree(QStringLiteral("VendorClass"), QStringLiteral("cVCCode"), code); }
    void ExportDistrictClass(const QString& code) { exportTree(QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), code); }
    void ExportDepartment(const QString& code) { exportTree(QStringLiteral("Department"), QStringLiteral("cDepCode"), code); }
    void ExportSettleStyle(const QString& code) { exportTree(QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), code); }
    void ExportCode(const QString& code) { exportTree(QStringLiteral("Code"), QStringLiteral("ccode"), code); }
    void ExportItemClass(const QString& table, const QString& code) { exportTree(table, QStringLiteral("cItemCcode"), code); }
    void ExportItem(const QString& itemClass, const QString& itemCode);
    void AddItemColumns(const QString& itemClass);

private:
    // Sees the rows this run has inserted but not yet committed, because it asks over the same
    // connection. That is what keeps a partner named by ten lines from being copied ten times.
    bool inFile(const QString& table, const QString& key, const QString& code)
    {
        return !m_file.query(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ? LIMIT 1").arg(table, key), {code}).eof();
    }
    // The table must exist before it is first asked for: a missing table gives an empty list, and
    // that list would be cached too. The reference points into the hash, so don't hold it across a
    // call for another table, which may insert and move the entries.
    const QStringList& fileColumns(const QString& table)
    {
        // SQLite table names ignore case, so the key is lowered and "Code" and "code" share an
        // entry.
        auto it = m_columns.find(table.toLower());
        if (it == m_columns.end()) {
            QStringList names;
            for (RecordSet rs = m_file.query(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table}); !rs.eof();
                 rs.moveNext())
                names << rs[QStringLiteral("name")].toString();
            it = m_columns.insert(table.toLower(), names);
        }
        return *it;
    }
    // The current row of the source into the file's table, column by name.
    void copyRow(const QString& table, const RecordSet& source)
    {
        // The file's columns lead: a source column the file lacks is dropped, and a file column
        // the source lacks is written as NULL.
        ColumnValues values;
        for (const QString& c : fileColumns(table)) {
            const int i = source.fieldIndex(c);
            values.emplace_back(c, i < 0 ? SqlValue(kNull) : SqlValue(source.field(i).value()));
        }
        m_file.insertRow(table, values);
    }
    // The first row of a single-row source; a code without one is a failure.
    RecordSet sourceRow(const QString& table, const QString& key, const QString& code)
    {
        RecordSet rs = m_db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, key), {code});
        // The error leaves ExportBills before either commit. Raised for a bill line, it reaches
        // the caller as kExportLinesError with the same description.
        if (rs.eof())
            throw Error(kMissingRow, QStringLiteral("Export") + table, QStringLiteral("%1[%2]不存在").arg(table, code));
        return rs;
    }
    static QString text(const RecordSet& rs, const char* column)
    {
        // A missing column reads as empty text, which the export methods take as "nothing to
        // copy".
        const int i = rs.fieldIndex(QLatin1String(column));
        return i < 0 ? QString() : rs.field(i).toString();
    }
    // The code and its ancestors (the rows whose code is a leading part
    // of it), each once; a code without rows writes nothing.
    void exportTree(const QString& table, const QString& key, const QString& code);
    void exportPartner(bool customer, const QString& code);

    const Session& m_s;
    // Read for all exported rows; the one write through it is the bSend mark in ExportBillHead.
    Db& m_db;
    Db& m_file;
    const SendChoice& m_choice;
    QHash<QString, QStringList> m_columns;
};

void Exporter::exportTree(const QString& table, const QString& key, const QString& code)
{
    // A code found in the file needs no walk, since its ancestors were written by the same call
    // that wrote it.
    if (table.isEmpty() || code.isEmpty() || inFile(table, key, code)) return;
    // For code 10201 the rows 1, 102 and 10201 match, being equal to its first 1, 3 and 5
    // characters, while 1022 does not. The test against '' is needed because an empty key has
    // length 0 and would match any code. Sorting by key puts the shorter ancestors before the code
    // itself.
    RecordSet rs = m_db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 <> '' AND substr(CAST(? AS TEXT), 1, length(%2)) = %2 ORDER BY %2")
                                  .arg(table, key),
                              {code});
    for (; !rs.eof(); rs.moveNext()) {
        const QString c = rs[key].toString();
        // The code itself was found absent by the guard above; just its ancestors may have come
        // with a sibling and need the look-up.
        if (c == code || !inFile(table, key, c)) copyRow(table, rs);
    }
}

void Exporter::exportPartner(bool customer, const QString& first)
{
    const QString table = customer ? QStringLiteral("Customer") : QStringLiteral("Vendor");
    const QString key = customer ? QStringLiteral("cCusCode") : QStringLiteral("cVenCode");
    // The head unit last and up the chain, until one already in the file.
    QString code = first;
    // Copying the row before moving to its head code is what ends the loop for a partner that is
    // its own head, or for heads that form a ring: the next look-up finds the code in the file.
    // With C01 under C00, C01 is written first and C00 in the next pass. A head code without a row
    // throws in sourceRow.
    while (!code.isEmpty() && !inFile(table, key, code)) {
        RecordSet rs = sourceRow(table, key, code);
        copyRow(table, rs);
        const QString cls = text(rs, customer ? "cCCCode" : "cVCCode");
        if ((customer ? m_choice.bCustomerClass : m_choice.bVendorClass) && !cls.isEmpty()) {
            if (customer) ExportCustomerClass(cls);
            else ExportVendorClass(cls);
        }
        if (m_choice.bDistrictClass) ExportDistrictClass(text(rs, "cDCCode"));
        if (m_choice.bDepartment) ExportDepartment(text(rs, customer ? "cCusDepart" : "cVenDepart"));
        if (m_choice.bPerson) ExportPerson(text(rs, customer ? "cCusPPerson" : "cVenPPerson"));
        code = text(rs, customer ? "cCusHeadCode" : "cVenHeadCode");
    }
}

void Exporter::ExportCustomer(const QString& code) { exportPartner(true, code); }
void Exporter::ExportVendor(const QString& code) { exportPartner(false, code); }

void Exporter::ExportPerson(const QString& code)
{
    const QString table = QStringLiteral("Person");
    const QString key = QStringLiteral("cPersonCode");
    // Unlike a class code in exportTree, a person code that has no row in the account database
    // stops the export.
    if (code.isEmpty() || inFile(table, key, code)) return;
    RecordSet rs = sourceRow(table, key, code);
    copyRow(table, rs);
    if (m_choice.bDepartment) ExportDepartment(text(rs, "cDepCode"));
}

void Exporter::ExportCurrency(const QString& name)
{
    const QString table = QStringLiteral("foreigncurrency");
    const QString key = QStringLiteral("cexch_name");
    if (name.isEmpty() || inFile(table, key, name)) return;
    // The local currency has no row: the receiver knows it from the settings.
    const QString local = m_s.sysInfo && !m_s.sysInfo->LocalCurrency().isEmpty() ? m_s.sysInfo->LocalCurrency() : m_s.localCurrency;
    // Tested before sourceRow, which would throw for a currency without a row.
    if (name == local) return;
    copyRow(table, sourceRow(table, key, name));
}

void Exporter::AddItemColumns(const QString& itemClass)
{
    // The rows of a class are copied together, so finding one means the set is complete.
    if (itemClass.isEmpty() || inFile(QStringLiteral("fitemstructure"), QStringLiteral("citem_class"), itemClass)) return;
    for (RecordSet rs = m_db.query(QStringLiteral("SELECT * FROM fitemstructure WHERE citem_class = ? ORDER BY citem_sqr"), {itemClass});
         !rs.eof(); rs.moveNext())
        copyRow(QStringLiteral("fitemstructure"), rs);
}

void Exporter::ExportItem(const QString& itemClass, const QString& itemCode)
{
    // An account without an item class gives an empty itemClass here, and the item is then skipped
    // rather than refused.
    if (itemCode.isEmpty() || itemClass.isEmpty()) return;
    const QString source = QStringLiteral("ExportItem");
    // The class becomes part of table names, which SQL cannot bind as parameters, so it is checked
    // before any statement is built from it.
    if (!isValidItemClass(itemClass))
        throw Error(kMissingRow, source, QStringLiteral("项目大类编码[%1]不合法").arg(itemClass));
    const QString items = itemTableName(itemClass);
    const QString categories = itemCategoryTable(itemClass);
    // Items of class 97 have a second row in fitemss97sub, which is created and copied along with
    // the main one.
    const bool sub = itemClass == QLatin1String("97");
    RecordSet known = m_file.query(QStringLiteral("SELECT ctable FROM fitem WHERE citem_class = ?"), {itemClass});
    // The class's row in the file's fitem also tells whether its item tables were created, so both
    // are done in the same branch.
    bool newClass = known.eof();
    if (newClass) {
        RecordSet cls = sourceRow(QStringLiteral("fitem"), QStringLiteral("citem_class"), itemClass);
        copyRow(QStringLiteral("fitem"), cls);
        // Inventories travel as the class row only.
        if (same(text(cls, "ctable"), QStringLiteral("inventory"))) return;
        AddItemColumns(itemClass);
        // The tables must exist before copyRow below asks fileColumns for their columns. Their
        // added columns are taken from the account database.
        CreateItemTables(m_file, itemClass, AddedItemColumns(m_db, itemClass));
        if (sub) CreateItemSubTable(m_file);
    } else {
        // An inventory class has its fitem row in the file but no item tables, so it has to leave
        // before the look-up in them.
        if (same(known[QStringLiteral("ctable")].toString(), QStringLiteral("inventory"))) return;
        if (inFile(items, QStringLiteral("citemcode"), itemCode)) return;
    }
    RecordSet item = sourceRow(items, QStringLiteral("citemcode"), itemCode);
    copyRow(items, item);
    if (sub && !inFile(QStringLiteral("fitemss97sub"), QStringLiteral("citemcode"), itemCode))
        copyRow(QStringLiteral("fitemss97sub"), sourceRow(QStringLiteral("fitemss97sub"), QStringLiteral("citemcode"), itemCode));
    ExportItemClass(categories, text(item, "citemccode"));
}

qint64 Exporter::ExportBillHead(const QString& vouchType, const QString& vouchId)
{
    const QString view = m_s.isAp() ? QStringLiteral("Ap_CloseVend_R") : QStringLiteral("Ap_CloseCust_R");
    // A head whose cDwName is empty or null does not match and ends as kHeadNotFound. Should
    // several heads share type and number, the one with the lowest iID is sent.
    RecordSet rs = m_db.query(
        QStringLiteral("SELECT * FROM %1 WHERE cVouchType = ? AND cVouchID = ? AND cDwName <> '' ORDER BY iID LIMIT 1").arg(view),
        {vouchType, vouchId});
    if (rs.eof())
        throw Error(kHeadNotFound, QStringLiteral("ExportBillHead"), QStringLiteral("单据[%1]不存在").arg(vouchId));
    const qint64 iID = rs[QStringLiteral("iID")].toInt64();

    static const char* const kHead[] = {
        "cVouchType", "cVouchID",    "dVouchDate",   "iPeriod",     "cDwCode",       "cDwName",  "cDeptCode",  "cDepName",
        "cPerson",    "cPersonName", "cSSCode",      "cSSName",     "cNoteNo",       "cCoVouchType", "cCoVouchID", "cDigest",
        "cBankAccount", "cexch_name", "iExchRate",   "iAmount",     "iAmount_f",     "cOperator", "cCode",     "cFlag",
        "cItem_Class", "cItemCode",  "cBank",        "cNatBank",    "cNatBankAccount", "cDefine1", "cDefine2", "cDefine3",
        "cDefine4",   "cDefine5",    "cDefine6",     "cDefine7",    "cDefine8",      "cDefine9", "cDefine10",  "cDefine11",
        "cDefine12",  "cDefine13",   "cDefine14",    "cDefine15",   "cDefine16",     "cCancelNo", "cOrderNo",  "cContractType",
        "cContractID"};
    ColumnValues head;
    for (const char* c : kHead) head.emplace_back(QLatin1String(c), SqlValue(rs[QLatin1String(c)].value()));
    // The account's own iID goes along because the lines carry the same value; the receiver joins
    // head and lines by it and gives the bill a new key of its own.
    head.emplace_back(QStringLiteral("iid"), SqlValue(iID));
    m_file.insertRow(QStringLiteral("Ap_CloseBill"), head);

    const QString partner = text(rs, "cDwCode");
    // The same partner code is looked up in whichever of the two tables is chosen, and a code
    // missing there throws, so the choice has to fit the side of the bill.
    if (m_choice.bCustomer) ExportCustomer(partner);
    if (m_choice.bVendor) ExportVendor(partner);
    if (m_choice.bDepartment) ExportDepartment(text(rs, "cDeptCode"));
    if (m_choice.bPerson) ExportPerson(text(rs, "cPerson"));
    const QString code = text(rs, "cCode");
    if (m_choice.bCode) ExportCode(code);
    if (m_choice.bSettleStyle) ExportSettleStyle(text(rs, "cSSCode"));
    if (m_choice.bItem && !code.isEmpty()) {
        // The item's class comes from the account's cass_item and not from the head's cItem_Class,
        // so a head without an account exports no item.
        const QString itemClass = m_db.scalar(QStringLiteral("SELECT cass_item FROM Code WHERE ccode = ?"), {code}).toString();
        ExportItem(itemClass, text(rs, "cItemCode"));
    }
    if (m_choice.bForeigncurrency) ExportCurrency(text(rs, "cexch_name"));

    const QString update = QStringLiteral("UPDATE Ap_CloseBill SET bSend = 1 WHERE iID = ?");
    if (m_s.beforeWrite) m_s.beforeWrite(update);
    // Runs inside the account transaction of ExportBills, so the mark does not stay if a later
    // bill fails.
    m_db.exec(update, {iID});
    return iID;
}

void Exporter::ExportBillLines(qint64 iID)
{
    // The remaining amounts iRAmt and iRAmt_f are selected but not sent; the import sets them from
    // the full amounts.
    static const char* const kLine[] = {"iID",  "ID",       "iType",     "bPrePay",     "cCusVen",  "iAmt_f",   "iAmt", "cKm",
                                        "cXmClass", "cXm", "cDepCode", "cPersonCode", "cOrderID", "cConType", "cConID"};
    RecordSet rs = m_db.query(QStringLiteral("SELECT iID, ID, iType, bPrePay, cCusVen, iAmt_f, iAmt, iRAmt_f, iRAmt, cKm, cXmClass, "
                                             "cXm, cDepCode, cPersonCode, cOrderID, cConType, cConID FROM Ap_CloseBills "
                                             "WHERE iID = ? ORDER BY ID"),
                              {iID});
    for (; !rs.eof(); rs.moveNext()) {
        ColumnValues line;
        for (const char* c : kLine) line.emplace_back(QLatin1String(c), SqlValue(rs[QLatin1String(c)].value()));
        m_file.insertRow(QStringLiteral("Ap_CloseBills"), line);
        const QString partner = text(rs, "cCusVen");
        if (m_choice.bCustomer) ExportCustomer(partner);
        if (m_choice.bVendor) ExportVendor(partner);
        if (m_choice.bDepartment) ExportDepartment(text(rs, "cDepCode"));
        if (m_choice.bPerson) ExportPerson(text(rs, "cPersonCode"));
        if (m_choice.bCode) ExportCode(text(rs, "cKm"));
    }
}

// Leaves the file as the mail component gave it: no table at all.
void emptyFile(Db& file)
{
    // The names are gathered before the first drop, so the schema is not changed while it is being
    // listed.
    QStringList tables;
    for (RecordSet rs = file.query(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite%'"));
         !rs.eof(); rs.moveNext())
        tables << rs[QStringLiteral("name")].toString();
    // Quotes inside a name are doubled: a"b is dropped as "a""b".
    for (const QString& t : tables) file.exec(QStringLiteral("DROP TABLE \"%1\"").arg(QString(t).replace(u'"', QStringLiteral("\"\""))));
}

}  // namespace

// Returns false just for an empty list; failures come out as exceptions. Progress gets 0 first and
// then the running count after each row, marked or not, so it ends at the number of rows.
bool ExportBills(const Session& s, Db& file, const QList<SendRow>& rows, const SendChoice& choice,
                 const std::function<void(int)>& progress)
{
    if (rows.isEmpty()) return false;
    if (progress) progress(0);
    Exporter exporter(s, file, choice);
    {
        Transaction fileWork(file);
        Transaction accountWork(*s.db);
        // Done inside the file's transaction, as SQLite can undo table creation along with the
        // rows.
        CreateExchangeTables(s, file);
        int done = 0;
        for (const SendRow& row : rows) {
            if (row.marked) {
                const QString type = row.typeName == kReceiptName ? QStringLiteral("48") : QStringLiteral("49");
                const qint64 iID = exporter.ExportBillHead(type, row.number);
                if (iID != 0) {
                    // Whatever goes wrong in the lines is reported under one code, keeping the
                    // description. The Error clause must stand first, since an Error is also a
                    // std::exception and the second clause would catch it.
                    try {
                        exporter.ExportBillLines(iID);
                    } catch (const Error& e) {
                        throw Error(kExportLinesError, QStringLiteral("ExportBillLines"), e.description());
                    } catch (const std::exception& e) {
                        throw Error(kExportLinesError, QStringLiteral("ExportBillLines"), QString::fromLocal8Bit(e.what()));
                    }
                }
            }
            if (progress) progress(++done);
        }
        // Two databases cannot be committed as one. With the file first, a failure here leaves no
        // bill marked as sent, and a failure of the account's commit can still be made good by
        // emptying the file.
        fileWork.commit();
        try {
            // Stands inside the try, so a hook that throws at this point also gets the file
            // emptied.
            if (s.beforeWrite) s.beforeWrite(QStringLiteral("COMMIT"));
            accountWork.commit();
        } catch (...) {
            // The file holds bills that are not marked sent: it goes back to empty.
            try {
                // The earlier file transaction is already committed, so the clean-up needs one of
                // its own.
                Transaction undo(file);
                emptyFile(file);
                undo.commit();
            } catch (...) {
            }
            // Rethrows the account's error; a failure of the clean-up was swallowed above so that
            // it cannot hide the cause.
            throw;
        }
    }
    return true;
}

}  // namespace arap
