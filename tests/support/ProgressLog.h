#pragma once
// Records the progress calls of a long run and checks what the wait window
// relies on: the count starts at 0, never goes back, stays within one
// total, and the run ends with the bar full.
#include "platform/session/Progress.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace arap::test {

struct ProgressLog {
    struct Call {
        int done = 0;
        int total = 0;
        QString text;
    };
    QList<Call> calls;
    // Rows a sink had seen at each call, when the test counts them.
    const int* rowsSeen = nullptr;
    QList<int> rowsAtCall;

    Progress callback()
    {
        return [this](int done, int total, const QString& text) {
            calls.append({done, total, text});
            rowsAtCall.append(rowsSeen ? *rowsSeen : 0);
        };
    }

    // Empty when the calls keep the rules, else the first one broken.
    QString fault() const
    {
        if (calls.isEmpty()) return QStringLiteral("no call");
        if (calls.first().done != 0) return QStringLiteral("first call at %1").arg(calls.first().done);
        const int total = calls.first().total;
        if (total <= 0) return QStringLiteral("total %1").arg(total);
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const Call& c = calls.at(i);
            if (c.total != total) return QStringLiteral("call %1: total %2, not %3").arg(i).arg(c.total).arg(total);
            if (c.done < 0 || c.done > total) return QStringLiteral("call %1: %2 of %3").arg(i).arg(c.done).arg(total);
            if (i > 0 && c.done < calls.at(i - 1).done) return QStringLiteral("call %1 goes back").arg(i);
        }
        if (calls.last().done != total) return QStringLiteral("ends at %1 of %2").arg(calls.last().done).arg(total);
        return QString();
    }
    // The texts of the units, in order (the closing call has none).
    QStringList texts() const
    {
        QStringList out;
        for (const Call& c : calls)
            if (!c.text.isEmpty()) out << c.text;
        return out;
    }
    int total() const { return calls.isEmpty() ? 0 : calls.first().total; }
};

}  // namespace arap::test
