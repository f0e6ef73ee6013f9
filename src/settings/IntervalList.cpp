/*
 * Keeps a list of adjoining intervals for three grids: aging, alarm and bad debt. A line stores
 * its upper end, and its text is built from that end and the end of the line before; the last line
 * is open and has no end. A typed cell goes through CellCheck, which tries it in the list, runs
 * the row check of the kind once the row is complete enough, and puts the old list back on a
 * refusal. The returned outcome tells the grid where to go and whether to save. Loading and saving
 * translate the lines from and to a table per kind, and saving tests day counts and rates again
 * before it writes.
 */
#include "settings/IntervalList.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Messages.h"
#include "platform/session/Session.h"
#include "platform/session/Writes.h"

#include <QRegularExpression>

#include <algorithm>

namespace arap {

namespace {

constexpr int kQuestion = mb::YesNo | mb::Question;

// Up to 15 significant digits and no trailing zeros, so 30.0 is written as "30" and 12.5 as
// "12.5".
QString numberText(double v) { return QString::number(v, 'g', 15); }

}  // namespace

// Also reads interval texts, not just plain numbers: "31-60" gives 31, "10%-20%" gives 10, and a
// text without a leading number gives 0. A caller that must tell 0 from rubbish has to test the
// text first.
double IntervalValue(const QString& text)
{
    // The leading number: blanks skipped, digits with one decimal point.
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) ++i;
    bool point = false;
    // A second decimal point ends the number, so "1.2.3" is read as 1.2.
    while (i < t.size() && (t.at(i).isDigit() || (t.at(i) == QLatin1Char('.') && !point))) {
        if (t.at(i) == QLatin1Char('.')) point = true;
        ++i;
    }
    bool ok = false;
    const double v = t.left(i).toDouble(&ok);
    return ok ? v : 0;
}

// Accepts 0 to 99999 without sign or decimals. Zero passes here, so callers that need at least one
// day test for it themselves.
bool IsWholeDayCount(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[0-9]{1,5}$"));
    return whole.match(text.trimmed()).hasMatch();
}

// Tests the shape and not the range: "12." and "-5" pass, while "12.345" and ".5" do not. Letting
// the sign through allows a negative rate to get the message about the range instead of the one
// about the format.
bool IsRateText(const QString& text)
{
    static const QRegularExpression rate(QStringLiteral("^[-+]?[0-9]{1,15}(\\.[0-9]{0,2})?$"));
    return rate.match(text.trimmed()).hasMatch();
}

IntervalList::IntervalList(IntervalKind kind, IntervalLines lines) : m_kind(kind), m_lines(std::move(lines)) {}

// Two digits keep the numbers in order when sorted as text: "02" comes before "10".
QString IntervalList::Number(int k)
{
    return k < 10 ? QStringLiteral("0") + QString::number(k) : QString::number(k);
}

QString IntervalList::Code(IntervalKind kind)
{
    switch (kind) {
    case IntervalKind::Aging: return QStringLiteral("ZL");
    case IntervalKind::Alarm: return QStringLiteral("BJ");
    case IntervalKind::BadDebt: return QStringLiteral("Bad");
    }
    return QString();
}

// Aging and alarm ends are normalised, so "030" becomes "30"; a bad-debt end is shown as typed,
// apart from outer blanks.
QString IntervalList::endText(const QString& cell) const
{
    if (m_kind == IntervalKind::BadDebt) return cell.trimmed();
    return numberText(IntervalValue(cell));
}

// For an end of 30 the three kinds give "1-30", "0-30%" and "0-30".
QString IntervalList::FirstText(const QString& end) const
{
    switch (m_kind) {
    case IntervalKind::Aging: return QStringLiteral("1-") + endText(end);
    case IntervalKind::Alarm: return QStringLiteral("0-") + endText(end) + QStringLiteral("%");
    case IntervalKind::BadDebt: return QStringLiteral("0-") + endText(end);
    }
    return QString();
}

// Alarm intervals share their border: ends 10 and 20 give "10%-20%". Day intervals start one day
// after the previous end: 30 and 60 give "31-60".
QString IntervalList::MiddleText(const QString& previousEnd, const QString& end) const
{
    if (m_kind == IntervalKind::Alarm)
        return endText(previousEnd) + QStringLiteral("%-") + endText(end) + QStringLiteral("%");
    return numberText(IntervalValue(previousEnd) + 1) + QStringLiteral("-") + endText(end);
}

QString IntervalList::OpenText(const QString& previousEnd, bool blank) const
{
    if (m_kind == IntervalKind::Alarm) return endText(previousEnd) + QStringLiteral("%以上");
    return numberText(IntervalValue(previousEnd) + 1) + (blank ? QStringLiteral(" 以上") : QStringLiteral("以上"));
}

void IntervalList::renumber()
{
    for (int k = 1; k <= count(); ++k) at(k).num = Number(k);
}

// The single line stands for an empty list. Aging leaves the extra cell alone, the other kinds
// empty it.
void IntervalList::single(IntervalLine& l) const
{
    l.text = QStringLiteral("0以上");
    l.end = QStringLiteral("0");
    if (m_kind != IntervalKind::Aging) l.extra.clear();
}

// Reads the ends of lines k and k-1 but never their texts, so the ends must be in place before
// this is called. The single-line test has to come first, because that line is both first and
// last.
QString IntervalList::derivedText(int k, bool blankOpen) const
{
    const int n = count();
    if (n == 1) return QStringLiteral("0以上");
    if (k == 1) return FirstText(line(1).end);
    if (k == n) return OpenText(line(k - 1).end, blankOpen);
    return MiddleText(line(k - 1).end, line(k).end);
}

void IntervalList::rederive(int k)
{
    const int n = count();
    if (n == 0) return;
    if (k > n) {
        // The open line went: the line before it is the open one now.
        k = n;
        at(k).end.clear();
    }
    if (n == 1) single(at(1));
    else at(k).text = derivedText(k);
}

void IntervalList::removeLine(int r)
{
    // Line numbers start at 1, list positions at 0.
    m_lines.removeAt(r - 1);
    rederive(r);
    renumber();
}

// Records the prompt in the outcome even if nobody can be asked. Without a callback the answer is
// No, so a question alone never removes a line.
int IntervalList::say(IntervalOutcome& o, const IntervalAsk& ask, const QString& prompt, int flags) const
{
    o.message = prompt;
    o.flags = flags;
    return ask ? ask(prompt, flags) : mb::IdNo;
}

IntervalOutcome IntervalList::refuse(const IntervalAsk& ask, const QString& prompt, int col) const
{
    IntervalOutcome o;
    say(o, ask, prompt, mb::Exclamation);
    o.cancel = true;
    o.valid = false;
    o.col = col;
    return o;
}

// Differs from refuse in the information icon and in setting the row to 0.
IntervalOutcome IntervalList::refuseRule(const IntervalAsk& ask, const QString& rule, int col) const
{
    IntervalOutcome o;
    say(o, ask, rule, mb::Information);
    o.cancel = true;
    o.valid = false;
    o.col = col;
    o.row = 0;
    return o;
}

// The list has been changed and may be stored; the grid moves on to the end cell (column 2) of the
// given row.
IntervalOutcome IntervalList::accepted(int row) const
{
    IntervalOutcome o;
    o.save = true;
    o.changed = true;
    o.valid = true;
    o.addDelete = true;
    o.row = row;
    o.col = 2;
    return o;
}

// Yes removes the line and asks for a save. No sends the user back to the cell; cancelOnNo decides
// whether the move that led here is cancelled too, which the row checks want and SelectionChange
// does not.
IntervalOutcome IntervalList::offerRemoval(int r, const QString& prompt, int col, bool cancelOnNo, const IntervalAsk& ask)
{
    IntervalOutcome o;
    if (say(o, ask, prompt, kQuestion) == mb::IdYes) {
        removeLine(r);
        o.changed = true;
        o.save = true;
        o.addDelete = true;
        o.valid = true;
        // The following line has moved up to r; the minimum keeps the row in range if there is
        // none.
        o.row = std::min(r, count());
        o.col = 2;
    } else {
        o.row = r;
        o.col = col;
        o.startEdit = true;
        o.cancel = cancelOnNo;
        o.valid = false;
    }
    return o;
}

bool IntervalList::duplicateName(int r) const
{
    const QString name = line(r).extra.trimmed();
    // Empty names are not duplicates of each other, as unfinished lines may have none yet.
    if (name.isEmpty()) return false;
    for (int k = 1; k <= count(); ++k)
        if (k != r && line(k).extra.trimmed() == name) return true;
    return false;
}

// Checks the end of a line and, when it holds, rebuilds the texts that depend on it. An end given
// to the open line makes that line bounded and appends a new open one, which is how the list
// grows.
IntervalOutcome IntervalList::agingRowCheck(int r, const IntervalAsk& ask)
{
    const int n = count();
    const QString e = line(r).end.trimmed();
    if (r == n && e.isEmpty()) return {};
    if (e.isEmpty())
        return offerRemoval(r, QStringLiteral("删除序号为") + line(r).num + QStringLiteral("的区间吗"), 2, true, ask);
    if (!IsWholeDayCount(e)) return refuseRule(ask, kDayCountRule, 2);
    const double v = IntervalValue(e);
    // The first end splits the single line: 30 gives "1-30" and a new open line "31以上".
    if (n == 1) {
        if (v == 0) return refuse(ask, QStringLiteral("总天数应大于0"));
        at(1).end = endText(e);
        at(1).text = FirstText(e);
        m_lines.append({Number(2), OpenText(e), QString(), QString()});
        return accepted(2);
    }
    if (r < n - 1 && IntervalValue(line(r + 1).end) <= v)
        return refuse(ask, QStringLiteral("总天数应小于") + endText(line(r + 1).end));
    if (r > 1 && IntervalValue(line(r - 1).end) >= v)
        return refuse(ask, QStringLiteral("总天数应大于") + endText(line(r - 1).end));
    if (r == 1 && v == 0) return refuse(ask, QStringLiteral("总天数应大于0"));
    at(r).end = endText(e);
    // An end is the upper border of its own line and fixes the lower border of the next, so two
    // texts change. Raising the first end from 30 to 45 gives "1-45" and "46-60".
    if (r < n) {
        at(r).text = derivedText(r);
        at(r + 1).text = derivedText(r + 1);
        return accepted(r + 1);
    }
    at(r).text = r == 1 ? FirstText(e) : MiddleText(line(r - 1).end, e);
    m_lines.append({Number(n + 1), OpenText(e), QString(), QString()});
    return accepted(n + 1);
}

// A bounded alarm line needs both a ratio and a name; if one is missing, its removal is offered.
// Unlike the aging check, this leaves the end cell as typed and normalises just the text.
IntervalOutcome IntervalList::alarmRowCheck(int r, int col, const IntervalAsk& ask)
{
    const int n = count();
    const QString u = line(r).end.trimmed();
    const QString name = line(r).extra.trimmed();
    if (r == n && u.isEmpty()) {
        IntervalOutcome o;
        // The open line needs a name but no ratio. Without a name the move is cancelled silently
        // and the grid goes to the name cell (column 3).
        if (!name.isEmpty()) {
            o.save = true;
            o.valid = true;
            o.addDelete = true;
        } else {
            o.row = r;
            o.col = 3;
            o.cancel = true;
            o.valid = false;
        }
        return o;
    }
    if (u.isEmpty() || name.isEmpty())
        return offerRemoval(r,
                            (u.isEmpty() ? QStringLiteral("比率不能为空，删除序号为") : QStringLiteral("级别名不能为空，删除序号为")) +
                                line(r).num + QStringLiteral("的区间吗"),
                            col, true, ask);
    if (duplicateName(r)) return refuse(ask, QStringLiteral("级别名称重复"));
    const double v = IntervalValue(u);
    if (n == 1) {
        at(1).text = FirstText(u);
        m_lines.append({Number(2), OpenText(u), QString(), QString()});
        return accepted(2);
    }
    if (r < n - 1 && IntervalValue(line(r + 1).end) <= v)
        return refuse(ask, QStringLiteral("总比率应小于") + endText(line(r + 1).end), 2);
    if (r > 1 && IntervalValue(line(r - 1).end) >= v)
        return refuse(ask, QStringLiteral("总比率应大于") + endText(line(r - 1).end), 2);
    if (r == 1 && v == 0) return refuse(ask, QStringLiteral("总比率应大于0"), 2);
    if (r < n) {
        at(r).text = derivedText(r);
        at(r + 1).text = derivedText(r + 1);
        return accepted(r + 1);
    }
    // The open line received a ratio: it becomes a bounded line and a new open one follows it.
    at(r).text = MiddleText(line(r - 1).end, u);
    m_lines.append({Number(n + 1), OpenText(u), QString(), QString()});
    return accepted(n + 1);
}

// The rate is examined before the days, so a bad rate is reported even if the end is missing too.
// An accepted end then rebuilds the texts or appends an open line, as in the aging check.
IntervalOutcome IntervalList::badRowCheck(int r, int col, const IntervalAsk& ask)
{
    const int n = count();
    const QString e = line(r).end.trimmed();
    const QString rate = line(r).extra.trimmed();
    if (r == n && e.isEmpty() && !rate.isEmpty()) {
        IntervalOutcome o;
        o.save = true;
        o.valid = true;
        o.addDelete = true;
        return o;
    }
    if (r == n && e.isEmpty()) {
        // The open line has no end to fill in, so the missing rate is the thing to ask for; the
        // row is set so that the grid stays on this line.
        IntervalOutcome o = refuse(ask, QStringLiteral("最后一级的计提比率不能为空"), 3);
        o.row = r;
        return o;
    }
    if (!rate.isEmpty() && !IsRateText(rate)) {
        rateError = true;
        return refuseRule(ask, kRateRule, 3);
    }
    const double rv = IntervalValue(rate);
    // Both limits are allowed: 0 and 100 pass, -1 and 100.5 are refused. rateError remembers the
    // refusal for the test of a zero rate further down.
    if (rv < 0 || rv > 100) {
        rateError = true;
        return refuse(ask, rv < 0 ? QStringLiteral("计提比率应大于0") : QStringLiteral("计提比率应小于100"));
    }
    if (e.isEmpty())
        return offerRemoval(r, QStringLiteral("总天数不能为空，删除序号为") + line(r).num + QStringLiteral("的区间吗"), col,
                            true, ask);
    if (rv == 0 && rateError) return {};
    if (!IsWholeDayCount(e)) return refuseRule(ask, kDayCountRule, 2);
    const double v = IntervalValue(e);
    // Tested before the single-line case, so a first end of 0 cannot split the list.
    if (r == 1 && v == 0) return refuse(ask, QStringLiteral("总天数应大于0"), 2);
    if (r > 1 && IntervalValue(line(r - 1).end) >= v)
        return refuse(ask, QStringLiteral("总天数应大于") + endText(line(r - 1).end), 2);
    if (n == 1) {
        at(1).text = FirstText(e);
        m_lines.append({Number(2), OpenText(e), QString(), QString()});
        return accepted(2);
    }
    if (r < n - 1 && IntervalValue(line(r + 1).end) <= v)
        return refuse(ask, QStringLiteral("总天数应小于") + endText(line(r + 1).end), 2);
    if (r < n) {
        at(r).text = derivedText(r);
        at(r + 1).text = derivedText(r + 1);
        return accepted(r + 1);
    }
    at(r).text = MiddleText(line(r - 1).end, e);
    m_lines.append({Number(n + 1), OpenText(e), QString(), QString()});
    return accepted(n + 1);
}

IntervalOutcome IntervalList::RowCheck(int r, int col, const IntervalAsk& ask)
{
    // Rows count from 1; a row outside the list gives an outcome with nothing set and leaves the
    // lines alone.
    if (r < 1 || r > count()) return {};
    switch (m_kind) {
    case IntervalKind::Aging: return agingRowCheck(r, ask);
    case IntervalKind::Alarm: return alarmRowCheck(r, col, ask);
    case IntervalKind::BadDebt: return badRowCheck(r, col, ask);
    }
    return {};
}

IntervalOutcome IntervalList::CellCheck(int r, int col, const QString& text, const IntervalAsk& ask)
{
    if (r < 1 || r > count()) return {};
    // The whole list is copied and not just the cell, because a row check can also rewrite the
    // next line's text, append a line or remove one.
    const IntervalList before = *this;
    if (col == 2) at(r).end = text;
    else if (col == 3) at(r).extra = text;
    else if (col == 1) at(r).text = text;

    const int n = count();
    const QString end = line(r).end.trimmed();
    const QString extra = line(r).extra.trimmed();
    bool check = false;
    // Decides whether the row is complete enough to be checked. Until then the cell is simply
    // taken over, so that a user can fill in one cell after the other without being refused for
    // the one still empty.
    switch (m_kind) {
    case IntervalKind::Aging:
        check = col == 2;
        break;
    case IntervalKind::Alarm:
        if (col == 2) {
            check = r > 1 && !extra.isEmpty();
        } else if (col == 3) {
            // A repeated name is refused at once, even while the ratio is missing and the row
            // check would not run yet.
            if (duplicateName(r)) {
                *this = before;
                return refuse(ask, QStringLiteral("级别名称重复"));
            }
            // The name triggers the check on the open line of a longer list, which has no ratio,
            // or on a line whose ratio is already above 0.
            check = (r == n && n > 1) || IntervalValue(end) > 0;
        }
        break;
    case IntervalKind::BadDebt:
        // The open line's rate is checked (and stored) when it is typed.
        check = (col == 2 && IntervalValue(extra) > 0) ||
                (col == 3 && (IntervalValue(end) > 0 || (r == n && end.isEmpty())));
        break;
    }
    IntervalOutcome o;
    if (check) o = RowCheck(r, col, ask);
    if (o.valid == false) {
        // Restoring the copy would also put back the old rateError, so the flag the check has just
        // set is carried over.
        const bool error = rateError;
        *this = before;
        rateError = error;
        o.cancel = true;
        return o;
    }
    o.changed = true;
    return o;
}

// Looks for an unfinished line other than the current one and the open last one. The first one
// found is offered for removal and ends the call, so several unfinished lines are dealt with one
// call at a time.
IntervalOutcome IntervalList::SelectionChange(int current, const IntervalAsk& ask)
{
    const int n = count();
    for (int k = 1; k < n; ++k) {
        if (k == current) continue;
        const QString end = line(k).end.trimmed();
        QString prompt;
        if (m_kind == IntervalKind::Alarm) {
            const QString name = line(k).extra.trimmed();
            if (!end.isEmpty() && !name.isEmpty()) continue;
            prompt = end.isEmpty() ? QStringLiteral("比率不能为空，删除序号为") : QStringLiteral("级别名不能为空，删除序号为");
        } else {
            if (!end.isEmpty()) continue;
            prompt = m_kind == IntervalKind::Aging ? QStringLiteral("删除序号为") : QStringLiteral("总天数不能为空，删除序号为");
        }
        IntervalOutcome o = offerRemoval(k, prompt + line(k).num + QStringLiteral("的区间吗"), 2, false, ask);
        // Replaces the row offerRemoval chose. It is still valid after a removal, since k was
        // below the old line count.
        o.row = k;
        return o;
    }
    IntervalOutcome o;
    // The other kinds end here; for alarm lines the name of the current line must also be unique
    // before saving is offered.
    if (m_kind != IntervalKind::Alarm) return o;
    if (current >= 1 && current <= n && duplicateName(current)) {
        say(o, ask, QStringLiteral("级别名称重复"), mb::Exclamation);
        o.startEdit = true;
        o.valid = false;
        return o;
    }
    // The bounded lines other than the current one are complete and the current name is unique, so
    // adding, deleting and saving are open again.
    o.addDelete = true;
    o.save = true;
    return o;
}

// Inserts an empty line at the current row and opens it for editing. The outcome reports a change
// but asks for no save, and adding and deleting are switched off, because the new line has no end
// yet. Texts are not rebuilt here; the row check does that once an end is typed.
IntervalOutcome IntervalList::Add(int current)
{
    IntervalOutcome o;
    if (current < 1 || current > count()) current = 1;
    o.row = current;
    o.col = 2;
    o.startEdit = true;
    o.addDelete = false;
    o.changed = true;
    // A single alarm line that already holds a name or a ratio is kept, and the empty line goes
    // after it. Its text is cleared, since "0以上" no longer fits a line that has a successor.
    if (m_kind == IntervalKind::Alarm && count() == 1 &&
        (!line(1).extra.trimmed().isEmpty() || IntervalValue(line(1).end) > 0)) {
        at(1).text.clear();
        m_lines.append({Number(2), QString(), QString(), QString()});
        return o;
    }
    m_lines.append({Number(count() + 1), QString(), QString(), QString()});
    // There was a single line before, which stood for the empty list, so its content is dropped
    // and both lines start empty.
    if (count() == 2) {
        at(1) = {Number(1), QString(), QString(), QString()};
        return o;
    }
    for (int k = count(); k > current; --k) {
        const IntervalLine above = line(k - 1);
        at(k) = {Number(k), above.text, above.end, above.extra};
    }
    at(current) = {Number(current), QString(), QString(), QString()};
    return o;
}

IntervalOutcome IntervalList::Delete(int r, const IntervalAsk& ask)
{
    IntervalOutcome o;
    const int n = count();
    if (r < 1 || r > n) return o;
    // The last line is the open one and closes the list, so it stays.
    if (r == n) {
        say(o, ask, QStringLiteral("此行不能删除"), mb::Exclamation);
        return o;
    }
    if (n == 2) {
        if (say(o, ask, QStringLiteral("确实要删除序号 01 的区间吗？"), kQuestion) != mb::IdYes) return o;
        at(1).text = QStringLiteral("0以上");
        at(1).end = QStringLiteral("0");
        if (m_kind != IntervalKind::Aging) at(1).extra = QStringLiteral(" ");
        m_lines.removeLast();
    } else {
        if (say(o, ask, QStringLiteral("确实要删除序号") + line(r).num + QStringLiteral("的区间吗？"), kQuestion) != mb::IdYes)
            return o;
        for (int k = r; k < n; ++k) {
            at(k).end = line(k + 1).end;
            at(k).extra = line(k + 1).extra;
        }
        m_lines.removeLast();
        // The aging page's open text takes a blank when a line before the
        // last bounded one went.
        const bool blank = m_kind == IntervalKind::Aging && r < n - 1;
        for (int k = r; k <= count(); ++k) at(k).text = derivedText(k, blank);
    }
    o.changed = true;
    o.save = true;
    o.row = std::min(r, count());
    o.col = 2;
    return o;
}

// Builds the grid lines from the table of the kind; an empty table gives the single line. An end
// stored as 0 belongs to the open line and comes back empty, except on the first line, where it is
// shown as "0".
IntervalLines LoadIntervalLines(const Session& s, IntervalKind kind)
{
    IntervalLines out;
    Db& db = *s.db;
    switch (kind) {
    case IntervalKind::Aging: {
        RecordSet rs = db.query(QStringLiteral("SELECT cNum, cDays, iCount FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"),
                                {s.sysId()});
        if (rs.isEmpty()) return {{QStringLiteral("01"), QStringLiteral("0以上"), QStringLiteral("0"), QString()}};
        for (; !rs.eof(); rs.moveNext()) {
            const int count = rs[QStringLiteral("iCount")].toInt();
            out.append({rs[QStringLiteral("cNum")].toString(), rs[QStringLiteral("cDays")].toString(),
                        count != 0 ? QString::number(count) : out.isEmpty() ? QStringLiteral("0") : QString(), QString()});
        }
        return out;
    }
    case IntervalKind::Alarm: {
        RecordSet rs = db.query(
            QStringLiteral("SELECT cClassName, iRate1, iRate2 FROM Ap_AlarmSet WHERE cFlag = ? ORDER BY cNum, Auto_ID"),
            {s.sysId()});
        if (rs.isEmpty())
            return {{QStringLiteral("01"), QStringLiteral("0 以上"), QStringLiteral("0"), QStringLiteral(" ")}};
        for (; !rs.eof(); rs.moveNext()) {
            const double upper = rs[QStringLiteral("iRate1")].toDouble();
            // The number comes from the position and not from cNum, so gaps in the stored numbers
            // close on loading. iRate2 holds the interval's text and iRate1 its upper end, despite
            // the similar names.
            out.append({IntervalList::Number(int(out.size()) + 1), rs[QStringLiteral("iRate2")].toString(),
                        upper != 0 ? numberText(upper) : out.isEmpty() ? QStringLiteral("0") : QString(),
                        rs[QStringLiteral("cClassName")].toString()});
        }
        return out;
    }
    case IntervalKind::BadDebt: {
        RecordSet rs = db.query(QStringLiteral("SELECT cNum, cDays, iCount, iRate FROM Ar_BadAge ORDER BY cNum"));
        if (rs.isEmpty())
            return {{QStringLiteral("01"), QStringLiteral("0 以上"), QStringLiteral("0"), QStringLiteral("0")}};
        // The row's place in the result is compared with its number. With rows 01 and 03, the
        // second place finds 03 instead of 02 and becomes an empty line.
        for (int i = 1; !rs.eof(); rs.moveNext(), ++i) {
            // A line is filled only from the row that carries its number.
            if (int(IntervalValue(rs[QStringLiteral("cNum")].toString())) != i) {
                out.append(IntervalLine{});
                continue;
            }
            const int count = rs[QStringLiteral("iCount")].toInt();
            out.append({IntervalList::Number(i), rs[QStringLiteral("cDays")].toString(),
                        count == 0 && i != 1 ? QString() : QString::number(count), numberText(rs[QStringLiteral("iRate")].toDouble())});
        }
        return out;
    }
    }
    return out;
}

namespace {

// Replaces the side's rows as a whole, so it has to run inside the caller's transaction: a failure
// halfway would otherwise leave the list deleted. The empty end of the open line is stored as 0,
// which loading turns back into an empty cell.
void saveAging(const Session& s, const IntervalLines& lines)
{
    docWrite(s, QStringLiteral("DELETE FROM Ap_BillAge WHERE cFlag = ?"), {s.sysId()});
    // A single line is the empty list.
    if (lines.size() < 2) return;
    for (const IntervalLine& l : lines)
        docWrite(s, QStringLiteral("INSERT INTO Ap_BillAge (cNum, iCount, cDays, cFlag) VALUES (?, ?, ?, ?)"),
                 {l.num, qint64(IntervalValue(l.end)), l.text, s.sysId()});
}

// Pairs lines with stored rows by position, so that rows keep their Auto_ID. With five stored rows
// and three lines, rows 4 and 5 are deleted and the first three updated; with more lines than
// rows, the rest are inserted.
void saveAlarm(const Session& s, const IntervalLines& lines)
{
    QList<qint64> ids;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT Auto_ID FROM Ap_AlarmSet WHERE cFlag = ? ORDER BY cNum, Auto_ID"),
                                    {s.sysId()});
         !rs.eof(); rs.moveNext())
        ids << rs[QStringLiteral("Auto_ID")].toInt64();
    for (int i = int(lines.size()); i < ids.size(); ++i)
        docWrite(s, QStringLiteral("DELETE FROM Ap_AlarmSet WHERE Auto_ID = ?"), {ids.at(i)});
    for (int i = 0; i < lines.size(); ++i) {
        const IntervalLine& l = lines.at(i);
        // iRate: the lower bound, the number the text starts with.
        const SqlParams values{l.num.isEmpty() ? QStringLiteral("01") : l.num,
                               l.extra.isEmpty() ? QStringLiteral("0") : l.extra, IntervalValue(l.text),
                               IntervalValue(l.end), l.text.isEmpty() ? QStringLiteral("0") : l.text};
        if (i < ids.size()) {
            SqlParams p = values;
            p.push_back(ids.at(i));
            docWrite(s,
                     QStringLiteral("UPDATE Ap_AlarmSet SET cNum = ?, cClassName = ?, iRate = ?, iRate1 = ?, iRate2 = ? "
                                    "WHERE Auto_ID = ?"),
                     p);
        } else {
            SqlParams p = values;
            p.push_back(s.sysId());
            docWrite(s,
                     QStringLiteral("INSERT INTO Ap_AlarmSet (cNum, cClassName, iRate, iRate1, iRate2, cFlag) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     p);
        }
    }
}

// Works by position like the alarm list, but the rows are addressed by cNum, which is itself
// rewritten.
void saveBadDebt(const Session& s, const IntervalLines& lines)
{
    QStringList nums;
    for (RecordSet rs = s.db->query(QStringLiteral("SELECT cNum FROM Ar_BadAge ORDER BY cNum")); !rs.eof(); rs.moveNext())
        nums << rs[QStringLiteral("cNum")].toString();
    // Surplus rows go before the renumbering. They are deleted by number, and a line that had
    // already taken the same number would be deleted with them.
    for (int i = int(lines.size()); i < nums.size(); ++i)
        docWrite(s, QStringLiteral("DELETE FROM Ar_BadAge WHERE cNum = ?"), {nums.at(i)});
    for (int i = 0; i < lines.size(); ++i) {
        const IntervalLine& l = lines.at(i);
        SqlParams p{l.num, IntervalValue(l.extra), qint64(IntervalValue(l.end)), l.text};
        if (i < nums.size()) {
            // The old number finds the row, while the first value of the statement gives it the
            // new one.
            p.push_back(nums.at(i));
            docWrite(s, QStringLiteral("UPDATE Ar_BadAge SET cNum = ?, iRate = ?, iCount = ?, cDays = ? WHERE cNum = ?"), p);
        } else {
            docWrite(s, QStringLiteral("INSERT INTO Ar_BadAge (cNum, iRate, iCount, cDays) VALUES (?, ?, ?, ?)"), p);
        }
    }
}

}  // namespace

// Throws before the transaction starts if a day count or a rate is out of range, so a refusal
// writes nothing. Alarm lines skip these tests, and a kind other than the three codes stores
// nothing.
void SaveIntervalGrid(const Session& s, const QString& kind, const IntervalLines& lines)
{
    // The same rules as the grid's, for every caller: no end the grid
    // would refuse reaches a column.
    const bool days = kind == QLatin1String("ZL") || kind == QLatin1String("Bad");
    for (int i = 0; days && i < lines.size(); ++i) {
        const IntervalLine& l = lines.at(i);
        const QString end = l.end.trimmed();
        // Only the last line is open; a bounded one without its end would
        // be stored as 0 days.
        const bool open = i + 1 == lines.size();
        // An end must be 1 to 99999. Two cases are exempt: the last line with an empty end, and a
        // single line with "0", which is the empty list.
        if ((!open || !end.isEmpty()) && !(lines.size() == 1 && end == QLatin1String("0")) &&
            (!IsWholeDayCount(end) || IntervalValue(end) < 1))
            throw Error(kIntervalRuleError, QStringLiteral("SaveIntervalGrid"), kDayCountRule);
        const double rate = IntervalValue(l.extra);
        // An empty rate passes and is stored as 0.
        if (kind == QLatin1String("Bad") && !l.extra.trimmed().isEmpty() &&
            (!IsRateText(l.extra) || rate < 0 || rate > 100))
            throw Error(kIntervalRuleError, QStringLiteral("SaveIntervalGrid"), kRateRule);
    }
    Transaction t(*s.db);
    if (kind == QLatin1String("ZL")) saveAging(s, lines);
    else if (kind == QLatin1String("BJ")) saveAlarm(s, lines);
    else if (kind == QLatin1String("Bad")) saveBadDebt(s, lines);
    t.commit();
}

}  // namespace arap
