/*
 * Makes a private folder, opens a database file in it and takes both away again, the connection
 * first, then the file, then the folder.
 */
#include "shell/TempLocalDb.h"

#include "platform/db/Db.h"
#include "platform/db/Error.h"

#include <QDir>
#include <QFile>

namespace arap {

std::shared_ptr<TempLocalDb> TempLocalDb::create(const QString& sysId, const QString& parentDir)
{
    // make_shared cannot reach the private constructor, hence the plain new.
    std::shared_ptr<TempLocalDb> t(new TempLocalDb);
    const QString parent = parentDir.isEmpty() ? QDir::tempPath() : parentDir;
    // QTemporaryDir creates the folder readable by its owner only.
    t->m_dir = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("arap-") + sysId + QStringLiteral("-XXXXXX")));
    if (!t->m_dir->isValid())
        throw Error(50001, QStringLiteral("TempLocalDb"),
                    QStringLiteral("无法创建临时目录：") + t->m_dir->errorString());
    t->m_path = t->m_dir->filePath(sysId + QStringLiteral("Brontal.db"));
    t->m_db = std::shared_ptr<Db>(Db::open(t->m_path));
    return t;
}

TempLocalDb::~TempLocalDb() { remove(); }

QString TempLocalDb::folder() const { return m_dir ? m_dir->path() : QString(); }

bool TempLocalDb::remove()
{
    m_db.reset();
    // An earlier call has reset m_dir, so the destructor may follow an explicit remove.
    if (!m_dir) return true;
    bool ok = true;
    if (QFile::exists(m_path)) ok = QFile::remove(m_path);
    // The folder's removal stands left of &&, so it is tried even when deleting the file failed.
    ok = m_dir->remove() && ok;
    m_dir.reset();
    return ok;
}

}  // namespace arap
