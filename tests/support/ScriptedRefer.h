#pragma once
// The reference dialog of tests: records what each reference listed, then
// types the planned search text and chooses the planned rows, or cancels.
// A reference nobody planned is cancelled.
#include "platform/refer/ReferSession.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace arap::test {

struct SeenReference {
    QString title;
    int kind = 0;
    int style = 0;
    bool rightsOn = false;
    bool showsClasses = false;
    QString filterText;
    RecordSet listed;  // every row shown before typing
    RecordSet shown;   // the rows shown after typing
};

class ScriptedReferRunner : public IReferRunner {
public:
    // The next reference types the text and takes the shown rows given.
    void choose(const QString& search, const QList<int>& rows = {0});
    // The next reference types the text and is cancelled.
    void cancel(const QString& search = QString());
    bool run(ReferSession& session) override;

    const std::vector<SeenReference>& seen() const { return m_seen; }
    const SeenReference& last() const { return m_seen.back(); }

private:
    struct Plan {
        QString search;
        QList<int> rows;
    };
    std::deque<Plan> m_plan;
    std::vector<SeenReference> m_seen;
};

// The column's values of every row, in order.
QStringList Column(const RecordSet& rows, const QString& column);

}  // namespace arap::test
