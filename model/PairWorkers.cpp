#include "PairWorkers.h"

#include <cfenv>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "DravikCore.h"

namespace DravikCore {

namespace {

int DefaultThreads() { return std::thread::hardware_concurrency() >= 2 ? 2 : 1; }

int gThreads = DefaultThreads();

// The one worker thread: waits for a task, runs part 1 of it, reports its
// floating-point flags, waits again.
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
      pending_ = true;
    }
    wake_.notify_one();
    fn(context, 0);
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !pending_; });
    if (flags_) std::feraiseexcept(flags_);
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_ || stop_; });
      if (stop_) return;
      lock.unlock();
      std::feclearexcept(FE_ALL_EXCEPT);
      fn_(context_, 1);
      const int flags = std::fetestexcept(FE_ALL_EXCEPT);
      lock.lock();
      flags_ = flags;
      pending_ = false;
      done_.notify_one();
    }
  }

  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  void (*fn_)(void*, int) = nullptr;
  void* context_ = nullptr;
  bool pending_ = false;
  bool stop_ = false;
  int flags_ = 0;
};

TWorker gWorker;

}  // namespace

int PairThreads() { return gThreads; }

void SetPairThreads(int threads) { gThreads = threads >= 2 ? 2 : 1; }

namespace detail {
void RunOnBothThreads(void (*fn)(void*, int), void* context) { gWorker.Run(fn, context); }
}  // namespace detail

}  // namespace DravikCore
