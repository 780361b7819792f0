#pragma once

class QCoreApplication;

// Makes Qt's own texts (the standard context menus, buttons and dialogs)
// Japanese, whatever the user's locale, since every other text of the program
// is: installs Qt's Japanese translation from the folder of Qt's translations
// into `app`. Returns false, with a warning on Qt's log, when that translation
// is not installed; Qt's texts then stay English.
bool UseJapaneseQtTexts(QCoreApplication &app);
