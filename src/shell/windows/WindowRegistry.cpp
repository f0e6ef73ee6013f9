/*
 * Finds a window's opener by its lower-cased name, runs it and settles who holds the request's
 * claim. After a modeless opening the claim is handed to the new form, a modal window is left to
 * release its own, and a request without an opener gives the claim back at once.
 */
#include "shell/windows/WindowRegistry.h"

#include "platform/suite/Login.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/RunningWindows.h"
#include "shell/clsTask.h"
#include "shell/windows/Forms.h"
#include "shell/windows/WindowHelpers.h"

namespace arap {

void ReleaseWindowClaim(const QString& claim)
{
    if (!claim.isEmpty() && hasGlobals() && globals().gLogin) clsTask().TaskEnd(claim);
}

namespace {

// The modeless window a request opened holds its claim; a second entry
// refused by that claim brings the window forward.
void noteClaimHolder(const WindowRequest& r, qint64 since)
{
    // A modal window has already finished when its opener returns, so there is no form left to
    // hand the claim to.
    if (r.claim.isEmpty() || r.modal) return;
    HandClaimToForm(r.claim, since);
    // The static initialiser installs the callback once, at the first modeless request with a
    // claim; its answer tells whether a holder was found.
    static const bool installed = [] {
        SetRunningWindowFront([](const QString& claim) {
            QWidget* f = FormHoldingClaim(claim);
            if (f) BringFormToFront(f);
            return f != nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace

// Adding a name again, in any case, replaces the earlier opener.
void WindowRegistry::add(const QString& name, WindowOpener opener) { m_openers.insert(name.toLower(), std::move(opener)); }

bool WindowRegistry::has(const QString& name) const { return m_openers.contains(name.toLower()); }

QStringList WindowRegistry::names() const { return m_openers.keys(); }

int WindowRegistry::open(const WindowRequest& request) const
{
    const auto it = m_openers.constFind(request.name.toLower());
    // An empty function under a known name is treated as not provided, although has() answers true
    // for it.
    if (it != m_openers.constEnd() && *it) {
        // Taken before the opener runs, so it marks the point after which the new form appears.
        const qint64 since = LastFormSerial();
        const int result = (*it)(request);
        noteClaimHolder(request, since);
        return result;
    }
    PlainMsgBox(QStringLiteral("此功能暂未提供。"));
    ReleaseWindowClaim(request.claim);
    return kWindowNotProvided;
}

int OpenWindow(const WindowRequest& request)
{
    // Without a session registry the empty one answers, so the caller gets the same message and
    // result as for an unknown name.
    static const WindowRegistry empty;
    const WindowRegistry* r = hasGlobals() && globals().gWindows ? globals().gWindows.get() : &empty;
    return r->open(request);
}

}  // namespace arap
