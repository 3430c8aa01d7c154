#include "model/PairWorkers.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#ifdef __linux__
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace DravikCore {

namespace {

int ClampThreads(int threads) { return std::clamp(threads, 1, MaxPairThreads); }

int gThreads = ClampThreads(AvailableCores());

// How long a thread waiting for its partners keeps polling before it sleeps.
// Within a cycle the phases of a pass follow one another within tens of
// microseconds, while waking a sleeping thread costs about a tenth of a
// millisecond on a virtual machine. Polling pays only while every thread
// has a processor of its own: with more threads than processors a poller
// takes the processor from the thread it waits for, so it sleeps at once.
constexpr std::chrono::microseconds kSpin{200};

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

// Polls ready() for up to kSpin; returns whether it came true.
template <class Ready>
bool SpinUntil(Ready ready) {
  using Clock = std::chrono::steady_clock;
  const auto until = Clock::now() + kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (ready()) return true;
      Relax();
    }
    if (Clock::now() >= until) return ready();
  }
}

// One worker: waits for a part, runs it, reports its floating-point flags
// and its exception, waits again. `posted_` changes only under the mutex, so
// a thread that polls it in vain can sleep on the condition without missing
// the change.
class TWorker {
 public:
  explicit TWorker(int part) : part_(part), thread_(&TWorker::Loop, this) {}
  ~TWorker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Post(void (*fn)(void*, int), void* context, bool spin) {
    {
      std::lock_guard lock(mutex_);
      fn_ = fn;
      context_ = context;
      spin_ = spin;
      flags_ = 0;
      error_ = nullptr;
      posted_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
  }

  // Waits until the posted part is done; returns its exception, if any.
  std::exception_ptr Wait(bool spin, int& flags) {
    const auto finished = [this] { return !posted_.load(std::memory_order_acquire); };
    if (!(spin && SpinUntil(finished))) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, finished);
    }
    flags |= flags_;
    return error_;
  }

 private:
  void Loop() {
    const auto wanted = [this] { return posted_.load(std::memory_order_acquire); };
    bool spin = true;
    for (;;) {
      if (spin) SpinUntil(wanted);
      void (*fn)(void*, int);
      void* context;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return wanted() || stop_; });
        if (stop_) return;
        fn = fn_;
        context = context_;
        spin = spin_;
      }
      std::feclearexcept(FE_ALL_EXCEPT);
      try {
        fn(context, part_);
      } catch (...) {
        error_ = std::current_exception();
      }
      flags_ = std::fetestexcept(FE_ALL_EXCEPT);
      {
        std::lock_guard lock(mutex_);
        posted_.store(false, std::memory_order_release);
      }
      done_.notify_one();
    }
  }

  const int part_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void (*fn_)(void*, int) = nullptr;
  void* context_ = nullptr;
  std::atomic<bool> posted_{false};
  bool stop_ = false;
  bool spin_ = true;
  // Written by the worker before it clears posted_.
  int flags_ = 0;
  std::exception_ptr error_;
  std::thread thread_;  // last: started once every other member is ready
};

// The workers for parts 1, 2, ...: started when a pass first needs them,
// ended at exit.
std::vector<std::unique_ptr<TWorker>> gWorkers;

}  // namespace

int AvailableCores() {
#ifdef __linux__
  // The processors this process may run on: a process confined to some
  // cores (taskset, a container's cpuset) gains nothing from more threads.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

int PairThreads() { return gThreads; }

void SetPairThreads(int threads) { gThreads = ClampThreads(threads); }

namespace detail {

void RunOnThreads(int parts, void (*fn)(void*, int), void* context) {
  parts = ClampThreads(parts);
  while (static_cast<int>(gWorkers.size()) < parts - 1)
    gWorkers.push_back(std::make_unique<TWorker>(static_cast<int>(gWorkers.size()) + 1));
  const bool spin = parts <= AvailableCores();
  for (int part = 1; part < parts; ++part) gWorkers[part - 1]->Post(fn, context, spin);
  std::exception_ptr first;
  try {
    fn(context, 0);
  } catch (...) {
    first = std::current_exception();
  }
  // Every part is waited for, whatever happened to the others: no part may
  // outlive the frame that holds its task.
  int flags = 0;
  for (int part = 1; part < parts; ++part) {
    std::exception_ptr error = gWorkers[part - 1]->Wait(spin, flags);
    if (!first) first = error;
  }
  if (flags) std::feraiseexcept(flags);
  if (first) std::rethrow_exception(first);
}

}  // namespace detail

}  // namespace DravikCore
