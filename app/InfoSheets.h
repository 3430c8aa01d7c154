// The tabs without a demonstration of their own: two empty ones, kept for
// what is to come, the guide for a lesson, and two with the logo over a
// text, the version and the acknowledgements.
#pragma once

#include <QString>
#include <QWidget>

#include "app/Controls.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace DravikApp {

/// A tab with nothing on it but its panel. Like every sheet it adds itself to
/// the page control, which then owns it.
class TEmptySheet : public QWidget {
  Q_OBJECT
 public:
  TEmptySheet(TPageControl* pages, const char* sheetName, const QString& caption,
              const char* panelName);
};

/// Where the guide for a lesson (experiments.md, with its pictures beside
/// it) is: in the source tree's docs/ when the program runs from its build
/// folder, else where the package installs it, found from the program's own
/// folder (../share/doc/dravik from bin/). Never the current folder.
QString GuideFile();

/// The help tab: the guide for a lesson with its pictures, in the window's
/// font, with a find field (Ctrl+F; Enter or F3 for the next place,
/// Shift+Enter or Shift+F3 for the one before). Links within the guide go
/// to their section; a missing guide is said in the tab.
class TGuideSheet : public QWidget {
  Q_OBJECT
 public:
  /// The sheet on a new tab of pages, showing the guide in guideFile.
  TGuideSheet(TPageControl* pages, const QString& guideFile);

  /// Shows the guide in file, or says that it is missing; true when shown.
  bool ShowGuideFile(const QString& file);
  /// Scrolls to the section whose heading has the anchor a link to it uses
  /// ("time-step-policies-and-the-limiter", with or without '#'); false
  /// when no heading has it.
  bool ShowSection(const QString& anchor);
  /// The next (or, backward, the previous) place of the find field's text,
  /// from the current one round to the start; false when there is none.
  bool FindNext(bool backward = false);
  /// Puts the keyboard in the find field with its text marked.
  void FocusFind();

  QTextBrowser* Browser() const { return browser_; }

 private:
  /// Pictures wider than the page are shown at the page's width.
  void FitPictures();

  QTextBrowser* browser_ = nullptr;
  QLineEdit* find_ = nullptr;
  QLabel* findState_ = nullptr;
};

/// A tab with the logo over a read-only text in a fixed-pitch font.
class TTextSheet : public QWidget {
  Q_OBJECT
 protected:
  /// The sheet on a new tab of pages, with its panel and nothing more.
  TTextSheet(TPageControl* pages, const char* sheetName, const QString& caption,
             const char* panelName);
  /// Puts the logo and, below it, the text on the panel.
  void AddLogoAndText(const char* logoName, const char* memoName, const QString& text);

 private:
  TPanel* panel_ = nullptr;
};

/// The version tab: the program's version, its build date and Qt's version.
class TVersionSheet : public TTextSheet {
  Q_OBJECT
 public:
  explicit TVersionSheet(TPageControl* pages);
};

/// The tab about the program, with the acknowledgements.
class TAboutSheet : public TTextSheet {
  Q_OBJECT
 public:
  explicit TAboutSheet(TPageControl* pages);
};

}  // namespace DravikApp
