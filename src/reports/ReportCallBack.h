#pragma once
// The module's answers to the report manager for its reports: the filter
// defaults and the column flags of a report's filter (clsReportCallBack),
// the data objects of the standard reports (clsDataLibrary), the routines
// that open the standard reports, and the stored format action of each
// report kind.
#include "platform/reportmgr/RptTypes.h"
#include "reports/StandardReports.h"

#include <QString>
#include <functional>

namespace arap {

class RptManager;

// Fills the empty ends of the filter items of the module's twelve reports
// with their defaults and, on the eight standard reports, flags the code
// and name columns of the format. Any other report: nothing.
void InitReportFilter(const Session& session, const QString& reportName, RptFilter& filter, RptFormat* format);

struct StdReportActions;

class clsReportCallBack : public IRptCallBack {
public:
    // formatOf: the format of an open report by name (null: none);
    // actions: the stored format actions of the kinds.
    explicit clsReportCallBack(std::function<Session()> session,
                               std::function<RptFormat*(const QString&)> formatOf = {},
                               std::function<StdReportActions&()> actions = {})
        : m_session(std::move(session)), m_formatOf(std::move(formatOf)), m_actions(std::move(actions))
    {
    }
    void On_InitFilter(const QString& reportName, RptFilter& filter, RptFormat* format) override;
    // The aging analysis', the verification detail report's and the
    // standard reports' filters are checked: a refusal is shown in the plain box and sets Cancel. A
    // standard report's format then takes its kind's stored action again.
    // Other reports: accepted.
    void On_FilterOk(const QString& reportName, RptFilter& filter, bool& Cancel) override;

private:
    std::function<Session()> m_session;
    std::function<RptFormat*(const QString&)> m_formatOf;
    std::function<StdReportActions&()> m_actions;
};

struct StdDrillContext;

// Hands the report manager the data object, a new drill-down object and the
// actions of a standard report; returns true for every name and sets
// nothing for any other.
class clsDataLibrary : public IRptDataLibrary {
public:
    // No stored actions given: the library keeps its own.
    explicit clsDataLibrary(std::shared_ptr<StdDrillContext> context = {});
    bool GetCallBackPoint(const QString& strReportName, std::shared_ptr<IRptDataObject>& objDataAccess,
                          std::shared_ptr<IRptGetSub>& objGetSub, std::shared_ptr<RptRefInterface>& objRefinterface,
                          std::shared_ptr<RptFilter>& objFilter, QVariant& objUserFunc, bool& blnShieldListForm,
                          std::shared_ptr<RptActionList>& objAction, bool& blnShowHightFilter) override;

private:
    std::shared_ptr<StdDrillContext> m_context;
    std::shared_ptr<StdReportActions> m_ownActions;
};

// The last action the user picked in each kind's report ("金额式", ...; empty:
// none), shared by the two sides' variants; empty when a login starts.
struct StdReportActions {
    QString gTotalAction;
    QString gBalanceAction;
    QString gDetailAction;
    QString gStatementAction;
    QString& of(StdReportKind kind);
    // Empties the four when the login is another than the one last seen.
    void watchLogin(const void* loginMark);

private:
    const void* m_login = nullptr;
};

// Installs the module's callbacks, data library and data objects in the
// manager (again is harmless). The context's session defaults to the
// manager's.
void InstallStandardReports(RptManager& manager, const StdDrillContext& context);
void InstallStandardReports(RptManager& manager);

// Hands the host the module's context and opens the report.
void OpenSysReport(RptManager& manager, const Session& session, const QString& reportName, const QString& authId,
                   const QString& helpPath);
// ShowTotalReport ... ShowStatementReport: clears the kind's stored action
// and opens the current side's report of the kind.
void ShowStandardReport(RptManager& manager, const Session& session, StdReportKind kind, StdReportActions& actions,
                        const QString& helpPath);

}  // namespace arap
