// A window stand-in for the display intake and the frame drawing, and the
// model and display state they read, reset for every test.
#pragma once

#include <cfenv>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/DisplaySettings.h"
#include "model/DravikCore.h"
#include "render/FrameDrawing.h"
#include "render/ScreenBuffer.h"
#include "base/WindowOps.h"

namespace DravikRenderTest {

using DravikBase::TControl;
using DravikBase::TPixel;

class TFakeWindow : public DravikBase::IWindowOps {
 public:
  std::map<DravikBase::TControl, std::string> edits{{DravikBase::TControl::ViewSystemRdEdit, "2"}};
  std::map<DravikBase::TControl, int> items{{DravikBase::TControl::ViewSystemBackColorEdit, 0},
                                {DravikBase::TControl::ViewSystemPhase1ColorEdit, 0},
                                {DravikBase::TControl::ViewSystemPhase2ColorEdit, 0},
                                {DravikBase::TControl::ViewSystemSquareColorEdit, 0}};
  std::map<DravikBase::TControl, bool> checks{{DravikBase::TControl::ViewStartSquareCheckBox, true},
                                  {DravikBase::TControl::ViewStartCenterCheckBox, true}};
  DravikBase::TPixel buttonFace = 0xFFF0F0F0u;
  /// Run inside every window call, e.g. to leave floating-point flags set
  /// behind as a toolkit may.
  std::function<void()> onWindowCall;

  /// Every read, in order: "text <control>", "index <control>",
  /// "checked <control>", "button face".
  std::vector<std::string> reads;
  /// The frames shown, copied at the moment of the block copy.
  std::vector<std::vector<DravikBase::TPixel>> frames;

  std::string EditText(DravikBase::TControl edit) override {
    Touch("text", edit);
    return edits.at(edit);
  }
  int ItemIndex(DravikBase::TControl group) override {
    Touch("index", group);
    return items.at(group);
  }
  bool Checked(DravikBase::TControl checkBox) override {
    Touch("checked", checkBox);
    return checks.at(checkBox);
  }
  DravikBase::TPixel ButtonFaceColor() override {
    reads.push_back("button face");
    if (onWindowCall) onWindowCall();
    return buttonFace;
  }
  void ShowFrame(const DravikBase::TPixel* pixels, int width, int height) override {
    if (width != DravikRender::ScreenSize || height != DravikRender::ScreenSize)
      throw std::logic_error("frame of the wrong size");
    frames.emplace_back(pixels, pixels + static_cast<std::size_t>(width) * height);
  }

  // Not used by this subsystem.
  void SetPanelVisible(DravikBase::TControl, bool) override { Unexpected(); }
  void SetButtonKind(DravikBase::TControl, DravikBase::TBitBtnKind) override { Unexpected(); }
  void SetButtonCaption(DravikBase::TControl, const std::string&) override { Unexpected(); }
  void SetLabelCaption(DravikBase::TControl, const std::string&) override { Unexpected(); }
  void RepaintMainScreen() override { Unexpected(); }
  void ProcessMessages() override { Unexpected(); }
  void WaitMessages() override { Unexpected(); }
  bool Terminated() override { Unexpected(); }
  [[noreturn]] void EndProgram() override { Unexpected(); }
  long double Now() override { Unexpected(); }
  std::uint64_t ClockCounter() override { Unexpected(); }
  char DecimalSeparator() override { Unexpected(); }

 private:
  void Touch(const char* what, DravikBase::TControl control) {
    reads.push_back(std::string(what) + " " + std::string(DravikBase::ControlName(control)));
    if (onWindowCall) onWindowCall();
  }
  [[noreturn]] static void Unexpected() {
    throw std::logic_error("window operation the frame rendering must not use");
  }
};

inline constexpr DravikBase::TPixel Back = 0xFF101010u;
inline constexpr DravikBase::TPixel Area = 0xFFA6CAF0u;
inline constexpr DravikBase::TPixel Liquid = 0xFF0000FFu;
inline constexpr DravikBase::TPixel Gas = 0xFFFF0000u;
inline constexpr DravikBase::TPixel Green = DravikRender::MassCentrePixel;

/// Model and display state at program start, the back buffer filled with a
/// marker colour, and helpers to place molecules and read pixels.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DravikCore::ResetModel();
    DravikRender::SystemRd = 0;
    DravikRender::SystemBackColor = DravikRender::SystemPhase1Color =
        DravikRender::SystemPhase2Color = DravikRender::SystemSquareColor = {};
    DravikRender::ViewBackScreen.Fill(0);
  }
  void TearDown() override { DravikCore::ResetModel(); }

  /// Default display colours with a distinct background, radius 2, and a
  /// vessel of 700 length units, so that a coordinate is its own pixel.
  void UsePixelVessel(int squareCount = 0) {
    DravikRender::SystemRd = 2;
    DravikRender::SystemBackColor = DravikRender::Rgb(0x10, 0x10, 0x10);
    DravikRender::SystemPhase1Color = DravikRender::Rgb(0, 0, 255);
    DravikRender::SystemPhase2Color = DravikRender::Rgb(255, 0, 0);
    DravikRender::SystemSquareColor = DravikRender::Rgb(166, 202, 240);
    DravikCore::ConstL = 700;
    DravikCore::SquareCount = squareCount;
    DravikCore::ConstQ = squareCount > 0 ? 700.0L / squareCount : 0;
    DravikCore::Square.SetSide(squareCount + 2);
  }

  /// Molecules 1..n at the given positions and FreeSteps.
  struct TPlace {
    long double X, Y;
    std::int32_t FreeSteps = 0;
  };
  void PlaceMolecules(const std::vector<TPlace>& places) {
    DravikCore::ConstN = static_cast<std::int32_t>(places.size());
    DravikCore::Atoms.assign(places.size() + 1, DravikCore::TAtomRec{});
    for (std::size_t k = 0; k < places.size(); ++k) {
      DravikCore::Atoms[k + 1].X = places[k].X;
      DravikCore::Atoms[k + 1].Y = places[k].Y;
      DravikCore::Atoms[k + 1].FreeSteps = places[k].FreeSteps;
    }
  }

  /// Clears and draws one frame, as a cycle does.
  void Frame() {
    DravikRender::ClearBackScreen(window);
    DravikRender::DrawFrame(window);
  }

  static DravikBase::TPixel At(int x, int y) { return DravikRender::ViewBackScreen.Pixel(x, y); }

  /// The square of pixels around (cx, cy), half-open: 'X' where the pixel has
  /// the colour, '.' elsewhere; rows joined by '/'.
  static std::string Pattern(int left, int top, int right, int bottom, DravikBase::TPixel color) {
    std::string s;
    for (int y = top; y < bottom; ++y) {
      if (y > top) s += '/';
      for (int x = left; x < right; ++x) s += At(x, y) == color ? 'X' : '.';
    }
    return s;
  }

  /// How many pixels of the whole buffer have the colour.
  static int Count(DravikBase::TPixel color) {
    int n = 0;
    const DravikBase::TPixel* p = DravikRender::ViewBackScreen.Pixels();
    for (int i = 0; i < DravikRender::ScreenSize * DravikRender::ScreenSize; ++i) n += p[i] == color;
    return n;
  }

  TFakeWindow window;
};

}  // namespace DravikRenderTest
