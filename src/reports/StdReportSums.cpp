#include "reports/StdReportSums.h"

#include <QStringList>

namespace arap::stdreports {

namespace {

const QString kWork = QStringLiteral("arap_StdSums");

void dropWork(Db& db) { db.exec(QStringLiteral("DROP TABLE IF EXISTS ") + kWork); }

}  // namespace

QList<Sql> SumsStatements(const Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB,
                          const Names& names)
{
    Q_ASSERT(names.isEmpty() || !db.isSqlite());
    // "WITH " + b + " SELECT <list> FROM b GROUP BY <groups> ORDER BY ...".
    const QString tail = overB.mid(5 + bSql.size());
    const int from = int(tail.indexOf(QStringLiteral(" FROM b GROUP BY ")));
    const int order = int(tail.lastIndexOf(QStringLiteral(" ORDER BY ")));
    Q_ASSERT(tail.startsWith(QLatin1String(" SELECT ")) && from > 0 && order > from);
    const QString list = tail.mid(8, from - 8);
    const QString groupBy = tail.mid(from + 17, order - from - 17);
    // The select list split at its top-level commas.
    QStringList cols;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i) == u'(') ++depth;
        else if (list.at(i) == u')') --depth;
        else if (list.at(i) == u',' && depth == 0) {
            cols << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    cols << list.mid(start).trimmed();
    // Each source's groups as columns k1, k2 ... of the work table, typed
    // as the statement over all sources would give them: names text, the
    // month and the flags whole numbers, amounts BIGINT, quantities DOUBLE.
    QStringList inner{QStringLiteral("g")};
    QStringList typed{QStringLiteral("CAST(g AS TEXT) AS g")};
    QStringList outer{QStringLiteral("g")};
    for (int i = 1; i < cols.size(); ++i) {
        QString c = cols.at(i);
        const int as = int(c.lastIndexOf(QStringLiteral(" AS ")));
        if (as > 0 && !c.mid(as).contains(u')')) c = c.left(as);
        const QString k = QStringLiteral("k%1").arg(i);
        if (c == QLatin1String("rel")) c = QStringLiteral("MAX(rel)");
        QString type = QStringLiteral("INTEGER");
        if (i <= 2 && !names.isEmpty()) {
            // The names are the totals' to join, once a group.
            type = QStringLiteral("TEXT");
            c = QStringLiteral("NULL");
            outer << QStringLiteral("NULL");
        } else if (c.startsWith(QLatin1String("MAX(")) && i <= 2) {
            type = QStringLiteral("TEXT");
            outer << QStringLiteral("MAX(%1)").arg(k);
        } else if (c.startsWith(QLatin1String("MAX("))) {
            outer << QStringLiteral("MAX(%1)").arg(k);
        } else if (c.startsWith(QLatin1String("CAST(SUM("))) {
            type = QStringLiteral("BIGINT");
            outer << QStringLiteral("CAST(SUM(%1) AS BIGINT)").arg(k);
        } else if (c.startsWith(QLatin1String("SUM("))) {
            type = QStringLiteral("DOUBLE PRECISION");
            outer << QStringLiteral("SUM(%1)").arg(k);
        } else if (i == 3) {
            outer << k;  // the month, grouped by
        } else {
            outer << QStringLiteral("MAX(%1)").arg(k);  // a constant
        }
        inner << c + QStringLiteral(" AS ") + k;
        typed << QStringLiteral("CAST(%1 AS %2) AS %3").arg(c, type, k);
    }
    // The outer grouping: the group, the month column, and "rel" when kept.
    QStringList outerGroup{QStringLiteral("g"), QStringLiteral("k3")};
    if (groupBy.endsWith(QLatin1String(", rel"))) outerGroup << QStringLiteral("k%1").arg(cols.size() - 1);
    QString totals = QStringLiteral("SELECT %1 FROM %2 GROUP BY %3 ORDER BY g, k3")
                         .arg(outer.join(QStringLiteral(", ")), QStringLiteral("%1"), outerGroup.join(QStringLiteral(", ")));
    if (!names.isEmpty()) {
        // The grouped rows with their names: columns g, k1, k2 ... as before.
        QStringList named{QStringLiteral("g")};
        QStringList shown{QStringLiteral("x.g")};
        for (int i = 1; i < outer.size(); ++i) {
            named << QStringLiteral("%1 AS k%2").arg(outer.at(i)).arg(i);
            shown << (i == 1   ? names.name + QStringLiteral(" AS k1")
                     : i == 2 ? names.abb + QStringLiteral(" AS k2")
                              : QStringLiteral("x.k%1").arg(i));
        }
        totals = QStringLiteral("SELECT %1 FROM (SELECT %2 FROM %3 GROUP BY %4) x %5 ORDER BY x.g, x.k3")
                     .arg(shown.join(QStringLiteral(", ")), named.join(QStringLiteral(", ")), QStringLiteral("%1"),
                          outerGroup.join(QStringLiteral(", ")), names.join);
    }
    if (db.isSqlite()) {
        // SQLite plans the one statement over every source at once quickly.
        Sql all{QStringLiteral("WITH ")};
        QStringList parts;
        for (int i = 0; i < sources.size(); ++i) {
            if (i > 0) all.text += QStringLiteral(", ");
            all.text += QStringLiteral("b%1 AS (").arg(i);
            all += sources.at(i);
            all.text += u')';
            parts << QStringLiteral("SELECT %1 FROM b%2 GROUP BY %3").arg(inner.join(QStringLiteral(", "))).arg(i).arg(groupBy);
        }
        all.text += u' ' + totals.arg(u'(' + parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") x"));
        return {all};
    }
    // One statement over every source took PostgreSQL far longer to plan
    // than the sources took to read: each source is a statement of its
    // own into a work table the totals are read from. The first (the
    // ledger's rows, the most) makes the table: PostgreSQL reads for a
    // CREATE … AS in parallel, never for an INSERT.
    QList<Sql> out;
    for (int i = 0; i < sources.size(); ++i)
        out << Sql{QStringLiteral("%1 WITH b AS (%2) SELECT %3 FROM b GROUP BY %4")
                       .arg(i == 0 ? QStringLiteral("CREATE TEMP TABLE %1 AS").arg(kWork) : QStringLiteral("INSERT INTO %1").arg(kWork),
                            sources.at(i).text, typed.join(QStringLiteral(", ")), groupBy),
                   sources.at(i).params};
    out << Sql{totals.arg(kWork), {}};
    return out;
}

RecordSet SumsOverSources(Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB,
                          const Names& names)
{
    const QList<Sql> steps = SumsStatements(db, bSql, sources, overB, names);
    if (steps.size() == 1) return db.query(steps.first().text, steps.first().params);
    // Each planned with its values: nothing kept of a table made anew.
    dropWork(db);
    RecordSet rs;
    try {
        for (int i = 0; i + 1 < steps.size(); ++i) db.exec(steps.at(i).text, steps.at(i).params, Planning::WithValues);
        rs = db.query(steps.last().text, steps.last().params, Planning::WithValues);
    } catch (const std::exception&) {
        dropWork(db);
        throw;
    }
    dropWork(db);
    return rs;
}

}  // namespace arap::stdreports
