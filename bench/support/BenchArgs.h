#pragma once
// The command line every benchmark takes and the line it ends with.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace arap::bench {

struct BenchArgs {
    int size = 0;
    QString url;  // a SQLite file in a temporary folder unless --db names one
};

// Reads "--size N" and "--db URL"; prints the usage and exits on anything
// else. The temporary folder must outlive the run.
BenchArgs readArgs(const QStringList& args, const QString& name, int defaultSize, const QTemporaryDir& dir);

// "<name>: ours <s> s, baseline <s> s, ratio <ours/baseline>".
QString summaryLine(const QString& name, double ours, double baseline);

}  // namespace arap::bench
