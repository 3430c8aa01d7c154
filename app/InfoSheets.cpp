#include "app/InfoSheets.h"

#include <QPlainTextEdit>

#include "app/Glyphs.h"

#ifndef DRAVIK_VERSION
#define DRAVIK_VERSION "unknown"
#endif

namespace DravikApp {

namespace {

/// The compiler's build date ("Mmm dd yyyy") as dd.mm.yyyy.
QString BuildDate() {
  const QString date = QString::fromLatin1(__DATE__).simplified();
  const QStringList parts = date.split(' ');
  static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (parts.size() != 3) return date;
  return QString("%1.%2.%3")
      .arg(parts[1].toInt(), 2, 10, QChar('0'))
      .arg(months.indexOf(parts[0]) + 1, 2, 10, QChar('0'))
      .arg(parts[2]);
}

void AddLogo(QWidget* panel, const char* name) {
  auto* logo = new TImage(QImage::Format_ARGB32, panel);
  logo->setObjectName(name);
  const QPixmap picture = LogoPicture();
  logo->setGeometry(8, 8, picture.width(), picture.height());
  logo->SetPicture(picture);
}

}  // namespace

TEmptySheet::TEmptySheet(TPageControl* pages, const char* sheetName, const QString& caption,
                         const char* panelName) {
  setObjectName(sheetName);
  pages->AddSheet(this, caption);
  AddSheetPanel(this, panelName);
}

TTextSheet::TTextSheet(TPageControl* pages, const char* sheetName, const QString& caption,
                       const char* panelName) {
  setObjectName(sheetName);
  pages->AddSheet(this, caption);
  panel_ = AddSheetPanel(this, panelName);
}

void TTextSheet::AddLogoAndText(const char* logoName, const char* memoName, const QString& text) {
  AddLogo(panel_, logoName);
  auto* memo = new QPlainTextEdit(text, panel_);
  memo->setObjectName(memoName);
  memo->setGeometry(8, 176, 817, 526);
  memo->setReadOnly(true);
  QFont font("Liberation Mono");
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(12);
  memo->setFont(font);
}

TVersionSheet::TVersionSheet(TPageControl* pages)
    : TTextSheet(pages, "VersionSheet", " Версии ", "VersionStartPanel") {
  AddLogoAndText("VersionLogoImage", "VersionMemo",
                 QString("Dravik — демонстрация молекулярной динамики\n"
                         "\n"
                         "Версия %1\n"
                         "Дата сборки: %2\n"
                         "Qt %3\n")
                     .arg(DRAVIK_VERSION, BuildDate(), qVersion()));
}

TAboutSheet::TAboutSheet(TPageControl* pages)
    : TTextSheet(pages, "AboutSheet", " О программе ", "AboutStartPanel") {
  AddLogoAndText("AboutLogoImage", "AboutMemo",
                 "Dravik показывает на двумерной модели, как вещество из взаимодействующих\n"
                 "молекул ведёт себя как жидкость и как газ: молекулы притягиваются и\n"
                 "отталкиваются по закону 6-12, стенки сосуда отражают их и могут подводить\n"
                 "энергию, пока капля не испарится.\n"
                 "\n"
                 "Благодарности\n"
                 "\n"
                 "Преподавателям и студентам, которые проверяли модель на занятиях и\n"
                 "подсказывали, какие величины стоит показывать во время расчёта.\n"
                 "Авторам классических работ по молекулярной динамике, на которых\n"
                 "основаны схемы интегрирования Верле, Рунге-Кутты и Эйлера.\n"
                 "Разработчикам Qt и свободных шрифтов Liberation, на которых построено окно.\n");
}

}  // namespace DravikApp
