// Reads the open items of N receivable documents (other documents, receipt
// lines, two-line sales invoices) and writes back N / 10 changes, part of
// the open amounts, in one transaction. Ours gathers through the reader's
// UNION ALL into its temporary table and reads it back sorted, and writes
// through the writer's UPDATE ... FROM per table. The baseline runs the
// same SELECT of every table by hand and the same final values as plain
// prepared UPDATEs, one per line and one per head, on the same
// connection. Each side runs twice from the same starting state and keeps
// its better time; both must end alike.
//
//   bench_openitems [--size N] [--db URL]     (default 100000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/openitems/OpenItems.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "support/BenchArgs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace arap;

namespace {

// Numbers start at one: index 0 gives OI00000001.
QString numberOf(int i) { return QStringLiteral("OI") + QString::number(i + 1).rightJustified(8, QLatin1Char('0')); }

const Money kAmount = Money::fromWhole(600);
// Less than the smallest open item, an invoice line of 300, so no change closes an item or turns
// it negative.
const Money kPart = Money::fromWhole(40);

// The kinds rotate with i % 3, and an invoice yields two open items where the others yield one.
// 100000 documents make 33334 + 33333 + 2 x 33333 = 133333 items.
void setUp(Db& db, int size)
{
    Transaction t(db);
    Statement vouch = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, cDwCode, bd_c, cexch_name, dVouchDate, "
        "cAccountPDate, iAmount, iAmount_f, iAmount_s, iRAmount, iRAmount_f, iRAmount_s) "
        "VALUES (?, 'AR', 'R0', ?, ?, 1, '人民币', '2024-05-01', ?, ?, ?, 10, ?, ?, 10)"));
    // A receipt keeps its open amount twice, on the head and on the line, so whoever settles a
    // line must lower both.
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, cDwCode, cexch_name, dVouchDate, iAmount, iAmount_f, "
        "iRAmount, iRAmount_f) VALUES ('AR', '48', ?, ?, '人民币', '2024-05-01', ?, ?, ?, ?)"));
    Statement billLine = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f) VALUES (?, 0, ?, ?, ?, ?, ?)"));
    Statement inv = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, cCusCode, cexch_name, dDate, cAccountPDate) "
        "VALUES (?, '26', ?, '人民币', '2024-05-01', ?)"));
    // Invoice lines store what has been settled, not what is open: iMoneySum and iExchSum start at
    // 0, and the open amount is iNatSum - iMoneySum and iSum - iExchSum.
    Statement invLine = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, cInvCode, iNatSum, iSum, iMoneySum, iExchSum) VALUES (?, 'I1', ?, ?, 0, 0)"));
    const Money half = Money::fromWhole(300);
    for (int i = 0; i < size; ++i) {
        const QString no = numberOf(i);
        // 500 partners, C000 to C499. As 500 is no multiple of 3, a partner's documents rotate
        // through all three kinds once there are enough of them.
        const QString partner = QStringLiteral("C%1").arg(i % 500, 3, 10, QLatin1Char('0'));
        // Due dates spread over 90 days, 1 June to 29 August 2024. As ISO text they sort in date
        // order.
        const QString due = QDate(2024, 6, 1).addDays(i % 90).toString(Qt::ISODate);
        switch (i % 3) {
        case 0: vouch.exec({QStringLiteral("R0") + no, no, partner, due, kAmount, kAmount, kAmount, kAmount}); break;
        case 1: {
            bill.exec({no, partner, kAmount, kAmount, kAmount, kAmount});
            // The line needs the head's generated key, so it is read back by number. That depends
            // on main having emptied the tables first: the number then finds one head.
            const qint64 id = db.scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = 'AR' AND "
                                                       "cVouchType = '48' AND cVouchID = ?"),
                                        {no})
                                  .toLongLong();
            billLine.exec({id, partner, kAmount, kAmount, kAmount, kAmount});
            break;
        }
        default: {
            inv.exec({no, partner, due});
            const qint64 id =
                db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = '26' AND cSBVCode = ?"), {no})
                    .toLongLong();
            // Two halves of 300 make the same 600 as kAmount; runBaseline repeats the 300 when it
            // works out the settled part.
            invLine.exec({id, half, half});
            invLine.exec({id, half, half});
        }
        }
    }
    t.commit();
}

// Undoes a run by copying the full amounts over the open ones and setting the Zorvts counters to
// 0. It has no WHERE, so it touches every row of these tables, and it must run after state has
// been read.
void reopen(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE Ap_Vouch SET iRAmount = iAmount, iRAmount_f = iAmount_f, iRAmount_s = 10, Zorvts = 0"));
    db.exec(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iAmt, iRAmt_f = iAmt_f"));
    db.exec(QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = iAmount, iRAmount_f = iAmount_f, Zorvts = 0"));
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 0, iExchSum = 0"));
    db.exec(QStringLiteral("UPDATE SaleBillVouch SET Zorvts = 0"));
    t.commit();
}

// N / 10 items, spread evenly over the sorted ones, take kPart off.
qsizetype picked(int i, qsizetype items, int changes) { return qsizetype(qint64(i) * items / changes); }

// Gathering, reading back, writing and the commit all fall within the timed stretch. Returns
// seconds, and hands the number of open items found back through items.
double runOurs(const Session& s, int changes, int& items)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(*s.db);
    OpenItemSelection sel;
    sel.side = Side::AR;
    // Has to come before gatheredOpenItems, which is given no selection of its own and reads what
    // was gathered here.
    gatherOpenItems(s, sel);
    const QList<OpenItem> open = gatheredOpenItems(s);
    items = int(open.size());
    // Never more changes than items, so the picked positions are distinct and within the list.
    // With no items the loop does not run and picked never divides by zero.
    const int count = std::min(changes, items);
    QList<OpenChange> list;
    for (int i = 0; i < count; ++i) {
        // With 133333 items and 10000 changes the positions are 0, 13, 26, 39 and so on up to
        // 133319.
        const OpenItem& o = open.at(picked(i, open.size(), count));
        // The version goes along as it was read with the item, in this same transaction.
        list << OpenChange{o.type, o.lineKey, kPart, kPart, o.version, false};
    }
    const DocAnswer a = applyOpenChanges(s, list);
    // A refusal ends the program before the commit, so a run that wrote nothing useful never
    // yields a time.
    if (!a.ok) {
        std::fprintf(stderr, "applyOpenChanges: %s\n", qPrintable(a.reason));
        std::exit(1);
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

// One shape for the three tables: table selects the UPDATE to run later, doc is the head's key and
// line the line's. An other document has no lines, so both hold its Auto_ID.
struct Row {
    int table;  // 0 other document, 1 receipt line, 2 invoice line
    qint64 doc, line, version;
    QString partner, due, date, type, number;
    Money open, openF;
};

// Has to pick the same items as runOurs, so it sorts its rows before applying the same spacing;
// otherwise the changes could fall on other kinds of document and the end states would differ.
double runBaseline(Db& db, int changes)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(db);
    // The same three SELECTs, written by hand and sorted here.
    std::vector<Row> rows;
    // Fields are taken by position, so each SELECT must list key, line key, version, partner, due
    // date, date, type, number and the two open amounts in that order, and take exactly one
    // parameter.
    const auto read = [&](int table, const QString& sql) {
        RecordSet rs = db.query(sql, {QStringLiteral("AR")});
        for (; !rs.eof(); rs.moveNext())
            rows.push_back({table, rs.field(0).toInt64(), rs.field(1).toInt64(), rs.field(2).toInt64(),
                            rs.field(3).toString(), rs.field(4).toString(), rs.field(5).toString(),
                            rs.field(6).toString(), rs.field(7).toString(), rs.field(8).toMoney(), rs.field(9).toMoney()});
    };
    read(0, QStringLiteral("SELECT Auto_ID, Auto_ID, Zorvts, cDwCode, cAccountPDate, dVouchDate, cVouchType, cVouchID, "
                           "iRAmount, iRAmount_f FROM Ap_Vouch WHERE cFlag = ? AND (iRAmount <> 0 OR iRAmount_f <> 0)"));
    // The voucher date is selected twice, the first time in the place of the due date. Receipts,
    // all dated 1 May, thus sort before a partner's other items.
    read(1, QStringLiteral("SELECT h.iID, l.ID, h.Zorvts, h.cDwCode, h.dVouchDate, h.dVouchDate, h.cVouchType, "
                           "h.cVouchID, l.iRAmt, l.iRAmt_f FROM Ap_CloseBill h INNER JOIN Ap_CloseBills l ON l.iID = h.iID "
                           "WHERE h.cFlag = ? AND l.iType < 2 AND (l.iRAmt <> 0 OR l.iRAmt_f <> 0)"));
    // No column is compared with the side here; the parameter is tested against the constant
    // because read binds one for every statement.
    read(2, QStringLiteral("SELECT h.SBVID, l.AutoID, h.Zorvts, h.cCusCode, h.cAccountPDate, h.dDate, h.cVouchType, "
                           "h.cSBVCode, l.iNatSum - l.iMoneySum, l.iSum - l.iExchSum FROM SaleBillVouch h INNER JOIN "
                           "SaleBillVouchs l ON l.SBVID = h.SBVID WHERE ? = 'AR' AND "
                           "(l.iNatSum - l.iMoneySum <> 0 OR l.iSum - l.iExchSum <> 0)"));
    // The line key comes last to settle the order of an invoice's two lines, which agree in
    // everything before it.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return std::tie(a.partner, a.due, a.date, a.type, a.number, a.line) <
               std::tie(b.partner, b.due, b.date, b.type, b.number, b.line);
    });
    Statement vouch = db.prepare(QStringLiteral(
        "UPDATE Ap_Vouch SET iRAmount = ?, iRAmount_f = ?, iRAmount_s = ?, Zorvts = Zorvts + 1 WHERE Auto_ID = ?"));
    Statement line = db.prepare(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = ?, iRAmt_f = ? WHERE ID = ?"));
    // The head is lowered by the part, not set to a final value, because the rows read carry the
    // line's open amount and not the head's.
    Statement head = db.prepare(QStringLiteral(
        "UPDATE Ap_CloseBill SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ?, Zorvts = Zorvts + 1 WHERE iID = ?"));
    Statement invLine = db.prepare(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = ?, iExchSum = ? WHERE AutoID = ?"));
    Statement invHead = db.prepare(QStringLiteral("UPDATE SaleBillVouch SET Zorvts = Zorvts + 1 WHERE SBVID = ?"));
    const int count = std::min(changes, int(rows.size()));
    for (int i = 0; i < count; ++i) {
        const Row& r = rows[size_t(picked(i, qsizetype(rows.size()), count))];
        // Serves for both amounts, since the seeded pairs are equal: 600 - 40 = 560, or 260 for an
        // invoice line.
        const Money rest = r.open - kPart;
        if (r.table == 0) {
            // The open quantity shrinks in proportion to the amount: 10 x 560 / 600 = 9.333,
            // rounded to 9.33. The two decimals must match the session's quantityDecimals, or the
            // end states differ.
            const double quantity = 10.0 * double(rest.units()) / double(kAmount.units());
            vouch.exec({rest, rest, QString::number(quantity, 'f', 2).toDouble(), r.line});
        } else if (r.table == 1) {
            line.exec({rest, rest, r.line});
            head.exec({kPart, kPart, r.doc});
        } else {
            // Turns the open rest back into the settled sum the table stores: 300 - 260 = 40.
            const Money settled = Money::fromWhole(300) - rest;
            invLine.exec({settled, settled, r.line});
            // Raises the version once per line. The picks lie about 13 rows apart while an
            // invoice's two lines are neighbours, so no invoice is raised twice in a run.
            invHead.exec({r.doc});
        }
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

// Condenses the end of a run into seven table totals joined by slashes, so two runs compare as one
// text. The quantity is multiplied by 100 before the cast to keep its two decimals: 9.33 counts as
// 933.
QString state(Db& db)
{
    return db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount_s) * 100 AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(Zorvts) AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmt) AS BIGINT) FROM Ap_CloseBills")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_CloseBill")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iMoneySum) AS BIGINT) FROM SaleBillVouchs")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(Zorvts) AS BIGINT) FROM SaleBillVouch")).toString();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("openitems"), 100000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    {
        // The database given may already hold documents. They must go, because state and reopen
        // work on whole tables and setUp finds its heads by number. Lines are deleted before their
        // heads.
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Ap_Vouch"));
        db.exec(QStringLiteral("DELETE FROM Ap_CloseBills"));
        db.exec(QStringLiteral("DELETE FROM Ap_CloseBill"));
        db.exec(QStringLiteral("DELETE FROM SaleBillVouchs"));
        db.exec(QStringLiteral("DELETE FROM SaleBillVouch"));
        t.commit();
    }
    setUp(db, args.size);

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.quantityDecimals = 2;
    double ours = 0, baseline = 0;
    int items = 0;
    // At least one change, even where size / 10 rounds down to 0, as with 5 documents.
    const int changes = std::max(1, args.size / 10);
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s, changes, items);
        // Read outside both timings, and before reopen wipes out what the run changed.
        const QString afterOurs = state(db);
        reopen(db);
        const double b = runBaseline(db, changes);
        const QString afterBaseline = state(db);
        reopen(db);
        // Unequal ends mean the two sides did different work, so the program stops without
        // printing times.
        if (afterOurs != afterBaseline) {
            std::fprintf(stderr, "the two ways end differently: %s and %s\n", qPrintable(afterOurs),
                         qPrintable(afterBaseline));
            return 1;
        }
        // Round 0 sets the best time outright, as the initial 0 would win every min.
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
    }

    // ru_maxrss is in kilobytes on Linux, hence the division by 1024 below. It is the peak of the
    // whole process, setting up and both sides included.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    QTextStream out(stdout);
    out << "documents: " << args.size << ", open items: " << items << ", changes: " << std::min(changes, items)
        << ", database: " << conn->displayUrl() << ", peak memory: " << usage.ru_maxrss / 1024 << " MB\n";
    out << bench::summaryLine(QStringLiteral("openitems"), ours, baseline) << "\n";
    return 0;
}
