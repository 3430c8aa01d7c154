// A window stand-in for the display intake and the frame drawing, and the
// model and display state they read, reset for every test.
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "base/ParameterTable.h"
#include "base/WindowRoles.h"
#include "model/DravikCore.h"
#include "render/DisplaySettings.h"
#include "render/FrameDrawing.h"
#include "render/ScreenBuffer.h"
#include "tests/support/FakePanels.h"
#include "tests/support/ModelTest.h"

namespace DravikRenderTest {

using DravikBase::TControl;
using DravikBase::TPixel;

using DravikTestSupport::TFakePanels;

// The two roles the display intake and the frame drawing take.
class TFakeWindow : public DravikBase::IPanelReads,
                    public DravikBase::IPicture,
                    public TFakePanels {
 public:
  /// The panels as the window opens.
  TFakeWindow() = default;

  TPixel buttonFace = 0xFFF0F0F0u;
  /// Run inside every window call, e.g. to leave floating-point flags set
  /// behind as a toolkit may.
  std::function<void()> onWindowCall;

  /// Every read, in order: "text <control>", "index <control>",
  /// "checked <control>", "button face".
  std::vector<std::string> reads;
  /// The frames shown, copied at the moment of the block copy.
  std::vector<std::vector<TPixel>> frames;

  std::string EditText(TControl edit) override {
    Touch("text", edit);
    return panels.EditText(edit);
  }
  int ItemIndex(TControl group) override {
    Touch("index", group);
    return panels.ItemIndex(group);
  }
  bool Checked(TControl checkBox) override {
    Touch("checked", checkBox);
    return panels.Checked(checkBox);
  }
  TPixel ButtonFaceColor() override {
    reads.push_back("button face");
    if (onWindowCall) onWindowCall();
    return buttonFace;
  }
  void ShowFrame(const TPixel* pixels, int width, int height) override {
    if (width != DravikRender::ScreenSize || height != DravikRender::ScreenSize)
      throw std::logic_error("frame of the wrong size");
    frames.emplace_back(pixels, pixels + static_cast<std::size_t>(width) * height);
  }
  void RepaintMainScreen() override { throw std::logic_error("the frame drawing never repaints"); }

 private:
  void Touch(const char* what, TControl control) {
    reads.push_back(std::string(what) + " " + std::string(DravikBase::ControlName(control)));
    if (onWindowCall) onWindowCall();
  }
};

inline constexpr TPixel Back = 0xFF101010u;
inline constexpr TPixel Area = 0xFFA6CAF0u;
inline constexpr TPixel Liquid = 0xFF0000FFu;
inline constexpr TPixel Gas = 0xFFFF0000u;
inline constexpr TPixel Green = DravikRender::MassCentrePixel;

/// Model and display state at program start (the back buffer all 0), and
/// helpers to place molecules and read pixels.
class RenderTest : public DravikTestSupport::TModelTest {
 protected:
  void SetUp() override {
    TModelTest::SetUp();
    DravikRender::ResetDisplay();
  }
  void TearDown() override {
    TModelTest::TearDown();
    DravikRender::ResetDisplay();
  }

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
    DravikRender::DrawFrame(window, window);
  }

  static TPixel At(int x, int y) { return DravikRender::ViewBackScreen.Pixel(x, y); }

  /// The square of pixels around (cx, cy), half-open: 'X' where the pixel has
  /// the colour, '.' elsewhere; rows joined by '/'.
  static std::string Pattern(int left, int top, int right, int bottom, TPixel color) {
    std::string s;
    for (int y = top; y < bottom; ++y) {
      if (y > top) s += '/';
      for (int x = left; x < right; ++x) s += At(x, y) == color ? 'X' : '.';
    }
    return s;
  }

  /// How many pixels of the whole buffer have the colour.
  static int Count(TPixel color) {
    int n = 0;
    const TPixel* p = DravikRender::ViewBackScreen.Pixels();
    for (int i = 0; i < DravikRender::ScreenSize * DravikRender::ScreenSize; ++i)
      n += p[i] == color;
    return n;
  }

  TFakeWindow window;
};

}  // namespace DravikRenderTest
