#pragma once
// The one way a service writes: an operation runs in a transaction on the
// session's connection (joining the caller's when one is open) and is
// committed when it answers done, rolled back when it refuses or raises.
// Windows call the services' write operations and open no transaction of
// their own.
#include "platform/docsvc/DocAnswer.h"
#include "platform/session/Session.h"

#include <functional>

namespace arap {

// The operation's answer; a fault passes on as the Error it is, after the
// rollback.
DocAnswer runWrite(const Session& s, const std::function<DocAnswer()>& operation);

// For entry points that answer true/false with a text: true when done;
// false with the refusal's reason, or with the description of a fault.
bool answerText(const std::function<DocAnswer()>& operation, QString& text);

}  // namespace arap
