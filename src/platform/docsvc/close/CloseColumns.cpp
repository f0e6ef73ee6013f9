/*
 * Defines the columns of a bill's head and lines, with kind, caption and byte limit, and
 * translates line kinds between number and wording. The column lists are built once, on first use,
 * and handed out by reference. CloseChecks.cpp runs its missing and value checks over them, and
 * the field name lists are derived from them, so a new column reaches both. Names that only
 * accompany a code, such as cDepName, are added in the field lists and are not columns.
 */
#include "platform/docsvc/close/CloseRules.h"

#include "platform/lookups/ArchiveLookups.h"
#include "platform/text/FieldRules.h"

#include <QHash>

namespace arap::closebill {

namespace {

using K = ColumnKind;

// The caption is decoded as UTF-8 because it holds Chinese text, which Latin-1 would garble; the
// column names are plain ASCII.
Column col(const char* name, ColumnKind kind, const char* caption)
{
    return {QString::fromLatin1(name), kind, true, false, QString::fromUtf8(caption)};
}

// Takes the caption as a QString because the partner's is chosen at run time.
Column required(const char* name, ColumnKind kind, const QString& caption)
{
    return {QString::fromLatin1(name), kind, true, true, caption};
}

// A column the card may not edit. It has no caption of its own, so its name stands in.
Column service(const char* name, ColumnKind kind)
{
    Column c{QString::fromLatin1(name), kind};
    c.editable = false;
    c.caption = c.name;
    return c;
}

// Every column sized as its table is.
Columns sized(Columns columns, const QString& table)
{
    // The limit is looked up by table as well as name, so cItemName is sized separately for head
    // and lines.
    for (Column& c : columns) c.maxBytes = ColumnByteLimit(table, c.name);
    return columns;
}

// Only the partner's caption differs between the sides; the columns and their kinds are the same.
Columns makeHeadColumns(Side side)
{
    const QString partner = side == Side::AP ? QStringLiteral("供应商") : QStringLiteral("客户");
    Columns c{
        col("cVouchType", K::Code, "单据类型"),
        col("cVouchID", K::Code, "单据编号"),
        required("dVouchDate", K::Date, QStringLiteral("单据日期")),
        required("cDwCode", K::Code, partner),
        col("cDeptCode", K::Code, "部门"),
        col("cPerson", K::Code, "业务员"),
        col("cItem_Class", K::Code, "项目大类"),
        col("cItemCode", K::Code, "项目编码"),
        col("cItemName", K::Text, "项目"),
        col("cSSCode", K::Code, "结算方式"),
        col("cNoteNo", K::Code, "票据号"),
        col("cCoVouchType", K::Code, "源单类型"),
        col("cCoVouchID", K::Code, "源单号"),
        col("cDigest", K::Text, "摘要"),
        col("cBank", K::Text, "银行"),
        col("cBankAccount", K::Text, "银行账号"),
        col("cNatBank", K::Text, "本单位银行"),
        col("cNatBankAccount", K::Text, "本单位银行账号"),
        required("cexch_name", K::Code, QStringLiteral("币种")),
        col("iExchRate", K::Real, "汇率"),
        col("iAmount", K::Amount, "本币金额"),
        col("iAmount_f", K::Amount, "金额"),
        col("cCode", K::Code, "结算科目"),
        col("cOrderNo", K::Code, "订单号"),
        col("cContractType", K::Code, "合同类型"),
        col("cContractID", K::Code, "合同号"),
        col("bFromBank", K::Flag, "网银导入"),
        col("bToBank", K::Flag, "网银导出"),
        col("bSure", K::Flag, "网银确认"),
        col("bEAFControl", K::Flag, "审批"),
        col("bChecked", K::Flag, "已检查"),
        col("VT_ID", K::Int, "模版"),
    };
    for (int i = 1; i <= 16; ++i) {
        K k = K::Text;
        // Custom fields 4 and 6 are dates, 5 and 15 integers, 7 and 16 reals, and the rest text. A
        // kind changed here changes what the value check accepts.
        if (i == 4 || i == 6) k = K::Date;
        else if (i == 5 || i == 15) k = K::Int;
        else if (i == 7 || i == 16) k = K::Real;
        c.push_back({QStringLiteral("cDefine%1").arg(i), k, true, false, QStringLiteral("表头自定义项%1").arg(i)});
    }
    // Appended as non-editable, yet still part of the list, so headFields returns them as well.
    for (const Column& s : {service("cFlag", K::Code), service("iPeriod", K::Int), service("Auto_ID", K::Int),
                            service("iRAmount", K::Amount), service("iRAmount_f", K::Amount), service("cOperator", K::Text),
                            service("cCheckMan", K::Text), service("cCancelMan", K::Text), service("cCancelNo", K::Code),
                            service("cPZID", K::Code), service("bPrePay", K::Flag), service("bStartFlag", K::Flag),
                            service("Zorvts", K::Int)})
        c.push_back(s);
    // Sizing comes last so that the custom and service columns get their limits too.
    return sized(c, QStringLiteral("Ap_CloseBill"));
}

}  // namespace

// Both sides are built at the first call, whichever is asked for, and the references stay valid
// until the program ends.
const Columns& headColumns(Side side)
{
    static const Columns ar = makeHeadColumns(Side::AR);
    static const Columns ap = makeHeadColumns(Side::AP);
    return side == Side::AP ? ap : ar;
}

// Shared by both sides. The open amounts and bPrePay are ordinary columns here, but linesRefusal
// overwrites whatever was sent in them.
const Columns& lineColumns()
{
    static const Columns cols = [] {
        Columns c{
            col("iType", K::Int, "款项类型"),   col("cCusVen", K::Code, "单位"),     col("iAmt", K::Amount, "本币金额"),
            col("iAmt_f", K::Amount, "金额"),   col("iRAmt", K::Amount, "本币余额"), col("iRAmt_f", K::Amount, "余额"),
            col("bPrePay", K::Flag, "预收付"),  col("cKm", K::Code, "科目"),         col("cXmClass", K::Code, "项目大类"),
            col("cXm", K::Code, "项目编码"),    col("cItemName", K::Text, "项目"),   col("cDepCode", K::Code, "部门"),
            col("cPersonCode", K::Code, "业务员"), col("cOrderID", K::Code, "订单号"), col("cConType", K::Code, "合同类型"),
            col("cConID", K::Code, "合同号"),
        };
        // Captions count from 1 while the columns start at 22: cDefine22 is shown as item 1 and
        // cDefine37 as item 16. Unlike the head's, all are text.
        for (int i = 22; i <= 37; ++i)
            c.push_back({QStringLiteral("cDefine%1").arg(i), K::Text, true, false, QStringLiteral("表体自定义项%1").arg(i - 21)});
        return sized(c, QStringLiteral("Ap_CloseBills"));
    }();
    return cols;
}

// Keeps a pointer to the column list, which is sound only because that list is static. iID is the
// head's key.
LineTable lineTable() { return {DocTable::CloseLines, QStringLiteral("ID"), QStringLiteral("iID"), &lineColumns()}; }

// Names every flag column of the head. blankHead and flagsAsText walk this list to write True or
// False, so a flag added to the columns must be added here too.
const QStringList& headFlags()
{
    static const QStringList flags{QStringLiteral("bFromBank"), QStringLiteral("bToBank"),     QStringLiteral("bSure"),
                                   QStringLiteral("bEAFControl"), QStringLiteral("bChecked"),  QStringLiteral("bPrePay"),
                                   QStringLiteral("bStartFlag")};
    return flags;
}

QStringList headFields(Side side)
{
    const PartnerColumns p = partnerColumns(side == Side::AP);
    QStringList f{QStringLiteral("iID"),        QStringLiteral("cFlag"),     QStringLiteral("cVouchType"),
                  QStringLiteral("cVouchID"),   QStringLiteral("dVouchDate"), QStringLiteral("cDwCode"),
                  p.abbr,                       p.name,                      QStringLiteral("cDeptCode"),
                  QStringLiteral("cDepName"),   QStringLiteral("cPerson"),   QStringLiteral("cPersonName"),
                  QStringLiteral("cexch_name"), QStringLiteral("iExchRate"), QStringLiteral("iAmount_f"),
                  QStringLiteral("iAmount"),    QStringLiteral("cSSCode"),   QStringLiteral("cSSName"),
                  QStringLiteral("cContractTypeName"), QStringLiteral("cContractName")};
    // Columns already placed in the leading list are skipped regardless of case, so each of them
    // appears once.
    for (const Column& c : headColumns(side))
        if (!f.contains(c.name, Qt::CaseInsensitive)) f << c.name;
    return f;
}

QStringList bodyFields(Side side)
{
    const PartnerColumns p = partnerColumns(side == Side::AP);
    QStringList f{QStringLiteral("ID"),       QStringLiteral("iID"),         QStringLiteral("cType"), p.abbr,
                  QStringLiteral("cDepName"), QStringLiteral("cPersonName"), QStringLiteral("cContractTypeName")};
    // No duplicate test here: a name put both in the list above and in lineColumns would appear
    // twice.
    for (const Column& c : lineColumns()) f << c.name;
    // Not a column of the table: it carries the card's mark for a line, "D" for deleted.
    f << QStringLiteral("editprop");
    return f;
}

// Anything other than a receipt is numbered as a payment; the type itself is not verified here.
QString numberKind(Side side, const QString& type)
{
    return sideLetter(side) + (type.trimmed() == kReceipt ? QStringLiteral("R") : QStringLiteral("P"));
}

// Gives an empty string for an unknown number. The expense wording is the same on both sides.
QString kindName(Side side, int kind)
{
    const bool ap = side == Side::AP;
    switch (kind) {
    case kOwnKind: return ap ? QStringLiteral("应付款") : QStringLiteral("应收款");
    case kAdvanceKind: return ap ? QStringLiteral("预付款") : QStringLiteral("预收款");
    case kExpenseKind: return QStringLiteral("其他费用");
    }
    return QString();
}

// Accepts the number or this side's name, so 预收款 on the payables side gives -1. The loop needs the
// kinds to be consecutive, each named in kindName: an unnamed one would match a blank text.
int kindOf(Side side, const QString& text)
{
    const QString t = text.trimmed();
    for (int k = kOwnKind; k <= kExpenseKind; ++k)
        if (t == kindName(side, k) || t == QString::number(k)) return k;
    return -1;
}

}  // namespace arap::closebill
