// The database row command (code 252): empty rows inserted into a type of the
// variable Database, rows removed from it, or one row copied over another.
#include <algorithm>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/game_data/event_command.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"

using namespace database_command_internal;

namespace {

void InsertRows(int32_t type, int32_t data, int32_t n) {
  if (n <= 0) return;
  int64_t rows = gVariableDatabase.GetDataCount(type);
  int64_t count = std::min<int64_t>(n, kVariableDbRowLimit - rows);
  if (count <= 0) return;
  if (InsertVariableDbRows(type, data, static_cast<int32_t>(count))) {
    ShiftDataNameIndexes(kDbSlotVariable, type, data, static_cast<int32_t>(count));
  }
}

void RemoveRows(int32_t type, int32_t data, int32_t n) {
  if (n <= 0) return;
  Database& db = gVariableDatabase;
  int64_t rows = db.GetDataCount(type);
  int64_t count = std::min<int64_t>(n, rows - data);
  if (rows < 0 || data < 0 || count < 0 || data >= rows) return;
  db.typeData[static_cast<size_t>(type)].EraseRows(static_cast<size_t>(data), static_cast<size_t>(count));
  // The rows behind the removed ones moved.
  db.layoutGeneration.Bump();
  ShiftDataNameIndexes(kDbSlotVariable, type, data, -static_cast<int32_t>(count));
}

void CopyRow(int32_t type, int32_t data, int32_t n) {
  Database& db = gVariableDatabase;
  int32_t source = std::max(n, 0);
  int32_t rows = db.GetDataCount(type);
  if (type < 0 || data < 0 || data >= kVariableDbRowLimit || rows < 0 || source >= rows) {
    ReportDb(Message("「このイベント」のID番号のイベントが見つかりません。"), ErrorLocationText(), "");
    return;
  }
  if (data >= rows) db.SetDataCount(type, data + 1);
  db.typeData[static_cast<size_t>(type)].CopyRow(static_cast<size_t>(data), static_cast<size_t>(source));
  // The target row's cells may have been reallocated by the copy.
  db.layoutGeneration.Bump();
}

}  // namespace

uint8_t DbInsertDelete(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return 1;
  const EventCommand& command = *in.currentCommand;
  DbOptions o = DecodeDbOptions(in.Arg(4));
  int32_t type = in.ReadValue(in.Arg(1));
  int32_t data = in.ReadValue(in.Arg(2));
  if (o.selector != kDbSelectorVariable) {
    ReportDb(Message("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません"), ErrorLocationText(), "");
    return 1;
  }
  if (!ResolveRowCommandNames(command, o, type, data)) return 1;
  // Negative numbers are reported; the operations below refuse them on their own.
  CheckSigns(type, data, 0, SignReport::WithLocation);
  int32_t n = in.ReadValue(in.Arg(5));
  switch (o.direction) {
    case 0: InsertRows(type, data, n); break;
    case 1: RemoveRows(type, data, n); break;
    case 2: CopyRow(type, data, n); break;
    default: break;
  }
  return 1;
}
