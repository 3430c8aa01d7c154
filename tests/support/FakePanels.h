// The panels of a fake window: the values every control holds, as the
// window opens with a decimal comma, and named by kind for tests to change.
#pragma once

#include <map>
#include <string>

#include "base/ParameterTable.h"

namespace DravikTestSupport {

/// The panels' values of a fake window, with edits, items and checks naming
/// its three maps; a copy copies the values and names its own maps.
struct TFakePanels {
  TFakePanels() = default;
  TFakePanels(const TFakePanels& other) : panels(other.panels) {}
  TFakePanels& operator=(const TFakePanels& other) {
    panels = other.panels;
    return *this;
  }

  DravikBase::TPanelValues panels = DravikBase::OpeningValues(',');
  std::map<DravikBase::TControl, std::string>& edits = panels.Edits;
  std::map<DravikBase::TControl, int>& items = panels.Items;
  std::map<DravikBase::TControl, bool>& checks = panels.Checks;
};

}  // namespace DravikTestSupport
