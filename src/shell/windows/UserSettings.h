#pragma once
// The per-user settings file, standing in for the registry's per-user
// application settings: one INI file per application title, with the
// registry's section and key names ("Settings/MainLeft", ...).
#include <QSettings>
#include <QString>
#include <memory>

namespace arap {

// The file of the application (default: the running module's title), in
// the session's settings folder or else the user's config folder.
QString UserSettingsPath(const QString& application = QString());
std::unique_ptr<QSettings> OpenUserSettings(const QString& application = QString());

}  // namespace arap
