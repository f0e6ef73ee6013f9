#pragma once
// A module session without databases: Globals with a scripted message sink
// and a scripted runner of modal windows.
#include "shell/Globals.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedSink.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace arap::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink = std::make_shared<ScriptedSink>();
        m_modals = std::make_shared<ScriptedModal>();
        g.messageSink = m_sink;
        g.modalRunner = m_modals;
        m_scope = std::make_unique<GlobalsScope>(g);
    }
    void TearDown() override
    {
        m_sink->verifyPlanUsed();
        m_modals->verifyPlanUsed();
        // Windows left open by a test go before the next one.
        for (QWidget* w : QApplication::topLevelWidgets()) w->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_scope.reset();
    }

    ScriptedSink& sink() { return *m_sink; }
    ScriptedModal& modals() { return *m_modals; }

    Globals g;

private:
    std::shared_ptr<ScriptedSink> m_sink;
    std::shared_ptr<ScriptedModal> m_modals;
    std::unique_ptr<GlobalsScope> m_scope;
};

// A window that refuses to close while it has unsaved changes.
class RefusingWindow : public QWidget {
public:
    explicit RefusingWindow(const QString& name) { setObjectName(name); }
    bool dirty = true;

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace arap::test
