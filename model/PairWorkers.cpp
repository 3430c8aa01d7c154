#include "model/PairWorkers.h"

#include <atomic>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "model/DravikCore.h"

namespace DravikCore {

namespace {

int gThreads = AvailableCores() >= 2 ? 2 : 1;

// How long a thread waiting for its partner keeps polling before it sleeps.
// Within a cycle the passes follow one another within tens of microseconds,
// while waking a sleeping thread costs about a tenth of a millisecond on a
// virtual machine, several times per cycle.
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

// The one worker thread: waits for a task, runs part 1 of it, reports its
// floating-point flags, waits again. `pending_` changes only under the
// mutex, so a thread that polls it in vain can sleep on the condition
// without missing the change.
class TWorker {
 public:
  ~TWorker() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Run(void (*fn)(void*, int), void* context) {
    {
      std::lock_guard lock(mutex_);
      if (!thread_.joinable()) thread_ = std::thread(&TWorker::Loop, this);
      fn_ = fn;
      context_ = context;
      pending_.store(true, std::memory_order_release);
    }
    wake_.notify_one();
    fn(context, 0);
    const auto finished = [this] { return !pending_.load(std::memory_order_acquire); };
    if (!SpinUntil(finished)) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, finished);
    }
    if (flags_) std::feraiseexcept(flags_);
  }

 private:
  void Loop() {
    const auto wanted = [this] { return pending_.load(std::memory_order_acquire); };
    for (;;) {
      SpinUntil(wanted);
      void (*fn)(void*, int);
      void* context;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return wanted() || stop_; });
        if (stop_) return;
        fn = fn_;
        context = context_;
      }
      std::feclearexcept(FE_ALL_EXCEPT);
      fn(context, 1);
      flags_ = std::fetestexcept(FE_ALL_EXCEPT);
      {
        std::lock_guard lock(mutex_);
        pending_.store(false, std::memory_order_release);
      }
      done_.notify_one();
    }
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void (*fn_)(void*, int) = nullptr;
  void* context_ = nullptr;
  std::atomic<bool> pending_{false};
  bool stop_ = false;
  int flags_ = 0;  // written by the worker before it clears pending_
};

TWorker gWorker;

}  // namespace

int AvailableCores() {
#ifdef __linux__
  // The processors this process may run on: a process confined to one core
  // (taskset, a container's cpuset) gains nothing from a second thread.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

int PairThreads() { return gThreads; }

void SetPairThreads(int threads) { gThreads = threads >= 2 ? 2 : 1; }

namespace detail {
void RunOnBothThreads(void (*fn)(void*, int), void* context) { gWorker.Run(fn, context); }
}  // namespace detail

}  // namespace DravikCore
