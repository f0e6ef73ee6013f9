/*
 * Describes the columns of an other document's head and lines, and derives from them the field
 * lists that a card works with. The head's columns depend on the side, because the partner's
 * caption does, while the lines' columns are the same for both. Each list is built on first use,
 * kept in a function-local static and then only read. The field lists loop over the column lists,
 * so a column added there appears in them as well. Captions are found by lower-cased name, which
 * lets head and lines share one table despite their different spelling.
 */
#include "platform/docsvc/other/VouchRules.h"

#include "platform/lookups/ArchiveLookups.h"
#include "platform/text/FieldRules.h"

#include <QHash>

namespace arap::otherdoc {

namespace {

using K = ColumnKind;

Column col(const char* name, ColumnKind kind) { return plainColumn(name, kind); }
Column required(const char* name, ColumnKind kind, const QString& caption) { return requiredColumn(name, kind, caption); }
Column service(const char* name, ColumnKind kind) { return serviceColumn(name, kind); }

// The card's caption of a field (as its display template names it), for
// refusals that name the field.
QString captionOf(const QString& column, bool line)
{
    // The keys must be in lower case, because the column name is lowered before the lookup; a key
    // with a capital would never be found.
    static const QHash<QString, QString> captions{
        {QStringLiteral("cvouchtype"), QStringLiteral("单据类型")},   {QStringLiteral("cvouchid"), QStringLiteral("单据编号")},
        {QStringLiteral("dvouchdate"), QStringLiteral("单据日期")},   {QStringLiteral("cdeptcode"), QStringLiteral("部门编码")},
        {QStringLiteral("cperson"), QStringLiteral("业务员编码")},    {QStringLiteral("ccode"), QStringLiteral("科目")},
        {QStringLiteral("cdigest"), QStringLiteral("摘要")},          {QStringLiteral("bd_c"), QStringLiteral("方向")},
        {QStringLiteral("cexch_name"), QStringLiteral("币种")},       {QStringLiteral("iexchrate"), QStringLiteral("汇率")},
        {QStringLiteral("iamount"), QStringLiteral("本币金额")},      {QStringLiteral("iamount_f"), QStringLiteral("金额")},
        {QStringLiteral("iamount_s"), QStringLiteral("数量")},        {QStringLiteral("cpaycode"), QStringLiteral("付款条件编码")},
        {QStringLiteral("cpayname"), QStringLiteral("付款条件")},     {QStringLiteral("caccountpid"), QStringLiteral("账期编码")},
        {QStringLiteral("caccountpname"), QStringLiteral("账期")},    {QStringLiteral("caccountpdate"), QStringLiteral("到期日")},
        {QStringLiteral("citem_class"), QStringLiteral("项目大类")},  {QStringLiteral("citemcode"), QStringLiteral("项目编码")},
        {QStringLiteral("citemname"), QStringLiteral("项目")},        {QStringLiteral("ccovouchtype"), QStringLiteral("源单类型")},
        {QStringLiteral("ccovouchid"), QStringLiteral("源单号")},     {QStringLiteral("csrcno"), QStringLiteral("来源号")},
        {QStringLiteral("cvouchid1"), QStringLiteral("原单据号")},    {QStringLiteral("bchecked"), QStringLiteral("已检查")},
        {QStringLiteral("vt_id"), QStringLiteral("模版")},            {QStringLiteral("cdwcode"), QStringLiteral("单位编码")},
    };
    const QString key = column.toLower();
    if (key.startsWith(QLatin1String("cdefine"))) {
        // The number starts after the seven letters of cdefine. Lines begin at 22, so 21 is taken
        // off: cDefine22 is shown as line item 1 and cDefine37 as 16, while the head's cDefine3
        // stays 3.
        const int n = key.mid(7).toInt();
        return line ? QStringLiteral("表体自定义项%1").arg(n - 21) : QStringLiteral("表头自定义项%1").arg(n);
    }
    // A column without a caption is named by its own spelling, so a refusal still names some
    // field.
    return captions.value(key, column);
}

// Every column named by the card's caption and sized as its table is.
Columns described(Columns columns, const QString& table, bool line)
{
    return describedColumns(std::move(columns), table, [line](const QString& name) { return captionOf(name, line); });
}

// The rowsets spell the head's columns as the table does (caccountpdate as
// the cards read it).
Columns makeHeadColumns(Side side)
{
    // The one part that differs by side; it is the caption of the required cDwCode.
    const QString partner = side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    Columns c{
        col("cVouchType", K::Code),      col("cVouchID", K::Code),           required("dVouchDate", K::Date, QStringLiteral("单据日期")),
        required("cDwCode", K::Code, partner), col("cDeptCode", K::Code),    col("cPerson", K::Code),
        col("cCode", K::Code),           col("cDigest", K::Text),            col("bd_c", K::Flag),
        required("cexch_name", K::Code, QStringLiteral("币种")),             col("iExchRate", K::Real),
        col("iAmount", K::Amount),       col("iAmount_f", K::Amount),        col("iAmount_s", K::Real),
        col("cPayCode", K::Code),        col("cPayName", K::Text),           col("caccountpid", K::Code),
        col("caccountpname", K::Text),   col("caccountpdate", K::Date),      col("cItem_Class", K::Code),
        col("cItemCode", K::Code),       col("cItemName", K::Text),          col("cCoVouchType", K::Code),
        col("cCoVouchID", K::Code),      col("cSrcNo", K::Code),             col("cVouchID1", K::Code),
        col("bChecked", K::Flag),        col("VT_ID", K::Int),
    };
    // The head's sixteen free fields are text unless listed here: 4 and 6 are dates, 5 and 15
    // whole numbers, 7 and 16 real numbers.
    for (int i = 1; i <= 16; ++i) {
        K k = K::Text;
        if (i == 4 || i == 6) k = K::Date;
        else if (i == 5 || i == 15) k = K::Int;
        else if (i == 7 || i == 16) k = K::Real;
        c.push_back({QStringLiteral("cDefine%1").arg(i), k});
    }
    // These are marked through serviceColumn, unlike the columns above, but stand in the same
    // list, so makeHeadFields hands them out too.
    for (const Column& s : {service("cLink", K::Code), service("cFlag", K::Code), service("iRAmount", K::Amount),
                            service("iRAmount_f", K::Amount), service("iRAmount_s", K::Real), service("cOperator", K::Text),
                            service("cCheckMan", K::Text), service("cPZID", K::Code), service("bStartFlag", K::Flag),
                            service("bPerform", K::Flag), service("Zorvts", K::Int)})
        c.push_back(s);
    return described(c, QStringLiteral("Ap_Vouch"), false);
}

}  // namespace

// Both sides' lists are built on the first call, whichever side asks. The reference stays valid
// until the program ends, so callers may keep it.
const Columns& headColumns(Side side)
{
    static const Columns ar = makeHeadColumns(Side::AR);
    static const Columns ap = makeHeadColumns(Side::AP);
    return side == Side::AP ? ap : ar;
}

const Columns& lineColumns()
{
    static const Columns cols = [] {
        Columns c{
            col("bd_c", K::Flag),        col("cCode", K::Code),       col("cDigest", K::Text),
            col("iAmount", K::Amount),   col("iAmount_f", K::Amount), col("iAmount_s", K::Real),
            col("cExch_Name", K::Code),  col("iExchRate", K::Real),   col("cDwCode", K::Code),
            col("cDeptCode", K::Code),   col("cPerson", K::Code),     col("cItem_Class", K::Code),
            col("cItemCode", K::Code),   col("cItemName", K::Text),
        };
        // The lines' free fields continue the head's numbering with a gap, 22 to 37, and all
        // sixteen are text.
        for (int i = 22; i <= 37; ++i) c.push_back({QStringLiteral("cDefine%1").arg(i), K::Text});
        return described(c, QStringLiteral("Ap_Vouchs"), true);
    }();
    return cols;
}

// Holds a pointer to the static list of lineColumns, which stays valid however long the LineTable
// is kept.
LineTable lineTable() { return {DocTable::OtherLines, QStringLiteral("Auto_id"), QStringLiteral("cLink"), &lineColumns()}; }

namespace {

// Puts the keys and the names looked up from archives first, such as the partner's abbreviation
// and the type's name, then adds the head's columns that are not there yet.
QStringList makeHeadFields(Side side)
{
    const PartnerColumns p = partnerColumns(side == Side::AP);
    QStringList f{QStringLiteral("auto_id"), QStringLiteral("cLink"), QStringLiteral("cFlag"),
                  QStringLiteral("cVouchType"), QStringLiteral("cTypeName"), QStringLiteral("cVouchID"),
                  QStringLiteral("dVouchDate"),
                  QStringLiteral("cDwCode"), p.abbr, p.name, QStringLiteral("cDeptCode"),
                  QStringLiteral("cDepName"), QStringLiteral("cPerson"), QStringLiteral("cPersonName")};
    for (const Column& c : headColumns(side))
        if (!f.contains(c.name, Qt::CaseInsensitive)) f << c.name;
    return f;
}

}  // namespace

// Built once: every document a card shows or hands over names them.
QStringList headFields(Side side)
{
    // Depends on headColumns, whose own statics are built during this first call.
    static const QStringList ar = makeHeadFields(Side::AR);
    static const QStringList ap = makeHeadFields(Side::AP);
    return side == Side::AP ? ap : ar;
}

// Adds to the line columns what is not among them: the keys Auto_id and cLink, the direction as a
// word in cDirection, and editprop at the end.
QStringList bodyFields()
{
    static const QStringList fields = [] {
        QStringList f{QStringLiteral("Auto_id"), QStringLiteral("cLink"), QStringLiteral("cDirection")};
        for (const Column& c : lineColumns()) f << c.name;
        f << QStringLiteral("editprop");
        return f;
    }();
    return fields;
}

// Exactly the side's letter and one digit. With the letter X, X3 passes, while X, X12 and XA do
// not. The size is tested first, so at(1) is never read on a shorter text; sideLetter must not be
// empty. The letter's case counts.
bool isOwnType(const QString& type, const QString& sideLetter)
{
    return type.size() == 2 && type.at(0) == sideLetter.at(0) && type.at(1).isDigit();
}

}  // namespace arap::otherdoc
