/*
 * Measures wall time, CPU time and statement counts and prints them per item. Stopwatch gives the
 * times since its construction, the operators on StatementCounts give differences and sums,
 * takeTurns adds the Timing of a block to its side's total, and report divides such a total by the
 * item count.
 */
#include "support/BenchTiming.h"

#include <ctime>

namespace arap {

StatementCounts operator-(const StatementCounts& a, const StatementCounts& b)
{
    return {a.runs - b.runs, a.prepares - b.prepares, a.releases - b.releases};
}

StatementCounts operator+(const StatementCounts& a, const StatementCounts& b)
{
    return {a.runs + b.runs, a.prepares + b.prepares, a.releases + b.releases};
}

}  // namespace arap

namespace arap::bench {

namespace {

// Covers all threads of this process; time spent asleep or waiting for a server adds nothing.
double cpuNow()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

}  // namespace

Stopwatch::Stopwatch()
{
    m_wall.start();
    m_cpu = cpuNow();
}

double Stopwatch::cpu() const { return cpuNow() - m_cpu; }

Timing& operator+=(Timing& a, const Timing& b)
{
    a.wall += b.wall;
    a.cpu += b.cpu;
    a.counts = a.counts + b.counts;
    return a;
}

StatementCounts countsOf(Db& db) { return db.statementCounts() + db.counterConnection().statementCounts(); }

// block must be positive, as the loop advances by it. With size 250 and block 100 the calls are
// ours then baseline at 0, baseline then ours at 100, and ours then baseline at 200 with the 50
// left.
void takeTurns(int size, int block, const std::function<Timing(int, int)>& ours,
               const std::function<Timing(int, int)>& baseline, Timing& oursTotal, Timing& baselineTotal)
{
    for (int done = 0, turn = 0; done < size; done += block, ++turn) {
        const int n = qMin(block, size - done);
        if (turn % 2 == 0) {
            oursTotal += ours(done, n);
            baselineTotal += baseline(done, n);
        } else {
            baselineTotal += baseline(done, n);
            oursTotal += ours(done, n);
        }
    }
}

void report(QTextStream& out, const QString& what, const Timing& t, int count, bool postgres, const QString& item)
{
    // A double keeps the fractions: 3 statements over 2 items print as 1.50.
    const double n = count;
    out << QStringLiteral("%1: %2 s, %3 ms per %8 (CPU %4 ms); per %8 %5 statements, %6 preparations, %7 releases")
               .arg(what)
               .arg(t.wall, 0, 'f', 3)
               .arg(t.wall * 1000 / n, 0, 'f', 3)
               .arg(t.cpu * 1000 / n, 0, 'f', 3)
               .arg(t.counts.runs / n, 0, 'f', 2)
               .arg(t.counts.prepares / n, 0, 'f', 3)
               .arg(t.counts.releases / n, 0, 'f', 3)
               .arg(item);
    if (postgres)
        out << QStringLiteral(", %1 round trips").arg((t.counts.runs + t.counts.prepares + t.counts.releases) / n, 0, 'f', 2);
    out << "\n";
}

}  // namespace arap::bench
