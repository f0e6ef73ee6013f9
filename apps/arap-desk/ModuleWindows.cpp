/*
 * Fills a window registry by passing the same registry to the register function of one subsystem
 * after another, from the shell's own windows to the alerts. It keeps no state and returns
 * nothing, so the result is whatever those functions leave in the registry. The desktop calls it
 * on a newly made registry that it has stored in the session, before the facade is given its
 * command line and the module starts.
 */
#include "arap-desk/ModuleWindows.h"

#include "analyses/windows/AlertWindows.h"
#include "analyses/windows/DebtWindows.h"
#include "analyses/windows/RcptAgingWindows.h"
#include "analyses/windows/ForecastWindows.h"
#include "documents/windows/frmVouchLr.h"
#include "exchange_baddebt/windows/frmBback.h"
#include "exchange_baddebt/windows/frmBfind.h"
#include "exchange_baddebt/windows/FrmHdsy.h"
#include "exchange_baddebt/windows/frmBoccur.h"
#include "exchange_baddebt/windows/frmBpre.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "notes/windows/frmPJadd.h"
#include "opening/windows/frmEnd.h"
#include "opening/windows/frmQXJZ.h"
#include "opening/windows/frmbFilter.h"
#include "posting/windows/frmCancel.h"
#include "queries/windows/FrmFindList.h"
#include "reports/windows/FrmYSZLFX2.h"
#include "reports/windows/ReconciliationWindows.h"
#include "reports/windows/StdReportWindows.h"
#include "reports/windows/frmTableManager.h"
#include "settings/windows/frmAccParaSet.h"
#include "settings/windows/frmArchive.h"
#include "settings/windows/frmKmset.h"
#include "settlements/windows/frmBalance.h"
#include "settlements/windows/frmCloseLr.h"
#include "settlements/windows/frmVoucherList.h"
#include "settlements/windows/frmCloseTJ.h"
#include "settlements/windows/frmVouchTJ.h"
#include "remote/windows/frmRmtLst.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowRegistry.h"
#include "transfers/windows/FrmRedTJ.h"
#include "transfers/windows/frmBZ.h"
#include "transfers/windows/frmYscyf.h"
#include "transfers/windows/frmYscys.h"
#include "verification/windows/frmExport.h"
#include "vouchers/windows/FrmZDKJ.h"

namespace arap {

// A new subsystem needs two entries here: its header among the includes and its call in the body.
// The header alone compiles without complaint but leaves its openers out of the registry. The
// caller keeps ownership of the registry, which is passed on by reference.
void RegisterModuleWindows(WindowRegistry& registry)
{
    // The calls run in the order written, with the shell first. How a name entered twice is
    // treated is up to the registry; nothing here checks for it.
    RegisterShellWindows(registry);
    RegisterArchiveWindows(registry);
    RegisterOptionsWindow(registry);
    RegisterSettingsWindow(registry);
    RegisterDocumentWindows(registry);
    RegisterSettlementWindows(registry);
    RegisterDocumentListWindows(registry);
    RegisterContractSettlementWindows(registry);
    RegisterOrderPickerWindow(registry);
    RegisterReceiptListWindows(registry);
    RegisterVerificationWindows(registry);
    RegisterPostingWindows(registry);
    RegisterVoucherWindows(registry);
    RegisterNoteWindows(registry);
    RegisterProvisionWindows(registry);
    RegisterOccurrenceWindows(registry);
    RegisterRecoveryWindows(registry);
    RegisterBadQueryWindows(registry);
    RegisterExchangeWindows(registry);
    RegisterMonthEndWindows(registry);
    RegisterCancelClosingWindow(registry);
    RegisterOpeningBalanceWindows(registry);
    RegisterTransferWindows(registry);
    RegisterYscyfWindow(registry);
    RegisterYscysWindow(registry);
    RegisterRedOffsetWindows(registry);
    RegisterDocumentQueryWindows(registry);
    RegisterRemoteWindows(registry);
    RegisterLedgerWindows(registry);
    RegisterStandardReportWindows(registry);
    RegisterReconciliationWindows(registry);
    RegisterDebtWindows(registry);
    RegisterRcptAgingWindows(registry);
    RegisterForecastWindows(registry);
    RegisterAgingWindows(registry);
    RegisterReportListWindow(registry);
    RegisterAlertWindows(registry);
}

}  // namespace arap
