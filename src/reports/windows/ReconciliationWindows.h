#pragma once
// The reconciliation with the general ledger: the condition dialog
// "对账条件" (frmDZTJ), the result window "对账结果" (frmDZ) and the detail
// window "对账明细" (frmDzDetail). The figures come from the public
// service's reconciliation queries (platform/suite/Reconciliation.h); the
// dialog stays loaded while the result window lives, and the claim
// system id + "060205" is held from a confirmation until the result
// window closes.

namespace arap {

class WindowRegistry;

// "frmDZTJ" (modal) and "frmDZ" (the opening reconciliation's road: the
// request in the member "sXml", the account entries in "CombItem").
void RegisterReconciliationWindows(WindowRegistry& registry);

}  // namespace arap
