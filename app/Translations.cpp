#include "app/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace DravikApp {

QTranslator* InstallQtTranslations(const QLocale& locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
  const auto install = [&translator] {
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
  };
  // The languages in the user's order of preference, each followed by its
  // shorter forms ("de-DE", "de-Latn-DE", "de"); "C" names none.
  for (QString language : locale.uiLanguages()) {
    if (language == QLatin1String("C")) continue;
    if (QLocale(language).language() == QLocale::English) return nullptr;
    language.replace(QLatin1Char('-'), QLatin1Char('_'));
    if (translator->load(QLatin1String("qtbase_") + language, folder)) return install();
  }
  if (!translator->load(QStringLiteral("qtbase_ru"), folder))
    return nullptr;  // Qt's English stands
  // Russian from here on also for the dialogs' dates and file types, which
  // follow the default locale.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  return install();
}

}  // namespace DravikApp
