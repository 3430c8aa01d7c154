// The palette of the colour boxes and the display intake at Start.
#include <set>

#include "base/TextConvert.h"
#include "tests/render/RenderTestSupport.h"

using DravikBase::TControl;

namespace DravikRenderTest {
namespace {

using DravikRender::ColorBoxes;
using DravikRender::DisplayPalette;
using DravikRender::PaletteColor;
using DravikRender::ReadDisplaySettings;
using DravikRender::Rgb;
using DravikRender::SysButtonFace;
using DravikRender::TColor;

// The set drops repeats, so two entries sharing a caption would leave it with fewer than the 22
// captions expected below.
TEST(DisplayPaletteTest, CaptionsAreDistinctAndOnlyEntryZeroHasNoColourOfItsOwn) {
  std::set<std::string_view> captions;
  for (std::size_t i = 0; i < DisplayPalette.size(); ++i) {
    captions.insert(DisplayPalette[i].Caption);
    // Entry 0 holds an empty optional because its colour depends on the box; PaletteColor resolves
    // it. Code that dereferences Color must rule out index 0 first.
    EXPECT_EQ(DisplayPalette[i].Color.has_value(), i != 0) << i;
  }
  EXPECT_EQ(captions.size(), 22u);
  EXPECT_EQ(DisplayPalette[0].Caption, "По умолчанию");
}

// The entries whose captions do not say what they draw.
TEST(DisplayPaletteTest, EntriesDrawTheirTableColourNotTheirCaption) {
  // Entry 7, for example, is captioned dark green but holds equal green and blue, while plain (0,
  // 128, 0) belongs to entry 3.
  struct {
    int index;
    std::string_view caption;
    TColor color;
  } const rows[] = {
      {1, "Черный", Rgb(0, 0, 0)},
      {7, "Темно-зеленый", Rgb(0, 128, 128)},
      {8, "Темно-серый", Rgb(128, 128, 128)},
      {11, "Лимонный", Rgb(0, 255, 0)},
      {17, "Светло-зеленый", Rgb(192, 220, 192)},
      {19, "Кремовый", Rgb(255, 251, 240)},
      {20, "Серый", Rgb(160, 160, 164)},
      {21, "Фоновый", SysButtonFace},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(DisplayPalette[row.index].Caption, row.caption) << row.index;
    // Color is an optional compared with a plain colour, so an entry without a colour fails here
    // too instead of being dereferenced.
    EXPECT_EQ(DisplayPalette[row.index].Color, row.color) << row.index;
  }
}

TEST(DisplayPaletteTest, EntryZeroIsEachBoxsOwnDefault) {
  // sameAs is the palette index whose colour the box's default must equal. It can't be 0, since
  // that entry's empty Color would be dereferenced.
  struct {
    TControl box;
    int sameAs;
  } const rows[] = {
      {TControl::ViewSystemBackColorEdit, 21},    // button face
      {TControl::ViewSystemPhase1ColorEdit, 13},  // blue
      {TControl::ViewSystemPhase2ColorEdit, 10},  // red
      {TControl::ViewSystemSquareColorEdit, 18},  // (166, 202, 240)
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PaletteColor(row.box, 0), *DisplayPalette[row.sameAs].Color)
        << DravikBase::ControlName(row.box);
    // A non-zero index gives the same colour whichever box asks.
    EXPECT_EQ(PaletteColor(row.box, 5), Rgb(0, 0, 128));
  }
  // The components go in as red, green, blue under an opaque alpha byte: 166, 202, 240 are A6, CA,
  // F0. The second argument leaves no trace here, but for SysButtonFace it is the pixel returned.
  EXPECT_EQ(DravikRender::ColorPixel(Rgb(166, 202, 240), 0), 0xFFA6CAF0u);
  EXPECT_EQ(DravikRender::ColorPixel(SysButtonFace, 0xFFD4D0C8u), 0xFFD4D0C8u);
}

class ReadDisplaySettingsTest : public RenderTest {};

TEST_F(ReadDisplaySettingsTest, ControlsAsTheWindowOpensGiveTheDefaults) {
  ReadDisplaySettings(window);
  EXPECT_EQ(DravikRender::SystemRd, 2);
  EXPECT_EQ(DravikRender::SystemBackColor, SysButtonFace);
  EXPECT_EQ(DravikRender::SystemPhase1Color, Rgb(0, 0, 255));
  EXPECT_EQ(DravikRender::SystemPhase2Color, Rgb(255, 0, 0));
  EXPECT_EQ(DravikRender::SystemSquareColor, Rgb(166, 202, 240));
  // The log pins the order as well as the set of reads: the radius text comes before the colour
  // indices, which the failure test below relies on.
  EXPECT_EQ(window.reads, (std::vector<std::string>{
                              "text ViewSystemRdEdit", "index ViewSystemBackColorEdit",
                              "index ViewSystemPhase1ColorEdit", "index ViewSystemPhase2ColorEdit",
                              "index ViewSystemSquareColorEdit"}));
}

TEST_F(ReadDisplaySettingsTest, IndexOutsideThePaletteKeepsThePreviousColour) {
  // The first Start of the process: nothing selected keeps the initial black.
  window.items[TControl::ViewSystemPhase2ColorEdit] = -1;
  ReadDisplaySettings(window);
  EXPECT_EQ(DravikRender::SystemPhase2Color, TColor{});

  // These valid indices give each box a known colour, so that the next call has something to keep.
  window.items = {{TControl::ViewSystemBackColorEdit, 16},
                  {TControl::ViewSystemPhase1ColorEdit, 21},
                  {TControl::ViewSystemPhase2ColorEdit, 3},
                  {TControl::ViewSystemSquareColorEdit, 1}};
  ReadDisplaySettings(window);

  // Valid indices run from 0 to 21, so 22 is the first one past the end. The square's 9 is valid
  // and must still take effect, showing that a bad index in one box doesn't stop the others.
  window.items = {{TControl::ViewSystemBackColorEdit, -1},
                  {TControl::ViewSystemPhase1ColorEdit, 22},
                  {TControl::ViewSystemPhase2ColorEdit, -7},
                  {TControl::ViewSystemSquareColorEdit, 9}};
  ReadDisplaySettings(window);
  EXPECT_EQ(DravikRender::SystemBackColor, Rgb(255, 255, 255));
  EXPECT_EQ(DravikRender::SystemPhase1Color, SysButtonFace);
  EXPECT_EQ(DravikRender::SystemPhase2Color, Rgb(0, 128, 0));
  EXPECT_EQ(DravikRender::SystemSquareColor, Rgb(192, 192, 192));
}

TEST_F(ReadDisplaySettingsTest, ZeroAndNegativeRadiiAreTakenOver) {
  for (const char* text : {"0", "-3", " 17", "2147483647"}) {
    window.edits[TControl::ViewSystemRdEdit] = text;
    ReadDisplaySettings(window);
    // The expected value comes from TextToInt itself, so this checks that the radius is stored
    // without clamping, not how the text is parsed.
    EXPECT_EQ(DravikRender::SystemRd, DravikBase::TextToInt(text)) << text;
  }
}

TEST_F(ReadDisplaySettingsTest, RadiusThatIsNoWholeNumberFailsAndLeavesEverythingAsItWas) {
  ReadDisplaySettings(window);  // a previous run with the defaults
  // Index 1 is black, unlike any of the four defaults, so a colour stored despite the bad radius
  // would show.
  window.items = {{TControl::ViewSystemBackColorEdit, 1},
                  {TControl::ViewSystemPhase1ColorEdit, 1},
                  {TControl::ViewSystemPhase2ColorEdit, 1},
                  {TControl::ViewSystemSquareColorEdit, 1}};
  // The last text is one above the largest 32-bit int, which the previous test accepts.
  for (const char* text : {"2,5", "", "abc", "2147483648"}) {
    window.edits[TControl::ViewSystemRdEdit] = text;
    // Drops the reads of the earlier call, so the log checked below belongs to this attempt alone.
    window.reads.clear();
    try {
      ReadDisplaySettings(window);
      ADD_FAILURE() << "'" << text << "' converted";
    } catch (const DravikBase::EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), "'" + std::string(text) + "' is not a valid integer value");
    }
    // The conversion fails before any colour index is read, which is why no setting can end up
    // half updated.
    EXPECT_EQ(window.reads, std::vector<std::string>{"text ViewSystemRdEdit"}) << text;
    EXPECT_EQ(DravikRender::SystemRd, 2);
    EXPECT_EQ(DravikRender::SystemBackColor, SysButtonFace);
    EXPECT_EQ(DravikRender::SystemPhase1Color, Rgb(0, 0, 255));
    EXPECT_EQ(DravikRender::SystemPhase2Color, Rgb(255, 0, 0));
    EXPECT_EQ(DravikRender::SystemSquareColor, Rgb(166, 202, 240));
  }
}

}  // namespace
}  // namespace DravikRenderTest
