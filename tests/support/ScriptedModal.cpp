/*
 * Plays the user for modal windows: a shown window is logged, then the first planned entry
 * matching its object name is used up and supplies the result.
 */
#include "support/ScriptedModal.h"

#include <QDialog>
#include <QWidget>
#include <gtest/gtest.h>

namespace arap::test {

ScriptedModal::~ScriptedModal() = default;

void ScriptedModal::expect(const QString& windowName, Handler h) { m_plan.push_back({windowName, std::move(h)}); }

void ScriptedModal::expect(const QString& windowName, int result)
{
    expect(windowName, [result](QWidget&) { return result; });
}

int ScriptedModal::run(QWidget& window)
{
    m_shown << window.objectName();
    for (auto it = m_plan.begin(); it != m_plan.end(); ++it) {
        if (it->name.compare(window.objectName(), Qt::CaseInsensitive) != 0) continue;
        // Taken out before the erase, which destroys the entry; the handler may then open another
        // modal window or extend the plan.
        Handler h = std::move(it->handler);
        m_plan.erase(it);
        return h(window);
    }
    ADD_FAILURE() << "unplanned modal window: " << window.objectName().toStdString();
    return QDialog::Rejected;
}

void ScriptedModal::verifyPlanUsed()
{
    for (const Planned& p : m_plan) ADD_FAILURE() << "planned modal window never shown: " << p.name.toStdString();
    // Emptied so that a second check does not report the same windows again.
    m_plan.clear();
}

}  // namespace arap::test
