// The window as the layers below the application see it, one role at a time.
//
// A routine takes only the roles it uses: the display intake and the step
// policy read panels, the frame drawing reads two check boxes and shows a
// picture, the indicators set label captions. The run controller needs every role (IWindowOps); the
// Qt main window and the recorder's headless window implement them all, and
// each test fakes only the roles its routine takes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/Controls.h"

namespace DravikBase {

/// The parameter panels as the user left them.
class IPanelReads {
 public:
  virtual ~IPanelReads() = default;
  /// The text of an edit field as the user left it (UTF-8).
  virtual std::string EditText(TControl edit) = 0;
  /// Selected index of a radio group or colour box; -1 when none.
  virtual int ItemIndex(TControl group) = 0;
  virtual bool Checked(TControl checkBox) = 0;
};

/// The picture of the demonstration tab.
class IPicture {
 public:
  virtual ~IPicture() = default;
  /// The button-face colour, resolved now, as 0xFFRRGGBB.
  virtual TPixel ButtonFaceColor() = 0;
  /// Copies a finished frame (width x height pixels, rows top to bottom) to
  /// the visible picture in one block.
  virtual void ShowFrame(const TPixel* pixels, int width, int height) = 0;
  /// Redraws the picture before returning.
  virtual void RepaintMainScreen() = 0;
  /// False for a window whose picture no one ever sees (the recorder's): a
  /// run then draws no frames for it.
  virtual bool ShowsPicture() { return true; }
};

/// The controls a run sets: panels, buttons and the indicator labels, and
/// the locale their number texts are written in; and the run's warnings.
class IRunControls {
 public:
  virtual ~IRunControls() = default;
  /// The decimal separator of the user's locale, for every number text.
  virtual char DecimalSeparator() = 0;
  /// Shows or hides a panel; takes effect with the next event pass.
  virtual void SetPanelVisible(TControl panel, bool visible) = 0;
  /// Sets a bitmap button's kind: its glyph and keyboard role. Setting the
  /// kind it already has changes nothing.
  virtual void SetButtonKind(TControl button, TBitBtnKind kind) = 0;
  virtual void SetButtonCaption(TControl button, const std::string& caption) = 0;
  virtual void SetLabelCaption(TControl label, const std::string& caption) = 0;
  /// Tells the user of something that went wrong in a run that goes on (a
  /// molecule has left the vessel); returns once it has been shown.
  virtual void ShowWarning(const std::string& message) = 0;
  /// Tells the user of a danger ahead (a run about to start with a step that
  /// will likely wreck it) and asks whether to go on; true to go on.
  virtual bool Confirm(const std::string& message) = 0;
  /// Puts the keyboard focus on a parameter field of the panels and marks
  /// its text, for the user to correct the field a Start was refused for.
  /// A window without panels to correct ignores it.
  virtual void FocusField(TControl /*field*/) {}
};

/// The window's events, through which Stop, Pause and closing reach a run.
class IEventPump {
 public:
  virtual ~IEventPump() = default;
  /// Handles every pending window event and returns when none is left;
  /// button actions may run inside.
  virtual void ProcessMessages() = 0;
  /// Like ProcessMessages, but first sleeps until at least one window event
  /// has arrived: the pause waits here, so a paused run takes no processor
  /// time while nothing happens.
  virtual void WaitMessages() = 0;
  /// True once the main window has been closed.
  virtual bool Terminated() = 0;
  /// Ends the program at once; never returns.
  [[noreturn]] virtual void EndProgram() = 0;
  /// Runs work, model code that calls no window operation, and returns when
  /// it has ended, with what it threw. Meanwhile the window keeps repainting
  /// and lets through only what may act in the middle of a pass: Stop and
  /// closing the window, both of which request a stop of the model. While
  /// the work lasts longer than half a second, the window shows that work is
  /// in progress. By default the work runs at once on the calling thread.
  virtual void RunModelWork(const std::function<void()>& work) { work(); }
};

/// Wall-clock time and a seed for the random generator.
class IClock {
 public:
  virtual ~IClock() = default;
  /// Local wall-clock time as a date-time value in days.
  virtual long double Now() = 0;
  /// A clock counter to seed the random generator with.
  virtual std::uint64_t ClockCounter() = 0;
};

/// Every role: what the run controller drives a whole run through.
class IWindowOps : public IPanelReads,
                   public IPicture,
                   public IRunControls,
                   public IEventPump,
                   public IClock {};

}  // namespace DravikBase
