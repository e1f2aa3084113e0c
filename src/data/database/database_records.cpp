// The database records and their readers and writers. The readers serve two
// sources: the data read buffer (a .dat or .project being loaded) and, while
// gDbSaveDirection is 1, the save buffer (the variable Database of a save).
// No count read is trusted: each is bounded by the bytes that remain before
// anything is sized from it.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/database/database_io.h"
#include "data/files/bulk_allocator.h"
#include "data/files/data_reader.h"
#include "data/files/save_values.h"
#include "data/text/char_codes.h"

namespace {

// Rows without any cell take no bytes, so the bytes left cannot bound their
// count; this does instead (far above anything the tool writes).
constexpr int64_t kMaxRowsWithoutCells = 1000000;

}  // namespace

bool DbReadInt32(int32_t& value) {
  if (gDbSaveDirection != 0) return SaveReadInt32(value);
  value = ReadInt32();
  return !gReadOverrun;
}

bool DbReadString(std::string& text) {
  if (gDbSaveDirection != 0) {
    if (!SaveReadString32(text)) return false;
    if (gSaveVersion < 125) text = DbUpgradeSavedText(text);
    return true;
  }
  // Into the caller's text: a list of names reuses no temporary.
  return ReadStringInto(text);
}

int64_t DbBytesLeft() { return gDbSaveDirection != 0 ? SaveBytesLeft() : ReadBytesLeft(); }

bool DbReadCount(int32_t& count, int64_t bytesPerEntry) {
  if (!DbReadInt32(count)) return false;
  if (count < 0) return false;
  return bytesPerEntry <= 0 || count <= DbBytesLeft() / bytesPerEntry;
}

void DbCountItemKinds(const std::vector<int32_t>& kinds, int32_t& numberCount, int32_t& stringCount) {
  numberCount = 0;
  stringCount = 0;
  for (int32_t kind : kinds) {
    if (IsDbNumberKind(kind))
      ++numberCount;
    else if (IsDbStringKind(kind))
      ++stringCount;
  }
}

DbTypeData::DbTypeData() : itemKinds{kDbStringKindFirst} { AssignRows(1, 0, 1); }

bool DbTypeData::Read() {
  int32_t first = 0;
  if (!DbReadInt32(first)) return false;
  int32_t itemCount = first;
  if (first < 0) {
    recordTag = first;
    if (first <= -2 && !DbReadInt32(nameSource)) return false;
    if (!DbReadInt32(itemCount)) return false;
  }
  if (itemCount < 0 || itemCount > DbBytesLeft() / 4) return false;
  itemKinds.resize(static_cast<size_t>(itemCount));
  for (int32_t& kind : itemKinds) {
    if (!DbReadInt32(kind)) return false;
  }
  int32_t numberCount = 0;
  int32_t stringCount = 0;
  DbCountItemKinds(itemKinds, numberCount, stringCount);
  int32_t rowCount = 0;
  if (!DbReadInt32(rowCount) || rowCount < 0) return false;
  // Every cell takes at least four bytes, so the bytes left bound the rows
  // (and with them every size below) before anything is allocated.
  int64_t cellsPerRow = static_cast<int64_t>(numberCount) + stringCount;
  int64_t maxRows = cellsPerRow > 0 ? DbBytesLeft() / (4 * cellsPerRow) : kMaxRowsWithoutCells;
  if (rowCount > maxRows) return false;
  AssignRows(0, numberCount, stringCount);
  return gDbSaveDirection == 0 ? ReadRowsFromFile(rowCount, numberCount, stringCount)
                               : ReadRowsFromSave(rowCount, numberCount, stringCount);
}

namespace {

// The texts of a type as its rows are read, gathered here before the type's
// pool is sized once to fit them. Kept from type to type and load to load
// (up to a size) so that its pages are fresh only once.
std::vector<char, BulkAllocator<char>> gTextScratch;  // sized without zero-filling
constexpr size_t kKeptScratchBytes = size_t{16} << 20;
// Room kept after the texts: a short text is copied as one 16-byte block.
constexpr size_t kScratchSlack = 16;

void GrowScratch(size_t needed) { gTextScratch.resize(std::max({gTextScratch.size() * 2, needed, size_t{4096}})); }

}  // namespace

bool DbTypeData::ReadRowsFromFile(int32_t rowCount, int32_t numberCount, int32_t textCount) {
  // The common road of a game load, in one pass over the rows: the cell
  // arrays are sized once from the (bounded) counts and written without being
  // zero-filled first; the texts are gathered as they pass (the read buffer
  // may be a window that moves on), and the pool is then sized once for them.
  const size_t rows = static_cast<size_t>(rowCount);
  const size_t numbers = static_cast<size_t>(numberCount);
  const size_t texts = static_cast<size_t>(textCount);
  numbers_.resize(rows * numbers);
  texts_.resize(rows * texts);
  PrefaultBulk(numbers_.data(), numbers_.size() * sizeof(int32_t));
  PrefaultBulk(texts_.data(), texts_.size() * sizeof(DbTextCell));
  const uint8_t* buffer = gReadBuffer.data();
  size_t end = gReadBuffer.size();
  size_t pos = gReadPos < 0 ? 0 : std::min(static_cast<size_t>(gReadPos), end);
  // Makes `count` bytes from pos readable; false when the file ends first.
  auto have = [&](size_t count) {
    if (count <= end - pos) return true;
    gReadPos = static_cast<int32_t>(pos);
    const bool met = EnsureReadBytes(static_cast<int64_t>(count));
    buffer = gReadBuffer.data();
    end = gReadBuffer.size();
    pos = static_cast<size_t>(gReadPos);
    return met;
  };
  size_t poolSize = 0;  // the bytes gathered in gTextScratch
  char* scratch = gTextScratch.data();
  size_t scratchSize = gTextScratch.size();
  // Makes room for `bytes` more bytes after the texts (and the slack).
  auto room = [&](size_t bytes) {
    if (scratchSize - poolSize >= bytes + kScratchSlack) return;
    GrowScratch(poolSize + bytes + kScratchSlack);
    scratch = gTextScratch.data();
    scratchSize = gTextScratch.size();
  };
  const bool utf8 = gReadTextIsUtf8 == 1;
  const char* const locale = utf8 ? nullptr : GameLocaleName();
  // Room for a row's short texts, each copied as one block.
  const size_t rowRoom = texts * kScratchSlack;
  int32_t* numberCell = numbers_.data();
  DbTextCell* textCell = texts_.data();
  size_t rowsMet = rows;
  bool overrun = false;
  bool poolFull = false;
  for (size_t d = 0; d < rows && !overrun && !poolFull; ++d) {
    DbTextCell* const rowTexts = textCell;
    if (!have(numbers * 4)) {
      overrun = true;
      std::fill_n(numberCell, numbers, 0);
    } else {
      if constexpr (std::endian::native == std::endian::little) {
        if (numbers > 0) std::memcpy(numberCell, buffer + pos, numbers * 4);
      } else {
        for (size_t k = 0; k < numbers; ++k) numberCell[k] = LoadInt32Le(buffer + pos + 4 * k);
      }
      pos += numbers * 4;
      room(rowRoom);
      for (size_t k = 0; k < texts; ++k, ++textCell) {
        // The common case first: a short text, its length field and all 16
        // bytes it is scanned and copied as in the window.
        if (utf8 && end - pos >= 4 + 16) {
          const int32_t length = LoadInt32Le(buffer + pos);
          if (length > 0 && length <= 16) {
            const char* const start = reinterpret_cast<const char*>(buffer + pos + 4);
            const size_t size = FirstZeroByte16(start, static_cast<size_t>(length));
            std::memcpy(scratch + poolSize, start, 16);
            *textCell = DbTextCell{static_cast<uint32_t>(poolSize), static_cast<uint32_t>(size)};
            poolSize += size;
            pos += 4 + static_cast<size_t>(length);
            continue;
          }
        }
        if (!have(4)) {
          overrun = true;
          break;
        }
        const int32_t length = LoadInt32Le(buffer + pos);
        pos += 4;
        // No text at all (the NUL is always counted): empty at 0, damaged
        // below.
        if (length <= 0) {
          if (length < 0) {
            overrun = true;
            break;
          }
          *textCell = DbTextCell{static_cast<uint32_t>(poolSize), 0};
          continue;
        }
        if (!have(static_cast<size_t>(length))) {
          overrun = true;
          break;
        }
        const char* const start = reinterpret_cast<const char*>(buffer + pos);
        const size_t size = TextFieldSize(start, static_cast<size_t>(length), end - pos);
        pos += static_cast<size_t>(length);
        if (utf8) {
          // The file is at most 2 GiB, so the pool cannot pass 4 GiB.
          room(size + rowRoom);
          std::memcpy(scratch + poolSize, start, size);
          *textCell = DbTextCell{static_cast<uint32_t>(poolSize), static_cast<uint32_t>(size)};
          poolSize += size;
          continue;
        }
        std::string converted =
            size > 0 ? CodePageToUtf8(std::string_view(start, size), nullptr, locale) : std::string();
        if (poolSize + converted.size() > UINT32_MAX) {
          // The texts would pass 4 GiB: the rows end at this one, its texts
          // from here on empty.
          poolFull = true;
          break;
        }
        room(converted.size() + rowRoom);
        std::memcpy(scratch + poolSize, converted.data(), converted.size());
        *textCell = DbTextCell{static_cast<uint32_t>(poolSize), static_cast<uint32_t>(converted.size())};
        poolSize += converted.size();
      }
    }
    numberCell += numbers;
    if (overrun || poolFull) {
      // A row read only in part stays, its unread cells zero or empty.
      std::fill(textCell, rowTexts + texts, DbTextCell{});
      rowsMet = d + 1;
      if (overrun) MarkReadOverrun();
    }
  }
  if (!overrun) gReadPos = static_cast<int32_t>(pos);

  pool_.reserve(poolSize);
  PrefaultBulk(pool_.data(), poolSize);
  pool_.assign(scratch, poolSize);
  if (gTextScratch.size() > kKeptScratchBytes) decltype(gTextScratch)().swap(gTextScratch);
  rowCount_ = static_cast<int32_t>(rowsMet);
  if (rowsMet < rows) {
    numbers_.resize(rowsMet * numbers);
    texts_.resize(rowsMet * texts);
  }
  return !overrun && !poolFull;
}

bool DbTypeData::ReadRowsFromSave(int32_t rowCount, int32_t numberCount, int32_t textCount) {
  std::string text;
  for (int32_t d = 0; d < rowCount; ++d) {
    ResizeRows(static_cast<size_t>(d) + 1);
    int32_t* numbers = Numbers(static_cast<size_t>(d));
    for (int32_t k = 0; k < numberCount; ++k) {
      if (!DbReadInt32(numbers[k])) return false;
    }
    for (int32_t k = 0; k < textCount; ++k) {
      if (!DbReadString(text)) return false;
      if (!SetText(static_cast<size_t>(d), static_cast<size_t>(k), text)) return false;
    }
  }
  return true;
}

bool DbTypeData::Write() {
  recordTag = -2;
  SaveWriteInt32(recordTag);
  SaveWriteInt32(nameSource);
  SaveWriteInt32(static_cast<int32_t>(itemKinds.size()));
  for (int32_t kind : itemKinds) SaveWriteInt32(kind);
  int32_t numberCount = 0;
  int32_t stringCount = 0;
  DbCountItemKinds(itemKinds, numberCount, stringCount);
  SaveWriteInt32(rowCount_);
  for (size_t d = 0; d < static_cast<size_t>(rowCount_); ++d) {
    const int32_t* numbers = Numbers(d);
    for (int32_t k = 0; k < numberCount; ++k) SaveWriteInt32(k < numberCount_ ? numbers[k] : 0);
    for (int32_t k = 0; k < stringCount; ++k) {
      SaveWriteString32(k < textCount_ ? Text(d, static_cast<size_t>(k)) : std::string_view());
    }
  }
  return true;
}

DbType::DbType()
    : dataNames(1),
      itemNames(1),
      settingBytes(100, 0),
      itemTexts(1),
      itemStringLists(1),
      itemIntLists(1),
      itemDefaults{0} {}

namespace {

bool ReadStringList(std::vector<std::string>& list) {
  int32_t count = 0;
  if (!DbReadCount(count, 4)) return false;
  list.resize(static_cast<size_t>(count));
  for (std::string& text : list) {
    if (!DbReadString(text)) return false;
  }
  return true;
}

// Reads a count and then that many entries into list[0..], never past the
// list's own size (the surplus entries are read and dropped).
template <class ReadEntry>
bool ReadIntoSizedList(int64_t bytesPerEntry, size_t listSize, ReadEntry readEntry) {
  int32_t count = 0;
  if (!DbReadCount(count, bytesPerEntry)) return false;
  for (int32_t k = 0; k < count; ++k) {
    if (!readEntry(static_cast<size_t>(k), static_cast<size_t>(k) < listSize)) return false;
  }
  return true;
}

}  // namespace

bool DbType::Read() {
  if (!DbReadString(name)) return false;
  if (!ReadStringList(itemNames)) return false;
  if (!ReadStringList(dataNames)) return false;
  if (!DbReadString(memo)) return false;
  size_t itemCount = itemNames.size();
  itemTexts.assign(itemCount, std::string());
  itemStringLists.assign(itemCount, {});
  itemIntLists.assign(itemCount, {});
  itemDefaults.assign(itemCount, 0);
  if (gDbFormatVersion == 0xc0) return true;

  settingBytes.assign(100, 0);
  int32_t byteCount = 0;
  if (!DbReadCount(byteCount, 1)) return false;
  for (int32_t k = 0; k < byteCount; ++k) {
    uint8_t value = ReadByte();
    if (gReadOverrun) return false;
    if (k < 100) settingBytes[k] = value;
  }
  std::string scratchText;
  if (!ReadIntoSizedList(4, itemCount,
                         [&](size_t k, bool keep) { return DbReadString(keep ? itemTexts[k] : scratchText); }))
    return false;
  std::vector<std::string> scratchTexts;
  if (!ReadIntoSizedList(4, itemCount,
                         [&](size_t k, bool keep) { return ReadStringList(keep ? itemStringLists[k] : scratchTexts); }))
    return false;
  std::vector<int32_t> scratchInts;
  if (!ReadIntoSizedList(4, itemCount, [&](size_t k, bool keep) {
        std::vector<int32_t>& list = keep ? itemIntLists[k] : scratchInts;
        int32_t count = 0;
        if (!DbReadCount(count, 4)) return false;
        list.resize(static_cast<size_t>(count));
        for (int32_t& value : list) {
          if (!DbReadInt32(value)) return false;
        }
        return true;
      }))
    return false;
  int32_t scratchInt = 0;
  return ReadIntoSizedList(4, itemCount,
                           [&](size_t k, bool keep) { return DbReadInt32(keep ? itemDefaults[k] : scratchInt); });
}
