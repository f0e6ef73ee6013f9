#include "shell/windows/WindowRegistry.h"

#include "shell/CommandTable.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/ShellWindows.h"
#include "settings/windows/frmArchive.h"
#include "documents/windows/frmVouchLr.h"
#include "shell/windows/CardTemplatePrint.h"
#include "shell/windows/Notes.h"
#include "shell/windows/frmNumberRule.h"
#include "platform/suite/Login.h"

namespace arap {

void ReleaseWindowClaim(const QString& claim)
{
    if (!claim.isEmpty() && hasGlobals() && globals().gLogin) clsTask().TaskEnd(claim);
}

void WindowRegistry::add(const QString& name, WindowOpener opener) { m_openers.insert(name.toLower(), std::move(opener)); }

bool WindowRegistry::has(const QString& name) const { return m_openers.contains(name.toLower()); }

QStringList WindowRegistry::names() const { return m_openers.keys(); }

int WindowRegistry::open(const WindowRequest& request) const
{
    const auto it = m_openers.constFind(request.name.toLower());
    if (it != m_openers.constEnd() && *it) return (*it)(request);
    PlainMsgBox(QStringLiteral("此功能暂未提供。"));
    ReleaseWindowClaim(request.claim);
    return kWindowNotProvided;
}

int OpenWindow(const WindowRequest& request)
{
    static const WindowRegistry empty;
    const WindowRegistry* r = hasGlobals() && globals().gWindows ? globals().gWindows.get() : &empty;
    return r->open(request);
}

void RegisterModuleWindows(WindowRegistry& registry)
{
    // The notebook of the tools menu.
    registry.add(QStringLiteral("frmNote"), [](const WindowRequest&) {
        Globals& g = globals();
        if (!g.gLogin || !g.gLogin->systemDb()) return 0;
        NoteTool(*g.gLogin->systemDb(), g.gLogin->UserId(), g.gLogin->LoginDate());
        return 1;
    });
    RegisterShellWindows(registry);
    RegisterArchiveWindows(registry);
    RegisterDocumentWindows(registry);
    // The bill design (templates of the cards; a card number among the
    // members opens its templates of the kind given) and the bill number
    // set-up.
    const WindowOpener billDesign = [](const WindowRequest& r) {
        if (!globals().gDb.Conn) return 0;
        const int result = OpenBillDesign(r.members.value(QStringLiteral("cardNum")).toString(),
                                          r.members.value(QStringLiteral("iKind")).toInt());
        if (!r.claim.isEmpty() && globals().gLogin) clsTask().TaskEnd(r.claim);
        return result;
    };
    registry.add(kBillDesignWindow, billDesign);
    registry.add(kBillSetupWindow, OpenNumberRules);
}

}  // namespace arap
