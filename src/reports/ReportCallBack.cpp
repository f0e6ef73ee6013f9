/*
 * Connects the report manager with the module's reports: it sets default filter values, checks the
 * confirmed filter, supplies the data and drill objects and opens a report. InstallStandardReports
 * builds one shared StdDrillContext, gives it to the data library and gives its action source to
 * the callback, so both work on the same StdReportActions. On_InitFilter prepares a filter,
 * On_FilterOk refuses it or applies the layout, and GetCallBackPoint hands out the objects of a
 * standard report. The report's name decides which branch each of them takes.
 */
#include "reports/ReportCallBack.h"

#include "platform/reportmgr/RptManager.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/suite/PubSvc.h"
#include "reports/FilterChecks.h"
#include "reports/ReportDrill.h"

#include <QSet>

namespace arap {

namespace {

// The code and name columns the report manager is told of.
const QSet<QString>& codeNameColumns()
{
    static const QSet<QString> names{
        QStringLiteral("cdwcode"),      QStringLiteral("cdwname"),       QStringLiteral("cdeptcode"),
        QStringLiteral("cdepname"),     QStringLiteral("cperson"),       QStringLiteral("cpersonname"),
        QStringLiteral("cinvcode"),     QStringLiteral("cinvname"),      QStringLiteral("cdwccode"),
        QStringLiteral("cdwcname"),     QStringLiteral("cdwdcode"),      QStringLiteral("cdcname"),
        QStringLiteral("chdwcode"),     QStringLiteral("chdwname"),      QStringLiteral("chdptcode"),
        QStringLiteral("chdepname"),    QStringLiteral("chpsncode"),     QStringLiteral("chpersonname"),
        QStringLiteral("cinvccode"),    QStringLiteral("cinvcname"),     QStringLiteral("ccode"),
        QStringLiteral("ccode_name"),   QStringLiteral("ccancelno"),     QStringLiteral("csysid"),
        QStringLiteral("citem_class"),  QStringLiteral("citem_name"),    QStringLiteral("citemcode"),
        QStringLiteral("citemname"),    QStringLiteral("ccontracttype"), QStringLiteral("ccontracttypename"),
        QStringLiteral("ccontractid"),  QStringLiteral("ccontractname")};
    return names;
}

// A default of an item: the value of its first end, of its second end
// (invalid: that end is left alone).
struct Default {
    const char* item;
    QVariant first;
    QVariant second;
};

// Writes into blank ends only, so values the filter already carries survive. Item names match in
// any case, and the first matching default ends the search.
void fill(RptFilter& filter, const std::vector<Default>& defaults)
{
    for (int i = 1; i <= filter.count(); ++i) {
        RptFilterItem& item = filter.item(i);
        for (const Default& d : defaults) {
            if (item.Name.compare(QLatin1String(d.item), Qt::CaseInsensitive) != 0) continue;
            if (d.first.isValid() && RptFilterItem::isEmpty(item.varValue)) item.setValue1(d.first);
            if (d.second.isValid() && RptFilterItem::isEmpty(item.varValue2)) item.setValue2(d.second);
            break;
        }
    }
}

QVariant text(const char* utf8) { return QString::fromUtf8(utf8); }

bool nameIs(const QString& name, const char* a, const char* b)
{
    const QString n = name.trimmed();
    return n.compare(QString::fromUtf8(a), Qt::CaseInsensitive) == 0
           || n.compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

int loginPeriod(const Session& s)
{
    // A login date outside the calendar gives no period above 0; the month of the date then stands
    // in.
    const int p = s.calendar.periodOf(s.loginDate);
    return p > 0 ? p : s.loginDate.month();
}

// The first month not yet closed ends the aging by default, unless the
// login date comes first (or the calendar has no such month).
QDate agingEndDate(const Session& s)
{
    const int closed = s.lastClosedPeriod;
    // With period 3 closed this is the last day of period 4. A login in the middle of period 4
    // comes before it and is taken instead; a login in period 6 leaves the end of period 4.
    const QDate end = s.calendar.lastDay(closed + 1);
    if (!end.isValid() || end > s.loginDate) return s.loginDate;
    return end;
}

}  // namespace

void InitReportFilter(const Session& s, const QString& reportName, RptFilter& filter, RptFormat* format)
{
    if (StdReportOf(reportName)) {
        // The format is optional. Columns are only marked, never unmarked, so a CodeName that is
        // already set stays.
        if (format)
            for (RptColumn& c : format->cols)
                if (codeNameColumns().contains(c.Name.toLower())) c.CodeName = true;
        const int period = loginPeriod(s);
        // A default whose item is not in the filter has no effect, so one list serves all the
        // standard reports.
        fill(filter, {{"iMonth", period, period},
                      {"UnVerify", text("不包含"), {}},
                      {"Out", text("不包含"), {}},
                      {"codw", text("不包含"), {}},
                      {"ShowMode", text("应收应付同列"), {}},
                      {"zangu", text("不包含"), {}},
                      {"dzmode", text("明细"), {}},
                      {"includezero", text("是"), {}},
                      {"uncheck", text("不包含"), {}},
                      {"cIncHPDC", text("包含"), {}}});
        return;
    }
    if (nameIs(reportName, "应收账龄分析", "应付账龄分析")) {
        // The side comes from the report name, not from the session, so the partner and type texts
        // fit the report being opened.
        const bool ap = reportName.trimmed().startsWith(QStringLiteral("应付"));
        const QVariant partner = ap ? text("供应商") : text("客户");
        fill(filter, {{"cxtype", partner, partner},
                      {"mxtype", partner, partner},
                      {"UnVerify", text("否"), {}},
                      {"fxtype", ap ? text("应付款") : text("应收款"), {}},
                      {"showtype", text("账龄"), {}},
                      {"fxstyle", text("点余额"), {}},
                      {"showcredit", text("是"), {}},
                      {"fxMonth", 6, {}},
                      {"fxdate", text("到期日"), {}},
                      {"paycondition", text("单据"), {}},
                      {"Enddate", agingEndDate(s), {}},
                      {"cIncZG", text("不包含"), {}}});
        return;
    }
    if (nameIs(reportName, "应收核销明细表", "应付核销明细表")) {
        const bool ap = reportName.trimmed().startsWith(QStringLiteral("应付"));
        const int period = loginPeriod(s);
        const QDate first = s.pub ? s.pub->PeriodFirstDate(period) : s.calendar.firstDay(period);
        fill(filter, {{"dDate", first, s.loginDate},
                      {"UnVerify", text("不包含"), {}},
                      {"spreadstyle", ap ? text("根据应付展开其付款") : text("根据应收展开其回款"), {}},
                      {"includezero", text("是"), {}}});
    }
}

void clsReportCallBack::On_InitFilter(const QString& reportName, RptFilter& filter, RptFormat* format)
{
    InitReportFilter(m_session(), reportName, filter, format);
}

void clsReportCallBack::On_FilterOk(const QString& reportName, RptFilter& filter, bool& Cancel)
{
    const std::optional<StdReport> standard = StdReportOf(reportName);
    const bool cancelReport = nameIs(reportName, "应收核销明细表", "应付核销明细表");
    const bool aging = nameIs(reportName, "应收账龄分析", "应付账龄分析");
    // Other reports pass unchecked, with Cancel as the caller set it.
    if (!standard && !cancelReport && !aging) return;
    const Session s = m_session();
    // The aging check takes the filter as writable and may leave defaults in it; the other two
    // just read it.
    const QString refusal = aging          ? AgeFilterRefusal(s, filter)
                            : cancelReport ? CancelFilterRefusal(s, filter)
                                           : StandardFilterRefusal(s, reportName, filter);
    if (!refusal.isEmpty()) {
        PlainMsgBox(s, refusal);
        Cancel = true;
        return;
    }
    // Only standard reports have a layout to apply here, and both function objects may be empty,
    // which has to be caught before they are called.
    if (!standard || !m_formatOf || !m_actions) return;
    RptFormat* format = m_formatOf(reportName);
    if (!format) return;
    const StdLayoutFlags flags = StdReportLayoutFlags(filter);
    ApplyRepFormat(m_actions().of(standard->kind), reportName, flags.split, flags.detail, *format);
}

clsDataLibrary::clsDataLibrary(std::shared_ptr<StdDrillContext> context) : m_context(std::move(context))
{
    if (!m_context) m_context = std::make_shared<StdDrillContext>();
    // A context without actions gets a set made here. This changes the shared context, so other
    // holders of the same pointer see it too. The lambda keeps a shared pointer of its own, so the
    // set lives on with the context even after this library is gone.
    if (!m_context->actions) {
        m_ownActions = std::make_shared<StdReportActions>();
        m_context->actions = [a = m_ownActions]() -> StdReportActions& { return *a; };
    }
}

bool clsDataLibrary::GetCallBackPoint(const QString& strReportName, std::shared_ptr<IRptDataObject>& objDataAccess,
                                      std::shared_ptr<IRptGetSub>& objGetSub,
                                      std::shared_ptr<RptRefInterface>& objRefinterface,
                                      std::shared_ptr<RptFilter>& objFilter, QVariant& objUserFunc,
                                      bool& blnShieldListForm, std::shared_ptr<RptActionList>& objAction,
                                      bool& blnShowHightFilter)
{
    Q_UNUSED(objRefinterface);
    Q_UNUSED(objFilter);
    Q_UNUSED(objUserFunc);
    Q_UNUSED(blnShieldListForm);
    Q_UNUSED(blnShowHightFilter);
    const std::optional<StdReport> r = StdReportOf(strReportName);
    // An unknown report is not an error: the answer is still true, with the output pointers
    // untouched.
    if (!r) return true;
    objDataAccess = std::make_shared<StdLedgerData>(r->side, r->kind);
    objGetSub = std::make_shared<clsGetSub>(*m_context);
    auto actions = std::make_shared<RptActionList>();
    if (r->kind == StdReportKind::Detail) actions->AddAction(QStringLiteral("..."));
    for (const char* a : {"金额式", "外币金额式", "数量外币式", "数量金额式"}) actions->AddAction(QString::fromUtf8(a));
    objAction = actions;
    return true;
}

QString& StdReportActions::of(StdReportKind kind)
{
    switch (kind) {
    case StdReportKind::Total: return gTotalAction;
    case StdReportKind::Balance: return gBalanceAction;
    case StdReportKind::Detail: return gDetailAction;
    // Leaves the switch for the return below, so a value outside the enumeration also gets a valid
    // reference.
    case StdReportKind::Statement: break;
    }
    return gStatementAction;
}

void StdReportActions::watchLogin(const void* loginMark)
{
    // The pointer serves just as a mark of the login and is not dereferenced. The same mark keeps
    // the actions; a different one clears all four, so choices do not carry over to another login.
    if (loginMark == m_login) return;
    m_login = loginMark;
    gTotalAction.clear();
    gBalanceAction.clear();
    gDetailAction.clear();
    gStatementAction.clear();
}

void InstallStandardReports(RptManager& manager) { InstallStandardReports(manager, StdDrillContext{}); }

void InstallStandardReports(RptManager& manager, const StdDrillContext& context)
{
    // The lambdas below keep this raw pointer, so the manager has to outlive every use of them.
    RptManager* m = &manager;
    auto drill = std::make_shared<StdDrillContext>(context);
    if (!drill->session) drill->session = [m] { return m->session(); };
    // Has to come before setCallBack: the library's constructor supplies missing actions in drill,
    // and drill->actions is handed to the callback below. In the reverse order the callback could
    // get an empty function, and On_FilterOk would skip the layout.
    auto library = std::make_shared<clsDataLibrary>(drill);
    manager.setCallBack(std::make_shared<clsReportCallBack>(
        [m] { return m->session(); }, [m](const QString& name) { return m->ReportFormatByName(name); },
        drill->actions));
    manager.setDataLibrary(library);
    // The receivables total report stands for the whole set, so a second install does not register
    // the sources again.
    if (!manager.sources().has(StdReportName(Side::AR, StdReportKind::Total)))
        RegisterStandardReportSources(manager.sources());
}

void OpenSysReport(RptManager& manager, const Session& s, const QString& reportName, const QString& authId,
                   const QString& helpPath)
{
    const QString sysId = sideText(s.side);
    // The host's system, connection, login and help path are set before OpenReport, so they hold
    // this session's values when the report opens.
    HostSys& host = manager.hostSys();
    host.SetSysID(sysId);
    host.SetConnection(s.db);
    host.SetLogin(s.login);
    host.SetHelpPath(helpPath);
    QString operatorId = s.operatorId;
    std::shared_ptr<Db> connection = s.db;
    manager.OpenReport(reportName, sysId, authId, operatorId, connection, {}, {}, {}, {}, {}, false, false, {}, 0);
}

void ShowStandardReport(RptManager& manager, const Session& s, StdReportKind kind, StdReportActions& actions,
                        const QString& helpPath)
{
    // Drops the action an earlier run left for this kind. It takes effect just when actions is the
    // set the installed callbacks use.
    actions.of(kind).clear();
    OpenSysReport(manager, s, StdReportName(s.side, kind), StdReportAuthId(s.side, kind), helpPath);
}

}  // namespace arap
