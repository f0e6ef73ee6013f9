/*
 * Formats an exception as a text block and appends it to error.log. WriteErrLog picks the folder
 * from the session and hands over to WriteErrLogTo, which limits the size, writes the entry and
 * throws if it cannot.
 */
#include "shell/ErrorLog.h"

#include "platform/db/Error.h"
#include "shell/CurrentSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace arap {

QString ErrorLogPath(const QString& folder)
{
    // A bare file name, which resolves against the working directory.
    if (folder.isEmpty()) return QStringLiteral("error.log");
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder + QStringLiteral("error.log");
    return folder + QLatin1Char('/') + QStringLiteral("error.log");
}

QString ErrLogEntry(const QString& programName, const QString& functionName, const std::exception& error,
                    const QDateTime& now)
{
    QString source;
    QString number = QStringLiteral("0");
    QString description = QString::fromUtf8(error.what());
    // Only the module's own Error carries a source and a number; other exceptions keep an empty
    // source, number 0 and the text of what().
    if (const auto* e = dynamic_cast<const Error*>(&error)) {
        source = e->source();
        number = QString::number(e->number());
        description = e->description();
    }
    const QStringList lines = {
        QString(70, QLatin1Char('-')),
        QStringLiteral("Time             : ") + now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
        QStringLiteral("[Program Information]"),
        QStringLiteral("  Name           : ") + programName,
        QStringLiteral("  Function       : ") + functionName,
        QStringLiteral("[Error Information]"),
        QStringLiteral("  Source         : ") + source,
        QStringLiteral("  Number         : ") + number,
        QStringLiteral("  Description    : ") + description,
    };
    return lines.join(QStringLiteral("\r\n"));
}

void WriteErrLogTo(const QString& folder, const QString& functionName, const std::exception& error, const QDateTime& now)
{
    const QString path = ErrorLogPath(folder);
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    const QString entry = ErrLogEntry(program.isEmpty() ? QStringLiteral("arap") : program, functionName, error, now);

    QFileInfo info(path);
    // Tested before the append and with a strict comparison: a log of exactly 2097152 bytes is
    // kept, so the file can pass the limit by the entry that follows.
    if (info.exists() && info.size() > kErrLogMaxBytes) QFile::remove(path);

    QFile f(path);
    if (!f.open(QIODevice::Append))
        throw Error(75, QStringLiteral("WriteErrLog"), QStringLiteral("无法写入 %1: %2").arg(path, f.errorString()));
    // Compared as UTF-8 bytes, since Chinese text has more bytes than characters. The file is not
    // opened in text mode, so CR LF is written as it stands.
    const QByteArray bytes = (entry + QStringLiteral("\r\n")).toUtf8();
    if (f.write(bytes) != bytes.size())
        throw Error(75, QStringLiteral("WriteErrLog"), QStringLiteral("无法写入 %1: %2").arg(path, f.errorString()));
}

void WriteErrLog(const QString& functionName, bool write, const std::exception& error)
{
    if (!write) return;
    // Errors raised before the module has started are logged too, into the working directory. A
    // folder that cannot be created shows up when the file is opened.
    const QString folder = HasCurrentSession() ? CurrentSession().dataDir : QString();
    if (!folder.isEmpty()) QDir().mkpath(folder);
    WriteErrLogTo(folder, functionName, error);
}

}  // namespace arap
