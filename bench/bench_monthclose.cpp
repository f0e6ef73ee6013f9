// Month-end over a year of a busy company's receivables: per month N other
// receivable documents, each with its receipt, a write-off of the two, and
// every second an advance transfer, every twentieth a note processing;
// vouchers for all but one row in fifty, the voucher options set. Each
// month in turn is checked (下一步) and closed (确定: the re-check, the flag
// and the login's month), then the twelve months are reopened, last first.
// The baseline is hand-written SQL running the same existence queries,
// the same writes to GL_mend and the login's state, and reading the closed
// month back. The system database is a SQLite file beside the run; the
// account set is on --db (an empty database) or a SQLite file.
//
//   bench_monthclose [--size N] [--db URL] [--indexes off]
//                                   (N documents a month, default 5000; "off"
//                                    drops the month-end indexes to measure them)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/BenchTiming.h"

#include "opening/MonthEnd.h"
#include "platform/db/Db.h"
#include "platform/docsvc/SessionOfLogin.h"
#include "platform/suite/DemoSystem.h"
#include "platform/suite/Login.h"
#include "platform/suite/ProgramStart.h"
#include "platform/suite/Secrets.h"
#include "platform/suite/SysInfo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTextStream>

using namespace arap;
using bench::die;
using bench::Stopwatch;
using bench::Timing;
using bench::countsOf;

namespace {

constexpr int kYear = 2024;
const QString kPassword = QStringLiteral("bench-monthclose");

void seed(Db& db, int perMonth)
{
    QStringList customers;
    // The customers are those the account set already has. The fixed order makes every run give
    // document n to the same customer.
    const RecordSet c = db.query(QStringLiteral("SELECT cCusCode FROM Customer ORDER BY cCusCode"));
    for (int r = 0; r < c.recordCount(); ++r) customers << c.at(r, 0).toString();
    // Without this stop the modulo by the number of customers below would divide by zero.
    if (customers.isEmpty()) die(QStringLiteral("no customers"));
    // An UPDATE changes only options that exist already; none is added here. It runs before the
    // session information is loaded in main().
    for (const auto& [name, value] : {std::pair{"RegDateRefer", "0"}, std::pair{"AllZDMonthEnd", "False"},
                                     std::pair{"HXNeedZd", "True"}, std::pair{"YscysNeedZd", "True"},
                                     std::pair{"RedStrikeNeedZd", "True"}})
        db.exec(QStringLiteral("UPDATE AccInformation SET cValue = ? WHERE cSysID = 'AR' AND cName = ?"),
                {QLatin1String(value), QLatin1String(name)});

    Transaction t(db);
    Statement doc = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Vouch (cFlag, cVouchType, cVouchID, cLink, dVouchDate, cDwCode, cCheckMan, cCode, bd_c, iAmount, "
        "iRAmount) VALUES ('AR', 'R0', ?, ?, ?, ?, '李秀英', ?, 1, ?, 0)"));
    Statement bill = db.prepare(QStringLiteral(
        "INSERT INTO Ap_CloseBill (cFlag, cVouchType, cVouchID, iPeriod, dVouchDate, cDwCode, cCheckMan, iAmount) "
        "VALUES ('AR', '48', ?, ?, ?, ?, '李秀英', ?)"));
    Statement row = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, dRegDate, dVouchDate, "
        "cDwCode, iDAmount, iCAmount, cProcStyle, cCancelNo, cPZID, iFlag) VALUES ('AR', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    Statement note = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Note (cLink, cVouchType, cVouchID, cFlag, cDwCode, dReceiptDate) VALUES (?, '50', ?, 'AR', ?, ?)"));
    Statement noteSub = db.prepare(QStringLiteral(
        "INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, cFlag, dDate, cPZID) VALUES (?, '54', ?, 'AR', ?, ?)"));
    // The counter is not reset at the start of a month, so the numbers built from it are unique
    // over the whole year.
    int n = 0;
    for (int m = 1; m <= 12; ++m) {
        for (int i = 0; i < perMonth; ++i, ++n) {
            const QString no = QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
            const QString d = QStringLiteral("D") + no;
            const QString sk = QStringLiteral("S") + no;
            const QString partner = customers.at(n % customers.size());
            // Staying within days 1 to 28 keeps the date valid, and inside its month, for all
            // twelve.
            const QDate date(kYear, m, 1 + i % 28);
            const Money a = Money::fromCents(10000 + (n % 97) * 13);
            // Vouchers for all but one row in fifty.
            const auto voucher = [&](int k) { return (n + k) % 50 == 0 ? QString() : QStringLiteral("PZ") + no; };
            // The account alternates with n, so two neighbouring documents always have different
            // ones. The advance transfer below uses this.
            doc.exec({d, QStringLiteral("R0") + d, date, partner, n % 2 ? QStringLiteral("1121") : QStringLiteral("1122"), a});
            bill.exec({sk, m, date, partner, a});
            // Two lines each for the document's and the receipt's own rows.
            for (int line = 0; line < 2; ++line) {
                // The argument of voucher() shifts the gap from one kind of row to the next, so
                // that one document does not lack all its vouchers together: document 49 has none
                // on its own rows, 48 none on its receipt, 47 none on its write-off.
                row.exec({m, QStringLiteral("R0"), d, QStringLiteral("R0"), d, date, date, partner, a, Money(),
                          QStringLiteral("R0"), QStringLiteral("JZR0") + d, voucher(1)});
                // The receipt mirrors the document, with the amount on the credit side instead of
                // the debit side.
                row.exec({m, QStringLiteral("48"), sk, QStringLiteral("48"), sk, date, date, partner, Money(), a,
                          QStringLiteral("48"), QStringLiteral("JZ48") + sk, voucher(2)});
            }
            // Both rows of the write-off carry the same cancel number, which makes them one
            // processing. Each reverses the side its document was entered on.
            const QString hx = QStringLiteral("HX") + no;
            row.exec({m, QStringLiteral("R0"), d, QStringLiteral("R0"), d, date, date, partner, Money(), a,
                      QStringLiteral("9P"), hx, voucher(3)});
            // The same argument as for the row above, so a write-off has its voucher on both rows
            // or on neither.
            row.exec({m, QStringLiteral("48"), sk, QStringLiteral("48"), sk, date, date, partner, a, Money(),
                      QStringLiteral("9P"), hx, voucher(3)});
            // An advance moved onto the document and its neighbour: two accounts.
            if (n % 2 == 0) {
                const QString zk = QStringLiteral("ZK") + no;
                // The neighbour is created one step later, at times in the next month. It always
                // exists: n is even here, and the last n of the year, 12 * perMonth - 1, is odd.
                const QString next = QStringLiteral("D%1").arg(n + 1, 8, 10, QLatin1Char('0'));
                row.exec({m, QStringLiteral("R0"), d, QStringLiteral("R0"), d, date, date, partner, Money(), a,
                          QStringLiteral("9K"), zk, voucher(4)});
                row.exec({m, QStringLiteral("R0"), next, QStringLiteral("R0"), next, date, date, partner, a, Money(),
                          QStringLiteral("9K"), zk, voucher(4)});
            }
            if (n % 20 == 0) {
                // The note and its processing are tied by this link alone; the query for notes
                // without a voucher joins the two tables on it.
                const QString link = QStringLiteral("AR50") + no;
                note.exec({link, no, partner, date});
                noteSub.exec({link, QStringLiteral("PJ") + no, date, voucher(5)});
            }
        }
    }
    t.commit();
}

// What a run needs to keep alive: the login with its connections, the system information, and the
// session that refers to both.
struct Run {
    std::shared_ptr<Login> login;
    std::shared_ptr<SysInfo> info;
    Session s;
};

// The closing flow of the windows: the checklist at 下一步, then 确定.
Timing ours(Run& r)
{
    // Only statements on the account set's connection are counted; those on the system database
    // are in the measured time but not in the counts. The baseline counts in the same way.
    const StatementCounts before = countsOf(*r.s.db);
    Stopwatch watch;
    // The months are closed in rising order and opened again from the last one back. At the end no
    // month is closed, so each round starts from the same state.
    for (int m = 1; m <= 12; ++m) {
        const MonthEndChecklist c = CheckMonthEnd(r.s, m);
        // The run stops if the checklist refuses, which means the seeded data must contain no
        // unaudited document or receipt.
        if (!c.canClose) die(QStringLiteral("month %1 may not close").arg(m));
        const MonthEndAnswer a = CloseMonth(r.s, m);
        if (!a.ok) die(QStringLiteral("month %1: %2").arg(m).arg(a.text));
    }
    for (int m = 12; m >= 1; --m) {
        // The call takes no month, as it finds the last closed one itself. Here m only counts the
        // calls and names the month in the message.
        const MonthEndAnswer a = ReopenLastMonth(r.s);
        if (!a.ok) die(QStringLiteral("reopening %1: %2").arg(m).arg(a.text));
    }
    return {watch.wall(), watch.cpu(), countsOf(*r.s.db) - before};
}

// The same questions and writes by hand: each existence query once at
// 下一步 and again before writing, the first option-governed processing's
// rows, the flag, the login's month, the month read back.
bool found(Db& db, const QString& sql, const SqlParams& p) { return db.scalar(sql + QStringLiteral(" LIMIT 1"), p).isValid(); }

bool checklist(Db& db, int m)
{
    // The bounds include both ends: month 2 runs from 1 to 29 February 2024.
    const QString first = dateText(QDate(kYear, m, 1));
    const QString last = dateText(QDate(kYear, m, 1).addMonths(1).addDays(-1));
    // The second query runs only if the first finds nothing. In a month that may close both find
    // nothing, so both are paid for.
    const bool documents = found(db, QStringLiteral("SELECT 1 FROM Ap_Vouch WHERE cFlag = 'AR' AND dVouchDate >= ? AND dVouchDate <= ? "
                                                    "AND COALESCE(cCheckMan, '') = ''"), {first, last})
        || found(db, QStringLiteral("SELECT 1 FROM SaleBillVouch a WHERE COALESCE(a.cVerifier, '') = '' AND COALESCE(a.cInvalider, '') = '' "
                                    "AND COALESCE(a.cChecker, '') <> '' AND a.dDate >= ? AND a.dDate <= ? "
                                    "AND EXISTS (SELECT 1 FROM SaleBillVouchs b WHERE b.SBVID = a.SBVID)"), {first, last});
    // Receipts are checked for all periods up to this month, whereas the documents above are
    // checked within the month only.
    const bool receipts = found(db, QStringLiteral("SELECT 1 FROM Ap_CloseBill WHERE cFlag = 'AR' AND iPeriod <= ? "
                                                   "AND COALESCE(cCheckMan, '') = '' AND COALESCE(cCancelNo, '') = ''"), {m});
    // From here on the answers about missing vouchers are not used for the result; the queries run
    // for their cost. Whether the month may close depends on documents and receipts alone.
    found(db, QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = 'AR' AND iPeriod <= ? AND iPeriod > 0 AND COALESCE(cPZID, '') = '' "
                             "AND (cProcStyle LIKE '0%' OR cProcStyle LIKE '2%' OR cProcStyle LIKE 'R%' OR cProcStyle LIKE 'P%' "
                             "OR cProcStyle = '60') AND iDAmount + iCAmount <> 0"), {m});
    found(db, QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = 'AR' AND iPeriod <= ? AND iPeriod > 0 AND COALESCE(cPZID, '') = '' "
                             "AND cProcStyle LIKE '4%'"), {m});
    found(db, QStringLiteral("SELECT 1 FROM Ap_Note a JOIN Ap_Note_Sub b ON b.cLink = a.cLink WHERE a.cFlag = 'AR' AND b.dDate <= ? "
                             "AND COALESCE(b.cPZID, '') = ''"), {last});
    // A processing of one of the other styles without a voucher already answers the question, so
    // the costlier search below runs only if there is none.
    if (!found(db, QStringLiteral("SELECT 1 FROM Ap_Detail WHERE cFlag = 'AR' AND iPeriod <= ? AND COALESCE(cPZID, '') = '' "
                                  "AND ((cProcStyle >= '9F' AND cProcStyle <= '9P') OR cProcStyle IN ('XJ', 'BZ')) "
                                  "AND cProcStyle NOT IN ('9P', '9K', '9N', '9J')"), {m})) {
        // DISTINCT turns the rows into one entry per processing. The condition on style and cancel
        // number follows the same order as ORDER BY, so the batch of at most 64 can begin after a
        // given entry. Only the first entry is used.
        const RecordSet pick = db.query(QStringLiteral("SELECT DISTINCT cProcStyle, cCancelNo FROM Ap_Detail WHERE cProcStyle IN (?, ?, ?) "
                                                        "AND iPeriod <= ? AND cFlag = 'AR' AND COALESCE(cPZID, '') = '' "
                                                        "AND (cProcStyle > ? OR (cProcStyle = ? AND cCancelNo > ?)) "
                                                        "ORDER BY cProcStyle, cCancelNo LIMIT 64"),
                                         {QStringLiteral("9P"), QStringLiteral("9K"), QStringLiteral("9N"), m, QString(), QString(),
                                          QString()});
        // Its rows and the account of each row's document, as the voucher need is judged.
        if (!pick.isEmpty()) {
            // Among the seeded rows the first entry is an advance transfer, as 9K sorts before 9N
            // and 9P. The first one without a voucher is that of document 46, as 46 + 4 = 50. Its
            // rows belong to documents 46 and 47, with accounts 1122 and 1121.
            const RecordSet rows = db.query(QStringLiteral("SELECT cCoVouchType, cCoVouchID FROM Ap_Detail WHERE cProcStyle = ? "
                                                           "AND cCancelNo = ? AND cFlag = 'AR' ORDER BY Auto_ID"),
                                            {pick.at(0, 0).toString(), pick.at(0, 1).toString()});
            // One lookup for each row, without remembering accounts already read.
            for (int r = 0; r < rows.recordCount(); ++r)
                db.scalar(QStringLiteral("SELECT cCode FROM Ap_Vouch WHERE cVouchType = ? AND cVouchID = ? LIMIT 1"),
                          {rows.at(r, 0).toString(), rows.at(r, 1).toString()});
        }
    }
    // This covers everything up to the end of the month, and its answer is not used either.
    found(db, QStringLiteral("SELECT 1 FROM Ar_BadPara WHERE COALESCE(dJtDate, '') <> '' AND dJtDate <= ? AND COALESCE(cPZID, '') = ''"),
          {last});
    return !documents && !receipts;
}

void record(Db& sys, int month)
{
    // Closing stores the month itself and reopening the month before it, so the value goes from 1
    // up to 12 and back down to 0. It is read back each time, as the login's state would be.
    sys.exec(QStringLiteral("UPDATE arap_SysState SET iMaxCloseMonth = ? WHERE cAcc_Id = ? AND iYear = ? AND cSysID = 'AR'"),
             {month, demo::kAccId, kYear});
    sys.scalar(QStringLiteral("SELECT iMaxCloseMonth FROM arap_SysState WHERE cAcc_Id = ? AND iYear = ? AND cSysID = 'AR'"),
               {demo::kAccId, kYear});
}

Timing baseline(Db& db, Db& sys)
{
    const StatementCounts before = countsOf(db);
    Stopwatch watch;
    for (int m = 1; m <= 12; ++m) {
        if (!checklist(db, m) || !checklist(db, m)) die(QStringLiteral("baseline: month %1 may not close").arg(m));
        // The transaction covers the account set only. The month is recorded over the system
        // database's own connection before the flag is committed.
        Transaction t(db);
        db.exec(QStringLiteral("UPDATE GL_mend SET bFlag_AR = 1 WHERE iPeriod = ?"), {m});
        record(sys, m);
        t.commit();
    }
    for (int m = 12; m >= 1; --m) {
        // Asked before each reopening for its cost; the answer is not used.
        sys.scalar(QStringLiteral("SELECT bCarriedForward FROM arap_SysState WHERE cAcc_Id = ? AND iYear = ? AND cSysID = 'AR'"),
                   {demo::kAccId, kYear});
        Transaction t(db);
        db.exec(QStringLiteral("UPDATE GL_mend SET bFlag_AR = 0 WHERE iPeriod = ?"), {m});
        // Reopening January stores 0, so that no month counts as closed when the next round
        // begins.
        record(sys, m - 1);
        t.commit();
    }
    return {watch.wall(), watch.cpu(), countsOf(db) - before};
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    // The throwaway users of the run need no costly password hashes.
    secrets::setHashCost(secrets::HashCost::Minimum);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const bench::BenchArgs args =
        bench::readArgs(app.arguments(), QStringLiteral("monthclose"), 5000, dir, {QStringLiteral("--indexes")});
    // The system database always lies in the temporary directory, even when --db puts the account
    // set elsewhere.
    const QString systemUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("system.db"));
    {
        // The inner block closes this connection before the login below opens the same file.
        std::unique_ptr<Db> sys = Db::open(systemUrl);
        // The tables must exist before the demo system can be written into them.
        migrate(*sys, SchemaKind::System);
        demo::BuildDemoSystem(*sys, systemUrl, kYear, kPassword, kPassword + QStringLiteral("-user"), args.url);
    }
    Run r;
    r.login = std::make_shared<Login>(systemUrl);
    // The password has to be the one given to BuildDemoSystem above for the supervisor, not the
    // one with the -user ending.
    LoginFields f{demo::kAccId, kYear, demo::kSupervisor, kPassword, QDate(kYear, 12, 31)};
    if (!r.login->LogInWith(QStringLiteral("AR"), f)) die(QStringLiteral("login: ") + r.login->LastErrorText());
    // The reference stays valid because r.login lives until the end of main().
    Db& db = *r.login->accountDb();
    seed(db, args.size);
    // Any value other than "off", or no value, keeps the indexes.
    const bool withIndexes = args.options.value(QStringLiteral("--indexes")) != QLatin1String("off");
    // The indexes are dropped only after the data is in, so seeding is the same in both kinds of
    // run. A name missing from the database makes its DROP INDEX fail, so this list must follow
    // the schema.
    if (!withIndexes)
        for (const char* index : {"ix_Ap_Detail_novoucher", "ix_Ap_Vouch_unaudited", "ix_Ap_CloseBill_unaudited",
                                  "ix_SaleBillVouch_unaudited", "ix_PurBillVouch_unaudited", "ix_Ap_Note_Sub_novoucher"})
            db.exec(QStringLiteral("DROP INDEX %1").arg(QLatin1String(index)));
    // The statistics are gathered once the rows are in and the indexes settled, so the query
    // planner of the database works from the real sizes. Both sides benefit alike.
    db.exec(QStringLiteral("ANALYZE"));
    r.info = std::make_shared<SysInfo>();
    if (!r.info->Init(*r.login)) die(QStringLiteral("system information: ") + r.info->LastError());
    QString err;
    std::optional<Session> s = SessionOfLogin(*r.login, r.login->accountDb(), *r.info, err);
    if (!s) die(QStringLiteral("session: ") + err);
    r.s = *s;
    // The session shares ownership of the login and the system information, so both stay alive as
    // long as it does.
    r.s.login = r.login;
    r.s.sysInfo = r.info;

    QTextStream out(stdout);
    Timing mine, plain;
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        // The order changes with each round, so that neither side always profits from pages the
        // other has just read. With three rounds our side goes first twice. Times are added up
        // here, not reduced to the better one.
        if (round % 2 == 0) {
            mine += ours(r);
            plain += baseline(db, *r.login->systemDb());
        } else {
            plain += baseline(db, *r.login->systemDb());
            mine += ours(r);
        }
    }
    // Each document brings seven ledger rows on average: four of its own and its receipt's, two
    // for the write-off, and one for the transfer made on every second. The default size therefore
    // adds 420000 rows to those the account set already had.
    const qint64 rows = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Ap_Detail")).toLongLong();
    out << "documents: " << args.size << " a month, ledger rows: " << rows << ", twelve closings and reopenings x "
        << kRounds << (withIndexes ? "" : ", without the month-end indexes") << ", database: " << db.displayUrl() << "\n";
    const bool postgres = !db.isSqlite();
    // The divisor counts closings and reopenings alike: 12 + 12 in each of three rounds makes 72.
    bench::report(out, QStringLiteral("ours"), mine, 24 * kRounds, postgres, QStringLiteral("month"));
    bench::report(out, QStringLiteral("baseline"), plain, 24 * kRounds, postgres, QStringLiteral("month"));
    out << bench::summaryLine(QStringLiteral("monthclose"), mine.wall, plain.wall) << "\n";
    return 0;
}
