#pragma once
// The temporary local database of one session: an SQLite file in a private
// folder of its own, so two sessions on one machine never share a file.
// Grid printing keeps its work table there. Removed at log-off.
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace arap {

class Db;

class TempLocalDb {
public:
    // Creates the folder (under parentDir, default the system's temporary
    // folder) and an empty database named sysId + "Brontal.db" in it.
    // Throws Error when either cannot be made.
    static std::shared_ptr<TempLocalDb> create(const QString& sysId, const QString& parentDir = QString());
    ~TempLocalDb();
    TempLocalDb(const TempLocalDb&) = delete;
    TempLocalDb& operator=(const TempLocalDb&) = delete;

    const QString& path() const { return m_path; }
    QString folder() const;
    const std::shared_ptr<Db>& db() const { return m_db; }
    // Closes the database and deletes the file and its folder. Safe to call
    // again; returns false when something could not be deleted.
    bool remove();

private:
    TempLocalDb() = default;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<Db> m_db;
};

}  // namespace arap
