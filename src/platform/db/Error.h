#pragma once
// The one error type the engines raise: a number of the raising routine,
// the routine's name as source and a text for the user.
#include <QString>
#include <stdexcept>

namespace arap {

class Error : public std::runtime_error {
public:
    Error(int number, QString source, QString description);

    int number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }

private:
    int m_number;
    QString m_source;
    QString m_description;
};

// A statement the database refused. The description names the database
// (its path, or its URL without password) and gives the driver's text,
// trimmed; the statement and native code are kept for the log. Connection
// passwords never reach any of them.
class DbError : public Error {
public:
    DbError(QString statement, QString driverText, QString nativeCode, QString database = QString());

    const QString& statement() const { return m_statement; }
    const QString& driverText() const { return m_driverText; }
    const QString& nativeCode() const { return m_nativeCode; }
    const QString& database() const { return m_database; }
    // Lock or serialization conflicts the caller may retry.
    bool isBusy() const;

private:
    QString m_statement;
    QString m_driverText;
    QString m_nativeCode;
    QString m_database;
};

// A database that must exist and does not: a missing SQLite file is
// refused instead of being created empty.
class MissingDatabaseError : public Error {
public:
    using Error::Error;
};

// Number carried by every database error.
inline constexpr int kDbErrorNumber = 50100;

}  // namespace arap
