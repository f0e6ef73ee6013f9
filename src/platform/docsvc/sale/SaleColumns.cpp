/*
 * Builds the two column tables of a sales invoice, head and lines, and answers everything else
 * from them. Each table is made on first use, kept for the life of the program and handed out by
 * reference, so the field lists, the line table description and the checks before saving all work
 * from one set of names and kinds. The field lists put key fields before the table's columns and
 * extra row fields after them. A column added to a table therefore reaches the rowsets and the
 * checks together. Two small lookups at the end translate between voucher types, kind codes and
 * card numbers.
 */
#include "platform/docsvc/sale/SaleRules.h"

#include "platform/docsvc/DocKinds.h"

#include "platform/text/FieldRules.h"

#include <QHash>

namespace arap::salebill {

namespace {

using K = ColumnKind;

Column col(const char* name, ColumnKind kind) { return plainColumn(name, kind); }
Column required(const char* name, ColumnKind kind, const QString& caption) { return requiredColumn(name, kind, caption); }
Column service(const char* name, ColumnKind kind) { return serviceColumn(name, kind); }

// The captions of the invoice cards' templates, for refusals naming a field.
QString captionOf(const QString& column)
{
    // Keys must be lower case, because the lookup below lowers the column name first; a key with a
    // capital would never be found.
    static const QHash<QString, QString> captions{
        {QStringLiteral("csbvcode"), QStringLiteral("发票号")},       {QStringLiteral("ddate"), QStringLiteral("开票日期")},
        {QStringLiteral("cbustype"), QStringLiteral("业务类型")},     {QStringLiteral("cdepcode"), QStringLiteral("部门编码")},
        {QStringLiteral("cpersoncode"), QStringLiteral("业务员编码")}, {QStringLiteral("cpaycode"), QStringLiteral("付款条件编码")},
        {QStringLiteral("caccountpdate"), QStringLiteral("到期日")},  {QStringLiteral("iexchrate"), QStringLiteral("汇率")},
        {QStringLiteral("itaxrate"), QStringLiteral("税率")},         {QStringLiteral("cheadcode"), QStringLiteral("科目")},
        {QStringLiteral("cmemo"), QStringLiteral("备注")},            {QStringLiteral("cinvcode"), QStringLiteral("存货编码")},
        {QStringLiteral("iquantity"), QStringLiteral("数量")},        {QStringLiteral("inum"), QStringLiteral("件数")},
        {QStringLiteral("iunitprice"), QStringLiteral("无税单价")},   {QStringLiteral("itaxunitprice"), QStringLiteral("含税单价")},
        {QStringLiteral("inatunitprice"), QStringLiteral("本币单价")}, {QStringLiteral("imoney"), QStringLiteral("无税金额")},
        {QStringLiteral("itax"), QStringLiteral("税额")},             {QStringLiteral("isum"), QStringLiteral("价税合计")},
        {QStringLiteral("cbname"), QStringLiteral("开户银行")},       {QStringLiteral("cbaccount"), QStringLiteral("银行账号")},
        {QStringLiteral("csocode"), QStringLiteral("订单号")},        {QStringLiteral("cdlcode"), QStringLiteral("发货单号")},
        {QStringLiteral("cstcode"), QStringLiteral("销售类型")},      {QStringLiteral("cwhcode"), QStringLiteral("仓库")},
        {QStringLiteral("cincomesub"), QStringLiteral("收入科目")},
        {QStringLiteral("inatmoney"), QStringLiteral("本币金额")},    {QStringLiteral("inattax"), QStringLiteral("本币税额")},
        {QStringLiteral("inatsum"), QStringLiteral("本币价税合计")},  {QStringLiteral("citem_class"), QStringLiteral("项目大类")},
        {QStringLiteral("citemcode"), QStringLiteral("项目编码")},    {QStringLiteral("citemname"), QStringLiteral("项目")},
    };
    // Numbered fields are answered before the table is asked, so they need no entries there:
    // cFree3 gives 自由项3.
    const QString key = column.toLower();
    if (key.startsWith(QLatin1String("cfree"))) return QStringLiteral("自由项%1").arg(key.mid(5).toInt());
    if (key.startsWith(QLatin1String("cdefine"))) {
        // Head and line custom fields share one numbering, split after 21: cDefine16 gives
        // 表头自定义项16, while cDefine25 gives 表体自定义项4.
        const int n = key.mid(7).toInt();
        return n > 21 ? QStringLiteral("表体自定义项%1").arg(n - 21) : QStringLiteral("表头自定义项%1").arg(n);
    }
    // A column without an entry, such as iinvexchrate, is shown under its own name as spelled by
    // the caller, so a refusal still names a field.
    return captions.value(key, column);
}

Columns described(Columns columns, const QString& table) { return describedColumns(std::move(columns), table, captionOf); }

// The order here is the order of the fields in the head rowset. Three columns are required: date,
// customer and currency.
Columns makeHead()
{
    Columns c{
        col("cSBVCode", K::Code),          required("dDate", K::Date, QStringLiteral("开票日期")),
        required("cCusCode", K::Code, QStringLiteral("客户")), col("cDepCode", K::Code),
        col("cPersonCode", K::Code),       col("cSTCode", K::Code),
        col("cBusType", K::Text),          col("cSOCode", K::Code),
        col("cDLCode", K::Code),           col("cPayCode", K::Code),
        col("cAccountPDate", K::Date),     required("cexch_name", K::Code, QStringLiteral("币种")),
        col("iExchRate", K::Real),         col("iTaxRate", K::Real),
        col("cHeadCode", K::Code),         col("cMemo", K::Text),
        col("cbaccount", K::Text),         col("cbname", K::Text),
        col("bpayment", K::Flag),          col("ivtid", K::Int),
    };
    // The sixteen custom fields of the head are not all text: 5 and 15 are whole numbers, 7 and 16
    // are reals, and the kind decides which typed values are accepted.
    for (int i = 1; i <= 16; ++i) {
        const ColumnKind kind = (i == 5 || i == 15) ? K::Int : (i == 7 || i == 16) ? K::Real : K::Text;
        c.push_back({QStringLiteral("cDefine%1").arg(i), kind});
    }
    for (const Column& s : {service("cVouchType", K::Code), service("bReturnFlag", K::Flag), service("cMaker", K::Text),
                            service("cVerifier", K::Text), service("cChecker", K::Text), service("cInvalider", K::Text),
                            service("bFirst", K::Flag), service("bIAFirst", K::Flag)})
        c.push_back(s);
    return described(std::move(c), QStringLiteral("SaleBillVouch"));
}

// No line column is marked required; checkInvoice tests the inventory code itself. Money columns
// are of kind Amount, while quantities, prices and rates are Real.
Columns makeLines()
{
    Columns c{
        col("cInvCode", K::Code),      col("iQuantity", K::Real),     col("iNum", K::Real),
        col("iUnitPrice", K::Real),    col("iTaxUnitPrice", K::Real), col("iNatUnitPrice", K::Real),
        col("iMoney", K::Amount),      col("iTax", K::Amount),        col("iSum", K::Amount),
        col("iNatMoney", K::Amount),   col("iNatTax", K::Amount),     col("iNatSum", K::Amount),
        col("iTaxRate", K::Real),      col("iinvexchrate", K::Real),  col("cIncomeSub", K::Code),
        col("cItem_Class", K::Code),   col("cItem_CName", K::Text),   col("cItemCode", K::Code),
        col("cItemName", K::Text),     col("cMemo", K::Text),         col("cSOCode", K::Code),
        col("cWhCode", K::Code),
    };
    for (int i = 1; i <= 10; ++i) c.push_back({QStringLiteral("cFree%1").arg(i), K::Text});
    // The line's custom fields carry on from the head's 1 to 16 at 22, so the two tables share no
    // cDefine name; captionOf counts 22 as 1 and 37 as 16.
    for (int i = 22; i <= 37; ++i) c.push_back({QStringLiteral("cDefine%1").arg(i), K::Text});
    for (const Column& s : {service("iMoneySum", K::Amount), service("iExchSum", K::Amount), service("cClue", K::Text),
                            service("dSignDate", K::Date)})
        c.push_back(s);
    return described(std::move(c), QStringLiteral("SaleBillVouchs"));
}

// Keeps the table's order, which the field lists below rely on.
QStringList namesOf(const Columns& columns)
{
    QStringList names;
    for (const Column& c : columns) names << c.name;
    return names;
}

}  // namespace

// The reference stays valid until the program ends, so callers may keep pointers to single
// columns.
const Columns& headColumns()
{
    static const Columns c = makeHead();
    return c;
}

const Columns& lineColumns()
{
    static const Columns c = makeLines();
    return c;
}

// The lists are made once: every card's rowsets are made with them.
QStringList headFields()
{
    // The six names at the end are for display and are not in the column table, so checks that
    // walk headColumns pass them by.
    static const QStringList fields = QStringList{QStringLiteral("SBVID"), QStringLiteral("Zorvts")} + namesOf(headColumns())
                                      + QStringList{QStringLiteral("cCusName"), QStringLiteral("cCusAbbName"),
                                                    QStringLiteral("cDepName"), QStringLiteral("cPersonName"),
                                                    QStringLiteral("cPayName"), QStringLiteral("cUnitName")};
    return fields;
}

QStringList bodyFields()
{
    // cInvName is likewise a display field outside the column table, filled when an inventory code
    // is applied to the line.
    static const QStringList fields = QStringList{QStringLiteral("AutoID"), QStringLiteral("SBVID"), QStringLiteral("cInvName")}
                                      + namesOf(lineColumns()) + QStringList{QStringLiteral("editprop")};
    return fields;
}

// Holds the address of the shared table, which is sound only because lineColumns returns a static
// object and not a temporary.
LineTable lineTable() { return {DocTable::SaleLines, QStringLiteral("AutoID"), QStringLiteral("SBVID"), &lineColumns()}; }

bool kindOf(int voucherType, QString& type, bool& blue)
{
    // The lookup fills blue directly while type is set only on success, so a caller should read
    // either of them only after true.
    const DocKind* k = kindOfSalesVoucherType(voucherType, &blue);
    if (!k) return false;
    type = k->code;
    return true;
}

QString cardNumberOf(const QString& type)
{
    const DocKind* k = docKind(type.trimmed());
    // A kind of another family gives an empty string, just as an unknown code does.
    return k && k->family == DocFamily::SalesInvoice ? k->card.cardNum : QString();
}

}  // namespace arap::salebill
