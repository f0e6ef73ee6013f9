#pragma once
// The receipts (payments) aging: the condition dialog FrmYSSKFX1 and the
// result window FrmYSSKFX2. The dialog stays loaded, hidden, while the
// window lives: every run reads its dates and options. The claim system
// id + "060302" is held from a confirmation until the window closes, or
// until the dialog closes when no window was shown.

namespace arap {

class WindowRegistry;

// "FrmYSSKFX1" (modal) and "FrmYSSKFX2" (brought forward when open).
void RegisterRcptAgingWindows(WindowRegistry& registry);

}  // namespace arap
