/*
 * Decides whether a bad-debt function or cancel closing may start, and opens its window.
 * Provision, occurrence and recovery first look for an open window, then check the period and the
 * set-up, and take the claim last, so a refused check leaves no new claim behind. The claim
 * travels in the WindowRequest; paths that open nothing after taking it give it back. The method
 * number from badDebtMethod selects the checks and, for provision, the window.
 */
#include "shell/windows/tavoMod.h"

#include "platform/suite/SysInfo.h"
#include "shell/FunctionGuards.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/Startup.h"
#include "shell/clsTask.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

namespace {

const QString kProvisionClaim = QStringLiteral("AR050601");

// Gives 0 when the system information is unavailable, a number none of the provision branches
// handles.
int badDebtMethod()
{
    const auto info = sessionSysInfo(globals());
    return info ? info->BadAccStyle() : 0;
}

// The period check of the bad-debt functions; false when it refused.
bool periodAllows()
{
    const QString refusal = LoginPeriodRefusal(globals());
    if (refusal.isEmpty()) return true;
    SysMsgBox(refusal, mb::Exclamation);
    return false;
}

// The parameters must belong to the method in use.
bool setupMatches(int method)
{
    // Missing parameters are refused just like those of another method.
    const auto para = ReadBadDebtPara(*globals().gDb.Conn);
    if (para && para->iJtStyle == method) return true;
    SysMsgBox(BadDebtSetupText(), mb::Exclamation);
    return false;
}

// Occurrence and recovery share their steps.
void openBadDebtFunction(const QString& window, const QString& claim)
{
    if (ActivateForm(window)) return;
    if (!periodAllows()) return;
    const int method = badDebtMethod();
    // Method 4, direct write-off, skips the set-up check.
    if (method != 4 && !setupMatches(method)) return;
    if (!clsTask().TaskBegin(claim)) return;
    WindowRequest r;
    r.name = window;
    r.modal = true;
    r.claim = claim;
    OpenWindow(r);
}

}  // namespace

void OpenBadDebtProvision()
{
    // Both windows come to the front when both are open.
    const bool provisionOpen = ActivateForm(QStringLiteral("frmBpre"));
    // Called separately, because joining the calls with || would skip this one when the first
    // window is open.
    const bool agesOpen = ActivateForm(QStringLiteral("frmAge"));
    if (provisionOpen || agesOpen) return;

    const int method = badDebtMethod();
    if (method == 4) {
        SysMsgBox(QStringLiteral("直接转销法不能计提坏账。"), mb::Information);
        return;
    }
    if (!periodAllows()) return;
    if (!setupMatches(method)) return;
    // The dereference relies on setupMatches having just found the parameters. A provision date
    // already present means this year's provision is done.
    if (!ReadBadDebtPara(*globals().gDb.Conn)->dJtDate.isEmpty()) {
        SysMsgBox(QStringLiteral("本年度已计提过坏账"), mb::Exclamation);
        return;
    }

    // A claim left from an earlier attempt of this session goes first.
    clsTask task;
    task.TaskEnd(kProvisionClaim);
    if (!task.TaskBegin(kProvisionClaim)) return;

    WindowRequest r;
    r.claim = kProvisionClaim;
    switch (method) {
    case 2:
        r.name = QStringLiteral("frmBpre");
        r.members.insert(QStringLiteral("GridCols"), 3);
        r.members.insert(QStringLiteral("GridHeader"),
                         QStringLiteral("^   销售总额   |^   计提比率   |^   坏账准备   "));
        OpenWindow(r);
        return;
    case 1:
        r.name = QStringLiteral("frmBpre");
        r.members.insert(QStringLiteral("Caption"), QStringLiteral("应收账款百分比法"));
        r.members.insert(QStringLiteral("GridHeader"),
                         QStringLiteral("^ 应收账款总额 |^  计提比率 |^  坏账准备 |^ 坏账准备余额 |^  本次计提 "));
        OpenWindow(r);
        return;
    case 3:
        // Provision by age needs its age brackets, so it is refused without them.
        if (!HasBadDebtAges(*globals().gDb.Conn)) {
            SysMsgBox(BadDebtSetupText(), mb::Exclamation);
            // Nothing opens: the claim goes back at once.
            task.TaskEnd(kProvisionClaim);
            return;
        }
        r.name = QStringLiteral("frmAge2");
        r.modal = true;
        OpenWindow(r);
        return;
    default:
        // No method this module knows: nothing opens, nothing stays claimed.
        task.TaskEnd(kProvisionClaim);
        return;
    }
}

void OpenBadDebtOccurrence() { openBadDebtFunction(QStringLiteral("frmBoccur"), QStringLiteral("AR050602")); }

void OpenBadDebtRecovery() { openBadDebtFunction(QStringLiteral("frmBback"), QStringLiteral("AR050603")); }

// Unlike the other bad-debt functions, the query runs no period or set-up check; only the claim
// can stop it.
void OpenBadDebtQuery()
{
    const QString claim = QStringLiteral("AR050604");
    clsTask task;
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim)) return;
    WindowRequest r;
    r.name = QStringLiteral("frmBfind");
    r.claim = claim;
    OpenWindow(r);
}

// The claim is already held on entry, so it is passed to the window or, on refusal, ended here.
void OpenCancelClosing()
{
    Globals& g = globals();
    const QString claim = g.sysId + QStringLiteral("0806");
    const auto info = sessionSysInfo(g);
    // With a first period of 3, a last closed period of 2 means nothing is closed this year; 3
    // opens the window.
    if (info && info->LastClosedPeriod() >= info->FirstPeriod()) {
        WindowRequest r;
        r.name = QStringLiteral("frmQXJZ");
        r.modal = true;
        r.claim = claim;
        OpenWindow(r);
        return;
    }
    SysMsgBox(QStringLiteral("本年度没有结账"), mb::Exclamation);
    clsTask().TaskEnd(claim);
}

}  // namespace arap
