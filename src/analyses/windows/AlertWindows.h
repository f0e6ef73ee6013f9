#pragma once
// The due-date and discount alerts ("报警查询条件" frmAlertTJ, the list
// "报警单" frmAlert) and the credit alerts ("信用预警条件" frmAlertXyTJ, the
// list "信用报警单" frmAlertXy). Each dialog stays loaded while its list
// lives; the claim system id + "060105" (due dates) or "060106" (credit)
// is held from a confirmation until the list closes.

namespace arap {

class WindowRegistry;

// "frmAlertTJ" and "frmAlertXyTJ", modal.
void RegisterAlertWindows(WindowRegistry& registry);

}  // namespace arap
