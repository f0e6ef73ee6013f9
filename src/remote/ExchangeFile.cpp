/*
 * Builds the SQLite files that carry receipt and payment data between sites, and checks a received
 * one before handing it out as a Db. Table definitions in one array are turned into CREATE TABLE
 * text, and that same text serves both the export, which runs it, and the import, which compares
 * it with the schema stored in the file. For a received file the header bytes are checked first,
 * then its integrity, schema, vouchers and sender on a restricted SQLite handle, and only then is
 * it reopened through Db. Tables for item classes vary with rows in fitemstructure, so the import
 * replays their statements in an in-memory database to learn the expected schema.
 */
#include "remote/ExchangeFile.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/mail/MailMessage.h"
#include "platform/session/Session.h"
#include "platform/suite/ItemClass.h"
#include "platform/suite/SysInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>
#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace arap {

namespace {

constexpr int kCreateError = 51200;   // making a file
constexpr int kReceiveError = 51201;  // a received file refused
constexpr int kItemNameError = 51202; // an item table's name or column

// Column types of a definition: tN text of at most N characters, d date,
// b byte, i 32-bit integer, f flag, m amount, r double; "!" not null.
struct TableDef {
    const char* name;
    const char* key;  // the UNIQUE columns
    // Comma-separated specs in file order. The order and spelling end up in the CREATE TABLE text
    // that OpenExchangeFile compares exactly, so an edit here makes files written with the earlier
    // definition fail that check.
    const char* columns;
};

// The tables in creation order, every column in the order the file has it.
const TableDef kTables[] = {
    {"Ap_CloseBill", "iid",
     "cVouchType t2,cVouchID t30,dVouchDate d,iPeriod b,cDwCode t20,cDwName t100,cDeptCode t12,cDepName t60,"
     "cPerson t8,cPersonName t20,cItem_Class t2,cItemCode t20,cSSCode t3,cSSName t20,cNoteNo t30,cCoVouchType t2,"
     "cCoVouchID t30,cDigest t60,cBankAccount t50,cexch_name t8,iExchRate r,iAmount m,iAmount_f m,cOperator t20,"
     "cCode t15,cSrcFlag t1,csItemCode t20,cItemName t60,cFlag t2,iImported b,cMsg t80,iid i,cBank t100,"
     "cNatBank t100,cNatBankAccount t50,cDefine1 t20,cDefine2 t20,cDefine3 t20,cDefine4 d,cDefine5 i,cDefine6 d,"
     "cDefine7 r,cDefine8 t4,cDefine9 t8,cDefine10 t60,cDefine11 t120,cDefine12 t120,cDefine13 t120,"
     "cDefine14 t120,cDefine15 i,cDefine16 r,cCancelNo t20,cOrderNo t30,cContractType t10,cContractID t64"},
    {"Ap_CloseBills", "iID,ID",
     "iID i!,ID i!,iType i!,bPrePay f!,cCusVen t20!,iAmt_f m!,iAmt m!,cKm t15,cXmClass t2,cXm t20,cDepCode t12,"
     "cPersonCode t8,cOrderID t30,cConType t10,cConID t64"},
    {"Customer", "cCusCode",
     "cCusCode t20,cCusName t100,cCusAbbName t60,cCCCode t12,cDCCode t12,cTrade t10,cCusAddress t200,"
     "cCusPostCode t6,cCusRegCode t18,cCusBank t100,cCusAccount t50,dCusDevDate d,cCusLPerson t10,cCusEmail t30,"
     "cCusPerson t10,cCusPhone t100,cCusFax t20,cCusBP t20,cCusHand t20,cCusPPerson t10,iCusDisRate r,"
     "cCusCreGrade t6,iCusCreLine m,iCusCreDate i,cCusPayCond t20,cCusOAddress t200,cCusOType t10,"
     "cCusHeadCode t20,cCusWhCode t10,cCusDepart t12,iARMoney m,dLastDate d,iLastMoney m,dLRDate d,iLRMoney m,"
     "dEndDate d,iFrequency i,cCusDefine1 t20,cCusDefine2 t20,cCusDefine3 t20,cCusDefine4 t60,cCusDefine5 t60,"
     "cCusDefine6 t60,cCusDefine7 t120,cCusDefine8 t120,cCusDefine9 t120,cCusDefine10 t120,cCusDefine11 i,"
     "cCusDefine12 i,cCusDefine13 r,cCusDefine14 r,cCusDefine15 d,cCusDefine16 d,iid i,cCreatePerson t20,"
     "dModifyDate d,cModifyPerson t20,cofferGrade t20,iofferRate r,cRelVendor t20"},
    {"Vendor", "cVenCode",
     "cVenCode t20,cVenName t100,cVenAbbName t60,cVCCode t12,cDCCode t12,cTrade t10,cVenAddress t200,"
     "cVenPostCode t6,cVenRegCode t18,cVenBank t100,cVenAccount t50,dVenDevDate d,cVenLPerson t10,cVenEmail t30,"
     "cVenPerson t10,cVenPhone t100,cVenFax t20,cVenBP t20,cVenHand t20,cVenPPerson t10,iVenDisRate r,"
     "iVenCreGrade t6,iVenCreLine m,iVenCreDate i,cVenPayCond t20,cVenIAddress t200,cVenIType t10,"
     "cVenHeadCode t20,cVenWhCode t10,cVenDepart t12,iAPMoney m,dLastDate d,iLastMoney m,dLRDate d,iLRMoney m,"
     "dEndDate d,iFrequency i,bVenTax f,cVenDefine1 t20,cVenDefine2 t20,cVenDefine3 t30,cVenDefine4 t60,"
     "cVenDefine5 t60,cVenDefine6 t60,cVenDefine7 t120,cVenDefine8 t120,cVenDefine9 t120,cVenDefine10 t120,"
     "cVenDefine11 i,cVenDefine12 i,cVenDefine13 r,cVenDefine14 r,cVenDefine15 d,cVenDefine16 d,iid i,"
     "cCreatePerson t20,dModifyDate d,cModifyPerson t20,cRelcustomer t20,cBarCode t30"},
    {"CustomerClass", "cCCCode", "cCCCode t12,cCCName t20,iCCGrade b,bCCEnd f"},
    {"VendorClass", "cVCCode", "cVCCode t12,cVCName t20,iVCGrade b,bVCEnd f"},
    {"Department", "cDepCode",
     "cDepCode t12,bDepEnd f,cDepName t20,iDepGrade b,cDepPerson t10,cDepProp t10,cDepPhone t20,cDepAddress t30,"
     "cDepMemo t20"},
    {"Person", "cPersonCode", "cPersonCode t8,cPersonName t20,cDepCode t12,cPersonProp t10"},
    {"Code", "ccode",
     "cclass t14,cclass_engl t50,cclassany t14,cclassany_engl t50,ccode t15,ccode_name t40,ccode_engl t100,"
     "igrade b,bproperty f,cbook_type t10,cbook_type_engl t50,chelp t6,cexch_name t8,cmeasure t6,bperson f,"
     "bcus f,bsup f,bdept f,bitem f,cass_item t2,br f,be f,cgather t15,bend f,bexchange f,bcash f,bbank f,"
     "bused f,bd_c f,dbegin d,dend d,itrans b,bclose f,cother t10,iotherused i,bcDefine1 f,bcDefine2 f,"
     "bcDefine3 f,bcDefine4 f,bcDefine5 f,bcDefine6 f,bcDefine7 f,bcDefine8 f,bcDefine9 f,bcDefine10 f"},
    {"SettleStyle", "cSSCode", "cSSCode t3,cSSName t12,bSSFlag f,iSSGrade b,bSSEnd f"},
    {"fitem", "citem_class", "citem_class t2,citem_name t20,citem_text t10,crule t20,ctable t20,cClasstable t50"},
    {"fitemstructure", "citem_class,citem_sqr",
     "citem_class t2,citem_sqr b,cfield_name t30,ctext t30,imode b,itype b,ilength b,iscale b,blist f,bsum f,"
     "bRef f,iSubItem b,iDefine b,bPrimaryKey f,iSource i,cTableName t60,cFieldName t60"},
    {"foreigncurrency", "cexch_name", "cexch_name t8,cexch_code t4,bcal f,idec b,nerror r,iotherused i"},
    {"DistrictClass", "cDCCode", "cDCCode t12,cDCName t20,iDCGrade b,bDCEnd f"},
    {"AccInformation", "cSysID,cName", "cSysID t2,cName t30,cCaption t30,cValue t100"},
};

// One column of a definition as the file's DDL states it.
QString columnSql(const QString& spec)
{
    // Expects a spec of the form "name type", with one space between the two and a type that is
    // not empty; type.at(0) below relies on that.
    const QString trimmed = spec.trimmed();
    const int space = trimmed.indexOf(QLatin1Char(' '));
    const QString name = trimmed.left(space);
    QString type = trimmed.mid(space + 1);
    const bool notNull = type.endsWith(QLatin1Char('!'));
    // The mark is removed before the type is read, otherwise a length such as "20!" would land in
    // the CHECK text of a t column.
    if (notNull) type.chop(1);
    QString sql = name;
    switch (type.at(0).toLatin1()) {
    case 't':
        // The spec "cVouchType t2" becomes "cVouchType TEXT CHECK (length(cVouchType) <= 2)".
        // SQLite does not limit the length of a TEXT column by itself, so the CHECK does it; a
        // null passes, as its comparison is neither true nor false.
        sql += QStringLiteral(" TEXT CHECK (length(%1) <= %2)").arg(name, type.mid(1));
        break;
    case 'd': sql += QStringLiteral(" TEXT"); break;
    case 'b': sql += QStringLiteral(" INTEGER CHECK (%1 BETWEEN 0 AND 255)").arg(name); break;
    case 'i': sql += QStringLiteral(" INTEGER CHECK (%1 BETWEEN -2147483648 AND 2147483647)").arg(name); break;
    case 'f': sql += QStringLiteral(" INTEGER"); break;
    case 'm': sql += QStringLiteral(" BIGINT"); break;
    case 'r': sql += QStringLiteral(" DOUBLE PRECISION"); break;
    // The letters come from the array above or from literals in this source, so another letter is
    // a programming error and not a matter of input.
    default: Q_UNREACHABLE();
    }
    if (notNull) sql += QStringLiteral(" NOT NULL");
    return sql;
}

// Puts the column specs, in order, and then the UNIQUE clause into one statement. SQLite keeps the
// text of a CREATE TABLE in its schema, and the import compares that text, so even a changed space
// or separator here counts as a different table.
QString tableSql(const QString& name, const QString& key, const QString& columns)
{
    QStringList parts;
    for (const QString& c : columns.split(QLatin1Char(','))) parts << columnSql(c);
    parts << QStringLiteral("UNIQUE (%1)").arg(key);
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

// The map is built on the first call and shared afterwards. Keys are lower case, so a lookup has
// to lower its table name too.
const QHash<QString, QString>& tableStatements()
{
    static const QHash<QString, QString> statements = [] {
        QHash<QString, QString> h;
        for (const TableDef& t : kTables)
            h.insert(QString::fromLatin1(t.name).toLower(),
                     tableSql(QString::fromLatin1(t.name), QString::fromLatin1(t.key), QString::fromLatin1(t.columns)));
        return h;
    }();
    return statements;
}

// The standard columns of an item table, which no added column may repeat.
const QStringList& standardItemColumns()
{
    // Kept in lower case because ItemTablesSql lowers a field name before looking it up here;
    // SQLite column names ignore ASCII case, so "cItemCode" would clash with citemcode.
    static const QStringList names = {QStringLiteral("citemcode"), QStringLiteral("citemname"), QStringLiteral("bclose"),
                                      QStringLiteral("citemccode"), QStringLiteral("iotherused")};
    return names;
}

QString localCurrencyOf(const Session& s)
{
    // The value from sysInfo goes first; the session's own field is used when sysInfo is null or
    // returns an empty text.
    const QString fromInfo = s.sysInfo ? s.sysInfo->LocalCurrency() : QString();
    return fromInfo.isEmpty() ? s.localCurrency : fromInfo;
}

// This site as the account database names it.
QString ownSite(const Session& s)
{
    const QVariant v = s.db->scalar(QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = 'RemoteID'"),
                                    {s.sysId()});
    QString site = v.toString().trimmed();
    // Reached when the database has no RemoteID row or only a blank one. Both sources are trimmed,
    // since OpenExchangeFile compares the result with a trimmed sender value.
    if (site.isEmpty() && s.sysInfo) site = s.sysInfo->RemoteID().trimmed();
    return site;
}

// Each refusal of a received file carries the same error code and source, and differs by its text.
// Being noreturn, it lets callers go on to use an iterator or a row right after the check.
[[noreturn]] void refuse(const QString& text) { throw Error(kReceiveError, QStringLiteral("OpenExchangeFile"), text); }

// A read of the received file on SQLite's own handle, with nothing of the
// file trusted: no function of its schema runs, no view or trigger works,
// and the schema cannot be written.
class Untrusted {
public:
    explicit Untrusted(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        // Without SQLITE_OPEN_CREATE a path that does not exist fails here, where it would
        // otherwise become a new empty database. NOFOLLOW makes SQLite reject a symbolic link.
        // Expected passes ":memory:" through the same call.
        const int rc = sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
        if (rc != SQLITE_OK) refuse(ExchangeDamagedText());
        int ignored = 0;
        // The settings belong to this connection and are made before its first statement, so they
        // already hold when the schema is first read. The resulting states are written to a
        // variable that is not examined.
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &ignored);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, &ignored);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &ignored);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &ignored);
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &ignored);
    }
    ~Untrusted() { sqlite3_close_v2(m_db); }
    Untrusted(const Untrusted&) = delete;
    Untrusted& operator=(const Untrusted&) = delete;

    // Lent to Expected for sqlite3_exec; the handle stays owned by this object and must not be
    // closed by the caller.
    sqlite3* handle() const { return m_db; }

    // Every row of a statement, its values as texts (Null: a null QString).
    // Any failure of the file counts as damage.
    std::vector<QStringList> rows(const char* sql, const QStringList& params = {}) const
    {
        sqlite3_stmt* st = nullptr;
        // On failure the statement pointer is null, and finalizing null does nothing. A statement
        // naming a column that the file lacks also ends here and is reported as damage.
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            refuse(ExchangeDamagedText());
        }
        std::vector<QByteArray> bound;
        for (int i = 0; i < params.size(); ++i) {
            bound.push_back(params[i].toUtf8());
            // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT has it take its own
            // copy of the bytes. Every parameter is bound as text, which suits the text columns
            // that the callers compare.
            sqlite3_bind_text(st, i + 1, bound.back().constData(), int(bound.back().size()), SQLITE_TRANSIENT);
        }
        std::vector<QStringList> out;
        int rc;
        // The last result code outlives the loop so that the end of the rows can be told from an
        // error halfway; in the second case the rows gathered so far are dropped by the refusal
        // below.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            QStringList row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                // The type is asked before the text, because fetching the text may convert the
                // value and leave the type undefined.
                if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                    row << QString();
                } else {
                    // The text is fetched before its byte count, so that the count is that of the
                    // UTF-8 form. Passing the count keeps a value with an embedded zero byte
                    // whole.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                    row << QString::fromUtf8(text, sqlite3_column_bytes(st, c));
                }
            }
            out.push_back(row);
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) refuse(ExchangeDamagedText());
        return out;
    }

private:
    sqlite3* m_db = nullptr;
};

// The header of an SQLite file whose length agrees with its pages; a file
// that is not one, or was cut, is damaged.
void checkHeader(const QString& path)
{
    // Reads the raw bytes without SQLite, so that a file with a wrong signature or length is
    // turned away before the engine opens it.
    QFile f(path);
    if (QFileInfo(path).isSymLink() || !f.open(QIODevice::ReadOnly)) refuse(ExchangeDamagedText());
    const QByteArray h = f.read(100);
    const qint64 size = f.size();
    // The literal is 16 bytes long, its written zero byte included, so the terminator of the
    // signature is compared as well. The length test comes first and keeps the later reads, up to
    // byte 95, inside the 100 bytes.
    if (h.size() < 100 || !h.startsWith(QByteArrayLiteral("SQLite format 3\0"))) refuse(ExchangeDamagedText());
    auto byte = [&](int i) { return quint32(quint8(h.at(i))); };
    // Header numbers are stored with the high byte first. With bytes 00 00 00 05 at offset 28 and
    // a page size of 4096, a file whose two counters agree must be exactly 20480 bytes long.
    auto be32 = [&](int i) { return (byte(i) << 24) | (byte(i + 1) << 16) | (byte(i + 2) << 8) | byte(i + 3); };
    // The bytes 10 00 (hexadecimal) give 4096. The largest size, 65536, does not fit in two bytes,
    // and the format writes it as 1.
    qint64 pageSize = (byte(16) << 8) | byte(17);
    if (pageSize == 1) pageSize = 65536;
    // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 5000 & 4999
    // is not, so 5000 is refused.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) refuse(ExchangeDamagedText());
    if (size < pageSize || size % pageSize != 0) refuse(ExchangeDamagedText());
    // The page count in the header holds when its change counter is current.
    if (be32(24) == be32(92) && qint64(be32(28)) * pageSize != size) refuse(ExchangeDamagedText());
}

struct SchemaEntry {
    QString type;
    QString name;
    QString table;
    // Null for the indexes SQLite makes itself for a UNIQUE clause, since those have no statement
    // of their own.
    QString sql;
    bool operator==(const SchemaEntry&) const = default;
};

std::vector<SchemaEntry> schemaOf(const Untrusted& db)
{
    std::vector<SchemaEntry> out;
    for (const QStringList& r : db.rows("SELECT type, name, tbl_name, sql FROM sqlite_schema"))
        out.push_back({r[0], r[1], r[2], r[3]});
    return out;
}

// The schema the export makes, built by running its statements in memory.
class Expected {
public:
    // Uses the same class as the received file, so both schemas are read by the same code and a
    // null statement has the same form on both sides.
    Expected() : m_db(QStringLiteral(":memory:")) {}
    void run(const QString& sql)
    {
        char* message = nullptr;
        // SQLite allocates the message, so it has to be freed here; freeing null is harmless. The
        // error carries the failing statement in place of that message.
        const int rc = sqlite3_exec(m_db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) throw Error(kItemNameError, QStringLiteral("OpenExchangeFile"), sql);
    }
    std::vector<SchemaEntry> schema() const { return schemaOf(m_db); }

private:
    Untrusted m_db;
};

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Engine statistics (a closing connection's optimize) are no object of the sender's.
bool isStatistics(const SchemaEntry& e)
{
    // Names starting with sqlite_ are reserved by the engine, which creates these four itself, so
    // they are absent from the replayed schema and would otherwise be refused as foreign.
    static const QRegularExpression re(QStringLiteral("^sqlite_stat[1-4]$"), QRegularExpression::CaseInsensitiveOption);
    return e.type == QLatin1String("table") && re.match(e.name).hasMatch();
}

// The item class a table name belongs to, with whether it is the category
// table; an empty class for a name of no item table.
std::pair<QString, bool> itemClassOf(const QString& table)
{
    const QString prefix = QStringLiteral("fitemss");
    if (!table.startsWith(prefix, Qt::CaseInsensitive)) return {};
    // For "fitemss05class" the rest is "05class"; without its last 5 characters it is "05", giving
    // {05, true}. "fitemss05" gives {05, false}. Both depend on isValidItemClass accepting "05".
    // If the shortened text is no class, the whole rest is still tried.
    QString rest = table.mid(prefix.size());
    if (rest.endsWith(QLatin1String("class"), Qt::CaseInsensitive)) {
        const QString cls = rest.left(rest.size() - 5);
        if (isValidItemClass(cls)) return {cls, true};
    }
    if (isValidItemClass(rest)) return {rest, false};
    return {};
}

}  // namespace

QString ExchangeDamagedText() { return QStringLiteral("交换文件已损坏"); }
QString ExchangeMissingText(const QString& table) { return QStringLiteral("交换文件缺少[") + table + QLatin1Char(']'); }
QString ExchangeForeignObjectText(const QString& name)
{
    return QStringLiteral("交换文件含有不允许的对象[") + name + QLatin1Char(']');
}
QString ExchangeNotOursText() { return QStringLiteral("交换文件不是本系统的单据"); }
QString ExchangeSenderText() { return QStringLiteral("交换文件发送方不合法"); }

// Follows the order of the array, which CreateExchangeTables uses to create the tables and
// OpenExchangeFile to look for them.
const QStringList& ExchangeTableNames()
{
    static const QStringList names = [] {
        QStringList l;
        for (const TableDef& t : kTables) l << QString::fromLatin1(t.name);
        return l;
    }();
    return names;
}

// Takes the table name in any case; a table that is not in the array gives a null string.
QString ExchangeTableSql(const QString& table) { return tableStatements().value(table.toLower()); }

// Gives just the type letter, without length or "!": "iAmt" of "Ap_CloseBills", declared "m!",
// yields m. An unknown table or column yields a null QChar. The table name is part of the key
// because tables share column names such as cDCCode.
QChar ExchangeColumnType(const QString& table, const QString& column)
{
    static const QHash<QString, QChar> types = [] {
        QHash<QString, QChar> h;
        for (const TableDef& t : kTables)
            for (const QString& spec : QString::fromLatin1(t.columns).split(QLatin1Char(','))) {
                const QString trimmed = spec.trimmed();
                const int space = trimmed.indexOf(QLatin1Char(' '));
                h.insert(QString::fromLatin1(t.name).toLower() + QLatin1Char('.') + trimmed.left(space).toLower(),
                         trimmed.at(space + 1));
            }
        return h;
    }();
    return types.value(table.toLower() + QLatin1Char('.') + column.toLower());
}

const QStringList& ExchangeSettingNames()
{
    static const QStringList names = {QStringLiteral("cCustClass"),   QStringLiteral("cProvClass"),
                                      QStringLiteral("cAreaClass"),   QStringLiteral("cDepLevel"),
                                      QStringLiteral("cSettleLevel"), QStringLiteral("cGradeLevel")};
    return names;
}

// Expects an SQLite file without tables and raises before writing anything if it finds one.
// Afterwards the file holds the empty tables, with rows in AccInformation alone.
void CreateExchangeTables(const Session& s, Db& file)
{
    const QString source = QStringLiteral("CreateExchangeTables");
    if (!file.isSqlite()) throw Error(kCreateError, source, QStringLiteral("交换文件必须是SQLite文件"));
    const QVariant held = file.scalar(QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table' LIMIT 1"));
    if (held.isValid() && !held.isNull())
        throw Error(kCreateError, source, QStringLiteral("交换文件已有数据表[%1]").arg(held.toString()));

    // Only the settings the receiver compares, and the sender's site.
    QStringList marks;
    // One placeholder for each name keeps the statement in step with the list when names are added
    // or removed.
    for (int i = 0; i < ExchangeSettingNames().size(); ++i) marks << QStringLiteral("?");
    SqlParams params;
    for (const QString& n : ExchangeSettingNames()) params.emplace_back(n);
    // Bound last because its placeholder stands after the IN list; parameters are matched by
    // position.
    params.emplace_back(s.sysId());
    RecordSet settings = s.db->query(
        QStringLiteral("SELECT cSysID, cName, cCaption, cValue FROM AccInformation "
                       "WHERE (cSysID = 'AA' AND cName IN (%1)) OR (cSysID = ? AND cName = 'RemoteID') "
                       "ORDER BY cSysID, cName")
            .arg(marks.join(QLatin1Char(','))),
        params);

    // The settings were read before this point, so a failing query leaves the file untouched. The
    // tables and their first rows are then committed together.
    Transaction t(file);
    for (const QString& table : ExchangeTableNames()) file.exec(ExchangeTableSql(table));
    bool siteWritten = false;
    for (; !settings.eof(); settings.moveNext()) {
        const QString sys = settings[QStringLiteral("cSysID")].toString();
        // The query returns a row outside 'AA' only from its second condition, so such a row must
        // be the sender's RemoteID.
        if (sys != QLatin1String("AA")) siteWritten = true;
        file.insertRow(QStringLiteral("AccInformation"), {{QStringLiteral("cSysID"), sys},
                                                          {QStringLiteral("cName"), settings[QStringLiteral("cName")].toString()},
                                                          {QStringLiteral("cCaption"), SqlValue(settings[QStringLiteral("cCaption")].value())},
                                                          {QStringLiteral("cValue"), SqlValue(settings[QStringLiteral("cValue")].value())}});
    }
    // Fills in the site from sysInfo when the account database has no such row. If neither has it,
    // the file goes out without a RemoteID, and OpenExchangeFile refuses a file that lacks one.
    if (!siteWritten && s.sysInfo && !s.sysInfo->RemoteID().isEmpty())
        file.insertRow(QStringLiteral("AccInformation"), {{QStringLiteral("cSysID"), s.sysId()},
                                                          {QStringLiteral("cName"), QStringLiteral("RemoteID")},
                                                          {QStringLiteral("cCaption"), QStringLiteral("远程标志号")},
                                                          {QStringLiteral("cValue"), s.sysInfo->RemoteID()}});
    // Written apart from the query because the value may come from sysInfo. The name must stay out
    // of ExchangeSettingNames, or a row copied above could collide with this one on UNIQUE
    // (cSysID,cName).
    file.insertRow(QStringLiteral("AccInformation"), {{QStringLiteral("cSysID"), QStringLiteral("AA")},
                                                      {QStringLiteral("cName"), QStringLiteral("cBaseExch")},
                                                      {QStringLiteral("cCaption"), QStringLiteral("本位币")},
                                                      {QStringLiteral("cValue"), localCurrencyOf(s)}});
    t.commit();
}

// Returns statements without running them, so CreateItemTables can apply them to a file and
// OpenExchangeFile can replay them for comparison. They must be run in the order given, since each
// ALTER needs the item table created before it.
QStringList ItemTablesSql(const QString& itemClass, const QList<ItemColumn>& added)
{
    const QString source = QStringLiteral("CreateItemTables");
    if (!isValidItemClass(itemClass))
        throw Error(kItemNameError, source, QStringLiteral("项目大类编码[%1]不合法").arg(itemClass));
    // A letter and up to 29 more characters make at most 30, the width of cfield_name in
    // fitemstructure. The name goes into the SQL unquoted, which is why its form is checked.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,29}$"));
    const QString items = itemTableName(itemClass);
    QStringList out = {
        tableSql(itemCategoryTable(itemClass), QStringLiteral("cItemCcode"),
                 QStringLiteral("cItemCcode t22,cItemCname t20,iItemCgrade b,bItemCend f")),
        tableSql(items, QStringLiteral("citemcode"), QStringLiteral("citemcode t20,citemname t60,bclose f,citemccode t22,iotherused i")),
    };
    for (const ItemColumn& c : added) {
        // Comes before the type is looked at, so a bad name raises even for a type that would get
        // no column. A field listed twice passes here and fails later, when its second ALTER runs.
        if (!plain.match(c.field).hasMatch() || standardItemColumns().contains(c.field.toLower()))
            throw Error(kItemNameError, source, QStringLiteral("项目结构栏目名[%1]不合法").arg(c.field));
        QString type;
        switch (c.itype) {
        case 1: type = QStringLiteral("i"); break;
        // The length is forced into 0 to 255: 300 gives t255 and -1 gives t0, a column that takes
        // only empty text or null.
        case 3: type = QStringLiteral("t") + QString::number(qBound(0, c.ilength, 255)); break;
        case 4: type = QStringLiteral("d"); break;
        case 5: type = QStringLiteral("f"); break;
        // Inside the switch this continues the surrounding loop, so no ALTER is added for the
        // column.
        default: continue;  // no column for other types
        }
        out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(items, columnSql(c.field + QLatin1Char(' ') + type));
    }
    return out;
}

// One source for the text of this table, used both to create it and to check it in a received
// file.
QString ItemSubTableSql()
{
    return tableSql(QStringLiteral("fitemss97sub"), QStringLiteral("cItemcode"),
                    QStringLiteral("cItemcode t20,cItemname t60,iclose i,dEndDate d"));
}

void CreateItemTables(Db& file, const QString& itemClass, const QList<ItemColumn>& added)
{
    const QStringList statements = ItemTablesSql(itemClass, added);  // raises before any runs
    Transaction t(file);
    for (const QString& sql : statements) file.exec(sql);
    t.commit();
}

void CreateItemSubTable(Db& file) { file.exec(ItemSubTableSql()); }

// OpenExchangeFile runs the same selection on the file's own rows. Filter and order have to agree
// in both places: the ALTER statements follow this order, and a different one gives the item table
// a different stored text.
QList<ItemColumn> AddedItemColumns(Db& db, const QString& itemClass)
{
    QList<ItemColumn> out;
    RecordSet rs = db.query(QStringLiteral("SELECT cfield_name, itype, ilength FROM fitemstructure "
                                           "WHERE citem_class = ? AND iSubItem = 0 AND imode >= 6 ORDER BY citem_sqr"),
                            {itemClass});
    for (; !rs.eof(); rs.moveNext())
        out.push_back({rs[QStringLiteral("cfield_name")].toString(), rs[QStringLiteral("itype")].toInt(),
                       rs[QStringLiteral("ilength")].toInt()});
    return out;
}

std::unique_ptr<Db> OpenExchangeFile(const Session& s, const QString& path)
{
    // Has to come first, as the next step already lets SQLite open the file.
    checkHeader(path);
    {
        // The block ends the life of this handle, and that of the in-memory one, before Db opens
        // the same file below.
        Untrusted file(path);
        // An intact database answers with a single row "ok"; otherwise the rows describe the
        // problems found.
        const std::vector<QStringList> check = file.rows("PRAGMA quick_check");
        if (check.size() != 1 || check.front().value(0) != QLatin1String("ok")) refuse(ExchangeDamagedText());

        // The fifteen tables, each exactly as the export makes it.
        const std::vector<SchemaEntry> actual = schemaOf(file);
        Expected expected;
        for (const QString& table : ExchangeTableNames()) {
            // The name is matched without regard to case, but the statement must be equal
            // character for character, including the spelling of the name in it.
            auto it = std::find_if(actual.begin(), actual.end(), [&](const SchemaEntry& e) {
                return e.type == QLatin1String("table") && sameName(e.name, table);
            });
            if (it == actual.end()) refuse(ExchangeMissingText(table));
            if (it->sql != ExchangeTableSql(table)) refuse(ExchangeForeignObjectText(it->name));
            // The replay also creates the indexes behind the UNIQUE clauses, so those entries of
            // the file find their counterpart later.
            expected.run(ExchangeTableSql(table));
        }

        // Item tables as the file's own structure rows describe them.
        QSet<QString> classes;
        bool sub = false;
        for (const SchemaEntry& e : actual) {
            if (e.type != QLatin1String("table")) continue;
            // Taken out ahead of itemClassOf, since this table shares the prefix but has a fixed
            // definition of its own.
            if (sameName(e.name, QStringLiteral("fitemss97sub"))) sub = true;
            else if (const QString cls = itemClassOf(e.name).first; !cls.isEmpty()) classes.insert(cls);
        }
        for (const QString& cls : classes) {
            QList<ItemColumn> added;
            // Values arrive as texts, and a null or non-numeric itype converts to 0, for which
            // ItemTablesSql adds no column.
            for (const QStringList& r : file.rows("SELECT cfield_name, itype, ilength FROM fitemstructure "
                                                  "WHERE citem_class = ? AND iSubItem = 0 AND imode >= 6 ORDER BY citem_sqr",
                                                  {cls}))
                added.push_back({r[0], r[1].toInt(), r[2].toInt()});
            QStringList statements;
            try {
                statements = ItemTablesSql(cls, added);
                // Replaying is needed because SQLite rewrites the stored CREATE TABLE text on each
                // ADD COLUMN; the final text is therefore none of the statements themselves.
                for (const QString& sql : statements) expected.run(sql);
            } catch (const Error&) {
                // Covers a field name that ItemTablesSql rejects as well as a statement that fails
                // in the replay, such as a repeated column. The structure rows come from the file,
                // so either case is a refusal of the file and not an internal error.
                refuse(ExchangeForeignObjectText(itemTableName(cls)));
            }
        }
        if (sub) expected.run(ItemSubTableSql());

        // Nothing else: every object of the file is one the export makes.
        const std::vector<SchemaEntry> wanted = expected.schema();
        for (const SchemaEntry& e : actual) {
            if (isStatistics(e)) continue;
            // Type and statement must be equal, names may differ in case. An automatic index such
            // as sqlite_autoindex_Customer_1 has a null statement on both sides and matches by its
            // name and table.
            const bool known = std::any_of(wanted.begin(), wanted.end(), [&](const SchemaEntry& w) {
                return w.type == e.type && sameName(w.name, e.name) && sameName(w.table, e.table) && w.sql == e.sql;
            });
            if (!known) refuse(ExchangeForeignObjectText(e.name));
        }

        // Receipts and payments of this side, each type and number once.
        const std::vector<QStringList> strange =
            file.rows("SELECT count(*) FROM Ap_CloseBill WHERE cFlag IS NULL OR cFlag <> ? OR cVouchType IS NULL "
                      "OR cVouchType NOT IN ('48', '49') OR cVouchID IS NULL OR trim(cVouchID) = ''",
                      {s.sysId()});
        // A count without GROUP BY returns exactly one row even for an empty table, so front() is
        // valid here and below. The query names the null cases explicitly because a comparison
        // with null is not true and would leave such rows uncounted.
        if (strange.front().value(0).toInt() != 0) refuse(ExchangeNotOursText());
        const std::vector<QStringList> twice =
            file.rows("SELECT count(*) FROM (SELECT 1 FROM Ap_CloseBill GROUP BY cVouchType, cVouchID HAVING count(*) > 1) d");
        // The table's UNIQUE clause covers only iid, so two rows may still share cVouchType and
        // cVouchID; the count is the number of such repeated pairs.
        if (twice.front().value(0).toInt() != 0) refuse(ExchangeNotOursText());

        // Sent by another site.
        const QString site = ownSite(s);
        const std::vector<QStringList> sender =
            file.rows("SELECT cValue FROM AccInformation WHERE cSysID = ? AND cName = 'RemoteID'", {s.sysId()});
        // The row is looked up under this session's sysId, so a file made for another one has no
        // match and is refused. The size test must stay first, because front() needs a row. A
        // value equal to this site's own means the file was made here.
        if (sender.size() != 1 || !IsSiteId(sender.front().value(0).trimmed()) || sender.front().value(0).trimmed() == site)
            refuse(ExchangeSenderText());
    }
    std::unique_ptr<Db> db = Db::open(QStringLiteral("sqlite:") + QFileInfo(path).absoluteFilePath());
    // The setting belongs to a connection, so the one made on the earlier handle does not carry
    // over to this new one.
    db->exec(QStringLiteral("PRAGMA trusted_schema = OFF"));
    return db;
}

}  // namespace arap
