// The three databases: numbered types (tables) of items (columns) and data
// rows. Each Database is read from two files side by side: base + ".dat"
// (item kinds and cell values, `typeData`) and base + ".project" (type, item
// and data names and per-item defaults, `types`); both lists are indexed by
// type number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/files/bulk_allocator.h"

// Item kinds: 1000..1999 a number item (cell numbers[kind - 1000]),
// 2000..2999 a string item (cell strings[kind - 2000]); any other kind has no
// cell.
constexpr int32_t kDbNumberKindFirst = 1000;
constexpr int32_t kDbStringKindFirst = 2000;
inline bool IsDbNumberKind(int32_t kind) { return kind >= 1000 && kind <= 1999; }
inline bool IsDbStringKind(int32_t kind) { return kind >= 2000 && kind <= 2999; }

// The most rows a variable-Database type may reach by the row commands.
constexpr int32_t kVariableDbRowLimit = 10000;

// One data row as plain values: how rows are built and inspected whole. A
// type keeps its rows in flat cell arrays instead (see DbTypeData).
struct DbDataRow {
  std::vector<int32_t> numbers;      // indexed by kind - 1000
  std::vector<std::string> strings;  // indexed by kind - 2000

  bool operator==(const DbDataRow&) const = default;
};

// A text cell: a stretch of its type's text pool. Plain data, so that a
// loader can size a cell array without filling it: value-initialise
// (DbTextCell{}) for an empty cell.
struct DbTextCell {
  uint32_t offset;
  uint32_t size;
};

// A type's cell arrays: sized without zero-filling (pass a value where one is
// wanted), large ones on huge pages.
using DbNumberCells = std::vector<int32_t, BulkAllocator<int32_t>>;
using DbTextCells = std::vector<DbTextCell, BulkAllocator<DbTextCell>>;
// A type's text pool: large ones on huge pages.
using DbTextPool = std::basic_string<char, std::char_traits<char>, BulkAllocator<char>>;

// The data of one type, from the .dat. Every row has the same number of
// number cells and text cells (its shape, normally the counts of the item
// kinds); the cells of all rows lie in two flat arrays, row after row, and
// the texts' bytes in one pool, so a load makes a handful of allocations per
// type rather than several per row.
struct DbTypeData {
  std::vector<int32_t> itemKinds;  // one kind per item, in item order
  int32_t recordTag = -2;          // -1 or -2 as read; -2 when written by this program
  // Where data names come from: 0 own names, 1 the row's first string, 2 as
  // the nearest earlier type, 10000+t / 20000+t / 30000+t type t of the
  // system / user / variable Database.
  int32_t nameSource = 0;

  DbTypeData();  // one string item, one row with one empty text

  // Reads one record (three tag forms) from the data read buffer, or from the
  // save buffer while gDbSaveDirection is 1. False when the bytes run out or a
  // count cannot be met; the rows read so far stay.
  bool Read();
  // Appends the record to the save buffer with the tag -2, each row padded
  // or cut to the counts of the item kinds.
  bool Write();

  // Rows and their shape.
  int32_t RowCount() const { return rowCount_; }
  int32_t NumberCount() const { return numberCount_; }  // number cells per row
  int32_t TextCount() const { return textCount_; }      // text cells per row

  // Row d's number cells (NumberCount() of them); d must be below RowCount().
  int32_t* Numbers(size_t d) { return numbers_.data() + d * static_cast<size_t>(numberCount_); }
  const int32_t* Numbers(size_t d) const { return numbers_.data() + d * static_cast<size_t>(numberCount_); }
  // Number cell k of row d, or null when either is out of range.
  int32_t* NumberCell(int32_t d, int32_t k) {
    if (d < 0 || d >= rowCount_ || k < 0 || k >= numberCount_) return nullptr;
    return Numbers(static_cast<size_t>(d)) + k;
  }
  // Text cell k of row d (both in range). The view lasts until the next
  // change of any text of this type.
  std::string_view Text(size_t d, size_t k) const;
  // Stores a text (which may be a view of this type's own texts); false only
  // when the type's texts would pass 4 GiB.
  bool SetText(size_t d, size_t k, std::string_view text);

  // Row d as plain values, and back (padded with zeros and empty texts or
  // cut to the shape).
  const DbDataRow Row(size_t d) const;  // const: a copy, not a handle to write through
  void SetRow(size_t d, const DbDataRow& row);

  // `count` rows of zeros and empty texts in the given shape.
  void AssignRows(size_t count, int32_t numberCount, int32_t textCount);
  // Cuts or adds rows at the end (new rows are zeros and empty texts).
  void ResizeRows(size_t count);
  // Gives every row a new shape: cells kept up to the new counts, new cells
  // zero or empty.
  void Reshape(int32_t numberCount, int32_t textCount);
  // Inserts `count` rows of zeros and empty texts before row `position`.
  void InsertRows(size_t position, size_t count);
  // Removes the rows [first, first + count).
  void EraseRows(size_t first, size_t count);
  // Copies row `source` over row `target`.
  void CopyRow(size_t target, size_t source);
  // Sets row d's numbers to zero and its texts to empty.
  void ClearRow(size_t d);

 private:
  bool ReadRowsFromFile(int32_t rowCount, int32_t numberCount, int32_t textCount);
  bool ReadRowsFromSave(int32_t rowCount, int32_t numberCount, int32_t textCount);
  // Rewrites the pool with only the live texts, in cell order.
  void CompactPool();

  int32_t rowCount_ = 0;
  int32_t numberCount_ = 0;
  int32_t textCount_ = 0;
  DbNumberCells numbers_;   // rowCount_ x numberCount_
  DbTextCells texts_;       // rowCount_ x textCount_
  DbTextPool pool_;         // the texts' bytes
  size_t poolGarbage_ = 0;  // bytes of the pool no cell refers to
};

// The definition of one type, from the .project.
struct DbType {
  std::string name;
  std::string memo;
  std::vector<std::string> dataNames;
  std::vector<std::string> itemNames;
  std::vector<uint8_t> settingBytes;  // 100 bytes, kept
  std::vector<std::string> itemTexts;
  std::vector<std::vector<std::string>> itemStringLists;
  std::vector<std::vector<int32_t>> itemIntLists;
  std::vector<int32_t> itemDefaults;  // new number cells start with these

  DbType();
  // Reads one definition from the data read buffer; the block after the memo
  // only when gDbFormatVersion is not 0xc0. False when the bytes run out or a
  // count cannot be met.
  bool Read();
};

// A number that changes whenever cell storage may have moved or changed
// meaning. Each new value is unique in the process, so a copy or a move also
// gives a fresh value (to both sides of a move).
class DbLayoutGeneration {
 public:
  DbLayoutGeneration() : value_(Next()) {}
  DbLayoutGeneration(const DbLayoutGeneration&) : value_(Next()) {}
  DbLayoutGeneration(DbLayoutGeneration&& other) noexcept : value_(Next()) { other.value_ = Next(); }
  DbLayoutGeneration& operator=(const DbLayoutGeneration&) {
    value_ = Next();
    return *this;
  }
  DbLayoutGeneration& operator=(DbLayoutGeneration&& other) noexcept {
    value_ = Next();
    other.value_ = Next();
    return *this;
  }
  void Bump() { value_ = Next(); }
  uint64_t value() const { return value_; }

 private:
  static uint64_t Next();
  uint64_t value_;
};

class Database {
 public:
  int32_t kind = 1;  // 0 user, 1 variable, 2 system
  // The three live Databases (not owned), set by BuildDatabaseNameIndexes.
  Database* systemDb = nullptr;
  Database* userDb = nullptr;
  Database* variableDb = nullptr;
  std::vector<DbTypeData> typeData;  // from the .dat
  std::vector<DbType> types;         // from the .project

  // Cell storage and pre-resolved pointers. Number cells live in their
  // type's flat cell array, so a pointer from GetNumberPointer survives writes of
  // values, but not a change of rows or items (rows cut, inserted or added,
  // rows resized to another item layout, a load, a restore from a save, a
  // copy or move of the whole Database). Every such change bumps this
  // generation. Code that keeps a cell pointer across commands keeps the
  // generation with it and falls back to GetNumber / SetNumber when the
  // generation differs. Code that changes `typeData` rows or item kinds
  // directly must call layoutGeneration.Bump().
  DbLayoutGeneration layoutGeneration;

  // Kind 1, no cross pointers, empty lists; sets gDbFormatVersion to 0xc1
  // and gDbSaveDirection to 0.
  Database();

  // Loads base + ".dat" and base + ".project" under the data folder. 1 on
  // success; 0 for a wrong version byte (silently), a wrong end byte or a
  // damaged file (after a message box). A missing file ends the program.
  int32_t Load(const std::string& base);

  // Restores the variable Database from the save buffer (positioned at its
  // section) and the current game's .project; brings the saved data up to
  // the current layout. False when the buffer ends before the type count.
  bool LoadFromSave();
  // Grows type t to newCount items renumbered by classes (1 number, 2 string),
  // giving every row the new items with their defaults.
  void ExtendTypeItems(int32_t t, const std::vector<uint8_t>& itemClasses, int32_t newCount,
                       const std::vector<int32_t>& defaults);

  // Cell access and counts.
  int32_t GetDataCount(int32_t t) const;
  int32_t GetItemCount(int32_t t) const;
  // The number cell (t, d, i); null when any of them is out of range or the
  // item is no number item. Inline: the interpreter's short paths read
  // through it on every database read.
  int32_t* GetNumberPointer(int32_t t, int32_t d, int32_t i) {
    if (static_cast<uint32_t>(t) >= typeData.size()) return nullptr;
    DbTypeData& type = typeData[static_cast<size_t>(t)];
    if (static_cast<uint32_t>(i) >= type.itemKinds.size()) return nullptr;
    const int32_t kind = type.itemKinds[static_cast<size_t>(i)];
    return IsDbNumberKind(kind) ? type.NumberCell(d, kind - kDbNumberKindFirst) : nullptr;
  }
  int32_t GetNumber(int32_t t, int32_t d, int32_t i);
  std::string GetString(int32_t t, int32_t d, int32_t i, std::string* copyTo = nullptr);
  bool SetNumber(int32_t t, int32_t d, int32_t i, int32_t value);
  bool SetString(int32_t t, int32_t d, int32_t i, const std::string& value);

  // Names.
  std::string GetTypeName(int32_t t) const;
  std::string GetDataName(int32_t t, int32_t d, int32_t depth) const;
  std::string GetItemName(int32_t t, int32_t i) const;

  // Rows.
  void SetDataCount(int32_t t, int32_t count);

  // Text import and export of a type's rows.
  bool ExportDataFile(const std::string& path, int32_t t, int32_t first, int32_t count);
  int32_t ImportDataFile(const std::string& path, int32_t t, int32_t first, int32_t count, bool store);

 private:
  // The display name used in error messages.
  std::string DisplayName() const;
  // Item i's default from the definition of type t; 0 when there is none.
  int32_t ItemDefault(int32_t t, int32_t i) const;
  // Reports the empty variable Database (no types) and sets gDbErrorFlag;
  // true when it did.
  bool ReportEmptyVariableDb() const;
};

// The version byte of the last .dat read (0xc0, 0xc1 or 0xc2); 0xc1 after
// any Database construction.
extern int32_t gDbFormatVersion;
// Set to 1 by every read that reports an error; the interpreter clears it.
extern int32_t gDbErrorFlag;

extern Database gUserDatabase;
extern Database gVariableDatabase;
extern Database gSystemDatabase;
