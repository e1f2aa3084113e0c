// Row counts and row operations of the Databases, and loading all three.
#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/database/database_io.h"
#include "data/error_report.h"

std::vector<int32_t> gVariableDbInitialRowCounts;
std::vector<std::vector<int32_t>> gVariableDbItemClasses;
std::vector<std::vector<int32_t>> gVariableDbItemDefaults;

namespace {

// Gives the rows [first, end) of type t their number items' defaults.
void ApplyDefaults(Database& db, int32_t t, size_t first, size_t end) {
  DbTypeData& type = db.typeData[static_cast<size_t>(t)];
  int32_t numberCount = 0;
  int32_t stringCount = 0;
  DbCountItemKinds(type.itemKinds, numberCount, stringCount);
  int32_t itemEnd = std::min<int32_t>(numberCount + stringCount, static_cast<int32_t>(type.itemKinds.size()));
  for (size_t d = first; d < end; ++d) {
    for (int32_t i = 0; i < itemEnd; ++i) {
      if (!IsDbNumberKind(type.itemKinds[static_cast<size_t>(i)])) continue;
      int32_t value = 0;
      if (static_cast<size_t>(t) < db.types.size()) {
        const std::vector<int32_t>& defaults = db.types[static_cast<size_t>(t)].itemDefaults;
        if (static_cast<size_t>(i) < defaults.size()) value = defaults[static_cast<size_t>(i)];
      }
      db.SetNumber(t, static_cast<int32_t>(d), i, value);
    }
  }
}

// Sizes every row of the type to the counts of its item kinds.
void FitRowsToItems(DbTypeData& type) {
  int32_t numberCount = 0;
  int32_t stringCount = 0;
  DbCountItemKinds(type.itemKinds, numberCount, stringCount);
  type.Reshape(numberCount, stringCount);
}

}  // namespace

void Database::SetDataCount(int32_t t, int32_t count) {
  if (t < 0 || static_cast<size_t>(t) >= typeData.size()) {
    ReportError(1,
                FormatText(GetMessageText("このDBにタイプ%dは存在しません、対象DBを間違えていないかご確認下さい"), {t}),
                ErrorLocationText(), "");
    return;
  }
  if (count < 0) return;
  layoutGeneration.Bump();
  DbTypeData& type = typeData[static_cast<size_t>(t)];
  size_t oldCount = static_cast<size_t>(type.RowCount());
  size_t newCount = static_cast<size_t>(count);
  type.ResizeRows(newCount);
  if (static_cast<size_t>(t) < types.size()) types[static_cast<size_t>(t)].dataNames.resize(newCount);
  FitRowsToItems(type);
  if (newCount > oldCount) ApplyDefaults(*this, t, oldCount, newCount);
}

bool InsertVariableDbRows(int32_t t, int32_t position, int32_t count) {
  Database& db = gVariableDatabase;
  if (t < 0 || position < 0 || count < 0) return false;
  if (static_cast<size_t>(t) >= db.typeData.size()) {
    db.SetDataCount(t, 0);  // reports the missing type
    return false;
  }
  // The limit counts the rows the type holds, not the position: growing to
  // a position past the end may take the type beyond 10,000 rows, as the
  // games' data expects. A position past the limit itself is refused: no
  // cell ID reaches a row there, and growing to any number an event computes
  // would allocate without bound.
  const int64_t rowCount = db.GetDataCount(t);
  if (rowCount + count > kVariableDbRowLimit || position > kVariableDbRowLimit) return false;
  if (position >= rowCount) db.SetDataCount(t, position);
  db.layoutGeneration.Bump();
  DbTypeData& type = db.typeData[static_cast<size_t>(t)];
  FitRowsToItems(type);
  type.InsertRows(static_cast<size_t>(position), static_cast<size_t>(count));
  ApplyDefaults(db, t, static_cast<size_t>(position), static_cast<size_t>(position) + static_cast<size_t>(count));
  return true;
}

void ResetVariableDbData(int32_t t, int32_t d) {
  Database& db = gVariableDatabase;
  if (t >= 0 && static_cast<size_t>(t) >= db.typeData.size()) {
    ReportError(1, FormatText(GetMessageText("DB初期化:初期化しようとしたタイプ番号%dがありません"), {t}),
                ErrorLocationText(), "");
  } else if (t >= 0 && d >= 0 && d < db.GetDataCount(t)) {
    DbTypeData& type = db.typeData[static_cast<size_t>(t)];
    type.ClearRow(static_cast<size_t>(d));
    size_t itemEnd = std::min(static_cast<size_t>(type.NumberCount()) + static_cast<size_t>(type.TextCount()),
                              type.itemKinds.size());
    const std::vector<int32_t>* defaults =
        static_cast<size_t>(t) < db.types.size() ? &db.types[static_cast<size_t>(t)].itemDefaults : nullptr;
    for (size_t i = 0; i < itemEnd; ++i) {
      if (IsDbNumberKind(type.itemKinds[i]) && defaults != nullptr && i < defaults->size())
        db.SetNumber(t, d, static_cast<int32_t>(i), (*defaults)[i]);
    }
    return;
  }
  if (d < 0) {
    ReportError(1, FormatText(GetMessageText("DB初期化:初期化しようとしたデータ番号 %d はマイナスです"), {d}),
                ErrorLocationText(), "");
  }
}

void LoadDatabases(bool skipVariable) {
  gSystemDatabase = Database();
  gUserDatabase = Database();
  gUserDatabase.kind = 0;
  gSystemDatabase.kind = 2;
  gSystemDatabase.Load("BasicData/SysDataBase");
  gUserDatabase.Load("BasicData/DataBase");
  for (int32_t t : {1, 2, 3}) gSystemDatabase.SetDataCount(t, gSystemDatabase.GetDataCount(t) + 10);
  if (skipVariable) return;

  gVariableDatabase = Database();
  gVariableDatabase.kind = 1;
  gVariableDatabase.Load("BasicData/CDataBase");
  const Database& db = gVariableDatabase;
  gVariableDbInitialRowCounts.clear();
  gVariableDbItemClasses.assign(db.typeData.size(), {});
  gVariableDbItemDefaults.assign(db.typeData.size(), {});
  for (size_t t = 0; t < db.typeData.size(); ++t) {
    const DbTypeData& type = db.typeData[t];
    gVariableDbInitialRowCounts.push_back(type.RowCount());
    const std::vector<int32_t>* defaults = t < db.types.size() ? &db.types[t].itemDefaults : nullptr;
    for (size_t i = 0; i < type.itemKinds.size(); ++i) {
      gVariableDbItemClasses[t].push_back(type.itemKinds[i] / 1000);
      // A definition with fewer defaults than the .dat has items gives 0.
      gVariableDbItemDefaults[t].push_back(defaults != nullptr && i < defaults->size() ? (*defaults)[i] : 0);
    }
  }
}
