// Qt's own texts are Russian, the window's language, in every locale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTranslator>
#include <memory>

#include "app/Translations.h"

namespace {

using DravikApp::InstallQtTranslations;

/// Installs the translations for a locale and removes them again.
class TInstalled {
 public:
  explicit TInstalled(const QLocale& locale) : translator_(InstallQtTranslations(locale)) {}
  ~TInstalled() {
    if (translator_ != nullptr) QCoreApplication::removeTranslator(translator_.get());
    QLocale::setDefault(previous_);
  }
  /// The catalogue's file name, e.g. "qtbase_ru.qm"; empty when none.
  QString Catalogue() const {
    return translator_ != nullptr ? QFileInfo(translator_->filePath()).fileName() : QString();
  }

 private:
  QLocale previous_;  // the default locale before
  std::unique_ptr<QTranslator> translator_;
};

TEST(TranslationsTest, TheCatalogueIsRussianInEveryLocale) {
  // The default locale before is C, as the tests' own environment may not be.
  const QLocale original;
  QLocale::setDefault(QLocale::c());
  const struct {
    const char* locale;
    const char* catalogue;
    QLocale::Language defaultLanguage;  // of the default locale afterwards
  } rows[] = {
      {"C", "qtbase_ru.qm", QLocale::Russian},  // asks for no language
      {"ru_RU", "qtbase_ru.qm", QLocale::C},    // already Russian
      {"de_DE", "qtbase_ru.qm", QLocale::Russian}, {"en_US", "qtbase_ru.qm", QLocale::Russian},
      {"eo", "qtbase_ru.qm", QLocale::Russian},  // a language Qt has no catalogue for
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.locale);
    TInstalled installed{QLocale(QString::fromLatin1(row.locale))};
    EXPECT_EQ(installed.Catalogue(), QString::fromLatin1(row.catalogue));
    EXPECT_EQ(QLocale().language(), row.defaultLanguage);
  }
  QLocale::setDefault(original);
}

TEST(TranslationsTest, TheFileDialogSpeaksRussian) {
  TInstalled installed{QLocale::c()};
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  auto* lookIn = dialog.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text().toStdString(), "Перейти к:");  // "Look in:"
  const auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
  ASSERT_NE(buttons, nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "Отмена");
}

}  // namespace
