// Queries N other documents of the receivables side through the document
// list's query (the view of documents and invoices, the filter's start
// condition, the list's order) and binds them into the list control's
// model with its layout, formats and totals, against a plain SELECT of the
// shown columns of the same rows from their table, in the same order, into
// a record set.
//
//   bench_doclist [--size N] [--db URL]    (default 50000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/DocList.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/ProgramStart.h"
#include "platform/ui/VouchList.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace arap;
using bench::die;

namespace {

constexpr int kYear = 2024;
// The first and last codes are also the bounds of both queries, and cleanUp lists all four, so a
// change here must be made in those places too.
const QString kCustomers[] = {QStringLiteral("DL01"), QStringLiteral("DL02"), QStringLiteral("DL03"), QStringLiteral("DL04")};

void seed(Db& db, int size)
{
    Transaction t(db);
    int iid = 930000;
    // cleanUp leaves the customers in place, so a second run on the same database meets them
    // again; the conflict clause lets that pass.
    for (const QString& c : kCustomers)
        db.exec(QStringLiteral("INSERT INTO Customer (cCusCode, cCusName, cCusAbbName, iid) VALUES (?, ?, ?, ?) "
                               "ON CONFLICT DO NOTHING"),
                {c, QStringLiteral("客户") + c, c, ++iid});
    for (int i = 0; i < size; ++i) {
        // Eight padded digits keep text order equal to number order: 42 becomes DL00000042.
        const QString number = QStringLiteral("DL%1").arg(i, 8, 10, QLatin1Char('0'));
        // From 100.00 to 226.88 and never zero, which the check on the total in runOurs relies on.
        const Money amount = Money::fromCents(10000 + (i % 977) * 13);
        // The rate is 1, so all four amounts are equal. No cCheckMan is given, which fits the
        // filter for unchecked documents. Month and day cycle by 12 and 28, giving 84 valid dates,
        // so many documents share a date and the order falls back on the number.
        db.exec(QStringLiteral("INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cDigest, "
                               "bd_c, cexch_name, iExchRate, iAmount, iAmount_f, iRAmount, iRAmount_f, cOperator) "
                               "VALUES (?, 'AR', 'R0', ?, ?, ?, ?, 1, '人民币', 1, ?, ?, ?, ?, '基准')"),
                {QStringLiteral("R0") + number, number, QDate(kYear, 1 + i % 12, 1 + i % 28), kCustomers[i % 4],
                 QStringLiteral("应收款 %1").arg(i), amount, amount, amount, amount});
    }
    t.commit();
}

// Removes the documents of the four benchmark customers only. It runs before the seed as well as
// at the end, since rows left by an earlier run would upset the exact row counts both sides check.
void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cFlag = 'AR' AND cDwCode IN ('DL01', 'DL02', 'DL03', 'DL04')"));
    t.commit();
}

QList<ColItem> layout()
{
    QList<ColItem> cols;
    const char* fields[] = {"cTypeName", "cVouchID", "dVouchDate", "cDwCode", "cDwName", "cexch_name",
                            "iExchRate", "iAmount_f", "iAmount", "cDigest", "cOperator", "cCheckMan"};
    int pos = 1;
    for (const char* f : fields) {
        ColItem c;
        c.FieldName = QLatin1String(f);
        c.Caption = QLatin1String(f);
        c.Pos = pos++;
        // Matches iAmount_f and iAmount but not iExchRate, so only the two amounts are totalled.
        c.Sum = c.FieldName.startsWith(QLatin1String("iAmount"));
        cols << c;
    }
    return cols;
}

// Returns the seconds for query, binding and total together, and puts the query's own share in
// querySeconds.
double runOurs(Db& db, int size, double& querySeconds)
{
    // The filter has to let every seeded document through: the code range spans the four
    // customers, the date range is open at both ends and only unchecked documents are asked for.
    ListCondition c;
    c.addValue(QStringLiteral("cTypeClass"), QStringLiteral("0"))
        .addRange(QStringLiteral("cDwCode"), QStringLiteral("DL01"), QStringLiteral("DL04"))
        .addRange(QStringLiteral("dVouchDate"), QString(), QString())
        .addFlag(QStringLiteral("bChecked"), false)
        .addFlag(QStringLiteral("bNoChecked"), true)
        .addFlag(QStringLiteral("bPayment"), false);
    // The model's columns and formats are set before the watch starts, so only the work on the
    // rows is timed.
    VouchListModel model;
    model.setColumns(layout());
    model.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount")});
    model.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
    model.setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));
    QElapsedTimer watch;
    watch.start();
    DocListQuery query(db, Side::AR, QString());
    const RecordSet rows = query.Query(c.toXml());
    // The watch runs on after this reading, so the total includes the query. Writing the condition
    // as XML falls within the query's share.
    querySeconds = watch.nsecsElapsed() / 1e9;
    model.bind(rows);
    const Money total = model.moneySum(QStringLiteral("iAmount"));
    const double seconds = watch.nsecsElapsed() / 1e9;
    // The model holds one row more than the documents, hence the subtraction. Both checks come
    // after the time is taken.
    if (model.Rows() - 1 != size) die(QStringLiteral("expected %1 rows, the list has %2").arg(size).arg(model.Rows() - 1));
    if (total.isZero()) die(QStringLiteral("no totals"));
    return seconds;
}

// Reads the documents straight from their table, with cLink where the list has cTypeName and
// without the customer's name. The row count is checked outside the timed part.
double runBaseline(Db& db, int size)
{
    QElapsedTimer watch;
    watch.start();
    const RecordSet rs = db.query(QStringLiteral("SELECT cLink, cVouchType, cVouchID, dVouchDate, cDwCode, cexch_name, iExchRate, "
                                                 "iAmount_f, iAmount, cDigest, cOperator, cCheckMan FROM Ap_Vouch "
                                                 "WHERE cFlag = 'AR' AND cDwCode BETWEEN ? AND ? "
                                                 "ORDER BY dVouchDate, cVouchType, cVouchID"),
                                  {QStringLiteral("DL01"), QStringLiteral("DL04")});
    const double seconds = watch.nsecsElapsed() / 1e9;
    if (rs.recordCount() != size) die(QStringLiteral("expected %1 rows, found %2").arg(size).arg(rs.recordCount()));
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("doclist"), 50000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // Needs the tables that migrate sets up, and must come before the seed.
    cleanUp(db);
    seed(db, args.size);
    // The statistics of a books' set in use, so neither database plans
    // on none (or on whenever PostgreSQL's own analysis came by).
    db.exec(QStringLiteral("ANALYZE Ap_Vouch"));
    db.exec(QStringLiteral("ANALYZE Customer"));
    QTextStream out(stdout);
    // Both warmed alike (pages read, the allocator grown), then the best of
    // three turns each, taken in turn.
    double query = 0;
    // The times of this first pair are thrown away.
    runBaseline(db, args.size);
    runOurs(db, args.size, query);
    // Starting values far above a real run, so the first turn replaces them.
    double baseline = 1e9;
    double ours = 1e9;
    double bestQuery = 1e9;
    for (int turn = 0; turn < 3; ++turn) {
        baseline = std::min(baseline, runBaseline(db, args.size));
        ours = std::min(ours, runOurs(db, args.size, query));
        // The minimum is kept apart from that of ours, so the query time printed may come from a
        // different turn than the best total.
        bestQuery = std::min(bestQuery, query);
    }
    query = bestQuery;
    cleanUp(db);
    out << "documents: " << args.size << ", database: " << conn->displayUrl() << ", of ours the query "
        << QString::number(query, 'f', 3) << " s\n";
    out << bench::summaryLine(QStringLiteral("doclist"), ours, baseline) << "\n";
    return 0;
}
