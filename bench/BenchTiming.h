// What the small benchmarks share: the time of one call of a part, and the
// median of a figure over rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace DravikBench {

/// Microseconds per call of f, over `repeats` calls.
template <class F>
double MicrosecondsPerCall(F&& f, int repeats) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repeats; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         repeats;
}

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t half = values.size() / 2;
  return values.size() % 2 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace DravikBench
