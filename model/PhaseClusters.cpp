#include "model/PhaseClusters.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

  // The grid covers the molecules' bounding box (not the vessel: a block in
  // a large vessel then still spreads over many cells). Its cells are at
  // least the linking distance wide, and at most about 4 per molecule, so
  // clearing it costs no more than a pass over the molecules.
  long double left = INFINITY, right = -INFINITY, bottom = INFINITY, top = -INFINITY;
  for (std::int32_t k = 1; k <= n; ++k) {
    const TAtomRec& a = Atoms[k];
    if (!std::isfinite(a.X) || !std::isfinite(a.Y)) continue;
    left = std::min(left, a.X);
    right = std::max(right, a.X);
    bottom = std::min(bottom, a.Y);
    top = std::max(top, a.Y);
  }
  TLinks links(n);
  const long double link2 = linkDistance * linkDistance;
  if (left <= right && linkDistance > 0) {
    const long double width = right - left, height = top - bottom;
    const long double most = 4.0L * n + 16;
    long double cell = linkDistance;
    if ((width / cell + 1) * (height / cell + 1) > most) {
      cell = std::max(cell, std::sqrt(width * height / most));
      while ((width / cell + 1) * (height / cell + 1) > most) cell *= 1.25L;
    }
    const std::int64_t columns = static_cast<std::int64_t>(width / cell) + 1;
    const std::int64_t rows = static_cast<std::int64_t>(height / cell) + 1;
    // Molecules chained by cell: head per cell, next per molecule.
    std::vector<std::int32_t> head(static_cast<std::size_t>(columns * rows), 0);
    std::vector<std::int32_t> next(static_cast<std::size_t>(n) + 1, 0);
    std::vector<std::int64_t> cellOf(static_cast<std::size_t>(n) + 1, -1);
    for (std::int32_t k = n; k >= 1; --k) {
      const TAtomRec& a = Atoms[k];
      if (!std::isfinite(a.X) || !std::isfinite(a.Y)) continue;
      const std::int64_t i = std::min<std::int64_t>((a.X - left) / cell, columns - 1);
      const std::int64_t j = std::min<std::int64_t>((a.Y - bottom) / cell, rows - 1);
      const std::int64_t c = j * columns + i;
      cellOf[k] = c;
      next[k] = head[c];
      head[c] = k;
    }
    // Each molecule against the later ones of its own cell and all of the
    // four neighbour cells ahead of it (right, and the row above), so every
    // pair of neighbouring cells is compared once.
    constexpr std::int64_t ahead[4][2] = {{1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    for (std::int32_t k = 1; k <= n; ++k) {
      if (cellOf[k] < 0) continue;
      const TAtomRec& a = Atoms[k];
      const std::int64_t i = cellOf[k] % columns, j = cellOf[k] / columns;
      auto compare = [&](std::int32_t other) {
        for (; other != 0; other = next[other]) {
          const long double dx = Atoms[other].X - a.X, dy = Atoms[other].Y - a.Y;
          if (dx * dx + dy * dy < link2) links.Link(k, other);
        }
      };
      compare(next[k]);
      for (const auto& [di, dj] : ahead) {
        const std::int64_t ni = i + di, nj = j + dj;
        if (ni < 0 || ni >= columns || nj >= rows) continue;
        compare(head[nj * columns + ni]);
      }
    }
  }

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
