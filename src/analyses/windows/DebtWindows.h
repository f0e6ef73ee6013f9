#pragma once
// The debt analysis (欠款分析): the condition dialog FrmYSQKFX1 and the
// result window Frmysqkfx2. The dialog stays loaded, hidden, while the
// window lives: every run reads its settings. The claim system id +
// "060303" is held from a confirmation until the window closes.

namespace arap {

class WindowRegistry;

// "FrmYSQKFX1" (modal) and "Frmysqkfx2" (brought forward when open).
void RegisterDebtWindows(WindowRegistry& registry);

}  // namespace arap
