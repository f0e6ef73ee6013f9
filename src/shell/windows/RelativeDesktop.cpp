/*
 * Builds the login's menu, hands it to the command tree, and keeps the tree's shown state in the
 * session globals, from where docking passes it on to the main window's listeners.
 */
#include "shell/windows/RelativeDesktop.h"

#include "platform/host/CommandTree.h"
#include "platform/suite/Login.h"
#include "platform/suite/MenuBuilder.h"
#include "shell/Globals.h"
#include "shell/windows/frmMain.h"

namespace arap {

QDomDocument InitMenu(Login& login, CommandTree* tree, QWidget* panel)
{
    (void)panel;
    if (tree) {
        tree->setStatus(1);
        tree->setSubSystem(login.SysID());
    }
    // Without a system database the result is a null document, and the tree has its status and
    // subsystem set but receives no menu.
    if (!login.systemDb()) return QDomDocument();
    QDomDocument menu = BuildMenuXml(*login.systemDb(), login.SysID(), login.AccId(), login.UserId());
    if (tree && !menu.isNull()) tree->SetMenu(menu);
    return menu;
}

void ShowCommandTree(bool shown)
{
    // Must be set before docking, which reads it back through IsTreeShown() for the signal.
    globals().gTreeShown = shown;
    DockCommandTree(0, false);
}

bool IsTreeShown() { return hasGlobals() && globals().gTreeShown; }

void DockCommandTree(int top, bool intoFlow)
{
    (void)top;
    (void)intoFlow;
    frmMain* main = MainForm();
    if (!main) return;
    main->SetMenuState(true);
    if (main->m_oMenu && main->Picture2) main->m_oMenu->setGeometry(0, 0, main->Picture2->width(), main->Picture2->height());
    emit main->commandTreeShown(IsTreeShown());
}

}  // namespace arap
