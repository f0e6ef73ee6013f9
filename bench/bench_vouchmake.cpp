// Voucher making without the editor: N entries of N/5 documents (one
// receivable entry bound to the controlled account and four revenue
// entries each, 20 documents a voucher) assembled into waiting vouchers,
// then every voucher saved as it waits and written back into the work
// table and the detail ledger. The baseline does the least the same needs
// in plain SQL: one kept INSERT per entry into a work table, one GROUP BY
// into a second, and one UPDATE linking the ledger rows.
//
//   bench_vouchmake [--size N] [--db URL]     (default 10000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchSession.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "platform/db/AccountCalendar.h"
#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/session/Session.h"
#include "platform/suite/ProgramStart.h"
#include "vouchers/VoucherAssembly.h"
#include "vouchers/VoucherWriteBack.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

// The date constant below falls in June, and the ledger seed and the baseline both write period 6
// as a literal, so a change of month has to reach those places too.
constexpr int kYear = 2024;
// Entry 0 is the receivable and entries 1 to 4 are revenues. The revenue accounts 6001 to 6004 are
// seeded by a loop with its own literal 4, so a larger value here needs more accounts there.
constexpr int kEntriesPerDocument = 5;
constexpr int kDocumentsPerVoucher = 20;
// The two prefixes keep the ledger rows of the two runs apart. Both start with V, which is what
// the clearing DELETE in seed() matches on.
const QString kOurs = QStringLiteral("VO");
const QString kBaseline = QStringLiteral("VB");
const QDate kDate(kYear, 6, 20);

// Pads to seven digits, so document 12 of the first prefix is VO0000012.
QString documentOf(const QString& prefix, int d) { return prefix + QString::number(d).rightJustified(7, u'0'); }
// Fifty partners in rotation: document 53 gets C003. A voucher holds 20 consecutive documents, so
// no partner occurs twice within one voucher.
QString partnerOf(int d) { return QStringLiteral("C%1").arg(d % 50, 3, 10, QLatin1Char('0')); }
// Depends on nothing but the document and entry numbers, so seed() and entriesOf() arrive at the
// same totals independently. Document 100, entry 2 gives 10000 + 3 * 13 + 2 = 10041 cents.
Money amountOf(int d, int e) { return Money::fromCents(10000 + (d % 97) * 13 + e); }

// Prepares what both runs need: periods, accounts and one unlinked ledger row per document and
// prefix. Periods and accounts already present are left alone, while ledger rows of an earlier run
// are deleted, so a database given by URL can be used again.
void seed(Db& db, int documents)
{
    Transaction t(db);
    for (int m = 1; m <= 12; ++m)
        db.exec(QStringLiteral("INSERT INTO arap_Period (iPeriod, dBegin, dEnd) VALUES (?, ?, ?) ON CONFLICT DO NOTHING"),
                {m, QDate(kYear, m, 1), QDate(kYear, m, 1).addMonths(1).addDays(-1)});
    db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend, cother, bcus) VALUES ('1122', '应收账款', 1, 'AR', 1) "
                           "ON CONFLICT DO NOTHING"));
    for (int a = 1; a <= 4; ++a)
        db.exec(QStringLiteral("INSERT INTO code (ccode, ccode_name, bend) VALUES (?, '收入', 1) ON CONFLICT DO NOTHING"),
                {QStringLiteral("600%1").arg(a)});
    db.exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cVouchType = 'R0' AND cVouchID LIKE 'V%'"));
    // The type, document number, cancel number, partner, iFlag 0 and cFlag 'AR' written here are
    // the columns the baseline's UPDATE joins on. They must agree with what entriesOf() produces,
    // or rows stay unlinked.
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dVouchDate, dRegDate, "
        "cDigest, cDwCode, cExch_Name, iExchRate, iDAmount, iDAmount_f, iCAmount, iCAmount_f, cProcStyle, cCancelNo, "
        "iFlag, cCode) VALUES ('AR', 6, 'R0', ?, 'R0', ?, ?, ?, '应收', ?, '人民币', 1, ?, ?, 0, 0, 'R0', ?, 0, '1122')"));
    for (const QString& prefix : {kOurs, kBaseline})
        for (int d = 0; d < documents; ++d) {
            const QString no = documentOf(prefix, d);
            Money total;
            for (int e = 1; e < kEntriesPerDocument; ++e) total += amountOf(d, e);
            row.exec({no, no, kDate, kDate, partnerOf(d), total, total, QStringLiteral("JZR0") + no});
        }
    t.commit();
}

Session sessionOf(const std::shared_ptr<Db>& conn) { return bench::benchSession(conn, Side::AR, kDate); }

// The entries of one document: the receivable, then four revenues.
std::vector<clsFL> entriesOf(const QString& prefix, int d, int batch)
{
    std::vector<clsFL> out;
    const QString no = documentOf(prefix, d);
    // The receivable's debit is the sum of the four revenue credits, so a document balances: for
    // document 0 it is 10001 + 10002 + 10003 + 10004 = 40010 cents.
    Money total;
    for (int e = 1; e < kEntriesPerDocument; ++e) total += amountOf(d, e);
    for (int e = 0; e < kEntriesPerDocument; ++e) {
        clsFL f;
        f.coutsign = QStringLiteral("AR");
        f.coutno_id = batch;
        f.cProcNo = QString::number(batch);
        f.inid = e + 1;
        f.doutdate = kDate;
        f.coutbillsign = QStringLiteral("R0");
        f.coutid = no;
        f.cSign = QStringLiteral("记");
        f.cDigest = QStringLiteral("应收单");
        f.ccus_id = partnerOf(d);
        f.cProcStyle = QStringLiteral("R0");
        f.cCancelNo = QStringLiteral("JZR0") + no;
        // Just the receivable carries the control mark 'AR', equal to cFlag of the seeded ledger
        // row. The revenues' mark differs from it, so in the baseline's join they match no ledger
        // row.
        if (e == 0) {
            f.cCode = QStringLiteral("1122");
            f.md = f.md_f = total;
            f.ccodecontrol = QStringLiteral("AR");
        } else {
            f.cCode = QStringLiteral("600%1").arg(e);
            f.mc = f.mc_f = amountOf(d, e);
            f.bvalueedit = true;
            f.ccodecontrol = QStringLiteral("! AR AP #");
        }
        out.push_back(f);
    }
    return out;
}

// Must run before runBaseline(), which copies the column layout of the TmpZD1 table created here.
// The request list is built before the clock starts and is not part of the measured time.
Timing runOurs(const std::shared_ptr<Db>& conn, int documents)
{
    const Session s = sessionOf(conn);
    Db& db = *conn;
    clsZDList list;
    for (int d = 0; d < documents; ++d) {
        auto r = std::make_shared<clsZD>();
        // The voucher number goes into cPH and the bare document index into cVouchID, so the
        // callback below can rebuild the entries from the request alone. Document 45 becomes cPH
        // 3, cVouchID 45.
        r->cPH = QString::number(d / kDocumentsPerVoucher + 1);
        r->cVouchID = QString::number(d);
        r->dBillDate = kDate;
        list.Add(r);
    }
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    CreateZDTmp(s, QStringLiteral("TmpZD1"));
    const AssemblyAnswer a = AssemblePZ(s, list, QStringLiteral("TmpZD1"), QStringLiteral("TmpZD2"),
                                        [](const Session&, const clsZD& request, clsFLList& out) {
                                            // The entries are generated inside the timed section,
                                            // as they are in the baseline, so that cost weighs on
                                            // both sides.
                                            const int d = request.cVouchID.toInt();
                                            for (const clsFL& f : entriesOf(kOurs, d, request.cPH.toInt()))
                                                out.AddFL(std::make_shared<clsFL>(f));
                                            return true;
                                        });
    if (!a.ok) die(QStringLiteral("assembly refused: ") + a.refusal);
    // Each waiting voucher saved as it waits, numbered 1, 2, 3 ...
    const RecordSet vouchers =
        db.query(QStringLiteral("SELECT DISTINCT coutno_id FROM arap_VouchWb ORDER BY coutno_id"));
    // One transaction for all, as the baseline writes: the editor's saves
    // would add one commit per voucher to both.
    Transaction t(db);
    for (int v = 0; v < vouchers.recordCount(); ++v) {
        // The voucher's number is its position in the list plus one, bound as the ino_id column of
        // the lines read next.
        const QString id = vouchers.at(v, 0).toString();
        const RecordSet lines = db.query(
            QStringLiteral("SELECT coutno_id, inid, ? AS ino_id, csign, ioutperiod, doutbilldate, coutid, ccode, "
                           "citem_class, citem_id, cdept_id, cdigest FROM arap_VouchWb WHERE coutno_id = ? ORDER BY inid"),
            {v + 1, id});
        // The lines with their number go back into the work table first, then the ledger is
        // updated from that same table for this voucher. The waiting rows are deleted last,
        // because the lines are read from them.
        WriteBackZDTmp(s, lines, QStringLiteral("TmpZD1"));
        UpdateDetailByPz(s, QStringLiteral("TmpZD1"), id);
        db.exec(QStringLiteral("DELETE FROM arap_VouchWb WHERE coutno_id = ?"), {id});
    }
    t.commit();
    // Read after the commit, so its cost is included in the timing.
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

Timing runBaseline(Db& db, int documents)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_w1"));
    db.exec(QStringLiteral("DROP TABLE IF EXISTS bench_w2"));
    // The false condition copies the columns of TmpZD1 without any rows. Indexes and constraints
    // are not carried over by CREATE TABLE AS.
    db.exec(QStringLiteral("CREATE TEMP TABLE bench_w1 AS SELECT * FROM TmpZD1 WHERE 1=0"));
    // The interface table's columns, summed or taken the greatest, as
    // assembly groups them.
    QStringList items{QStringLiteral("cmergeno")};
    // An empty result is enough here, since just the field names are used to build the grouping's
    // select list.
    const RecordSet interfaceRows = db.query(QStringLiteral("SELECT * FROM arap_VouchWb WHERE 1=0"));
    for (const QString& c : interfaceRows.fieldNames()) {
        const QString n = c.toLower();
        if (n == QLatin1String("i_id") || n == QLatin1String("nfrat")) continue;
        const bool sum = n == QLatin1String("md") || n == QLatin1String("mc") || n == QLatin1String("md_f")
                         || n == QLatin1String("mc_f");
        // PostgreSQL widens the SUM of a BIGINT to NUMERIC, hence the cast back. So md becomes
        // CAST(SUM(md) AS BIGINT) AS t_md, and ccode becomes MAX(ccode) AS t_ccode.
        items << (sum ? QStringLiteral("CAST(SUM(%1) AS BIGINT) AS t_%1") : QStringLiteral("MAX(%1) AS t_%1")).arg(n);
    }
    {
        Transaction t(db);
        // Values are bound by position, so this list and the one passed to insert.exec() must keep
        // the same order and length. The placeholders follow the length of this list by
        // themselves.
        QStringList columns{"coutaccset", "ioutyear", "coutsysname", "doutbilldate", "ioutperiod", "cbill", "coutsign",
                            "coutno_id", "inid", "doutdate", "coutbillsign", "coutid", "csign", "idoc", "cdigest",
                            "ccode", "md", "mc", "md_f", "mc_f", "nfrat", "ccus_id", "bvouchedit", "bvalueedit",
                            "ccodecontrol", "cTableName", "cFieldName", "iBillno_id", "cprocno", "cprocstyle",
                            "ccancelno", "iLink", "cmergeno", "ino_id", "iPos"};
        Statement insert = db.prepare(QStringLiteral("INSERT INTO bench_w1 (%1) VALUES (%2)")
                                          .arg(columns.join(QLatin1Char(',')),
                                               QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        // Runs on across documents and vouchers, unlike inid, which restarts at 1 with each
        // document.
        int pos = 0;
        for (int d = 0; d < documents; ++d) {
            // The same split into vouchers as in runOurs(): documents 0 to 19 go to 1, 20 to 39 to
            // 2.
            const int batch = d / kDocumentsPerVoucher + 1;
            for (const clsFL& f : entriesOf(kBaseline, d, batch))
                insert.exec({QString(), kYear, QStringLiteral("AR"), kDate, 6, QStringLiteral("基准"), f.coutsign,
                             QString::number(batch), f.inid, f.doutdate, f.coutbillsign, f.coutid, f.cSign, 1,
                             f.cDigest, f.cCode, f.md, f.mc, Money(), Money(), 0.0, f.ccus_id, f.bvouchedit,
                             f.bvalueedit, f.ccodecontrol, f.cTableName, f.cFieldName, f.iBillno_id, batch,
                             f.cProcStyle, f.cCancelNo, 0, QStringLiteral("%1|%2|%3").arg(batch).arg(f.cCode, f.ccus_id),
                             f.inid, ++pos});
        }
        // The key is voucher, account and partner, such as 1|1122|C000. As partners do not repeat
        // within a voucher and accounts do not repeat within a document, no entries merge and the
        // grouped table has as many rows as its source.
        db.exec(QStringLiteral("CREATE TEMP TABLE bench_w2 AS SELECT %1 FROM bench_w1 GROUP BY cmergeno")
                    .arg(items.join(QLatin1Char(','))));
        // Each baseline ledger row meets exactly one work row, its document's receivable: the
        // revenues fail on the control mark, and the iLink of 0 matches the seeded iFlag.
        db.exec(QStringLiteral(
            "UPDATE Ap_Detail SET cPZID = b.coutno_id, ino_id = b.inid, cGLSign = b.csign, iGLno_id = b.ino_id "
            "FROM bench_w1 b WHERE Ap_Detail.cCoVouchType = b.coutbillsign AND Ap_Detail.cCoVouchID = b.coutid "
            "AND Ap_Detail.cCancelNo = b.ccancelno AND Ap_Detail.cDwCode = b.ccus_id AND Ap_Detail.iFlag = b.iLink "
            "AND Ap_Detail.cFlag = b.ccodecontrol"));
        t.commit();
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection, so it is destroyed after it: main's own hold on the database
    // is released before the directory is removed.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("vouchmake"), 10000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    // Has to come before seeding, which inserts into the account's tables.
    migrate(db, SchemaKind::Account);
    // Rounds down to whole documents, with at least one: 10000 entries make 2000 documents and 100
    // vouchers, while a size of 12 makes 2 documents. The reports therefore use documents times
    // five, not the size asked for.
    const int documents = qMax(1, args.size / kEntriesPerDocument);
    seed(db, documents);
    QTextStream out(stdout);

    const Timing ours = runOurs(conn, documents);
    const Timing baseline = runBaseline(db, documents);
    // Seeding made one VO row per document, so the count of linked rows must equal the number of
    // documents. A mismatch ends in die() ahead of the report; the baseline's VB rows are not part
    // of this check.
    const int linked = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail WHERE cVouchID LIKE 'VO%' "
                                                "AND cPZID IS NOT NULL AND ino_id IS NOT NULL"))
                           .toInt();
    if (linked != documents) die(QStringLiteral("linked %1 rows, expected %2").arg(linked).arg(documents));
    const bool postgres = !db.isSqlite();
    out << "entries: " << documents * kEntriesPerDocument << " of " << documents << " documents, "
        << kDocumentsPerVoucher << " documents a voucher, database: " << conn->displayUrl() << "\n";
    bench::report(out, QStringLiteral("ours"), ours, documents * kEntriesPerDocument, postgres, QStringLiteral("entry"));
    bench::report(out, QStringLiteral("baseline"), baseline, documents * kEntriesPerDocument, postgres,
                  QStringLiteral("entry"));
    out << bench::summaryLine(QStringLiteral("vouchmake"), ours.wall, baseline.wall) << "\n";
    return 0;
}
