#pragma once
// Watches the shell's wait window from the event loop while a window runs
// something long: every state of its text and counted bar, in order. The
// wait window lets the loop run as it paints, so a zero timer sees it.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <QWidget>

namespace arap::test {

class WaitWatch {
public:
    WaitWatch()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { sample(); });
        m_timer.start();
    }

    // "text count" per state seen ("text" alone while the bar counts nothing).
    const QStringList& seen() const { return m_seen; }

    static bool open()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmWait") && w->isVisible()) return true;
        return false;
    }

private:
    void sample()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("frmWait") || !w->isVisible()) continue;
            const auto* label = w->findChild<QLabel*>(QStringLiteral("lblInfo"));
            const auto* bar = w->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
            QString line = label ? label->text() : QString();
            if (bar && bar->isVisible() && bar->isTextVisible()) line += QLatin1Char(' ') + bar->text();
            if (m_seen.isEmpty() || m_seen.last() != line) m_seen << line;
        }
    }

    QTimer m_timer;
    QStringList m_seen;
};

}  // namespace arap::test
