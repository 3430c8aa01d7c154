// Qt's own texts (the file dialog, the message box buttons, the context menus
// of the edit fields) in the language of the window.
#pragma once

#include <QLocale>

class QTranslator;

namespace DravikApp {

/// Loads Qt's catalogue for the first of `locale`'s interface languages that
/// Qt has one for and installs it in the application; before the first
/// window, so that every standard dialog is built translated. English needs
/// none: Qt's texts are written in it. A locale that asks for no language
/// (C, POSIX), or only for languages without a catalogue, gets Russian, the
/// language of the window, and then Russian as the default locale too (the
/// dialogs write dates and file types in it; the program's numbers keep
/// their own separator). Returns the translator (a child of the
/// application), or nullptr when Qt's English texts stand.
QTranslator* InstallQtTranslations(const QLocale& locale = QLocale::system());

}  // namespace DravikApp
