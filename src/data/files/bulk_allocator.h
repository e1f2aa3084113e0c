// An allocator for large buffers that are written in full right after being
// sized (a file's bytes, a database type's cells). New elements are left
// uninitialised instead of value-initialised, since filling fresh memory with
// zeros first costs a whole pass; and blocks of a megabyte and more are asked
// to be backed by huge pages, which cuts the cost of memory the process has
// not used before (the loads at start-up): a page fault, and the system's
// accounting, for every 2 MiB instead of every 4 KiB.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

// A block of at least `bytes` bytes, suitably aligned for any type; throws
// std::bad_alloc when none can be had. Release it with FreeBulk.
void* AllocateBulk(size_t bytes);
void FreeBulk(void* block) noexcept;
// Maps the pages of [block, block + bytes) in one step, for a block about to
// be written in full: fresh memory costs a page fault a page otherwise. Only
// a hint (nothing where the system cannot); the bytes are left as they are.
void PrefaultBulk(void* block, size_t bytes) noexcept;

template <class T>
struct BulkAllocator {
  using value_type = T;

  BulkAllocator() noexcept = default;
  template <class U>
  BulkAllocator(const BulkAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBulk(n * sizeof(T)));
  }
  void deallocate(T* p, size_t) noexcept { FreeBulk(p); }

  // Default-initialisation: no value for a type without a constructor. Pass
  // a value (resize(n, 0), assign(n, T{})) where zeros are wanted.
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const BulkAllocator<U>&) const noexcept {
    return true;
  }
};
