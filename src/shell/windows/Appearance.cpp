/*
 * Reads single values from a text file of sections and entries and turns the appearance values
 * into session globals. Each value asked for opens the file and scans it from the top, so nothing
 * is cached and an edited file counts at the next reading. A missing value comes back as empty
 * text, which the conversion treats as "use the default".
 */
#include "shell/windows/Appearance.h"

#include "shell/Globals.h"

#include <QFile>
#include <QTextStream>

namespace arap {

QString SystemSettingsPath()
{
    if (hasGlobals() && !globals().systemSettingsFile.isEmpty()) return globals().systemSettingsFile;
    const QString env = qEnvironmentVariable("ARAP_SYSTEM_SETTINGS");
    return env.isEmpty() ? QStringLiteral("/etc/arap/system.ini") : env;
}

QString RegReadMachine(const QString& keyPath, const QString& valueName)
{
    // Read line by line, not through QSettings: a value is text as written
    // (QSettings would take one holding commas for a list).
    QFile file(SystemSettingsPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    // Slashes and case do not matter: "A/b" and "a\B" name the same key.
    const auto norm = [](QString s) { return s.replace(QLatin1Char('/'), QLatin1Char('\\')).trimmed().toLower(); };
    const QString wantedKey = norm(keyPath);
    const QString wantedName = valueName.trimmed().toLower();
    bool inKey = false;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Worked out anew at each section line, so a key split over two sections is searched
            // in both; the first matching entry wins.
            inKey = norm(line.mid(1, line.size() - 2)) == wantedKey;
            continue;
        }
        // Only the first '=' separates, so "a=b=c" gives the value "b=c".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inKey || eq < 0 || line.left(eq).trimmed().toLower() != wantedName) continue;
        QString text = line.mid(eq + 1).trimmed();
        // The size test keeps a lone quote from counting as both the opening and the closing one.
        if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
            text = text.mid(1, text.size() - 2);
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0) text.truncate(nul);
        return text.left(128);
    }
    return QString();
}

namespace {

// Leaves *out untouched on failure; empty text and "12.5" both fail.
bool numberOf(const QString& text, qint64* out)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (ok) *out = v;
    return ok;
}

}  // namespace

void ReadAppearance(Globals& g)
{
    const auto read = [](const char* name) { return RegReadMachine(kAppearanceKey, QLatin1String(name)); };
    // Starting from a fresh object means a missing value gets the type's default, not what an
    // earlier reading left in g.
    DesktopAppearance a;
    a.UserDefine = read("Other User Define").toUpper() == QLatin1String("TRUE");
    a.PicturePath = read("Other Picture Path");
    qint64 n = 0;
    // A negative entry wraps into the unsigned range: -1 becomes 4294967295.
    if (numberOf(read("Other Picture Backcolor"), &n)) a.PictureBackColor = quint32(n);
    if (const QString t = read("Other Text Content"); !t.isEmpty()) a.TextContent = t;
    if (const QString t = read("Other Text FontName"); !t.isEmpty()) a.TextFontName = t;
    if (numberOf(read("Other Text FontColor"), &n)) a.TextFontColor = quint32(n);
    if (numberOf(read("Other Text FontSize"), &n)) a.TextFontSize = int(n);
    g.gAppearance = a;
    // Anything but "P", a missing value included, means big buttons.
    g.gBigButton = read("Toolbar Style").toUpper() != QLatin1String("P");
    g.gAppearanceStyle = numberOf(read("Style"), &n) ? int(n) : 1;
}

void ReadAppearance() { ReadAppearance(globals()); }

}  // namespace arap
