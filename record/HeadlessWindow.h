// A window without a screen: it serves the recording's options to the run
// controller as the panels' texts, indices and check boxes, keeps the
// indicator texts, shows no picture (so the run draws no frames), and hands
// each event pass to the recorder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "base/WindowRoles.h"
#include "record/RecordOptions.h"

namespace DravikRecord {

class THeadlessWindow final : public DravikBase::IWindowOps {
 public:
  /// Serves options' controls; numbers are read with separator. The random
  /// generator is seeded with seed.
  THeadlessWindow(const TRecordOptions& options, char separator, std::uint64_t seed);

  /// Runs once per cycle, in the cycle's event pass (after the indicators
  /// have been written); a Stop pressed here ends the run.
  std::function<void()> OnEvents;
  /// Gets every warning of the run, shown before that cycle's event pass.
  std::function<void(const std::string& message)> OnWarning;
  /// Answers the question of a Start (see Confirm); without it, the run goes on.
  std::function<bool()> OnConfirm;

  /// The last text written to an indicator label; empty before any.
  const std::string& LabelCaption(DravikBase::TControl label) const;

  // IPanelReads: the options' texts, indices and check boxes.
  std::string EditText(DravikBase::TControl edit) override;
  int ItemIndex(DravikBase::TControl group) override;
  bool Checked(DravikBase::TControl checkBox) override;
  // IPicture: nothing is shown.
  /// The light grey of a default button face.
  DravikBase::TPixel ButtonFaceColor() override { return 0xFFF0F0F0u; }
  void ShowFrame(const DravikBase::TPixel*, int, int) override {}
  void RepaintMainScreen() override {}
  /// No one would see a frame: the run draws none.
  bool ShowsPicture() override { return false; }
  // IRunControls: only the indicator labels are kept.
  char DecimalSeparator() override { return separator_; }
  void SetPanelVisible(DravikBase::TControl, bool) override {}
  void SetButtonKind(DravikBase::TControl, DravikBase::TBitBtnKind) override {}
  void SetButtonCaption(DravikBase::TControl, const std::string&) override {}
  void SetLabelCaption(DravikBase::TControl label, const std::string& caption) override;
  /// Hands the warning to OnWarning; without it, writes it to standard error.
  void ShowWarning(const std::string& message) override;
  /// Shows the message as a warning (ShowWarning), then goes on unless
  /// OnConfirm says otherwise.
  bool Confirm(const std::string& message) override;
  // IEventPump
  void ProcessMessages() override;
  /// Nothing to wait for: a recording is never paused, and its event pass is
  /// the recorder's.
  void WaitMessages() override { ProcessMessages(); }
  /// Never: a recording is ended by its Stop, never by a closed window.
  bool Terminated() override { return false; }
  [[noreturn]] void EndProgram() override;
  // IClock
  long double Now() override;
  std::uint64_t ClockCounter() override { return seed_; }

 private:
  const TRecordOptions& options_;
  char separator_;
  std::uint64_t seed_;
  std::array<std::string, DravikBase::ControlCount> labels_;
};

}  // namespace DravikRecord
