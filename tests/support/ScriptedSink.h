#pragma once
// The message sink of tests: records every box and answers questions from a
// plan. A question nobody planned fails the test and is answered with the
// answer that changes nothing.
#include "shell/MessageBox.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace arap::test {

struct ShownMessage {
    QString prompt;
    int flags = 0;
    QString caption;
    bool plain = false;
};

class ScriptedSink : public MessageSink {
public:
    ~ScriptedSink() override;
    // The next question whose prompt contains the text gets the answer;
    // whenAsked, if given, runs first (what happens meanwhile elsewhere).
    void expect(const QString& promptContains, int answer, std::function<void()> whenAsked = {});
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override;

    const std::vector<ShownMessage>& shown() const { return m_shown; }
    QStringList prompts() const;
    bool sawPrompt(const QString& contains) const;
    void clear() { m_shown.clear(); }
    // Fails the test for planned answers never asked for.
    void verifyPlanUsed();

private:
    struct Planned { QString contains; int answer; std::function<void()> whenAsked; };
    std::deque<Planned> m_plan;
    std::vector<ShownMessage> m_shown;
};

}  // namespace arap::test
