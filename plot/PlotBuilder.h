// The plot builder of the plotting tab: reads two columns of a run-record
// file and draws one against the other over a grid, with eleven labels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace DravikPlot {

inline constexpr int PlotWidth = 1000;
inline constexpr int PlotHeight = 700;

/// The eleven value labels, in the order the builder writes them.
enum TPlotLabel {
  PlotMinYLabel,
  PlotM1YLabel,
  PlotM2YLabel,
  PlotM3YLabel,
  PlotM4YLabel,
  PlotM5YLabel,
  PlotM6YLabel,
  PlotMaxYLabel,
  PlotMinXLabel,
  PlotMidXLabel,
  PlotMaxXLabel,
  PlotLabelCount
};

/// The selections of the settings panel: column indices (-1 when a selector
/// was typed over) and the bound options (radio group indices).
struct TPlotOptions {
  int ColumnX = 0, ColumnY = 0;
  int MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

/// What a build shows: the 1000 x 700 picture (0xAARRGGBB, rows top to
/// bottom) and the label texts.
struct TPlotView {
  std::vector<std::uint32_t> Pixels = std::vector<std::uint32_t>(PlotWidth * PlotHeight, 0);
  std::array<std::string, PlotLabelCount> Labels;
};

/// True when name denotes an existing file that is not a folder.
bool IsExistingFile(const std::string& name);

/// Builds the plot of an existing file: reads, bounds, labels, clearing,
/// grid and polyline. On a failed file step throws EInOutError and leaves
/// view as it was.
///
/// The build is made in locals and handed to view only when it is complete,
/// so every failure leaves the picture and the labels as they were:
/// - EInOutError: a file step failed (open, size, a read, column -1, close);
/// - DravikBase::EFloatError: a NaN in a column read ("Invalid floating
///   point operation", as comparing it would be), "Двойной максимум" of a
///   maximum above half the 80-bit range ("Floating point overflow"), or a
///   label of an axis with both bounds infinite (INF - INF, invalid);
/// - DravikBase::EOutOfMemory: the two columns do not fit in memory.
/// Labels never overflow for finite bounds: their intermediates are carried
/// beyond the 80-bit range (see AxisLabelValue). A file without a whole row,
/// or an axis whose bounds are equal or not finite, gets its labels, the
/// clearing and the grid, and no polyline. Points far outside the picture
/// are clipped; they raise no error.
void BuildPlot(const std::string& fileName, const TPlotOptions& options, char decimalSeparator,
               std::uint32_t buttonFace, TPlotView& view);

}  // namespace DravikPlot
