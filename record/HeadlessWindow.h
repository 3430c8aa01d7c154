// A window without a screen: it serves the recording's options to the run
// controller as the panels' texts, indices and check boxes, keeps the
// indicator texts, draws nothing, and hands each event pass to the recorder.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "RecordOptions.h"
#include "WindowOps.h"

namespace DravikRecord {

class THeadlessWindow final : public DravikRun::IWindowOps {
 public:
  /// Serves options' controls; numbers are read with separator. The random
  /// generator is seeded with seed.
  THeadlessWindow(const TRecordOptions& options, char separator, std::uint64_t seed);

  /// Runs once per cycle, in the cycle's event pass (after the indicators
  /// have been written); a Stop pressed here ends the run.
  std::function<void()> OnEvents;

  /// The last text written to an indicator label; empty before any.
  const std::string& LabelCaption(TControl label) const;

  // DravikRun::IWindowOps
  std::string EditText(TControl edit) override;
  int ItemIndex(TControl group) override;
  bool Checked(TControl checkBox) override;
  void SetPanelVisible(TControl, bool) override {}
  void SetButtonKind(TControl, DravikRun::TBitBtnKind) override {}
  void SetButtonCaption(TControl, const std::string&) override {}
  void SetLabelCaption(TControl label, const std::string& caption) override;
  void RepaintMainScreen() override {}
  void ProcessMessages() override;
  /// Never: a recording is ended by its Stop, never by a closed window.
  bool Terminated() override { return false; }
  [[noreturn]] void EndProgram() override;
  long double Now() override;
  std::uint64_t ClockCounter() override { return seed_; }
  char DecimalSeparator() override { return separator_; }
  /// The light grey of a default button face; the frames are never shown.
  DravikRun::TPixel ButtonFaceColor() override { return 0xFFF0F0F0u; }
  void ShowFrame(const DravikRun::TPixel*, int, int) override {}

 private:
#define DRAVIK_COUNT_CONTROL(name) +1
  static constexpr std::size_t ControlCount = 0 DRAVIK_CONTROLS(DRAVIK_COUNT_CONTROL);
#undef DRAVIK_COUNT_CONTROL

  const TRecordOptions& options_;
  char separator_;
  std::uint64_t seed_;
  std::array<std::string, ControlCount> labels_;
};

}  // namespace DravikRecord
