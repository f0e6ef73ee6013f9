/*
 * Registers the debt analysis dialog and its result window by name. The dialog's entry opens it
 * through its own ShowDialog, which decides whether it stays registered afterwards. The result
 * window's entry never creates a window: it only brings an open one forward, since a confirmation
 * in the dialog makes it.
 */
#include "analyses/windows/DebtWindows.h"

#include "analyses/windows/FrmYSQKFX1.h"
#include "analyses/windows/Frmysqkfx2.h"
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

void RegisterDebtWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmYSQKFX1"), [](const WindowRequest&) { return FrmYSQKFX1::ShowDialog(); });
    registry.add(QStringLiteral("Frmysqkfx2"), [](const WindowRequest& r) {
        // The claim that came with the request is given up first, on both paths, because bringing
        // a window forward starts no new work.
        ReleaseWindowClaim(r.claim);
        Frmysqkfx2* open = Frmysqkfx2::openInstance();
        // Answers 0 when there is no result window and 1 when one was activated.
        if (!open) return 0;
        ActivateForm(QStringLiteral("Frmysqkfx2"));
        return 1;
    });
}

}  // namespace arap
