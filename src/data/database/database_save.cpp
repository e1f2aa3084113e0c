// The variable Database in save files: restoring its saved data and bringing
// it up to the current game's layout (types and items gained since the save).
#include <algorithm>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/database/database_load_internal.h"
#include "data/files/game_paths.h"
#include "data/files/save_values.h"
#include "data/text/text_code_upgrade.h"

// Passes the saved text to UpgradeOldTextCodes and returns what it gives.
std::string DbUpgradeSavedText(const std::string& text) { return UpgradeOldTextCodes(text); }

// Returns false only when the leading byte or type count cannot be read, or the count is
// impossible. A type whose read fails sets gSaveReadOverflow, leaves the remaining types empty and
// still returns true. After the reads, the definitions are reloaded, types that the project has
// beyond the save are added, and types whose layout gained items are widened.
bool Database::LoadFromSave() {
  layoutGeneration.Bump();
  // Stays 1 only while the saved data is read, and is put back to 0 on every path before the
  // project file is read.
  gDbSaveDirection = 1;
  uint8_t leadingByte = 0;
  int32_t typeCount = 0;
  if (!SaveReadByte(leadingByte) || !SaveReadInt32(typeCount)) {
    gDbSaveDirection = 0;
    gSaveReadOverflow = 1;
    return false;
  }
  // Every record takes at least one int32: a count the bytes left cannot
  // meet means the buffer ran out.
  if (typeCount < 0 || typeCount > SaveBytesLeft() / 4) {
    gDbSaveDirection = 0;
    gSaveReadOverflow = 1;
    return false;
  }
  // Clearing before the resize makes every type start default-constructed, not keep rows from
  // before.
  typeData.clear();
  typeData.resize(static_cast<size_t>(typeCount));
  for (DbTypeData& type : typeData) {
    // After a failed read the loop stops, and the later types stay as constructed.
    if (!type.Read()) {
      gSaveReadOverflow = 1;
      break;
    }
  }
  gDbSaveDirection = 0;

  // The definitions always come from the current game data.
  const std::string base = "BasicData/CDataBase";
  ReadDatabaseProject(gDataFolderName + base + ".project", types);
  // With no saved types nothing is upgraded, and no project types are added.
  if (typeCount == 0) return true;

  int32_t projectTypes = static_cast<int32_t>(types.size());
  // For example, a save with 3 types and a project with 5 adds types 3 and 4, each given one row
  // by SetDataCount.
  for (int32_t t = typeCount; t < projectTypes; ++t) {
    typeData.emplace_back();
    SetDataCount(t, 1);
  }
  int32_t layoutTypes = std::min<int32_t>(projectTypes, static_cast<int32_t>(typeData.size()));
  for (int32_t t = 0; t < layoutTypes; ++t) {
    // gVariableDbItemClasses is filled by LoadDatabases, so types it does not cover cannot be
    // widened.
    if (static_cast<size_t>(t) >= gVariableDbItemClasses.size()) break;
    const std::vector<int32_t>& layout = gVariableDbItemClasses[static_cast<size_t>(t)];
    // Only a layout with more items than the saved row is applied; an equal or shorter one leaves
    // the saved type untouched.
    if (layout.size() <= typeData[static_cast<size_t>(t)].itemKinds.size()) continue;
    std::vector<uint8_t> classes(layout.size());
    // The stored value is itemKinds / 1000 taken at load, and its remainder by 1000 is used as the
    // item's class.
    for (size_t i = 0; i < layout.size(); ++i) classes[i] = static_cast<uint8_t>(layout[i] % 1000);
    // A static empty vector gives the reference below something that outlives this call when no
    // defaults exist.
    static const std::vector<int32_t> kNoDefaults;
    const std::vector<int32_t>& defaults = static_cast<size_t>(t) < gVariableDbItemDefaults.size()
                                               ? gVariableDbItemDefaults[static_cast<size_t>(t)]
                                               : kNoDefaults;
    ExtendTypeItems(t, classes, static_cast<int32_t>(layout.size()), defaults);
  }
  return true;
}

// Grows the item list and each definition list to newCount, renumbers the kinds by class, then
// rebuilds every row so that values follow their items.
void Database::ExtendTypeItems(int32_t t, const std::vector<uint8_t>& itemClasses, int32_t newCount,
                               const std::vector<int32_t>& defaults) {
  if (t < 0 || static_cast<size_t>(t) >= typeData.size() || newCount < 0) return;
  layoutGeneration.Bump();
  DbTypeData& type = typeData[static_cast<size_t>(t)];
  // This copy is needed because the kinds are rewritten below, and each item's old slot is still
  // needed to carry its value.
  const std::vector<int32_t> oldKinds = type.itemKinds;
  size_t count = static_cast<size_t>(newCount);
  type.itemKinds.resize(count, 0);
  if (static_cast<size_t>(t) < types.size()) {
    DbType& definition = types[static_cast<size_t>(t)];
    definition.itemTexts.resize(count);
    definition.itemStringLists.resize(count);
    definition.itemIntLists.resize(count);
    definition.itemNames.resize(count);
    definition.itemDefaults.resize(count, 0);
  }
  int32_t numberCount = 0;
  int32_t stringCount = 0;
  for (size_t i = 0; i < count; ++i) {
    uint8_t itemClass = i < itemClasses.size() ? itemClasses[i] : 0;
    // Classes {1, 2, 1} give kinds kDbNumberKindFirst, kDbStringKindFirst and kDbNumberKindFirst +
    // 1. An item of another class keeps its current kind, or 0 if it is new.
    if (itemClass == 1)
      type.itemKinds[i] = kDbNumberKindFirst + numberCount++;
    else if (itemClass == 2)
      type.itemKinds[i] = kDbStringKindFirst + stringCount++;
  }
  // The counts are taken again from the whole kind list, which also covers kinds that the loop
  // left as they were.
  DbCountItemKinds(type.itemKinds, numberCount, stringCount);

  // Every row is rebuilt to the new layout: a saved item that keeps its
  // class keeps its value; a new item, or one whose class changed, starts
  // with its default (numbers) or the empty text (strings).
  DbTypeData old = std::move(type);
  // The moved-out table keeps the saved cells. Kinds, tag and name source are carried over, and
  // AssignRows then gives zeroed cells and an empty pool.
  type.itemKinds = old.itemKinds;
  type.recordTag = old.recordTag;
  type.nameSource = old.nameSource;
  type.AssignRows(static_cast<size_t>(old.RowCount()), numberCount, stringCount);
  for (size_t d = 0; d < static_cast<size_t>(old.RowCount()); ++d) {
    int32_t* numbers = type.Numbers(d);
    const int32_t* oldNumbers = old.Numbers(d);
    for (size_t i = 0; i < count; ++i) {
      int32_t kind = type.itemKinds[i];
      int32_t oldKind = i < oldKinds.size() ? oldKinds[i] : 0;
      if (IsDbNumberKind(kind)) {
        size_t slot = static_cast<size_t>(kind - kDbNumberKindFirst);
        if (slot >= static_cast<size_t>(numberCount)) continue;
        size_t oldSlot = static_cast<size_t>(oldKind - kDbNumberKindFirst);
        // A number is kept only if the item was a number before and its old slot lies inside the
        // old row. Otherwise the item's default by index is used, or 0 past the defaults.
        if (IsDbNumberKind(oldKind) && oldSlot < static_cast<size_t>(old.NumberCount()))
          numbers[slot] = oldNumbers[oldSlot];
        else
          numbers[slot] = i < defaults.size() ? defaults[i] : 0;
      } else if (IsDbStringKind(kind)) {
        size_t slot = static_cast<size_t>(kind - kDbStringKindFirst);
        if (slot >= static_cast<size_t>(stringCount)) continue;
        size_t oldSlot = static_cast<size_t>(oldKind - kDbStringKindFirst);
        // The view reads old's pool, which lives until return. An item that was not a string
        // before stays the empty text from AssignRows.
        if (IsDbStringKind(oldKind) && oldSlot < static_cast<size_t>(old.TextCount()))
          type.SetText(d, slot, old.Text(d, oldSlot));
      }
    }
  }
}
