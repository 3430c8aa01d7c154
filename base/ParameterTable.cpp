#include "base/ParameterTable.h"

#include <algorithm>

namespace DravikBase {

namespace {

constexpr bool IsEdit(TParameterKind kind) {
  return kind == TParameterKind::Real || kind == TParameterKind::Int;
}

/// Rows of the table that name the control.
constexpr int RowsOf(TControl control) {
  int rows = 0;
  for (const TParameter& row : ParameterTable) rows += row.Control == control;
  return rows;
}

/// Places in the three default buttons' orders that name the control.
constexpr int DefaultPlacesOf(TControl control) {
  int places = 0;
  for (TGroupBox box : {TGroupBox::ViewStartGroupBox, TGroupBox::ViewConstGroupBox,
                        TGroupBox::ViewSystemGroupBox}) {
    for (TControl set : DefaultButtonOrder(box)) places += set == control;
  }
  return places;
}

/// A value that the control can hold: an edit's text, an item of the group.
constexpr bool Holds(const TParameter& row, const TPanelValue& value) {
  switch (row.Kind) {
    case TParameterKind::Real:
      // Written with the comma that ValueText replaces, never a point.
      return !value.Text.empty() && value.Text.find('.') == std::string_view::npos;
    case TParameterKind::Int:
      return !value.Text.empty() && value.Text.find_first_of(".,") == std::string_view::npos;
    case TParameterKind::Choice:
      return value.Index >= 0 && value.Index < row.ItemCount();
    case TParameterKind::Color:
      return value.Index >= 0;
    case TParameterKind::Check:
      return true;
  }
  return false;
}

/// The table agrees with itself: each control once; each default button
/// sets controls of the table, each at most once over all three buttons,
/// and every control with a default value is set by one; every value fits
/// its control; a radio group's option has a word for each item.
constexpr bool TableIsConsistent() {
  for (const TParameter& row : ParameterTable) {
    if (RowsOf(row.Control) != 1) return false;
    if (DefaultPlacesOf(row.Control) != (row.Default ? 1 : 0)) return false;
    if (!Holds(row, row.Opening) || (row.Default && !Holds(row, *row.Default))) return false;
    if ((row.Kind == TParameterKind::Choice) != (row.ItemCount() > 0)) return false;
    if (!row.Option.Name.empty() && row.Kind == TParameterKind::Choice) {
      for (std::size_t i = 0; i < row.Option.Words.size(); ++i) {
        const bool item = static_cast<int>(i) < row.ItemCount();
        if (row.Option.Words[i].empty() == item) return false;
      }
    }
    if (!row.Option.Name.empty() && row.Caption.empty() && row.Option.Caption.empty()) return false;
  }
  for (TGroupBox box : {TGroupBox::ViewStartGroupBox, TGroupBox::ViewConstGroupBox,
                        TGroupBox::ViewSystemGroupBox}) {
    for (TControl set : DefaultButtonOrder(box))
      if (RowsOf(set) != 1) return false;
  }
  return true;
}

static_assert(TableIsConsistent(), "the parameter table contradicts itself");

}  // namespace

std::string ValueText(const TParameter& row, const TPanelValue& value, char separator) {
  std::string text(value.Text);
  if (row.Kind == TParameterKind::Real) std::replace(text.begin(), text.end(), ',', separator);
  return text;
}

TPanelValues OpeningValues(char separator) {
  TPanelValues values;
  for (const TParameter& row : ParameterTable) {
    if (IsEdit(row.Kind)) {
      values.Edits[row.Control] = ValueText(row, row.Opening, separator);
    } else if (row.Kind == TParameterKind::Check) {
      values.Checks[row.Control] = row.Opening.Checked;
    } else {
      values.Items[row.Control] = row.Opening.Index;
    }
  }
  return values;
}

}  // namespace DravikBase
