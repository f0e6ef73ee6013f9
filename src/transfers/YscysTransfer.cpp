/*
 * Sets a partner's advances against the same partner's open documents, by hand or in a run over
 * many partners. By hand, the conditions list both sides, YscysGrid::load fills the grids,
 * CheckYscysAmounts accepts the entered amounts and YscysRequest turns them into a request. In the
 * run, YscysPartnerBalances finds the partners, and AutoYscys locks each one it can use, lists its
 * rows, spreads one amount over both sides and posts it. Both ways put advances into CJSDList and
 * documents into CDJlist1, with the amounts negated when the direction is not normal.
 */
#include "transfers/YscysTransfer.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Guards.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "platform/suite/SysInfo.h"
#include "posting/PostingQueries.h"
#include "transfers/OpenVouchQuery.h"
#include "vouchers/VoucherKinds.h"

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

// Used for the listed rows and for the ledger sums alike, so that a balance is narrowed by the
// same order and contract as the list. A column added here must also be known to ledgerColumn.
void addTail(ReferFilter& c, const YscysFilter& f)
{
    if (!f.orderNo.trimmed().isEmpty()) c.andEqual(QStringLiteral("cOrderNo"), f.orderNo.trimmed());
    if (!f.contract.trimmed().isEmpty()) c.andEqual(QStringLiteral("cContractID"), f.contract.trimmed());
}

// A number column's value; none for an empty cell.
std::optional<Money> numberOf(const YscysRow& r, YscysList list, int column)
{
    // Only the entered amount can be absent. A column that is neither amount nor balance falls
    // through to whole, so callers must ask isNumberColumn first.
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
        // An advance has its ID as key at every level. A document row gets a key and a product
        // only at level 3, and for type 60 the key is a BalancesGUID, not an ID; YscysRequest
        // tells them apart by the same two tests.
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

// These ranges must follow the column order in cell, where 6 to 8 and 10 to 12 are whole, balance
// and amount. A number column left out would be sorted as text, where 1,000.00 comes before
// 200.00.
bool YscysGrid::isNumberColumn(YscysList list, int column)
{
    return list == YscysList::Advances ? column >= 6 && column <= 8 : column >= 10 && column <= 12;
}

// Also supplies the keys for the text sort, so a change of wording or date format here changes the
// sort order. Rows and columns out of range give an empty string.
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
            // Two empty cells count as equal and must return false here, because std::stable_sort
            // needs a strict order. The direction is not looked at, so empty cells lead in
            // descending order too.
            if (!x || !y) return !x && y;
            return ascending ? *x < *y : *y < *x;
        });
        return;
    }
    // Each cell text is built once rather than at every comparison. The order is by character, so
    // V10 comes before V9, and dates fall in time order because they are written year first.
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
    // The normal direction gives 48 on AR and 49 on AP; the other direction swaps them.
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

// Uses the same condition as the advance list and stops at the first row whose bPrePay is not set.
// Only that column is fetched, hence the read of column 0. With no rows the answer is false.
bool YscysOpenNonAdvanceReceipts(const Session& s, const YscysFilter& f)
{
    const RecordSet rs = GetOpenVouchSql(s, YscysAdvanceCondition(f), QString(), 0).open(s, QStringLiteral("bPrePay"));
    for (int r = 0; r < rs.recordCount(); ++r)
        if (!rs.at(r, 0).toBool()) return true;
    return false;
}

QString YscysCode(Side side) { return side == Side::AP ? QStringLiteral("9L") : QStringLiteral("9K"); }

namespace {

bool hasAmount(const YscysRow& r) { return r.amount && !r.amount->isZero(); }

// The detail ledger's column of a condition's name.
QString ledgerColumn(const QString& name)
{
    // Names are matched without regard to case, but the spelling from this list goes into the SQL.
    // Any other name gives an empty string, so a new filter column has to be added here.
    static const QStringList known{QStringLiteral("dVouchDate"), QStringLiteral("cDwCode"),  QStringLiteral("cDeptCode"),
                                   QStringLiteral("cPerson"),    QStringLiteral("cExch_Name"), QStringLiteral("cSign"),
                                   QStringLiteral("cOrderNo"),   QStringLiteral("cContractID")};
    for (const QString& k : known)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return QStringLiteral("d.") + k;
    return QString();
}

// The conditions of a tab over the detail ledger (no partner, no type).
ReferFilter ledgerCondition(const YscysFilter& f)
{
    ReferFilter c;
    // Without a valid date the ledger sum has no upper date bound, whereas the list conditions add
    // theirs in any case.
    if (f.date.isValid()) c.andAtMost(QStringLiteral("dVouchDate"), isoDay(f.date));
    addRange(c, QStringLiteral("cDeptCode"), f.deptFrom, f.deptTo);
    addRange(c, QStringLiteral("cPerson"), f.personFrom, f.personTo);
    c.andEqual(QStringLiteral("cExch_Name"), f.currency.trimmed());
    addTail(c, f);
    return c;
}

QString ledgerSql(const Session& s, const ReferFilter& f, SqlParams& params)
{
    // The statement uses positional placeholders, so the caller must append this text at the point
    // that matches what params already holds.
    const QString sql = ReferFilterSql(f, ledgerColumn, s.db->dialect(), params, QStringLiteral("YscysTransfer"));
    return sql.isEmpty() ? sql : QStringLiteral(" AND ") + sql;
}

// The documents' filter of the run: the advances' side, direction and date.
YscysFilter documentsOf(const YscysAutoConditions& c, const QString& partner)
{
    // Currency, department, person, order and contract stay those of c.docs. The entries take
    // their currency from c.pre, so both filters need the same one.
    YscysFilter f = c.docs;
    f.side = c.pre.side;
    f.normal = c.pre.normal;
    f.date = c.pre.date;
    f.partner = partner;
    return f;
}

std::shared_ptr<clsDJ> entry(const Session& s, const QString& partner, const QString& currency, double rate, bool normal,
                             Money amount)
{
    auto d = std::make_shared<clsDJ>(s);
    d->cDwCode = partner;
    d->cExch_Name = currency;
    d->iAmount_f = normal ? amount : -amount;
    d->iAmount = CalcNatMoney(s, d->iAmount_f, currency, rate);
    return d;
}

QString reportAmount(Money m) { return ReportAmountText(m); }

// A name found in the rows costs no query, so it is tried first. Next comes the archive service
// and, without one, the partner table of the session's side. For a partner locked by someone else
// no rows have been read, so AutoYscys passes an empty set.
QString partnerName(const Session& s, const QString& code, const RecordSet& rows)
{
    if (rows.recordCount() > 0) {
        const QString name = rows.at(0, QStringLiteral("cDwName")).toString();
        if (!name.isEmpty()) return name;
    }
    if (s.pub) return s.pub->CodeName(PubSvc::Archive::Unit, code, PubSvc::kCodeToShortName);
    const QString sql = s.isAp() ? QStringLiteral("SELECT cVenAbbName FROM Vendor WHERE cVenCode = ?")
                                 : QStringLiteral("SELECT cCusAbbName FROM Customer WHERE cCusCode = ?");
    return s.db->scalar(sql, {code}).toString();
}

// Spends the amount over the rows in their order, each giving the lesser
// of what is left and its open amount; what was spent.
Money spend(const Session& s, const YscysAutoConditions& c, const QString& partner, const RecordSet& rows, Money amount,
            bool documents, int level, clsDJList& list)
{
    Money rest = amount;
    for (int r = 0; r < rows.recordCount() && !rest.isZero(); ++r) {
        // Spending 100 over open amounts of 60 and 70 takes 60 and 40. A negative row is taken
        // whole and raises the rest: open amounts of -20 and 150 give -20 and 120. AutoYscys caps
        // the amount at openSum, so the rest reaches zero within the rows.
        const Money open = rows.at(r, QStringLiteral("iRAmount_f")).toMoney();
        const Money take = open < rest ? open : rest;
        rest -= take;
        auto d = entry(s, partner, c.pre.currency.trimmed(), c.rate, c.pre.normal, take);
        d->cVouchID = text(rows, r, "cVouchID");
        d->cVouchType = text(rows, r, "cVouchType");
        // An advance is told apart by its ID. A document entry gets an ID, and a GUID or product
        // code, only at level 3, where rows stand for single lines; at other levels it carries
        // type and number alone.
        if (!documents) {
            d->iInvID = rows.at(r, QStringLiteral("ID")).toInt64();
        } else if (level == 3) {
            d->iInvID = rows.at(r, QStringLiteral("ID")).toInt64();
            if (d->cVouchType == QLatin1String("60")) {
                const QString guid = text(rows, r, "BalancesGUID");
                if (!guid.isEmpty()) d->GUID = guid;
            } else {
                d->cInvCode = text(rows, r, "cInvCode");
            }
        }
        list.Add(d);
    }
    return amount - rest;
}

Money openSum(const RecordSet& rows)
{
    Money sum;
    for (int r = 0; r < rows.recordCount(); ++r) sum += rows.at(r, QStringLiteral("iRAmount_f")).toMoney();
    return sum;
}

}  // namespace

// The checks go from single rows to totals to dates, and the first refusal wins. YscysRequest
// repeats none of them, so it must follow an accepted answer for the same grids.
TransferAnswer CheckYscysAmounts(Side side, const YscysGrid& pre, const YscysGrid& docs, const QDate& date)
{
    const bool ap = side == Side::AP;
    const QString preWord = ap ? QStringLiteral("预付") : QStringLiteral("预收");
    const QString docWord = ap ? QStringLiteral("应付") : QStringLiteral("应收");
    Money a;
    for (const YscysRow& r : pre.rows) {
        if (!hasAmount(r)) continue;
        if (r.balance < *r.amount) return TransferAnswer::refuse(preWord + QStringLiteral("转账金额大于余额"));
        a += *r.amount;
    }
    if (a.isZero()) return TransferAnswer::refuse(QStringLiteral("请您选择输入") + preWord + QStringLiteral("转账金额"));
    Money d;
    for (const YscysRow& r : docs.rows) {
        if (!hasAmount(r)) continue;
        // A negative line carries what its document's positive lines give up.
        if (r.balance > Money() && r.balance < *r.amount)
            return TransferAnswer::refuse(docWord + QStringLiteral("转账金额大于余额"));
        d += *r.amount;
    }
    if (d.isZero()) return TransferAnswer::refuse(QStringLiteral("请您选择输入") + docWord + QStringLiteral("转账金额"));
    // The foreign totals must match exactly: 100.00 of advances against documents of 60.00 and
    // 40.00 passes, against 60.00 and 39.99 it is refused.
    if (a != d) return TransferAnswer::refuse(preWord + QStringLiteral("转账金额不等于") + docWord + QStringLiteral("转账金额"));
    // Only rows with an amount above zero are held to the date, and a document dated on the
    // transfer date itself is accepted.
    for (const auto& [grid, word] : {std::pair{&pre, preWord}, std::pair{&docs, docWord}}) {
        for (const YscysRow& r : grid->rows)
            if (r.amount && *r.amount > Money() && r.date > date)
                return TransferAnswer::refuse(word + QStringLiteral("款日期应小于等于转账日期"));
    }
    return TransferAnswer{};
}

clsZZ YscysRequest(const Session& s, const YscysHead& h, const YscysGrid& pre, const YscysGrid& docs)
{
    clsZZ z;
    z.cExch_Name = h.currency;
    z.iExchRate = h.rate;
    z.dDate = h.date;
    // The type is derived, not read from the rows, so h.side and h.normal must be those the
    // advances were listed with.
    const QString advance = YscysAdvanceType(h.side, h.normal);
    for (const YscysRow& r : pre.rows) {
        if (!hasAmount(r)) continue;
        auto d = entry(s, h.partner, h.currency, h.rate, h.normal, *r.amount);
        d->cVouchType = advance;
        d->cVouchID = r.vouchId;
        d->iInvID = r.key.toLongLong();
        z.CJSDList->Add(d);
    }
    for (const YscysRow& r : docs.rows) {
        if (!hasAmount(r)) continue;
        auto d = entry(s, h.partner, h.currency, h.rate, h.normal, *r.amount);
        d->cVouchType = r.typeCode;
        d->cVouchID = r.vouchId;
        if (docs.level == 3) {
            if (r.typeCode == QLatin1String("60")) {
                if (!r.key.isEmpty()) d->GUID = r.key;
            } else if (!r.product.trimmed().isEmpty()) {
                d->cInvCode = ProductOfLine(s, h.side, r.typeCode, r.key, r.product);
                d->iInvID = r.key.toLongLong();
            }
        }
        z.CDJlist1->Add(d);
    }
    const auto signedTotal = [&](const YscysGrid& g) { return h.normal ? g.amountTotal() : -g.amountTotal(); };
    // The two lists are evened out separately because they split the total differently: at rate
    // 0.333, rounded to two decimals, one advance of 3.00 gives 1.00 while three documents of 1.00
    // give 0.99.
    PlaceLocalRest(s, *z.CJSDList, signedTotal(pre), h.currency, h.rate);
    PlaceLocalRest(s, *z.CDJlist1, signedTotal(docs), h.currency, h.rate);
    return z;
}

RecordSet YscysPartnerBalances(const Session& s, const YscysAutoConditions& c)
{
    const bool ap = s.isAp();
    const QString type = YscysAdvanceType(s.side, c.pre.normal);
    // Both branches come to the same: type 48 counts credit minus debit, type 49 the reverse, so
    // an open advance comes out positive. On a 48, credit 100 and debit 30 leave 70.
    const bool credit = ap ? type != QLatin1String("49") : type == QLatin1String("48");
    const QString balance = credit ? QStringLiteral("d.iCAmount_f - d.iDAmount_f") : QStringLiteral("d.iDAmount_f - d.iCAmount_f");
    const QString rights =
        s.pub ? s.pub->AuthCondition(ap ? QStringLiteral("Vendor") : QStringLiteral("Customer"), QStringLiteral("p.iid"),
                                     QStringLiteral("d.cDeptCode"))
              : QString();
    QString sql = QStringLiteral("SELECT d.cDwCode AS cDwCode, SUM(%1) AS iRAmount_f FROM Ap_Detail d").arg(balance);
    // The partner table is joined only for the rights condition, which is built on p.iid.
    if (!rights.isEmpty())
        sql += ap ? QStringLiteral(" LEFT JOIN Vendor p ON d.cDwCode = p.cVenCode")
                  : QStringLiteral(" LEFT JOIN Customer p ON d.cDwCode = p.cCusCode");
    sql += QStringLiteral(" WHERE d.cCoVouchType = ? AND d.bPrePay = 1 AND d.iFlag < 3 AND d.cFlag = ?");
    // These two values fill the first two placeholders; ledgerSql adds its own behind them, so its
    // text has to come after these conditions.
    SqlParams params{type, s.sysId()};
    ReferFilter f = ledgerCondition(c.pre);
    if (!c.partnerFrom.trimmed().isEmpty()) f.andAtLeast(QStringLiteral("cDwCode"), c.partnerFrom.trimmed());
    if (!c.partnerTo.trimmed().isEmpty()) f.andAtMost(QStringLiteral("cDwCode"), c.partnerTo.trimmed());
    sql += ledgerSql(s, f, params);
    if (!rights.isEmpty()) sql += QStringLiteral(" AND ") + rights;
    // AutoYscys works through the partners in this order, so when a total is set the lower codes
    // are served first.
    sql += QStringLiteral(" GROUP BY d.cDwCode ORDER BY d.cDwCode");
    return s.db->query(sql, params);
}

Money YscysDocumentBalance(const Session& s, const YscysAutoConditions& c, const QString& partner)
{
    const bool ap = s.isAp();
    const YscysFilter f = documentsOf(c, partner);
    // Rows with cSign F are counted the other way round, so open documents of either direction
    // come out positive. On AP, credit 100 and debit 40 give 60; with F, debit 100 and credit 40
    // give 60 as well.
    QString sql = ap ? QStringLiteral("SELECT SUM(CASE WHEN d.cSign = 'F' THEN d.iDAmount_f - d.iCAmount_f "
                                      "ELSE d.iCAmount_f - d.iDAmount_f END) FROM Ap_Detail d "
                                      "WHERE (d.cCoVouchType IN ('01', '02', '03', '04', '05', '06', '11', '12', '13') "
                                      "OR d.cCoVouchType LIKE 'P%' OR d.cCoVouchType = '60')")
                     : QStringLiteral("SELECT SUM(CASE WHEN d.cSign = 'F' THEN d.iCAmount_f - d.iDAmount_f "
                                      "ELSE d.iDAmount_f - d.iCAmount_f END) FROM Ap_Detail d "
                                      "WHERE (d.cCoVouchType IN ('26', '27', '28', '29') "
                                      "OR d.cCoVouchType LIKE 'R%' OR d.cCoVouchType = '60')");
    SqlParams params;
    ReferFilter q = ledgerCondition(f);
    q.andEqual(QStringLiteral("cSign"), f.normal ? QStringLiteral("Z") : QStringLiteral("F"));
    q.andEqual(QStringLiteral("cDwCode"), partner);
    sql += ledgerSql(s, q, params);
    // This placeholder comes after those of the filter, so sysId is added to params last.
    sql += QStringLiteral(" AND d.iFlag < 3 AND d.cFlag = ?");
    params.emplace_back(s.sysId());
    return Money::fromVariant(s.db->scalar(sql, params));
}

YscysAutoResult AutoYscys(const Session& s, const YscysAutoConditions& c, const RecordSet& balances,
                          const YscysAutoProgress& progress)
{
    YscysAutoResult result;
    const QString code = YscysCode(s.side);
    const QString word = s.isAp() ? QStringLiteral("供应商") : QStringLiteral("客户");
    const QString currency = c.pre.currency.trimmed();
    const int level = OpenVouchLevel(s, s.sysId(), 2);
    const bool vouchers = s.sysInfo && s.sysInfo->YscysNeedZd();
    PartnerLock lock(s.side);
    // Limits the run only when c.total is set; without a total each partner is bounded by its
    // balances alone.
    Money left = c.total.value_or(Money());
    const int n = balances.recordCount();
    try {
        for (int i = 0; i < n; ++i) {
            const Money b = balances.at(i, QStringLiteral("iRAmount_f")).toMoney();
            if (b <= Money()) continue;
            if (c.total && left <= Money()) break;
            const QString partner = balances.at(i, QStringLiteral("cDwCode")).toString();
            const Money v = YscysDocumentBalance(s, c, partner);
            if (v <= Money()) continue;
            // An advance balance of 500, documents of 300 and 200 left of the total give 200.
            Money x = b < v ? b : v;
            if (c.total && left < x) x = left;
            if (progress) progress(i + 1, n, QStringLiteral("正在处理") + word + partner);
            // A partner that cannot be locked is reported and passed over. The amount left is
            // untouched, so it stays available for the partners after it.
            if (!lock.take(s, partner)) {
                const QString name = partnerName(s, partner, RecordSet());
                result.rows.push_back({partner, name, QLatin1Char('\'') + partner + name + QStringLiteral("'被其他用户锁定")});
                result.tried = true;
                continue;
            }
            YscysFilter pf = c.pre;
            pf.partner = partner;
            // The rows are read once the lock is held, because the balances handed in were read
            // before it and may have changed since.
            const RecordSet advances = GetOpenVouchSql(s, YscysAdvanceCondition(pf), s.sysId(), kYscysAdvanceMask)
                                           .open(s, QStringLiteral("*"), QStringLiteral("dVouchDate, cVouchID"));
            const RecordSet documents =
                GetOpenVouchSql(s, YscysDocumentCondition(documentsOf(c, partner)), s.sysId(), kYscysDocumentMask)
                    .open(s, QStringLiteral("*"), QStringLiteral("dExpireDate, cVouchType, cVouchID"));
            // Never more than the rows hold: both sides must carry the same amount.
            const Money onAdvances = openSum(advances);
            const Money onDocuments = openSum(documents);
            if (onAdvances < x) x = onAdvances;
            if (onDocuments < x) x = onDocuments;
            clsZZ z;
            z.cExch_Name = currency;
            z.iExchRate = c.rate;
            z.dDate = c.pre.date;
            // When nothing is open any more both lists stay empty, and the partner gets neither a
            // posting nor a report row.
            if (x > Money()) {
                spend(s, c, partner, advances, x, false, level, *z.CJSDList);
                spend(s, c, partner, documents, x, true, level, *z.CDJlist1);
            }
            if (z.CJSDList->count() > 0 && z.CDJlist1->count() > 0) {
                const Money signedX = c.pre.normal ? x : -x;
                PlaceLocalRest(s, *z.CJSDList, signedX, currency, c.rate);
                PlaceLocalRest(s, *z.CDJlist1, signedX, currency, c.rate);
                result.tried = true;
                const QString name = partnerName(s, partner, documents);
                QString reason;
                const QString number = PostTransfer(s, code, z, reason);
                if (!number.isEmpty()) {
                    // Reduced only after a posting succeeded, so the amount of a failed one can
                    // still go to later partners.
                    left -= x;
                    result.rows.push_back({partner, name, reportAmount(signedX), true, signedX, number});
                    if (vouchers)
                        if (auto zd = NeededVoucherRequest(s, code, number, partner)) result.vouchers->Add(zd);
                } else {
                    result.rows.push_back({partner, name, reason});
                }
            }
            lock.release(s);
        }
    } catch (const Error& e) {
        // An Error ends the run, but partners handled before it keep their rows in the result.
        result.error = e.description();
    }
    // Frees the partner still held when an Error broke the loop; after a normal end nothing is
    // held and the call does nothing.
    lock.release(s);
    return result;
}

}  // namespace arap
