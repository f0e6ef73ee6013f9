#pragma once
// The machine-wide settings, read from a read-only system settings file in
// place of the registry's local-machine keys: an INI file whose sections
// are the key paths ("[SOFTWARE\Orvelle\Kelm\V3.200\Appearance]") and whose
// entries are the values ("Style=2"), UTF-8, ';' or '#' starting a comment
// line. The module never writes it.
#include <QString>

namespace arap {

struct Globals;

// The file: the session's systemSettingsFile, else ARAP_SYSTEM_SETTINGS,
// else /etc/arap/system.ini.
QString SystemSettingsPath();

// The text value under the key; empty when the file, the key or the value
// is missing. At most 128 characters, cut at the first NUL.
QString RegReadMachine(const QString& keyPath, const QString& valueName);

// The key of the desktop appearance.
inline const QString kAppearanceKey = QStringLiteral("SOFTWARE\\Orvelle\\Kelm\\V3.200\\Appearance");

// Fills gAppearance, gBigButton and gAppearanceStyle of the session from
// the appearance key; a value missing or not numeric where a number is
// wanted takes its default.
void ReadAppearance(Globals& g);
void ReadAppearance();

}  // namespace arap
