// Internal to the model: how far the pair pass in progress has come, written
// by the passes in batches of pairs and read by whoever waits for them
// (see PassProgress in DravikCore.h).
#pragma once

#include <atomic>
#include <cstdint>

#include "model/DravikCore.h"

namespace DravikCore {

namespace detail {
inline std::atomic<int> PassKindNow{0};
inline std::atomic<std::int64_t> PassUnitsDone{0};
inline std::atomic<std::int64_t> PassUnitsTotal{1};
}  // namespace detail

/// A pass of `units` pairs (or molecules) begins; none of them done.
inline void BeginPass(TPassKind kind, std::int64_t units) {
  detail::PassUnitsDone.store(0, std::memory_order_relaxed);
  detail::PassUnitsTotal.store(units > 0 ? units : 1, std::memory_order_relaxed);
  detail::PassKindNow.store(static_cast<int>(kind), std::memory_order_relaxed);
}

/// The pass has ended (or stopped).
inline void EndPass() { detail::PassKindNow.store(0, std::memory_order_relaxed); }

/// Ends the pass when it goes out of scope, however it is left.
class TPassScope {
 public:
  TPassScope(TPassKind kind, std::int64_t units) { BeginPass(kind, units); }
  TPassScope(const TPassScope&) = delete;
  TPassScope& operator=(const TPassScope&) = delete;
  ~TPassScope() { EndPass(); }
};

/// A thread's count of done units, published to the shared counter only now
/// and then: a pass of a thousand molecules touches the shared line a few
/// dozen times, not once a row.
class TPassCounter {
 public:
  TPassCounter() = default;
  TPassCounter(const TPassCounter&) = delete;
  TPassCounter& operator=(const TPassCounter&) = delete;
  ~TPassCounter() { Flush(); }

  void Add(std::int64_t units) {
    pending_ += units;
    if (pending_ >= kBatch) Flush();
  }
  void Flush() {
    if (pending_ == 0) return;
    detail::PassUnitsDone.fetch_add(pending_, std::memory_order_relaxed);
    pending_ = 0;
  }

 private:
  static constexpr std::int64_t kBatch = 1 << 16;
  std::int64_t pending_ = 0;
};

}  // namespace DravikCore
