/*
 * Takes a report from its stored definition to filled grids. OpenReport finds the definition,
 * checks the rights, gathers data object and filter, computes, and then keeps the report in
 * m_open; opening the same name again, like refilter, reuses that entry. Confirmed filter values
 * go to m_lastValues and come back the next time the report is opened. session() compares the
 * login with the last one seen and, on a change, empties both stores before its caller goes on.
 * compute turns exceptions into messages, while recompute lets them through.
 */
#include "platform/reportmgr/RptManager.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/MessageSink.h"
#include "platform/suite/Login.h"

namespace arap {

namespace {

// Message flags: an exclamation for a request that is refused, critical for the text of a caught
// exception.
constexpr int kExclamation = 48;
constexpr int kCritical = 16;
constexpr int kProgressEvery = 100;

// ForgetReport takes all that follows the first U+0001 as the report name, so a system id must not
// contain that character.
QString memoryKey(const QString& sysId, const QString& name) { return sysId + u'\u0001' + name; }

bool isBalanceTable(const QString& name)
{
    return name == QStringLiteral("应收余额表") || name == QStringLiteral("应付余额表");
}

}  // namespace

QString RptOpenReport::printKey() const
{
    return def.sysId + QStringLiteral("_Rpt_") + QString::number(def.id) + u'_' + operatorId;
}

RptManager::RptManager(std::function<Session()> session) : m_sessionOf(std::move(session)) {}

RptManager::~RptManager() = default;

Session RptManager::session()
{
    Session s = m_sessionOf();
    watchLogin(s);
    return s;
}

// A login is told apart by the address of its login object, or of the database when there is none,
// together with the operator id. The very first session seen is just recorded, as nothing can be
// open or remembered from an earlier one.
void RptManager::watchLogin(const Session& s)
{
    const void* mark = s.login ? static_cast<const void*>(s.login.get()) : static_cast<const void*>(s.db.get());
    if (mark == m_loginMark && s.operatorId == m_operatorMark) return;
    const bool first = m_loginMark == nullptr && m_operatorMark.isEmpty();
    // Both marks are stored before newLogin runs, so a session() call made while the windows close
    // finds no change and does not start the clearing again.
    m_loginMark = mark;
    m_operatorMark = s.operatorId;
    if (!first) newLogin();
}

// Asks m_sessionOf directly rather than session(), so showing a message cannot itself close
// reports.
void RptManager::tell(const QString& text, int flags)
{
    const Session s = m_sessionOf();
    if (s.messages) s.messages->show(text, flags, s.appTitle, false);
}

// A blank id needs no right. Otherwise a check that was set decides instead of the login, and with
// neither of them the answer is true.
bool RptManager::hasRight(const Session& s, const QString& authId)
{
    if (authId.trimmed().isEmpty()) return true;
    if (m_hasRight) return m_hasRight(authId);
    return s.login ? s.login->HasRight(authId) : true;
}

std::optional<RptDefinition> RptManager::definition(const QString& sysId, const QString& reportName)
{
    const Session s = session();
    if (!s.db) return std::nullopt;
    return rptdefs::Find(*s.db, sysId, reportName);
}

// Starts from the definition's own items and carries over just the two ends of items that match by
// name, so captions, kinds and options come from the definition and remembered items it no longer
// has are dropped.
RptFilter RptManager::filterWithLastValues(const RptDefinition& def)
{
    RptFilter f = def.filter();
    const auto last = m_lastValues.constFind(memoryKey(def.sysId, def.name));
    if (last == m_lastValues.constEnd()) return f;
    for (int i = 1; i <= f.count(); ++i) {
        RptFilterItem& item = f.item(i);
        if (const RptFilterItem* kept = last->itemByName(item.Name)) {
            item.setValue1(kept->varValue);
            item.setValue2(kept->varValue2);
        }
    }
    return f;
}

void RptManager::rememberValues(const RptDefinition& def, const RptFilter& filter)
{
    m_lastValues.insert(memoryKey(def.sysId, def.name), filter);
}

void RptManager::initFilter(const QString& reportName, RptFilter& filter, RptFormat* format)
{
    if (m_callBack) m_callBack->On_InitFilter(reportName, filter, format);
}

bool RptManager::filterOk(const QString& reportName, RptFilter& filter)
{
    bool cancel = false;
    if (m_callBack) m_callBack->On_FilterOk(reportName, filter, cancel);
    return !cancel;
}

// connection and operatorId are also outputs: the session's database replaces the connection, and
// an empty operator is filled in, even when the call later returns false.
bool RptManager::OpenReport(const QString& reportName, const QString& sysId, const QString& authId,
                            QString& operatorId, std::shared_ptr<Db>& connection, const QVariant& obj1,
                            const QVariant& obj2, std::shared_ptr<RptRefInterface> refInterface,
                            std::shared_ptr<RptFilter> filter, const QVariant& obj3, bool flag1, bool flag2,
                            std::shared_ptr<RptActionList> actions, int number)
{
    Q_UNUSED(obj1);
    Q_UNUSED(obj2);
    Q_UNUSED(obj3);
    Q_UNUSED(flag1);
    Q_UNUSED(flag2);
    Q_UNUSED(number);
    const Session s = session();
    if (s.db) connection = s.db;
    if (operatorId.isEmpty()) operatorId = s.operatorId;

    std::optional<RptDefinition> def;
    try {
        def = s.db ? rptdefs::Find(*s.db, sysId, reportName) : std::nullopt;
    } catch (const std::exception& e) {
        tell(QString::fromUtf8(e.what()), kCritical);
        return false;
    }
    // Without a database the lookup yields nothing and ends here too. A filter-only definition is
    // treated as no report at all.
    if (!def || def->filterOnly) {
        tell(QStringLiteral("报表[") + reportName + QStringLiteral("]不存在。"), kExclamation);
        return false;
    }
    // Two rights must hold: the one the caller names and the one stored with the definition.
    if (!hasRight(s, authId) || !hasRight(s, def->authId)) {
        tell(QStringLiteral("您没有打开报表[") + reportName + QStringLiteral("]的权限。"), kExclamation);
        return false;
    }

    // An open report comes to the front with fresh rows (under a filter
    // handed in, when there is one).
    if (RptOpenReport* open = openReport(reportName)) {
        if (filter) open->filter = filter;
        if (!compute(*open, {})) return false;
        if (m_views) m_views->showReport(*open);
        return true;
    }

    auto report = std::make_unique<RptOpenReport>();
    report->def = *def;
    report->format = def->format();
    report->operatorId = operatorId;
    report->refer = refInterface;
    report->actions = actions;
    // The library may supply the data object and the drill-down object and may replace the
    // reference and action list passed in. Its results are copied to the report before the
    // fallbacks below look for gaps.
    if (m_library) {
        std::shared_ptr<IRptDataObject> data;
        std::shared_ptr<IRptGetSub> getSub;
        std::shared_ptr<RptRefInterface> refer = refInterface;
        std::shared_ptr<RptFilter> handed = filter;
        std::shared_ptr<RptActionList> list = actions;
        QVariant userFunc;
        bool shield = false;
        bool showHigh = false;
        m_library->GetCallBackPoint(reportName, data, getSub, refer, handed, userFunc, shield, list, showHigh);
        report->data = data;
        report->getSub = getSub;
        report->refer = refer;
        report->actions = list;
    }
    // The source registered under the definition's key serves when the library gave no data
    // object.
    if (!report->data) report->data = m_sources.make(def->source);
    if (!report->data) {
        tell(QStringLiteral("报表[%1]的数据源[%2]不存在。").arg(reportName, def->source), kExclamation);
        return false;
    }
    if (!report->actions) report->actions = std::make_shared<RptActionList>();

    // A filter handed in is used as it is, without callback, dialog or remembering. Otherwise the
    // remembered values go in first, so the module's callback can still change them before the
    // dialog shows them. A cancelled dialog leaves nothing open and nothing remembered.
    if (filter) {
        report->filter = filter;
    } else {
        report->filter = std::make_shared<RptFilter>(filterWithLastValues(*def));
        initFilter(reportName, *report->filter, &report->format);
        if (m_views && !m_views->runFilter(reportName, *report->filter, report->refer)) return false;
        rememberValues(*def, *report->filter);
    }
    // The report joins m_open after its rows are computed, so a failed first run leaves no entry
    // behind.
    if (!compute(*report, {})) return false;
    m_open.push_back(std::move(report));
    if (m_views) m_views->showReport(*m_open.back());
    return true;
}

bool RptManager::compute(RptOpenReport& report, const std::function<void(int)>& progress)
{
    try {
        recompute(report, progress);
        return true;
    } catch (const std::exception& e) {
        tell(QString::fromUtf8(e.what()), kCritical);
        return false;
    }
}

// Rebuilds both grids and rowKinds from empty. Row n of MSHFlexGrid1 and entry n of rowKinds
// describe the same row, so they must be cleared and appended together.
void RptManager::recompute(RptOpenReport& report, const std::function<void(int)>& progress)
{
    const Session s = session();
    const RptFormat& fmt = report.format;
    RptListForm& list = report.ObjReportListForm;
    list.GridTitle.clear();
    list.MSHFlexGrid1.clear();
    report.rowKinds.clear();
    list.GridTitle.setCols(int(fmt.cols.size()));
    list.MSHFlexGrid1.setCols(int(fmt.cols.size()));
    QStringList top;
    QStringList captions;
    for (const RptColumn& c : fmt.cols) {
        // The lower header falls back to the column name and the upper one to the lower: a column
        // named Qty with neither caption shows Qty in both rows.
        const QString caption = c.caption.isEmpty() ? c.Name : c.caption;
        top << (c.captionPar.isEmpty() ? caption : c.captionPar);
        captions << caption;
    }
    list.GridTitle.addRow(top);
    list.GridTitle.addRow(captions);

    // Where each format column's value stands in the data object's rows.
    const QStringList source = report.data->columns();
    std::vector<int> at;
    for (const RptColumn& c : fmt.cols) {
        // With format columns B, A, X and source columns A, B, C the positions become 1, 0, -1;
        // the -1 gives an empty cell, as does a row too short for its position.
        int found = -1;
        for (int i = 0; i < source.size() && found < 0; ++i)
            if (source.at(i).compare(c.Name, Qt::CaseInsensitive) == 0) found = i;
        at.push_back(found);
    }

    // prepare overwrites the ends with typed values, so it works on a copy and the report's filter
    // keeps what was entered.
    RptFilter typed = *report.filter;
    typed.prepare(true);
    int rows = 0;
    report.data->compute(s, typed, fmt, [&](RptRow&& row) {
        QStringList cells;
        cells.reserve(qsizetype(at.size()));
        for (int i : at) cells << (i >= 0 && size_t(i) < row.values.size() ? RptCellText(row.values[size_t(i)]) : QString());
        list.MSHFlexGrid1.addRow(std::move(cells));
        report.rowKinds.append(row.kind);
        // The count goes up whether or not progress is set. A run of 250 rows reports 100 and 200,
        // with no closing call.
        if (++rows % kProgressEvery == 0 && progress) progress(rows);
    });
}

bool RptManager::refilter(RptOpenReport& report)
{
    // The dialog edits a copy, so cancelling leaves the report's filter untouched. On confirmation
    // the values are written into the existing shared filter, and holders of the pointer from
    // ReportFilterByName see them.
    RptFilter edited = *report.filter;
    if (m_views && !m_views->runFilter(report.def.name, edited, report.refer)) return false;
    *report.filter = edited;
    rememberValues(report.def, edited);
    return compute(report, {});
}

// Does nothing for a report without a drill-down object. The fields are set anew on each call, and
// objgrid points into the report, so it must not be used after the report closes.
void RptManager::runAction(RptOpenReport& report, const QString& action, int dataRow)
{
    if (!report.getSub) return;
    RptGrid& grid = report.ObjReportListForm.MSHFlexGrid1;
    grid.Row = dataRow;
    IRptGetSub& sub = *report.getSub;
    sub.PrvReportTitle = report.def.name;
    sub.objgrid = &grid;
    sub.ObjReportManager = this;
    sub.ActionName = action;
    // For a balance table, data row 3 is passed as the text 3; other reports, and row -1, pass an
    // empty text and leave the row to be read from grid.Row.
    QString row = isBalanceTable(report.def.name) && dataRow >= 0 ? QString::number(dataRow) : QString();
    sub.GetSubReport(row);
}

// The name alone, compared with case, identifies an open report; the system id plays no part. The
// pointer stays good while other reports open or close, since m_open holds each report by its own
// allocation.
RptOpenReport* RptManager::openReport(const QString& reportName)
{
    for (auto& r : m_open)
        if (r->def.name == reportName) return r.get();
    return nullptr;
}

RptFormat* RptManager::ReportFormatByName(const QString& reportName)
{
    RptOpenReport* r = openReport(reportName);
    return r ? &r->format : nullptr;
}

std::shared_ptr<RptFilter> RptManager::ReportFilterByName(const QString& reportName)
{
    RptOpenReport* r = openReport(reportName);
    return r ? r->filter : nullptr;
}

// Shows no message, and an exception from the lookup reaches the caller, unlike in OpenReport.
bool RptManager::CheckReport(const QString& sysId, const QString& reportName, const QString& unused)
{
    Q_UNUSED(unused);
    const Session s = session();
    if (!s.db) return false;
    const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sysId, reportName);
    return def && !def->filterOnly && hasRight(s, def->authId);
}

void RptManager::ForgetReport(const QString& reportName)
{
    closeReport(reportName);
    for (auto it = m_lastValues.begin(); it != m_lastValues.end();) {
        // Matches on the name part, so the values are dropped under every system that has a report
        // of this name.
        if (it.key().section(u'\u0001', 1) == reportName) it = m_lastValues.erase(it);
        else ++it;
    }
}

QStringList RptManager::openReports() const
{
    QStringList names;
    for (const auto& r : m_open) names << r->def.name;
    return names;
}

void RptManager::closeReport(const QString& reportName)
{
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        if ((*it)->def.name != reportName) continue;
        // The report leaves m_open before the view is told, so a lookup by the view no longer
        // finds it. Holding it here also keeps reportName valid when it refers to the report's own
        // name, as it does from newLogin.
        std::unique_ptr<RptOpenReport> gone = std::move(*it);
        m_open.erase(it);
        if (m_views) m_views->closeReport(*gone);
        return;
    }
}

void RptManager::newLogin()
{
    while (!m_open.empty()) closeReport(m_open.back()->def.name);
    m_lastValues.clear();
}

}  // namespace arap
