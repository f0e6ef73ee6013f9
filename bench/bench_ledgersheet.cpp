// The ledger grid's memory: a detail ledger of 1,000,000 rows of 21 cells
// added to a LedgerSheet as the engines add them (TAB-joined texts, Redraw
// off), and the peak resident memory of the process afterwards. The
// baseline appends the same UTF-8 texts to one hand-written buffer with an
// offset per row, the least any grid could keep.
//
// usage: bench_ledgersheet [--size N]
#include "shell/LedgerSheet.h"
#include "support/BenchTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <vector>

namespace {

// Peak and current resident memory of this process in KiB.
long statusKib(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// A line of a detail ledger: date, voucher, summary, the debit, credit and
// balance quantities, prices and amounts, direction, and the period.
QString ledgerRow(int i)
{
    static const QString summaries[] = {QStringLiteral("收到北京华联商厦货款_转账支票_ZZ%1"),
                                        QStringLiteral("销售商品一批_增值税专用发票_%1"),
                                        QStringLiteral("*预收上海百联集团订金_%1"), QStringLiteral("结转汇兑损益_%1")};
    const int day = i % 28 + 1;
    const int month = i / 90000 % 12 + 1;
    const bool debit = i % 3 != 0;
    const QString amount = QStringLiteral("%1.%2").arg(1000 + i % 97531).arg(i % 100, 2, 10, QLatin1Char('0'));
    QStringList c;
    c.reserve(21);
    c << QString::number(month) << QString::number(day) << QStringLiteral("记-%1").arg(i % 10000, 4, 10, QLatin1Char('0'))
      << summaries[i % 4].arg(i) << QStringLiteral("人民币") << QStringLiteral("1.000000")
      << (debit ? QStringLiteral("12") : QString()) << (debit ? QStringLiteral("83.33") : QString())
      << (debit ? amount : QString()) << (debit ? amount : QString()) << (debit ? QString() : QStringLiteral("3"))
      << (debit ? QString() : QStringLiteral("41.20")) << (debit ? QString() : amount) << (debit ? QString() : amount)
      << (debit ? QStringLiteral("借") : QStringLiteral("贷")) << QStringLiteral("%1").arg(i % 500)
      << QStringLiteral("83.33") << QStringLiteral("%1.00").arg(50000 + i % 123457) << QStringLiteral("%1.00").arg(50000 + i % 123457)
      << QStringLiteral("C%1").arg(i % 3000, 6, 10, QLatin1Char('0')) << QString::number(month);
    return c.join(QLatin1Char('\t'));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int size = 1000000;
    const QStringList args = app.arguments();
    const int at = int(args.indexOf(QStringLiteral("--size")));
    if (at >= 0 && at + 1 < args.size()) size = args.at(at + 1).toInt();

    const long before = statusKib("VmRSS");
    double ours = 0;
    long peak = 0;
    std::size_t packed = 0;
    {
        arap::LedgerSheet sheet;
        sheet.reset(2, 2, 3);
        sheet.setCols(21);
        const arap::bench::Stopwatch watch;
        sheet.setRedraw(false);
        for (int i = 0; i < size; ++i)
            sheet.addRow(ledgerRow(i), i % 4 == 2 ? std::optional<std::uint32_t>(0xC0FFC0) : std::nullopt);
        sheet.setRedraw(true);
        ours = watch.wall();
        peak = statusKib("VmHWM");
        packed = sheet.packedBytes();
        if (sheet.Rows() != size + 2 || sheet.TextMatrix(size + 1, 2) != ledgerRow(size - 1).split(QLatin1Char('\t')).at(2)) {
            std::fprintf(stderr, "the sheet does not read back what was added\n");
            return 1;
        }
    }

    double baseline = 0;
    {
        std::vector<char> buffer;
        std::vector<std::size_t> offsets;
        offsets.reserve(std::size_t(size));
        const arap::bench::Stopwatch watch;
        for (int i = 0; i < size; ++i) {
            const QByteArray utf8 = ledgerRow(i).toUtf8();
            offsets.push_back(buffer.size());
            buffer.insert(buffer.end(), utf8.begin(), utf8.end());
        }
        baseline = watch.wall();
        if (offsets.size() != std::size_t(size)) return 1;
    }

    QTextStream out(stdout);
    out << QStringLiteral("ledgersheet: %1 rows of 21 cells, peak resident %2 MiB (%3 MiB before filling; goal below 300 MiB), row texts %4 MiB")
               .arg(size)
               .arg(peak / 1024)
               .arg(before / 1024)
               .arg(double(packed) / (1024 * 1024), 0, 'f', 1)
        << "\n";
    out << QStringLiteral("ledgersheet: ours %1 s, baseline %2 s, ratio %3")
               .arg(ours, 0, 'f', 3)
               .arg(baseline, 0, 'f', 3)
               .arg(baseline > 0 ? ours / baseline : 0.0, 0, 'f', 2)
        << "\n";
    return peak / 1024 < 300 ? 0 : 2;
}
