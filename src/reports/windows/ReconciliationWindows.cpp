/*
 * Registers two openers under the names by which windows are requested. The condition dialog runs
 * modally and its result is the opener's return value. The result window is instead filled from
 * the request's members: condition text first, then the account entries, then a click on the entry
 * that matches the condition.
 */
#include "reports/windows/ReconciliationWindows.h"

#include "ledgers/windows/FrmYEKMCX.h"
#include "ledgers/windows/LedgerCombos.h"
#include "platform/print/PrintControl.h"
#include "platform/suite/Reconciliation.h"
#include "platform/suite/SysInfo.h"
#include "platform/text/ByteText.h"
#include "platform/ui/BigButtonBar.h"
#include "platform/ui/ToolBarButtons.h"
#include "reports/windows/frmDZ.h"
#include "reports/windows/frmDZTJ.h"
#include "shell/Globals.h"
#include "shell/windows/FilterBoxes.h"
#include "shell/windows/Forms.h"
#include "shell/windows/frmMain.h"
#include "shell/windows/GridPrinting.h"
#include "shell/windows/ShellWindows.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"
#include "shell/windows/ZorvGridSP.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace arap {

void RegisterReconciliationWindows(WindowRegistry& registry)
{
    registry.add(QStringLiteral("frmDZTJ"), [](const WindowRequest&) { return ShowModal(frmDZTJ::instance()); });
    // The opening reconciliation: a new result window in opening mode on
    // the account of the request.
    registry.add(QStringLiteral("frmDZ"), [](const WindowRequest& r) {
        // A result window that is still loaded is unloaded first, so nothing of its earlier state
        // carries over into this request.
        if (frmDZ* open = frmDZ::openInstance()) UnloadForm(open);
        frmDZ* w = frmDZ::instance();
        w->sXml = r.members.value(QStringLiteral("sXml")).toString();
        w->CombItem->clear();
        w->CombItem->addItems(r.members.value(QStringLiteral("CombItem")).toStringList());
        w->LabItem->setVisible(true);
        w->CombItem->setVisible(true);
        const QString account = DzAttribute(w->sXml, QStringLiteral("ccode"));
        // Entries are compared by their code part with the condition's ccode. Without a match the
        // first entry stays chosen; if several match, the last one wins.
        int at = 0;
        for (int i = 0; i < w->CombItem->count(); ++i)
            if (GetCodePart(w->CombItem->itemText(i)) == account) at = i;
        // The click comes after sXml and the list are set, so a handler finds both ready. The
        // period labels are cleared afterwards, so no text from the click stays in them.
        ClickEntry(w->CombItem, at);
        w->LabPeriod->clear();
        w->LblPeriod->clear();
        return 1;
    });
}

}  // namespace arap
