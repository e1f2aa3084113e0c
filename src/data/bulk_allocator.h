// An allocator for large buffers that are written in full right after being
// sized (a file's bytes, a database type's cells). New elements are left
// uninitialised instead of value-initialised, since filling fresh memory with
// zeros first costs a whole pass; and blocks of several megabytes are asked to
// be backed by huge pages, which cuts the page faults of memory the process
// has not used before (the loads at start-up).
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

// A block of at least `bytes` bytes, suitably aligned for any type; throws
// std::bad_alloc when none can be had. Release it with FreeBulk.
void* AllocateBulk(size_t bytes);
void FreeBulk(void* block) noexcept;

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
