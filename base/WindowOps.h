// The window operations that a demonstration run needs, and nothing more.
//
// The run controller, the display intake and the frame drawing reach the
// window only through IWindowOps; the Qt main window implements it, and the
// tests implement it with a scripted fake. Controls are named by TControl,
// whose names are the controls' object names in the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace DravikBase {

#define DRAVIK_CONTROLS(X)                                                  \
  /* edit fields of the intake */                                           \
  X(ViewConstLEdit) X(ViewConstR0Edit) X(ViewConstQEdit) X(ViewConstU0Edit) \
  X(ViewConstMEdit) X(ViewConstKEdit) X(ViewConstCEdit) X(ViewConstNEdit)   \
  X(ViewStartStepKindEdit) X(ViewStartDeltaTimeEdit) X(ViewStartFullEkEdit) \
  X(ViewStartDeltaEkEdit) X(ViewStartMaxElEdit) X(ViewSystemRdEdit)         \
  /* radio groups and colour boxes (ItemIndex) */                           \
  X(ViewStartFormKindGroup) X(ViewStartStepKindGroup)                       \
  X(ViewStartMethodKindGroup) X(ViewSystemBackColorEdit)                    \
  X(ViewSystemPhase1ColorEdit) X(ViewSystemPhase2ColorEdit)                 \
  X(ViewSystemSquareColorEdit)                                              \
  /* check boxes */                                                         \
  X(ViewStartDeltaTimeCheckBox) X(ViewStartSquareCheckBox)                  \
  X(ViewStartCenterCheckBox)                                                \
  /* panels, buttons, picture */                                            \
  X(ViewMainPanel) X(ViewStartPanel) X(ViewStartButton) X(ViewPauseButton)  \
  X(ViewMainScreen)                                                         \
  /* indicator value labels */                                              \
  X(ViewCurrentTimeLabel) X(ViewCurrentDeltaTimeLabel) X(ViewAverage)       \
  X(ViewSaverage) X(ViewCurrentMinRLabel) X(ViewCurrentLengthLabel)         \
  X(ViewCurrentFullElLabel) X(ViewCurrentFullEkLabel)                       \
  X(ViewCurrentFullEpLabel) X(ViewCurrentFullELabel)                        \
  X(ViewCurrentPhase1TLabel) X(ViewCurrentPhase2TLabel)                     \
  X(ViewCurrentPhase1Label) X(ViewCurrentPhase2Label)                       \
  X(ViewCurrentFaultLabel) X(ViewCurrentCyclesLabel)                        \
  X(ViewCurrentCollisionLabel) X(ViewCurrentErrorLabel)                     \
  X(ViewCurrentFrequencyLabel) X(ViewCurrentFullTLabel)                     \
  X(ViewCurrentDispersLabel) X(ViewCurrentPressureLabel)                    \
  X(ViewCurrentSysTimeLabel) X(ViewCurrentPowerLabel)

enum class TControl {
#define DRAVIK_CONTROL_ENUM(name) name,
  DRAVIK_CONTROLS(DRAVIK_CONTROL_ENUM)
#undef DRAVIK_CONTROL_ENUM
};

/// The control's object name in the window, e.g. "ViewConstLEdit".
constexpr std::string_view ControlName(TControl control) {
  switch (control) {
#define DRAVIK_CONTROL_NAME(name) \
  case TControl::name:            \
    return #name;
    DRAVIK_CONTROLS(DRAVIK_CONTROL_NAME)
#undef DRAVIK_CONTROL_NAME
  }
  return {};
}

/// Kinds of the bitmap buttons: each gives a glyph and a keyboard role.
/// bkYes: the default button (Enter); bkCancel, bkNo: a cancel button (Esc);
/// bkRetry: neither.
enum class TBitBtnKind { bkYes, bkCancel, bkNo, bkRetry };

/// An opaque 0xAARRGGBB pixel, as the frame buffers hold them.
using TPixel = std::uint32_t;

class IWindowOps {
 public:
  virtual ~IWindowOps() = default;

  /// The text of an edit field as the user left it (UTF-8).
  virtual std::string EditText(TControl edit) = 0;
  /// Selected index of a radio group or colour box; -1 when none.
  virtual int ItemIndex(TControl group) = 0;
  virtual bool Checked(TControl checkBox) = 0;
  /// Shows or hides a panel; takes effect with the next event pass.
  virtual void SetPanelVisible(TControl panel, bool visible) = 0;
  /// Sets a bitmap button's kind: its glyph and keyboard role. Setting the
  /// kind it already has changes nothing.
  virtual void SetButtonKind(TControl button, TBitBtnKind kind) = 0;
  virtual void SetButtonCaption(TControl button, const std::string& caption) = 0;
  virtual void SetLabelCaption(TControl label, const std::string& caption) = 0;
  /// Redraws the picture before returning.
  virtual void RepaintMainScreen() = 0;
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
  /// Local wall-clock time as a date-time value in days.
  virtual long double Now() = 0;
  /// A clock counter to seed the random generator with.
  virtual std::uint64_t ClockCounter() = 0;
  /// The decimal separator of the user's locale, for every number text.
  virtual char DecimalSeparator() = 0;
  /// The button-face colour, resolved now, as 0xFFRRGGBB.
  virtual TPixel ButtonFaceColor() = 0;
  /// Copies a finished frame (width x height pixels, rows top to bottom) to
  /// the visible picture in one block.
  virtual void ShowFrame(const TPixel* pixels, int width, int height) = 0;
};

}  // namespace DravikBase
