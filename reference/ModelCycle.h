// The model part of a run's cycle, for the tests and the benchmark, with
// each scheme's step in the model and in the plain reference side by side.
#pragma once

#include <cstdint>

namespace DravikReference {

using TStep = void (*)();

/// A scheme's name and its step in the model and in the reference.
struct TScheme {
  const char* name;
  TStep fast;
  TStep reference;
};

/// Verlet, Runge-Kutta and Euler, in the order of the scheme panel.
extern const TScheme Schemes[3];

/// A fresh run of n molecules at the window's opening values, as Start sets
/// it up, with the random generator seeded by `seed`: the model reset, the
/// block placed, cycle 1 next with a step of 0.
void StartModelRun(std::int32_t n, std::uint64_t seed);

/// One cycle of the run's model part, in the run's order: step, energy
/// accounting (count), commit, walls, surface; then the base step for the
/// next cycle and the cycle counter.
void ModelCycle(TStep step, TStep count);

}  // namespace DravikReference
