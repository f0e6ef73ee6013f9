#pragma once
// The collection (收款预测) and payment forecast (付款预测): the condition
// dialog frmSkyc and the result window FrmYsSkYc2. The dialog stays
// loaded, hidden, while the window lives, so "查询" shows the last choice
// again. The claim system id + "060305" is held from a confirmation until
// the window closes.

namespace arap {

class WindowRegistry;

// "frmSkyc" (modal) and "FrmYsSkYc2" (brought forward when open).
void RegisterForecastWindows(WindowRegistry& registry);

}  // namespace arap
