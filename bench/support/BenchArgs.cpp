/*
 * Reads a benchmark's command line and formats its closing line. readArgs takes pairs of option
 * and value, then settles what is left open: a size below 1 becomes 1, and an empty URL becomes a
 * SQLite file in the caller's folder. summaryLineWithPeak appends the peak memory to the text of
 * summaryLine.
 */
#include "support/BenchArgs.h"

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace arap::bench {

BenchArgs readArgs(const QStringList& args, const QString& name, int defaultSize, const QTemporaryDir& dir,
                   const QStringList& options)
{
    BenchArgs a;
    a.size = defaultSize;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--size") && i + 1 < args.size()) {
            // toInt() gives 0 for text that is no number, so "--size abc" ends up as 1 through the
            // clamp after the loop.
            a.size = args[++i].toInt();
        } else if (args[i] == QLatin1String("--db") && i + 1 < args.size()) {
            a.url = args[++i];
        } else if (options.contains(args[i]) && i + 1 < args.size()) {
            a.options.insert(args[i], args[i + 1]);
            ++i;
        } else {
            QString own;
            for (const QString& o : options) own += QStringLiteral(" [%1 VALUE]").arg(o);
            std::fprintf(stderr, "usage: bench_%s [--size N] [--db URL]%s\n", qPrintable(name), qPrintable(own));
            std::exit(2);
        }
    }
    if (a.size <= 0) a.size = 1;
    if (a.url.isEmpty()) a.url = QStringLiteral("sqlite:") + dir.filePath(name + QStringLiteral(".db"));
    return a;
}

QString summaryLine(const QString& name, double ours, double baseline)
{
    // A baseline of 0 prints ratio 0.00 instead of dividing by it; 1.5 s against 2 s prints 0.75.
    return QStringLiteral("%1: ours %2 s, baseline %3 s, ratio %4")
        .arg(name)
        .arg(ours, 0, 'f', 3)
        .arg(baseline, 0, 'f', 3)
        .arg(baseline > 0 ? ours / baseline : 0.0, 0, 'f', 2);
}

long peakResidentMiB()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;  // KiB on Linux
}

QString summaryLineWithPeak(const QString& name, double ours, double baseline)
{
    return summaryLine(name, ours, baseline) + QStringLiteral(", peak resident memory %1 MiB").arg(peakResidentMiB());
}

}  // namespace arap::bench
