#include "shell/windows/UserSettings.h"

#include "shell/Globals.h"

#include <QDir>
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
    if (app.isEmpty()) app = appTitleFor(QStringLiteral("AR"));
    if (dir.isEmpty())
        dir = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("arap"));
    return QDir(dir).filePath(app + QStringLiteral(".ini"));
}

std::unique_ptr<QSettings> OpenUserSettings(const QString& application)
{
    return std::make_unique<QSettings>(UserSettingsPath(application), QSettings::IniFormat);
}

}  // namespace arap
