#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace DravikApp {

QTranslator* InstallQtTranslations(const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  // Russian whatever the locale: a dialog of the window speaks the window's
  // language, not Qt's English or the user's other language beside it.
  if (!translator->load(QStringLiteral("qtbase_ru"), folder))
    return nullptr;  // Qt's English stands
  // Russian from here on also for the dialogs' dates and file types, which
  // follow the default locale; the program's numbers keep the separator of
  // the user's own locale.
  if (locale.language() != QLocale::Russian)
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QCoreApplication::installTranslator(translator.get());
  return translator.release();
}

}  // namespace DravikApp
