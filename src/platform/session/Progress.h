#pragma once
// The progress of a long run, reported by the engine to whoever shows it
// (the desktop's wait window, a test's counter). One callback type for
// every run, so the windows need one way of showing it.
#include <QString>

#include <functional>

namespace arap {

// Called before each unit of a run (a partner, a stage, a page): units
// done, units in all, what the next one is. A run that ends normally calls
// it once more with done == total.
using Progress = std::function<void(int done, int total, const QString& text)>;

// Counts a run's units for its Progress; an empty callback costs nothing.
class ProgressSteps {
public:
    ProgressSteps(const Progress& progress, int total) : m_progress(progress), m_total(total) {}

    // The next unit begins.
    void next(const QString& text)
    {
        if (m_progress) m_progress(m_done, m_total, text);
        if (m_done < m_total) ++m_done;
    }
    // Units can turn out fewer than planned (a stage left out): the count
    // still ends at its total.
    void finish()
    {
        m_done = m_total;
        if (m_progress) m_progress(m_total, m_total, QString());
    }
    int done() const { return m_done; }
    int total() const { return m_total; }

private:
    const Progress& m_progress;
    int m_total = 0;
    int m_done = 0;
};

}  // namespace arap
