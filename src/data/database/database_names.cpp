// The name indexes of the three Databases: type, data and item names to
// numbers, as the names stood at the last BuildDatabaseNameIndexes.
#include "data/database/database.h"
#include "data/database/database_indexes.h"

std::array<DbNameIndex, 3> gDbTypeNameIndex;
std::array<std::vector<DbNameIndex>, 3> gDbDataNameIndex;
std::array<std::vector<DbNameIndex>, 3> gDbItemNameIndex;

namespace {

// Every number gets an entry under its name; a name shared by several
// numbers keeps the lowest. Numbers are visited from the lowest up and an
// existing entry is never overwritten, which gives the same entries as
// visiting from the highest down and overwriting.
void BuildSlot(int32_t slot, const Database& db) {
  DbNameIndex& typeNames = gDbTypeNameIndex[static_cast<size_t>(slot)];
  std::vector<DbNameIndex>& dataNames = gDbDataNameIndex[static_cast<size_t>(slot)];
  std::vector<DbNameIndex>& itemNames = gDbItemNameIndex[static_cast<size_t>(slot)];
  int32_t typeCount = static_cast<int32_t>(db.typeData.size());
  typeNames.clear();
  dataNames.assign(static_cast<size_t>(typeCount), DbNameIndex());
  itemNames.assign(static_cast<size_t>(typeCount), DbNameIndex());
  for (int32_t t = 0; t < typeCount; ++t) {
    typeNames.try_emplace(db.GetTypeName(t), t);
    DbNameIndex& data = dataNames[static_cast<size_t>(t)];
    int32_t rowCount = db.GetDataCount(t);
    data.reserve(static_cast<size_t>(rowCount));
    for (int32_t d = 0; d < rowCount; ++d) data.try_emplace(db.GetDataName(t, d, 0), d);
    DbNameIndex& items = itemNames[static_cast<size_t>(t)];
    int32_t itemCount = db.GetItemCount(t);
    items.reserve(static_cast<size_t>(itemCount));
    for (int32_t i = 0; i < itemCount; ++i) items.try_emplace(db.GetItemName(t, i), i);
  }
}

}  // namespace

void LinkDatabases() {
  for (Database* db : {&gSystemDatabase, &gUserDatabase, &gVariableDatabase}) {
    db->systemDb = &gSystemDatabase;
    db->userDb = &gUserDatabase;
    db->variableDb = &gVariableDatabase;
  }
}

void BuildDatabaseNameIndexes() {
  LinkDatabases();
  BuildSlot(kDbSlotVariable, gVariableDatabase);
  BuildSlot(kDbSlotSystem, gSystemDatabase);
  BuildSlot(kDbSlotUser, gUserDatabase);
}

void ShiftDataNameIndexes(int32_t slot, int32_t t, int32_t position, int32_t count) {
  if (count == 0 || slot < 0 || slot > 2) return;
  std::vector<DbNameIndex>& perType = gDbDataNameIndex[static_cast<size_t>(slot)];
  if (t < 0 || static_cast<size_t>(t) >= perType.size()) return;
  // 64-bit so that positions near the int32 limit cannot wrap.
  int64_t removedEnd = static_cast<int64_t>(position) - static_cast<int64_t>(count);
  for (auto& [name, number] : perType[static_cast<size_t>(t)]) {
    if (count > 0) {
      if (number >= position) number += count;
    } else if (number >= position) {
      number = number < removedEnd ? -1 : number + count;
    }
  }
}
