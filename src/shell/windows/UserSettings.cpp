/*
 * Works out the path of the user's INI file and opens it through QSettings, creating it as a
 * private file beforehand.
 */
#include "shell/windows/UserSettings.h"

#include "platform/db/PrivateFiles.h"
#include "shell/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace arap {

QString UserSettingsPath(const QString& application)
{
    QString dir;
    QString app = application;
    if (hasGlobals()) {
        dir = globals().settingsDir;
        if (app.isEmpty()) app = globals().appTitle;
    }
    // Reached without a session title as well, so the file name is never just the extension.
    if (app.isEmpty()) app = appTitleFor(QStringLiteral("AR"));
    if (dir.isEmpty())
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("arap"));
    return QDir(dir).filePath(app + QStringLiteral(".ini"));
}

std::unique_ptr<QSettings> OpenUserSettings(const QString& application)
{
    // The file is the user's alone; rewriting it keeps its mode.
    const QString path = UserSettingsPath(application);
    // This has to come before QSettings, which would create a missing file with default
    // permissions. The settings object is returned even if either step fails.
    if (MakePrivateDir(QFileInfo(path).absolutePath())) CreatePrivateFile(path);
    return std::make_unique<QSettings>(path, QSettings::IniFormat);
}

}  // namespace arap
