#include "plot/PlotBuilder.h"

#include <sys/stat.h>

#include <new>
#include <utility>

#include "base/FloatErrors.h"
#include "base/MemoryLimits.h"
#include "base/TextConvert.h"
#include "plot/PlotAxis.h"
#include "plot/PlotSurface.h"
#include "plot/RunRecord.h"

namespace DravikPlot {

bool IsExistingFile(const std::string& name) {
  if (name.empty()) return false;
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Everything is built into locals and handed to the view only at the end, so
// a build that fails on the file or on the arithmetic leaves the picture and
// the labels as they were.
void BuildPlot(const std::string& fileName, const TPlotOptions& options, char decimalSeparator,
               std::uint32_t buttonFace, TPlotView& view) {
  // The two columns, read in full; the file is closed before any arithmetic.
  TRecordFile file;
  file.Open(fileName);
  const std::int32_t n = file.RowCount();
  const int cx = options.ColumnX, cy = options.ColumnY;
  std::vector<long double> X, Y;
  // Both columns are checked against what the process can get before
  // either is allocated: a huge file is refused, not read into memory the
  // system would take back by ending the process.
  DravikBase::CheckAffordable(2 * (static_cast<long double>(n) + 1) * sizeof(long double));
  try {
    X.assign(std::size_t(n) + 1, 0.0L);
    Y.assign(std::size_t(n) + 1, 0.0L);
  } catch (const std::bad_alloc&) {
    throw DravikBase::EOutOfMemory();
  }
  file.ReadRecordColumn(cx, n, X);
  file.ReadRecordColumn(cy, n, Y);
  file.Close();

  // Bounds and their options, horizontal axis first.
  DravikBase::ClearFloatFlags();
  TAxisBounds bx = FindBounds(X, n);
  ApplyBoundOptions(bx, options.MaxX, options.MinX);
  TAxisBounds by = FindBounds(Y, n);
  ApplyBoundOptions(by, options.MaxY, options.MinY);

  // The label values, in the order they are written.
  std::array<long double, PlotLabelCount> values{};
  values[PlotMinYLabel] = by.Min;
  values[PlotM1YLabel] = AxisLabelValue(by.Min, by.Max, 1, 7);
  values[PlotM2YLabel] = AxisLabelValue(by.Min, by.Max, 2, 7);
  values[PlotM3YLabel] = AxisLabelValue(by.Min, by.Max, 3, 7);
  values[PlotM4YLabel] = AxisLabelValue(by.Min, by.Max, 4, 7);
  values[PlotM5YLabel] = AxisLabelValue(by.Min, by.Max, 5, 7);
  values[PlotM6YLabel] = AxisLabelValue(by.Min, by.Max, 6, 7);
  values[PlotMaxYLabel] = by.Max;
  values[PlotMinXLabel] = bx.Min;
  values[PlotMidXLabel] = AxisLabelValue(bx.Min, bx.Max, 1, 2);
  values[PlotMaxXLabel] = bx.Max;
  std::array<std::string, PlotLabelCount> labels;
  for (int i = 0; i < PlotLabelCount; ++i)
    labels[i] = DravikBase::RealToText(values[i], decimalSeparator);

  // Clear to the button face.
  TPlotSurface surface(PlotWidth, PlotHeight);
  surface.FillRect(0, 0, PlotWidth, PlotHeight, buttonFace);

  // The grid; the lines at x = 1000 and y = 700 fall outside.
  surface.SetPenColor(SilverColor);
  for (int i = 1; i <= 10; ++i) {
    surface.MoveTo(100 * i, 0);
    surface.LineTo(100 * i, PlotHeight);
  }
  for (int j = 1; j <= 7; ++j) {
    surface.MoveTo(0, 100 * j);
    surface.LineTo(PlotWidth, 100 * j);
  }

  // The polyline through the points of rows 0 .. n-1. An axis
  // without a usable span (equal bounds, an infinite bound) or a file
  // without a whole row gives no polyline.
  const TAxisMap mapX(bx.Min, bx.Max, PlotWidth);
  const TAxisMap mapY(by.Min, by.Max, PlotHeight);
  if (n >= 1 && mapX.Valid() && mapY.Valid()) {
    surface.SetPenColor(BlueColor);
    const long double height = PlotHeight;
    surface.MoveTo(mapX.Pixel(X[1]), height - mapY.Pixel(Y[1]));
    for (std::int32_t i = 2; i <= n; ++i)
      surface.LineTo(mapX.Pixel(X[i]), height - mapY.Pixel(Y[i]));
  }
  // Far-out points may have overflowed on their way to the clip; they are
  // no error, so no flag of theirs is left behind.
  DravikBase::ClearFloatFlags();

  view.Pixels.swap(surface.Pixels());
  view.Labels = std::move(labels);
}

}  // namespace DravikPlot
