/*
 * Stands in for the user of a reference dialog. Each run takes one plan from the front of the
 * queue, whatever the reference is, and records the rows before and after the search text is set.
 */
#include "support/ScriptedRefer.h"

namespace arap::test {

namespace {

RecordSet visible(ReferSession& s)
{
    QList<int> all;
    for (int r = 0; r < s.rows().rowCount(); ++r) all << r;
    return s.rows().rowsAt(all);
}

}  // namespace

void ScriptedReferRunner::choose(const QString& search, const QList<int>& rows) { m_plan.push_back({search, rows}); }

// A plan without rows is what run treats as a cancel.
void ScriptedReferRunner::cancel(const QString& search) { m_plan.push_back({search, {}}); }

bool ScriptedReferRunner::run(ReferSession& session)
{
    SeenReference seen;
    seen.title = session.title();
    seen.kind = session.kind();
    seen.style = session.style();
    seen.rightsOn = session.rightsOn();
    seen.showsClasses = session.showsClasses();
    seen.filterText = session.filter().toText();
    seen.listed = visible(session);
    // With the queue empty this stays blank: no search text and no rows, hence a cancel.
    Plan plan;
    if (!m_plan.empty()) {
        plan = m_plan.front();
        m_plan.pop_front();
    }
    session.setSearchText(plan.search);
    seen.shown = visible(session);
    // Stored before the outcome is decided, so cancelled references are recorded too.
    m_seen.push_back(seen);
    if (plan.rows.isEmpty()) {
        session.cancel();
        return false;
    }
    session.choose(plan.rows);
    return session.chosenRows().has_value();
}

QStringList Column(const RecordSet& rows, const QString& column)
{
    QStringList out;
    for (int r = 0; r < rows.recordCount(); ++r) out << rows.at(r, column).toString();
    return out;
}

}  // namespace arap::test
