#include "platform/docsvc/DocList.h"

#include "platform/db/Error.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/PubSvc.h"

#include <QAtomicInt>
#include <QRegularExpression>

#include <algorithm>

namespace arap {

namespace {

constexpr int kListError = 50222;
// The list's own order after the user's sort columns, so pages never
// overlap.
const QString kTailOrder = QStringLiteral("dVouchDate, cVouchType, cVouchID, LinkID");
// A location finds the first bill by number.
const QString kLocateOrder = QStringLiteral("cVouchID, LinkID");

bool isLocation(const ListCondition& c)
{
    const QString v = c.attribute(QStringLiteral("bLocate")).trimmed();
    return v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

// The totals views of the lists (account/0580) and their columns.
const QStringList kDateSumsColumns{QStringLiteral("dVouchDate"), QStringLiteral("cexch_name"), QStringLiteral("iAmount_f"),
                                   QStringLiteral("iAmount"),    QStringLiteral("iRAmount_f"), QStringLiteral("iRAmount")};
const QStringList kDocSumsColumns = kDateSumsColumns + QStringList{
    QStringLiteral("cTypeClass"), QStringLiteral("cVouchType"), QStringLiteral("cVouchID"),  QStringLiteral("cDwCode"),
    QStringLiteral("cDeptCode"),  QStringLiteral("cPerson"),    QStringLiteral("iExchRate"), QStringLiteral("iTaxRate"),
    QStringLiteral("bplus"),      QStringLiteral("cOperator"),  QStringLiteral("cCheckMan"), QStringLiteral("cChecker"),
    QStringLiteral("bpayment")};
const QStringList kCloseSumsColumns = kDateSumsColumns + QStringList{
    QStringLiteral("cVouchType"), QStringLiteral("cVouchID"),     QStringLiteral("cDwCode"),   QStringLiteral("cDeptCode"),
    QStringLiteral("cPerson"),    QStringLiteral("cSSCode"),      QStringLiteral("cNoteNo"),   QStringLiteral("cCode"),
    QStringLiteral("cBankAccount"), QStringLiteral("iExchRate"),  QStringLiteral("cOperator"), QStringLiteral("cCheckMan"),
    QStringLiteral("cOrderNo"),   QStringLiteral("cContractType"), QStringLiteral("cContractID")};

// Whether every name a condition text reads is one of the columns: words
// of SQL and function names aside, anything else (a column of the wide
// view, a qualified or unknown name) is taken to need the wide view.
bool readsOnly(const QString& where, const QStringList& columns)
{
    static const QRegularExpression token(QStringLiteral(R"('(?:[^']|'')*'|[A-Za-z_][A-Za-z0-9_]*(?=\s*(\()?)|[0-9]+)"));
    static const QStringList words{QStringLiteral("AND"),  QStringLiteral("OR"),   QStringLiteral("NOT"),
                                   QStringLiteral("IS"),   QStringLiteral("NULL"), QStringLiteral("IN"),
                                   QStringLiteral("AS"),   QStringLiteral("TEXT"), QStringLiteral("LIKE"),
                                   QStringLiteral("BETWEEN")};
    for (auto it = token.globalMatch(where); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString t = m.captured(0);
        if (t.front() == QLatin1Char('\'') || t.front().isDigit() || m.capturedLength(1) > 0) continue;
        if (words.contains(t, Qt::CaseInsensitive) || columns.contains(t, Qt::CaseInsensitive)) continue;
        return false;
    }
    return true;
}

QString nextWorkTable()
{
    static QAtomicInt counter;
    return QStringLiteral("arap_DocListWork%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

}  // namespace

DocListQuery::DocListQuery(const PubSvc& pub, ListFamily family)
    : DocListQuery(pub.conn(), pub.side(), pub.AuthCondition(QStringLiteral("cAuthID"), QStringLiteral("cDeptCode")), family)
{
}

DocListQuery::DocListQuery(Db& db, Side side, QString rights, ListFamily family)
    : DocListQuery(db, ListSource{viewOf(side, family), QStringLiteral("v.*"), kTailOrder}, std::move(rights))
{
}

DocListQuery::DocListQuery(Db& db, ListSource source, QString rights)
    : m_db(db), m_source(std::move(source)), m_rights(std::move(rights))
{
}

DocListQuery::~DocListQuery()
{
    try {
        Close();
    } catch (const Error& e) {
        // The connection may be gone already; its temporary table went with it.
        qWarning("DocListQuery: %s", qPrintable(e.description()));
    }
}

QString DocListQuery::viewOf(Side side, ListFamily family)
{
    if (family == ListFamily::Receipts) return side == Side::AP ? QStringLiteral("AP_CloseList") : QStringLiteral("AR_CloseList");
    return side == Side::AP ? QStringLiteral("AP_DocList") : QStringLiteral("AR_DocList");
}

QList<DocListQuery::SumsView> DocListQuery::sumsViewsOf(const QString& view)
{
    const auto is = [&view](const char* name) { return view.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // The receivables' settled flag is a constant; the payables' counts
    // lines and stays in the list view.
    if (is("AR_DocList"))
        return {{QStringLiteral("AR_DocListDateSums"), kDateSumsColumns},
                {QStringLiteral("AR_DocListSums"), kDocSumsColumns + QStringList{QStringLiteral("cSTCode"), QStringLiteral("bWholeSettled")}}};
    if (is("AP_DocList"))
        return {{QStringLiteral("AP_DocListDateSums"), kDateSumsColumns},
                {QStringLiteral("AP_DocListSums"), kDocSumsColumns + QStringList{QStringLiteral("cPTCode")}}};
    if (is("AR_CloseList")) return {{QStringLiteral("AR_CloseListSums"), kCloseSumsColumns}};
    if (is("AP_CloseList")) return {{QStringLiteral("AP_CloseListSums"), kCloseSumsColumns}};
    return {};
}

QString DocListQuery::selectSql(const QString& conditionXml, SqlParams& params, const SqlCondition& fixed,
                                QString& order) const
{
    const std::optional<ListCondition> condition = ListCondition::fromXml(conditionXml);
    if (!condition) throw Error(kListError, QStringLiteral("DocListQuery"), QStringLiteral("单据过滤条件不是有效的条件。"));
    const QString& view = m_source.view;
    const SqlCondition where = TranslateListCondition(*condition, view);
    params = where.params;
    const QString userOrder = ListOrderSql(*condition, view);
    order = isLocation(*condition) ? kLocateOrder
            : userOrder.isEmpty()  ? m_source.tailOrder
                                   : userOrder + QStringLiteral(", ") + m_source.tailOrder;
    QString sql = QStringLiteral("SELECT %1 FROM %2 v").arg(m_source.columns, view);
    sql += QStringLiteral(" WHERE ") + where.whereOrTrue();
    if (!fixed.where.isEmpty()) {
        sql += QStringLiteral(" AND (") + fixed.where + QLatin1Char(')');
        params.insert(params.end(), fixed.params.begin(), fixed.params.end());
    }
    if (!m_rights.isEmpty()) sql += QStringLiteral(" AND ") + m_rights;
    return sql;
}

QString DocListQuery::selectSql(const QString& conditionXml, SqlParams& params, bool numbered,
                                const SqlCondition& fixed) const
{
    QString order;
    QString sql = selectSql(conditionXml, params, fixed, order);
    if (!numbered) return sql + QStringLiteral(" ORDER BY ") + order;
    // The same statement with the row numbers in front of its columns.
    return QStringLiteral("SELECT ROW_NUMBER() OVER (ORDER BY %1) AS iListRow, ").arg(order) + sql.mid(7);
}

RowFeed DocListQuery::Feed(const QString& conditionXml, const SqlCondition& fixed) const
{
    SqlParams params;
    QString order;
    const QString sql = selectSql(conditionXml, params, fixed, order);
    const QString head = QStringLiteral("SELECT %1 ").arg(m_source.columns);
    const QString from = sql.mid(head.size());
    RowFeed feed(m_db, m_source.columns, from, order, params);
    // The totals from a view of the summed and filtered columns when the
    // condition reads no other: the same rows, values and placeholders.
    const QString viewPart = QStringLiteral("FROM %1 v WHERE ").arg(m_source.view);
    if (!from.startsWith(viewPart)) return feed;
    const QString where = from.mid(viewPart.size());
    for (const SumsView& sums : sumsViewsOf(m_source.view))
        if (readsOnly(where, sums.columns))
            feed = feed.summingFrom(QStringLiteral("FROM %1 v WHERE ").arg(sums.view) + where, sums.columns);
    return feed;
}

RecordSet DocListQuery::Query(const QString& conditionXml) const
{
    SqlParams params;
    const QString sql = selectSql(conditionXml, params, false, {});
    // The whole list: planned with its range each time (see Planning).
    return m_db.query(sql, params, Planning::WithValues);
}

QString DocListQuery::First(const QString& conditionXml) const
{
    // The key alone: the partner's other columns are never looked up.
    const RecordSet rows = Feed(conditionXml).reading(QStringLiteral("v.LinkID")).window(0, 1);
    return rows.recordCount() > 0 ? rows.at(0, QStringLiteral("LinkID")).toString() : QString();
}

int DocListQuery::Open(const QString& conditionXml, int pageSize, const SqlCondition& fixed)
{
    Close();
    SqlParams params;
    const QString select = selectSql(conditionXml, params, true, fixed);
    const QString work = nextWorkTable();
    // Made empty first and filled by an INSERT: values bind there on both
    // databases, not in a CREATE … AS.
    m_db.exec(QStringLiteral("CREATE TEMPORARY TABLE %1 AS SELECT 0 AS iListRow, %2 FROM %3 v WHERE 1 = 0")
                  .arg(work, m_source.columns, m_source.view));
    m_work = work;
    m_db.exec(QStringLiteral("INSERT INTO %1 ").arg(work) + select, params, Planning::WithValues);
    m_rows = m_db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(m_work)).toInt();
    SetPageSize(pageSize);
    return m_rows;
}

void DocListQuery::SetPageSize(int pageSize) { m_pageSize = std::max(1, pageSize); }

// In 64 bits: a page of 2,147,483,647 rows must not overflow the count.
int DocListQuery::PageCount() const { return int(std::max<qint64>(1, (qint64(m_rows) + m_pageSize - 1) / m_pageSize)); }

RecordSet DocListQuery::Page(int page) const
{
    if (m_work.isEmpty()) throw Error(kListError, QStringLiteral("DocListQuery"), QStringLiteral("单据列表尚未查询。"));
    const int p = std::clamp(page, 1, PageCount());
    return m_db.query(QStringLiteral("SELECT * FROM %1 ORDER BY iListRow LIMIT ? OFFSET ?").arg(m_work),
                      {m_pageSize, qint64(p - 1) * m_pageSize});
}

void DocListQuery::Close()
{
    if (m_work.isEmpty()) return;
    const QString work = m_work;
    m_work.clear();
    m_rows = 0;
    m_db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(work));
}

}  // namespace arap
