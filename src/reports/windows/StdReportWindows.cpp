/*
 * Registers four routines that open the standard reports in the desktop's report manager. A
 * request first gives its window claim back, then needs the global manager to be an RptDesk;
 * otherwise the user gets a message and the result is kWindowNotProvided. The drill-down callbacks
 * are installed before the report is shown.
 */
#include "reports/windows/StdReportWindows.h"

#include "platform/reportmgr/windows/RptDesk.h"
#include "reports/ReportCallBack.h"
#include "reports/windows/StdDrillWindows.h"
#include "shell/CurrentSession.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

StdReportActions& CurrentStdReportActions()
{
    // One instance lasts for the whole process; each call tells it the present login's address, or
    // null without globals, before returning it.
    static StdReportActions actions;
    actions.watchLogin(hasGlobals() ? static_cast<const void*>(globals().gLogin.get()) : nullptr);
    return actions;
}

void RegisterStandardReportWindows(WindowRegistry& registry)
{
    const struct {
        const char* routine;
        StdReportKind kind;
    } routines[] = {{"ShowTotalReport", StdReportKind::Total},
                    {"ShowBalanceReport", StdReportKind::Balance},
                    {"ShowDetailReport", StdReportKind::Detail},
                    {"ShowStatementReport", StdReportKind::Statement}};
    for (const auto& r : routines) {
        // Copied so that the handler holds its own value; the routines table is gone once
        // registration returns.
        const StdReportKind kind = r.kind;
        registry.add(QLatin1String(r.routine), [kind](const WindowRequest& request) {
            ReleaseWindowClaim(request.claim);
            Globals& g = globals();
            auto* desk = dynamic_cast<RptDesk*>(g.gRptMgr.get());
            if (!desk) {
                PlainMsgBox(QStringLiteral("此功能暂未提供。"));
                return kWindowNotProvided;
            }
            InstallStandardReportWindows(desk->manager());
            ShowStandardReport(desk->manager(), CurrentSession(), kind, CurrentStdReportActions(), g.helpFile);
            return 1;
        });
    }
}

}  // namespace arap
