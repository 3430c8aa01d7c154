// The window's controls as the layers below the application name them.
//
// Each TControl is named after the control's object name in the window, so
// a test or a headless window can find the control a routine asks for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace DravikBase {

// One row of controls a line, as the window groups them.
// clang-format off
#define DRAVIK_CONTROLS(X)                                                  \
  /* edit fields of the intake */                                           \
  X(ViewConstLEdit) X(ViewConstR0Edit) X(ViewConstQEdit) X(ViewConstU0Edit) \
  X(ViewConstMEdit) X(ViewConstKEdit) X(ViewConstCEdit) X(ViewConstNEdit)   \
  X(ViewStartStepKindEdit) X(ViewStartDeltaTimeEdit) X(ViewStartFullEkEdit) \
  X(ViewStartDeltaEkEdit) X(ViewStartMaxElEdit) X(ViewSystemRdEdit)         \
  X(ViewStartLidMassEdit) X(ViewStartLidPressureEdit)                       \
  /* radio groups and colour boxes (ItemIndex) */                           \
  X(ViewStartFormKindGroup) X(ViewStartStepKindGroup)                       \
  X(ViewStartMethodKindGroup) X(ViewSystemBackColorEdit)                    \
  X(ViewSystemPhase1ColorEdit) X(ViewSystemPhase2ColorEdit)                 \
  X(ViewSystemSquareColorEdit)                                              \
  /* check boxes */                                                         \
  X(ViewStartDeltaTimeCheckBox) X(ViewStartSquareCheckBox)                  \
  X(ViewStartCenterCheckBox) X(ViewStartLidCheckBox)                        \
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
  X(ViewCurrentSysTimeLabel) X(ViewCurrentPowerLabel)                     \
  /* molecules outside the vessel; empty while there are none */           \
  X(ViewCurrentOutsideLabel)                                                \
  /* the lid's area and the density under it; empty without the lid */      \
  X(ViewCurrentLidAreaLabel) X(ViewCurrentDensityLabel)

// clang-format on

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

/// The number of controls named by TControl.
inline constexpr std::size_t ControlCount = 0
#define DRAVIK_CONTROL_COUNT(name) +1
    DRAVIK_CONTROLS(DRAVIK_CONTROL_COUNT)
#undef DRAVIK_CONTROL_COUNT
    ;

/// Kinds of the bitmap buttons: each gives a glyph and a keyboard role.
/// bkYes: the default button (Enter); bkCancel, bkNo: a cancel button (Esc);
/// bkRetry: neither.
enum class TBitBtnKind { bkYes, bkCancel, bkNo, bkRetry };

/// An opaque 0xAARRGGBB pixel, as the frame buffers hold them.
using TPixel = std::uint32_t;

}  // namespace DravikBase
