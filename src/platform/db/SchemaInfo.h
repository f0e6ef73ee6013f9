#pragma once
// The tables and columns a database really has, for names that come from
// settings the users keep (user-defined item sources) rather than from code.
#include <QString>
#include <QStringList>

namespace arap {

class Db;

// The table's columns as the database spells them; empty when there is no
// such table or view (names compared without regard to case).
QStringList TableColumns(Db& db, const QString& table);

// The column's spelling in the table, or an empty text when the table or
// the column does not exist. Only plain identifiers are looked up.
QString SchemaColumn(Db& db, const QString& table, const QString& column);

}  // namespace arap
