/*
 * Decides which operations a note still allows, reading its row, its processings and its bill.
 * NoteButtonStates has LastNoteProc derive the flags from the history, narrows them by the
 * register row and the side, and then copies them to the buttons. The closed login month comes
 * last because it overrides all of that. Change and delete are tracked separately, along with the
 * reason that locks them.
 */
#include "notes/NoteState.h"

#include "platform/db/Db.h"
#include "platform/db/RecordSet.h"
#include "platform/session/Session.h"

namespace arap {

void LastNoteProc(const Session& s, NoteOpState& state, const QString& cLink, QString& lastCode)
{
    state = NoteOpState{};
    const RecordSet last = s.db->query(
        QStringLiteral("SELECT cProcStyle, cCancelNo FROM Ap_Note_Sub WHERE cLink = ? ORDER BY ID DESC LIMIT 1"), {cLink});
    if (last.isEmpty()) {
        lastCode.clear();
        // bTP stays false here: without an endorsement there is nothing to return.
        state.bJS = state.bJX = state.bZC = state.bTX = state.bBS = true;
        return;
    }
    lastCode = last[QStringLiteral("cProcStyle")].toString().trimmed();
    if (lastCode == QLatin1String("9E")) {
        state.bTP = !s.db->query(QStringLiteral("SELECT cCancelNo FROM Ap_Detail WHERE cFlag = 'AP' AND cProcStyle = '9E' "
                                                "AND cCancelNo = ? LIMIT 1"),
                                 {last[QStringLiteral("cCancelNo")].toString()})
                         .isEmpty();
        // Leaving here keeps the other five flags at the false set by the reset.
        return;
    }
    // Every other code leaves the five operations open, including one this code does not name.
    const bool closed = lastCode == QLatin1String("9C") || lastCode == QLatin1String("9D");
    state.bJS = state.bJX = state.bZC = state.bTX = state.bBS = !closed;
}

QString NoteLinkOf(const Session& s, qint64 autoId)
{
    return s.db->scalar(QStringLiteral("SELECT cLink FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"), {autoId, s.sysId()}).toString();
}

bool NoteLoginMonthClosed(const Session& s)
{
    // With period 3 closed, a login in period 3 is closed and one in period 4 is open. A date
    // outside the fiscal year has period 0, so it also counts as closed once lastClosedPeriod is 0
    // or more.
    return s.lastClosedPeriod >= s.calendar.periodOf(s.loginDate);
}

NoteButtons NoteButtonStates(const Session& s, const NoteRowFacts& row)
{
    NoteButtons b;
    const RecordSet note = s.db->query(
        QStringLiteral("SELECT cLink, bStartFlag, iCloseID FROM Ap_Note WHERE Auto_ID = ? AND cFlag = ?"), {row.autoId, s.sysId()});
    if (note.isEmpty()) return b;
    b.found = true;
    const QString link = note[QStringLiteral("cLink")].toString();
    // The first reason found is kept, so the order of the checks below decides which one is shown.
    const auto fixed = [&b](const QString& why) {
        b.modify = b.remove = false;
        if (b.fixedWhy.isEmpty()) b.fixedWhy = why;
    };
    if (note[QStringLiteral("bStartFlag")].toBool())
        fixed(QStringLiteral("期初票据不能在此修改、删除，请在 设置 ▸ 期初余额 中处理。"));
    // This resets b.state, so it must run before the row's rules switch flags off.
    LastNoteProc(s, b.state, link, b.lastCode);
    // Looks for a row instead of testing lastCode, which is empty as well when the last processing
    // has a blank code.
    if (!s.db->query(QStringLiteral("SELECT ID FROM Ap_Note_Sub WHERE cLink = ? LIMIT 1"), {link}).isEmpty())
        fixed(QStringLiteral("票据已做过结算、计息等处理，不能修改、删除；需要时先在 其他处理 ▸ 取消操作 中取消这些票据处理。"));
    const bool audited =
        !s.db->query(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cVouchType = ? AND iID = ? AND cFlag = ? "
                                    "AND COALESCE(cCheckMan, '') <> '' LIMIT 1"),
                     {s.isAp() ? QStringLiteral("49") : QStringLiteral("48"), note[QStringLiteral("iCloseID")].toInt64(),
                      s.sysId()})
             .isEmpty();
    if (audited)
        fixed(s.isAp() ? QStringLiteral("票据生成的付款单已审核，不能修改、删除；需要时先弃审该付款单。")
                       : QStringLiteral("票据生成的收款单已审核，不能修改、删除；需要时先弃审该收款单。"));
    NoteOpState& st = b.state;
    // bTP is left alone, so an endorsed note with nothing left on it can still be returned.
    if (row.balance.isZero()) st.bJS = st.bJX = st.bZC = st.bTX = st.bBS = false;
    if (!row.hasRate) st.bJX = false;
    // An expiry the row does not show counts as before any login date.
    if (!row.expiry.isValid() || row.expiry < s.loginDate) st.bTX = false;
    if (s.isAp()) st.bTX = st.bBS = st.bTP = false;
    b.TX = st.bTX;
    // One button serves both operations. LastNoteProc never opens them together, and bsCaption
    // picks the word from bTP.
    b.BS = st.bBS || st.bTP;
    b.ZC = st.bZC;
    b.JS = st.bJS;
    b.JX = st.bJX;
    // Replaces any earlier reason as well. b.state is not touched, so the caption still follows
    // the note's history.
    if (NoteLoginMonthClosed(s)) {
        b.modify = b.remove = b.TX = b.BS = b.ZC = b.JS = b.JX = false;
        b.fixedWhy = NoteMonthClosedWhy(s);
    }
    return b;
}

QString NoteMonthClosedWhy(const Session& s)
{
    const int period = s.calendar.periodOf(s.loginDate);
    if (period == 0)
        return QStringLiteral("登录日期 %1 不在本会计年度内，不能增加、修改、删除或处理票据；请以本年度的日期登录。")
            .arg(s.loginDate.toString(QStringLiteral("yyyy-MM-dd")));
    return QStringLiteral("登录月份（第 %1 期）已结账，不能增加、修改、删除或处理票据；请以未结账月份的日期登录。").arg(period);
}

}  // namespace arap
