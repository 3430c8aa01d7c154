// A series of points reduced to what a plot of a given width can show: the
// consecutive points that fall into one pixel column are replaced by the
// first, the least, the largest and the last of them, in the order they
// came. The polyline through what is kept covers the same pixels as the one
// through every point, so a graph costs its width to draw, not its length.
#pragma once

#include <cstdint>
#include <vector>

namespace DravikApp {

/// One point kept: its coordinates in the series' own units.
struct TKeptPoint {
  double X = 0, Y = 0;
  bool operator==(const TKeptPoint&) const = default;
};

class TColumnReduction {
 public:
  /// Starts over for a plot of `columns` pixel columns spanning x from x0 to
  /// x1 (x1 > x0; a point outside goes to the nearest column).
  void Reset(double x0, double x1, int columns);
  /// Whether the reduction is for this plot.
  bool Fits(double x0, double x1, int columns) const {
    return x0 == x0_ && x1 == x1_ && columns == columns_;
  }

  /// Takes the next point; one with no number (x or y) breaks the line.
  void Add(double x, double y);

  /// The pieces of the line, each a polyline of the points kept (a break
  /// starts a new piece). Consecutive points that fall into one column give
  /// at most four, first and last included; the first and last points of
  /// each piece are always kept.
  const std::vector<std::vector<TKeptPoint>>& Pieces();
  /// The points kept so far, over all pieces.
  std::size_t Points();

 private:
  /// Consecutive points of one piece in one column.
  struct TRun {
    std::int64_t Column = 0;
    TKeptPoint First, Low, High, Last;
    std::uint64_t FirstAt = 0, LowAt = 0, HighAt = 0, LastAt = 0;
    bool StartsPiece = false;
  };
  void Emit(const TRun& run);

  double x0_ = 0, x1_ = 1;
  int columns_ = 1;
  double scale_ = 1;
  std::vector<TRun> runs_;
  bool broken_ = true;  ///< the next point starts a piece
  std::uint64_t added_ = 0;
  /// The pieces emitted: those of the first closedRuns_ runs, then, when
  /// tailEmitted_, the last run's from the given piece count and size on.
  std::vector<std::vector<TKeptPoint>> pieces_;
  std::size_t closedRuns_ = 0;
  bool tailEmitted_ = false;
  std::size_t tailPieces_ = 0, tailSize_ = 0;
};

}  // namespace DravikApp
