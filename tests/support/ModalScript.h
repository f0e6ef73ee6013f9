#pragma once
// Answers the modal windows of a test in a planned order: each window that
// would run modally is handed to the next planned handler whose name (the
// window's object name or class name) matches. An unplanned window fails
// the test and is rejected.
#include "platform/modal/ExecModal.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

namespace arap::test {

class ModalScript {
public:
    ModalScript();
    ~ModalScript();
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    void expect(const QString& name, std::function<int(QDialog&)> handler);
    // The next print dialog prints into the PDF file at path.
    void expectPrintToPdf(const QString& path);
    // Names of the windows that came, in order.
    const QStringList& seen() const { return m_seen; }
    // Fails the test for planned windows that never came.
    void verifyPlanUsed();

private:
    int handle(QDialog& dialog);
    struct Planned {
        QString name;
        std::function<int(QDialog&)> handler;
    };
    std::deque<Planned> m_plan;
    QStringList m_seen;
    ModalHandlerScope m_scope;
};

}  // namespace arap::test
