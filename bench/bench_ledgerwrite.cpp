// Writes N three-line bills into the detail ledger with the list writer in
// one transaction, as a write-off or a transfer does, and compares with
// plain prepared INSERTs of the same rows on the same connection, also in
// one transaction. Each side runs twice and keeps its better time.
//
//   bench_ledgerwrite [--size N] [--db URL]     (default 10000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchArgs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace arap;

namespace {

// Every clean-up and row count in this program finds its rows by these two numbers, together with
// cFlag 'AR'. They must stay different from each other, or the rows of the two sides could no
// longer be counted apart.
const QString kCancelNo = QStringLiteral("BENCHLW0000001");
const QString kBaselineNo = QStringLiteral("BENCHLW0000002");

// Bill i: a receipt line settling an invoice of three lines.
std::shared_ptr<clsBill> makeBill(int i)
{
    // Everything in the bill is derived from i alone, so a run with the same size always writes
    // the same rows. Both sides are given the same finished list, so building it costs neither of
    // them time.
    auto b = std::make_shared<clsBill>();
    // The period doubles as the month of both dates, and the day stays within 1 to 28, so the date
    // is valid in February too. Bill 13 gets period 2 and 2024-02-14.
    b->iPeriod = 1 + i % 12;
    b->cVouchType = QStringLiteral("26");
    b->cVouchID = QStringLiteral("FP") + QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
    b->dVouchDate = QDate(2024, b->iPeriod, 1 + i % 28);
    b->cAccountPDate = b->dVouchDate.addDays(30);
    b->dRegDate = QDate(2024, b->iPeriod, 28);
    b->cDigest = QStringLiteral("核销 %1").arg(i);
    b->cDwCode = QStringLiteral("BC0") + QString::number(1 + i % 4);
    b->cDeptCode = QStringLiteral("B1");
    b->cPerson = QStringLiteral("BP1");
    b->cExch_Name = QStringLiteral("人民币");
    b->iExchRate = 1;
    b->cFlag = QStringLiteral("AR");
    b->bd_c = false;
    b->cProcStyle = QStringLiteral("9P");
    b->cCancelNo = kCancelNo;
    b->cCoVouchType = QStringLiteral("48");
    b->cCoVouchID = QStringLiteral("SK") + QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
    b->iClosesID = i + 1;
    b->cSign = QStringLiteral("Z");
    b->cCode = QStringLiteral("1122");
    for (int l = 0; l < 3; ++l) {
        auto line = std::make_shared<clsBillInv>();
        line->cInvCode = QStringLiteral("I00") + QString::number(l + 1);
        // Line numbers run on across the bills without gaps or repeats: bill 0 has 1 to 3, bill 1
        // has 4 to 6. The conversion to qint64 comes before the multiplication, so a large i does
        // not overflow an int.
        line->iInvID = qint64(i) * 3 + l + 1;
        line->iPrice = Money::fromCents(1000 + l);
        line->iAmount = Money::fromCents(10000 + (i % 100) * 7 + l);
        line->iAmount_f = line->iAmount;
        line->iAmount_s = 1 + l;
        line->cCode = QStringLiteral("1122");
        b->InvList->Add(line);
    }
    return b;
}

double runOurs(const Session& s, const clsBillList& bills)
{
    // The clock starts before the transaction is opened and is read after the commit, so the cost
    // of the commit is included, as it is in runBaseline.
    QElapsedTimer timer;
    timer.start();
    Transaction t(*s.db);
    QString err;
    if (!SaveBillListDetail(s, bills, err)) {
        std::fprintf(stderr, "SaveBillListDetail: %s\n", qPrintable(err));
        std::exit(1);
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

// The same rows through one prepared INSERT of the columns they fill.
double runBaseline(Db& db, const clsBillList& bills)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(db);
    // Preparing happens inside the timed part. The iFlag column is a literal 0 in the VALUES list,
    // so the bound values go straight from cCancelNo to cCoVouchType.
    Statement insert = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (iPeriod, cVouchType, cVouchID, dVouchDate, cAccountPDate, dRegDate, dPZDate, cDigest, "
        "cDwCode, cDeptCode, cPerson, cInvCode, cExch_Name, iExchRate, iPrice, iCAmount, iCAmount_f, iCAmount_s, cFlag, "
        "cProcStyle, cCancelNo, iFlag, cCoVouchType, cCoVouchID, cSign, cCode, iClosesID, iCoClosesID, iBVid) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)"));
    // Both lists count from 1, so the loops run up to and including count().
    for (long i = 1; i <= bills.count(); ++i) {
        const clsBill& b = *bills.item(i);
        for (long k = 1; k <= b.InvList->count(); ++k) {
            const clsBillInv& l = *b.InvList->item(k);
            // The values follow the column order of the INSERT. The registration date is bound
            // twice, for dRegDate and dPZDate, and iClosesID twice, for iClosesID and iCoClosesID.
            // The bill's own cancel number is replaced by kBaselineNo.
            insert.exec({b.iPeriod, b.cVouchType, b.cVouchID, b.dVouchDate, b.cAccountPDate, b.dRegDate, b.dRegDate,
                         b.cDigest, b.cDwCode, b.cDeptCode, b.cPerson, l.cInvCode, b.cExch_Name, b.iExchRate,
                         double(l.iPrice.units()) / Money::kScale, l.iAmount, l.iAmount_f, l.iAmount_s, b.cFlag,
                         b.cProcStyle, kBaselineNo, b.cCoVouchType, b.cCoVouchID, b.cSign, l.cCode.toString(),
                         b.iClosesID, b.iClosesID, l.iInvID});
        }
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

qint64 rowsOf(Db& db, const QString& cancelNo)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cFlag = 'AR' AND cCancelNo = ?"), {cancelNo})
        .toLongLong();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared ahead of the connection and so destroyed after it: a database file kept in this
    // directory is closed before the directory is removed.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("ledgerwrite"), 10000, dir);
    const int size = args.size;

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // Also called before the first round, because a database given with --db may still hold rows
    // of an earlier run, which would spoil the counts.
    const auto clear = [&db] {
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cFlag = 'AR' AND cCancelNo IN (?, ?)"), {kCancelNo, kBaselineNo});
        t.commit();
    };
    clear();

    Session s;
    s.db = conn;
    s.side = Side::AR;
    clsBillList bills;
    for (int i = 0; i < size; ++i) bills.Add(makeBill(i));

    // Two rounds each, alternating, and the better time of each: the
    // machine may be busy with other work.
    double ours = 0, baseline = 0;
    qint64 written = 0, plain = 0;
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s, bills);
        const double b = runBaseline(db, bills);
        // The first round sets the time outright; taking the minimum with the initial 0 would keep
        // 0 for good.
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
        // Both counts must be read before clear() deletes the rows. The check comes after it, so a
        // failed run leaves no bench rows behind.
        written = rowsOf(db, kCancelNo);
        plain = rowsOf(db, kBaselineNo);
        clear();
        // With the default size each side must have written 30000 rows.
        if (written != qint64(size) * 3 || plain != written) {
            std::fprintf(stderr, "expected %d rows each, found %lld and %lld\n", size * 3, written, plain);
            return 1;
        }
    }

    QTextStream out(stdout);
    out << "bills: " << size << " of three lines, rows: " << written << ", database: " << conn->displayUrl() << "\n";
    out << bench::summaryLine(QStringLiteral("ledgerwrite"), ours, baseline) << "\n";
    return 0;
}
