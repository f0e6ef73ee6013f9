#pragma once
// The command line every benchmark takes and the line it ends with.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace arap::bench {

struct BenchArgs {
    int size = 0;
    QString url;  // a SQLite file in a temporary folder unless --db names one
    // The values of the benchmark's own options, by option ("--side").
    QHash<QString, QString> options;
};

// Reads "--size N", "--db URL" and the benchmark's own options, each with
// a value; prints the usage and exits on anything else. The temporary
// folder must outlive the run.
BenchArgs readArgs(const QStringList& args, const QString& name, int defaultSize, const QTemporaryDir& dir,
                   const QStringList& options = {});

// "<name>: ours <s> s, baseline <s> s, ratio <ours/baseline>".
QString summaryLine(const QString& name, double ours, double baseline);

// The process's peak resident memory so far, in MiB.
long peakResidentMiB();
// The summary line with ", peak resident memory <n> MiB" after it: the
// last line of a benchmark over a large set.
QString summaryLineWithPeak(const QString& name, double ours, double baseline);

}  // namespace arap::bench
