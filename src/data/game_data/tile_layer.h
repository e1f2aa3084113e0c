// One tile layer of a map: `width` columns of `height` cell values held in
// one array, column by column (cell (x, y) at x * height + y), so that a
// tile query is one index and a copy of the map is one allocation a layer.
// layer[x] is column x as a read-only span, so layer[x][y] reads a cell.
//
// Every write goes through Set / SetAt, which mark the layer changed: a
// table derived from the cells (the map's passage summary) records the
// revision it was built from and knows it is stale when that differs. Such
// a table can also start the layer's journal, which keeps the cells
// written after that revision, so that a few writes (a tile rewrite) cost
// it a few cells instead of a full rebuild. A table that reads several
// layers on every query checks them at once with Changes().
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class TileLayer {
 public:
  TileLayer() = default;
  TileLayer(size_t width, size_t height, int32_t fill) : width_(width), height_(height), cells_(width * height, fill) {}
  TileLayer(const TileLayer& other) : width_(other.width_), height_(other.height_), cells_(other.cells_) {}
  TileLayer(TileLayer&& other) noexcept
      : width_(other.width_), height_(other.height_), cells_(std::move(other.cells_)) {
    other.Clear();
  }
  TileLayer& operator=(const TileLayer& other) {
    if (this != &other) {
      width_ = other.width_;
      height_ = other.height_;
      cells_ = other.cells_;
      Changed();
      EndJournal();
    }
    return *this;
  }
  TileLayer& operator=(TileLayer&& other) noexcept {
    if (this != &other) {
      width_ = other.width_;
      height_ = other.height_;
      cells_ = std::move(other.cells_);
      Changed();
      EndJournal();
      other.Clear();
    }
    return *this;
  }
  ~TileLayer() { BumpChanges(); }

  // Columns, as the outer size of a column-by-column table.
  size_t size() const { return width_; }
  size_t Width() const { return width_; }
  size_t Height() const { return height_; }
  std::span<const int32_t> operator[](size_t x) const { return {cells_.data() + x * height_, height_}; }
  // Every cell, column by column (the order of the map and save files).
  std::span<const int32_t> Cells() const { return cells_; }
  const int32_t* data() const { return cells_.data(); }
  size_t CellCount() const { return cells_.size(); }

  // Writes cell (x, y); the caller keeps x < Width() and y < Height().
  void Set(size_t x, size_t y, int32_t value) { SetAt(x * height_ + y, value); }
  // Writes the cell at `index` in storage order (index < CellCount()).
  void SetAt(size_t index, int32_t value) {
    cells_[index] = value;
    Changed();
    if (journalFrom_ != 0) NoteWritten(index);
  }

  // A number unique among all layers to the cells as they are now: a
  // layer's number changes with every write, copy and move, and is never
  // 0. Drawn on first asking after a change; not for concurrent callers.
  uint64_t Revision() const {
    if (revision_ == 0) revision_ = NextRevision();
    return revision_;
  }

  // A count shared by all layers that moves on whenever a layer whose
  // revision was read since its last change changes (a write, copy, move
  // or assignment), and whenever a layer is moved from or destroyed. A
  // reader that takes it after reading the revisions of the layers it uses
  // knows, while it stays the same, that those layers kept their cells
  // (unless the objects themselves were swapped round whole: compare
  // their addresses as well). Never 0.
  static uint64_t Changes() { return changes_.load(std::memory_order_relaxed); }

  // Starts the journal at the current revision: from now on the layer keeps
  // the storage indices it writes. The layer keeps one journal (starting
  // it again ends the earlier one) and gives it up past a limit that makes
  // a full read cheaper; every copy and move starts without one.
  void StartJournal() const {
    journal_.clear();
    journalFrom_ = Revision();
  }
  // The storage indices written since revision `since` (in write order,
  // possibly repeated) when the journal started at that revision and still
  // runs; otherwise false, and the caller reads every cell.
  bool WrittenSince(uint64_t since, std::span<const size_t>& written) const {
    if (journalFrom_ == 0 || journalFrom_ != since) return false;
    written = journal_;
    return true;
  }

  bool operator==(const TileLayer& other) const {
    return width_ == other.width_ && height_ == other.height_ && cells_ == other.cells_;
  }

 private:
  static uint64_t NextRevision();
  static void BumpChanges() { changes_.fetch_add(1, std::memory_order_relaxed); }
  // Forgets the revision; the first change after a revision was read moves
  // Changes() on (later ones need not: a reader draws a new revision, and
  // takes Changes() again, before it trusts the layer again).
  void Changed() {
    if (revision_ != 0) BumpChanges();
    revision_ = 0;
  }
  void Clear() {
    width_ = height_ = 0;
    cells_.clear();
    revision_ = 0;
    BumpChanges();
    EndJournal();
  }
  void EndJournal() const {
    journalFrom_ = 0;
    journal_.clear();
    journal_.shrink_to_fit();
  }
  // Past an eighth of the cells a full read costs less than the list.
  void NoteWritten(size_t index) {
    if (journal_.size() >= cells_.size() / 8 + 64) {
      EndJournal();
      return;
    }
    journal_.push_back(index);
  }

  size_t width_ = 0;
  size_t height_ = 0;
  std::vector<int32_t> cells_;
  mutable uint64_t revision_ = 0;     // 0: not drawn since the last change
  mutable uint64_t journalFrom_ = 0;  // the revision the journal started at; 0: none
  mutable std::vector<size_t> journal_;
  static inline std::atomic<uint64_t> changes_{1};
};
