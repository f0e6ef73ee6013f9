#pragma once
// What a reference lists: an archive's table (or a fixed statement of the
// program's own), the columns shown and handed back, the columns callers'
// conditions may name, what typing in the dialog searches, the data rights
// that apply and the classes shown beside the rows. Table and column names
// here are the program's own or have been checked against the schema; the
// statement a source gives binds every value.
#include "platform/db/SqlValue.h"
#include "platform/refer/ReferFilter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace arap {

class Db;

struct ReferColumn {
    QString name;
    QString caption;
};

// The class tree beside the rows (display style 2): a class and every
// class below it (codes starting with its code) select the rows whose
// member column holds such a code.
struct ReferClasses {
    QString title;
    QString table;
    QString codeColumn;
    QString nameColumn;
    QString memberColumn;
};

struct ReferSource {
    QString title;  // the dialog's caption
    // The table listed, or, with fromSql, the name the fixed statement is
    // known by (conditions may put it in front of a column).
    QString table;
    QString fromSql;
    SqlParams fromParams;
    QList<ReferColumn> columns;   // shown and returned, in this order
    QStringList filterColumns;    // further columns conditions may name
    QString codeColumn;
    QString nameColumn;
    QString orderBy;              // columns of the order; default the code column
    QStringList searchColumns;    // what typing in the dialog searches
    // Data rights: the archive ("Customer", "Vendor", "Department") and
    // the column its rights are kept by (iid, cDepCode); empty when none
    // apply.
    QString rightsArchive;
    QString rightsColumn;
    std::optional<ReferClasses> classes;

    // The column as the source spells it; empty when the source has no
    // such column. A table name in front must be the source's own.
    QString resolveColumn(const QString& name) const;
    QStringList columnNames() const;
    // The columns read: the shown ones, then the class column the rows
    // are narrowed by when it is not shown.
    QStringList selectedColumns() const;

    // The statement listing the rows under the filter, ordered by the code
    // column; params receives the bound values. rightsSql is the rights
    // service's own condition (never outside text), added as it is. Throws
    // Error when the filter names a column the source does not have.
    QString selectSql(const ReferFilter& filter, SqlParams& params, const Db& db,
                      const QString& rightsSql = QString()) const;
};

}  // namespace arap
