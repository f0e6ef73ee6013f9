#pragma once
// The desktop's message sink: a modal QMessageBox.
#include "shell/MessageBox.h"

class QWidget;

namespace arap {

class QtMessageSink : public MessageSink {
public:
    int show(const QString& prompt, int flags, const QString& caption, bool plain) override;
};

}  // namespace arap
