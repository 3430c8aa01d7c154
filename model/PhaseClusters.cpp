#include "model/PhaseClusters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "model/DravikCore.h"

namespace DravikCore {

namespace {

/// Union-find over the molecules, with path halving and union by size.
class TLinks {
 public:
  explicit TLinks(std::int32_t n) : parent_(n + 1), size_(n + 1, 1) {
    std::iota(parent_.begin(), parent_.end(), 0);
  }
  std::int32_t Root(std::int32_t k) {
    while (parent_[k] != k) {
      parent_[k] = parent_[parent_[k]];
      k = parent_[k];
    }
    return k;
  }
  void Link(std::int32_t a, std::int32_t b) {
    a = Root(a);
    b = Root(b);
    if (a == b) return;
    if (size_[a] < size_[b]) std::swap(a, b);
    parent_[b] = a;
    size_[a] += size_[b];
  }
  std::int32_t Size(std::int32_t root) const { return size_[root]; }

 private:
  std::vector<std::int32_t> parent_;
  std::vector<std::int32_t> size_;
};

/// A molecule's position, copied in the grid's order so that the molecules
/// of nearby cells lie near each other in memory.
struct TPlace {
  long double X, Y;
};

/// Linked: closer than the linking distance, by the same arithmetic for
/// every pair, however the pair was found.
bool Close(const TPlace& a, const TPlace& b, long double link2) {
  const long double dx = b.X - a.X, dy = b.Y - a.Y;
  return dx * dx + dy * dy < link2;
}

/// An occupied cell of the grid: its column and row, and its molecules,
/// order[Begin, End).
struct TCell {
  std::int64_t Column, Row;
  std::int32_t Begin, End;
};

/// Links every pair of the given molecules (finite positions in the vessel's
/// region) closer than link > 0.
void LinkNeighbours(const std::vector<std::int32_t>& inside, long double link, TLinks& links) {
  const long double link2 = link * link;
  long double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (const std::int32_t k : inside) {
    left = std::min(left, Atoms[k].X);
    right = std::max(right, Atoms[k].X);
    bottom = std::min(bottom, Atoms[k].Y);
    top = std::max(top, Atoms[k].Y);
  }
  // Cells of a side 1/1.5 of the linking distance: two molecules of one cell
  // are then at most 0.95 of it apart and are linked without comparing them,
  // so a crowd in one spot costs no more than the same molecules spread out.
  // Linked molecules are at most two cells apart in either direction. Only
  // the occupied cells are kept, so the cost follows the molecules and not
  // the vessel's area.
  //
  // The shortcut needs room: a square of the distance that neither
  // underflows nor overflows, and few enough cells across for the rounding
  // of a cell's number to stay far below the margin. Without it the cells
  // are larger where they must be, and the molecules of a cell are compared
  // in pairs.
  constexpr long double Finest = 1.5L;
  constexpr long double MostCells = 0x1p40L;  // across the molecules, either way
  long double cell = link / Finest;
  const long double spanX = right - left, spanY = top - bottom;
  const bool whole = std::isnormal(link2) && std::max(spanX, spanY) / cell < MostCells;
  if (!whole)
    cell = std::max(
        {cell, right / MostCells - left / MostCells, top / MostCells - bottom / MostCells});
  // A region wider than the largest number (a vessel beyond LDBL_MAX / 3) is
  // numbered in quarters, which are exact.
  const long double scale = std::isfinite(spanX) && std::isfinite(spanY) ? 1 : 0.25L;
  const long double scaledCell = cell * scale;
  const auto number = [&](long double from, long double x) -> std::int64_t {
    // Through a double, whose conversion to an integer needs no switch of
    // the x87 rounding mode: below 2^41 its rounding moves a molecule by
    // under a thousandth of a cell, well inside the margins above.
    const double q = static_cast<double>((x * scale - from * scale) / scaledCell);
    // Not below 0 (x is not below from); a number out of range or no number
    // (only of an absurd cell) goes into one last cell.
    return q < 2 * static_cast<double>(MostCells) ? static_cast<std::int64_t>(q)
                                                  : static_cast<std::int64_t>(2 * MostCells);
  };

  // The molecules in order of their cells, row by row, and the occupied
  // cells. Where the molecules' box holds few cells for their number, they
  // are counted into place cell by cell; otherwise (a thin gas in a large
  // vessel) sorted by cell.
  const std::size_t count = inside.size();
  std::vector<std::int64_t> rowOf(count), columnOf(count);
  std::int64_t columns = 0, rows = 0;
  for (std::size_t e = 0; e < count; ++e) {
    rowOf[e] = number(bottom, Atoms[inside[e]].Y);
    columnOf[e] = number(left, Atoms[inside[e]].X);
    columns = std::max(columns, columnOf[e] + 1);
    rows = std::max(rows, rowOf[e] + 1);
  }
  std::vector<std::int32_t> order(count);
  std::vector<TCell> cells;
  const std::int64_t most = 4 * static_cast<std::int64_t>(count) + 16;
  if (columns <= most / rows) {
    std::vector<std::int32_t> start(static_cast<std::size_t>(columns * rows) + 1, 0);
    for (std::size_t e = 0; e < count; ++e) ++start[rowOf[e] * columns + columnOf[e] + 1];
    for (std::size_t c = 1; c < start.size(); ++c) {
      if (start[c] > 0) {
        const std::int64_t id = static_cast<std::int64_t>(c) - 1;
        cells.push_back({id % columns, id / columns, start[c - 1], start[c - 1] + start[c]});
      }
      start[c] += start[c - 1];
    }
    for (std::size_t e = 0; e < count; ++e)
      order[start[rowOf[e] * columns + columnOf[e]]++] = inside[e];
  } else {
    // Sorted by the cell's number in row order, which fits in 64 bits for
    // any vessel that is not absurdly large against the linking distance;
    // for one that is, by row and column.
    struct TEntry {
      std::uint64_t Key;
      std::int32_t Index;
    };
    std::vector<TEntry> entries(count);
    const bool keyed = rows <= std::numeric_limits<std::int64_t>::max() / columns;
    for (std::size_t e = 0; e < count; ++e)
      entries[e] = {keyed ? static_cast<std::uint64_t>(rowOf[e] * columns + columnOf[e]) : 0,
                    static_cast<std::int32_t>(e)};
    if (keyed)
      std::sort(entries.begin(), entries.end(),
                [](const TEntry& a, const TEntry& b) { return a.Key < b.Key; });
    else
      std::sort(entries.begin(), entries.end(), [&](const TEntry& a, const TEntry& b) {
        return rowOf[a.Index] != rowOf[b.Index] ? rowOf[a.Index] < rowOf[b.Index]
                                                : columnOf[a.Index] < columnOf[b.Index];
      });
    for (std::size_t e = 0; e < count; ++e) {
      const std::int32_t m = entries[e].Index;
      order[e] = inside[m];
      if (cells.empty() || cells.back().Row != rowOf[m] || cells.back().Column != columnOf[m])
        cells.push_back({columnOf[m], rowOf[m], static_cast<std::int32_t>(e), 0});
      cells.back().End = static_cast<std::int32_t>(e) + 1;
    }
  }

  std::vector<TPlace> place(count);
  for (std::size_t e = 0; e < count; ++e) place[e] = {Atoms[order[e]].X, Atoms[order[e]].Y};

  // Two cells: with the shortcut, one link between them joins them whole
  // (the later cell's own molecules are joined when its turn comes), and
  // cells already joined need no comparison.
  const auto linkCells = [&](const TCell& a, const TCell& b) {
    if (whole && links.Root(order[a.Begin]) == links.Root(order[b.Begin])) return;
    for (std::int32_t i = a.Begin; i < a.End; ++i)
      for (std::int32_t j = b.Begin; j < b.End; ++j)
        if (Close(place[i], place[j], link2)) {
          links.Link(order[i], order[j]);
          if (whole) return;
        }
  };
  // Each cell with itself, the two after it in its row and the five around
  // it in each of the two rows above, so every pair of cells up to two apart
  // is taken once. The cells are in row order, so the first candidate of
  // each row above only moves on.
  std::size_t above[2] = {0, 0};
  for (std::size_t c = 0; c < cells.size(); ++c) {
    const TCell& here = cells[c];
    if (whole) {
      for (std::int32_t i = here.Begin + 1; i < here.End; ++i)
        links.Link(order[here.Begin], order[i]);
    } else {
      for (std::int32_t i = here.Begin; i < here.End; ++i)
        for (std::int32_t j = i + 1; j < here.End; ++j)
          if (Close(place[i], place[j], link2)) links.Link(order[i], order[j]);
    }
    for (std::size_t d = c + 1; d < cells.size() && d <= c + 2 && cells[d].Row == here.Row &&
                                cells[d].Column <= here.Column + 2;
         ++d)
      linkCells(here, cells[d]);
    for (std::int64_t up = 1; up <= 2; ++up) {
      const std::int64_t row = here.Row + up;
      std::size_t& d = above[up - 1];
      while (d < cells.size() &&
             (cells[d].Row < row || (cells[d].Row == row && cells[d].Column < here.Column - 2)))
        ++d;
      for (std::size_t e = d;
           e < cells.size() && cells[e].Row == row && cells[e].Column <= here.Column + 2; ++e)
        linkCells(here, cells[e]);
    }
  }
}

}  // namespace

long double TClusterCount::CondensedTemperature() const {
  return Condensed == 0 ? 0 : CondensedEk / (Condensed * ConstK);
}

long double TClusterCount::RestTemperature() const {
  return Rest == 0 ? 0 : RestEk / (Rest * ConstK);
}

TClusterCount CountClusters(long double linkDistance, std::int32_t minSize) {
  TClusterCount count;
  const std::int32_t n =
      std::max<std::int64_t>(0, std::min<std::int64_t>(ConstN, std::int64_t(Atoms.size()) - 1));
  count.InCondensed.assign(static_cast<std::size_t>(n) + 1, 0);
  if (n == 0) return count;

  // Only the molecules in the vessel's region go on the grid, judged by the
  // walls' own escape test: a molecule the walls have given up on is left
  // where it flew, however far, and would otherwise stretch the grid over
  // any distance. It stands alone, as one whose position is no number does.
  const long double l = ConstL;
  const long double twoL = 2 * l;
  std::vector<std::int32_t> inside;
  inside.reserve(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) {
    const TAtomRec& a = Atoms[k];
    if (std::isfinite(a.X) && std::isfinite(a.Y) && std::islessequal(a.X, twoL) &&
        std::islessequal(a.Y, twoL) && std::isgreaterequal(a.X, -l) && std::isgreaterequal(a.Y, -l))
      inside.push_back(k);
  }
  count.Outside = n - static_cast<std::int32_t>(inside.size());
  TLinks links(n);
  if (!inside.empty() && linkDistance > 0) LinkNeighbours(inside, linkDistance, links);

  for (std::int32_t k = 1; k <= n; ++k) {
    const std::int32_t root = links.Root(k);
    const std::int32_t size = links.Size(root);
    if (root == k) {
      ++count.Clusters;
      count.Largest = std::max(count.Largest, size);
    }
    const TAtomRec& a = Atoms[k];
    const long double ek = (a.VX * a.VX + a.VY * a.VY) * ConstM / 2;
    if (size >= minSize) {
      count.InCondensed[k] = 1;
      ++count.Condensed;
      count.CondensedEk += ek;
    } else {
      ++count.Rest;
      count.RestEk += ek;
    }
  }
  return count;
}

TClusterCount CountClusters() {
  return CountClusters(DefaultLinkDistance * ConstR0, DefaultMinClusterSize);
}

}  // namespace DravikCore
