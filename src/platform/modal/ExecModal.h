#pragma once
// Runs a modal window. Every modal window of the module goes through here,
// so the desktop can route it through its own modal handling and tests can
// answer for a window without showing it.
#include <functional>

class QDialog;

namespace arap {

// Answers for a modal window instead of running it; returns its result.
using ModalHandler = std::function<int(QDialog&)>;

// Runs the dialog modally (through the installed handler, if any) and
// returns its result code.
int ExecModal(QDialog& dialog);

// Installs a handler for the scope's lifetime and restores the previous.
class ModalHandlerScope {
public:
    explicit ModalHandlerScope(ModalHandler handler);
    ~ModalHandlerScope();
    ModalHandlerScope(const ModalHandlerScope&) = delete;
    ModalHandlerScope& operator=(const ModalHandlerScope&) = delete;

private:
    ModalHandler m_previous;
};

}  // namespace arap
