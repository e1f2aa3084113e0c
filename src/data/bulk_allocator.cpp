#include "data/bulk_allocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace {

constexpr size_t kHugePageBytes = size_t{2} << 20;
// Below this a block would gain little from huge pages and could lose up to
// half of a huge page to rounding.
constexpr size_t kHugePagesFrom = size_t{4} << 20;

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
  // ordinary memory.
#ifdef MADV_HUGEPAGE
  ::madvise(block, rounded, MADV_HUGEPAGE);
#endif
  return block;
}

void FreeBulk(void* block) noexcept { std::free(block); }
