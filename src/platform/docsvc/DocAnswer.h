#pragma once
// The answer of a service operation: done, or refused with a reason the
// user is meant to read (which may be empty: the card then shows its
// default text). A fault is no answer: it raises Error.
#include <QString>

namespace arap {

struct DocAnswer {
    bool ok = false;
    QString reason;
    // A load: the display template the document was saved with, 0 when
    // the service keeps none.
    int vtId = 0;

    static DocAnswer done(int vtId = 0) { return {true, QString(), vtId}; }
    static DocAnswer refused(const QString& reason = QString()) { return {false, reason, 0}; }
};

}  // namespace arap
