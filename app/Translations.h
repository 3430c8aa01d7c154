// Qt's own texts (the file dialog, the message box buttons, the context menus
// of the edit fields) in the language of the window.
#pragma once

#include <QLocale>

class QTranslator;

namespace DravikApp {

/// Loads Qt's Russian catalogue, the language of the window, whatever the
/// user's locale, and installs it in the application; before the first
/// window, so that every standard dialog is built translated. Where the
/// locale is not Russian, Russian becomes the default locale too (the
/// dialogs write dates and file types in it; the program's numbers keep
/// their own separator). Returns the translator (a child of the
/// application), or nullptr when the catalogue is missing and Qt's English
/// texts stand.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace DravikApp
