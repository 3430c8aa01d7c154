// A scripted stand-in for the main window: edit texts, radio indices and
// check boxes to read, a record of everything the run did to the window,
// and clicks delivered from inside the event passes at chosen cycles.
#pragma once

#include <algorithm>
#include <cfenv>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ParameterTable.h"
#include "base/WindowRoles.h"
#include "model/DravikCore.h"
#include "tests/support/FakePanels.h"

namespace DravikRunTest {

using DravikBase::TBitBtnKind;
using DravikBase::TControl;
using DravikBase::TPixel;

/// Thrown by the fake's EndProgram in place of ending the process.
struct TProgramEnded {};

/// Thrown when a scripted run goes on far longer than its script, so that a
/// broken loop fails the test instead of hanging it.
struct TRunaway : std::runtime_error {
  TRunaway() : std::runtime_error("the run did not end as scripted") {}
};

using DravikTestSupport::TFakePanels;

class TFakeWindow : public DravikBase::IWindowOps, public TFakePanels {
 public:
  /// The panels as the window opens, with a small rectangle of molecules so
  /// that a run takes microseconds per cycle.
  TFakeWindow() {
    edits[TControl::ViewConstNEdit] = "8";
    items[TControl::ViewStartFormKindGroup] = 0;
  }

  // ---- what the run reads ----
  char separator = ',';
  /// Date-time values in days returned by Now(), one per call; the last one
  /// repeats once they are used up.
  std::vector<long double> clock = {45000.25L};
  std::uint64_t clockCounter = 12345;

  // ---- what the run did ----
  /// Every call, in order: "read <control>", "visible <panel> <0|1>",
  /// "kind <button> <kind>", "caption <button> <text>", "label <label>",
  /// "repaint", "seed", "now", "events", "wait" (an event pass that may
  /// sleep first), "terminated?", "frame", "warning", "confirm", "focus <field>".
  std::vector<std::string> log;
  /// The texts of the warnings shown, in order.
  std::vector<std::string> warnings;
  /// The texts of the questions asked (Confirm), in order.
  std::vector<std::string> questions;
  std::map<TControl, std::string> labels;
  std::map<TControl, bool> visible;
  std::map<TControl, TBitBtnKind> kinds;
  std::map<TControl, std::string> captions;
  /// The field last focused for the user to correct, if any.
  std::optional<TControl> focused;
  int eventPasses = 0;
  int endProgramCalls = 0;
  bool terminated = false;

  // ---- the script ----
  /// Called with every log entry as it is made, e.g. to look at the globals
  /// at that moment.
  std::function<void(const std::string&)> onCall;
  /// Called at the start of every event pass, waiting or not, before the
  /// scripted action.
  std::function<void()> onEvents;

  /// Queues an action for the first event pass, waiting or not, whose
  /// CurrentCycles is at least `cycle`; each pass runs at most one action, in
  /// queue order.
  void At(std::int32_t cycle, std::function<void()> action) {
    script_.push_back({cycle, std::move(action)});
  }
  /// Floating-point flags that every window call leaves raised behind it, as
  /// a toolkit may; the run must not report them as its own errors.
  int staleFlags = 0;
  /// What Confirm answers.
  bool confirmAnswer = true;
  /// Event passes allowed before the run counts as runaway.
  int maxEventPasses = 5000;
  /// Whether the picture is seen; a window that shows none gets no frames.
  bool showsPicture = true;

  // ---- IWindowOps ----
  std::string EditText(TControl edit) override {
    Read(edit);
    return panels.EditText(edit);
  }
  int ItemIndex(TControl group) override {
    Read(group);
    return panels.ItemIndex(group);
  }
  bool Checked(TControl checkBox) override {
    Read(checkBox);
    return panels.Checked(checkBox);
  }
  void SetPanelVisible(TControl panel, bool isVisible) override {
    Log("visible " + Name(panel) + (isVisible ? " 1" : " 0"));
    visible[panel] = isVisible;
  }
  void SetButtonKind(TControl button, TBitBtnKind kind) override {
    Log("kind " + Name(button) + " " + KindName(kind));
    kinds[button] = kind;
  }
  void SetButtonCaption(TControl button, const std::string& caption) override {
    Log("caption " + Name(button) + " " + caption);
    captions[button] = caption;
  }
  void SetLabelCaption(TControl label, const std::string& caption) override {
    Log("label " + Name(label));
    labels[label] = caption;
  }
  void ShowWarning(const std::string& message) override {
    Log("warning");
    warnings.push_back(message);
  }
  bool Confirm(const std::string& message) override {
    Log("confirm");
    questions.push_back(message);
    return confirmAnswer;
  }
  void FocusField(TControl field) override {
    Log("focus " + Name(field));
    focused = field;
  }
  void RepaintMainScreen() override { Log("repaint"); }
  void ProcessMessages() override { EventPass("events"); }
  /// The pause's pass: a real window sleeps here until an event arrives; the
  /// scripted events are there at once.
  void WaitMessages() override { EventPass("wait"); }
  bool Terminated() override {
    Log("terminated?");
    return terminated;
  }
  [[noreturn]] void EndProgram() override {
    ++endProgramCalls;
    throw TProgramEnded{};
  }
  long double Now() override {
    Log("now");
    const long double t = clock[std::min(nowCalls_, clock.size() - 1)];
    ++nowCalls_;
    return t;
  }
  std::uint64_t ClockCounter() override {
    Log("seed");
    return clockCounter;
  }
  char DecimalSeparator() override { return separator; }
  TPixel ButtonFaceColor() override { return 0xFFF0F0F0u; }
  void ShowFrame(const TPixel*, int, int) override { Log("frame"); }
  bool ShowsPicture() override { return showsPicture; }

  static std::string Name(TControl control) {
    return std::string(DravikBase::ControlName(control));
  }

  /// The log entries starting with `prefix`, in order.
  std::vector<std::string> Entries(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& entry : log)
      if (entry.rfind(prefix, 0) == 0) out.push_back(entry);
    return out;
  }

 private:
  struct TScripted {
    std::int32_t cycle;
    std::function<void()> action;
  };

  void Read(TControl control) { Log("read " + Name(control)); }

  /// One event pass, logged as `entry`: the hook, then the next scripted
  /// action that is due.
  void EventPass(const std::string& entry) {
    Log(entry);
    if (++eventPasses > maxEventPasses) throw TRunaway();
    if (onEvents) onEvents();
    if (!script_.empty() && DravikCore::CurrentCycles >= script_.front().cycle) {
      auto action = std::move(script_.front().action);
      script_.pop_front();
      action();
    }
  }

  void Log(const std::string& entry) {
    log.push_back(entry);
    if (onCall) onCall(entry);
    if (staleFlags != 0) std::feraiseexcept(staleFlags);
  }

  static std::string KindName(TBitBtnKind kind) {
    switch (kind) {
      case TBitBtnKind::bkYes:
        return "bkYes";
      case TBitBtnKind::bkCancel:
        return "bkCancel";
      case TBitBtnKind::bkNo:
        return "bkNo";
      case TBitBtnKind::bkRetry:
        return "bkRetry";
    }
    return "?";
  }

  std::deque<TScripted> script_;
  std::size_t nowCalls_ = 0;
};

}  // namespace DravikRunTest
