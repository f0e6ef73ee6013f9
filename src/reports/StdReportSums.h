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

// The totals over the sources of rows apart: `overB` is the grouped
// statement over the common table `bSql` ("WITH <bSql> SELECT <list> FROM
// b GROUP BY <groups> ORDER BY ..."), each source (a select of b's
// columns) is grouped by itself so its table's indexes serve it, and the
// groups are added up: the same rows, in the same order, as the statement
// over all sources at once.
RecordSet SumsOverSources(Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB);
// The statements it runs, in order: on SQLite the one statement over every
// source; on PostgreSQL each source into the work table, then the totals.
QList<Sql> SumsStatements(const Db& db, const QString& bSql, const QList<Sql>& sources, const QString& overB);

}  // namespace arap::stdreports
