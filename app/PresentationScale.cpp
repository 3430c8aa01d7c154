/*
 * Maps a scale given as text to one entry of a fixed table, keeps the user's choice in the
 * settings file and passes the chosen factor to Qt through the environment. Command-line text and
 * stored text both go through the same parser, so either source yields an exact table value that
 * can be compared with ==. The factor must be applied before the application object is created,
 * because Qt reads the variable while starting up. The window's button only writes the setting, so
 * a choice made there leaves the running program's size unchanged.
 */
#include "app/PresentationScale.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>
#include <QToolButton>
#include <cmath>
#include <string>

#include "app/Controls.h"

namespace DravikApp {

namespace {

constexpr const char* kScaleKey = "presentation/scale";

double gAppliedScale = 1.0;

QSettings OpenSettings() {
  // ~/.config/dravik/dravik.conf on Linux.
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, "dravik", "dravik");
}

}  // namespace

std::optional<double> ParseScale(std::string_view text) {
  std::string number(text);
  bool percent = false;
  if (!number.empty() && number.back() == '%') {
    percent = true;
    number.pop_back();
  }
  // The length cap, counted without the percent sign, keeps the number far inside the range of a
  // double, so the conversion below cannot overflow.
  if (number.empty() || number.size() > 8) return std::nullopt;
  // Digits with at most one separator, the point or the comma.
  int separators = 0;
  for (char& c : number) {
    if (c == ',') c = '.';
    if (c == '.') {
      ++separators;
    } else if (c < '0' || c > '9') {
      return std::nullopt;
    }
  }
  if (separators > 1 || number.front() == '.' || number.back() == '.') return std::nullopt;
  double value = std::stod(number);
  if (percent) value /= 100;
  // Returns the table's own entry rather than the computed value: "150%" becomes 150 / 100 and
  // yields exactly 1.5, while "3" matches nothing and is refused.
  for (const double scale : PresentationScales)
    if (std::fabs(value - scale) < 1e-9) return scale;
  return std::nullopt;
}

QString ScaleCaption(double scale) {
  return QString::number(scale, 'g', 3).replace('.', ',') + "×";
}

double StoredScale() {
  const QString text = OpenSettings().value(kScaleKey).toString();
  // A missing key reads as empty text, which the parser refuses, so it falls back to 1 just as a
  // damaged value does.
  return ParseScale(text.toStdString()).value_or(1.0);
}

void StoreScale(double scale) {
  QSettings settings = OpenSettings();
  settings.setValue(kScaleKey, QString::number(scale, 'g', 3));
  settings.sync();
}

// A later --scale overrides an earlier one, but the first bad scale ends the reading at once with
// Error set.
TStartOptions ParseStartOptions(int argc, const char* const* argv) {
  TStartOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    std::optional<std::string_view> value;
    if (argument == "--help" || argument == "-h") {
      options.Help = true;
      continue;
    }
    if (argument == "--scale") {
      if (i + 1 >= argc) {
        options.Error = "dravik: после --scale нужен масштаб: 1, 1.25, 1.5 или 2";
        return options;
      }
      // Consumes the next argument whatever it looks like, so "--scale --help" is refused as a bad
      // scale instead of showing the help.
      value = argv[++i];
    } else if (argument.substr(0, 8) == "--scale=") {
      value = argument.substr(8);
    }
    // "--scale=" with nothing after it does hold a value, an empty one, and so goes on to be
    // refused.
    if (!value) continue;  // Qt's own options (-platform, -display, ...)
    options.Scale = ParseScale(*value);
    if (!options.Scale) {
      options.Error = BadScaleMessage(*value);
      return options;
    }
  }
  return options;
}

QString BadScaleMessage(std::string_view text) {
  return "dravik: масштаб «" + QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) +
         "» не предусмотрен: допустимы 1, 1.25, 1.5 и 2";
}

QString StartUsage() {
  return "Использование: dravik [--scale МАСШТАБ]\n"
         "\n"
         "Показывает жидкость и газ методом двумерной молекулярной динамики.\n"
         "\n"
         "  --scale МАСШТАБ   всё окно и графики в 1, 1.25, 1.5 или 2 раза крупнее\n"
         "                    (для проектора или небольшого экрана); масштаб\n"
         "                    запоминается до следующего выбора, его можно\n"
         "                    сменить и в окне, кнопкой «Масштаб» справа от вкладок\n"
         "  -h, --help        эта справка\n";
}

void ApplyScaleBeforeApplication(double scale) {
  gAppliedScale = scale;
  if (scale == 1.0) return;
  qputenv("QT_SCALE_FACTOR", QByteArray::number(scale, 'g', 3));
}

double AppliedScale() { return gAppliedScale; }

QWidget* AddScaleButton(TPageControl* pages, double current) {
  // In the tab row's free right end, clear of the sheets and their panels.
  auto* button = new QToolButton(pages);
  button->setObjectName("ScaleButton");
  button->setText("Масштаб " + ScaleCaption(current));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setToolTip(
      "Крупнее для проектора или небольшого экрана; выбранный масштаб действует "
      "со следующего запуска программы (или: dravik --scale 1.5)");
  auto* menu = new QMenu(button);
  menu->setObjectName("ScaleMenu");
  auto* group = new QActionGroup(menu);
  // The check mark follows the stored scale and the caption the one passed in; the two may differ.
  const double kept = StoredScale();
  for (const double scale : PresentationScales) {
    QAction* action = menu->addAction(ScaleCaption(scale));
    action->setObjectName("ScaleAction" + QString::number(scale * 100));
    action->setCheckable(true);
    action->setChecked(scale == kept);
    group->addAction(action);
    // Connected to triggered, which setChecked() does not emit, so only a user's choice is stored.
    QObject::connect(action, &QAction::triggered, button, [button, scale, current] {
      StoreScale(scale);
      button->setText(scale == current ? "Масштаб " + ScaleCaption(current)
                                       : "Масштаб " + ScaleCaption(current) + " → " +
                                             ScaleCaption(scale) + " со следующего запуска");
      button->adjustSize();
      // The caption's width has just changed; moving the button again keeps its right edge on the
      // sheet's edge.
      button->move(TPageControl::SheetLeft + TPageControl::SheetWidth - button->width(), 2);
    });
  }
  button->setMenu(menu);
  button->adjustSize();
  // With the height fixed, the later adjustSize() in the handler can change only the width.
  button->setFixedHeight(24);
  button->move(TPageControl::SheetLeft + TPageControl::SheetWidth - button->width(), 2);
  return button;
}

}  // namespace DravikApp
