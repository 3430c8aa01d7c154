/*
 * Feeds the panels' opening values to the run's own parameter intake, through an adapter that
 * answers each read from a stored set.
 */
#include "reference/WindowDefaults.h"

#include "base/ParameterTable.h"
#include "base/WindowRoles.h"
#include "run/RunController.h"

namespace DravikTest {

namespace {

/// The panels as the window opens, read only.
class TOpeningPanels final : public DravikBase::IPanelReads {
 public:
  std::string EditText(DravikBase::TControl edit) override { return values_.EditText(edit); }
  int ItemIndex(DravikBase::TControl group) override { return values_.ItemIndex(group); }
  bool Checked(DravikBase::TControl checkBox) override { return values_.Checked(checkBox); }

 private:
  DravikBase::TPanelValues values_ = DravikBase::OpeningValues(',');
};

}  // namespace

void SetWindowDefaults() {
  TOpeningPanels panels;
  // The separator must match the one given to OpeningValues, or fractions would be read
  // differently from how they are written.
  DravikRun::ReadParameters(panels, ',');
}

}  // namespace DravikTest
