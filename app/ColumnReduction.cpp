/*
 * Gathers incoming points into runs, a run being consecutive points in the same column, and turns
 * the runs into polylines on request. Add changes only the newest run, so earlier ones are final
 * and Pieces can append them once, redoing just the last. The vector Pieces returns is the
 * object's own, and later calls to Pieces or Reset rewrite it.
 */
#include "app/ColumnReduction.h"

#include <algorithm>
#include <cmath>

namespace DravikApp {

void TColumnReduction::Reset(double x0, double x1, int columns) {
  x0_ = x0;
  x1_ = x1;
  columns_ = columns < 1 ? 1 : columns;
  scale_ = columns_ / (x1 - x0);
  runs_.clear();
  broken_ = true;
  added_ = 0;
  closedRuns_ = 0;
  tailEmitted_ = false;
  pieces_.clear();
}

void TColumnReduction::Add(double x, double y) {
  const std::uint64_t at = added_++;
  if (!std::isfinite(x) || !std::isfinite(y)) {
    broken_ = true;
    return;
  }
  // Clamped while still a double, since converting a value too large for the integer type is
  // undefined. With x from 0 to 10 and 5 columns, x = 7 gives column 3, and x = 10 gives 5,
  // clamped to 4.
  const double place = std::floor((x - x0_) * scale_);
  const std::int64_t column = place < 0           ? 0
                              : place >= columns_ ? columns_ - 1
                                                  : static_cast<std::int64_t>(place);
  const TKeptPoint point{x, y};
  // A line that comes back to a column it left opens a new run there, which keeps the drawing
  // order.
  if (!broken_ && !runs_.empty() && runs_.back().Column == column) {
    TRun& run = runs_.back();
    run.Last = point;
    run.LastAt = at;
    if (y < run.Low.Y) {
      run.Low = point;
      run.LowAt = at;
    }
    if (y > run.High.Y) {
      run.High = point;
      run.HighAt = at;
    }
    return;
  }
  TRun run;
  run.Column = column;
  run.First = run.Low = run.High = run.Last = point;
  run.FirstAt = run.LowAt = run.HighAt = run.LastAt = at;
  run.StartsPiece = broken_;
  broken_ = false;
  runs_.push_back(run);
}

void TColumnReduction::Emit(const TRun& run) {
  if (run.StartsPiece || pieces_.empty()) pieces_.emplace_back();
  std::vector<TKeptPoint>& piece = pieces_.back();
  // The run's points in the order they came, each once.
  const std::pair<std::uint64_t, TKeptPoint> points[] = {{run.FirstAt, run.First},
                                                         {run.LowAt, run.Low},
                                                         {run.HighAt, run.High},
                                                         {run.LastAt, run.Last}};
  std::uint64_t order[4] = {0, 1, 2, 3};
  // One point may hold several roles under one arrival number: y values 2, 5, 1 give arrivals 0,
  // 2, 1, 2, sorted to 0, 1, 2, 2, so three points are kept.
  std::sort(order, order + 4,
            [&](std::uint64_t a, std::uint64_t b) { return points[a].first < points[b].first; });
  std::uint64_t previous = 0;
  // Needed because arrival 0 would otherwise match the initial previous and be dropped.
  bool any = false;
  for (std::uint64_t i : order) {
    if (any && points[i].first == previous) continue;
    piece.push_back(points[i].second);
    previous = points[i].first;
    any = true;
  }
}

const std::vector<std::vector<TKeptPoint>>& TColumnReduction::Pieces() {
  // The runs before the last are final and emitted once; the last one may
  // still grow, so its points are taken back and emitted anew.
  if (tailEmitted_) {
    pieces_.resize(tailPieces_);
    // If the tail had opened its own piece, this size is already right and nothing is cut.
    if (!pieces_.empty()) pieces_.back().resize(tailSize_);
    tailEmitted_ = false;
  }
  while (closedRuns_ + 1 < runs_.size()) Emit(runs_[closedRuns_++]);
  if (closedRuns_ < runs_.size()) {
    tailPieces_ = pieces_.size();
    tailSize_ = pieces_.empty() ? 0 : pieces_.back().size();
    // closedRuns_ stays put, so this run is emitted again next time.
    Emit(runs_.back());
    tailEmitted_ = true;
  }
  return pieces_;
}

std::size_t TColumnReduction::Points() {
  std::size_t points = 0;
  for (const auto& piece : Pieces()) points += piece.size();
  return points;
}

}  // namespace DravikApp
