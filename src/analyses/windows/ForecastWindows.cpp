/*
 * Registers the forecast condition dialog and its result window by name. The dialog is opened
 * through its own ShowDialog, while the result window's entry can only bring an existing window to
 * the front.
 */
#include "analyses/windows/ForecastWindows.h"

#include "analyses/windows/frmSkyc.h"
#include "analyses/windows/FrmYsSkYc2.h"
#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/ReportPrinter.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/Globals.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

namespace arap {

void RegisterForecastWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmSkyc"), [](const WindowRequest&) { return frmSkyc::ShowDialog(); });
    registry.add(QStringLiteral("FrmYsSkYc2"), [](const WindowRequest& r) {
        // Released before the window is looked up, so the request's claim is given back even when
        // nothing is open.
        ReleaseWindowClaim(r.claim);
        // No window is created here; 0 tells the caller that nothing was brought forward, 1 that
        // the open window was.
        if (!FrmYsSkYc2::openInstance()) return 0;
        ActivateForm(QStringLiteral("FrmYsSkYc2"));
        return 1;
    });
}

}  // namespace arap
