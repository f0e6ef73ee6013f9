// Values as Qt's driver carries them: read back, stored and refused as the
// driver reads, stores and refuses them for the same statement.
#include "DbFixture.h"
#include "platform/db/Error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtNumeric>
#include <gtest/gtest.h>
#include <vector>

using namespace arap;
using arap::test::DbTest;

namespace {

// Values read back as stored, on SQLite in the types Qt's driver gave
// (integers as 64-bit numbers, reals as doubles, text, Null as a null
// text, bytes); a key refused names the table.
TEST_F(DbTest, ValuesReadBackInTheDriversTypesAndARefusalSaysWhy)
{
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, cName, iAmount, nRate) VALUES (?, ?, ?, ?)"),
             {"A", QStringLiteral("名 'x'"), qint64(1) << 40, 0.5});
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, cName, iAmount, nRate) VALUES (?, ?, ?, ?)"), {"B", kNull, kNull, kNull});
    const QString select = QStringLiteral("SELECT cName, iAmount, nRate FROM t_probe WHERE cCode = ?");
    for (int run = 0; run < 2; ++run) {
        const RecordSet a = db->query(select, {"A"});
        ASSERT_EQ(a.recordCount(), 1);
        EXPECT_EQ(a.at(0, 0).toString(), QStringLiteral("名 'x'"));
        EXPECT_EQ(a.at(0, 1).toInt64(), qint64(1) << 40);
        EXPECT_DOUBLE_EQ(a.at(0, 2).toDouble(), 0.5);
        if (db->isSqlite()) {
            // The types Qt's SQLite driver gave, which the callers expect.
            EXPECT_EQ(a.at(0, 0).value().metaType(), QMetaType::fromType<QString>());
            EXPECT_EQ(a.at(0, 1).value().metaType(), QMetaType::fromType<qlonglong>());
            EXPECT_EQ(a.at(0, 2).value().metaType(), QMetaType::fromType<double>());
        }
        const RecordSet b = db->query(select, {"B"});
        ASSERT_EQ(b.recordCount(), 1);
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.at(0, i).isNull()) << i;
    }
    if (db->isSqlite()) {
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT x'00ff'")).toByteArray(), QByteArray("\x00\xff", 2));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 1")).metaType(), QMetaType::fromType<qlonglong>());
    }
    try {
        db->exec(QStringLiteral("INSERT INTO t_probe (cCode) VALUES (?)"), {"A"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.driverText().contains(QStringLiteral("t_probe"), Qt::CaseInsensitive)) << e.driverText().toStdString();
        EXPECT_FALSE(e.nativeCode().isEmpty());
        EXPECT_FALSE(e.isBusy());
    }
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t_probe (cCode) VALUES (?)"), {"C", "D"}), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t_probe")).toInt(), 2);
}

// The same statement through a plain QtSql query on the same connection:
// the value Qt's driver reads, or its refusal worded as Db words it.
struct DriverAnswer {
    QVariant value;
    QString error, code;
};

DriverAnswer throughDriver(Db& db, const QString& sql, const SqlParams& params)
{
    QSqlQuery q(db.connection());
    q.setForwardOnly(true);
    DriverAnswer a;
    bool ok = q.prepare(sql);
    for (const SqlValue& v : params) q.addBindValue(v.variant());
    ok = ok && q.exec();
    if (!ok) {
        const QSqlError e = q.lastError();
        a.error = e.databaseText();
        if (!e.driverText().isEmpty() && !a.error.contains(e.driverText())) a.error = e.driverText() + QStringLiteral(": ") + a.error;
        a.error = a.error.trimmed();
        a.code = e.nativeErrorCode();
    } else if (q.next()) {
        a.value = q.value(0);
    }
    return a;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull()) return false;
    if (a.metaType() == QMetaType::fromType<double>() && qIsNaN(a.toDouble())) return qIsNaN(b.toDouble());
    return a == b;
}

std::string describe(const QVariant& v)
{
    return QStringLiteral("%1 %2 '%3'")
        .arg(QString::fromLatin1(v.metaType().name()), v.isNull() ? QStringLiteral("null") : QStringLiteral("set"),
             v.toString())
        .toStdString();
}

// Every kind of value a statement reads comes back in the type, Null and
// value Qt's driver gives for the same statement on the same connection:
// the callers were written against it.
TEST_F(DbTest, ValuesReadBackAsQtsDriverReadsThem)
{
    const bool pg = !db->isSqlite();
    const QByteArray bytes("\x00\xff'\\?\"\x01", 7);
    struct Case {
        const char* expression;  // one '?'
        SqlValue value;
        bool both = true;  // else PostgreSQL only
    };
    const Case cases[] = {
        {"CAST(? AS INTEGER)", 42},
        {"CAST(? AS INTEGER)", -2147483647 - 1},
        {"CAST(? AS INTEGER)", kNull},
        {"CAST(? AS SMALLINT)", -7, false},
        {"CAST(? AS BIGINT)", qint64(1) << 40},
        {"CAST(? AS BIGINT)", qint64(-5)},
        {"CAST(? AS BIGINT)", kNull},
        {"COUNT(CAST(? AS INTEGER))", 1},
        {"SUM(CAST(? AS BIGINT))", qint64(7)},
        {"SUM(CAST(? AS BIGINT))", kNull},
        {"CAST(? AS DOUBLE PRECISION)", 0.1},
        {"CAST(? AS DOUBLE PRECISION)", -2.5e-7},
        {"CAST(? AS DOUBLE PRECISION)", 1e300},
        {"CAST(? AS DOUBLE PRECISION)", kNull},
        {"CAST(? AS DOUBLE PRECISION)", "NaN", false},
        {"CAST(? AS DOUBLE PRECISION)", "-Infinity", false},
        {"CAST(? AS REAL)", 1.5, false},
        {"CAST(? AS NUMERIC(18,4))", "1234.5678", false},
        {"CAST(? AS NUMERIC)", kNull, false},
        {"? + 1", 41},
        {"CAST(? AS TEXT)", QStringLiteral("名 'x' \\ ? \"q\" $1")},
        {"CAST(? AS TEXT)", QString()},
        {"CAST(? AS TEXT)", kNull},
        {"CAST(? AS VARCHAR(20))", "abc"},
        {"CAST(? AS CHAR(5))", "ab", false},
        {"CAST(? AS BOOLEAN)", "t", false},
        {"CAST(? AS BOOLEAN)", kNull, false},
        {"? = 'x'", "x", false},
        {"CAST(? AS DATE)", "2026-12-16", false},
        {"CAST(? AS DATE)", kNull, false},
        {"CAST(? AS TIME)", "13:45:10.123", false},
        {"CAST(? AS TIMESTAMP)", "2026-12-16 13:45:10.5", false},
        {"CAST(? AS TIMESTAMP)", kNull, false},
        {"CAST(? AS TIMESTAMPTZ)", "2026-12-16 13:45:10+08", false},
        {"CAST(? AS BYTEA)", QVariant(bytes), false},
        {"CAST(? AS BYTEA)", kNull, false},
        {"?", QVariant(bytes)},
        {"?", QVariant(QByteArray(""))},
        {"?", 2.75},
        {"?", qint64(-9)},
    };
    for (const Case& c : cases) {
        if (!c.both && !pg) continue;
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        SCOPED_TRACE(sql.toStdString() + " with " + describe(c.value.variant()));
        const DriverAnswer want = throughDriver(*db, sql, {c.value});
        ASSERT_TRUE(want.error.isEmpty()) << want.error.toStdString();
        // Twice: a kept statement's second run reads its own values.
        for (int run = 0; run < 2; ++run) {
            const RecordSet rs = db->query(sql, {c.value});
            ASSERT_EQ(rs.recordCount(), 1);
            const QVariant got = rs.at(0, 0).value();
            EXPECT_TRUE(sameValue(got, want.value)) << "ours " << describe(got) << ", Qt's " << describe(want.value);
        }
    }
}

// Values written by a kept statement are stored as Qt's driver stores the
// same values: a row written each way into columns of every type in use,
// the two rows equal column by column.
TEST_F(DbTest, ValuesAreStoredAsQtsDriverStoresThem)
{
    const bool pg = !db->isSqlite();
    db->exec(QStringLiteral("CREATE TABLE t_types (cWho TEXT, i INTEGER, b BIGINT, d DOUBLE PRECISION, t TEXT, y %1, "
                            "n %2, dt %3, ts %4)")
                 .arg(db->dialect().blobType(), pg ? QStringLiteral("NUMERIC(18,4)") : QStringLiteral("REAL"),
                      pg ? QStringLiteral("DATE") : QStringLiteral("TEXT"), pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT")));
    const QString insert = QStringLiteral("INSERT INTO t_types (cWho, i, b, d, t, y, n, dt, ts) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const QByteArray bytes("\x00\xfe\\x'", 5);
    const std::vector<SqlParams> rows = {
        {42, qint64(1) << 50, 1.0 / 3, QStringLiteral("名 'x' \\"), QVariant(bytes), 12.5, QDate(2026, 12, 16),
         QStringLiteral("2026-12-16 08:30:00")},
        {-1, qint64(-1), -0.0, QString(), QVariant(QByteArray("")), 3, QStringLiteral("2024-02-29"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))},
        {kNull, kNull, kNull, kNull, kNull, kNull, kNull, kNull},
        {7, 7, 7, 7, QVariant(QByteArray("7")), 7, QStringLiteral("2026-12-16"), kNull},
        {true, 2.0, 1e-5, 2.5, QStringLiteral("y"), 1234.56789, kNull, QStringLiteral("2026-12-16T10:00:00")},
    };
    int n = 0;
    for (const SqlParams& row : rows) {
        SCOPED_TRACE(n);
        SqlParams ours = {QStringLiteral("ours%1").arg(n)}, qts = {QStringLiteral("qt%1").arg(n)};
        ours.insert(ours.end(), row.begin(), row.end());
        qts.insert(qts.end(), row.begin(), row.end());
        db->exec(insert, ours);
        const DriverAnswer written = throughDriver(*db, insert, qts);
        ASSERT_TRUE(written.error.isEmpty()) << written.error.toStdString();
        const RecordSet both = db->query(QStringLiteral("SELECT * FROM t_types WHERE cWho IN (?, ?) ORDER BY cWho"),
                                         {QStringLiteral("ours%1").arg(n), QStringLiteral("qt%1").arg(n)});
        ASSERT_EQ(both.recordCount(), 2);
        for (int col = 1; col < both.fieldCount(); ++col) {
            const QVariant a = both.at(0, col).value(), b = both.at(1, col).value();
            EXPECT_TRUE(sameValue(a, b)) << both.fieldNames().at(col).toStdString() << ": ours " << describe(a) << ", Qt's " << describe(b);
        }
        ++n;
    }
}

// A refusal carries the code and the text Qt's driver gives for the same
// statement, which callers classify (a key in use, a conflict to retry).
TEST_F(DbTest, ARefusalCarriesTheCodeAndTextOfQtsDriver)
{
    const bool pg = !db->isSqlite();
    db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {"A", 1});
    struct Case {
        const char* sql;
        SqlParams params;
        const char* pgCode;  // the SQLSTATE on PostgreSQL
        bool sameText;        // the server words it alike (no cursor into the text)
    };
    const Case cases[] = {
        {"INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)", {"A", 2}, "23505", true},
        {"INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)", {kNull, 2}, "23502", true},
        {"SELECT CAST(? AS INTEGER)", {"abc"}, "22P02", false},
        {"SELECT 1 / CAST(? AS INTEGER)", {0}, "22012", true},
        {"SELECT no_such_column FROM t_probe WHERE cCode = ?", {"A"}, "42703", false},
    };
    for (const Case& c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        SCOPED_TRACE(sql.toStdString());
        const DriverAnswer want = throughDriver(*db, sql, c.params);
        if (want.error.isEmpty()) {
            ASSERT_TRUE(!pg) << "Qt's driver ran it";
            continue;  // SQLite takes what PostgreSQL refuses (text as a number, division by zero)
        }
        try {
            db->query(sql, c.params);
            FAIL() << "no error";
        } catch (const DbError& e) {
            EXPECT_EQ(e.nativeCode(), want.code);
            if (pg) {
                EXPECT_EQ(e.nativeCode(), QString::fromLatin1(c.pgCode));
            }
            if (c.sameText || !pg) {
                EXPECT_EQ(e.driverText(), want.error);
            }
            EXPECT_TRUE(e.driverText().startsWith(want.error.left(want.error.indexOf(QLatin1Char(':'))))) << e.driverText().toStdString();
        }
    }
    if (!pg) return;
    // Inside a transaction the server aborted, every statement is refused
    // with the code that says so, and the transaction's end clears it.
    Transaction t(*db);
    EXPECT_THROW(db->exec(QStringLiteral("INSERT INTO t_probe (cCode, iAmount) VALUES (?, ?)"), {"A", 3}), DbError);
    try {
        db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {"A"});
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.nativeCode(), QStringLiteral("25P02"));
    }
    t.rollback();
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT iAmount FROM t_probe WHERE cCode = ?"), {"A"}).toInt(), 1);
}

}  // namespace
