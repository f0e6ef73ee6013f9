// The plans of the statements that must not grow with the books: the
// partner figures, location by partner, the lists' first windows, the
// posting loads of one document and the open documents of one partner, read
// with EXPLAIN QUERY PLAN (SQLite) or EXPLAIN (PostgreSQL) on an account
// set of 20,000 documents a side with its statistics, fail on a full scan of a
// document or ledger table. A list's first window may walk an index in the
// list's order (it stops after the window); the partner figures must seek.
#include "analyses/DebtAnalysis.h"
#include "notes/NoteQuery.h"
#include "opening/OpeningOps.h"
#include "platform/db/Db.h"
#include "platform/db/RowFeed.h"
#include "platform/docsvc/DocList.h"
#include "platform/docsvc/PartnerCredit.h"
#include "platform/suite/ListCondition.h"
#include "posting/LoadInvoice.h"
#include "posting/LoadOthers.h"
#include "platform/session/Session.h"
#include "queries/DocQuery.h"
#include "queries/SettlementHistory.h"
#include "platform/reportmgr/RptDefinitions.h"
#include "reports/ReportCallBack.h"
#include "reports/StandardReports.h"
#include "support/ScaleData.h"
#include "support/TestDatabase.h"
#include "transfers/OpenVouchQuery.h"
#include "transfers/RedConditions.h"
#include "transfers/RedOffset.h"
#include "transfers/YscysTransfer.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>

#include <gtest/gtest.h>

namespace arap::test {
namespace {

constexpr int kDocuments = 20000;

// The tables that grow with the books.
const QSet<QString> kBookTables{
    QStringLiteral("ap_vouch"),        QStringLiteral("ap_vouchs"),        QStringLiteral("salebillvouch"),
    QStringLiteral("salebillvouchs"),  QStringLiteral("purbillvouch"),     QStringLiteral("purbillvouchs"),
    QStringLiteral("om_purbillvouch"), QStringLiteral("om_purbillvouchs"), QStringLiteral("ap_closebill"),
    QStringLiteral("ap_closebills"),   QStringLiteral("ap_detail")};

struct Probe {
    QString name;
    QString sql;
    SqlParams params;
    bool windowed;  // a window of rows in an order: an ordered index walk is fine
    bool ordered = false;  // and that order read from an index, not sorted whole
};

class QueryPlanTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_db = TestDatabase::copyOf(SchemaKind::Account, QStringLiteral("scale-20000-both-sides"), [](Db& db) {
            bench::fillScaleSet(db, kDocuments, true);
            db.exec(QStringLiteral("ANALYZE"));
        });
    }
    static void TearDownTestSuite() { s_db.reset(); }
    void SetUp() override
    {
        db = s_db->connect();
        // A table the set leaves empty (the payables side's invoices) is
        // read whole by any plan and shows nothing of its indexes.
        for (const QString& t : kBookTables)
            if (db->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(t)).toLongLong() == 0) empty.insert(t);
    }

    // What the plan reads in full, one line per table; empty when nothing.
    QStringList fullScans(const Probe& p)
    {
        return db->isSqlite() ? sqliteScans(p) : postgresScans(p);
    }

    QStringList sqliteScans(const Probe& p)
    {
        const QHash<QString, QString> tables = aliases(p.sql);
        const RecordSet plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + p.sql, p.params);
        static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)( USING (COVERING )?INDEX \\w+)?"));
        static const QRegularExpression subquery(QStringLiteral("^(?:CO-ROUTINE|MATERIALIZE) (\\w+)"));
        // A view the statement itself reads as a subquery: the scan of its
        // rows reads what its own lines found, no table.
        QSet<QString> subqueries;
        for (int r = 0; r < plan.recordCount(); ++r) {
            const QRegularExpressionMatch m = subquery.match(plan.at(r, QStringLiteral("detail")).toString());
            if (m.hasMatch()) subqueries.insert(m.captured(1).toLower());
        }
        static const QRegularExpression own(QStringLiteral("(?:FROM|JOIN)\\s+(\\w+)(?:\\s+AS)?\\s+(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        QSet<QString> subqueryAliases;
        for (auto it = own.globalMatch(p.sql); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (subqueries.contains(m.captured(1).toLower())) subqueryAliases.insert(m.captured(2).toLower());
        }
        QStringList found;
        for (int r = 0; r < plan.recordCount(); ++r) {
            const QString detail = plan.at(r, QStringLiteral("detail")).toString();
            if (p.ordered && detail.startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY"))) found << detail;
            const QRegularExpressionMatch m = scan.match(detail);
            if (!m.hasMatch() || (p.windowed && !m.captured(2).isEmpty())) continue;
            if (m.captured(2).isEmpty() && subqueryAliases.contains(m.captured(1).toLower())) continue;
            const QString table = tables.value(m.captured(1).toLower(), m.captured(1).toLower());
            if (kBookTables.contains(table) && !empty.contains(table)) found << detail;
        }
        return found;
    }

    // A prepared statement's plan with the values given, one line a row;
    // the probe's values are its own constants, written as quoted literals.
    QStringList postgresPlan(const Probe& p)
    {
        QString sql = p.sql;
        int n = 0;
        for (qsizetype i = sql.indexOf(QLatin1Char('?')); i >= 0; i = sql.indexOf(QLatin1Char('?'), i)) sql.replace(i, 1, QStringLiteral("$%1").arg(++n));
        QStringList literals;
        for (const SqlValue& v : p.params) literals << QLatin1Char('\'') + v.variant().toString().replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
        db->exec(QStringLiteral("PREPARE arap_plan_probe AS ") + sql);
        const RecordSet plan = db->query(QStringLiteral("EXPLAIN EXECUTE arap_plan_probe") +
                                         (literals.isEmpty() ? QString() : QLatin1Char('(') + literals.join(QStringLiteral(", ")) + QLatin1Char(')')));
        db->exec(QStringLiteral("DEALLOCATE arap_plan_probe"));
        // A node under "One-Time Filter: false" never runs (a union's
        // branch the condition rules out): its reads are left out.
        QStringList lines;
        qsizetype lastNode = 0, gate = -1;
        for (int r = 0; r < plan.recordCount(); ++r) {
            const QString line = plan.at(r, 0).toString();
            const qsizetype arrow = line.trimmed().startsWith(QLatin1String("->")) ? line.indexOf(QLatin1String("->")) : -1;
            if (gate >= 0) {
                if (arrow < 0 || arrow > gate) continue;
                gate = -1;
            }
            if (arrow >= 0) lastNode = arrow;
            if (line.trimmed() == QLatin1String("One-Time Filter: false")) gate = lastNode;
            lines << line;
        }
        return lines;
    }

    QStringList postgresScans(const Probe& p)
    {
        static const QRegularExpression seq(QStringLiteral("Seq Scan on (\\w+)"));
        static const QRegularExpression sort(QStringLiteral("^\\s*(->\\s+)?Sort\\s+\\(cost"));
        QStringList found;
        for (const QString& line : postgresPlan(p)) {
            if (p.ordered && sort.match(line).hasMatch()) found << line.trimmed();
            const QRegularExpressionMatch m = seq.match(line);
            const QString table = m.captured(1).toLower();
            if (m.hasMatch() && kBookTables.contains(table) && !empty.contains(table)) found << line.trimmed();
        }
        return found;
    }

    // The reads of a book table through an index whose condition names
    // none of the given columns: an index walked for another column (the
    // side flag, a type list, a date range) reads every row it finds.
    // With ranges, a bound of a range of the column counts as well.
    QStringList unboundReads(const Probe& p, const QStringList& columns, bool ranges = false)
    {
        const QString op = ranges ? QStringLiteral("[=<>]") : QStringLiteral("=");
        const auto bound = [&](const QString& condition) {
            for (const QString& c : columns)
                if (condition.contains(QRegularExpression(QStringLiteral("\\b%1\\s*%2").arg(c, op), QRegularExpression::CaseInsensitiveOption)))
                    return true;
            return false;
        };
        QStringList found;
        if (db->isSqlite()) {
            const QHash<QString, QString> tables = aliases(p.sql);
            const RecordSet plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + p.sql, p.params);
            static const QRegularExpression search(QStringLiteral("^SEARCH (\\w+) USING (?:COVERING )?(?:INDEX (\\w+) )?.*\\((.*)\\)"));
            for (int r = 0; r < plan.recordCount(); ++r) {
                const QString detail = plan.at(r, QStringLiteral("detail")).toString();
                const QRegularExpressionMatch m = search.match(detail);
                if (!m.hasMatch()) continue;
                // The index names its table; the views reuse their aliases.
                const QString byIndex = m.captured(2).isEmpty()
                                            ? QString()
                                            : db->scalar(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                                         {m.captured(2)})
                                                  .toString()
                                                  .toLower();
                const QString table = !byIndex.isEmpty() ? byIndex : tables.value(m.captured(1).toLower(), m.captured(1).toLower());
                if (kBookTables.contains(table) && !empty.contains(table) && !bound(m.captured(3))) found << detail;
            }
            return found;
        }
        // A node's conditions are the lines under it up to its first child.
        static const QRegularExpression read(QStringLiteral("(Index Scan|Index Only Scan|Bitmap Heap Scan)( using \\w+)? on (\\w+)"));
        static const QRegularExpression condition(QStringLiteral("^\\s*(Index Cond|Recheck Cond): (.*)$"));
        const QStringList plan = postgresPlan(p);
        for (int r = 0; r < plan.size(); ++r) {
            const QRegularExpressionMatch m = read.match(plan[r]);
            const QString table = m.captured(3).toLower();
            if (!m.hasMatch() || !kBookTables.contains(table) || empty.contains(table)) continue;
            bool ok = false;
            for (int k = r + 1; k < plan.size() && !plan[k].contains(QLatin1String("->")); ++k) {
                const QRegularExpressionMatch c = condition.match(plan[k]);
                if (c.hasMatch() && bound(c.captured(2))) ok = true;
            }
            if (!ok) found << plan[r].trimmed();
        }
        return found;
    }

    // Alias -> table of the statement and the views it reads.
    QHash<QString, QString> aliases(const QString& sql)
    {
        // The statement and the views it reads, and the views those read.
        QString text = sql;
        const RecordSet views = db->query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'view'"));
        QSet<int> taken;
        for (bool more = true; more;) {
            more = false;
            for (int r = 0; r < views.recordCount(); ++r)
                if (!taken.contains(r) &&
                    text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(views.at(r, 0).toString()),
                                                     QRegularExpression::CaseInsensitiveOption))) {
                    taken.insert(r);
                    text += QLatin1Char('\n') + views.at(r, 1).toString();
                    more = true;
                }
        }
        static const QRegularExpression from(QStringLiteral("(?:FROM|JOIN)\\s+(\\w+)(?:\\s+AS)?\\s+(\\w+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        QHash<QString, QString> out;
        for (auto it = from.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString table = m.captured(1).toLower();
            const QString alias = m.captured(2).toLower();
            // An alias used for a book table somewhere counts as one.
            if (!out.contains(alias) || kBookTables.contains(table)) out.insert(alias, table);
        }
        return out;
    }

    static Probe windowOf(const QString& name, const RowFeed& feed, bool ordered = false)
    {
        SqlParams p = feed.params();
        p.emplace_back(200);
        p.emplace_back(0);
        return {name, feed.windowSql(), p, true, ordered};
    }

    static inline std::unique_ptr<TestDatabase> s_db;
    std::unique_ptr<Db> db;
    QSet<QString> empty;
};

QString yearCondition()
{
    ListCondition c;
    c.addRange(QStringLiteral("dVouchDate"), QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    return c.toXml();
}

TEST_F(QueryPlanTest, PartnerFiguresSeekThePartnersRows)
{
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP})
        for (const PartnerStatement& st : PartnerFigureStatements(
                 side, side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17)))
            probes << Probe{sideText(side) + QStringLiteral(": ") + st.sql, st.sql, st.params, false};
    for (const Probe& p : probes) EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name);
}

// Location sorts the partner's own documents; a list's first window walks
// the list's order in the indexes and sorts nothing whole.
TEST_F(QueryPlanTest, LocationAndTheListsFirstWindowsReadNoWholeTable)
{
    const auto locate = [](const QString& partner) {
        ListCondition c;
        c.setAttribute(QStringLiteral("bLocate"), QStringLiteral("True"));
        c.addRange(QStringLiteral("cDwCode"), partner, partner);
        return c.toXml();
    };
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP}) {
        const RowFeed feed = DocListQuery(*db, side, QString())
                                .Feed(locate(side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17)));
        probes << windowOf(sideText(side) + QStringLiteral(" location by partner"), feed);
        // What location reads: the key alone.
        probes << windowOf(sideText(side) + QStringLiteral(" location by partner, the key"), feed.reading(QStringLiteral("v.LinkID")));
    }
    // The set fills both sides, so each order must come from an index.
    for (const Side side : {Side::AR, Side::AP}) {
        const QString s = sideText(side);
        const bool ordered = true;
        probes << windowOf(s + QStringLiteral(" processing list, the year"), DocListQuery(*db, side, QString()).Feed(yearCondition()),
                           ordered);
        probes << windowOf(s + QStringLiteral(" processing list, everything"),
                           DocListQuery(*db, side, QString()).Feed(ListCondition().toXml()), ordered);
        probes << windowOf(s + QStringLiteral(" receipt list, the year"),
                           DocListQuery(*db, side, QString(), ListFamily::Receipts).Feed(yearCondition()), ordered);
    }
    for (const Probe& p : probes) EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
}

// A whole list (its totals, a re-sort, printing, a batch audit read every
// row of the condition) narrowed by one partner or by a month reads each
// document table through an index on that partner or those dates, and
// an invoice's lines by its key: no side's documents read whole.
TEST_F(QueryPlanTest, TheWholeListNarrowedByPartnerOrDateSeeksItsRows)
{
    const QStringList byPartner{QStringLiteral("cDwCode"), QStringLiteral("cCusCode"), QStringLiteral("cVenCode")};
    const QStringList byDate{QStringLiteral("dVouchDate"), QStringLiteral("dDate"), QStringLiteral("dPBVDate")};
    const QStringList byKey{QStringLiteral("SBVID"), QStringLiteral("PBVID")};
    QList<std::pair<Probe, QStringList>> probes;
    for (const Side side : {Side::AR, Side::AP}) {
        const QString partner = side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17);
        const struct {
            QString name, column, from, to;
            QStringList seeks;
        } narrowings[] = {{QStringLiteral("one partner"), QStringLiteral("cDwCode"), partner, partner, byPartner},
                          {QStringLiteral("one month"), QStringLiteral("dVouchDate"), QStringLiteral("2024-03-01"),
                           QStringLiteral("2024-03-31"), byDate}};
        for (const auto& n : narrowings) {
            // With the filter's usual flags: unaudited, payments left out.
            ListCondition c;
            c.addRange(n.column, n.from, n.to)
                .addFlag(QStringLiteral("bChecked"), false)
                .addFlag(QStringLiteral("bNoChecked"), true)
                .addFlag(QStringLiteral("bPayment"), false);
            const RowFeed feed = DocListQuery(*db, side, QString()).Feed(c.toXml());
            // The whole list: the window's statement without its limit.
            QString sql = feed.windowSql();
            const QString limit = QStringLiteral(" LIMIT ? OFFSET ?");
            ASSERT_TRUE(sql.endsWith(limit)) << qPrintable(sql);
            sql.chop(limit.size());
            probes.append({Probe{sideText(side) + QStringLiteral(" processing list, ") + n.name, sql, feed.params(), false},
                           n.seeks + byKey});
        }
    }
    for (const auto& [p, seeks] : probes) {
        EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
        EXPECT_EQ(unboundReads(p, seeks, true), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
    }
}

// The document query's first window of each view, in its layout's order,
// walks the documents' indexes and reads no document table whole.
TEST_F(QueryPlanTest, TheDocumentQuerysFirstWindowsWalkAnIndex)
{
    const QString columns = QStringLiteral("cVouchID, cTypeName, cDwCode, iAmount, iAmount_f, doutbilldate, cPZNum");
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP})
        for (const QueryKind kind : {QueryKind::Invoices, QueryKind::Documents}) {
            const DocQueryStatement st = composeDocQuery(kind, side, columns, QStringLiteral("dVouchDate, cVouchID"), {});
            probes << windowOf(queryKindInfo(kind, side).layoutKey, st.feed(*db));
        }
    for (const Probe& p : probes) EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
}

// A processing loads each picked document by its key: an invoice whole or
// one of its lines, an other document, a receipt line, a settlement's rows.
TEST_F(QueryPlanTest, PostingLoadsSeekTheirDocument)
{
    QList<Probe> probes;
    const auto invoice = [&](const QString& name, const QString& head, const QString& type, const QString& number,
                             const QString& lines, const QString& key, const QString& lineKey) {
        const RecordSet h = db->query(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %3 LIMIT 1").arg(type, number, key, head));
        ASSERT_EQ(h.recordCount(), 1) << qPrintable(head);
        const RecordSet l = db->query(QStringLiteral("SELECT cInvCode, %1 FROM %2 WHERE %3 = ? ORDER BY %1 LIMIT 1").arg(lineKey, lines, key),
                                      {h.at(0, 2).value()});
        ASSERT_EQ(l.recordCount(), 1) << qPrintable(lines);
        const QString t = h.at(0, 0).toString();
        const SqlValue n(h.at(0, 1).value());
        probes << Probe{name + QStringLiteral(", whole"), invoiceLoadStatement(t, false), {SqlValue(t), n}, false}
               << Probe{name + QStringLiteral(", one line"), invoiceLoadStatement(t, true),
                        {SqlValue(t), n, SqlValue(l.at(0, 0).value()), SqlValue(l.at(0, 1).value())}, false};
    };
    invoice(QStringLiteral("sales invoice"), QStringLiteral("SaleBillVouch"), QStringLiteral("cVouchType"), QStringLiteral("cSBVCode"),
            QStringLiteral("SaleBillVouchs"), QStringLiteral("SBVID"), QStringLiteral("AutoID"));
    invoice(QStringLiteral("purchase invoice"), QStringLiteral("PurBillVouch"), QStringLiteral("cPBVBillType"), QStringLiteral("cPBVCode"),
            QStringLiteral("PurBillVouchs"), QStringLiteral("PBVID"), QStringLiteral("ID"));
    // The outsourcing invoices' statement, on whatever rows the set holds.
    probes << Probe{QStringLiteral("outsourcing invoice, whole"), invoiceLoadStatement(QStringLiteral("11"), false),
                    {SqlValue(QStringLiteral("11")), SqlValue(QStringLiteral("M1"))}, false};
    ASSERT_FALSE(probes.back().sql.isEmpty());
    EXPECT_TRUE(invoiceLoadStatement(QStringLiteral("R0"), false).isEmpty());

    const RecordSet doc = db->query(QStringLiteral("SELECT cVouchType, cVouchID FROM Ap_Vouch ORDER BY cLink LIMIT 1"));
    ASSERT_EQ(doc.recordCount(), 1);
    probes << Probe{QStringLiteral("other document"), otherDocLoadStatement(), {SqlValue(doc.at(0, 0).value()), SqlValue(doc.at(0, 1).value())}, false};
    const QVariant line = db->scalar(QStringLiteral("SELECT MAX(ID) FROM Ap_CloseBills"));
    ASSERT_FALSE(line.isNull());
    probes << Probe{QStringLiteral("receipt line"), closeLineLoadStatement(), {SqlValue(line)}, false};
    for (const bool ar : {true, false})
        for (const bool byGuid : {true, false})
            probes << Probe{QStringLiteral("settlement rows, %1 by %2").arg(ar ? "AR" : "AP", byGuid ? "GUID" : "number"),
                            contractRowsLoadStatement(ar, byGuid), {SqlValue(QStringLiteral("HT0001"))}, false};
    for (const Probe& p : probes) EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
}

// The open documents of one partner, as the transfer windows list them
// and the automatic advance transfer reads them partner after partner:
// by document and by line, each kind, through the query's own statement,
// with and without live merge rows on the side. Every kind's table is
// sought by the partner, none is summed whole.
TEST_F(QueryPlanTest, OpenDocumentsOfOnePartnerSeekItsRows)
{
    Session s;
    s.db = std::shared_ptr<Db>(s_db->connect());
    QList<Probe> probes;
    for (const bool moved : {false, true}) {
        for (const Side side : {Side::AR, Side::AP}) {
            s.side = side;
            const QString sys = sideText(side);
            const QString partner = side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17);
            // A merge moving part of another partner's document to this one.
            s.db->exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = 'BZ' AND cVouchID = 'BZ0001'"));
            if (moved)
                s.db->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, dVouchDate, cDwCode, cProcStyle, "
                                          "cCoVouchType, cCoVouchID, iDAmount, iDAmount_f, iFlag) "
                                          "VALUES (?, 'BZ', 'BZ0001', '2024-06-30', ?, 'BZ', ?, 'X0001', 100, 100, 0)"),
                           {sys, partner, side == Side::AR ? QStringLiteral("26") : QStringLiteral("01")});
            YscysFilter f;
            f.side = side;
            f.partner = partner;
            f.currency = s.localCurrency;
            f.date = QDate(2024, 12, 31);
            const struct {
                QString name;
                ReferFilter condition;
                int mask;
            } reads[] = {{QStringLiteral("the partner's documents"), ReferFilter::equal(QStringLiteral("cDwCode"), partner),
                          kOpenInvoices | kOpenOtherDocs | kOpenContracts},
                         {QStringLiteral("the automatic transfer's documents"), YscysDocumentCondition(f), kYscysDocumentMask},
                         {QStringLiteral("the automatic transfer's advances"), YscysAdvanceCondition(f), kYscysAdvanceMask},
                         {QStringLiteral("the partner's receipts"), ReferFilter::equal(QStringLiteral("cDwCode"), partner), 0}};
            for (const QString& level : {QStringLiteral("2"), QStringLiteral("3")}) {
                s.db->exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = ? AND cID = '01'"), {sys});
                s.db->insertRow(QStringLiteral("AccInformation"), {{QStringLiteral("cSysID"), sys},
                                                                  {QStringLiteral("cID"), QStringLiteral("01")},
                                                                  {QStringLiteral("cName"), QStringLiteral("ApHXStyle")},
                                                                  {QStringLiteral("cValue"), level}});
                for (const auto& r : reads) {
                    const OpenVouchStatement st = GetOpenVouchSql(s, r.condition, sys, r.mask);
                    ASSERT_EQ(st.view, sys + (moved ? QStringLiteral("_open") : QStringLiteral("_cancel")) +
                                          (level == QLatin1String("3") ? QStringLiteral("3") : QStringLiteral("1")));
                    probes << Probe{st.view + QStringLiteral(": ") + r.name, QStringLiteral("SELECT v.*") + st.from, st.params, false};
                }
            }
        }
    }
    for (const QString sys : {QStringLiteral("AR"), QStringLiteral("AP")})
        s.db->exec(QStringLiteral("DELETE FROM AccInformation WHERE cSysID = ? AND cID = '01'"), {sys});
    s.db->exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cProcStyle = 'BZ' AND cVouchID = 'BZ0001'"));
    ASSERT_EQ(probes.size(), 32);
    // Each table found by the partner, or by the key of a row found so
    // (the ledger's merge rows by the document listed).
    const QStringList seeks{QStringLiteral("cCusCode"), QStringLiteral("cUnitCode"), QStringLiteral("cDwCode"),
                            QStringLiteral("cCusVen"),  QStringLiteral("rowid"),     QStringLiteral("SBVID"),
                            QStringLiteral("PBVID"),    QStringLiteral("iID"),       QStringLiteral("cBalanceID"),
                            QStringLiteral("cCoVouchID")};
    for (const Probe& p : probes) {
        EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
        EXPECT_EQ(unboundReads(p, seeks), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
    }
}

// The red-letter offset's open red and blue lists of one partner, as the
// automatic run reads them partner after partner (its range narrowed to
// the partner) and as a range of one partner asks for them: each side's
// ledger is sought by the partner, never read whole.
TEST_F(QueryPlanTest, RedOffsetListsOfOnePartnerSeekItsRows)
{
    Session s;
    s.db = std::shared_ptr<Db>(s_db->connect());
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP}) {
        s.side = side;
        const QString partner = side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17);
        RedConditionTerms one;
        one.automatic = true;
        one.date = QDate(2024, 12, 31);
        one.partner = one.partnerTo = partner;
        RedConditionTerms range = one;
        range.partner = side == Side::AR ? bench::ScaleSet::customer(0) : bench::ScaleSet::vendor(0);
        range.partnerTo = side == Side::AR ? bench::ScaleSet::customer(99) : bench::ScaleSet::vendor(99);
        RedConditionPair run = BuildRedConditions(s, range);
        run.red.andEqual(QStringLiteral("cDwCode"), partner);
        run.blue.andEqual(QStringLiteral("cDwCode"), partner);
        for (const auto& [name, c] : {std::pair{QStringLiteral("a range of one partner"), BuildRedConditions(s, one)},
                                      std::pair{QStringLiteral("the automatic run's partner"), run}})
            for (const bool red : {true, false}) {
                const clsHpdc::LedgerStatement st = clsHpdc::ledgerStatement(s, red ? c.red : c.blue, red);
                probes << Probe{sideText(side) + QStringLiteral(": ") + name + (red ? QStringLiteral(", red") : QStringLiteral(", blue")),
                                st.sql, st.params, false};
            }
    }
    ASSERT_EQ(probes.size(), 8);
    for (const Probe& p : probes) {
        EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
        EXPECT_EQ(unboundReads(p, {QStringLiteral("cDwCode")}), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
    }
}

// What the plan of a statement over the side's notes reads: a line per
// read of the note table whole, whether the table was sought by an index
// condition on the column, and whether the rows were sorted whole.
struct NoteReads {
    QStringList whole;
    bool sought = false;
    bool sorted = false;
};

// The note register narrowed by a partner, a week of receipt dates or a
// note's number finds the side's notes through an index on that column;
// a later window of the whole list starts from the last row's keys and
// walks the order's index (SQLite sorts nothing for it).
TEST_F(QueryPlanTest, NoteRegisterNarrowedByPartnerDatesOrNumberSeeksItsNotes)
{
    constexpr int kNotes = 5000;
    {
        Transaction t(*db);
        Statement note = db->prepare(QStringLiteral(
            "INSERT INTO Ap_Note (cLink, cVouchType, cVouchID, cFlag, cDwCode, cBank, iAmount, iRAmount, iRate, dSignDate, "
            "dExpireDate, dReceiptDate) VALUES (?, '50', ?, 'AR', ?, '工商银行', 100000, 100000, 5, ?, ?, ?)"));
        Statement sub = db->prepare(QStringLiteral(
            "INSERT INTO Ap_Note_Sub (cLink, cProcStyle, cCancelNo, cFlag, dDate, iAmount) VALUES (?, '9A', ?, 'AR', ?, 10000)"));
        for (int i = 0; i < kNotes; ++i) {
            const QString number = QStringLiteral("N%1").arg(i, 8, 10, QLatin1Char('0'));
            const QString date = QDate(2024, 1, 1).addDays(i % 360).toString(Qt::ISODate);
            note.exec({QStringLiteral("AR50") + number, number, bench::ScaleSet::customer(i % 50), date, date, date});
            if (i % 3 == 0) sub.exec({QStringLiteral("AR50") + number, QStringLiteral("J%1").arg(i), date});
        }
        t.commit();
    }
    db->exec(QStringLiteral("ANALYZE"));
    Session s;
    s.db = std::shared_ptr<Db>(s_db->connect());
    s.side = Side::AR;
    s.loginDate = QDate(2024, 12, 31);

    const auto readsOf = [&](const QString& sql, const SqlParams& params, const QString& column) {
        NoteReads r;
        if (db->isSqlite()) {
            const RecordSet plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
            const QRegularExpression seek(QStringLiteral("^SEARCH n USING (COVERING )?INDEX \\w+ \\(.*\\b%1[=<>]").arg(column),
                                          QRegularExpression::CaseInsensitiveOption);
            for (int i = 0; i < plan.recordCount(); ++i) {
                const QString detail = plan.at(i, QStringLiteral("detail")).toString();
                if (detail == QLatin1String("SCAN n")) r.whole << detail;
                if (detail.startsWith(QLatin1String("USE TEMP B-TREE FOR ORDER BY"))) r.sorted = true;
                if (seek.match(detail).hasMatch()) r.sought = true;
            }
            return r;
        }
        const QRegularExpression seek(QStringLiteral("(Index Cond|Recheck Cond): .*\\b%1\\b").arg(column.toLower()));
        for (const QString& line : postgresPlan(Probe{QString(), sql, params, false})) {
            if (line.contains(QLatin1String("Seq Scan on ap_note n"))) r.whole << line.trimmed();
            if (seek.match(line).hasMatch()) r.sought = true;
        }
        return r;
    };

    struct Case {
        const char* label;
        std::function<void(NoteQueryCondition&)> fill;
        const char* column;
    };
    const Case cases[] = {
        {"a partner", [](NoteQueryCondition& c) { c.unit = bench::ScaleSet::customer(17); }, "cDwCode"},
        {"a week received",
         [](NoteQueryCondition& c) {
             c.receivedFrom = QDate(2024, 6, 3);
             c.receivedTo = QDate(2024, 6, 9);
         },
         "dReceiptDate"},
        {"a note's number",
         [](NoteQueryCondition& c) { c.numberFrom = c.numberTo = QStringLiteral("N00001234"); },
         "cVouchID"},
    };
    for (const Case& c : cases) {
        NoteQueryCondition condition;
        c.fill(condition);
        const NoteQueryAnswer a = BuildNoteQuery(s, condition);
        ASSERT_TRUE(a.ok) << c.label;
        EXPECT_FALSE(a.statement.next(*db, RecordSet()).isEmpty()) << c.label;
        const auto [sql, params] = a.statement.nextSql(db->isSqlite(), RecordSet());
        const NoteReads r = readsOf(sql, params, QString::fromLatin1(c.column));
        EXPECT_EQ(r.whole, QStringList()) << c.label << "\n" << qPrintable(sql);
        EXPECT_TRUE(r.sought) << c.label << "\n" << qPrintable(sql);
    }
    // The whole list's second window, after the first one's last row.
    const NoteQueryAnswer all = BuildNoteQuery(s, NoteQueryCondition{});
    ASSERT_TRUE(all.ok);
    const RecordSet first = all.statement.next(*db, RecordSet(), 200);
    ASSERT_EQ(first.recordCount(), 200);
    const auto [sql, params] = all.statement.nextSql(db->isSqlite(), first, 200);
    if (db->isSqlite()) {
        const NoteReads r = readsOf(sql, params, QStringLiteral("dReceiptDate"));
        EXPECT_EQ(r.whole, QStringList()) << qPrintable(sql);
        EXPECT_TRUE(r.sought) << qPrintable(sql);
        EXPECT_FALSE(r.sorted) << qPrintable(sql);
    }
}

// The opening list's locate by a document's number, among a side's
// opening documents, seeks the side's ledger rows by that number before
// it groups them.
TEST_F(QueryPlanTest, OpeningLocateByNumberSeeksTheNumbersRows)
{
    constexpr int kOpenings = 5000;
    {
        Transaction t(*db);
        Statement row = db->prepare(QStringLiteral(
            "INSERT INTO Ap_Detail (cFlag, cVouchType, cVouchID, cDwCode, iPeriod, dVouchDate, cCode, iDAmount, iDAmount_f, "
            "iCAmount, iCAmount_f, iFlag) VALUES (?, ?, ?, ?, 0, '2023-12-01', '1122', 10000, 10000, 0, 0, 0)"));
        for (const Side side : {Side::AR, Side::AP})
            for (int i = 0; i < kOpenings; ++i)
                for (int line = 0; line < 2; ++line)
                    row.exec({sideText(side), side == Side::AR ? QStringLiteral("R0") : QStringLiteral("P0"),
                              QStringLiteral("Q%1").arg(i, 8, 10, QLatin1Char('0')),
                              side == Side::AR ? bench::ScaleSet::customer(i % 50) : bench::ScaleSet::vendor(i % 50)});
        t.commit();
    }
    db->exec(QStringLiteral("ANALYZE"));
    for (const Side side : {Side::AR, Side::AP}) {
        const QString number = QStringLiteral("Q%1").arg(kOpenings - 1, 8, 10, QLatin1Char('0'));
        OpeningLocateInput in;
        in.number = number;
        const RowFeed feed = LocateOpeningQuery(side == Side::AP, {}, {}, QString(), BuildLocateCriterion(side == Side::AP, in)).feed(*db);
        SqlParams p = feed.params();
        p.emplace_back(1);
        p.emplace_back(0);
        const Probe probe{sideText(side) + QStringLiteral(" locate by number"), feed.windowSql(), p, false};
        EXPECT_EQ(fullScans(probe), QStringList()) << qPrintable(probe.name) << "\n" << qPrintable(probe.sql);
        EXPECT_EQ(unboundReads(probe, {QStringLiteral("cVouchID")}), QStringList()) << qPrintable(probe.name) << "\n"
                                                                                   << qPrintable(probe.sql);
    }
}

// How one document was settled: no statement a history reads with, for
// an invoice, an other document and a receipt of each side, reads the
// ledger whole, and those the set's statistics can judge find the
// document's rows by its type and number.
TEST_F(QueryPlanTest, SettlementHistoryOfOneDocumentSeeksItsRows)
{
    Session s;
    s.db = std::shared_ptr<Db>(s_db->connect());
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP}) {
        s.side = side;
        const QString sys = sideText(side);
        const RecordSet receipt = db->query(QStringLiteral("SELECT cVouchType, cVouchID, cDwCode FROM Ap_CloseBill WHERE cFlag = ? "
                                                           "ORDER BY iID DESC LIMIT 1"),
                                            {sys});
        ASSERT_FALSE(receipt.isEmpty()) << qPrintable(sys);
        SettlementRequest r;
        r.kind = SettledKind::Receipt;
        r.typeCode = receipt.at(0, 0).toString();
        r.number = receipt.at(0, 1).toString();
        r.partner = receipt.at(0, 2).toString();
        for (const SettlementHistory::Statement& st : SettlementHistory(s).statements(r, QStringLiteral("ZK0000001")))
            probes << Probe{sys + QStringLiteral(": ") + st.name, st.sql, st.params, false};
    }
    ASSERT_EQ(probes.size(), 10);
    // A seek by the side alone would read the side's whole ledger.
    const QStringList seeks{QStringLiteral("cCoVouchID"), QStringLiteral("cVouchID"), QStringLiteral("cCancelNo"),
                            QStringLiteral("rowid")};
    for (const Probe& p : probes) {
        EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
        // The set holds no processings: its ledger rows share one processing
        // number and none is a write-off or a cash settlement, so its
        // statistics cannot show those statements' seeks; they must still
        // read no side whole.
        if (p.name.endsWith(QLatin1String("one processing")) || p.name.endsWith(QLatin1String("write-offs")) ||
            p.name.endsWith(QLatin1String("cash settlements")))
            continue;
        EXPECT_EQ(unboundReads(p, seeks), QStringList()) << qPrintable(p.name) << "\n" << qPrintable(p.sql);
    }
}


// The debt analysis's earliest debt: over every partner it reads the
// ledger once, whole and in its stored order (seeking each partner's rows
// through the partner index would read the same rows at random); for one
// named customer it seeks that customer's rows.
TEST_F(QueryPlanTest, EarliestDebtReadsTheLedgerOnceOrSeeksTheNamedPartner)
{
    ASSERT_FALSE(empty.contains(QStringLiteral("ap_detail")));
    Session s;
    s.db = std::shared_ptr<Db>(db.get(), [](Db*) {});  // the work table is this connection's
    s.side = Side::AR;
    const DebtRequest request = DebtRequestFor(Side::AR, kDebtPartner);
    DebtSettings o;
    o.endDate = QDate(2024, 12, 31);
    o.earliest = true;
    const QString one = bench::ScaleSet::customer(17);
    const QString work = QString::fromLatin1(kDebtWorkTable);
    // Ledger reads of a plan: whole ones and all.
    const auto reads = [&](const DebtStatement& st, QStringList& whole) {
        QStringList all;
        const Probe p{QStringLiteral("earliest debt"), st.sql, st.params, false};
        if (db->isSqlite()) {
            const RecordSet plan = db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
            for (int r = 0; r < plan.recordCount(); ++r) {
                const QString detail = plan.at(r, QStringLiteral("detail")).toString();
                if (!detail.contains(QRegularExpression(QStringLiteral("^(SCAN|SEARCH) Ap_Detail\\b")))) continue;
                all << detail;
                if (detail.startsWith(QLatin1String("SCAN"))) whole << detail;
            }
            return all;
        }
        static const QRegularExpression read(
            QStringLiteral("(Seq Scan|Index Scan|Index Only Scan|Bitmap Heap Scan)( using \\w+)? on ap_detail\\b"));
        for (const QString& line : postgresPlan(p))
            if (read.match(line).hasMatch()) all << line.trimmed();
        whole = fullScans(p);
        return all;
    };
    const struct {
        QString item;
        bool narrowed;
    } runs[] = {{QString(), false}, {one, true}};
    for (const auto& run : runs) {
        db->exec(QStringLiteral("DROP TABLE IF EXISTS ") + work);
        db->exec(QStringLiteral("CREATE TEMP TABLE %1 (FL TEXT)").arg(work));
        if (run.narrowed)
            db->exec(QStringLiteral("INSERT INTO %1 (FL) VALUES (?)").arg(work), {one});
        else
            db->exec(QStringLiteral("INSERT INTO %1 (FL) SELECT cCusCode FROM Customer").arg(work));
        db->exec(QStringLiteral("CREATE INDEX ix_TmpQkFx_FL ON %1 (FL)").arg(work));
        if (!db->isSqlite()) db->exec(QStringLiteral("ANALYZE ") + work);
        const DebtStatement st = DebtEarliestLedgerStatement(s, request, o, run.item);
        QStringList whole;
        const QStringList all = reads(st, whole);
        SCOPED_TRACE(qPrintable(st.sql));
        if (run.narrowed) {
            EXPECT_EQ(whole, QStringList());
            EXPECT_FALSE(all.isEmpty());
        } else {
            EXPECT_EQ(all.size(), 1) << qPrintable(all.join(QLatin1Char('\n')));
            if (db->isSqlite()) EXPECT_EQ(whole, all);
        }
    }
    db->exec(QStringLiteral("DROP TABLE ") + work);
}

}  // namespace
}  // namespace arap::test

namespace arap::test {
namespace {

// The balance and total tables of one partner with every option (the
// unaudited documents, receipts and the related partner's rows): each
// statement they run, each source apart on PostgreSQL, seeks the partner's
// rows in every book table.
TEST_F(QueryPlanTest, StandardTablesWithTheOptionsOfOnePartnerSeekItsRows)
{
    Session s;
    s.db = std::shared_ptr<Db>(s_db->connect());
    s.loginDate = QDate(2024, 6, 30);
    s.calendar = AccountCalendar(2024);
    QList<Probe> probes;
    for (const Side side : {Side::AR, Side::AP})
        for (const StdReportKind kind : {StdReportKind::Balance, StdReportKind::Total}) {
            s.side = side;
            const QString name = StdReportName(side, kind);
            const std::optional<RptDefinition> def = rptdefs::Find(*s.db, sideText(side), name);
            ASSERT_TRUE(def) << qPrintable(name);
            RptFormat format = def->format();
            RptFilter filter = def->filter();
            InitReportFilter(s, name, filter, &format);
            filter.itemByName(QStringLiteral("iMonth"))->setValue1(3);
            filter.itemByName(QStringLiteral("iMonth"))->setValue2(6);
            const QString partner = side == Side::AR ? bench::ScaleSet::customer(17) : bench::ScaleSet::vendor(17);
            filter.itemByName(QStringLiteral("cDwCode"))->setValue1(partner);
            filter.itemByName(QStringLiteral("cDwCode"))->setValue2(partner);
            for (const char* option : {"UnVerify", "uncheck", "codw"})
                filter.itemByName(QLatin1String(option))->setValue1(QStringLiteral("包含"));
            filter.prepare(true);
            const QList<stdreports::Sql> steps = StdSummaryStatements(s, StdReport{side, kind}, filter, format);
            ASSERT_EQ(steps.size(), s.db->isSqlite() ? 1 : 9) << qPrintable(name);
            if (s.db->isSqlite()) {
                probes << Probe{name, steps.first().text, steps.first().params, false};
                continue;
            }
            // The work table (of the probing connection) the later steps
            // write to and read from is made by the first; its own select is
            // what it reads.
            const QString make = QStringLiteral("CREATE TEMP TABLE arap_StdSums AS ");
            ASSERT_TRUE(steps.first().text.startsWith(make)) << qPrintable(steps.first().text);
            db->exec(steps.first().text, steps.first().params);
            probes << Probe{name + QStringLiteral(", step 1"), steps.first().text.mid(make.size()), steps.first().params, false};
            for (int i = 1; i < steps.size(); ++i) {
                const Probe p{name + QStringLiteral(", step %1").arg(i + 1), steps.at(i).text, steps.at(i).params, false};
                EXPECT_EQ(fullScans(p), QStringList()) << qPrintable(p.name);
            }
            db->exec(QStringLiteral("DROP TABLE arap_StdSums"));
        }
    for (const Probe& p : probes) {
        QStringList scans = fullScans(p);
        // SQLite carries no join into the union of the two kinds of
        // purchase invoice ("h" of their view): it reads that union whole.
        if (db->isSqlite()) scans.removeAll(QStringLiteral("SCAN h"));
        EXPECT_EQ(scans, QStringList()) << qPrintable(p.name);
    }
}

}  // namespace
}  // namespace arap::test
