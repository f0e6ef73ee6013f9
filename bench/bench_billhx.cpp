// Lowers the open amounts of N documents in one transaction, as a transfer
// or an undo does: other documents, receipt lines and three-line sales
// invoices, every other one in whole and the rest in part. The baseline
// writes the same final values by plain prepared UPDATEs of the same
// columns on the same connection, also in one transaction. Each side runs
// twice from the same starting state and keeps its better time.
//
//   bench_billhx [--size N] [--db URL]     (default 10000, a SQLite file)
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "posting/OpenAmounts.h"
#include "support/BenchArgs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace arap;

namespace {

// Index 0 gives BH00000001. runOurs rebuilds the number from the position in docs, so that list
// must keep the order of setUp, and the deletes in main find the documents by the BH prefix.
QString numberOf(int i) { return QStringLiteral("BH") + QString::number(i + 1).rightJustified(8, QLatin1Char('0')); }

// Document i: kind i % 3 (other document, receipt line, invoice), whole
// when i % 2 == 0 (the receipt lines always in part).
struct Doc {
    int kind = 0;
    bool whole = false;
    qint64 key = 0;                  // Auto_ID, receipt line ID or SBVID
    // Filled for receipts only; the baseline needs it to lower the head along with the line.
    qint64 head = 0;                 // receipt iID
    // In AutoID order, so that lines[k] is the invoice line that was given kLine[k].
    std::vector<qint64> lines;       // invoice lines
};

// The three lines add up to 600, the amount the other two kinds carry as well.
const Money kLine[3] = {Money::fromWhole(100), Money::fromWhole(200), Money::fromWhole(300)};
// Smaller than the first invoice line of 100, so a part settlement of an invoice fits on that line
// alone.
const Money kPart = Money::fromWhole(40);

// Inserts the documents in one transaction and reads back the key of each, which both timed sides
// use later. The lookups go by number, so documents of an earlier run must be gone before this is
// called.
std::vector<Doc> setUp(Db& db, int size)
{
    Transaction t(db);
    Statement vouch = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cLink, cFlag, cVouchType, cVouchID, cDwCode, bd_c, iAmount, iAmount_f, iAmount_s, "
        "iRAmount, iRAmount_f, iRAmount_s) VALUES (?, 'AR', 'R0', ?, 'BC01', 1, ?, ?, 10, ?, ?, 10)"));
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, cDwCode, iAmount, iAmount_f, iRAmount, iRAmount_f) "
        "VALUES ('AR', '48', ?, 'BC01', ?, ?, ?, ?)"));
    Statement billLine = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBills (iID, iType, cCusVen, iAmt, iAmt_f, iRAmt, iRAmt_f) VALUES (?, 0, 'BC01', ?, ?, ?, ?)"));
    Statement inv = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouch (cSBVCode, cVouchType, cCusCode, cexch_name) VALUES (?, '26', 'BC01', '人民币')"));
    // Invoice lines start at zero because iMoneySum and iExchSum grow as the invoice is settled,
    // while the open amounts of the other kinds go down.
    Statement invLine = db.prepare(QStringLiteral(
        "INSERT INTO SaleBillVouchs (SBVID, cInvCode, iNatSum, iSum, iMoneySum, iExchSum) VALUES (?, 'I1', ?, ?, 0, 0)"));
    std::vector<Doc> docs;
    const Money amount = Money::fromWhole(600);
    for (int i = 0; i < size; ++i) {
        Doc d;
        d.kind = i % 3;
        // Documents 0 and 2 are settled in whole, 1, 3 and 5 in part; 4 is even but a receipt, so
        // it is in part too.
        d.whole = i % 2 == 0 && d.kind != 1;
        const QString no = numberOf(i);
        if (d.kind == 0) {
            vouch.exec({QStringLiteral("R0") + no, no, amount, amount, amount, amount});
            d.key = db.scalar(QStringLiteral("SELECT Auto_ID FROM Ap_Vouch WHERE cLink = ?"), {QStringLiteral("R0") + no})
                        .toLongLong();
        } else if (d.kind == 1) {
            bill.exec({no, amount, amount, amount, amount});
            d.head = db.scalar(QStringLiteral("SELECT iID FROM Ap_CloseBill WHERE cFlag = 'AR' AND cVouchType = '48' "
                                              "AND cVouchID = ?"), {no}).toLongLong();
            billLine.exec({d.head, amount, amount, amount, amount});
            d.key = db.scalar(QStringLiteral("SELECT ID FROM Ap_CloseBills WHERE iID = ?"), {d.head}).toLongLong();
        } else {
            inv.exec({no});
            d.key = db.scalar(QStringLiteral("SELECT SBVID FROM SaleBillVouch WHERE cVouchType = '26' AND cSBVCode = ?"),
                              {no}).toLongLong();
            for (const Money& l : kLine) invLine.exec({d.key, l, l});
            // The order matters: the baseline pairs these IDs with kLine by position.
            RecordSet rs = db.query(QStringLiteral("SELECT AutoID FROM SaleBillVouchs WHERE SBVID = ? ORDER BY AutoID"),
                                    {d.key});
            for (; !rs.eof(); rs.moveNext()) d.lines.push_back(rs.field(0).toInt64());
        }
        docs.push_back(d);
    }
    t.commit();
    return docs;
}

// Everything open again, as after setUp.
void reopen(Db& db)
{
    // The quantity goes back to the 10 that setUp inserted, and the invoice sums to zero. The
    // Zorvts counters are not put back, and state() does not look at them.
    Transaction t(db);
    db.exec(QStringLiteral("UPDATE Ap_Vouch SET iRAmount = iAmount, iRAmount_f = iAmount_f, iRAmount_s = 10"));
    db.exec(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iAmt, iRAmt_f = iAmt_f"));
    db.exec(QStringLiteral("UPDATE Ap_CloseBill SET iRAmount = iAmount, iRAmount_f = iAmount_f"));
    db.exec(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = 0, iExchSum = 0"));
    t.commit();
}

// Times one UpdateBillHx call per document, from before the transaction begins until after its
// commit. A failed call ends the program before anything is committed.
double runOurs(const Session& s, const std::vector<Doc>& docs)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(*s.db);
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Doc& d = docs[i];
        BillHxInfo info;
        info.cVouchType = d.kind == 0 ? QStringLiteral("R0") : d.kind == 1 ? QStringLiteral("48") : QStringLiteral("26");
        info.cVouchID = numberOf(int(i));
        // A zero amount asks for the whole document, which the baseline mirrors by writing nothing
        // left open; otherwise 40 is settled.
        info.iAmount = info.iAmount_f = d.whole ? Money() : kPart;
        info.bHx = d.kind == 1;
        // What the key identifies depends on the kind: the Auto_ID of an other document, the line
        // ID of a receipt, the SBVID of an invoice.
        info.iInvID = d.key;
        QString err;
        if (!UpdateBillHx(s, info, err)) {
            std::fprintf(stderr, "UpdateBillHx %s: %s\n", qPrintable(info.cVouchID), qPrintable(err));
            std::exit(1);
        }
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

// Writes the end values directly, without reading anything first. Preparing the statements is
// inside the timed span, as are the begin and the commit.
double runBaseline(Db& db, const std::vector<Doc>& docs)
{
    QElapsedTimer timer;
    timer.start();
    Transaction t(db);
    Statement vouch = db.prepare(QStringLiteral(
        "UPDATE Ap_Vouch SET iRAmount = ?, iRAmount_f = ?, iRAmount_s = ?, Zorvts = Zorvts + 1 WHERE Auto_ID = ?"));
    // Receipts are lowered by a difference, on the line and on the head alike, while the other
    // kinds get their final values. These hold only if the documents start fully open, which
    // reopen() sees to.
    Statement line = db.prepare(QStringLiteral("UPDATE Ap_CloseBills SET iRAmt = iRAmt - ?, iRAmt_f = iRAmt_f - ? WHERE ID = ?"));
    Statement head = db.prepare(QStringLiteral(
        "UPDATE Ap_CloseBill SET iRAmount = iRAmount - ?, iRAmount_f = iRAmount_f - ?, Zorvts = Zorvts + 1 WHERE iID = ?"));
    Statement invLine = db.prepare(QStringLiteral("UPDATE SaleBillVouchs SET iMoneySum = ?, iExchSum = ? WHERE AutoID = ?"));
    Statement invHead = db.prepare(QStringLiteral("UPDATE SaleBillVouch SET Zorvts = Zorvts + 1 WHERE SBVID = ?"));
    // 600 less 40 leaves 560 open.
    const Money rest = Money::fromWhole(600) - kPart;
    for (const Doc& d : docs) {
        if (d.kind == 0) {
            // The open quantity follows the amount: 10 * 560 / 600 is 9.33 to two decimals, and
            // zero when the document is settled in whole.
            if (d.whole)
                vouch.exec({Money(), Money(), 0.0, d.key});
            else
                vouch.exec({rest, rest, 9.33, d.key});
        } else if (d.kind == 1) {
            line.exec({kPart, kPart, d.key});
            head.exec({kPart, kPart, d.head});
        } else if (d.whole) {
            // Each line is settled by its own full amount, 100, 200 and 300, and the head's
            // counter goes up once for the invoice, not once per line.
            for (std::size_t k = 0; k < 3; ++k) invLine.exec({kLine[k], kLine[k], d.lines[k]});
            invHead.exec({d.key});
        } else {
            // The 40 goes to the first line only; the other two stay at zero.
            invLine.exec({kPart, kPart, d.lines[0]});
            invHead.exec({d.key});
        }
    }
    t.commit();
    return timer.elapsed() / 1000.0;
}

// A fingerprint of the open amounts, to see both sides end alike.
QString state(Db& db)
{
    // The quantity is multiplied by 100 before the cast so that its two decimals still count in
    // the comparison.
    return db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount_s) * 100 AS BIGINT) FROM Ap_Vouch")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmt) AS BIGINT) FROM Ap_CloseBills")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iRAmount) AS BIGINT) FROM Ap_CloseBill")).toString() + "/" +
           db.scalar(QStringLiteral("SELECT CAST(SUM(iMoneySum) AS BIGINT) FROM SaleBillVouchs")).toString();
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("billhx"), 10000, dir);

    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    {
        // Removes the documents of an earlier run on the same database. Lines go before their
        // heads, because the subselects find them through heads that must still exist.
        Transaction t(db);
        db.exec(QStringLiteral("DELETE FROM Ap_Vouch WHERE cVouchID LIKE 'BH%'"));
        db.exec(QStringLiteral("DELETE FROM Ap_CloseBills WHERE iID IN (SELECT iID FROM Ap_CloseBill WHERE cVouchID LIKE 'BH%')"));
        db.exec(QStringLiteral("DELETE FROM Ap_CloseBill WHERE cVouchID LIKE 'BH%'"));
        db.exec(QStringLiteral("DELETE FROM SaleBillVouchs WHERE SBVID IN (SELECT SBVID FROM SaleBillVouch WHERE cSBVCode LIKE 'BH%')"));
        db.exec(QStringLiteral("DELETE FROM SaleBillVouch WHERE cSBVCode LIKE 'BH%'"));
        t.commit();
    }
    const std::vector<Doc> docs = setUp(db, args.size);

    Session s;
    s.db = conn;
    s.side = Side::AR;
    double ours = 0, baseline = 0;
    // Both sides need the same starting state, so reopen() follows each of them. The fingerprint
    // is taken before it, since afterwards there would be nothing left to compare, and none of
    // this falls inside the timed spans.
    for (int round = 0; round < 2; ++round) {
        const double o = runOurs(s, docs);
        const QString afterOurs = state(db);
        reopen(db);
        const double b = runBaseline(db, docs);
        const QString afterBaseline = state(db);
        reopen(db);
        if (afterOurs != afterBaseline) {
            std::fprintf(stderr, "the two ways end differently: %s and %s\n", qPrintable(afterOurs),
                         qPrintable(afterBaseline));
            return 1;
        }
        // The first round sets the time outright, as a minimum against the initial 0 would stay 0.
        ours = round == 0 ? o : std::min(ours, o);
        baseline = round == 0 ? b : std::min(baseline, b);
    }

    QTextStream out(stdout);
    out << "documents: " << args.size << " (other documents, receipt lines, three-line invoices), database: "
        << conn->displayUrl() << "\n";
    out << bench::summaryLine(QStringLiteral("billhx"), ours, baseline) << "\n";
    return 0;
}
