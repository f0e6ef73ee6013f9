// The SQL of a filter over a query of its own: each operator with its value
// bound, texts that look like SQL found as typed, logical names turned into
// the query's columns and an unknown one refused before any SQL.
#include "platform/db/Db.h"
#include "platform/db/Error.h"
#include "platform/refer/ReferFilter.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace arap;

namespace {

// Holds six customers whose iid runs from 1 to 6. Queries are ordered by iid, so the expected
// lists below follow the order of the seed rows.
class ReferFilterSqlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = account.connect();
        // Each code exposes one kind of mistake. An unescaped underscore would let a_b find axb
        // too, cDwCode is also a logical column name, and the last code would match every row if
        // it were pasted into the statement as text.
        const std::pair<const char*, int> rows[] = {
            {"O'Hara", 1}, {"50%", 2}, {"a_b", 3}, {"axb", 4}, {"cDwCode", 5}, {"x' OR '1'='1", 6}};
        // Rows 1 to 5 get the names 名1 to 名5, while row 6 has NULL, which the "equal or empty"
        // case needs.
        for (const auto& [code, id] : rows)
            db->insertRow(QStringLiteral("Customer"),
                          {{QStringLiteral("cCusCode"), QString::fromUtf8(code)},
                           {QStringLiteral("cCusName"), id == 6 ? QVariant() : QVariant(QStringLiteral("名%1").arg(id))},
                           {QStringLiteral("iid"), id}});
    }

    // The query's own columns under the logical names the filters use.
    static QString resolve(const QString& name)
    {
        // Lower-casing first lets CDWCODE and cDwCode reach the same column. The empty result at
        // the end marks a name as unknown, and ReferFilterSql turns that into an Error.
        const QString n = name.toLower();
        if (n == QLatin1String("cdwcode")) return QStringLiteral("c.cCusCode");
        if (n == QLatin1String("cdwname")) return QStringLiteral("c.cCusName");
        if (n == QLatin1String("iauthid")) return QStringLiteral("c.iid");
        return QString();
    }

    // The SQL of the filter and the codes it lists.
    QStringList codesOf(const ReferFilter& filter, QString* terms = nullptr, SqlParams* bound = nullptr)
    {
        // Builds the condition, runs it and returns the matching codes. The optional pointers hand
        // back the SQL text and its values, so one call can check both the wording and the result.
        SqlParams params;
        // The last argument is the title that starts the error message when a name is unknown.
        const QString where = ReferFilterSql(filter, &resolve, db->dialect(), params, QStringLiteral("测试查询"));
        if (terms) *terms = where;
        if (bound) *bound = params;
        QString sql = QStringLiteral("SELECT c.cCusCode FROM Customer c");
        // An empty filter gives an empty text, and a WHERE with nothing behind it would not parse,
        // so the word is added only when there is a condition.
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
        // SQL promises no row order by itself, and the lists are compared position by position.
        RecordSet rs = db->query(sql + QStringLiteral(" ORDER BY c.iid"), params);
        QStringList out;
        for (; !rs.eof(); rs.moveNext()) out << rs.field(0).toString();
        return out;
    }

    // Declared before db, so the connection is closed before the database goes away.
    test::TestDatabase account{SchemaKind::Account};
    std::unique_ptr<Db> db;
};

TEST_F(ReferFilterSqlTest, EachOperatorBindsItsValueAndFindsTextsAsTyped)
{
    // How a pattern is matched without regard to case depends on the database, so the expected
    // text is taken from the dialect instead of being written out.
    const QString like = db->dialect().likeNoCase(QStringLiteral("c.cCusName"));
    // Both the SQL and the codes are expected, because a value pasted into the text could still
    // find the right rows.
    struct Case {
        const char* name;
        ReferFilter filter;
        QString sql;
        QStringList codes;
    };
    // The range from 2 to 3 gives 50% and a_b. The pattern 名_ keeps its wildcard and finds five
    // names, but not the NULL of row 6, whereas "equal or empty" with 名3 finds rows 3 and 6. An
    // empty list is decided without values: one of nothing becomes 1 = 0 and lists no row, not one
    // of nothing adds no condition and lists all six.
    const Case cases[] = {
        {"apostrophe", ReferFilter::equal(QStringLiteral("cDwCode"), QStringLiteral("O'Hara")),
         QStringLiteral("c.cCusCode = ?"), {QStringLiteral("O'Hara")}},
        {"percent as typed", ReferFilter::equal(QStringLiteral("cDwCode"), QStringLiteral("50%")),
         QStringLiteral("c.cCusCode = ?"), {QStringLiteral("50%")}},
        {"underscore as typed", ReferFilter::equal(QStringLiteral("cDwCode"), QStringLiteral("a_b")),
         QStringLiteral("c.cCusCode = ?"), {QStringLiteral("a_b")}},
        {"a column name as value", ReferFilter::equal(QStringLiteral("cDwCode"), QStringLiteral("cDwCode")),
         QStringLiteral("c.cCusCode = ?"), {QStringLiteral("cDwCode")}},
        {"a condition as value", ReferFilter::equal(QStringLiteral("CDWCODE"), QStringLiteral("x' OR '1'='1")),
         QStringLiteral("c.cCusCode = ?"), {QStringLiteral("x' OR '1'='1")}},
        {"at least", ReferFilter().andAtLeast(QStringLiteral("iAuthID"), 5), QStringLiteral("c.iid >= ?"),
         {QStringLiteral("cDwCode"), QStringLiteral("x' OR '1'='1")}},
        {"at most", ReferFilter().andAtMost(QStringLiteral("iAuthID"), 2), QStringLiteral("c.iid <= ?"),
         {QStringLiteral("O'Hara"), QStringLiteral("50%")}},
        {"range", ReferFilter().andAtLeast(QStringLiteral("iAuthID"), 2).andAtMost(QStringLiteral("iAuthID"), 3),
         QStringLiteral("c.iid >= ? AND c.iid <= ?"), {QStringLiteral("50%"), QStringLiteral("a_b")}},
        {"pattern", ReferFilter::like({QStringLiteral("cDwName")}, QStringLiteral("名_")), like,
         {QStringLiteral("O'Hara"), QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("axb"),
          QStringLiteral("cDwCode")}},
        {"equal or empty", ReferFilter().andEqualOrNull(QStringLiteral("cDwName"), QStringLiteral("名3")),
         QStringLiteral("(c.cCusName IS NULL OR c.cCusName = ?)"), {QStringLiteral("a_b"), QStringLiteral("x' OR '1'='1")}},
        {"one of", ReferFilter().andIn(QStringLiteral("cDwCode"), {QStringLiteral("axb"), QStringLiteral("O'Hara")}),
         QStringLiteral("c.cCusCode IN (?, ?)"), {QStringLiteral("O'Hara"), QStringLiteral("axb")}},
        {"none of nothing", ReferFilter().andIn(QStringLiteral("cDwCode"), {}), QStringLiteral("1 = 0"), {}},
        {"not one of", ReferFilter().andNotIn(QStringLiteral("cDwCode"), {QStringLiteral("axb"), QStringLiteral("O'Hara")}),
         QStringLiteral("c.cCusCode NOT IN (?, ?)"),
         {QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("cDwCode"), QStringLiteral("x' OR '1'='1")}},
        {"not one of nothing", ReferFilter().andNotIn(QStringLiteral("cDwCode"), {}), QString(),
         {QStringLiteral("O'Hara"), QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("axb"),
          QStringLiteral("cDwCode"), QStringLiteral("x' OR '1'='1")}},
        {"any of two columns",
         ReferFilter().andEqualAny({QStringLiteral("cDwCode"), QStringLiteral("cDwName")}, QStringLiteral("名4")),
         QStringLiteral("(c.cCusCode = ? OR c.cCusName = ?)"), {QStringLiteral("axb")}},
        {"nothing", ReferFilter(), QString(),
         {QStringLiteral("O'Hara"), QStringLiteral("50%"), QStringLiteral("a_b"), QStringLiteral("axb"),
          QStringLiteral("cDwCode"), QStringLiteral("x' OR '1'='1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString sql;
        SqlParams params;
        // The call also fills sql and params, which the checks below read, so it has to come
        // first.
        EXPECT_EQ(codesOf(c.filter, &sql, &params), c.codes);
        EXPECT_EQ(sql, c.sql);
        // Every value went in bound, none as text.
        qsizetype bound = 0;
        for (const ReferCondition& cond : c.filter.conditions()) {
            // These two operators keep a whole list in one value, the others a single value.
            const bool list = cond.op == ReferCondition::Op::In || cond.op == ReferCondition::Op::NotIn;
            const QStringList values = list ? cond.value.toStringList() : QStringList{cond.value.toString()};
            // A plain search in the text, so a new case needs values that are not by chance part
            // of a column name or operator in its SQL.
            for (const QString& v : values) EXPECT_FALSE(sql.contains(v)) << v.toStdString();
            // A list binds one parameter per entry, another condition one per column. Equal to 名4
            // in two columns therefore counts 1 * 2 = 2, while the list of axb and O'Hara counts 2
            // and an empty list 0.
            bound += list ? values.size() : values.size() * cond.columns.size();
        }
        EXPECT_EQ(qsizetype(params.size()), bound);
    }
}

TEST_F(ReferFilterSqlTest, AnUnknownNameIsRefusedBeforeAnySql)
{
    // The second and third filters start with a good name and fail on a later one. Values bound
    // along the way would then be left behind, which the size check at the end would show.
    for (const ReferFilter& f : {ReferFilter::equal(QStringLiteral("cPassword"), 1),
                                 ReferFilter::equal(QStringLiteral("cDwCode"), QStringLiteral("a")).andAtLeast(
                                     QStringLiteral("1=1 OR c.iid"), 1),
                                 ReferFilter().andEqualAny({QStringLiteral("cDwName"), QStringLiteral("Customer.cDwCode")},
                                                           QStringLiteral("a"))}) {
        // Starts with one value of the caller's own, so the test can tell that a refusal neither
        // adds to the list nor empties it.
        SqlParams params{SqlValue(QStringLiteral("kept"))};
        try {
            ReferFilterSql(f, &resolve, db->dialect(), params, QStringLiteral("测试查询"));
            // Reached only when nothing was thrown. The failure is not fatal, so the remaining
            // filters are still tried.
            ADD_FAILURE() << "accepted " << f.toText().toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("测试查询没有列["))) << e.description().toStdString();
        }
        EXPECT_EQ(params.size(), 1u) << "nothing bound for a refused filter";
    }
}

TEST_F(ReferFilterSqlTest, SettingAColumnsValueChangesItsConditionsOnly)
{
    // The second condition wants O'Hara and the third wants axb in the code or name. No row has
    // both, so the filter lists nothing at first.
    ReferFilter f = ReferFilter()
                        .andAtMost(QStringLiteral("iAuthID"), 6)
                        .andEqual(QStringLiteral("cDwCode"), QStringLiteral("O'Hara"))
                        .andEqualAny({QStringLiteral("cDwCode"), QStringLiteral("cDwName")}, QStringLiteral("axb"));
    EXPECT_TRUE(codesOf(f).isEmpty());
    // The chooser moves to another partner.
    EXPECT_TRUE(f.setValue(QStringLiteral("CDWCODE"), QStringLiteral("axb")));
    // Names are matched without regard to case, so CDWCODE changed the cDwCode condition. The code
    // is now axb in both conditions, and row 4 also meets iAuthID <= 6.
    EXPECT_EQ(codesOf(f), QStringList{QStringLiteral("axb")});
    EXPECT_EQ(f.conditions().at(2).value.toString(), QStringLiteral("axb")) << "a condition on two columns is left alone";
    // The text keeps the logical names and shows values in place, with numbers bare and texts in
    // quotes. It is for reading, as the SQL that runs has bound values.
    EXPECT_EQ(f.toText(), QStringLiteral("iAuthID<=6 and cDwCode='axb' and (cDwCode='axb' or cDwName='axb')"));
    // cDwName occurs only together with cDwCode in the two-column condition, so there is nothing
    // to set and the answer is false.
    EXPECT_FALSE(f.setValue(QStringLiteral("cDwName"), QStringLiteral("名4")));
    EXPECT_EQ(ReferFilter().andAtLeast(QStringLiteral("dVouchDate"), QStringLiteral("2025-01-01")).toText(),
              QStringLiteral("dVouchDate>='2025-01-01'"));
}

}  // namespace
