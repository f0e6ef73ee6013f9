#pragma once
// The error log "error.log" in the user's data folder.
#include <QDateTime>
#include <QString>
#include <exception>

namespace arap {

class Error;

// folder + "error.log", with one separator between them.
QString ErrorLogPath(const QString& folder);

// Appends an entry for the error being handled under the function name;
// with write False nothing is written. A log larger than 2097152 bytes is
// deleted first. Failing to write throws.
void WriteErrLog(const QString& functionName, bool write, const std::exception& error);

// The same into a given folder at a given time (the work of WriteErrLog).
void WriteErrLogTo(const QString& folder, const QString& functionName, const std::exception& error,
                   const QDateTime& now = QDateTime::currentDateTime());

// One entry, lines separated by CR LF, without the closing line break.
QString ErrLogEntry(const QString& programName, const QString& functionName, const std::exception& error,
                    const QDateTime& now);

inline constexpr qint64 kErrLogMaxBytes = 2097152;

}  // namespace arap
