/*
 * Keeps the fixed table of ledger kinds and turns a user's choice of kind into the table and
 * column names that a ledger request carries. ApplyLedgerKind drives it: LedgerKindOf finds the
 * entry, then each chosen dimension is resolved twice, by DimensionMasterOf to its code table and
 * by DimensionColumn to its column in the ledger data. The item dimension has no fixed code table,
 * so ItemMaster looks it up in the account set and ApplyLedgerKind takes it from the choice. No
 * state is shared; the table is built anew on each call.
 */
#include "ledgers/LedgerKinds.h"

#include "platform/db/Db.h"
#include "platform/suite/ItemClass.h"

namespace arap {

// An entry's position must equal its icx, because LedgerKindOf indexes the list by that number.
// Add new kinds at the end; inserting one in the middle shifts all later kinds.
QList<LedgerKind> LedgerKinds(Side side)
{
    const bool ap = side == Side::AP;
    using D = LedgerDimension;
    // The arguments are positional, and first and query share a type, so swapping them by mistake
    // still compiles.
    auto kind = [](int icx, const QString& balance, const QString& detail, D first, D query, bool hasObject,
                   QList<D> seconds, bool swaps, AccountCondition c) {
        LedgerKind k;
        k.icx = icx;
        k.balanceName = balance;
        k.detailName = detail;
        k.first = first;
        k.query = query;
        k.hasObject = hasObject;
        k.seconds = std::move(seconds);
        k.statisticSwaps = swaps;
        k.condition = c;
        return k;
    };
    const AccountCondition none = AccountCondition::None;
    // Kinds 6 and 7 offer two second levels, so secondChoice 0 means Account and 1 means Partner;
    // the other kinds accept only 0. Kinds 2 and 8 have Partner on both levels, so both resolve to
    // the same table and column.
    return {
        kind(0, QStringLiteral("科目余额表"), QStringLiteral("科目明细账"), D::Account, D::Account, false, {D::Partner},
             false, none),
        kind(1, ap ? QStringLiteral("供应商余额表") : QStringLiteral("客户余额表"),
             ap ? QStringLiteral("供应商明细账") : QStringLiteral("客户明细账"), D::Partner, D::Partner, true,
             {D::Account}, false, none),
        kind(2, QStringLiteral("三栏余额表"), QStringLiteral("三栏明细账"), D::Partner, D::Partner, true, {D::Partner},
             false, none),
        kind(3, QStringLiteral("部门余额表"), QStringLiteral("部门明细账"), D::Partner, D::Department, true,
             {D::Department}, true, AccountCondition::DepartmentAccounts),
        kind(4, QStringLiteral("项目余额表"), QStringLiteral("项目明细账"), D::Partner, D::Partner, true, {D::Item}, true,
             AccountCondition::ItemAccounts),
        kind(5, QStringLiteral("业务员余额表"), QStringLiteral("业务员明细账"), D::Person, D::Person, true, {D::Partner},
             false, none),
        kind(6, ap ? QStringLiteral("供应商分类余额表") : QStringLiteral("客户分类余额表"),
             ap ? QStringLiteral("供应商分类明细账") : QStringLiteral("客户分类明细账"), D::PartnerClass,
             D::PartnerClass, true, {D::Account, D::Partner}, false, none),
        kind(7, QStringLiteral("地区分类余额表"), QStringLiteral("地区分类明细账"), D::DistrictClass, D::DistrictClass,
             true, {D::Account, D::Partner}, false, none),
        kind(8, QString(), QStringLiteral("多栏明细账"), D::Partner, D::Partner, true, {D::Partner}, false, none),
    };
}

// An icx outside the table gives nullopt, which ApplyLedgerKind turns into false.
std::optional<LedgerKind> LedgerKindOf(Side side, int icx)
{
    const QList<LedgerKind> kinds = LedgerKinds(side);
    if (icx < 0 || icx >= kinds.size()) return std::nullopt;
    return kinds.at(icx);
}

// The simple model renames the partner, department, person and item columns; account and the two
// class columns are the same in both models. Side matters only for the partner in the simple
// model.
QString DimensionColumn(LedgerDimension d, Side side, bool simpleModel)
{
    switch (d) {
    case LedgerDimension::Account: return QStringLiteral("cCode");
    case LedgerDimension::Partner:
        if (!simpleModel) return QStringLiteral("cDwCode");
        return side == Side::AP ? QStringLiteral("csup_id") : QStringLiteral("ccus_id");
    case LedgerDimension::Department: return simpleModel ? QStringLiteral("cdept_id") : QStringLiteral("cDeptCode");
    case LedgerDimension::Person: return simpleModel ? QStringLiteral("cName") : QStringLiteral("cPerson");
    case LedgerDimension::Item: return simpleModel ? QStringLiteral("citem_id") : QStringLiteral("cItemCode");
    case LedgerDimension::PartnerClass: return QStringLiteral("cDwCCode");
    case LedgerDimension::DistrictClass: return QStringLiteral("cDwDCode");
    }
    return QString();
}

DimensionMaster DimensionMasterOf(LedgerDimension d, Side side)
{
    const bool ap = side == Side::AP;
    switch (d) {
    case LedgerDimension::Account: return {QStringLiteral("Code"), QStringLiteral("cCode"), QStringLiteral("ccode_name")};
    case LedgerDimension::Partner:
        return ap ? DimensionMaster{QStringLiteral("vendor"), QStringLiteral("cVenCode"), QStringLiteral("cVenAbbName")}
                  : DimensionMaster{QStringLiteral("Customer"), QStringLiteral("cCusCode"), QStringLiteral("cCusAbbName")};
    case LedgerDimension::Department:
        return {QStringLiteral("Department"), QStringLiteral("cDepCode"), QStringLiteral("cDepName")};
    case LedgerDimension::Person:
        return {QStringLiteral("Person"), QStringLiteral("cPersonCode"), QStringLiteral("cPersonName")};
    case LedgerDimension::PartnerClass:
        return ap ? DimensionMaster{QStringLiteral("VendorClass"), QStringLiteral("cVCCode"), QStringLiteral("cVCName")}
                  : DimensionMaster{QStringLiteral("CustomerClass"), QStringLiteral("cCCCode"), QStringLiteral("cCCName")};
    case LedgerDimension::DistrictClass:
        return {QStringLiteral("DistrictClass"), QStringLiteral("cDCCode"), QStringLiteral("cDCName")};
    // Items fall through to the empty master below, so callers must get theirs from ItemMaster
    // instead.
    case LedgerDimension::Item: break;
    }
    return {};
}

std::optional<DimensionMaster> ItemMaster(Db& account, const QString& itemClass)
{
    const QString c = itemClass.trimmed();
    // The class becomes part of a table name, which cannot be bound as a value, so its form is
    // checked before anything is built from it.
    if (!isValidItemClass(c)) return std::nullopt;
    // The class "ch", in either letter case, maps to the inventory table and needs no fitem row.
    if (c.compare(QLatin1String("ch"), Qt::CaseInsensitive) == 0)
        return DimensionMaster{QStringLiteral("inventory"), QStringLiteral("cInvCode"), QStringLiteral("cInvName")};
    // Only a class of the account set whose table exists names a table.
    if (account.scalar(QStringLiteral("SELECT COUNT(*) FROM fitem WHERE citem_class = ?"), {c}).toInt() == 0)
        return std::nullopt;
    const QString table = itemTableName(c);
    if (!account.tableExists(table)) return std::nullopt;
    return DimensionMaster{table, QStringLiteral("citemcode"), QStringLiteral("citemname")};
}

// All checks come before the first write, so a false result leaves the request as it was.
bool ApplyLedgerKind(LedgerRequest& request, Side side, bool simpleModel, const LedgerKindChoice& choice)
{
    const std::optional<LedgerKind> kind = LedgerKindOf(side, choice.icx);
    // The kind is tested first because the later terms dereference it.
    if (!kind || choice.secondChoice < 0 || choice.secondChoice >= kind->seconds.size()) return false;
    LedgerDimension first = kind->first;
    LedgerDimension second = kind->seconds.at(choice.secondChoice);
    // For kind 4 with statistic set, the levels turn from Partner, Item into Item, Partner.
    if (kind->statisticSwaps && choice.statistic) std::swap(first, second);
    auto master = [&](LedgerDimension d) -> std::optional<DimensionMaster> {
        // An empty choice.item makes the whole call return false, but only when one of the levels
        // is Item.
        if (d == LedgerDimension::Item) return choice.item;
        return DimensionMasterOf(d, side);
    };
    const std::optional<DimensionMaster> fl = master(first);
    const std::optional<DimensionMaster> mx = master(second);
    if (!fl || !mx) return false;
    // The narrowing loses nothing, since icx is known to be 0 to 8 here.
    request.icx = std::uint8_t(choice.icx);
    request.FLTable = fl->table;
    request.FLCode = fl->code;
    request.FLName = fl->name;
    request.MXTable = mx->table;
    request.MXCode = mx->code;
    request.MXName = mx->name;
    request.StrFLXM = DimensionColumn(first, side, simpleModel);
    request.StrMXXM = DimensionColumn(second, side, simpleModel);
    // The query column follows the kind and not the swapped levels: kind 3 stays on the department
    // whether or not statistic is set.
    request.StrCXXM = DimensionColumn(kind->query, side, simpleModel);
    request.strcode = kind->condition;
    // Only kind 0 has no object, so it drops any StrYyy left in the request; the other kinds keep
    // the caller's value.
    if (!kind->hasObject) request.StrYyy.clear();
    return true;
}

}  // namespace arap
