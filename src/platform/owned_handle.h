// Owners of platform handles (images, sounds, fonts, masks, data files):
// whatever keeps a handle beyond the function that made it holds it in one
// of these, so that it is released on every path, exactly once.
//
// - OwnedHandle: one handle, move-only.
// - OwnedHandleList: handles in order (an image and the cells cut from it),
//   move-only; readers see them as a plain vector of numbers.
// - KeptHandle, KeptHandleList: the same inside a record that is copied
//   member-wise (a saved-game snapshot of a live record): a copy starts
//   without handles and assigning a record keeps the target's own, so a copy
//   never releases what the original shows.
//
// A value of 0 or below is no handle (-1 none; the data-file layer's 0 is a
// failed open). Releasing goes through PlatformDeleteHandle, which serves
// every kind; a handle already released by a bulk delete (every image, every
// sound) is stale, and releasing it does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/render/graphics.h"

namespace owned_handle_detail {
// Releases a handle of any kind; nothing for 0 or below.
inline void Release(int32_t handle) {
  if (handle > 0) PlatformDeleteHandle(handle);
}
}  // namespace owned_handle_detail

class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(int32_t handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    reset(other.release());
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { owned_handle_detail::Release(handle_); }

  // The handle (-1 or 0 when there is none).
  int32_t get() const { return handle_; }
  explicit operator bool() const { return handle_ > 0; }
  // Gives the handle up without releasing it.
  [[nodiscard]] int32_t release() { return std::exchange(handle_, -1); }
  // Releases the handle held (unless it is `handle` itself) and holds `handle`.
  void reset(int32_t handle = -1) {
    const int32_t old = std::exchange(handle_, handle);
    if (old != handle) owned_handle_detail::Release(old);
  }

 private:
  int32_t handle_ = -1;
};

class OwnedHandleList {
 public:
  OwnedHandleList() = default;
  explicit OwnedHandleList(std::vector<int32_t> handles) : handles_(std::move(handles)) {}
  OwnedHandleList(OwnedHandleList&& other) noexcept : handles_(other.release()) {}
  OwnedHandleList& operator=(OwnedHandleList&& other) noexcept {
    if (this != &other) assign(other.release());
    return *this;
  }
  OwnedHandleList(const OwnedHandleList&) = delete;
  OwnedHandleList& operator=(const OwnedHandleList&) = delete;
  ~OwnedHandleList() { ReleaseAll(); }

  const std::vector<int32_t>& handles() const { return handles_; }
  size_t size() const { return handles_.size(); }
  bool empty() const { return handles_.empty(); }
  int32_t operator[](size_t i) const { return handles_[i]; }
  int32_t front() const { return handles_.front(); }
  std::vector<int32_t>::const_iterator begin() const { return handles_.begin(); }
  std::vector<int32_t>::const_iterator end() const { return handles_.end(); }

  void reserve(size_t count) { handles_.reserve(count); }
  void push_back(int32_t handle) { handles_.push_back(handle); }
  // Holds `handle` at `index` (the list grows up to it with 0, no handle)
  // and releases the handle it replaces.
  void set(size_t index, int32_t handle) {
    if (index >= handles_.size()) handles_.resize(index + 1, 0);
    const int32_t old = std::exchange(handles_[index], handle);
    if (old != handle) owned_handle_detail::Release(old);
  }
  // Releases every handle, in order, and empties the list.
  void clear() {
    ReleaseAll();
    handles_.clear();
  }
  // Releases the handles held and holds `handles` instead.
  void assign(std::vector<int32_t> handles) {
    ReleaseAll();
    handles_ = std::move(handles);
  }
  // Gives every handle up without releasing it.
  [[nodiscard]] std::vector<int32_t> release() { return std::exchange(handles_, {}); }

 private:
  void ReleaseAll() {
    for (int32_t handle : handles_) owned_handle_detail::Release(handle);
  }
  std::vector<int32_t> handles_;
};

// An owner inside a record that is copied member-wise. Moving moves what it
// owns; copying gives nothing (the copy starts empty, assigning keeps the
// target's own), so a copy never releases what the original shows.
template <class Owner>
class Kept : public Owner {
 public:
  Kept() = default;
  Kept(const Kept&) : Owner() {}
  Kept& operator=(const Kept&) { return *this; }
  Kept(Kept&& other) noexcept : Owner(std::move(other)) {}
  Kept& operator=(Kept&& other) noexcept {
    Owner::operator=(std::move(other));
    return *this;
  }
};

using KeptHandle = Kept<OwnedHandle>;
using KeptHandleList = Kept<OwnedHandleList>;
