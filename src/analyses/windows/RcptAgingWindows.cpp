/*
 * Registers the openers of the aging dialog and its result window under their names, so a caller
 * reaches them with a WindowRequest alone. The first runs the dialog; the second brings forward a
 * result window that is already open and creates none.
 */
#include "analyses/windows/RcptAgingWindows.h"

#include "analyses/windows/FrmYSSKFX1.h"
#include "analyses/windows/FrmYSSKFX2.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/ReportPrinter.h"
#include "platform/suite/SysInfo.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "shell/Globals.h"
#include "shell/LedgerSheet.h"
#include "shell/windows/FieldGuards.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/LookupCombos.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/Viewers.h"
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
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>

namespace arap {

void RegisterRcptAgingWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("FrmYSSKFX1"), [](const WindowRequest& r) {
        FrmYSSKFX1* d = FrmYSSKFX1::instance();
        // SCXform is replaced only when the request names a target; otherwise the dialog keeps the
        // one it had.
        const QString target = r.members.value(QStringLiteral("SCXform")).toString();
        if (!target.isEmpty()) d->SCXform = target;
        return FrmYSSKFX1::ShowDialog();
    });
    registry.add(QStringLiteral("FrmYSSKFX2"), [](const WindowRequest& r) {
        // The request's claim is released before the look-up, so it goes back even when no window
        // is open and 0 is returned.
        ReleaseWindowClaim(r.claim);
        if (!FrmYSSKFX2::openInstance()) return 0;
        ActivateForm(QStringLiteral("FrmYSSKFX2"));
        return 1;
    });
}

}  // namespace arap
