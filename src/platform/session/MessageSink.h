#pragma once
// Where the module's messages go: QMessageBox in the desktop, a scripted
// sink in tests. Engines that may show a message reach it through their
// session (shell/MessageBox.h: SysMsgBox).
#include <QString>

namespace arap {

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows the prompt and returns the answer. A plain box carries no icon
    // flags of the module's own.
    virtual int show(const QString& prompt, int flags, const QString& caption, bool plain) = 0;
};

}  // namespace arap
