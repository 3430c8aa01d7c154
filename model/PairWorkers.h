// Internal to the model: a second thread for the quadratic pair passes.
//
// The passes split their work so that every molecule's sums are still taken
// in increasing partner order; results are therefore bit-identical whether
// one or two threads run them. The worker is started once and reused: a
// cycle creates no thread and allocates nothing.
#pragma once

#include "model/DravikCore.h"

namespace DravikCore {

// PairThreads and SetPairThreads, which choose one or two threads, are
// public: see DravikCore.h.

/// The number of processors this process may run on; the default of
/// PairThreads is two when this is at least two.
int AvailableCores();

namespace detail {
void RunOnBothThreads(void (*fn)(void*, int), void* context);
}

/// Runs task(0) on the calling thread and task(1) on the worker and returns
/// when both are done. Floating-point flags raised by the worker are raised
/// on the calling thread too, so the caller's flag test sees them.
template <class F>
void RunOnBothThreads(F& task) {
  detail::RunOnBothThreads([](void* context, int part) { (*static_cast<F*>(context))(part); },
                           &task);
}

}  // namespace DravikCore
