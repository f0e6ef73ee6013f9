#include "shell/windows/RelativeDesktop.h"

#include "platform/host/CommandTree.h"
#include "platform/suite/Login.h"
#include "platform/suite/MenuBuilder.h"

namespace arap {

QDomDocument InitMenu(Login& login, CommandTree* tree, QWidget* panel)
{
    (void)panel;
    if (tree) {
        tree->setStatus(1);
        tree->setSubSystem(login.SysID());
    }
    if (!login.systemDb()) return QDomDocument();
    QDomDocument menu = BuildMenuXml(*login.systemDb(), login.SysID(), login.AccId(), login.UserId());
    if (tree && !menu.isNull()) tree->SetMenu(menu);
    return menu;
}

}  // namespace arap
