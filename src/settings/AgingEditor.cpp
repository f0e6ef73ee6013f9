/*
 * Keeps a side's aging intervals as lines in memory and mirrors accepted changes to the Ap_BillAge
 * rows. The lines are altered first, then the writes run through one transaction helper, which
 * puts a snapshot of the lines back when a write fails. Typing an end goes through EditStarted,
 * CellCheck and RowCommit in that order, because the marks set at the start decide whether
 * RowCommit opens a new last line or only adjusts the next one. The last line is the open
 * interval, and the texts of changed lines are derived from the ends around them.
 */
#include "settings/AgingEditor.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/session/Writes.h"

namespace arap {

namespace {

// Prefers the description an Error carries; any other exception gives its what() text, read as
// UTF-8.
QString describe(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const Error*>(&e)) return err->description();
    return QString::fromUtf8(e.what());
}

// An end as the grid shows it: empty for 0.
QString endCell(qint64 end) { return end != 0 ? QString::number(end) : QString(); }

}  // namespace

AgingWriteError::AgingWriteError(Step step, const QString& description)
    : std::runtime_error(description.toStdString()), m_step(step), m_description(description)
{
}

// The snapshot for undoing a failed change. state() fills it by position, so a member added here
// must take the same place there and be copied back in restore().
struct AgingEditor::State {
    IntervalLines lines;
    bool lastMark;
    bool pendingMark;
    int added;
    bool pendingAdd;
};

AgingEditor::AgingEditor(Session s) : m_s(std::move(s)) {}

AgingEditor::State AgingEditor::state() const { return {m_lines, m_lastMark, m_pendingMark, m_added, m_pendingAdd}; }

void AgingEditor::restore(const State& st)
{
    m_lines = st.lines;
    m_lastMark = st.lastMark;
    m_pendingMark = st.pendingMark;
    m_added = st.added;
    m_pendingAdd = st.pendingAdd;
}

QString AgingEditor::FirstText(qint64 end) { return QStringLiteral("0-") + QString::number(end); }

// The interval starts the day after the previous end, so no day falls into two lines: (30, 60)
// gives "31-60".
QString AgingEditor::MiddleText(qint64 previousEnd, qint64 end)
{
    return QString::number(previousEnd + 1) + QStringLiteral("-") + QString::number(end);
}

QString AgingEditor::OpenText(qint64 previousEnd) { return QString::number(previousEnd + 1) + QStringLiteral("以上"); }

QString AgingEditor::SingleText() { return QStringLiteral("0以上"); }

qint64 AgingEditor::endOf(int k) const { return qint64(IntervalValue(line(k).end)); }

QString AgingEditor::derivedText(int k) const
{
    const int n = count();
    if (n == 1) return SingleText();
    if (k == n) return OpenText(endOf(k - 1));
    if (k == 1) return FirstText(endOf(1));
    return MiddleText(endOf(k - 1), endOf(k));
}

// Renumbers the lines in memory only; the caller still has to store the rows whose numbers now
// hold other contents.
void AgingEditor::renumber(int from)
{
    for (int k = std::max(from, 1); k <= count(); ++k) m_lines[k - 1].num = IntervalList::Number(k);
}

void AgingEditor::Load()
{
    m_lines.clear();
    m_lastMark = m_pendingMark = m_pendingAdd = false;
    m_added = 0;
    Db& db = *m_s.db;
    const int n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_BillAge WHERE cFlag = ?"), {m_s.sysId()}).toInt();
    // The seed goes in before the select below, which then reads it back like any other row.
    if (n == 0)
        docWrite(m_s, QStringLiteral("INSERT INTO Ap_BillAge (cNum, cDays, iCount, cFlag) VALUES (?, ?, ?, ?)"),
                 {QStringLiteral("01"), SingleText(), 0, m_s.sysId()});
    for (RecordSet rs = db.query(QStringLiteral("SELECT cNum, cDays, iCount FROM Ap_BillAge WHERE cFlag = ? ORDER BY cNum"),
                                 {m_s.sysId()});
         !rs.eof(); rs.moveNext())
        m_lines.append({rs[QStringLiteral("cNum")].toString(), rs[QStringLiteral("cDays")].toString(),
                        endCell(rs[QStringLiteral("iCount")].toInt64()), QString()});
}

// The transaction object is gone before the handler runs, so the lines are put back after the
// uncommitted writes have ended. The bare rethrow keeps the exception's type, and with it the step
// of an AgingWriteError.
template <typename F>
void AgingEditor::change(const State& before, F&& writes)
{
    try {
        Transaction t(*m_s.db);
        writes();
        t.commit();
    } catch (...) {
        restore(before);
        throw;
    }
}

void AgingEditor::insertRow(const IntervalLine& l)
{
    try {
        docWrite(m_s, QStringLiteral("INSERT INTO Ap_BillAge (cNum, cDays, iCount, cFlag) VALUES (?, ?, ?, ?)"),
                 {l.num, l.text, qint64(IntervalValue(l.end)), m_s.sysId()});
    } catch (const std::exception& e) {
        throw AgingWriteError(AgingWriteError::Step::Insert, describe(e));
    }
}

// Rows are found by their number, which is never updated: a line that moves has its contents
// written into the row of its new number.
void AgingEditor::storeRow(const IntervalLine& l)
{
    try {
        docWrite(m_s, QStringLiteral("UPDATE Ap_BillAge SET cDays = ?, iCount = ? WHERE cNum = ? AND cFlag = ?"),
                 {l.text, qint64(IntervalValue(l.end)), l.num, m_s.sysId()});
    } catch (const std::exception& e) {
        throw AgingWriteError(AgingWriteError::Step::Store, describe(e));
    }
}

void AgingEditor::deleteRow(const QString& num)
{
    try {
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_BillAge WHERE cNum = ? AND cFlag = ?"), {num, m_s.sysId()});
    } catch (const std::exception& e) {
        throw AgingWriteError(AgingWriteError::Step::Delete, describe(e));
    }
}

// Matches the bare text "0" only, which no derived text equals: those read like "0-30" or "0以上".
void AgingEditor::deletePlaceholders()
{
    try {
        docWrite(m_s, QStringLiteral("DELETE FROM Ap_BillAge WHERE TRIM(cDays) = '0' AND cFlag = ?"), {m_s.sysId()});
    } catch (const std::exception& e) {
        throw AgingWriteError(AgingWriteError::Step::Delete, describe(e));
    }
}

void AgingEditor::EditStarted(int r)
{
    m_pendingMark = true;
    m_lastMark = r == count();
}

QString AgingEditor::CellCheck(int a, const QString& x) const
{
    if (a < 1 || a > count()) return QString();
    if (!x.trimmed().isEmpty() && !IsWholeDayCount(x)) return kDayCountRule;
    const qint64 v = qint64(IntervalValue(x));
    // Ends must rise strictly: after an end of 30, a typed 30 is refused and 31 is taken.
    if (a > 1 && endOf(a - 1) >= v) return QStringLiteral("总天数应大于") + QString::number(endOf(a - 1));
    if (a == 1 && v == 0) return QStringLiteral("总天数应大于0");
    // The line after has an end: a is neither the open line nor the one before it.
    if (a + 1 < count() && endOf(a + 1) <= v) return QStringLiteral("总天数应小于") + QString::number(endOf(a + 1));
    return QString();
}

int AgingEditor::RowCommit(int a, const QString& x)
{
    const int n = count();
    if (a < 1 || a > n) return 0;
    // Never a value the check refuses, whoever calls.
    if (!x.trimmed().isEmpty() && !IsWholeDayCount(x)) throw AgingWriteError(AgingWriteError::Step::Store, kDayCountRule);
    const State before = state();
    const qint64 end = qint64(IntervalValue(x));
    m_lines[a - 1].end = endCell(end);
    // Not derivedText(a): for the open last line that would still give the open text, although the
    // line has just got an end.
    const QString first = a == 1 ? FirstText(end) : MiddleText(endOf(a - 1), end);

    if (m_lastMark && m_pendingMark) {
        // The open line got an end: a new open line follows it.
        m_lastMark = m_pendingMark = false;
        m_lines[a - 1].text = first;
        m_lines.insert(a, {IntervalList::Number(a + 1), OpenText(end), QString(), QString()});
        renumber(a + 1);
        change(before, [&] {
            storeRow(line(a));
            insertRow(line(a + 1));
        });
        return a + 1;
    }
    if (!m_pendingMark) return 0;
    m_pendingMark = false;
    m_lines[a - 1].text = first;
    // The next line's start follows this end: changing 30 to 45 turns "31-60" below it into
    // "46-60".
    if (a < n) m_lines[a].text = derivedText(a + 1);
    // The added line's rows: it and every line below it take their
    // numbers, the last one the placeholder's.
    const bool added = m_pendingAdd && a == m_added;
    const int to = added ? n : std::min(a + 1, n);
    m_pendingAdd = m_pendingAdd && !added;
    change(before, [&] {
        for (int k = a; k <= to; ++k) storeRow(line(k));
    });
    return a < n ? a + 1 : 0;
}

// Needs a pending addition, as m_added is used unchecked. The placeholder row in the table is left
// to the caller.
void AgingEditor::dropAddedLine()
{
    m_lines.removeAt(m_added - 1);
    renumber(m_added);
    m_pendingAdd = false;
}

int AgingEditor::SelectionChange(int r)
{
    if (!m_pendingAdd || r == m_added) return 0;
    const State before = state();
    // Read before the line is dropped, while the count still includes it; afterwards the highest
    // number would be that of a real row.
    const QString highest = IntervalList::Number(count());
    const int added = m_added;
    dropAddedLine();
    change(before, [&] {
        deleteRow(highest);
    });
    return r > added ? r - 1 : r;
}

bool AgingEditor::Add(int r)
{
    if (m_pendingAdd) return false;
    if (r < 1 || r > count()) r = 1;
    const State before = state();
    m_lines.insert(r - 1, {IntervalList::Number(r), QString(), QString(), QString()});
    renumber(r);
    m_added = r;
    m_pendingAdd = true;
    change(before, [&] { insertRow({IntervalList::Number(count()), QStringLiteral("0"), QString(), QString()}); });
    return true;
}

QString AgingEditor::Delete(int r)
{
    const int n = count();
    if (r < 1 || r > n) return QString();
    if (r == n) return QStringLiteral("此行不能删除！");
    const State before = state();
    m_lines.removeAt(r - 1);
    renumber(r);
    for (int k = r; k <= count(); ++k) {
        if (k == count()) m_lines[k - 1].end.clear();
        m_lines[k - 1].text = derivedText(k);
    }
    change(before, [&] {
        for (int k = r; k <= count(); ++k) storeRow(line(k));
        deleteRow(IntervalList::Number(n));
    });
    return QString();
}

void AgingEditor::Close()
{
    // An unfilled line is no interval: the stored rows are those from
    // before it was added.
    if (m_pendingAdd) dropAddedLine();
    // The snapshot is taken after the drop, so a failed delete does not bring the unfilled line
    // back.
    change(state(), [&] { deletePlaceholders(); });
}

QString AgingEditor::Result() const { return count() >= 2 ? QStringLiteral("账龄区间已设置") : QString(); }

}  // namespace arap
