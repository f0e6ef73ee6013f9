#include "transfers/YscysTransfer.h"

#include <algorithm>

namespace arap {

namespace {

QString text(const RecordSet& rs, int r, const char* column) { return rs.at(r, QLatin1String(column)).toString(); }

QString isoDay(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The bounds of a code range; an empty end is no bound.
void addRange(ReferFilter& c, const QString& column, const QString& from, const QString& to)
{
    if (!from.trimmed().isEmpty()) c.andAtLeast(column, from.trimmed());
    if (!to.trimmed().isEmpty()) c.andAtMost(column, to.trimmed());
}

void addTail(ReferFilter& c, const YscysFilter& f)
{
    if (!f.orderNo.trimmed().isEmpty()) c.andEqual(QStringLiteral("cOrderNo"), f.orderNo.trimmed());
    if (!f.contract.trimmed().isEmpty()) c.andEqual(QStringLiteral("cContractID"), f.contract.trimmed());
}

// A number column's value; none for an empty cell.
std::optional<Money> numberOf(const YscysRow& r, YscysList list, int column)
{
    if (column == YscysGrid::amountColumn(list)) return r.amount;
    if (column == YscysGrid::balanceColumn(list)) return r.balance;
    return r.whole;
}

}  // namespace

void YscysGrid::load(const RecordSet& rs, YscysList l, int lvl)
{
    list = l;
    level = lvl;
    rows.clear();
    rows.reserve(size_t(rs.recordCount()));
    const bool byLine = level == 3;
    for (int r = 0; r < rs.recordCount(); ++r) {
        YscysRow row;
        row.typeCode = text(rs, r, "cVouchType");
        row.typeName = text(rs, r, "cTypeName");
        row.vouchId = text(rs, r, "cVouchID");
        row.date = rs.at(r, QStringLiteral("dVouchDate")).toDate();
        row.orderNo = text(rs, r, "cOrderNo");
        row.contractId = text(rs, r, "cContractID");
        row.contractName = text(rs, r, "cContractName");
        row.whole = rs.at(r, QStringLiteral("iAmount_f")).toMoney();
        row.balance = rs.at(r, QStringLiteral("iRAmount_f")).toMoney();
        if (list == YscysList::Advances) {
            row.key = text(rs, r, "ID");
            row.settleStyle = text(rs, r, "cSSName");
        } else {
            row.expire = rs.at(r, QStringLiteral("dExpireDate")).toDate();
            if (byLine) {
                row.key = row.typeCode == QLatin1String("60") ? text(rs, r, "BalancesGUID") : text(rs, r, "ID");
                row.product = text(rs, r, "cInvName");
            }
        }
        rows.push_back(std::move(row));
    }
}

Money YscysGrid::balanceTotal() const
{
    Money t;
    for (const YscysRow& r : rows) t += r.balance;
    return t;
}

bool YscysGrid::isNumberColumn(YscysList list, int column)
{
    return list == YscysList::Advances ? column >= 6 && column <= 8 : column >= 10 && column <= 12;
}

QString YscysGrid::cell(int row, int column) const
{
    if (row < 0 || row >= int(rows.size())) return QString();
    const YscysRow& r = rows[size_t(row)];
    if (list == YscysList::Advances) {
        switch (column) {
        case 0: return r.vouchId;
        case 1: return isoDay(r.date);
        case 2: return r.settleStyle;
        case 3: return r.orderNo;
        case 4: return r.contractId;
        case 5: return r.contractName;
        case 6: return r.whole.toGroupedString(2);
        case 7: return r.balance.toGroupedString(2);
        case 8: return AmountCellText(r.amount);
        case 9: return r.key;
        default: return QString();
        }
    }
    switch (column) {
    case 1: return r.key;
    case 2: return r.typeName;
    case 3: return r.vouchId;
    case 4: return isoDay(r.date);
    case 5: return isoDay(r.expire);
    case 6: return r.product;
    case 7: return r.orderNo;
    case 8: return r.contractId;
    case 9: return r.contractName;
    case 10: return r.whole.toGroupedString(2);
    case 11: return r.balance.toGroupedString(2);
    case 12: return AmountCellText(r.amount);
    default: return QString();
    }
}

void SortYscysRows(YscysGrid& grid, int column, bool ascending)
{
    if (grid.rows.size() < 2 || column < 0 || column >= grid.columnCount()) return;
    const YscysList list = grid.list;
    if (YscysGrid::isNumberColumn(list, column)) {
        // Empty cells first, then by number; a stable sort keeps ties (and
        // the empty cells) in the order they were shown.
        std::stable_sort(grid.rows.begin(), grid.rows.end(), [&](const YscysRow& a, const YscysRow& b) {
            const std::optional<Money> x = numberOf(a, list, column);
            const std::optional<Money> y = numberOf(b, list, column);
            if (!x || !y) return !x && y;
            return ascending ? *x < *y : *y < *x;
        });
        return;
    }
    std::vector<std::pair<QString, size_t>> keys;
    keys.reserve(grid.rows.size());
    for (size_t i = 0; i < grid.rows.size(); ++i) keys.emplace_back(grid.cell(int(i), column), i);
    std::stable_sort(keys.begin(), keys.end(), [ascending](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<YscysRow> sorted;
    sorted.reserve(grid.rows.size());
    for (const auto& k : keys) sorted.push_back(std::move(grid.rows[k.second]));
    grid.rows = std::move(sorted);
}

QString YscysAdvanceType(Side side, bool normal)
{
    const bool receipt = (side == Side::AR) == normal;
    return receipt ? QStringLiteral("48") : QStringLiteral("49");
}

ReferFilter YscysAdvanceCondition(const YscysFilter& f)
{
    ReferFilter c = ReferFilter::equal(QStringLiteral("cVouchType"), YscysAdvanceType(f.side, f.normal));
    c.andAtMost(QStringLiteral("dVouchDate"), isoDay(f.date));
    c.andEqual(QStringLiteral("cDwCode"), f.partner);
    addRange(c, QStringLiteral("cDeptCode"), f.deptFrom, f.deptTo);
    addRange(c, QStringLiteral("cPerson"), f.personFrom, f.personTo);
    c.andEqual(QStringLiteral("cExch_Name"), f.currency.trimmed());
    addTail(c, f);
    return c;
}

ReferFilter YscysDocumentCondition(const YscysFilter& f)
{
    ReferFilter c;
    c.andAtMost(QStringLiteral("dVouchDate"), isoDay(f.date));
    c.andEqual(QStringLiteral("cDwCode"), f.partner);
    addRange(c, QStringLiteral("cDeptCode"), f.deptFrom, f.deptTo);
    addRange(c, QStringLiteral("cPerson"), f.personFrom, f.personTo);
    c.andEqual(QStringLiteral("cExch_Name"), f.currency.trimmed());
    c.andEqual(QStringLiteral("cSign"), f.normal ? QStringLiteral("Z") : QStringLiteral("F"));
    addTail(c, f);
    return c;
}

}  // namespace arap
