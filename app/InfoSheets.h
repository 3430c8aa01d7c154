// The tabs without a demonstration of their own: three empty ones, kept for
// what is to come, and two with the logo over a text, the version and the
// acknowledgements.
#pragma once

#include <QString>
#include <QWidget>

#include "app/Controls.h"

namespace DravikApp {

/// A tab with nothing on it but its panel. Like every sheet it adds itself to
/// the page control, which then owns it.
class TEmptySheet : public QWidget {
  Q_OBJECT
 public:
  TEmptySheet(TPageControl* pages, const char* sheetName, const QString& caption,
              const char* panelName);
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
