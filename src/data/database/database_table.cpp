// The flat cell storage of a Database type: number cells and text cells row
// after row, and the texts' bytes in one pool per type.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "data/database/database.h"

namespace {

// A pool is compacted once this many bytes (and half of it) are unused.
constexpr size_t kPoolGarbageFloor = size_t{64} << 10;

}  // namespace

// Cells are stored row after row, so row 2, text 1 with 3 texts per row is cell 7. The view stays
// valid only until the pool next changes, whether by an append or by compaction. The caller must
// keep d and k in range.
std::string_view DbTypeData::Text(size_t d, size_t k) const {
  const DbTextCell& cell = texts_[d * static_cast<size_t>(textCount_) + k];
  return std::string_view(pool_.data() + cell.offset, cell.size);
}

// A text that fits replaces the old one in place. A longer one is appended to the pool's end, and
// the old bytes count as garbage. Returns false, leaving the cell empty, when the pool would pass
// the 32-bit offset range.
bool DbTypeData::SetText(size_t d, size_t k, std::string_view text) {
  DbTextCell& cell = texts_[d * static_cast<size_t>(textCount_) + k];
  if (text.size() <= cell.size) {
    // Fits where the old text was (memmove: the text may be a view of it).
    if (!text.empty()) std::char_traits<char>::move(pool_.data() + cell.offset, text.data(), text.size());
    // For example, a 10-byte text set to 4 bytes adds 6 bytes of garbage.
    poolGarbage_ += cell.size - text.size();
    cell.size = static_cast<uint32_t>(text.size());
    // Offset 0 keeps Text's pointer inside the pool even when the pool is empty.
    if (cell.size == 0) cell.offset = 0;
  } else {
    // A view of this pool would not survive the pool growing.
    std::string own;
    // std::less orders any two pointers, so testing a view from outside the pool against it is
    // defined.
    std::less<const char*> before;
    if (!before(text.data(), pool_.data()) && before(text.data(), pool_.data() + pool_.size())) {
      own.assign(text);
      text = own;
    }
    // The cell is emptied before a possible compaction, so CompactPool does not copy the dead
    // text.
    poolGarbage_ += cell.size;
    cell = DbTextCell{};
    // Compaction happens before the append, and the text was already copied out if it lay in the
    // pool. For example, garbage of 70,000 bytes compacts a 100,000-byte pool but not a
    // 200,000-byte one.
    if (poolGarbage_ >= kPoolGarbageFloor && poolGarbage_ * 2 >= pool_.size()) CompactPool();
    if (pool_.size() + text.size() > UINT32_MAX) return false;
    cell.offset = static_cast<uint32_t>(pool_.size());
    cell.size = static_cast<uint32_t>(text.size());
    pool_.append(text);
  }
  // This check catches the garbage added by the in-place branch.
  if (poolGarbage_ >= kPoolGarbageFloor && poolGarbage_ * 2 >= pool_.size()) CompactPool();
  return true;
}

// Live texts are copied in cell order into a new pool and their offsets rewritten. Empty cells go
// back to offset 0, and garbage starts again at 0.
void DbTypeData::CompactPool() {
  DbTextPool compact;
  // The min keeps the reserve from wrapping if the garbage count exceeds the pool.
  compact.reserve(pool_.size() - std::min(poolGarbage_, pool_.size()));
  for (DbTextCell& cell : texts_) {
    if (cell.size == 0) {
      cell.offset = 0;
      continue;
    }
    size_t offset = compact.size();
    compact.append(pool_, cell.offset, cell.size);
    cell.offset = static_cast<uint32_t>(offset);
  }
  pool_ = std::move(compact);
  poolGarbage_ = 0;
}

// The row owns its copies, so it stays valid after the pool changes.
const DbDataRow DbTypeData::Row(size_t d) const {
  DbDataRow row;
  row.numbers.assign(Numbers(d), Numbers(d) + numberCount_);
  row.strings.reserve(static_cast<size_t>(textCount_));
  for (size_t k = 0; k < static_cast<size_t>(textCount_); ++k) row.strings.emplace_back(Text(d, k));
  return row;
}

// Missing numbers become 0 and missing texts empty, and values past the type's counts are ignored.
void DbTypeData::SetRow(size_t d, const DbDataRow& row) {
  int32_t* numbers = Numbers(d);
  for (size_t k = 0; k < static_cast<size_t>(numberCount_); ++k)
    numbers[k] = k < row.numbers.size() ? row.numbers[k] : 0;
  for (size_t k = 0; k < static_cast<size_t>(textCount_); ++k) {
    SetText(d, k, k < row.strings.size() ? std::string_view(row.strings[k]) : std::string_view());
  }
}

// Discards everything held before. Negative counts are taken as 0.
void DbTypeData::AssignRows(size_t count, int32_t numberCount, int32_t textCount) {
  rowCount_ = static_cast<int32_t>(count);
  numberCount_ = std::max(numberCount, 0);
  textCount_ = std::max(textCount, 0);
  numbers_.assign(count * static_cast<size_t>(numberCount_), 0);
  texts_.assign(count * static_cast<size_t>(textCount_), DbTextCell{});
  pool_.clear();
  poolGarbage_ = 0;
}

void DbTypeData::ResizeRows(size_t count) {
  // The texts of dropped rows count as garbage before the cells go. Rows added by growing are
  // zeroed and empty.
  for (size_t i = count * static_cast<size_t>(textCount_); i < texts_.size(); ++i) poolGarbage_ += texts_[i].size;
  rowCount_ = static_cast<int32_t>(count);
  numbers_.resize(count * static_cast<size_t>(numberCount_), 0);
  texts_.resize(count * static_cast<size_t>(textCount_), DbTextCell{});
  if (poolGarbage_ >= kPoolGarbageFloor && poolGarbage_ * 2 >= pool_.size()) CompactPool();
}

// Each row keeps its leading numbers and texts. For example, texts going from 3 to 1 keep each
// row's first text, and the bytes of the other two become garbage. Equal counts change nothing.
void DbTypeData::Reshape(int32_t numberCount, int32_t textCount) {
  numberCount = std::max(numberCount, 0);
  textCount = std::max(textCount, 0);
  if (numberCount == numberCount_ && textCount == textCount_) return;
  const size_t rows = static_cast<size_t>(rowCount_);
  const size_t oldNumbers = static_cast<size_t>(numberCount_);
  const size_t oldTexts = static_cast<size_t>(textCount_);
  const size_t newNumbers = static_cast<size_t>(numberCount);
  const size_t newTexts = static_cast<size_t>(textCount);
  DbNumberCells numbers(rows * newNumbers, 0);
  DbTextCells texts(rows * newTexts, DbTextCell{});
  const size_t keptNumbers = std::min(oldNumbers, newNumbers);
  const size_t keptTexts = std::min(oldTexts, newTexts);
  for (size_t d = 0; d < rows; ++d) {
    std::copy_n(numbers_.data() + d * oldNumbers, keptNumbers, numbers.data() + d * newNumbers);
    std::copy_n(texts_.data() + d * oldTexts, keptTexts, texts.data() + d * newTexts);
    for (size_t k = keptTexts; k < oldTexts; ++k) poolGarbage_ += texts_[d * oldTexts + k].size;
  }
  numbers_ = std::move(numbers);
  texts_ = std::move(texts);
  numberCount_ = numberCount;
  textCount_ = textCount;
  if (poolGarbage_ >= kPoolGarbageFloor && poolGarbage_ * 2 >= pool_.size()) CompactPool();
}

// A position past the end appends. The new rows are zeroed and empty, and the pool is not touched.
void DbTypeData::InsertRows(size_t position, size_t count) {
  position = std::min(position, static_cast<size_t>(rowCount_));
  numbers_.insert(numbers_.begin() + static_cast<std::ptrdiff_t>(position * static_cast<size_t>(numberCount_)),
                  count * static_cast<size_t>(numberCount_), 0);
  texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(position * static_cast<size_t>(textCount_)),
                count * static_cast<size_t>(textCount_), DbTextCell{});
  rowCount_ += static_cast<int32_t>(count);
}

// With 5 rows, first 3 and count 10 erase rows 3 and 4 only.
void DbTypeData::EraseRows(size_t first, size_t count) {
  first = std::min(first, static_cast<size_t>(rowCount_));
  count = std::min(count, static_cast<size_t>(rowCount_) - first);
  auto numbersFirst = numbers_.begin() + static_cast<std::ptrdiff_t>(first * static_cast<size_t>(numberCount_));
  numbers_.erase(numbersFirst, numbersFirst + static_cast<std::ptrdiff_t>(count * static_cast<size_t>(numberCount_)));
  auto textsFirst = texts_.begin() + static_cast<std::ptrdiff_t>(first * static_cast<size_t>(textCount_));
  auto textsLast = textsFirst + static_cast<std::ptrdiff_t>(count * static_cast<size_t>(textCount_));
  for (auto it = textsFirst; it != textsLast; ++it) poolGarbage_ += it->size;
  texts_.erase(textsFirst, textsLast);
  rowCount_ -= static_cast<int32_t>(count);
  if (poolGarbage_ >= kPoolGarbageFloor && poolGarbage_ * 2 >= pool_.size()) CompactPool();
}

void DbTypeData::CopyRow(size_t target, size_t source) {
  if (target == source) return;
  std::copy_n(Numbers(source), numberCount_, Numbers(target));
  // Text gives a view of this same pool, which SetText copies out before it can grow the pool.
  for (size_t k = 0; k < static_cast<size_t>(textCount_); ++k) SetText(target, k, Text(source, k));
}

// The cleared texts' bytes become garbage, which may trigger a compaction.
void DbTypeData::ClearRow(size_t d) {
  std::fill_n(Numbers(d), numberCount_, 0);
  for (size_t k = 0; k < static_cast<size_t>(textCount_); ++k) SetText(d, k, std::string_view());
}
