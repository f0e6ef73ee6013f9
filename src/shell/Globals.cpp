/*
 * Keeps the pointer to the installed Globals and makes the current session from it anew on each
 * call.
 */
#include "shell/Globals.h"

#include "platform/db/Error.h"
#include "shell/CurrentSession.h"
#include "platform/session/Messages.h"
#include "shell/LoginSession.h"

namespace arap {

namespace {
Globals* g_current = nullptr;
}

Globals& globals()
{
    if (!g_current) throw Error(50000, QStringLiteral("globals"), QStringLiteral("模块尚未启动"));
    return *g_current;
}

bool hasGlobals() { return g_current != nullptr; }

Session CurrentSession() { return SessionOf(globals()); }

bool HasCurrentSession() { return hasGlobals(); }

// Scopes must end in the reverse order of their start, as each restores the pointer it found.
GlobalsScope::GlobalsScope(Globals& g) : m_previous(g_current) { g_current = &g; }

GlobalsScope::~GlobalsScope() { g_current = m_previous; }

QString appTitleFor(const QString& sysId)
{
    return sideAppTitle(sideOf(sysId));
}

}  // namespace arap
