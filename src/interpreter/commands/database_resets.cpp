// The reset forms of the database operation command: a whole type of the
// variable Database back to its loaded rows and defaults, or one row back to
// its defaults.
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"

namespace database_command_internal {

namespace {

void ResetWholeType(int32_t type) {
  Database& db = gVariableDatabase;
  // Only a type the variable Database had when it was loaded has a row count
  // to go back to; any other type is refused with nothing touched.
  if (type < 0 || static_cast<size_t>(type) >= db.typeData.size() ||
      static_cast<size_t>(type) >= gVariableDbInitialRowCounts.size()) {
    ReportDb(FormatText(Message("DB初期化:初期化しようとしたタイプ番号%dがありません"), {type}), ErrorLocationText(),
             "");
    return;
  }
  int32_t count = gVariableDbInitialRowCounts[static_cast<size_t>(type)];
  db.SetDataCount(type, count);
  for (int32_t d = 0; d < count; ++d) ResetVariableDbData(type, d);
}

}  // namespace

bool ResetDbRowsByCommand(Game_Interpreter& in, int32_t type, int32_t data) {
  if (in.Arg(2) != -2 && in.Arg(3) != -2) return false;
  if (in.ReadValue(in.Arg(2)) == -2) {
    ResetWholeType(type);
  } else if (in.ReadValue(in.Arg(3)) == -2) {
    ResetVariableDbData(type, data);
  }
  // A reset rewrites cells under any pointer resolved into them before.
  gVariableDatabase.layoutGeneration.Bump();
  return true;
}

}  // namespace database_command_internal
