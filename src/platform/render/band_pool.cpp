// The band pool: threads made once, on the first call that cuts work into
// bands, each spinning a moment after its work and then sleeping until the
// next call. Bands are claimed from one counter tagged with the call's
// number, so a thread that wakes late never runs a band of a call that has
// ended or a band twice.
#include "platform/render/band_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

constexpr int32_t kMaxThreads = 8;
constexpr int32_t kSpins = 4000;

// Asked of the system once: every batch of every frame wants it.
int32_t ProcessorCount() {
  static const int32_t count = [] {
    const unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 1 : static_cast<int32_t>(std::min<unsigned>(n, kMaxThreads));
  }();
  return count;
}

class BandPool {
 public:
  explicit BandPool(int32_t threads) {
    for (int32_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
  }
  ~BandPool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  void Run(int32_t bands, const std::function<void(int32_t)>& work) {
    std::lock_guard<std::mutex> one(runMutex_);
    uint32_t call = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      call = ++call_;
      work_ = &work;
      bands_ = bands;
      finished_.store(0, std::memory_order_relaxed);
      claim_.store(uint64_t{call} << 32, std::memory_order_relaxed);
      published_.store(call, std::memory_order_release);
    }
    wake_.notify_all();
    TakeBands(call, bands, &work);
    for (int32_t i = 0; i < kSpins; ++i) {
      if (finished_.load(std::memory_order_acquire) == bands) return;
      Pause();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire) == bands; });
  }

 private:
  void Work() {
    uint32_t seen = 0;
    for (;;) {
      for (int32_t i = 0; i < kSpins && published_.load(std::memory_order_acquire) == seen; ++i) Pause();
      const std::function<void(int32_t)>* work = nullptr;
      int32_t bands = 0;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stop_ || call_ != seen; });
        if (stop_) return;
        seen = call_;
        work = work_;
        bands = bands_;
      }
      TakeBands(seen, bands, work);
    }
  }

  // Runs unclaimed bands of call `call` while there are any.
  void TakeBands(uint32_t call, int32_t bands, const std::function<void(int32_t)>* work) {
    uint64_t v = claim_.load(std::memory_order_acquire);
    for (;;) {
      if (static_cast<uint32_t>(v >> 32) != call) return;
      const int32_t band = static_cast<int32_t>(v & 0xFFFFFFFFu);
      if (band >= bands) return;
      if (!claim_.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      (*work)(band);
      if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_all();
      }
      v = claim_.load(std::memory_order_acquire);
    }
  }

  std::mutex runMutex_;  // one call at a time
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  // Under mutex_: the current call, its work and its band count.
  uint32_t call_ = 0;
  const std::function<void(int32_t)>* work_ = nullptr;
  int32_t bands_ = 0;
  bool stop_ = false;
  std::atomic<uint32_t> published_{0};  // call_, read while spinning
  std::atomic<uint64_t> claim_{0};      // call << 32 | next band
  std::atomic<int32_t> finished_{0};
};

}  // namespace

void RunInBands(int32_t bands, const std::function<void(int32_t)>& work) {
  if (bands <= 1) {
    if (bands == 1) work(0);
    return;
  }
  static BandPool pool(ProcessorCount() - 1);
  pool.Run(bands, work);
}

int32_t AutomaticBandCount(int32_t draws) {
  constexpr int32_t kSmallBatch = 8;
  const int32_t processors = ProcessorCount();
  if (processors <= 2 || draws < kSmallBatch) return 1;
  return processors;
}
