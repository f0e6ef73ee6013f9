/*
 * Describes the base archives (customers, departments, accounts and so on) as data and runs one
 * generic store over these descriptions. The catalogue is built once and gives each archive its
 * table, columns, typed fields, coding scheme and the queries that find where a code is used.
 * ArchiveStore builds its SQL from that definition: add and change pass the entered texts through
 * check, which returns a refusal or fills the typed row to be written. For archives with levels,
 * add and remove also keep the parent's end flag in step, and references to such archives accept
 * end codes only.
 */
#include "settings/Archives.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/text/AmountText.h"
#include "platform/text/FieldRules.h"
#include "platform/db/Money.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace arap {

// ---------------------------------------------------------------------------
// Coding schemes

CodingScheme CodingScheme::fromDigits(const QString& digits)
{
    // Stores running totals, not the digits: "322" becomes the code lengths 3, 5 and 7, which
    // gradeOf can compare with a code's size directly.
    CodingScheme s;
    int total = 0;
    for (QChar c : digits.trimmed()) {
        // One bad character voids the whole scheme. A zero would give two grades the same length,
        // so it is refused as well.
        if (!c.isDigit() || c.digitValue() == 0) return CodingScheme();
        total += c.digitValue();
        s.m_ends.append(total);
    }
    return s;
}

int CodingScheme::gradeOf(const QString& code) const
{
    // Without a scheme every code that is not empty is of grade 1.
    if (m_ends.isEmpty()) return code.isEmpty() ? 0 : 1;
    // indexOf gives -1 for a length that ends no grade, so the result is 0 for a code that does
    // not fit. With the lengths 3, 5 and 7, a code of 5 characters is grade 2 and one of 4 is 0.
    return int(m_ends.indexOf(int(code.size()))) + 1;
}

// The code cut to the length of the grade above: with the lengths 3, 5 and 7, "10001" has the
// parent "100". Empty for the first grade, for a code that fits no grade and without a scheme.
QString CodingScheme::parentOf(const QString& code) const
{
    const int grade = gradeOf(code);
    if (grade <= 1 || m_ends.isEmpty()) return QString();
    return code.left(m_ends.at(grade - 2));
}

// Turns the running totals back into the widths of the grades: 3, 5, 7 reads "3-2-2".
QString CodingScheme::text() const
{
    QStringList parts;
    int before = 0;
    for (int end : m_ends) {
        parts << QString::number(end - before);
        before = end;
    }
    return parts.join(QLatin1Char('-'));
}

// The full code length at a grade, not the width of its own segment: grade 2 of "322" gives 5. A
// grade out of range gives 0.
int CodingScheme::lengthOf(int grade) const
{
    return grade >= 1 && grade <= m_ends.size() ? m_ends.at(grade - 1) : 0;
}

// ---------------------------------------------------------------------------
// The catalogue

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

// Builds a probe with a single placeholder for the code. Table, column and the extra condition are
// put into the SQL as they stand, so they must be constants from this catalogue, never entered
// text.
ArchiveUsage use(const char* what, const char* table, const char* column, const char* extra = nullptr)
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column));
    if (extra) sql += QStringLiteral(" AND ") + QLatin1String(extra);
    sql += QStringLiteral(" LIMIT 1");
    return {u(what), QLatin1String(table), sql};
}

// For probes that need a join. The SQL must keep to one placeholder, as usedBy binds only the
// code; the table named here is the one whose existence is tested first.
ArchiveUsage useSql(const char* what, const char* table, const char* sql)
{
    return {u(what), QLatin1String(table), QLatin1String(sql)};
}

// The base of the other field builders, which set only what differs. Fields made here keep the
// kind that ArchiveField starts with.
ArchiveField text(const char* column, const char* caption, bool inList = false, bool required = false)
{
    ArchiveField f;
    f.column = QLatin1String(column);
    f.caption = u(caption);
    f.inList = inList;
    f.required = required;
    return f;
}

ArchiveField typed(FieldKind kind, const char* column, const char* caption, bool inList = false)
{
    ArchiveField f = text(column, caption, inList);
    f.kind = kind;
    return f;
}

// The archive is named by its key and looked up when a value is checked, so a definition may refer
// to one that comes later in the catalogue.
ArchiveField ref(const char* column, const char* caption, const char* archive, bool inList = false,
                 bool required = false)
{
    ArchiveField f = text(column, caption, inList, required);
    f.kind = FieldKind::Reference;
    f.reference = QLatin1String(archive);
    return f;
}

// The values are both what the user picks and what is stored; check compares them exactly,
// including case.
ArchiveField choice(const char* column, const char* caption, std::initializer_list<const char*> values,
                    bool inList = false)
{
    ArchiveField f = text(column, caption, inList);
    f.kind = FieldKind::Choice;
    for (const char* v : values) f.choices << u(v);
    return f;
}

// Sets what every archive needs. Levels, groups, rates, a serial column and length limits are
// added by the caller where they apply.
ArchiveDef define(const char* key, const char* component, const char* caption, const char* table,
                 const char* codeColumn, const char* codeCaption, const char* nameColumn, const char* nameCaption)
{
    ArchiveDef s;
    s.key = QLatin1String(key);
    s.component = QLatin1String(component);
    s.caption = u(caption);
    s.table = QLatin1String(table);
    s.codeColumn = QLatin1String(codeColumn);
    s.codeCaption = u(codeCaption);
    s.nameColumn = QLatin1String(nameColumn);
    s.nameCaption = u(nameCaption);
    return s;
}

// The scheme is the name of a setting that ArchiveStore::scheme reads, not the digits themselves.
void levels(ArchiveDef& s, const char* grade, const char* end, const char* scheme)
{
    s.gradeColumn = QLatin1String(grade);
    s.endColumn = QLatin1String(end);
    s.scheme = QLatin1String(scheme);
}

// What names a partner of one side: its documents, ledger rows, notes and
// the general ledger's voucher lines.
QList<ArchiveUsage> partnerUsages(bool customer)
{
    // Both sides share tables such as Ap_Vouch and Ap_Detail, so the flag must be part of each
    // probe there; otherwise a customer would count as used because a vendor has the same code.
    // The line tables are joined to their heads, where the flag is tested.
    QList<ArchiveUsage> out;
    if (customer) {
        out << use("应收单", "Ap_Vouch", "cDwCode", "cFlag = 'AR'")
            << useSql("应收单", "Ap_Vouchs",
                      "SELECT 1 FROM Ap_Vouchs s JOIN Ap_Vouch h ON h.cLink = s.cLink "
                      "WHERE s.cDwCode = ? AND h.cFlag = 'AR' LIMIT 1")
            << use("收款单", "Ap_CloseBill", "cDwCode", "cFlag = 'AR'")
            << useSql("收款单", "Ap_CloseBills",
                      "SELECT 1 FROM Ap_CloseBills s JOIN Ap_CloseBill h ON h.iID = s.iID "
                      "WHERE s.cCusVen = ? AND h.cFlag = 'AR' LIMIT 1")
            << use("销售发票", "SaleBillVouch", "cCusCode") << use("应收明细账", "Ap_Detail", "cDwCode", "cFlag = 'AR'")
            << use("应收票据", "Ap_Note", "cDwCode", "cFlag = 'AR'") << use("总账凭证", "GL_accvouch", "ccus_id")
            << use("客户档案", "Customer", "cCusHeadCode") << use("供应商档案", "Vendor", "cRelCustomer");
    } else {
        // The invoice tables are probed by two columns, because a vendor may stand in either of
        // them. The same caption serves both, so the refusal reads alike.
        out << use("应付单", "Ap_Vouch", "cDwCode", "cFlag = 'AP'")
            << useSql("应付单", "Ap_Vouchs",
                      "SELECT 1 FROM Ap_Vouchs s JOIN Ap_Vouch h ON h.cLink = s.cLink "
                      "WHERE s.cDwCode = ? AND h.cFlag = 'AP' LIMIT 1")
            << use("付款单", "Ap_CloseBill", "cDwCode", "cFlag = 'AP'")
            << useSql("付款单", "Ap_CloseBills",
                      "SELECT 1 FROM Ap_CloseBills s JOIN Ap_CloseBill h ON h.iID = s.iID "
                      "WHERE s.cCusVen = ? AND h.cFlag = 'AP' LIMIT 1")
            << use("采购发票", "PurBillVouch", "cVenCode") << use("采购发票", "PurBillVouch", "cUnitCode")
            << use("委外发票", "OM_PurBillVouch", "cVenCode") << use("委外发票", "OM_PurBillVouch", "cUnitCode")
            << use("应付明细账", "Ap_Detail", "cDwCode", "cFlag = 'AP'")
            << use("应付票据", "Ap_Note", "cDwCode", "cFlag = 'AP'") << use("总账凭证", "GL_accvouch", "csup_id")
            << use("供应商档案", "Vendor", "cVenHeadCode") << use("客户档案", "Customer", "cRelVendor");
    }
    return out;
}

// The order of the usages matters to the user: usedBy names the first one that matches. A new
// table that stores one of these codes needs a usage here, or remove will delete codes it still
// refers to.
QList<ArchiveDef> buildCatalog()
{
    QList<ArchiveDef> c;

    ArchiveDef district = define("DistrictClass", "DistrictClass.IDistrictClass", "地区分类", "DistrictClass", "cDCCode",
                                "分类编码", "cDCName", "分类名称");
    // Calling levels makes the archive graded: the store then checks new codes against the scheme
    // and maintains the grade and end columns.
    levels(district, "iDCGrade", "bDCEnd", "cAreaClass");
    district.usages << use("客户档案", "Customer", "cDCCode") << use("供应商档案", "Vendor", "cDCCode");
    c << district;

    ArchiveDef invClass = define("InventoryClass", "InvenClass.IInvenClass", "存货分类", "InventoryClass", "cInvCCode",
                                "分类编码", "cInvCName", "分类名称");
    levels(invClass, "iInvCGrade", "bInvCEnd", "cInvClass");
    invClass.usages << use("存货档案", "Inventory", "cInvCCode");
    c << invClass;

    ArchiveDef cusClass = define("CustomerClass", "CustomerClass.ICustomerClass", "客户分类", "CustomerClass",
                                "cCCCode", "分类编码", "cCCName", "分类名称");
    levels(cusClass, "iCCGrade", "bCCEnd", "cCustClass");
    cusClass.usages << use("客户档案", "Customer", "cCCCode");
    c << cusClass;

    ArchiveDef venClass = define("VendorClass", "VendorCls.IVenClass", "供应商分类", "VendorClass", "cVCCode",
                                "分类编码", "cVCName", "分类名称");
    levels(venClass, "iVCGrade", "bVCEnd", "cProvClass");
    venClass.usages << use("供应商档案", "Vendor", "cVCCode");
    c << venClass;

    // The currency's name is the code here and its symbol takes the place of the name. Other
    // tables refer to a currency by cexch_name, so that is the column to protect.
    ArchiveDef currency = define("foreigncurrency", "WbSet.clsWbSet", "外币设置", "foreigncurrency", "cexch_name",
                                "币名", "cexch_code", "币符");
    currency.codeMaxLength = 8;
    currency.hasRates = true;
    currency.fields << typed(FieldKind::Flag, "bcal", "折算方式：外币×汇率=本位币", true)
                    << typed(FieldKind::Integer, "idec", "汇率小数位", true)
                    << typed(FieldKind::Number, "nerror", "最大误差", true);
    // Applies to the field appended last, so it has to stay directly behind the list that ends
    // with "nerror".
    currency.fields.last().decimalsFrom = QStringLiteral("idec");
    currency.usages << use("应收应付单", "Ap_Vouch", "cexch_name") << use("应收应付单", "Ap_Vouchs", "cExch_Name")
                    << use("收付款单", "Ap_CloseBill", "cexch_name") << use("销售发票", "SaleBillVouch", "cexch_name")
                    << use("采购发票", "PurBillVouch", "cExch_Name") << use("委外发票", "OM_PurBillVouch", "cExch_Name")
                    << use("明细账", "Ap_Detail", "cExch_Name") << use("票据", "Ap_Note", "cexch_name")
                    << use("结算方式科目", "Ap_SStyleCode", "cExch_Name") << use("会计科目", "code", "cexch_name")
                    << use("总账凭证", "GL_accvouch", "cexch_name");
    c << currency;

    ArchiveDef department = define("Department", "Depart.IDepart", "部门档案", "Department", "cDepCode", "部门编码",
                                  "cDepName", "部门名称");
    levels(department, "iDepGrade", "bDepEnd", "cDepLevel");
    department.fields << text("cDepPerson", "负责人", true) << text("cDepProp", "部门属性", true)
                      << text("cDepPhone", "电话") << text("cDepAddress", "地址") << text("cDepMemo", "备注");
    department.usages << use("职员档案", "Person", "cDepCode") << use("客户档案", "Customer", "cCusDepart")
                      << use("供应商档案", "Vendor", "cVenDepart") << use("应收应付单", "Ap_Vouch", "cDeptCode")
                      << use("应收应付单", "Ap_Vouchs", "cDeptCode") << use("收付款单", "Ap_CloseBill", "cDeptCode")
                      << use("收付款单", "Ap_CloseBills", "cDepCode") << use("销售发票", "SaleBillVouch", "cDepCode")
                      << use("采购发票", "PurBillVouch", "cDepCode") << use("委外发票", "OM_PurBillVouch", "cDepCode")
                      << use("明细账", "Ap_Detail", "cDeptCode") << use("票据", "Ap_Note", "cDeptCode")
                      << use("总账凭证", "GL_accvouch", "cdept_id");
    c << department;

    ArchiveDef inventory = define("Inventory", "Inventory.IIventory", "存货档案", "Inventory", "cInvCode", "存货编码",
                                 "cInvName", "存货名称");
    inventory.fields << text("cInvStd", "规格型号", true) << ref("cInvCCode", "所属分类", "InventoryClass", true)
                     << text("cInvAddCode", "存货代码") << typed(FieldKind::Flag, "bsale", "销售", true)
                     << typed(FieldKind::Number, "iInvSCost", "参考成本") << typed(FieldKind::Number, "iInvSPrice", "参考售价")
                     << typed(FieldKind::Date, "dEDate", "停用日期");
    // Marks the numeric fields after the list is complete; a Number field appended below this loop
    // would not get its decimals setting.
    for (ArchiveField& f : inventory.fields)
        if (f.kind == FieldKind::Number) f.decimalsFrom = QStringLiteral("iStrsPriDecDgt");
    inventory.usages << use("销售发票", "SaleBillVouchs", "cInvCode") << use("采购发票", "PurBillVouchs", "cInvCode")
                     << use("委外发票", "OM_PurBillVouchs", "cInvCode") << use("明细账", "Ap_Detail", "cInvCode");
    c << inventory;

    ArchiveDef settle = define("SettleStyle", "SettleStyle.ISettleStyle", "结算方式", "SettleStyle", "cSSCode",
                              "结算方式编码", "cSSName", "结算方式名称");
    levels(settle, "iSSGrade", "bSSEnd", "cSettleLevel");
    settle.fields << typed(FieldKind::Flag, "bSSFlag", "票据管理", true);
    settle.usages << use("收付款单", "Ap_CloseBill", "cSSCode") << use("明细账", "Ap_Detail", "cSSCode")
                  << use("结算方式科目", "Ap_SStyleCode", "cSettleStyle") << use("总账凭证", "GL_accvouch", "csettle");
    c << settle;

    ArchiveDef pay = define("PayCondition", "PayCondition.IPayCon", "付款条件", "PayCondition", "cPayCode",
                           "付款条件编码", "cPayName", "付款条件名称");
    pay.fields << typed(FieldKind::Integer, "iPayCreDays", "信用天数", true);
    // Four pairs of days and rate share one pattern, so column and caption are filled in from i:
    // iPayFaDays1, iPayFaRate1 and so on. Only the first pair shows in the list.
    for (int i = 1; i <= 4; ++i) {
        ArchiveField days = typed(FieldKind::Integer, "", "", i == 1);
        days.column = QStringLiteral("iPayFaDays%1").arg(i);
        days.caption = QStringLiteral("优惠天数%1").arg(i);
        ArchiveField rate = typed(FieldKind::Number, "", "", i == 1);
        rate.column = QStringLiteral("iPayFaRate%1").arg(i);
        // Only "%1" is replaced; the later "%" has no digit behind it and stays as the percent
        // sign.
        rate.caption = QStringLiteral("优惠率%1(%)").arg(i);
        pay.fields << days << rate;
    }
    pay.usages << use("客户档案", "Customer", "cCusPayCond") << use("供应商档案", "Vendor", "cVenPayCond")
               << use("应收应付单", "Ap_Vouch", "cPayCode") << use("销售发票", "SaleBillVouch", "cPayCode")
               << use("采购发票", "PurBillVouch", "cPayCode") << use("委外发票", "OM_PurBillVouch", "cPayCode")
               << use("明细账", "Ap_Detail", "cPayCode");
    c << pay;

    ArchiveDef person = define("Person", "Person.IPerson", "职员档案", "Person", "cPersonCode", "职员编码",
                              "cPersonName", "职员名称");
    // The department is required and must be an end department, as checkReference demands for
    // graded archives.
    person.fields << ref("cDepCode", "所属部门", "Department", true, true) << text("cPersonProp", "职员属性", true);
    person.usages << use("客户档案", "Customer", "cCusPPerson") << use("供应商档案", "Vendor", "cVenPPerson")
                  << use("应收应付单", "Ap_Vouch", "cPerson") << use("应收应付单", "Ap_Vouchs", "cPerson")
                  << use("收付款单", "Ap_CloseBill", "cPerson") << use("收付款单", "Ap_CloseBills", "cPersonCode")
                  << use("销售发票", "SaleBillVouch", "cPersonCode") << use("采购发票", "PurBillVouch", "cPersonCode")
                  << use("委外发票", "OM_PurBillVouch", "cPersonCode") << use("明细账", "Ap_Detail", "cPerson")
                  << use("票据", "Ap_Note", "cPerson") << use("总账凭证", "GL_accvouch", "cperson_id");
    c << person;

    // The two partner archives have the same shape under different column names, so one loop sets
    // the serial column and the usages of both.
    for (const bool isCustomer : {true, false}) {
        ArchiveDef p = isCustomer ? define("Customer", "Customer.clsCustomer", "客户档案", "Customer", "cCusCode",
                                          "客户编码", "cCusName", "客户名称")
                                   : define("Vendor", "Vendor.IVendor", "供应商档案", "Vendor", "cVenCode",
                                          "供应商编码", "cVenName", "供应商名称");
        // Filled by add with the highest value plus one; it is not among the fields, so change
        // leaves it alone.
        p.serialColumn = QStringLiteral("iid");
        if (isCustomer) {
            p.fields << text("cCusAbbName", "客户简称", true, true) << ref("cCCCode", "所属分类", "CustomerClass", true)
                     << ref("cDCCode", "所属地区", "DistrictClass", true) << ref("cCusDepart", "分管部门", "Department")
                     << ref("cCusPPerson", "专管业务员", "Person") << ref("cCusPayCond", "付款条件", "PayCondition")
                     << text("cCusCreGrade", "信用等级") << typed(FieldKind::Money, "iCusCreLine", "信用额度", true)
                     << typed(FieldKind::Integer, "iCusCreDate", "信用期限") << text("cCusRegCode", "税号")
                     << text("cCusBank", "开户银行") << text("cCusAccount", "银行账号") << text("cCusAddress", "地址")
                     << text("cCusPerson", "联系人") << text("cCusPhone", "电话", true)
                     << typed(FieldKind::Date, "dCusDevDate", "发展日期") << typed(FieldKind::Date, "dEndDate", "停用日期");
        } else {
            p.fields << text("cVenAbbName", "供应商简称", true, true) << ref("cVCCode", "所属分类", "VendorClass", true)
                     << ref("cDCCode", "所属地区", "DistrictClass", true) << ref("cVenDepart", "分管部门", "Department")
                     << ref("cVenPPerson", "专营业务员", "Person") << ref("cVenPayCond", "付款条件", "PayCondition")
                     << text("iVenCreGrade", "信用等级") << typed(FieldKind::Money, "iVenCreLine", "信用额度", true)
                     << typed(FieldKind::Integer, "iVenCreDate", "信用期限") << text("cVenRegCode", "税号")
                     << text("cVenBank", "开户银行") << text("cVenAccount", "银行账号") << text("cVenAddress", "地址")
                     << text("cVenPerson", "联系人") << text("cVenPhone", "电话", true)
                     << typed(FieldKind::Date, "dVenDevDate", "发展日期") << typed(FieldKind::Date, "dEndDate", "停用日期");
        }
        p.usages = partnerUsages(isCustomer);
        c << p;
    }

    ArchiveDef userDef = define("userdef", "UserDef.IUserDef", "自定义项", "userdef", "cItem", "项目", "CitemName",
                               "项目名称");
    // A grouped archive identifies a row by group and code together, so the same code may occur
    // once in each group. Listing, finding and deleting need the group as well.
    userDef.groupColumn = QStringLiteral("cClass");
    userDef.groupCaption = u("类别");
    for (const char* g : {"单据头", "单据体", "存货", "客户", "供应商"}) userDef.groups << u(g);
    c << userDef;

    ArchiveDef account = define("code", "KmSet.clsKMSet", "会计科目", "code", "ccode", "科目编码", "ccode_name", "科目名称");
    levels(account, "igrade", "bend", "cGradeLevel");
    // A limit on top of the coding scheme; it also holds when no scheme is set.
    account.codeMaxLength = 15;
    ArchiveField direction = typed(FieldKind::Flag, "bproperty", "借方余额", true);
    // The value is written to both columns on every add and change, so the two agree for rows
    // saved here.
    direction.copyTo = QStringLiteral("bd_c");
    account.fields << choice("cclass", "科目类型", {"资产", "负债", "共同", "权益", "成本", "损益"}, true) << direction
                   << ref("cexch_name", "外币核算", "foreigncurrency", true)
                   << choice("cother", "受控系统", {"", "AR", "AP"}, true)
                   << choice("cbook_type", "账页格式", {"金额式", "外币金额式", "数量金额式", "数量外币式"})
                   << typed(FieldKind::Flag, "bcus", "客户往来") << typed(FieldKind::Flag, "bsup", "供应商往来")
                   << typed(FieldKind::Flag, "bdept", "部门核算") << typed(FieldKind::Flag, "bperson", "个人往来")
                   << typed(FieldKind::Flag, "bitem", "项目核算");
    account.usages << use("应收应付单", "Ap_Vouch", "cCode") << use("应收应付单", "Ap_Vouchs", "cCode")
                   << use("收付款单", "Ap_CloseBill", "cCode") << use("收付款单", "Ap_CloseBills", "cKm")
                   << use("销售发票", "SaleBillVouch", "cHeadCode") << use("采购发票", "PurBillVouch", "cHeadCode")
                   << use("采购发票", "PurBillVouchs", "cDebitHead") << use("采购发票", "PurBillVouchs", "cTaxHead")
                   << use("委外发票", "OM_PurBillVouch", "cHeadCode") << use("明细账", "Ap_Detail", "cCode")
                   << use("结算方式科目", "Ap_SStyleCode", "cCode") << use("票据", "Ap_Note", "cCode")
                   << use("票据处理", "Ap_Note_Sub", "cCode") << use("坏账设置", "Ar_BadPara", "cHzCode")
                   << use("坏账设置", "Ar_BadPara", "cDyCode") << use("总账凭证", "GL_accvouch", "ccode")
                   << use("科目余额", "GL_accsum", "ccode");
    c << account;

    return c;
}

// Gives the text an editor shows for a stored value. Null is "0" for a flag, so a flag has just
// two states, and empty for the other kinds.
QString display(const QVariant& v, FieldKind kind)
{
    if (v.isNull() || !v.isValid()) return kind == FieldKind::Flag ? QStringLiteral("0") : QString();
    switch (kind) {
    case FieldKind::Money:
        // Money is stored in whole units, as check writes it, and shown with two decimals.
        return Money::fromVariant(v).toString(2);
    case FieldKind::Flag:
        return v.toLongLong() != 0 ? QStringLiteral("1") : QStringLiteral("0");
    case FieldKind::Number:
        // Fifteen significant digits hide the binary remainder of a double: 0.1 stays "0.1", where
        // 17 digits would show 0.10000000000000001.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// Accepts "1", "true" in any case and "-1". Other text, empty included, counts as not set and is
// not refused.
bool flagFromText(const QString& t)
{
    const QString s = t.trimmed().toLower();
    return s == QLatin1String("1") || s == QLatin1String("true") || s == QLatin1String("-1");
}

}  // namespace

// The pointer leads into this definition's own list and is valid only as long as that list is left
// unchanged. Null for an unknown column.
const ArchiveField* ArchiveDef::field(const QString& column) const
{
    for (const ArchiveField& f : fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

// Built on the first call and then constant, so pointers and references into it hold for the rest
// of the run.
const QList<ArchiveDef>& ArchiveCatalog()
{
    static const QList<ArchiveDef> catalog = buildCatalog();
    return catalog;
}

// Takes either the archive's key or its component name, ignoring case. Null when neither matches,
// which callers must test.
const ArchiveDef* FindArchive(const QString& keyOrComponent)
{
    for (const ArchiveDef& s : ArchiveCatalog())
        if (s.key.compare(keyOrComponent, Qt::CaseInsensitive) == 0
            || s.component.compare(keyOrComponent, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The store

ArchiveStore::ArchiveStore(Db& db, const ArchiveDef& def) : m_db(db), m_def(def) {}

// Read from the settings on each call, so a changed scheme takes effect at once. A missing setting
// or one with a bad digit gives the empty scheme, under which codes have no hierarchy.
CodingScheme ArchiveStore::scheme() const
{
    if (m_def.scheme.isEmpty()) return CodingScheme();
    const QVariant v = m_db.scalar(
        QStringLiteral("SELECT cValue FROM AccInformation WHERE cSysID = 'AA' AND cName = ?"), {m_def.scheme});
    return CodingScheme::fromDigits(v.toString());
}

// Reads the code, name, group, level and field columns as display texts, ordered by code. Column
// and table names come from the definition and are put into the SQL directly; the group is entered
// data and is bound. It is ignored for archives without groups.
QList<ArchiveValues> ArchiveStore::list(const QString& group) const
{
    QStringList cols{m_def.codeColumn, m_def.nameColumn};
    if (!m_def.groupColumn.isEmpty()) cols << m_def.groupColumn;
    if (m_def.graded()) cols << m_def.gradeColumn << m_def.endColumn;
    for (const ArchiveField& f : m_def.fields) cols << f.column;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QStringLiteral(", ")), m_def.table);
    SqlParams params;
    if (!m_def.groupColumn.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 = ?").arg(m_def.groupColumn);
        params.push_back(group);
    }
    sql += QStringLiteral(" ORDER BY %1").arg(m_def.codeColumn);
    const RecordSet rs = m_db.query(sql, params);
    QList<ArchiveValues> out;
    for (int row = 0; row < rs.recordCount(); ++row) {
        ArchiveValues v;
        v.insert(m_def.codeColumn, rs.at(row, m_def.codeColumn).toString());
        v.insert(m_def.nameColumn, rs.at(row, m_def.nameColumn).toString());
        if (!m_def.groupColumn.isEmpty()) v.insert(m_def.groupColumn, rs.at(row, m_def.groupColumn).toString());
        if (m_def.graded()) {
            v.insert(m_def.gradeColumn, rs.at(row, m_def.gradeColumn).toString());
            v.insert(m_def.endColumn, display(rs.at(row, m_def.endColumn).value(), FieldKind::Flag));
        }
        for (const ArchiveField& f : m_def.fields) v.insert(f.column, display(rs.at(row, f.column).value(), f.kind));
        out << v;
    }
    return out;
}

// Searches the whole list, so the values have the same display form as there. The code must match
// exactly and is not trimmed here.
std::optional<ArchiveValues> ArchiveStore::find(const QString& code, const QString& group) const
{
    for (const ArchiveValues& v : list(group))
        if (v.value(m_def.codeColumn) == code) return v;
    return std::nullopt;
}

bool ArchiveStore::exists(const QString& code, const QString& group) const
{
    QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(m_def.table, m_def.codeColumn);
    SqlParams params{code};
    if (!m_def.groupColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(m_def.groupColumn);
        params.push_back(group);
    }
    // No row leaves the scalar invalid; a row gives 1. That difference is the answer.
    return m_db.scalar(sql + QStringLiteral(" LIMIT 1"), params).isValid();
}

bool ArchiveStore::hasChildren(const QString& code) const
{
    // Without a scheme every code stands on its own, whatever it starts with.
    if (!m_def.graded() || scheme().isEmpty()) return false;
    // Looks for a longer code that begins with this one, at whatever depth: for "100" both "10001"
    // and "1000101" match, while "100" itself fails the length test.
    return m_db
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE length(%2) > ? AND substr(%2, 1, ?) = ? LIMIT 1")
                    .arg(m_def.table, m_def.codeColumn),
                {int(code.size()), int(code.size()), code})
        .isValid();
}

// Runs the probes in catalogue order and returns the caption of the first hit, empty when the code
// is free.
QString ArchiveStore::usedBy(const QString& code) const
{
    for (const ArchiveUsage& use : m_def.usages) {
        // A probe on an absent table would fail with an error, so such a table counts as not using
        // the code.
        if (!m_db.tableExists(use.table)) continue;
        if (m_db.scalar(use.sql, {code}).isValid()) return use.what;
    }
    return QString();
}

// Does nothing for an empty code, so add can pass the parent without asking whether there is one.
void ArchiveStore::setLeaf(const QString& code, bool leaf)
{
    if (!m_def.graded() || code.isEmpty()) return;
    m_db.updateRows(m_def.table, {{m_def.endColumn, leaf}}, {{m_def.codeColumn, code}});
}

QString ArchiveStore::checkReference(const ArchiveField& f, const QString& code) const
{
    const ArchiveDef* target = FindArchive(f.reference);
    // A reference to an archive the catalogue does not know cannot be checked, so its value is
    // taken as it is.
    if (!target) return QString();
    // For a graded target the end flag is selected, so one query answers both whether the code
    // exists and whether it is an end code.
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                      .arg(target->graded() ? target->endColumn : target->codeColumn, target->table, target->codeColumn);
    const RecordSet rs = m_db.query(sql, {code});
    if (rs.isEmpty()) return QStringLiteral("%1[%2]不存在！").arg(f.caption, code);
    if (target->graded() && !rs.at(0, 0).toBool()) return QStringLiteral("%1[%2]不是末级！").arg(f.caption, code);
    return QString();
}

// Returns the refusal, or empty when the values are accepted. Cheap tests on the text come before
// those that query the database. The row may be partly filled when a refusal comes from the
// fields, so callers use it only after an empty result.
QString ArchiveStore::check(const ArchiveValues& values, bool adding, QMap<QString, QVariant>* out) const
{
    const QString code = values.value(m_def.codeColumn).trimmed();
    const QString name = values.value(m_def.nameColumn).trimmed();
    const QString group = values.value(m_def.groupColumn).trimmed();
    if (!m_def.groupColumn.isEmpty() && group.isEmpty())
        return QStringLiteral("%1不能为空！").arg(m_def.groupCaption);
    if (code.isEmpty()) return QStringLiteral("%1不能为空！").arg(m_def.codeCaption);
    if (name.isEmpty()) return QStringLiteral("%1不能为空！").arg(m_def.nameCaption);
    static const QRegularExpression blank(QStringLiteral("\\s"));
    // Refuses all white space inside the code, tabs included; the ends are already trimmed.
    if (code.contains(blank))
        return QStringLiteral("%1中不能含有空格！").arg(m_def.codeCaption);
    if (code.size() > m_def.codeMaxLength)
        return QStringLiteral("%1长度不能超过%2位！").arg(m_def.codeCaption).arg(m_def.codeMaxLength);
    // Texts within their columns, whichever program sent them.
    const QList<std::pair<QString, QString>> keyTexts{{m_def.groupColumn, m_def.groupCaption},
                                                      {m_def.codeColumn, m_def.codeCaption},
                                                      {m_def.nameColumn, m_def.nameCaption}};
    for (const auto& [column, caption] : keyTexts) {
        if (column.isEmpty()) continue;
        const QString refused =
            textRefusal(caption, values.value(column).trimmed(), ColumnByteLimit(m_def.table, column));
        if (!refused.isEmpty()) return refused;
    }
    // Runs for all fields before any is converted, so a text too long is reported ahead of a wrong
    // number or date.
    for (const ArchiveField& f : m_def.fields) {
        const QString refused =
            textRefusal(f.caption, values.value(f.column).trimmed(), ColumnByteLimit(m_def.table, f.column));
        if (!refused.isEmpty()) return refused;
    }

    if (adding) {
        if (exists(code, group)) return QStringLiteral("%1[%2]已存在！").arg(m_def.codeCaption, code);
        // Only a new code is tested against the scheme. Existing rows stay editable when the
        // scheme has been changed since.
        if (m_def.graded()) {
            const CodingScheme s = scheme();
            if (!s.isEmpty()) {
                // Grade 0 means that the length ends no grade: under "3-2-2" a code of 4
                // characters is refused.
                if (s.gradeOf(code) == 0)
                    return QStringLiteral("%1[%2]不符合编码规则[%3]！").arg(m_def.codeCaption, code, s.text());
                const QString parent = s.parentOf(code);
                if (!parent.isEmpty()) {
                    // Only the direct parent is asked for. It went through the same test when
                    // added here, so levels are created from the top down.
                    if (!exists(parent, group))
                        return QStringLiteral("上级编码[%1]不存在，请先增加上级！").arg(parent);
                    // A child would take the end flag from its parent, while records that already
                    // name the parent rely on it being an end code.
                    const QString user = usedBy(parent);
                    if (!user.isEmpty())
                        return QStringLiteral("上级编码[%1]已被%2使用，不能增加下级！").arg(parent, user);
                }
            }
        }
    } else if (!exists(code, group)) {
        return QStringLiteral("%1[%2]不存在！").arg(m_def.codeCaption, code);
    }

    out->insert(m_def.codeColumn, code);
    out->insert(m_def.nameColumn, name);
    if (!m_def.groupColumn.isEmpty()) out->insert(m_def.groupColumn, group);
    for (const ArchiveField& f : m_def.fields) {
        const QString t = values.value(f.column).trimmed();
        // An empty text is stored as null. A column missing from the values reads as empty too, so
        // change clears fields the caller leaves out. Flags go on to the switch, where empty
        // becomes 0.
        if (t.isEmpty() && f.kind != FieldKind::Flag) {
            if (f.required) return QStringLiteral("%1不能为空！").arg(f.caption);
            out->insert(f.column, QVariant());
            if (!f.copyTo.isEmpty()) out->insert(f.copyTo, QVariant());
            continue;
        }
        QVariant v;
        bool ok = true;
        switch (f.kind) {
        case FieldKind::Integer:
            // toInt reports decimals and values outside the range of int through ok, so both are
            // refused and not cut off.
            v = t.toInt(&ok);
            if (!ok) return QStringLiteral("%1必须是整数！").arg(f.caption);
            break;
        case FieldKind::Number: {
            // "1,234.5" as people write it, or a plain "1234.5"; "nan" and
            // "inf" read as numbers but are none.
            const auto n = readNumber(plainNumberText(t));
            if (!n) return QStringLiteral("%1必须是数字！").arg(f.caption);
            v = *n;
            break;
        }
        case FieldKind::Money: {
            // Amounts as people write them: "12,345.67".
            const auto m = Money::parse(t, QLocale(QLocale::Chinese, QLocale::China));
            if (!m) return QStringLiteral("%1必须是金额！").arg(f.caption);
            if (const QString refused = amountRefusal(f.caption, *m); !refused.isEmpty()) return refused;
            // The amount is stored as its whole number of units, the form that display converts
            // back.
            v = qlonglong(m->units());
            break;
        }
        case FieldKind::Flag:
            v = flagFromText(t) ? 1 : 0;
            break;
        case FieldKind::Date: {
            const QDate d = dateFromText(t);
            if (!d.isValid()) return QStringLiteral("%1不是有效的日期！").arg(f.caption);
            // Stored in the one form dateText gives, however the date was typed.
            v = dateText(d);
            break;
        }
        case FieldKind::Reference: {
            const QString refused = checkReference(f, t);
            if (!refused.isEmpty()) return refused;
            v = t;
            break;
        }
        case FieldKind::Choice:
            if (!f.choices.contains(t)) return QStringLiteral("%1[%2]不是可选的值！").arg(f.caption, t);
            v = t;
            break;
        case FieldKind::Text:
            v = t;
            break;
        }
        out->insert(f.column, v);
        // Keeps the second column equal to the first; the branch for empty values does the same
        // with null.
        if (!f.copyTo.isEmpty()) out->insert(f.copyTo, v);
    }
    return QString();
}

// Returns the refusal, or empty when the row was written.
QString ArchiveStore::add(const ArchiveValues& values)
{
    QMap<QString, QVariant> row;
    // Opened before the check, so that the tests for duplicates, parent and use belong to the same
    // transaction as the insert.
    Transaction t(m_db);
    const QString refused = check(values, true, &row);
    // Nothing was written; ending the scope plainly keeps an outer one whole.
    if (!refused.isEmpty()) return t.commit(), refused;
    const QString code = row.value(m_def.codeColumn).toString();
    ColumnValues cols;
    for (auto it = row.cbegin(); it != row.cend(); ++it) cols.emplace_back(it.key(), SqlValue(it.value()));
    QString parent;
    if (m_def.graded()) {
        const CodingScheme s = scheme();
        // Without a scheme the code is stored as grade 1 and has no parent to update.
        cols.emplace_back(m_def.gradeColumn, s.isEmpty() ? 1 : s.gradeOf(code));
        // Asked of the table and not assumed: rows with longer codes beginning with this one may
        // already be there, and then the new row is no end code.
        cols.emplace_back(m_def.endColumn, !hasChildren(code));
        parent = s.parentOf(code);
    }
    if (!m_def.serialColumn.isEmpty()) {
        // Highest serial plus one, or 1 in an empty table. It must stay inside the transaction
        // with the insert that uses it.
        const QVariant next = m_db.scalar(
            QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM %2").arg(m_def.serialColumn, m_def.table));
        cols.emplace_back(m_def.serialColumn, next.toLongLong());
    }
    m_db.insertRow(m_def.table, cols);
    // The parent now has a child and can no longer be chosen in references.
    setLeaf(parent, false);
    t.commit();
    return QString();
}

// Writes the name and all fields of an existing row. Grade, end flag and serial are not among the
// columns, so they keep their values.
QString ArchiveStore::change(const ArchiveValues& values)
{
    QMap<QString, QVariant> row;
    Transaction t(m_db);
    const QString refused = check(values, false, &row);
    if (!refused.isEmpty()) return t.commit(), refused;
    // take moves the key out of the row into the condition. Code and group thus select the row and
    // are never changed by the update.
    ColumnValues where{{m_def.codeColumn, row.take(m_def.codeColumn).toString()}};
    if (!m_def.groupColumn.isEmpty()) where.emplace_back(m_def.groupColumn, row.take(m_def.groupColumn).toString());
    ColumnValues cols;
    for (auto it = row.cbegin(); it != row.cend(); ++it) cols.emplace_back(it.key(), SqlValue(it.value()));
    m_db.updateRows(m_def.table, cols, where);
    t.commit();
    return QString();
}

// Deletes a row only if it exists, has no codes below it and is named by no usage, tested in that
// order. Returns the first refusal, or empty when deleted.
QString ArchiveStore::remove(const QString& codeIn, const QString& groupIn)
{
    const QString code = codeIn.trimmed();
    const QString group = groupIn.trimmed();
    Transaction t(m_db);
    QString refused;
    if (!exists(code, group)) refused = QStringLiteral("%1[%2]不存在！").arg(m_def.codeCaption, code);
    else if (hasChildren(code)) refused = QStringLiteral("%1[%2]有下级，不能删除！").arg(m_def.codeCaption, code);
    else if (const QString user = usedBy(code); !user.isEmpty())
        refused = QStringLiteral("%1[%2]已被%3使用，不能删除！").arg(m_def.codeCaption, code, user);
    if (!refused.isEmpty()) return t.commit(), refused;
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_def.table, m_def.codeColumn);
    SqlParams params{code};
    if (!m_def.groupColumn.isEmpty()) {
        sql += QStringLiteral(" AND %1 = ?").arg(m_def.groupColumn);
        params.push_back(group);
    }
    m_db.exec(sql, params);
    // A currency's rates go with it in the same transaction, or they would reappear under a new
    // currency of the same name.
    if (m_def.hasRates) m_db.exec(QStringLiteral("DELETE FROM exch WHERE cexch_name = ?"), {code});
    if (m_def.graded()) {
        const QString parent = scheme().parentOf(code);
        // Has to follow the delete: before it, hasChildren would still find the row itself. When
        // the last child is gone, the parent becomes an end code again.
        if (!parent.isEmpty() && !hasChildren(parent)) setLeaf(parent, true);
    }
    t.commit();
    return QString();
}

// Code and name pairs for a reference field, ordered by code. Empty when the column is unknown or
// its archive is not found.
QList<QPair<QString, QString>> ArchiveStore::referenceChoices(const QString& column) const
{
    QList<QPair<QString, QString>> out;
    const ArchiveField* f = m_def.field(column);
    const ArchiveDef* target = f ? FindArchive(f->reference) : nullptr;
    if (!target) return out;
    QString sql = QStringLiteral("SELECT %1, %2 FROM %3").arg(target->codeColumn, target->nameColumn, target->table);
    // Offers end codes only, the same rule by which checkReference accepts them.
    if (target->graded()) sql += QStringLiteral(" WHERE %1 = 1").arg(target->endColumn);
    sql += QStringLiteral(" ORDER BY %1").arg(target->codeColumn);
    const RecordSet rs = m_db.query(sql);
    for (int row = 0; row < rs.recordCount(); ++row) out.append({rs.at(row, 0).toString(), rs.at(row, 1).toString()});
    return out;
}

// Empty for an archive without rates. Type 1 holds a date in cdate, the other types a period
// number.
QList<ExchRate> ArchiveStore::rates(const QString& currency) const
{
    QList<ExchRate> out;
    if (!m_def.hasRates) return out;
    const RecordSet rs =
        m_db.query(QStringLiteral("SELECT iType, cdate, nflat FROM exch WHERE cexch_name = ?"), {currency});
    for (int row = 0; row < rs.recordCount(); ++row)
        out.append({rs.at(row, 0).toInt(), rs.at(row, 1).toString(), rs.at(row, 2).toDouble()});
    // Periods in their order, days by date.
    std::sort(out.begin(), out.end(), [](const ExchRate& a, const ExchRate& b) {
        // Period numbers are stored as text, and as text "10" would come before "2"; comparing
        // them as integers puts 2 first.
        if (a.type != b.type) return a.type < b.type;
        if (a.type == 1) return a.date < b.date;
        return a.date.toInt() < b.date.toInt();
    });
    return out;
}

// Replaces the currency's rates for the given kinds; other kinds stay as they are. A kind with no
// entry in the list ends up empty. Returns the refusal, or empty when saved.
QString ArchiveStore::saveRates(const QString& currency, const QList<int>& kinds, const QList<ExchRate>& list)
{
    if (!m_def.hasRates) return QString();
    if (!exists(currency, QString())) return QStringLiteral("%1[%2]不存在！").arg(m_def.codeCaption, currency);
    // The whole list is tested before the first delete, so a refused entry leaves the stored rates
    // untouched.
    for (const ExchRate& r : list) {
        // A rate of a kind not being replaced is refused: its old rows are not deleted, so it
        // would be added beside them.
        if (r.type < 1 || r.type > 3 || !kinds.contains(r.type)) return QStringLiteral("汇率类型[%1]无效！").arg(r.type);
        if (r.type == 1 && !dateFromText(r.date).isValid())
            return QStringLiteral("日期[%1]不是有效的日期！").arg(r.date);
        if (r.type != 1) {
            bool ok = false;
            const int period = r.date.toInt(&ok);
            if (!ok || period < 1 || period > 12) return QStringLiteral("会计期间[%1]无效！").arg(r.date);
        }
        // Must be tested on its own, since NaN compares false with everything and would pass the
        // test for negative rates.
        if (!std::isfinite(r.rate)) return QStringLiteral("汇率必须是数字！");
        if (r.rate < 0) return QStringLiteral("汇率不能为负数！");
    }
    Transaction t(m_db);
    for (int kind : kinds)
        m_db.exec(QStringLiteral("DELETE FROM exch WHERE cexch_name = ? AND iType = ?"), {currency, kind});
    for (const ExchRate& r : list) {
        // A rate left empty (zero) is no rate.
        if (r.rate == 0) continue;
        // Stores one spelling for each date and period, so "07" is written as "7".
        const QString date = r.type == 1 ? dateText(dateFromText(r.date)) : QString::number(r.date.toInt());
        m_db.insertRow(QStringLiteral("exch"), {{QStringLiteral("cexch_name"), currency},
                                                {QStringLiteral("iType"), r.type},
                                                {QStringLiteral("cdate"), date},
                                                {QStringLiteral("nflat"), r.rate}});
    }
    t.commit();
    return QString();
}

}  // namespace arap
