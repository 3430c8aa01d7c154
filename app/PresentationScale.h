// The presentation scale: the whole program drawn 1, 1.25, 1.5 or 2 times as
// large through Qt's scale factor, for a projector or a small laptop screen.
// Chosen on the command line (--scale) or in the window, kept in the user's
// settings, and taken over at start-up, before the application object exists.
#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string_view>

class QWidget;

namespace DravikApp {

class TPageControl;

/// The scales offered, smallest first; 1 draws every pixel as designed.
inline constexpr std::array<double, 4> PresentationScales = {1.0, 1.25, 1.5, 2.0};

/// The scale a text names: "1", "1.25", "1,5", "2.0", "150%"; nothing for
/// any other text or scale.
std::optional<double> ParseScale(std::string_view text);

/// A scale as the window names it: "1×", "1,25×", "1,5×", "2×".
QString ScaleCaption(double scale);

/// The kept scale, from the user's settings of the program
/// (~/.config/dravik/dravik.conf); 1 when none is kept or the kept text is
/// no scale. Usable before the application object exists.
double StoredScale();
void StoreScale(double scale);

/// What the command line asks of the start-up.
struct TStartOptions {
  std::optional<double> Scale;  ///< --scale, when given
  bool Help = false;            ///< --help
  QString Error;                ///< why the command line is refused; empty when not
};

/// Reads --scale X, --scale=X and --help; every other argument is left to
/// Qt's own options.
TStartOptions ParseStartOptions(int argc, const char* const* argv);

/// The text of --help, and that of a refused scale.
QString StartUsage();
QString BadScaleMessage(std::string_view text);

/// Sets Qt's scale factor for the application about to be created (only
/// for a scale other than 1, which leaves the environment alone).
void ApplyScaleBeforeApplication(double scale);
/// The scale this start applied; 1 when none was.
double AppliedScale();

/// The scale choice in the top right corner of the page control, beside the
/// tabs: a button that shows the scale of this start and offers the others,
/// each kept for the next start.
QWidget* AddScaleButton(TPageControl* pages, double current);

}  // namespace DravikApp
