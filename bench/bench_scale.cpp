// An account set filled to N documents (support/ScaleData: sales invoices,
// other documents and receipts as the services write them), then, taking
// turns with a floor of the same SQL written by hand and run by kept
// statements:
// - the first screen of the processing list and of the receipt list with
//   a broad filter (the year): the list control bound on demand, its first
//   window of rows and the totals row, against the same window of rows;
// - location by partner (the first document of a customer by number);
// - the due amount of 50 customers;
// - the credit figures of one invoice save.
// It ends with the peak resident memory and the summary line.
//
//   bench_scale [--size N] [--db URL]    (default 100000, a SQLite file)
#include "support/BenchArgs.h"
#include "support/BenchStatements.h"
#include "support/ScaleData.h"

#include "platform/db/Db.h"
#include "platform/db/Migrations.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/session/Session.h"
#include "platform/suite/ListCondition.h"
#include "platform/suite/ProgramStart.h"
#include "platform/ui/VouchList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>
#include <unistd.h>

using namespace arap;
using bench::die;

namespace {

// Both sides pick partners as i * 7 % set.customers, so with 1,000 customers the picks run 0, 7,
// 14 up to 343. The two sequences must stay the same, or the sides time different customers.
constexpr int kPartners = 50;
// Rounds that count. The warming round comes on top of these and is not in the sums that perRound
// divides by this number.
constexpr int kRounds = 5;

// Builds the columns of either list in the order of its array, with the field name standing in as
// the caption.
QList<ColItem> layout(bool receipts)
{
    QList<ColItem> cols;
    const char* docs[] = {"cTypeName", "cVouchID", "dVouchDate", "cDwCode", "cDwName", "cexch_name",
                          "iExchRate", "iAmount_f", "iAmount", "cDigest", "cOperator", "cCheckMan"};
    const char* bills[] = {"cTypeName", "cVouchID", "dVouchDate", "cDwCode", "cDwName", "cSSName",
                           "cexch_name", "iAmount_f", "iAmount", "cDigest", "cOperator", "cCheckMan"};
    int pos = 1;
    // The conditional yields an array only because both lists have the same length, 12 names each.
    // With unequal lengths it would decay to a pointer and the loop would not compile, so a field
    // added to one list needs one in the other.
    for (const char* f : receipts ? bills : docs) {
        ColItem c;
        c.FieldName = QLatin1String(f);
        c.Caption = QLatin1String(f);
        c.Pos = pos++;
        // The prefix takes in both iAmount_f and iAmount. iExchRate stays out of the totals.
        c.Sum = c.FieldName.startsWith(QLatin1String("iAmount"));
        cols << c;
    }
    return cols;
}

// Asks for the same two dates that main binds when it counts the expected rows. If the two drift
// apart, firstScreen stops the run on the row count.
QString yearCondition(int year)
{
    ListCondition c;
    c.addRange(QStringLiteral("dVouchDate"), QStringLiteral("%1-01-01").arg(year), QStringLiteral("%1-12-31").arg(year));
    return c.toXml();
}

// A range whose two ends are the same code, matching the pair of bounds that the floor's m_locate
// statement takes.
QString locateCondition(const QString& partner)
{
    ListCondition c;
    c.setAttribute(QStringLiteral("bLocate"), QStringLiteral("True"));
    c.addRange(QStringLiteral("cDwCode"), partner, partner);
    return c.toXml();
}

// Seconds spent on each kind of work. One round fills a Parts, and main adds the rounds up with +=
// before it prints or totals them.
struct Parts {
    double docList = 0, receiptList = 0, locate = 0, due = 0, credit = 0;
    double total() const { return docList + receiptList + locate + due + credit; }
    Parts& operator+=(const Parts& o)
    {
        docList += o.docList;
        receiptList += o.receiptList;
        locate += o.locate;
        due += o.due;
        credit += o.credit;
        return *this;
    }
};

// Reads nanoseconds, not the whole milliseconds of elapsed(), because a single credit check can be
// shorter than a millisecond.
double secondsOf(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

// Resident memory now, in MB.
double residentMegabytes()
{
    // statm is one line of page counts separated by spaces, and the second is the resident set.
    // With pages of 4096 bytes, 25600 pages give 100 MB.
    QFile f(QStringLiteral("/proc/self/statm"));
    // Where there is no /proc both readings are 0, so the growth is reported as 0 and the run goes
    // on.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}
// The most a list grew the resident memory while open.
double g_listGrowth = 0;

// The list control bound on demand as a list window binds it.
double firstScreen(Db& db, ListFamily family, const QString& condition, int expectRows)
{
    // Taken before the timer starts, and read again only after the time is taken, so that reading
    // /proc is not charged to the list.
    const double before = residentMegabytes();
    QElapsedTimer t;
    t.start();
    // A new model for each call, so every round pays for a first opening and no rows carry over
    // from the last one.
    VouchListModel model;
    model.setColumns(layout(family == ListFamily::Receipts));
    model.setMoneyFields({QStringLiteral("iAmount_f"), QStringLiteral("iAmount")});
    model.setColFormat(QStringLiteral("dVouchDate"), QStringLiteral("yyyy-mm-dd"));
    model.setColFormat(QStringLiteral("iAmount"), QStringLiteral("#,##0.00"));
    // Bound last, when the columns, money fields and formats are already set. The time is read
    // right after it, so the checks below cost nothing in the figures.
    model.bindFeed(DocListQuery(db, Side::AR, QString(), family).Feed(condition));
    const double s = secondsOf(t);
    // Keeps the largest growth of any call, the warming round included. It is measured while the
    // model is still alive.
    g_listGrowth = std::max(g_listGrowth, residentMegabytes() - before);
    // The whole condition must be counted, not just the rows loaded. Otherwise a list that stopped
    // early would look fast.
    if (model.conditionRows() != expectRows)
        die(QStringLiteral("expected %1 rows in the condition, the list counts %2").arg(expectRows).arg(model.conditionRows()));
    // Rows() is one more than the data rows loaded. A condition smaller than a window must be
    // loaded whole, hence the smaller of the two numbers.
    if (model.Rows() - 1 != std::min(expectRows, VouchListModel::kWindowRows)) die(QStringLiteral("first window wrong"));
    // A zero sum is taken as a totals row that was not worked out, which would leave part of the
    // work untimed.
    if (model.moneySum(QStringLiteral("iAmount")).isZero()) die(QStringLiteral("no totals"));
    return s;
}

// Times one round of the five parts and returns the seconds. Each part also checks its answer, so
// that an empty result ends the run and does not pass as a quick one.
Parts runOurs(const Session& s, const bench::ScaleSet& set, int docRows, int receiptRows)
{
    Db& db = *s.db;
    Parts p;
    const QString year = yearCondition(set.year);
    p.docList = firstScreen(db, ListFamily::Documents, year, docRows);
    p.receiptList = firstScreen(db, ListFamily::Receipts, year, receiptRows);
    QElapsedTimer t;
    t.start();
    // Made after the timer starts, so its construction belongs to the location time. The 50
    // lookups then share the one object.
    const DocListQuery docs(db, Side::AR, QString());
    for (int i = 0; i < kPartners; ++i)
        if (docs.First(locateCondition(bench::ScaleSet::customer(i * 7 % set.customers))).isEmpty())
            die(QStringLiteral("location found nothing"));
    p.locate = secondsOf(t);
    t.restart();
    // The due amounts are added up only so that there is something to check. The sum itself is not
    // compared with the floor's.
    Money sum;
    for (int i = 0; i < kPartners; ++i) sum += GetArDueAmount(s, bench::ScaleSet::customer(i * 7 % set.customers));
    p.due = secondsOf(t);
    if (sum.isZero()) die(QStringLiteral("no due amounts"));
    t.restart();
    // The remainder keeps the index within the set when it is very small: with 2 customers, 3 % 2
    // gives customer 1.
    const CustomerCredit c = CustomerCreditFigures(s, bench::ScaleSet::customer(3 % set.customers));
    p.credit = secondsOf(t);
    // The fill must give this customer a credit line. The floor makes the matching check on
    // iCusCreLine.
    if (!c.controlled) die(QStringLiteral("credit not controlled"));
    return p;
}

// The same statements by hand, kept.
class Floor {
public:
    // The windows and the location repeat the conditions that runOurs sends. The other statements
    // are the terms of due() and the credit line. LIMIT 200 is tied to the count that rows()
    // insists on. COALESCE makes a null checker and an empty one count alike as not audited.
    explicit Floor(Db& db)
        : m_docWindow(db.connection(),
                      QStringLiteral("SELECT * FROM AR_DocList WHERE dVouchDate >= ? AND dVouchDate <= ? "
                                     "ORDER BY dVouchDate, cVouchType, cVouchID, LinkID LIMIT 200")),
          m_receiptWindow(db.connection(),
                          QStringLiteral("SELECT * FROM AR_CloseList WHERE dVouchDate >= ? AND dVouchDate <= ? "
                                         "ORDER BY dVouchDate, cVouchType, cVouchID, LinkID LIMIT 200")),
          m_locate(db.connection(),
                   QStringLiteral("SELECT LinkID FROM AR_DocList WHERE cDwCode >= ? AND cDwCode <= ? "
                                  "ORDER BY cVouchID, LinkID LIMIT 1")),
          m_posted(db.connection(), QStringLiteral("SELECT SUM(iDAmount - iCAmount) FROM Ap_Detail WHERE cFlag = 'AR' "
                                                   "AND cDwCode = ? AND iFlag < 3 AND cProcStyle <> '9H'")),
          m_docs(db.connection(), QStringLiteral("SELECT SUM(CASE WHEN bd_c = 1 THEN iRAmount ELSE -iRAmount END) FROM Ap_Vouch "
                                                 "WHERE cFlag = 'AR' AND cDwCode = ? AND COALESCE(cCheckMan, '') = ''")),
          m_invoices(db.connection(),
                     QStringLiteral("SELECT SUM(l.iNatSum) FROM SaleBillVouch h INNER JOIN SaleBillVouchs l ON h.SBVID = l.SBVID "
                                    "WHERE h.cCusCode = ? AND COALESCE(h.cVerifier, '') = '' AND COALESCE(h.cInvalider, '') = ''")),
          m_receipts(db.connection(),
                     QStringLiteral("SELECT SUM(CASE WHEN b.cVouchType = '48' THEN a.iRAmt ELSE -a.iRAmt END) "
                                    "FROM Ap_CloseBills a INNER JOIN Ap_CloseBill b ON a.iID = b.iID WHERE b.cFlag = 'AR' "
                                    "AND b.cDwCode = ? AND a.iType < 2 AND COALESCE(b.cCheckMan, '') = '' "
                                    "AND COALESCE(b.cCancelNo, '') = ''")),
          m_line(db.connection(), QStringLiteral("SELECT iCusCreLine FROM Customer WHERE cCusCode = ?"))
    {
    }

    // Goes through the same parts in the same order and with the same customers as runOurs, so
    // each field of the two Parts can be set side by side.
    Parts run(const bench::ScaleSet& set)
    {
        Parts p;
        const QString from = QStringLiteral("%1-01-01").arg(set.year);
        const QString to = QStringLiteral("%1-12-31").arg(set.year);
        p.docList = rows(m_docWindow, {from, to});
        p.receiptList = rows(m_receiptWindow, {from, to});
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPartners; ++i) {
            const QString c = bench::ScaleSet::customer(i * 7 % set.customers);
            // A null answer means no document of that customer was found, the case runOurs catches
            // with isEmpty().
            if (m_locate.scalar({c, c}).isNull()) die(QStringLiteral("floor location found nothing"));
        }
        p.locate = secondsOf(t);
        t.restart();
        qint64 sum = 0;
        for (int i = 0; i < kPartners; ++i) sum += due(bench::ScaleSet::customer(i * 7 % set.customers));
        p.due = secondsOf(t);
        if (sum == 0) die(QStringLiteral("floor: no due amounts"));
        t.restart();
        const QString c = bench::ScaleSet::customer(3 % set.customers);
        if (m_line.scalar({c}).toLongLong() <= 0) die(QStringLiteral("floor: no credit line"));
        // The result is dropped on purpose. The call is there for the cost of its four sums, which
        // together with the credit line make up the floor of a credit check.
        due(c);
        p.credit = secondsOf(t);
        return p;
    }

private:
    // Runs one window statement and returns the seconds it took to fetch all of it.
    static double rows(bench::Kept& k, const QVariantList& values)
    {
        QElapsedTimer t;
        t.start();
        QSqlQuery& q = k.run(values);
        int n = 0;
        while (q.next()) {
            // Every cell is read though nothing uses it, so that the floor pays for taking the
            // values out of the driver as a list has to.
            for (int c = 0; c < q.record().count(); ++c) q.value(c);
            ++n;
        }
        // Lets go of the cursor, so the kept statement holds no open read when the next one runs
        // or is bound again.
        q.finish();
        // Must be exactly the LIMIT of the window statements. A set with fewer than 200 rows of
        // either kind in the year therefore cannot be measured.
        if (n != 200) die(QStringLiteral("floor window has %1 rows").arg(n));
        return secondsOf(t);
    }
    // Posted balance plus unaudited documents plus unaudited invoices less unaudited receipts:
    // 1000 + 200 + 300 - 400 leaves 1100. The receipt sum already counts type 48 as positive and
    // the others as negative, so subtracting it lowers the due amount for a 48 and raises it for
    // the rest.
    qint64 due(const QString& c)
    {
        return m_posted.scalar({c}).toLongLong() + m_docs.scalar({c}).toLongLong() + m_invoices.scalar({c}).toLongLong()
               - m_receipts.scalar({c}).toLongLong();
    }

    // Members are set up in this order whatever the constructor's list says, so keep the two in
    // step. The statements use the connection and must be gone before it. In main, conn is
    // declared earlier and so outlives the Floor.
    bench::Kept m_docWindow, m_receiptWindow, m_locate, m_posted, m_docs, m_invoices, m_receipts, m_line;
};

// The session shares ownership of the connection, so it stays open for as long as the session
// lives.
Session sessionOf(const std::shared_ptr<Db>& conn)
{
    Session s;
    s.db = conn;
    s.side = Side::AR;
    s.operatorName = QStringLiteral("基准");
    return s;
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that does not fall again, so two
// readings show only by how much the peak rose between them.
long peakMegabytes()
{
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv)
{
    startProgram();
    QCoreApplication app(argc, argv);
    // Declared before the connection, so it is removed only after the connection has been let go.
    QTemporaryDir dir;
    const bench::BenchArgs args = bench::readArgs(app.arguments(), QStringLiteral("scale"), 100000, dir);
    std::shared_ptr<Db> conn = Db::open(args.url);
    Db& db = *conn;
    migrate(db, SchemaKind::Account);
    // With --db the database may still hold the set of a run that stopped before the clearing at
    // the end. Left there, those rows would add to the counts.
    bench::clearScaleSet(db);
    QTextStream out(stdout);
    QElapsedTimer fill;
    fill.start();
    const bench::ScaleSet set = bench::fillScaleSet(db, args.size);
    // Statistics as a set of this size has them after a day's work.
    db.exec(QStringLiteral("ANALYZE"));
    // The time is read after ANALYZE, so the statistics are part of the printed fill time.
    out << "filled " << args.size << " documents in " << QString::number(secondsOf(fill), 'f', 1) << " s\n";
    // Filling takes long, so the line is pushed out before the measuring starts.
    out.flush();
    // Counted from the same view the list's floor reads, once and outside the timing. The number
    // is what each firstScreen call must find.
    const int docRows = int(db.scalar(QStringLiteral("SELECT count(*) FROM AR_DocList WHERE dVouchDate >= ? AND dVouchDate <= ?"),
                                      {QStringLiteral("%1-01-01").arg(set.year), QStringLiteral("%1-12-31").arg(set.year)})
                                .toLongLong());
    const int receiptRows = int(db.scalar(QStringLiteral("SELECT count(*) FROM AR_CloseList WHERE dVouchDate >= ? AND dVouchDate <= ?"),
                                          {QStringLiteral("%1-01-01").arg(set.year), QStringLiteral("%1-12-31").arg(set.year)})
                                    .toLongLong());
    const Session s = sessionOf(conn);
    Floor floor(db);
    // The peak after filling. Comparing it with the last reading shows what the rounds, the
    // floor's included, added to the peak.
    const long before = peakMegabytes();
    // A round of each to warm the caches, then turns.
    runOurs(s, set, docRows, receiptRows);
    // The times of this round are thrown away.
    floor.run(set);
    Parts ours, base;
    // The sides alternate, so a machine that slows down during the run weighs on both alike.
    for (int r = 0; r < kRounds; ++r) {
        ours += runOurs(s, set, docRows, receiptRows);
        base += floor.run(set);
    }
    // Average of one round in milliseconds: 0.06 s over 5 rounds prints as 12.00.
    const auto perRound = [](double v) { return QString::number(v / kRounds * 1000, 'f', 2); };
    out << "documents: " << args.size << " (" << set.customers << " customers), database: " << conn->displayUrl() << "\n";
    out << "per round, ours against the floor, ms: processing list first screen " << perRound(ours.docList) << " / "
        << perRound(base.docList) << " (" << docRows << " rows), receipt list first screen " << perRound(ours.receiptList)
        << " / " << perRound(base.receiptList) << " (" << receiptRows << " rows), location of " << kPartners
        << " partners " << perRound(ours.locate) << " / " << perRound(base.locate) << ", due amount of " << kPartners
        << " customers " << perRound(ours.due) << " / " << perRound(base.due) << ", credit check "
        << perRound(ours.credit) << " / " << perRound(base.credit) << "\n";
    out << "peak memory: " << peakMegabytes() << " MB (" << before << " MB before the lists); a list open grew the resident "
        << "memory by at most " << QString::number(g_listGrowth, 'f', 1) << " MB\n";
    // Leaves a database given by --db without the set. It comes after the last measurement, so its
    // cost shows in no figure.
    bench::clearScaleSet(db);
    out << bench::summaryLine(QStringLiteral("scale"), ours.total(), base.total()) << "\n";
    return 0;
}
