// Loads N three-line invoices as posting sides, as a transfer does, and
// writes their ledger rows with the list writer, all in one transaction:
// sales and purchase invoices in turn, every other one whole and the rest
// in part (40 of the first line's 100). The baseline reads the same lines
// with one plain prepared SELECT per invoice and writes the same rows with
// one prepared INSERT, also in one transaction, on the same connection.
// Each side runs twice and keeps its better time.
//
//   bench_loadpost [--size N] [--db URL]     (default 10000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/ledger/LedgerWriter.h"
#include "platform/ledger/PostingRecords.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "posting/LoadBill.h"
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace arap;
using namespace arap::bench;

namespace {

// The two cancel numbers separate the ledger rows of the two ways, both for the comparison in
// state() and for deleting them.
const QString kOurs = QStringLiteral("BENCHLP0000001");
const QString kBaseline = QStringLiteral("BENCHLP0000002");
const QDate kDate(2024, 7, 10);
const Money kLine[3] = {Money::fromWhole(100), Money::fromWhole(200), Money::fromWhole(300)};
const Money kPart = Money::fromWhole(40);

// Invoice 0 is LP00000001. The LP prefix is what cleanUp() searches for, so the two must be
// changed together.
QString numberOf(int i) { return QStringLiteral("LP") + QString::number(i + 1).rightJustified(8, QLatin1Char('0')); }
bool salesAt(int i) { return i % 2 == 0; }
// Together with salesAt() this gives a cycle of four: sales whole, purchase whole, sales in part,
// purchase in part. Testing i % 2 here instead would make every sales invoice whole and every
// purchase invoice partial.
bool wholeAt(int i) { return i % 4 < 2; }

void cleanUp(Db& db)
{
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cCancelNo IN (?, ?)"), {kOurs, kBaseline});
    // The lines go before their heads, since the subquery finds them through the head's number.
    // With the heads gone first, the lines would match nothing and stay behind.
    db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'LP%')"));
    db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'LP%'"));
    db.exec(QStringLiteral("DELETE FROM PurBillVouchs WHERE PBVID IN (SELECT PBVID FROM PurBillVouch WHERE cPBVCode LIKE 'LP%')"));
    db.exec(QStringLiteral("DELETE FROM PurBillVouch WHERE cPBVCode LIKE 'LP%'"));
    t.commit();
}

void seed(Db& db, int size)
{
    Transaction t(db);
    Statement sale = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, dDate, cCusCode, cDepCode, cexch_name, iExchRate, cPayCode, "
        "cChecker, cVerifier) VALUES (?, '26', ?, 'BC01', 'B1', '人民币', 1, 'P1', '复核', '审核')"));
    Statement saleLine = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, cInvCode, iQuantity, iTaxUnitPrice, iNatSum, iSum, iMoneySum, iExchSum, "
        "cIncomeSub) VALUES (?, 'I1', ?, 100, ?, ?, 0, 0, '6001')"));
    Statement pur = db.prepare(QStringLiteral(
        "INSERT INTO PurBillVouch (cPBVCode, cPBVBillType, dPBVDate, cUnitCode, cVenCode, cDepCode, cExch_Name, "
        "cExchRate, cPayCode, cPBVVerifier) VALUES (?, '02', ?, 'BV01', 'BV01', 'B1', '人民币', 1, 'P1', '审核')"));
    Statement purLine = db.prepare(QStringLiteral(
        "INSERT INTO PurBillVouchs (PBVID, cInvCode, iPBVQuantity, iOriCost, iSum, iOriSum, iTotal, iOriTotal, "
        "cDebitHead) VALUES (?, 'I1', ?, 100, ?, ?, 0, 0, '1403')"));
    for (int i = 0; i < size; ++i) {
        const QString no = numberOf(i);
        const bool sales = salesAt(i);
        (sales ? sale : pur).exec({no, kDate});
        // The INSERT does not hand back the key of the new head, so it is looked up by type and
        // number. That needs the number to be unique within its type, which is why leftovers of an
        // earlier run are removed before seeding.
        const qint64 head =
            db.scalar(sales ? QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = '26' AND cSBVCode = ?")
                            : QStringLiteral("SELECT PBVID FROM PurBillVouch WHERE cPBVBillType = '02' AND cPBVCode = ?"),
                      {no})
                .toLongLong();
        // Line k has quantity k + 1 at a price of 100, which agrees with its amount in kLine: 1, 2
        // and 3 pieces for 100, 200 and 300. The same amount fills the local and the foreign
        // column, as the exchange rate is 1.
        for (int k = 0; k < 3; ++k) (sales ? saleLine : purLine).exec({head, double(k + 1), kLine[k], kLine[k]});
    }
    t.commit();
}

double runOurs(const Session& s, int size)
{
    // Loading and writing are timed as one piece, from before the transaction opens until after
    // the commit.
    QElapsedTimer timer;
    timer.start();
    Transaction t(*s.db);
    clsBillList sides;
    for (int i = 0; i < size; ++i) {
        clsDJ pick(s);
        pick.cVouchType = salesAt(i) ? QStringLiteral("26") : QStringLiteral("02");
        pick.cVouchID = numberOf(i);
        // Only a partial invoice states amounts. The 40 fits inside the first line's 100, so the
        // posting should need just that line, as the baseline assumes.
        if (!wholeAt(i)) pick.iAmount = pick.iAmount_f = kPart;
        auto side = std::make_shared<clsBill>();
        QString message;
        if (!LoadBill(s, kOurs, pick, *side, 0, QStringLiteral("9I"), message))
            die(QStringLiteral("load %1: %2").arg(pick.cVouchID, message));
        // Style and period are set once the side is loaded and before the list is saved. They
        // match the literals '9I' and 7 in the baseline's INSERT, and period 7 is the month of
        // kDate.
        side->cProcStyle = QStringLiteral("9I");
        side->iPeriod = 7;
        sides.Add(side);
    }
    // All sides are collected first and saved by a single call, so the list writer sees the whole
    // batch at once.
    QString err;
    if (!SaveBillListDetail(s, sides, err)) die(QStringLiteral("SaveBillListDetail: ") + err);
    t.commit();
    return timer.elapsed() / 1000.0;
}

// The same lines read back plainly and written as the same rows.
double runBaseline(Db& db, int size)
{
    QSqlDatabase& conn = db.connection();
    TransactionStatements tx(db);
    // The sales and the purchase SELECT return their columns in the same order, so the loop below
    // reads either one by the same positions: 1 is the date, 7 the quantity, 9 the local amount,
    // 10 the foreign amount, 11 the account. A column added to one must be added to the other.
    Kept saleLines(conn, QStringLiteral(
        "SELECT h.cSBVCode, h.dDate, h.cCusCode, h.cDepCode, h.cPayCode, l.AutoID, l.cInvCode, l.iQuantity, "
        "l.iTaxUnitPrice, l.iNatSum, l.iSum, l.cIncomeSub FROM SaleBillVouch h INNER JOIN SaleBillVouchs l "
        "ON h.SBVID = l.SBVID WHERE h.cVouchType = '26' AND h.cSBVCode = ? ORDER BY l.AutoID"));
    Kept purLines(conn, QStringLiteral(
        "SELECT h.cPBVCode, h.dPBVDate, h.cUnitCode, h.cDepCode, h.cPayCode, l.ID, l.cInvCode, l.iPBVQuantity, "
        "l.iOriCost, l.iSum, l.iOriSum, l.cDebitHead FROM PurBillVouch h INNER JOIN PurBillVouchs l "
        "ON h.PBVID = l.PBVID WHERE h.cPBVBillType = '02' AND h.cPBVCode = ? ORDER BY l.ID"));
    Kept insert(conn, QStringLiteral(
        "INSERT INTO Ap_Detail (iPeriod, cVouchType, cVouchID, dVouchDate, dRegDate, dPZDate, cDwCode, cDeptCode, "
        "cInvCode, iBVid, iPrice, cExch_Name, iExchRate, iDAmount, iDAmount_f, iDAmount_s, cFlag, cPayCode, "
        "cProcStyle, cCancelNo, iFlag, cCoVouchType, cCoVouchID, cSign, cCode) "
        "VALUES (7, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '人民币', 1, ?, ?, ?, ?, ?, '9I', ?, 0, ?, ?, 'Z', ?)"));
    // The statement objects are constructed above, before the clock starts, so setting them up is
    // not counted against the baseline.
    QElapsedTimer timer;
    timer.start();
    tx.begin();
    for (int i = 0; i < size; ++i) {
        const bool sales = salesAt(i);
        const QString type = sales ? QStringLiteral("26") : QStringLiteral("02");
        QSqlQuery& q = (sales ? saleLines : purLines).run({numberOf(i)});
        std::vector<QVariantList> rows;
        while (q.next()) {
            const QVariant date = q.value(1);
            QVariant amount = q.value(9), amountF = q.value(10), quantity = q.value(7);
            // A partial posting takes the quantity in proportion to the amount: 1 * 40 / 100 = 0.4
            // pieces of the first line.
            if (!wholeAt(i)) {
                amount = amountF = kPart.toVariant();
                quantity = q.value(7).toDouble() * double(kPart.units()) / q.value(10).toDouble();
            }
            // The order is that of the placeholders in the INSERT. The date serves three columns,
            // and type and number appear twice, because the row names the invoice both as the
            // voucher and as the document it belongs to.
            rows.push_back({type, q.value(0), date, date, date, q.value(2), q.value(3), q.value(6), q.value(5),
                            q.value(8), amount, amountF, quantity, sales ? QStringLiteral("AR") : QStringLiteral("AP"),
                            q.value(4), kBaseline, type, q.value(0), q.value(11)});
            // The 40 is used up by the first line, and ORDER BY on the line key makes sure that
            // this is the line of 100.
            if (!wholeAt(i)) break;
        }
        // The rows are held in memory so that the SELECT is finished before the INSERTs start on
        // the same connection.
        q.finish();
        for (const QVariantList& r : rows) insert.run(r);
    }
    tx.commit();
    return timer.elapsed() / 1000.0;
}

// Rows and amounts one way wrote, to see both end alike.
QString state(Db& db, const QString& cancelNo)
{
    // Debit and credit are added together, so an amount counts the same in whichever column it was
    // written. The casts give whole numbers on both kinds of database, and so texts that can be
    // compared directly.
    const RecordSet rs = db.query(
        QStringLiteral("SELECT COUNT(*) AS n, CAST(SUM(COALESCE(iDAmount, 0) + COALESCE(iCAmount, 0)) AS BIGINT) AS a, "
                       "CAST(SUM(COALESCE(iDAmount_f, 0) + COALESCE(iCAmount_f, 0)) AS BIGINT) AS f FROM Ap_Detail WHERE cCancelNo = ?"),
        {cancelNo});
    return rs[QStringLiteral("n")].toString() + "/" + rs[QStringLiteral("a")].toString() + "/" +
           rs[QStringLiteral("f")].toString();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const BenchArgs args = readArgs(app.arguments(), QStringLiteral("loadpost"), 10000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // Needed for a database that still holds invoices of an earlier run; seed() finds each head by
    // its number.
    cleanUp(db);
    seed(db, args.size);

    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.loginDate = kDate;
    double ours = 0, baseline = 0;
    QString written;
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s, args.size);
        const double b = runBaseline(db, args.size);
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
        // Both summaries are read before the ledger rows are deleted. The invoices stay for the
        // second round. Four invoices give 3 + 3 + 1 + 1 = 8 rows, so the default size should show
        // 20000 rows.
        written = state(db, kOurs);
        const QString plain = state(db, kBaseline);
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cCancelNo IN (?, ?)"), {kOurs, kBaseline});
        t.commit();
        if (written != plain) die(QStringLiteral("the two ways wrote differently: %1 and %2").arg(written, plain));
    }
    cleanUp(db);

    QTextStream out(stdout);
    out << "invoices: " << args.size << " of three lines (half in part), rows/local/foreign: " << written
        << ", database: " << conn->displayUrl() << "\n";
    out << summaryLine(QStringLiteral("loadpost"), ours, baseline) << "\n";
    return 0;
}
