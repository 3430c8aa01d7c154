// Internal to the model: the threads of the quadratic pair passes.
//
// The passes split their work so that every molecule's sums are still taken
// in increasing partner order; results are therefore bit-identical whatever
// the number of threads. The workers are started once and reused: a cycle
// creates no thread and allocates nothing.
#pragma once

#include <exception>

#include "model/DravikCore.h"

namespace DravikCore {

// PairThreads and SetPairThreads, which choose the number of threads, are
// public: see DravikCore.h.

/// The most threads a pass may use.
inline constexpr int MaxPairThreads = 64;

/// The number of processors this process may run on (its affinity mask);
/// the default of PairThreads.
int AvailableCores();

namespace detail {
void RunOnThreads(int parts, void (*fn)(void*, int), void* context);
}

/// Runs task(0) on the calling thread and task(1) .. task(parts - 1) on the
/// workers, and returns when every part is done. Floating-point flags raised
/// by a worker are raised on the calling thread too, so the caller's flag
/// test sees them. When parts throw, every part is still waited for, and
/// then the exception of the lowest-numbered part that threw leaves here.
template <class F>
void RunOnThreads(int parts, F& task) {
  detail::RunOnThreads(
      parts, [](void* context, int part) { (*static_cast<F*>(context))(part); }, &task);
}

/// RunOnThreads with two parts.
template <class F>
void RunOnBothThreads(F& task) {
  RunOnThreads(2, task);
}

}  // namespace DravikCore
