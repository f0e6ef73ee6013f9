#pragma once
// The verification detail report's routines: the condition from the host's
// list filter, and the run that shows the server's rows in the one report
// window. The currency and spread style of the last condition are kept for
// the login that ran it.
#include <QString>

namespace arap {

class WindowRegistry;

struct ModQueryState {
    // The currency of the last report condition.
    QString gRptExch;
    // The spread style of the last verification-detail condition: False
    // documents with their verifications, True receipts (payments) with
    // the documents they settled.
    bool gSpreadStyle = false;
};

// The state of the installed login; a new login (or none) starts afresh.
ModQueryState& ModQuery();

// Shows the report's filter and builds the condition document from its
// items; "" when the user cancels or the host has no filter for the report.
QString GetCancelCondition();

// Runs the report: the condition, the layout of the side and spread style,
// the one report window, the server's rows. A cancelled filter opens
// nothing (and leaves an open report as it is).
void ShowCancelDetail();

// "ShowCancelDetail", the host command's routine.
void RegisterVerifyDetailWindow(WindowRegistry& registry);

}  // namespace arap
