/*
 * Describes where reference dialogues get their rows: table or statement, columns with captions,
 * filter and search columns, and the code and name columns. A fixed list maps archive kinds to
 * tables, and ArchiveSource builds the full description for a kind. Separate builders serve item
 * classes, items, the user-defined archive and the distinct values of a table column.
 * MakeUserDefItemSource ties these together for user-defined items, picking a builder by data
 * source and naming the column whose value is returned. Names that must go into SQL text are
 * checked against the schema or item classes first; values are bound as parameters.
 */
#include "platform/refer/ReferArchives.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/db/SchemaInfo.h"
#include "platform/suite/ItemClass.h"

#include <QHash>

namespace arap {

namespace {

// For the Chinese captions, which are UTF-8 bytes; QLatin1String, used for table and column names,
// would garble them.
QString u(const char* s) { return QString::fromUtf8(s); }

// Built on the first call and unchanged afterwards, so the pointers handed out by the two Find
// functions stay valid. The order matters to the search by table, which takes the first match.
const QList<ReferArchive>& archives()
{
    static const QList<ReferArchive> list = [] {
        auto cols = [](std::initializer_list<const char*> names) {
            QStringList out;
            for (const char* n : names) out << QLatin1String(n);
            return out;
        };
        QList<ReferArchive> a;
        a.append({1, QStringLiteral("Department"), QStringLiteral("cDepCode"), cols({"cDepCode", "cDepName"}), true,
                  QStringLiteral("bDepEnd"), QStringLiteral("DeptAuthCtrl"), 1});
        a.append({2, QStringLiteral("Person"), QStringLiteral("cPersonCode"), cols({"cPersonCode", "cPersonName"}), false,
                  {}, {}, 1});
        a.append({3, QStringLiteral("code"), QStringLiteral("ccode"), {}, false, {}, {}, 0});
        a.append({4, QStringLiteral("fitem"), QStringLiteral("citemcode"), cols({"cItemCode", "cItemName"}), false, {},
                  {}, 2});
        a.append({6, QStringLiteral("SaleType"), QStringLiteral("cSTCode"), {}, false, {}, {}, 1});
        a.append({7, QStringLiteral("PurchaseType"), QStringLiteral("cPTCode"), {}, false, {}, {}, 1});
        a.append({11, QStringLiteral("Customer"), QStringLiteral("cCusCode"), cols({"cCusCode", "cCusName", "cCusAbbName"}),
                  false, {}, QStringLiteral("CustAuthCtrl"), 2});
        a.append({12, QStringLiteral("Vendor"), QStringLiteral("cVenCode"), cols({"cVenCode", "cVenName", "cVenAbbName"}),
                  false, {}, QStringLiteral("VendAuthCtrl"), 2});
        // Kinds 13 and 14 share the table Inventory. A search by table gives 13; ArchiveSource
        // treats both alike, so the choice makes no difference there.
        a.append({13, QStringLiteral("Inventory"), QStringLiteral("cInvCode"), cols({"cInvCode", "cInvName"}), false, {},
                  {}, 2});
        a.append({14, QStringLiteral("Inventory"), QStringLiteral("cInvCode"), cols({"cInvCode", "cInvName"}), false, {},
                  {}, 2});
        a.append({17, QStringLiteral("GL_bDigest"), QStringLiteral("ctext"), cols({"cid", "ctext"}), false, {}, {}, 1});
        a.append({18, QStringLiteral("foreigncurrency"), QStringLiteral("cExch_Name"), {}, false, {}, {}, 1});
        a.append({22, QStringLiteral("PayCondition"), QStringLiteral("cPayCode"), {}, false, {}, {}, 1});
        a.append({23, QStringLiteral("SettleStyle"), QStringLiteral("cSSCode"), {}, false, {}, {}, 1});
        a.append({24, QStringLiteral("Bank"), QStringLiteral("cBName"), {}, false, {}, {}, 1});
        a.append({26, QStringLiteral("CustomerClass"), QStringLiteral("cCCCode"), cols({"cCCCode", "cCCName"}), false, {},
                  {}, 1});
        a.append({27, QStringLiteral("VendorClass"), QStringLiteral("cVCCode"), cols({"cVCCode", "cVCName"}), false, {},
                  {}, 1});
        a.append({28, QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), cols({"cDCCode", "cDCName"}), false, {},
                  {}, 1});
        a.append({29, QStringLiteral("InventoryClass"), QStringLiteral("cInvCCode"), cols({"cInvCCode", "cInvCName"}),
                  false, {}, {}, 1});
        a.append({37, QStringLiteral("AccountPeriod"), QStringLiteral("cAccountPID"), {}, false, {}, {}, 1});
        return a;
    }();
    return list;
}

// A plain list: code and name columns, searched in both.
ReferSource plain(const char* title, const char* table, std::initializer_list<std::pair<const char*, const char*>> cols,
                  std::initializer_list<const char*> filterCols)
{
    // fromSql stays unset here, meaning the rows come straight from the table.
    // MakeUserDefItemSource relies on that to tell such sources from those with their own
    // statement.
    ReferSource s;
    s.title = u(title);
    s.table = QLatin1String(table);
    for (const auto& [name, caption] : cols) s.columns.append({QLatin1String(name), u(caption)});
    for (const char* f : filterCols) s.filterColumns << QLatin1String(f);
    // Order carries meaning: the first column is the code and the second the name, so cols must
    // not be empty. Reordering columns for display would also change what the reference returns as
    // its code.
    s.codeColumn = s.columns.at(0).name;
    // A source with a single column uses it as both code and name.
    s.nameColumn = s.columns.size() > 1 ? s.columns.at(1).name : s.codeColumn;
    // Every shown column is searched, not just code and name: a third one such as cCusAbbName or
    // cBAccount is included. Filter columns are not.
    for (const ReferColumn& c : s.columns) s.searchColumns << c.name;
    return s;
}

// code and name are columns of the class table, while member is the column of the archive's own
// table that holds the class. The archives using this also list member among their filter columns.
ReferClasses classes(const char* title, const char* table, const char* code, const char* name, const char* member)
{
    return {u(title), QLatin1String(table), QLatin1String(code), QLatin1String(name), QLatin1String(member)};
}

}  // namespace

// The answer points into the shared list, so the caller must not delete it. A kind not listed,
// such as 5, gives nullptr.
const ReferArchive* FindReferArchive(int kind)
{
    for (const ReferArchive& a : archives())
        if (a.kind == kind) return &a;
    return nullptr;
}

const ReferArchive* FindReferArchiveByTable(const QString& table)
{
    // The items kind is passed over, so its table is not taken for an ordinary archive;
    // MakeUserDefItemSource then falls back to listing the column's values. Case is ignored
    // because table names arrive as the caller spelled them.
    for (const ReferArchive& a : archives())
        if (a.kind != kReferItems && a.table.compare(table, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

// The database is read only for kind 18, which needs the local currency; the other kinds are
// described from constants. A listed kind still needs a case here, or the call ends in the Error
// at the bottom.
ReferSource ArchiveSource(Db& db, int kind)
{
    ReferSource s;
    switch (kind) {
    case 1:
        s = plain("部门参照", "Department", {{"cDepCode", "部门编码"}, {"cDepName", "部门名称"}},
                  {"iDepGrade", "bDepEnd", "cDepPerson", "cDepProp"});
        // Rights on departments go by the department code, whereas customers and vendors use iid.
        // That column is not shown in their references but stands in their filter columns.
        s.rightsArchive = QStringLiteral("Department");
        s.rightsColumn = QStringLiteral("cDepCode");
        break;
    case 2:
        s = plain("职员参照", "Person", {{"cPersonCode", "职员编码"}, {"cPersonName", "职员名称"}, {"cDepCode", "所属部门"}},
                  {"cPersonProp"});
        break;
    case kReferAccounts:
        s = plain("科目参照", "code", {{"ccode", "科目编码"}, {"ccode_name", "科目名称"}, {"cexch_name", "外币名称"}},
                  {"igrade", "bend", "cother", "bcus", "bsup", "bdept", "bperson", "bitem", "bcash", "bbank", "cclass"});
        break;
    case 6:
        s = plain("销售类型参照", "SaleType", {{"cSTCode", "销售类型编码"}, {"cSTName", "销售类型名称"}}, {});
        break;
    case 7:
        s = plain("采购类型参照", "PurchaseType", {{"cPTCode", "采购类型编码"}, {"cPTName", "采购类型名称"}}, {});
        break;
    case 11:
        s = plain("客户参照", "Customer", {{"cCusCode", "客户编码"}, {"cCusName", "客户名称"}, {"cCusAbbName", "客户简称"}},
                  {"cCCCode", "cDCCode", "cCusDepart", "cCusPPerson", "cCusPayCond", "cCusHeadCode", "iid", "dEndDate"});
        s.rightsArchive = QStringLiteral("Customer");
        s.rightsColumn = QStringLiteral("iid");
        // The class code cCCCode links a customer to its class and has the same name in both
        // tables.
        s.classes = classes("客户分类", "CustomerClass", "cCCCode", "cCCName", "cCCCode");
        break;
    case 12:
        s = plain("供应商参照", "Vendor",
                  {{"cVenCode", "供应商编码"}, {"cVenName", "供应商名称"}, {"cVenAbbName", "供应商简称"}},
                  {"cVCCode", "cDCCode", "cVenDepart", "cVenPPerson", "cVenPayCond", "cVenHeadCode", "iid", "dEndDate"});
        s.rightsArchive = QStringLiteral("Vendor");
        s.rightsColumn = QStringLiteral("iid");
        s.classes = classes("供应商分类", "VendorClass", "cVCCode", "cVCName", "cVCCode");
        break;
    case 13:
    case 14:
        s = plain("存货参照", "Inventory", {{"cInvCode", "存货编码"}, {"cInvName", "存货名称"}, {"cInvStd", "规格型号"}},
                  {"cInvCCode", "cInvAddCode", "bsale", "dEDate"});
        s.classes = classes("存货分类", "InventoryClass", "cInvCCode", "cInvCName", "cInvCCode");
        break;
    case 17:
        s = plain("常用摘要参照", "GL_bDigest", {{"cid", "摘要编码"}, {"ctext", "摘要内容"}}, {});
        break;
    case 18: {
        s = plain("币种参照", "foreigncurrency", {{"cExch_Name", "币种名称"}, {"cexch_code", "币符"}}, {});
        // The local currency is the account set's, not a row of the table.
        const QString local = db.scalar(QStringLiteral("SELECT cValue FROM AccInformation "
                                                       "WHERE cSysID = 'AA' AND cName = 'cBaseExch'"))
                                  .toString();
        // The local currency comes first with iSeq 0, the others follow with 1. The last condition
        // drops a table row of the same name, so with 人民币 as local currency and 人民币 and 美元 in the
        // table, the list is 人民币, 美元. A null iotherused counts as 0 and keeps its row.
        s.fromSql = QStringLiteral("SELECT CAST(? AS TEXT) AS cExch_Name, CAST(? AS TEXT) AS cexch_code, 0 AS iSeq "
                                   "UNION ALL SELECT cexch_name, cexch_code, 1 FROM foreigncurrency "
                                   "WHERE COALESCE(iotherused, 0) <> -1 AND cexch_name <> ?");
        // In the order of the question marks: name and code of the local row, then the name to
        // leave out.
        s.fromParams = {local, QStringLiteral(""), local};
        // Without a local currency the first row would have no name, so the table alone is listed.
        // iSeq is still selected because orderBy uses it, and the parameters are cleared because
        // this statement has no question marks.
        if (local.isEmpty()) {
            s.fromSql = QStringLiteral("SELECT cexch_name AS cExch_Name, cexch_code, 1 AS iSeq FROM foreigncurrency "
                                       "WHERE COALESCE(iotherused, 0) <> -1");
            s.fromParams.clear();
        }
        // Set for both statements: the local currency leads and the rest are sorted by name.
        s.orderBy = QStringLiteral("iSeq, cExch_Name");
        break;
    }
    case 22:
        s = plain("付款条件参照", "PayCondition", {{"cPayCode", "付款条件编码"}, {"cPayName", "付款条件名称"}},
                  {"iPayCreDays", "cAccountPID"});
        break;
    case 23:
        s = plain("结算方式参照", "SettleStyle", {{"cSSCode", "结算方式编码"}, {"cSSName", "结算方式名称"}},
                  {"iSSGrade", "bSSEnd"});
        break;
    case 24:
        s = plain("银行参照", "Bank", {{"cBCode", "银行编码"}, {"cBName", "银行名称"}, {"cBAccount", "银行账号"}}, {});
        break;
    case 26:
        s = plain("客户分类参照", "CustomerClass", {{"cCCCode", "分类编码"}, {"cCCName", "分类名称"}},
                  {"iCCGrade", "bCCEnd"});
        break;
    case 27:
        s = plain("供应商分类参照", "VendorClass", {{"cVCCode", "分类编码"}, {"cVCName", "分类名称"}},
                  {"iVCGrade", "bVCEnd"});
        break;
    case 28:
        s = plain("地区分类参照", "DistrictClass", {{"cDCCode", "分类编码"}, {"cDCName", "分类名称"}},
                  {"iDCGrade", "bDCEnd"});
        break;
    case 29:
        s = plain("存货分类参照", "InventoryClass", {{"cInvCCode", "分类编码"}, {"cInvCName", "分类名称"}},
                  {"iInvCGrade", "bInvCEnd"});
        break;
    case 37:
        s = plain("账期参照", "AccountPeriod", {{"cAccountPID", "账期编码"}, {"cAccountPName", "账期名称"}}, {"iDays"});
        break;
    default:
        // Reached for kinds without a case, including ones FindReferArchive may know.
        throw Error(kReferError, QStringLiteral("ArchiveSource"), QStringLiteral("没有参照档案[%1]").arg(kind));
    }
    return s;
}

ReferSource ItemClassSource()
{
    return plain("项目大类", "fitem", {{"citem_class", "大类编码"}, {"citem_name", "大类名称"}}, {"ctable"});
}

// These names match the column aliases in both statements of ItemSource, so a change here has to
// be made there as well.
QList<ReferColumn> ItemColumns()
{
    return {{QStringLiteral("citem_class"), QStringLiteral("项目大类")},
            {QStringLiteral("citemcode"), QStringLiteral("项目编号")},
            {QStringLiteral("citemname"), QStringLiteral("项目名称")}};
}

// Builds the item reference of one class. The class must be well formed and registered in fitem
// before its table name is derived, because a table name cannot be bound and goes into the SQL
// text.
ReferSource ItemSource(Db& db, const QString& itemClass)
{
    const QString source = QStringLiteral("ItemSource");
    // The form is tested first, so a malformed class is refused without a query.
    if (!isValidItemClass(itemClass)
        || !db.scalar(QStringLiteral("SELECT citem_class FROM fitem WHERE citem_class = ?"), {itemClass}).isValid())
        throw Error(kReferError, source, QStringLiteral("项目大类[%1]不存在").arg(itemClass));
    ReferSource s;
    s.title = QStringLiteral("项目参照");
    s.columns = ItemColumns();
    s.filterColumns = QStringList{QStringLiteral("citemccode"), QStringLiteral("bclose")};
    s.table = itemTableName(itemClass);
    s.codeColumn = QStringLiteral("citemcode");
    s.nameColumn = QStringLiteral("citemname");
    s.searchColumns = QStringList{s.codeColumn, s.nameColumn};
    // Both statements below have exactly one question mark, the class shown in the first column.
    // Another one in either needs another parameter here.
    s.fromParams = {itemClass};
    if (itemClass.compare(QLatin1String("ch"), Qt::CaseInsensitive) == 0) {
        // Inventories serve as the items of the class "ch".
        s.fromSql = QStringLiteral("SELECT CAST(? AS TEXT) AS citem_class, cInvCode AS citemcode, cInvName AS citemname, "
                                   "cInvCCode AS citemccode, 0 AS bclose FROM Inventory");
    } else {
        // Being registered in fitem does not mean the item table exists. Class "ch" skips this
        // test because its rows come from Inventory.
        if (!db.tableExists(s.table))
            throw Error(kReferError, source, QStringLiteral("项目大类[%1]没有项目表").arg(itemClass));
        // Supplies the same five columns as the Inventory statement, so the filters on citemccode
        // and bclose work for either. There bclose is a constant 0, so no inventory counts as
        // closed.
        s.fromSql = QStringLiteral("SELECT CAST(? AS TEXT) AS citem_class, citemcode, citemname, citemccode, bclose FROM %1")
                        .arg(s.table);
    }
    return s;
}

// The id is not checked: one without rows gives an empty list, not an Error. It normally comes
// from UserDefineId, whose empty answer callers must catch before calling this.
ReferSource UserDefineSource(const QString& archiveId)
{
    ReferSource s = plain("自定义项参照", "UserDefine", {{"cValue", "值"}, {"cAlias", "别名"}}, {"cID"});
    s.fromSql = QStringLiteral("SELECT cID, cValue, cAlias FROM UserDefine WHERE cID = ?");
    s.fromParams = {archiveId};
    return s;
}

// Lists the different values of one column, leaving out nulls. Whatever the column is called, the
// result names it cValue, which is why MakeUserDefItemSource returns that name for these sources.
ReferSource TableColumnSource(Db& db, const QString& table, const QString& column)
{
    const QString spelled = SchemaColumn(db, table, column);
    if (spelled.isEmpty())
        throw Error(kReferError, QStringLiteral("TableColumnSource"),
                    QStringLiteral("数据来源[%1,%2]不存在").arg(table, column));
    ReferSource s;
    s.title = QStringLiteral("自定义项参照");
    s.table = table;
    // Both names are now known to the schema; they are the only text put
    // into the statement.
    s.fromSql = QStringLiteral("SELECT DISTINCT %1 AS cValue FROM %2 WHERE %1 IS NOT NULL").arg(spelled, table);
    s.columns.append({QStringLiteral("cValue"), QStringLiteral("值")});
    s.codeColumn = s.nameColumn = QStringLiteral("cValue");
    s.searchColumns = QStringList{s.codeColumn};
    return s;
}

// Maps a field name to its two-digit archive id, or to an empty string when it is no user-defined
// item. The ranges interlock without overlap: cdefine1 to 10 give 01 to 10, cfree1 and 2 give 20
// and 21, cdefine22 to 27 keep their number, cfree3 to 10 give 28 to 35, cdefine11 to 16 give 36
// to 41, and cdefine28 to 37 give 42 to 51. Moving one range would make two fields share an
// archive.
QString UserDefineId(const QString& fieldName)
{
    const QString f = fieldName.trimmed().toLower();
    // 0 means no match, which makes the conditions below false. "cfree0" and a prefix without
    // digits therefore end as no field too.
    auto numberAfter = [&f](QLatin1StringView prefix) {
        if (!f.startsWith(prefix)) return 0;
        bool ok = false;
        const int n = f.mid(prefix.size()).toInt(&ok);
        // "cdefine01" is no field name
        return ok && QString::number(n) == f.mid(prefix.size()) ? n : 0;
    };
    // Ids are text with a leading zero, so 3 becomes "03"; without the padding it would not match
    // cID.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (const int n = numberAfter(QLatin1StringView("cfree"))) {
        // cfree2 gives 19 + 2 = 21, while cfree3 jumps to 25 + 3 = 28, leaving 22 to 27 to the
        // cdefine fields of those numbers.
        if (n <= 2) return two(19 + n);
        if (n <= 10) return two(25 + n);
        return QString();
    }
    if (const int n = numberAfter(QLatin1StringView("cdefine"))) {
        if (n <= 10) return two(n);
        // cdefine11 gives 36, right after the 35 of cfree10.
        if (n <= 16) return two(25 + n);
        if (n >= 22 && n <= 27) return two(n);
        // cdefine28 gives 42, right after the 41 of cdefine16. Numbers 17 to 21 and those above 37
        // match no branch and give the empty answer.
        if (n >= 28 && n <= 37) return two(14 + n);
    }
    return QString();
}

// Pairs a source with the column to read from the chosen row. That column must be among the
// source's columns, because clsDefPro::GetRefVal looks it up there by name. Bad names and unknown
// data sources throw before a dialogue opens.
UserDefItemSource MakeUserDefItemSource(Db& db, int dataSource, const QString& fieldName, const QString& table,
                                        const QString& column, const QString& sourceName)
{
    const QString where = QStringLiteral("UserDefItemSource");
    switch (dataSource) {
    case 0: {
        // An empty table is accepted and means UserDefine; any other name is refused.
        if (!table.isEmpty() && table.compare(QLatin1String("UserDefine"), Qt::CaseInsensitive) != 0)
            throw Error(kReferError, where, QStringLiteral("自定义项档案应为UserDefine，不是[%1]").arg(table));
        const QString id = UserDefineId(fieldName);
        if (id.isEmpty())
            throw Error(kReferError, where, QStringLiteral("[%1]不是用户自定义项").arg(fieldName));
        return {UserDefineSource(id), QStringLiteral("cValue")};
    }
    case 1:
        return {TableColumnSource(db, table, column), QStringLiteral("cValue")};
    case 2: {
        // Checked before the archive lookup, so a wrong column is an Error for known archives too.
        const QString spelled = SchemaColumn(db, sourceName, column);
        if (spelled.isEmpty())
            throw Error(kReferError, where, QStringLiteral("数据来源[%1,%2]不存在").arg(sourceName, column));
        // An archive of the reference kinds shows as that archive's
        // reference; any other table as the list of the column's values.
        const ReferArchive* archive = FindReferArchiveByTable(sourceName);
        if (archive) {
            ReferSource s = ArchiveSource(db, archive->kind);
            // Only a source reading its table directly can take on another column of it. The
            // currency list has its own statement with fixed columns, so it falls through to the
            // plain list of values.
            if (s.fromSql.isEmpty()) {
                QString returned = s.resolveColumn(spelled);
                // When the source does not know the column, the schema's spelling is used.
                if (returned.isEmpty()) returned = spelled;
                // A column the archive does not normally show is added, with its own name as
                // caption, so that the chosen row contains it. For Customer, cCusName is already
                // there, while cDCCode would be added unless resolveColumn answers with a shown
                // column.
                if (!s.columnNames().contains(returned)) s.columns.append({returned, returned});
                return {s, returned};
            }
        }
        // Serves tables that are no known archive as well as archives with their own statement.
        return {TableColumnSource(db, sourceName, column), QStringLiteral("cValue")};
    }
    default:
        throw Error(kReferError, where, QStringLiteral("未知的自定义项数据来源[%1]").arg(dataSource));
    }
}

}  // namespace arap
