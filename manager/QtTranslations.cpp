/*
 * Loads Qt's base translation by a fixed name and installs it only once loading has succeeded.
 */
#include "manager/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool UseJapaneseQtTexts(QCoreApplication &app)
{
    // Owned by the application, since installing takes no ownership and the translator must
    // outlive this call.
    auto *translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_ja"), folder)) {
        qWarning("Qt's Japanese texts are not installed in %s; Qt's own texts stay English",
                 qUtf8Printable(folder));
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}
