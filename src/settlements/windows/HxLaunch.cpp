/*
 * Starts the verification of a bill from its card. The launch first asks for a refusal, then takes
 * the claim, builds a request from the head and lines, stores the chosen mode and opens the
 * condition window with the request flattened into a member map. Request building does no checking
 * of its own, so the refusal test has to run before it.
 */
#include "settlements/windows/HxLaunch.h"

#include "platform/docsvc/DocXml.h"
#include "platform/docsvc/close/CloseRules.h"
#include "platform/session/Direction.h"
#include "platform/suite/SysInfo.h"
#include "shell/Globals.h"
#include "shell/MessageBox.h"
#include "shell/clsTask.h"
#include "shell/windows/UserSettings.h"
#include "shell/windows/WindowRegistry.h"

namespace arap {

namespace {

// Shared by the reader and the writer of the mode at the end, so both address the same entry.
const QString kSameHxKey = QStringLiteral("Options/SameHx");

}  // namespace

QVariantMap HxRequest::members() const
{
    // The inner map for the verification window travels inside the outer one for the condition
    // window, so shared values such as the date, partner and mode are written into both and must
    // stay equal.
    QVariantMap hx;
    hx.insert(QStringLiteral("cRPFlag"), rpFlag);
    hx.insert(QStringLiteral("CombDw"), partners);
    hx.insert(QStringLiteral("cDwCode"), partner);
    hx.insert(QStringLiteral("cJSDExchName"), currency);
    hx.insert(QStringLiteral("dHxDate"), hxDate);
    hx.insert(QStringLiteral("bSameHx"), sameCurrency);
    // In same-currency mode the key is left out altogether, not sent empty.
    if (!sameCurrency) hx.insert(QStringLiteral("iJSDExchRate"), rate);
    hx.insert(QStringLiteral("CancelMode"), 0);
    hx.insert(QStringLiteral("cVouchID"), number);
    hx.insert(QStringLiteral("cSign"), sign);
    hx.insert(QStringLiteral("Filter1"), QVariant::fromValue(settlementFilter));
    hx.insert(QStringLiteral("Filter2"), QVariant::fromValue(billFilter));

    QVariantMap tj;
    tj.insert(QStringLiteral("bSameHx"), sameCurrency);
    tj.insert(QStringLiteral("IsAuto"), false);
    tj.insert(QStringLiteral("CancelMode"), 0);
    tj.insert(QStringLiteral("txtDwCode1"), partner);
    tj.insert(QStringLiteral("CboType"), typeEntry);
    tj.insert(QStringLiteral("txtDate"), hxDate);
    // A different-currency verification shows a single blank currency.
    tj.insert(QStringLiteral("CboExchName"), sameCurrency ? currency : QString());
    tj.insert(QStringLiteral("SSTab1Pages"), QVariantList{false, false});
    tj.insert(QStringLiteral("FrmHx"), hx);
    return tj;
}

HxRequest BuildHxRequest(Side side, const RowValues& head, const QList<RowValues>& lines, const QDate& loginDate,
                         bool sameCurrency)
{
    HxRequest r;
    r.rpFlag = head.value(QStringLiteral("cVouchType"));
    r.number = head.value(QStringLiteral("cVouchID"));
    r.currency = head.value(QStringLiteral("cexch_name"));
    r.rate = head.value(QStringLiteral("iExchRate"));
    r.hxDate = loginDate;
    r.sameCurrency = sameCurrency;
    // One test settles both the sign and the list entry, so they cannot disagree: not reversed
    // gives "Z" and 0, reversed gives "F" and 1.
    const bool own = !writeOffReverses(r.rpFlag, side);
    r.sign = own ? QStringLiteral("Z") : QStringLiteral("F");
    r.typeEntry = own ? 0 : 1;

    const QString abbr = side == Side::AR ? QStringLiteral("cCusAbbName") : QStringLiteral("cVenAbbName");
    QStringList codes;
    for (const RowValues& l : lines) {
        // Expense lines name no partner to verify against. For other lines with codes A01, A02,
        // A01 the list gets two entries, and A01 becomes the partner both filters use.
        if (l.value(QStringLiteral("iType")).toInt() == closebill::kExpenseKind) continue;
        const QString code = l.value(QStringLiteral("cCusVen"));
        if (codes.contains(code)) continue;
        codes << code;
        r.partners << code + QLatin1Char(' ') + l.value(abbr);
    }
    // Stays empty when no line is left, and the filters would then be built on an empty code.
    r.partner = codes.value(0);

    r.settlementFilter = ReferFilter()
                             .andAtMost(QStringLiteral("dVouchDate"), loginDate)
                             .andEqual(QStringLiteral("cDwCode"), r.partner)
                             .andEqual(QStringLiteral("cVouchType"), r.rpFlag)
                             .andEqual(QStringLiteral("cVouchID"), r.number);
    // Unlike the filter above, this one is not tied to the bill's number; documents without a sign
    // are admitted beside those of the wanted sign.
    r.billFilter = ReferFilter()
                       .andAtMost(QStringLiteral("dVouchDate"), loginDate)
                       .andEqual(QStringLiteral("cDwCode"), r.partner)
                       .andEqualOrNull(QStringLiteral("cSign"), r.sign);
    // Only a same-currency verification narrows the documents to the bill's currency; otherwise
    // they may be in any.
    if (sameCurrency) r.billFilter.andEqual(QStringLiteral("cExch_Name"), r.currency);
    return r;
}

QString HxRefusal(const SysInfo& info, const QList<RowValues>& lines)
{
    const QDate start = info.StartDate();
    // Periods compare only within the start year: with a start in period 3 of the login year,
    // period 2 is refused. An invalid start date skips the test.
    if (start.isValid() && start.year() == info.Year() && info.LoginPeriod() < info.FirstPeriod())
        return QStringLiteral("核销日期应大于等于系统启用日期");
    // With period 5 the last one closed, a login in 5 is refused and one in 6 goes on.
    if (info.LastClosedPeriod() >= info.LoginPeriod()) return QStringLiteral("核销日期所在月已结账，请重新输入日期");
    // One line below the expense kind is enough to let the bill through; an empty list falls to
    // the refusal.
    for (const RowValues& l : lines)
        if (l.value(QStringLiteral("iType")).toInt() < closebill::kExpenseKind) return QString();
    return QStringLiteral("款项类型只有其他费用的单据不能核销");
}

bool LaunchHx(Side side, const RowValues& head, const QList<RowValues>& lines, bool sameCurrency)
{
    const Globals& g = globals();
    if (!g.gSysInfo) return false;
    if (const QString refusal = HxRefusal(*g.gSysInfo, lines); !refusal.isEmpty()) {
        SysMsgBox(refusal, mb::Information);
        return false;
    }
    // Taken afresh: a verification window left open gives its claim up.
    const QString claim = sideText(side) + QStringLiteral("050201");
    clsTask task;
    // The end has to come before the begin, as the claim is the same text for both. If the begin
    // fails, nothing is stored or opened.
    task.TaskEnd(claim);
    if (!task.TaskBegin(claim)) return false;
    const HxRequest request = BuildHxRequest(side, head, lines, g.gSysInfo->LoginDate(), sameCurrency);
    // Kept before the window opens, so the choice is remembered whatever the user does there.
    KeepHxSameCurrency(sameCurrency);
    WindowRequest r;
    r.name = QStringLiteral("FrmHxTJ");
    r.modal = true;
    r.members = request.members();
    r.claim = claim;
    OpenWindow(r);
    return true;
}

// A missing entry reads as 1, same currency; a stored value other than 1, or text that is no
// number, reads as different currency.
bool LastHxSameCurrency() { return OpenUserSettings()->value(kSameHxKey, 1).toInt() == 1; }

void KeepHxSameCurrency(bool same) { OpenUserSettings()->setValue(kSameHxKey, same ? 1 : 0); }

}  // namespace arap
