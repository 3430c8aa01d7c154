// The parameter panels of the demonstration tab, one row per control: its
// caption, the value it holds when the window opens, the value its group's
// "По умолчанию" button sets, and the run recorder's option for it.
//
// The window builds its three group boxes and its default buttons from this
// table, the recorder its options, their defaults and --help, and the tests
// the panels they serve to the run's intake. Places on the screen stay with
// the window; what Start makes of each value stays with the intake.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/Controls.h"

namespace DravikBase {

/// How a control holds its value, and how Start takes it in.
enum class TParameterKind {
  Real,    ///< an edit field, converted by TextToReal
  Int,     ///< an edit field, converted by TextToInt
  Choice,  ///< a radio group: the index of its selected item
  Color,   ///< a colour box: the index of its selected palette entry
  Check,   ///< a check box: ticked or cleared
};

/// The three group boxes of the parameter panel, each with its own default
/// button, named as the window names them.
enum class TGroupBox { ViewStartGroupBox, ViewConstGroupBox, ViewSystemGroupBox };

/// The object name of a group box in the window.
constexpr std::string_view GroupBoxName(TGroupBox box) {
  switch (box) {
    case TGroupBox::ViewStartGroupBox:
      return "ViewStartGroupBox";
    case TGroupBox::ViewConstGroupBox:
      return "ViewConstGroupBox";
    case TGroupBox::ViewSystemGroupBox:
      return "ViewSystemGroupBox";
  }
  return {};
}

/// The caption of a group box, framing blanks included.
constexpr std::string_view GroupBoxCaption(TGroupBox box) {
  switch (box) {
    case TGroupBox::ViewStartGroupBox:
      return " Начальные параметры ";
    case TGroupBox::ViewConstGroupBox:
      return " Параметры модели ";
    case TGroupBox::ViewSystemGroupBox:
      return " Параметры программы ";
  }
  return {};
}

/// A value of one control; only the member of the control's kind counts.
struct TPanelValue {
  /// An edit field's text. A real is written with a decimal comma here;
  /// ValueText puts the user's separator in its place.
  std::string_view Text{};
  int Index = 0;         ///< the selected item of a radio group or colour box
  bool Checked = false;  ///< a check box
};

/// The run recorder's option for a control; a control without one has an
/// empty Name.
struct TRecorderOption {
  std::string_view Name{};  ///< without the leading "--"
  /// What --help calls the control when it has no caption of its own.
  std::string_view Caption{};
  /// A radio group's items as the option's words, in index order.
  std::array<std::string_view, 3> Words{};
};

/// One control of the parameter panels.
struct TParameter {
  TControl Control{};
  TParameterKind Kind{};
  TGroupBox Box{};  ///< the group box it lies in
  /// The caption of its label, of the radio group or of the check box; empty
  /// for the one edit field without a label.
  std::string_view Caption{};
  /// A radio group's item captions, in index order.
  std::array<std::string_view, 3> Items{};
  TPanelValue Opening{};  ///< when the window opens
  /// What a default button sets (DefaultButtonOrder says which button);
  /// none for a control that no default button touches.
  std::optional<TPanelValue> Default{};
  TRecorderOption Option{};

  /// The number of a radio group's items (0 for every other kind).
  constexpr int ItemCount() const {
    std::size_t count = 0;
    while (count < Items.size() && !Items[count].empty()) ++count;
    return static_cast<int>(count);
  }
};

// clang-format off
/// Every control of the three group boxes, box by box, each box's controls
/// from top to bottom: the order of the recorder's options and of --help.
inline constexpr TParameter ParameterTable[] = {
    // ViewStartGroupBox
    {.Control = TControl::ViewStartFullEkEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = "Начальная Ек",
     .Opening = {.Text = "2e-1"}, .Default = TPanelValue{.Text = "1e-2"},
     .Option = {.Name = "start-ek"}},
    {.Control = TControl::ViewStartDeltaEkEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = "Изменение Ек",
     .Opening = {.Text = "0"}, .Default = TPanelValue{.Text = "0"},
     .Option = {.Name = "delta-ek"}},
    {.Control = TControl::ViewStartMaxElEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = "Подведенная Ек",
     .Opening = {.Text = "0"}, .Default = TPanelValue{.Text = "0"},
     .Option = {.Name = "max-el"}},
    {.Control = TControl::ViewStartDeltaTimeEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = "Шаг по времени",
     .Opening = {.Text = "1e-13"}, .Default = TPanelValue{.Text = "1e-13"},
     .Option = {.Name = "time-step"}},
    {.Control = TControl::ViewStartStepKindGroup, .Kind = TParameterKind::Choice,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = " Шаг по времени ",
     .Items = {"Базовый", "Адаптивный", "Эвристический с параметром"},
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 1},
     .Option = {.Name = "step-policy", .Words = {"base", "adaptive", "heuristic"}}},
    // Over the radio group beside its third item, whose parameter it is.
    {.Control = TControl::ViewStartStepKindEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewStartGroupBox,
     .Opening = {.Text = "1"}, .Default = TPanelValue{.Text = "1"},
     .Option = {.Name = "step-param", .Caption = "параметр эвристического шага"}},
    {.Control = TControl::ViewStartDeltaTimeCheckBox, .Kind = TParameterKind::Check,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = "Ограничить максимальный шаг базовым шагом",
     .Opening = {.Checked = false}, .Default = TPanelValue{.Checked = false},
     .Option = {.Name = "limit-step"}},
    {.Control = TControl::ViewStartFormKindGroup, .Kind = TParameterKind::Choice,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = " Форма расположения ",
     .Items = {"Прямоугольник", "Буква П"},
     .Opening = {.Index = 1}, .Default = TPanelValue{.Index = 1},
     .Option = {.Name = "shape", .Words = {"rectangle", "letter-p"}}},
    {.Control = TControl::ViewStartMethodKindGroup, .Kind = TParameterKind::Choice,
     .Box = TGroupBox::ViewStartGroupBox, .Caption = " Алгоритм решения уравнений ",
     .Items = {"Верле (2 порядок)", "Рунге-Кутты (2 порядок)", "Эйлера (1 порядок)"},
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 0},
     .Option = {.Name = "scheme", .Words = {"verlet", "runge-kutta", "euler"}}},
    // The movable lid in place of the top wall, off as the window opens; no
    // default button touches it. Its mass and its load per unit of length
    // (pressure in two dimensions) are read only when it is ticked. The
    // load boils the opening block near 20 K, below the critical point.
    {.Control = TControl::ViewStartLidCheckBox, .Kind = TParameterKind::Check,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Подвижная крышка",
     .Opening = {.Checked = false}, .Option = {.Name = "lid"}},
    {.Control = TControl::ViewStartLidMassEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Масса крышки",
     .Opening = {.Text = "1e-20"}, .Option = {.Name = "lid-mass"}},
    {.Control = TControl::ViewStartLidPressureEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Давление на крышку",
     .Opening = {.Text = "5e-2"}, .Option = {.Name = "lid-pressure"}},

    // ViewConstGroupBox
    {.Control = TControl::ViewConstLEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Линейный размер сосуда",
     .Opening = {.Text = "3e-6"}, .Default = TPanelValue{.Text = "3e-6"},
     .Option = {.Name = "size"}},
    {.Control = TControl::ViewConstR0Edit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Равновесное расстояние",
     .Opening = {.Text = "4e-8"}, .Default = TPanelValue{.Text = "4e-8"},
     .Option = {.Name = "r0"}},
    {.Control = TControl::ViewConstCEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Коэффициент равновесности",
     .Opening = {.Text = "1,125"}, .Default = TPanelValue{.Text = "1,3"},
     .Option = {.Name = "lattice"}},
    {.Control = TControl::ViewConstQEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Шаг подсчета поверхности",
     .Opening = {.Text = "1e-7"}, .Default = TPanelValue{.Text = "1e-7"},
     .Option = {.Name = "grid-step"}},
    {.Control = TControl::ViewConstMEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Масса одной молекулы",
     .Opening = {.Text = "2,1587e-22"}, .Default = TPanelValue{.Text = "2,1587e-22"},
     .Option = {.Name = "mass"}},
    {.Control = TControl::ViewConstU0Edit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Потенциал взаимодействия",
     .Opening = {.Text = "2,7613e-14"}, .Default = TPanelValue{.Text = "2,7613e-14"},
     .Option = {.Name = "u0"}},
    {.Control = TControl::ViewConstKEdit, .Kind = TParameterKind::Real,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Постоянная Больцмана",
     .Opening = {.Text = "1,3806e-16"}, .Default = TPanelValue{.Text = "1,3806e-16"},
     .Option = {.Name = "boltzmann"}},
    {.Control = TControl::ViewConstNEdit, .Kind = TParameterKind::Int,
     .Box = TGroupBox::ViewConstGroupBox, .Caption = "Количество молекул",
     .Opening = {.Text = "1000"}, .Default = TPanelValue{.Text = "1000"},
     .Option = {.Name = "molecules"}},

    // ViewSystemGroupBox: a recording reads these at Start but draws no
    // frames, so they have no options.
    {.Control = TControl::ViewSystemRdEdit, .Kind = TParameterKind::Int,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Радиус молекулы",
     .Opening = {.Text = "2"}, .Default = TPanelValue{.Text = "2"}},
    {.Control = TControl::ViewSystemBackColorEdit, .Kind = TParameterKind::Color,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Цвет фона",
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 0}},
    {.Control = TControl::ViewSystemPhase1ColorEdit, .Kind = TParameterKind::Color,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Цвет молекул жидкости",
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 0}},
    {.Control = TControl::ViewSystemPhase2ColorEdit, .Kind = TParameterKind::Color,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Цвет молекул газа",
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 0}},
    {.Control = TControl::ViewSystemSquareColorEdit, .Kind = TParameterKind::Color,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Цвет занимаемой площади",
     .Opening = {.Index = 0}, .Default = TPanelValue{.Index = 0}},
    // Lies in the display group, yet the start group's button sets it.
    {.Control = TControl::ViewStartSquareCheckBox, .Kind = TParameterKind::Check,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Отображать занимаемую площадь",
     .Opening = {.Checked = true}, .Default = TPanelValue{.Checked = true}},
    // No default button touches it.
    {.Control = TControl::ViewStartCenterCheckBox, .Kind = TParameterKind::Check,
     .Box = TGroupBox::ViewSystemGroupBox, .Caption = "Отображать центр масс",
     .Opening = {.Checked = true}},
};

/// The controls each group box's default button sets, in the order it sets
/// them; the values are the rows' Default.
inline constexpr TControl StartDefaultOrder[] = {
    TControl::ViewStartFullEkEdit,        TControl::ViewStartDeltaEkEdit,
    TControl::ViewStartMaxElEdit,         TControl::ViewStartDeltaTimeEdit,
    TControl::ViewStartFormKindGroup,     TControl::ViewStartStepKindGroup,
    TControl::ViewStartMethodKindGroup,   TControl::ViewStartDeltaTimeCheckBox,
    TControl::ViewStartSquareCheckBox,    TControl::ViewStartStepKindEdit,
};
inline constexpr TControl ConstDefaultOrder[] = {
    TControl::ViewConstLEdit, TControl::ViewConstR0Edit, TControl::ViewConstCEdit,
    TControl::ViewConstQEdit, TControl::ViewConstMEdit,  TControl::ViewConstU0Edit,
    TControl::ViewConstKEdit, TControl::ViewConstNEdit,
};
inline constexpr TControl SystemDefaultOrder[] = {
    TControl::ViewSystemRdEdit,          TControl::ViewSystemBackColorEdit,
    TControl::ViewSystemPhase1ColorEdit, TControl::ViewSystemPhase2ColorEdit,
    TControl::ViewSystemSquareColorEdit,
};
// clang-format on

constexpr std::span<const TControl> DefaultButtonOrder(TGroupBox box) {
  switch (box) {
    case TGroupBox::ViewStartGroupBox:
      return StartDefaultOrder;
    case TGroupBox::ViewConstGroupBox:
      return ConstDefaultOrder;
    case TGroupBox::ViewSystemGroupBox:
      return SystemDefaultOrder;
  }
  return {};
}

/// The row of a control; throws std::out_of_range for a control that is not
/// on the parameter panels.
constexpr const TParameter& Parameter(TControl control) {
  for (const TParameter& row : ParameterTable)
    if (row.Control == control) return row;
  throw std::out_of_range("not a control of the parameter panels");
}

/// The values of every control of the panels, by kind of control, and the
/// one reader of them that every stand-in for the panels (the recorder's
/// window, the reference defaults, the tests' fakes) serves the intake with.
struct TPanelValues {
  std::map<TControl, std::string> Edits;  ///< edit fields' texts
  std::map<TControl, int> Items;          ///< radio groups' and colour boxes' indices
  std::map<TControl, bool> Checks;        ///< check boxes

  /// An edit field's text; throws std::out_of_range for one the values lack.
  const std::string& EditText(TControl edit) const { return Edits.at(edit); }
  /// A radio group's or colour box's index; throws as EditText.
  int ItemIndex(TControl group) const { return Items.at(group); }
  /// A check box's state; throws as EditText.
  bool Checked(TControl checkBox) const { return Checks.at(checkBox); }
};

/// The text an edit field shows for a value of its row: the table's text,
/// with `separator` in place of the decimal comma of a real. Every text the
/// panels or the recorder's defaults take from the table is made here, so
/// that the opening values convert in the user's locale whatever its
/// separator.
std::string ValueText(const TParameter& row, const TPanelValue& value, char separator);

/// The panels as the window opens, reals written with `separator`.
TPanelValues OpeningValues(char separator);

}  // namespace DravikBase
