#pragma once
// The commands of the side's four standard reports: ShowTotalReport,
// ShowBalanceReport, ShowDetailReport and ShowStatementReport open the
// report in the desktop's report manager.
namespace arap {

class WindowRegistry;
struct StdReportActions;

void RegisterStandardReportWindows(WindowRegistry& registry);
// The stored format actions of the login that runs.
StdReportActions& CurrentStdReportActions();

}  // namespace arap
