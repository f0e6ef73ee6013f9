/*
 * Pages through sales or purchase orders, the list key choosing view, columns, status test and
 * partner field. QueryPage with `build` set drops the old work table, opens a new DocListQuery on
 * the session's connection and remembers the key; later calls without it read from that query and
 * are refused for another key. The static functions need no built list.
 */
#include "platform/docsvc/VoucherListSaPu.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/suite/ColSet.h"
#include "platform/suite/PubSvc.h"

namespace arap {

namespace {

// The columns carry the alias v, as do StatusCondition and the rights text QueryPage asks for; the
// order texts in SourceOf go without it.
const QString kSalesColumns = QStringLiteral(
    "v.ID, v.csocode, v.dDate, v.cCusCode, v.cCusName, v.cCusAbbName, v.cDepCode, v.cDepName, v.cPersonCode, "
    "v.cPersonName, v.cexch_name, v.iexchrate, v.iMoney, v.iTax, v.iSum, v.cMemo, v.cMaker, v.cVerifier, v.ccloser, "
    "v.istatus, v.istatus1");
const QString kPurchaseColumns = QStringLiteral(
    "v.cPOID, v.dPODate, v.cVenCode, v.cVenName, v.cVenAbbName, v.cDepCode, v.cDepName, v.cPersonCode, "
    "v.cPersonName, v.cexch_name, v.iexchrate, v.iMoney, v.iTax, v.iSum, v.dArriveDate, v.cMemo, v.cMaker, "
    "v.cverifier, v.ccloser, v.cState");

// Keys are compared and remembered trimmed, so " 88 " and "88" are the same list.
QString keyOf(const QString& key) { return key.trimmed(); }

}  // namespace

VoucherListSaPu::VoucherListSaPu(const Session& session) : m_session(session) {}

VoucherListSaPu::~VoucherListSaPu() = default;

std::optional<ListSource> VoucherListSaPu::SourceOf(const QString& key)
{
    if (keyOf(key) == kSalesKey) return ListSource{QStringLiteral("SaleOrderQ"), kSalesColumns, QStringLiteral("dDate, csocode")};
    if (keyOf(key) == kPurchaseKey)
        return ListSource{QStringLiteral("zpurpoheader"), kPurchaseColumns, QStringLiteral("dPODate, cPOID")};
    return std::nullopt;
}

SqlCondition VoucherListSaPu::StatusCondition(const QString& key)
{
    // A purchase order counts as audited by its verifier, a sales order by its status text.
    // COALESCE lets a null closer pass as an empty one. A key other than "88" gets the sales
    // condition.
    if (keyOf(key) == kPurchaseKey)
        return {QStringLiteral("COALESCE(v.cverifier, '') <> '' AND COALESCE(v.ccloser, '') = ''"), {}};
    return {QStringLiteral("v.istatus1 = ? AND COALESCE(v.ccloser, '') = ''"), {SqlValue(QStringLiteral("已审核"))}};
}

QString VoucherListSaPu::NumberField(const QString& key)
{
    return keyOf(key) == kPurchaseKey ? QStringLiteral("cPOID") : QStringLiteral("csocode");
}

bool VoucherListSaPu::ListFormat(const QString& key, ColSet& colSet) { return colSet.Load(keyOf(key), 1); }

ReferSource VoucherListSaPu::OrderReference(const Session& session, const QString& key)
{
    const bool po = keyOf(key) == kPurchaseKey;
    ReferSource s;
    s.title = po ? QStringLiteral("采购订单参照") : QStringLiteral("销售订单参照");
    s.table = po ? QStringLiteral("zpurpoheader") : QStringLiteral("SaleOrderQ");
    const QString number = po ? QStringLiteral("cPOID") : QStringLiteral("csocode");
    const QString date = po ? QStringLiteral("dPODate") : QStringLiteral("dDate");
    const QString partner = po ? QStringLiteral("cVenName") : QStringLiteral("cCusName");
    s.fromSql = QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE COALESCE(ccloser, '') = ''").arg(number, date, partner, s.table);
    // The rights columns are named without an alias here, because the statement above gives its
    // view none. Without `pub` the orders are not narrowed by rights.
    if (session.pub) {
        const QString rights = session.pub->AuthCondition(po ? QStringLiteral("Vendor") : QStringLiteral("Customer"),
                                                          QStringLiteral("cAuthID"), QStringLiteral("cDepCode"));
        if (!rights.isEmpty()) s.fromSql += QStringLiteral(" AND ") + rights;
    }
    s.columns = {{number, QStringLiteral("订单号")}, {date, QStringLiteral("订单日期")},
                 {partner, po ? QStringLiteral("供应商") : QStringLiteral("客户")}};
    s.codeColumn = number;
    s.nameColumn = partner;
    s.searchColumns = {number, partner};
    return s;
}

bool VoucherListSaPu::isBuilt() const { return m_query && m_query->isOpen(); }

QString VoucherListSaPu::workTable() const { return m_query ? m_query->workTable() : QString(); }

void VoucherListSaPu::DropWorkTable()
{
    // Clearing the key along with the query makes a later call without `build` refuse; with
    // nothing built this does no harm.
    if (m_query) m_query->Close();
    m_query.reset();
    m_key.clear();
}

VoucherListSaPu::Page VoucherListSaPu::QueryPage(const QString& key, const QString& conditionXml, int pageSize, int page,
                                                 bool build)
{
    Page out;
    // Key and page size are judged before anything is dropped, so a refusal here leaves the
    // earlier work table usable.
    const std::optional<ListSource> source = SourceOf(key);
    if (!source) {
        out.message = QStringLiteral("列表[%1]不是订单列表。").arg(key);
        return out;
    }
    if (pageSize <= 0) {
        out.message = QStringLiteral("页大小[%1]不合法。").arg(pageSize);
        return out;
    }
    try {
        if (build) {
            // The old table goes first: if the new query fails, the next call without `build` is
            // refused and does not show rows of the former filter.
            DropWorkTable();
            if (!m_session.db) throw Error(50223, QStringLiteral("VoucherListSaPu"), QStringLiteral("没有账套连接。"));
            // Customers on sales orders, vendors on purchase orders, and
            // departments, as the login's rights say.
            const QString rights = m_session.pub
                                       ? m_session.pub->AuthCondition(keyOf(key) == kPurchaseKey ? QStringLiteral("Vendor")
                                                                                                : QStringLiteral("Customer"),
                                                                      QStringLiteral("v.cAuthID"), QStringLiteral("v.cDepCode"))
                                       : QString();
            auto query = std::make_unique<DocListQuery>(*m_session.db, *source, rights);
            // The query becomes the member only after Open has returned, so a half-opened one is
            // never paged.
            query->Open(conditionXml, pageSize, StatusCondition(key));
            m_query = std::move(query);
            m_key = keyOf(key);
        } else if (!isBuilt() || m_key != keyOf(key)) {
            // A list built for "17" does not answer for "88"; the caller has to build again after
            // changing the key.
            out.message = QStringLiteral("订单列表尚未查询。");
            return out;
        }
        // The size is set before the counts are read, so pageCount and the range check below are
        // for the size asked for now.
        m_query->SetPageSize(pageSize);
        out.rowCount = m_query->RowCount();
        out.pageCount = m_query->PageCount();
        // With 5 pages, page 5 stays 5 while 0 and 6 both give page 1.
        out.page = page < 1 || page > out.pageCount ? 1 : page;
        out.rows = m_query->Page(out.page);
        out.ok = true;
    } catch (const Error& e) {
        out.message = e.description();
    }
    return out;
}

}  // namespace arap
