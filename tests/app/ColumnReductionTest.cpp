// The reduction of a live graph's samples to the plot's pixel columns: what
// is drawn must cover what every sample would have covered.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "app/ColumnReduction.h"

namespace {

using DravikApp::TColumnReduction;
using DravikApp::TKeptPoint;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

struct TCase {
  std::string Name;
  std::vector<TKeptPoint> Samples;
  int Columns;
  bool MonotoneX;
};

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  // A noisy oscillation against a growing time: many samples a column.
  {
    TCase c{"time", {}, 50, true};
    for (int i = 0; i < 20000; ++i)
      c.Samples.push_back({i * 1e-13, std::sin(i * 0.01) + 0.3 * std::sin(i * 1.7)});
    cases.push_back(c);
  }
  // X running back and forth (a quantity against another that is no clock):
  // the same columns are crossed again and again.
  {
    TCase c{"back and forth", {}, 40, false};
    for (int i = 0; i < 5000; ++i)
      c.Samples.push_back({std::sin(i * 0.013) * 3 + 7, std::cos(i * 0.031) + i * 1e-4});
    cases.push_back(c);
  }
  // Samples with no number break the line, at the start, inside and at the
  // end; one lone sample between two breaks.
  {
    TCase c{"breaks", {}, 30, true};
    c.Samples.push_back({NaN, 1});
    for (int i = 0; i < 3000; ++i) {
      const bool gap = (i >= 1000 && i < 1010) || i == 2000 || i == 2002;
      c.Samples.push_back({i * 1.0, gap ? NaN : std::sin(i * 0.05) * (i % 7)});
    }
    c.Samples.push_back({3000.0, NaN});
    cases.push_back(c);
  }
  // Fewer samples than columns: every sample is kept.
  {
    TCase c{"sparse", {}, 500, true};
    for (int i = 0; i < 100; ++i) c.Samples.push_back({i * 0.5, i % 3 * 1.0});
    cases.push_back(c);
  }
  return cases;
}

void Bounds(const std::vector<TKeptPoint>& samples, double& x0, double& x1) {
  x0 = std::numeric_limits<double>::infinity();
  x1 = -x0;
  for (const TKeptPoint& p : samples)
    if (std::isfinite(p.X) && std::isfinite(p.Y)) {
      x0 = std::min(x0, p.X);
      x1 = std::max(x1, p.X);
    }
}

int Column(double x, double x0, double x1, int columns) {
  const int c = static_cast<int>(std::floor((x - x0) * (columns / (x1 - x0))));
  return std::clamp(c, 0, columns - 1);
}

TEST(ColumnReduction, KeepsEveryColumnsExtremesAndEveryPiecesEnds) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    double x0, x1;
    Bounds(c.Samples, x0, x1);
    TColumnReduction reduction;
    reduction.Reset(x0, x1, c.Columns);
    for (const TKeptPoint& p : c.Samples) reduction.Add(p.X, p.Y);
    const auto& pieces = reduction.Pieces();

    // The stretches of samples with numbers, each a piece of the line.
    std::vector<std::vector<std::size_t>> stretches;
    bool broken = true;
    for (std::size_t i = 0; i < c.Samples.size(); ++i) {
      const TKeptPoint& p = c.Samples[i];
      if (!std::isfinite(p.X) || !std::isfinite(p.Y)) {
        broken = true;
        continue;
      }
      if (broken) stretches.emplace_back();
      broken = false;
      stretches.back().push_back(i);
    }
    ASSERT_EQ(pieces.size(), stretches.size());

    std::size_t kept = 0;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      const auto& piece = pieces[k];
      const auto& stretch = stretches[k];
      ASSERT_FALSE(piece.empty());
      kept += piece.size();
      // Each kept point is a sample of the stretch, in the order they came.
      std::size_t at = 0;
      for (const TKeptPoint& p : piece) {
        while (at < stretch.size() && !(c.Samples[stretch[at]] == p)) ++at;
        ASSERT_LT(at, stretch.size()) << "a point that is no sample, or out of order";
        ++at;
      }
      EXPECT_EQ(piece.front(), c.Samples[stretch.front()]);
      EXPECT_EQ(piece.back(), c.Samples[stretch.back()]);
      // Every column's least and largest sample is drawn in that column.
      std::map<int, std::pair<double, double>> extremes, drawn;
      for (std::size_t i : stretch) {
        const TKeptPoint& p = c.Samples[i];
        auto [it, fresh] = extremes.try_emplace(Column(p.X, x0, x1, c.Columns), p.Y, p.Y);
        it->second = {std::min(it->second.first, p.Y), std::max(it->second.second, p.Y)};
      }
      for (const TKeptPoint& p : piece) {
        auto [it, fresh] = drawn.try_emplace(Column(p.X, x0, x1, c.Columns), p.Y, p.Y);
        it->second = {std::min(it->second.first, p.Y), std::max(it->second.second, p.Y)};
      }
      EXPECT_EQ(drawn, extremes);
    }
    // Against a clock, at most four points a column and piece.
    if (c.MonotoneX) {
      EXPECT_LE(kept, 4u * c.Columns + 4 * pieces.size());
    }
    if (c.Name == "sparse") {
      EXPECT_EQ(kept, c.Samples.size());
    }
    EXPECT_EQ(reduction.Points(), kept);
  }
}

// A reduction fed in pieces, looked at between them as a live graph is,
// ends as one fed everything at once.
TEST(ColumnReduction, AddingInStepsGivesWhatAddingAllAtOnceGives) {
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Name);
    double x0, x1;
    Bounds(c.Samples, x0, x1);
    TColumnReduction whole, steps;
    whole.Reset(x0, x1, c.Columns);
    steps.Reset(x0, x1, c.Columns);
    for (const TKeptPoint& p : c.Samples) whole.Add(p.X, p.Y);
    std::size_t step = 1;
    for (std::size_t i = 0; i < c.Samples.size();) {
      for (std::size_t end = std::min(c.Samples.size(), i + step); i < end; ++i)
        steps.Add(c.Samples[i].X, c.Samples[i].Y);
      steps.Pieces();
      step = step * 3 % 97 + 1;
    }
    EXPECT_EQ(steps.Pieces(), whole.Pieces());
    EXPECT_TRUE(whole.Fits(x0, x1, c.Columns));
    EXPECT_FALSE(whole.Fits(x0, x1 * 2, c.Columns));
  }
}

}  // namespace
