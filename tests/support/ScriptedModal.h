#pragma once
// The modal-window runner of tests: each modal window the code shows is
// recorded and handled by the next planned handler for its name (which may
// fill controls and returns the window's result). A modal window nobody
// planned fails the test and is cancelled.
#include "shell/windows/Forms.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

class QWidget;

namespace arap::test {

class ScriptedModal : public ModalRunner {
public:
    using Handler = std::function<int(QWidget&)>;
    ~ScriptedModal() override;
    // The next modal window of that name (any case) is handled by h.
    void expect(const QString& windowName, Handler h);
    // ... or just answered with a result.
    void expect(const QString& windowName, int result);
    int run(QWidget& window) override;

    const QStringList& shown() const { return m_shown; }
    void verifyPlanUsed();

private:
    struct Planned { QString name; Handler handler; };
    std::deque<Planned> m_plan;
    QStringList m_shown;
};

}  // namespace arap::test
