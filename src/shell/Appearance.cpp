/*
 * Loads the desktop's look from an INI file addressed with registry-style key paths.
 * ReadAppearance fetches each entry through RegReadMachine and fills the globals, and an absent or
 * unreadable entry falls back to a default.
 */
#include "shell/Appearance.h"

#include "shell/Globals.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace arap {

// The path in the globals wins, then the environment variable, then the fixed path.
QString SystemSettingsPath()
{
    if (hasGlobals() && !globals().systemSettingsFile.isEmpty()) return globals().systemSettingsFile;
    const QString env = qEnvironmentVariable("ARAP_SYSTEM_SETTINGS");
    return env.isEmpty() ? QStringLiteral("/etc/arap/system.ini") : env;
}

QString RegReadMachine(const QString& keyPath, const QString& valueName)
{
    const QString path = SystemSettingsPath();
    if (!QFileInfo(path).isReadable()) return QString();
    QSettings s(path, QSettings::IniFormat);
    QString group = keyPath;
    // QSettings separates groups with slashes, so the backslashes of the key path are converted.
    group.replace(QLatin1Char('\\'), QLatin1Char('/'));
    s.beginGroup(group);
    const QVariant v = s.value(valueName);
    // An entry holding commas reads as a list; the value is the whole text.
    QString text = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    // Text ends at the first NUL character and is then limited to 128 characters.
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) text.truncate(nul);
    return text.left(128);
}

namespace {

bool numberOf(const QString& text, qint64* out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    // The output is left untouched on failure, so callers must test the result before using it.
    if (ok) *out = v;
    return ok;
}

}  // namespace

void ReadAppearance(Globals& g)
{
    const auto read = [](const char* name) { return RegReadMachine(kAppearanceKey, QLatin1String(name)); };
    DesktopAppearance a;
    a.UserDefine = read("Other User Define").toUpper() == QLatin1String("TRUE");
    a.PicturePath = read("Other Picture Path");
    qint64 n = 0;
    if (numberOf(read("Other Picture Backcolor"), &n)) a.PictureBackColor = quint32(n);
    if (const QString t = read("Other Text Content"); !t.isEmpty()) a.TextContent = t;
    if (const QString t = read("Other Text FontName"); !t.isEmpty()) a.TextFontName = t;
    if (numberOf(read("Other Text FontColor"), &n)) a.TextFontColor = quint32(n);
    if (numberOf(read("Other Text FontSize"), &n)) a.TextFontSize = int(n);
    g.gAppearance = a;
    // Only "P", in either case, turns big buttons off; a missing entry leaves them on.
    g.gBigButton = read("Toolbar Style").toUpper() != QLatin1String("P");
    g.gAppearanceStyle = numberOf(read("Style"), &n) ? int(n) : 1;
}

void ReadAppearance() { ReadAppearance(globals()); }

}  // namespace arap
