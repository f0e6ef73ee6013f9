#pragma once
// Timing of a benchmark's two sides: wall and CPU time with the
// statements run, the two taking turns in blocks, and the lines that
// report them.
#include "platform/db/Db.h"

#include <QElapsedTimer>
#include <QString>
#include <QTextStream>
#include <functional>

namespace arap {

// Found by argument lookup beside the counts.
StatementCounts operator-(const StatementCounts& a, const StatementCounts& b);
StatementCounts operator+(const StatementCounts& a, const StatementCounts& b);

}  // namespace arap

namespace arap::bench {

// Wall time and this process's CPU time. On PostgreSQL the server's CPU
// is in the wall time only.
class Stopwatch {
public:
    Stopwatch();
    double wall() const { return m_wall.nsecsElapsed() / 1e9; }
    double cpu() const;

private:
    QElapsedTimer m_wall;
    double m_cpu = 0;
};

struct Timing {
    double wall = 0;
    double cpu = 0;
    StatementCounts counts;
};

Timing& operator+=(Timing& a, const Timing& b);

// The statements of the connection and its counter connection so far.
StatementCounts countsOf(Db& db);

// Ours and the baseline take turns in blocks of `block` items, each
// block's order turned round, so a change in the machine's load falls on
// both. Each side is called with the first item of its block and the
// block's size.
void takeTurns(int size, int block, const std::function<Timing(int, int)>& ours,
               const std::function<Timing(int, int)>& baseline, Timing& oursTotal, Timing& baselineTotal);

// "<what>: <s> s, <ms> ms per <item> (CPU <ms> ms); per <item> <n> statements, <n> preparations,
// <n> releases[, <n> round trips]".
void report(QTextStream& out, const QString& what, const Timing& t, int count, bool postgres,
            const QString& item = QStringLiteral("document"));

}  // namespace arap::bench
