#include "platform/docsvc/OwnPosting.h"

#include "platform/db/Db.h"
#include "support/TestDatabase.h"

#include <QSqlDriver>
#include <QSqlField>
#include <gtest/gtest.h>

using namespace arap;

namespace {

// An account database whose receivable side has a ledger of many
// documents, each with its own posting, and a payable side beside it.
class LaterPostingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        account = std::make_unique<test::TestDatabase>(SchemaKind::Account);
        db = account->connect();
        db->exec(QStringLiteral(
                     "INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, cProcStyle, "
                     "cCancelNo, cDwCode) "
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                     "SELECT CASE WHEN i % 10 = 0 THEN 'AP' ELSE 'AR' END, 1 + i % 12, 'R0', CAST(i AS VARCHAR(20)), "
                     "'R0', CAST(i AS VARCHAR(20)), 'R0', 'JZR0' || CAST(i AS VARCHAR(20)), "
                     "'C' || CAST(i % 4 AS VARCHAR(20)) FROM n"),
                 {kLedgerRows});
    }

    // One row of the ledger naming document R0 D1 only as its own number
    // (as = "own") or only as the document it processes ("co").
    void post(const QString& side, const QString& as, const QString& procStyle, const QString& cancelNo)
    {
        const bool own = as == QLatin1String("own");
        db->exec(QStringLiteral("INSERT INTO Ap_Detail (cFlag, iPeriod, cVouchType, cVouchID, cCoVouchType, cCoVouchID, "
                                "cProcStyle, cCancelNo) VALUES (?, 3, ?, ?, 'R0', ?, ?, ?)"),
                 {side, own ? QStringLiteral("R0") : QStringLiteral("48"), own ? QStringLiteral("D1") : QStringLiteral("HX1"),
                  own ? QStringLiteral("X1") : QStringLiteral("D1"), procStyle, cancelNo});
    }

    static constexpr int kLedgerRows = 20000;
    std::unique_ptr<test::TestDatabase> account;
    std::unique_ptr<Db> db;
};

// The plan of the search, one line per step. PostgreSQL cannot prepare an
// EXPLAIN, so there the values go in as its driver writes them when it runs
// a prepared statement.
QString planOf(Db& db, const LedgerSearch& search)
{
    QStringList lines;
    if (db.isSqlite()) {
        const RecordSet rs = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + search.sql, search.params);
        for (int r = 0; r < rs.recordCount(); ++r) lines << rs.at(r, QStringLiteral("detail")).toString();
        return lines.join(QLatin1Char('\n'));
    }
    QString sql = search.sql;
    for (const SqlValue& v : search.params) {
        QSqlField field(QString(), QMetaType::fromType<QString>());
        field.setValue(v.variant());
        sql.replace(sql.indexOf(QLatin1Char('?')), 1, db.connection().driver()->formatValue(field));
    }
    const RecordSet rs = db.query(QStringLiteral("EXPLAIN ") + sql);
    for (int r = 0; r < rs.recordCount(); ++r) lines << rs.at(r, 0).toString();
    return lines.join(QLatin1Char('\n'));
}

// The search finds the rows naming a document through the two ledger
// indexes, each down to the document's number, as the ledger stands after
// growing from empty: it never reads a side's whole ledger.
TEST_F(LaterPostingTest, TheSearchGoesThroughBothIndexesDownToTheNumber)
{
    const QString plan = planOf(*db, LaterPostingSearch({Side::AR, QStringLiteral("R0"), QStringLiteral("4242")}));
    SCOPED_TRACE(plan.toStdString());
    const QString p = plan.toLower();
    EXPECT_TRUE(p.contains(QStringLiteral("ix_ap_detail_co")));
    EXPECT_TRUE(p.contains(QStringLiteral("ix_ap_detail_no")));
    if (db->isSqlite()) {
        EXPECT_TRUE(p.contains(QStringLiteral("ccovouchid=?")));
        EXPECT_TRUE(p.contains(QStringLiteral("cvouchid=?")));
        EXPECT_FALSE(p.contains(QStringLiteral("scan ap_detail")));
    } else {
        EXPECT_TRUE(p.contains(QStringLiteral("ccovouchid = ")));
        EXPECT_TRUE(p.contains(QStringLiteral("cvouchid = ")));
        EXPECT_FALSE(p.contains(QStringLiteral("seq scan")));
    }
}

// The earliest row naming the document, in either way, chooses the
// refusal; the document's own posting and the other side's rows do not count.
TEST_F(LaterPostingTest, TheEarliestRowNamingTheDocumentInEitherWayIsFound)
{
    struct Row {
        QString side;
        QString as;
        QString procStyle;
        QString cancelNo;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;  // in posting order
        QString found;          // cProcStyle of the row found; empty: none
    };
    const Row ownPosting{"AR", "own", "R0", "JZR0D1"};
    const Case cases[] = {
        {"only its own posting", {ownPosting}, ""},
        {"numbered as the document by another processing", {ownPosting, {"AR", "own", "9C", "PJZ01"}}, "9C"},
        {"processed by a write-off", {ownPosting, {"AR", "co", "9P", "HX01"}}, "9P"},
        {"numbered first, processed later",
         {ownPosting, {"AR", "own", "9M", "HD01"}, {"AR", "co", "9P", "HX02"}},
         "9M"},
        {"processed first, numbered later",
         {ownPosting, {"AR", "co", "9P", "HX03"}, {"AR", "own", "9M", "HD02"}},
         "9P"},
        {"rows of the other side", {ownPosting, {"AP", "co", "9P", "HX04"}, {"AP", "own", "9C", "PJZ02"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->exec(QStringLiteral("DELETE FROM Ap_Detail WHERE cVouchID IN ('D1', 'HX1')"));
        for (const Row& r : c.rows) post(r.side, r.as, r.procStyle, r.cancelNo);
        const LedgerSearch search = LaterPostingSearch({Side::AR, QStringLiteral("R0"), QStringLiteral("D1")});
        const RecordSet rs = db->query(search.sql, search.params);
        if (c.found.isEmpty()) {
            EXPECT_TRUE(rs.isEmpty());
        } else {
            ASSERT_EQ(rs.recordCount(), 1);
            EXPECT_EQ(rs.at(0, 0).toString(), c.found);
        }
    }
}

}  // namespace
