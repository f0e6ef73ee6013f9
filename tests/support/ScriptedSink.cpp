/*
 * Answers message boxes from a plan matched by prompt text. A box is logged first, then the
 * earliest entry whose text occurs in the prompt is removed and gives the answer.
 */
#include "support/ScriptedSink.h"

#include <gtest/gtest.h>

namespace arap::test {

ScriptedSink::~ScriptedSink() = default;

void ScriptedSink::expect(const QString& promptContains, int answer, std::function<void()> whenAsked)
{
    m_plan.push_back({promptContains, answer, std::move(whenAsked)});
}

int ScriptedSink::show(const QString& prompt, int flags, const QString& caption, bool plain)
{
    m_shown.push_back({prompt, flags, caption, plain});
    for (auto it = m_plan.begin(); it != m_plan.end(); ++it) {
        if (prompt.contains(it->contains)) {
            // Copied before the erase invalidates the iterator; the callback may then show further
            // boxes or plan more answers without disturbing this one.
            const int answer = it->answer;
            const std::function<void()> whenAsked = it->whenAsked;
            m_plan.erase(it);
            if (whenAsked) whenAsked();
            return answer;
        }
    }
    // A box with just an OK button asks nothing, so it may come unplanned.
    if (mb::buttons(flags) != mb::OkOnly)
        ADD_FAILURE() << "unplanned question: " << prompt.toStdString() << " (flags " << flags << ")";
    return mb::safeAnswer(flags);
}

QStringList ScriptedSink::prompts() const
{
    QStringList out;
    for (const auto& m : m_shown) out << m.prompt;
    return out;
}

bool ScriptedSink::sawPrompt(const QString& contains) const
{
    for (const auto& m : m_shown)
        if (m.prompt.contains(contains)) return true;
    return false;
}

void ScriptedSink::verifyPlanUsed()
{
    for (const auto& p : m_plan) ADD_FAILURE() << "planned answer never asked for: " << p.contains.toStdString();
    // Cleared so that a repeated check does not fail for the same entries.
    m_plan.clear();
}

}  // namespace arap::test
