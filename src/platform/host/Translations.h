#pragma once
// Qt's own texts (standard buttons, file and print dialogs) in Chinese, as
// every other text of the module.
class QCoreApplication;

namespace arap {

// Loads Qt's Chinese translations from Qt's translations folder and
// installs them; false when they are not installed.
bool InstallChineseTranslations(QCoreApplication& app);

}  // namespace arap
