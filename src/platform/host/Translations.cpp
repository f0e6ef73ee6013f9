#include "platform/host/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslations, "arap.host")

namespace arap {

bool InstallChineseTranslations(QCoreApplication& app)
{
    // Owned by the application: it lives as long as the texts are needed.
    auto* qtBase = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!qtBase->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCWarning(lcTranslations) << "Qt's Chinese translations are missing in" << folder;
        delete qtBase;
        return false;
    }
    return QCoreApplication::installTranslator(qtBase);
}

}  // namespace arap
