#include "shell/windows/WindowRegistry.h"

#include "platform/suite/Login.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"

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

}  // namespace arap
