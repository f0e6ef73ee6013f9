/*
 * Keeps each item class as a pair of tables, items and categories, whose names are built from the
 * class code. AddItemClass() registers the class and its columns and has CreateItemClassTables()
 * create the pair before it commits. For reading, ItemRowsSql() hides which table serves a class,
 * and ItemNameIn() searches within that query. The code becomes part of a table name, where SQL
 * takes no bound parameter, so isValidItemClass() has to come before any statement is built from
 * it.
 */
#include "platform/suite/ItemClass.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QRegularExpression>

namespace arap {

namespace {

constexpr int kItemClassError = 50032;

// Describes one column for fitemstructure. Captions are Chinese and must be read as UTF-8; field
// names are plain ASCII.
struct StandardColumn {
    const char* field;
    const char* caption;
    int type;  // 3 text, 5 flag
    int length;
};

// The columns every item table has; custom columns follow them.
constexpr StandardColumn kStandardColumns[] = {
    {"citemcode", "项目编号", 3, 20},
    {"citemname", "项目名称", 3, 60},
    {"bclose", "是否结算", 5, 1},
    {"citemccode", "所属分类码", 3, 22},
};

}  // namespace

// Accepts one or two ASCII letters or digits: "7" and "ch" pass, while "abc" and "a-" fail.
bool isValidItemClass(const QString& itemClass)
{
    static const QRegularExpression re(QStringLiteral("^[0-9A-Za-z]{1,2}$"));
    return re.match(itemClass).hasMatch();
}

QString itemTableName(const QString& itemClass) { return QStringLiteral("fitemss") + itemClass; }

// Class "01" has its items in fitemss01 and its categories in fitemss01class.
QString itemCategoryTable(const QString& itemClass) { return itemTableName(itemClass) + QStringLiteral("class"); }

// An empty result stands for both a malformed code and a class without a table, and callers must
// test for it before building on the text. Both sources yield the same two column names, so a
// caller need not know whether inventories or an item table lie behind them.
QString ItemRowsSql(Db& account, const QString& itemClass)
{
    if (!isValidItemClass(itemClass)) return QString();
    // Inventories serve as the items of the class "ch".
    if (itemClass.compare(QLatin1String("ch"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SELECT cInvCode AS citemcode, cInvName AS citemname FROM Inventory");
    const QString table = itemTableName(itemClass);
    if (!account.tableExists(table)) return QString();
    return QStringLiteral("SELECT citemcode, citemname FROM %1").arg(table);
}

std::optional<QString> ItemNameIn(Db& account, const QString& itemClass, const QString& itemCode)
{
    const QString items = ItemRowsSql(account, itemClass);
    if (items.isEmpty()) return std::nullopt;
    // The row query is wrapped as a derived table, so the same lookup works for inventories and
    // item tables; the item code itself is bound as a parameter.
    return account.scalar(QStringLiteral("SELECT citemname FROM (%1) i WHERE citemcode = ?").arg(items), {itemCode}).toString();
}

void AddItemClass(Db& account, const QString& itemClass, const QString& name, const QString& categoryRule)
{
    const QString source = QStringLiteral("AddItemClass");
    if (!isValidItemClass(itemClass))
        throw Error(kItemClassError, source, QStringLiteral("项目大类编码[%1]不合法").arg(itemClass));
    const QString items = itemTableName(itemClass);
    const QString categories = itemCategoryTable(itemClass);
    // Table names fold case: "a1" and "A1" would share tables.
    if (account.tableExists(items) || account.tableExists(categories))
        throw Error(kItemClassError, source, QStringLiteral("项目大类[%1]已存在").arg(itemClass));

    Transaction t(account);
    // citem_text takes the first 10 characters of the name, so a name of 12 loses its last two
    // there but stays whole in citem_name. Both table names are recorded with the class.
    account.insertRow(QStringLiteral("fitem"), {{QStringLiteral("citem_class"), itemClass},
                                                {QStringLiteral("citem_name"), name},
                                                {QStringLiteral("citem_text"), name.left(10)},
                                                {QStringLiteral("crule"), categoryRule},
                                                {QStringLiteral("ctable"), items},
                                                {QStringLiteral("cClasstable"), categories}});
    int order = 0;
    for (const StandardColumn& c : kStandardColumns) {
        // Raised before use, so the columns are numbered 1 to 4 and the first, citemcode, gets
        // bPrimaryKey. Putting another entry at the head of the array would move that flag.
        ++order;
        account.insertRow(QStringLiteral("fitemstructure"),
                          {{QStringLiteral("citem_class"), itemClass},
                           {QStringLiteral("citem_sqr"), order},
                           {QStringLiteral("cfield_name"), QString::fromLatin1(c.field)},
                           {QStringLiteral("ctext"), QString::fromUtf8(c.caption)},
                           {QStringLiteral("imode"), 0},
                           {QStringLiteral("itype"), c.type},
                           {QStringLiteral("ilength"), c.length},
                           {QStringLiteral("iscale"), 0},
                           {QStringLiteral("blist"), true},
                           {QStringLiteral("bPrimaryKey"), order == 1},
                           {QStringLiteral("iSubItem"), 0}});
    }
    // Runs inside the transaction opened above; if creating a table throws, the commit is skipped
    // and the rows describing the class are not committed without their tables.
    CreateItemClassTables(account, itemClass);
    t.commit();
}

// Checks the code itself because it can be called without AddItemClass(). It expects neither table
// to exist: a plain CREATE TABLE fails on a name already taken.
void CreateItemClassTables(Db& account, const QString& itemClass)
{
    if (!isValidItemClass(itemClass))
        throw Error(kItemClassError, QStringLiteral("CreateItemClassTables"),
                    QStringLiteral("项目大类编码[%1]不合法").arg(itemClass));
    const QString items = itemTableName(itemClass);
    const QString categories = itemCategoryTable(itemClass);
    // The dialect supplies the definition of the numbered key, as its syntax differs between
    // databases.
    const QString id = account.dialect().identityKey();
    // Has to contain the columns listed in kStandardColumns, since fitemstructure describes them
    // to readers; I_id and iotherused exist in the table alone.
    account.exec(QStringLiteral("CREATE TABLE %1 (I_id %2, citemcode TEXT NOT NULL UNIQUE, citemname TEXT, "
                                "bclose INTEGER DEFAULT 0, citemccode TEXT, iotherused INTEGER DEFAULT 0)")
                     .arg(items, id));
    // arg() replaces both %1, so the table name also enters the index name, as in
    // ix_fitemss01_citemccode, and the indexes of different classes do not collide.
    account.exec(QStringLiteral("CREATE INDEX ix_%1_citemccode ON %1 (citemccode)").arg(items));
    account.exec(QStringLiteral("CREATE INDEX ix_%1_citemname ON %1 (citemname)").arg(items));
    account.exec(QStringLiteral("CREATE TABLE %1 (i_id %2, cItemCcode TEXT NOT NULL UNIQUE, cItemCname TEXT, "
                                "iItemCgrade INTEGER, bItemCend INTEGER DEFAULT 0)")
                     .arg(categories, id));
}

}  // namespace arap
