/*
 * Creates folders from the outermost missing parent inwards, and empty files only under an
 * existing folder, then sets owner-only permissions on them.
 */
#include "platform/db/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace arap {

namespace {

constexpr QFile::Permissions kPrivateDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

}  // namespace

bool MakePrivateDir(const QString& path)
{
    if (path.isEmpty()) return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The folders that do not exist yet, outermost first.
    QStringList missing;
    // For /a/b/c where only /a exists this collects /a/b, then /a/b/c.
    for (QString p = absolute; !QFileInfo(p).exists(); p = QFileInfo(p).absolutePath()) {
        missing.prepend(p);
        // A root is its own parent; without this stop a missing root, such as an absent drive,
        // would loop forever.
        if (QFileInfo(p).absolutePath() == p) break;
    }
    for (const QString& p : missing) {
        // A failed mkdir is accepted when the folder is there anyway, as when another process made
        // it first.
        if (!QDir().mkdir(p) && !QFileInfo(p).isDir()) return false;
        QFile::setPermissions(p, kPrivateDir);
    }
    return QFileInfo(absolute).isDir();
}

bool CreatePrivateFile(const QString& path)
{
    if (path.isEmpty()) return false;
    if (QFileInfo::exists(path)) return true;
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) return false;
    // NewOnly refuses a file that appeared since the check above, which then counts as existing.
    QFile f(path);
    // Created at most 0600 (the umask can only take bits away), then set.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, kPrivateFile)) return QFileInfo::exists(path);
    f.close();
    return f.setPermissions(kPrivateFile);
}

}  // namespace arap
