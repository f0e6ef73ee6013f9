#pragma once
// The standard reports' statements in pieces: a piece of SQL with its
// values, and the totals over several sources of rows. Only for
// StandardReports.cpp.
#include "platform/db/Db.h"

#include <QList>
#include <QString>

namespace arap::stdreports {

// A piece of SQL with its values in the order of its placeholders.
struct Sql {
    QString text;
    SqlParams params;
    Sql& operator+=(const Sql& o)
    {
        text += o.text;
        params.insert(params.end(), o.params.begin(), o.params.end());
        return *this;
    }
};

// Where the totals take the group's names when the sources leave them out
// (empty: the sources carry them): a join of the grouped rows "x" by
// their group "x.g" ("LEFT JOIN Customer n ON n.cCusCode = x.g") and the
// name and short-name expressions over it.
struct Names {
    QString join;
    QString name;
    QString abb;
    bool isEmpty() const { return join.isEmpty(); }
};

// The totals over the sources of rows apart: `overB` is the grouped
// statement over the common table `bSql` ("WITH <bSql> SELECT <list> FROM
// b GROUP BY <groups> ORDER BY ..."), each source (a select of b's
// columns) is grouped by itself so its table's indexes serve it, and the
// groups are added up: the same rows, in the same order, as the statement
// over all sources at once.
RecordSet SumsOverSources(Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB,
                          const Names& names = {});
// The statements it runs, in order: on SQLite the one statement over every
// source; on PostgreSQL each source into the work table, then the totals.
QList<Sql> SumsStatements(const Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB,
                          const Names& names = {});

}  // namespace arap::stdreports
