#include "data/files/bulk_allocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
// A huge page is asked only for a stretch that the block fills at least
// half: no block loses more than half a huge page to them.
constexpr size_t kHugePagesFrom = kHugePageBytes / 2;
constexpr uintptr_t kSmallPageBytes = 4096;
// Below this the faults are too few to be worth a call.
constexpr size_t kPrefaultFrom = size_t{64} << 10;

}  // namespace

void* AllocateBulk(size_t bytes) {
  if (bytes < kHugePagesFrom) {
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  if (bytes > std::numeric_limits<size_t>::max() - kHugePageBytes) throw std::bad_alloc();
  size_t rounded = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void* block = std::aligned_alloc(kHugePageBytes, rounded);
  if (block == nullptr) throw std::bad_alloc();
    // Only a hint: where huge pages are off or unsupported the block is
    // ordinary memory. Huge pages cover the whole stretches of a huge page,
    // and the last part stretch when the block fills half of it; the rest of
    // the block takes small pages.
#ifdef MADV_HUGEPAGE
  const size_t tail = bytes % kHugePageBytes;
  const size_t huge = tail >= kHugePagesFrom ? rounded : bytes - tail;
  if (huge > 0) ::madvise(block, huge, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeBulk(void* block) noexcept { std::free(block); }

void PrefaultBulk(void* block, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  // Whole pages inside the block only: the pages at its ends may hold other
  // blocks, which a fault would serve just as well.
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  const uintptr_t first = (start + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
  const uintptr_t last = (start + bytes) & ~(kSmallPageBytes - 1);
  if (bytes < kPrefaultFrom || last <= first) return;
  ::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#else
  (void)block;
  (void)bytes;
#endif
}
