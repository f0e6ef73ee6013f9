#pragma once
// The answer of a service operation: done, or refused with a reason the
// user is meant to read (which may be empty: the card then shows its
// default text). A fault is no answer: it raises Error.
#include <QString>

namespace arap {

struct DocAnswer {
    bool ok = false;
    QString reason;

    static DocAnswer done() { return {true, QString()}; }
    static DocAnswer refused(const QString& reason = QString()) { return {false, reason}; }
};

}  // namespace arap
