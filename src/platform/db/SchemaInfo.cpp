/*
 * Asks the database's own catalogue for a table's columns and matches a wanted column against
 * them, so callers get the stored spelling. SQLite and PostgreSQL are queried differently, but
 * both return a single column called name.
 */
#include "platform/db/SchemaInfo.h"

#include "platform/db/Db.h"

namespace arap {

QStringList TableColumns(Db& db, const QString& table)
{
    QStringList columns;
    if (!Db::isPlainIdentifier(table)) return columns;
    RecordSet rs;
    if (db.isSqlite()) {
        // pragma_table_info takes the name as a bound value; it finds the
        // table without regard to case.
        rs = db.query(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
    } else {
        // Unquoted PostgreSQL names are stored in lower case, hence lower(?); only the current
        // schema is searched.
        rs = db.query(QStringLiteral("SELECT column_name AS name FROM information_schema.columns "
                                     "WHERE table_schema = current_schema() AND table_name = lower(?) "
                                     "ORDER BY ordinal_position"),
                      {table});
    }
    for (; !rs.eof(); rs.moveNext()) columns << rs[QStringLiteral("name")].toString();
    return columns;
}

QString SchemaColumn(Db& db, const QString& table, const QString& column)
{
    if (!Db::isPlainIdentifier(column)) return QString();
    // An unknown table gives an empty list, so it ends in the same empty text as an unknown
    // column.
    for (const QString& c : TableColumns(db, table))
        if (c.compare(column, Qt::CaseInsensitive) == 0) return c;
    return QString();
}

}  // namespace arap
