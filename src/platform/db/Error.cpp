/*
 * Builds the exceptions raised for failures: the description is stored both as the UTF-8 what()
 * text and as a QString, and a database error composes it from the database's name and the
 * driver's text.
 */
#include "platform/db/Error.h"

namespace arap {

Error::Error(int number, QString source, QString description)
    : std::runtime_error(description.toStdString()),
      m_number(number),
      m_source(std::move(source)),
      m_description(std::move(description))
{
}

namespace {

QString describe(const QString& database, const QString& driverText)
{
    // Without a database name the driver's text stands alone, with no empty brackets before it.
    if (database.isEmpty()) return driverText.trimmed();
    return QStringLiteral("数据库[%1]：%2").arg(database, driverText.trimmed());
}

}  // namespace

// The base is constructed first, so describe() reads both texts before the members below move
// database away.
DbError::DbError(QString statement, QString driverText, QString nativeCode, QString database)
    : Error(kDbErrorNumber, QStringLiteral("Db"), describe(database, driverText)),
      m_statement(std::move(statement)),
      m_driverText(driverText.trimmed()),
      m_nativeCode(std::move(nativeCode)),
      m_database(std::move(database))
{
}

// The text match also catches a lock reported under some other code.
bool DbError::isBusy() const
{
    // SQLite: 5 busy, 6 locked; PostgreSQL: serialization failure, deadlock, lock not available.
    return m_nativeCode == QLatin1String("5") || m_nativeCode == QLatin1String("6")
        || m_nativeCode == QLatin1String("40001") || m_nativeCode == QLatin1String("40P01")
        || m_nativeCode == QLatin1String("55P03")
        || m_driverText.contains(QLatin1String("database is locked"));
}

}  // namespace arap
