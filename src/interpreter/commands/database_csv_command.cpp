// The database file command (code 251): rows of a type written to a text file
// in the game folder, or read from one into the type.
#include <algorithm>
#include <string>

#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_utils.h"
#include "data/game_data/event_command.h"
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"

using namespace database_command_internal;

namespace {

// The file name may not lead outside the game folder: the plain checks of a
// relative path, then the guard that also follows links on disk.
bool IsAllowedFileName(const std::string& name) {
  return IsSafeRelativePath(name, 1) && ResolveEventPath(name, false).has_value();
}

void ExportRows(Database& db, const std::string& name, int32_t type, int32_t data, int32_t n) {
  int64_t rows = db.GetDataCount(type);
  int64_t count = std::min<int64_t>(n, rows - data);
  CreateDirectoryPath(name, gGameFolder);
  db.ExportDataFile(name, type, data, static_cast<int32_t>(count));
}

void ImportRows(Database& db, const std::string& name, int32_t type, int32_t data, int32_t n) {
  int64_t rows = db.GetDataCount(type);
  if (int64_t{data} + n >= rows) {
    // Count the rows the file fills first and grow the type to hold them, but
    // never past the row limit (or the type's own larger size).
    int32_t filled = db.ImportDataFile(name, type, data, n, false);
    int64_t needed = int64_t{data} + filled;
    int64_t limit = std::max<int64_t>(kVariableDbRowLimit, rows);
    if (needed >= rows && data < limit) db.SetDataCount(type, static_cast<int32_t>(std::min(needed, limit)));
  }
  db.ImportDataFile(name, type, data, n, true);
}

}  // namespace

uint8_t DbCsv(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return 1;
  const EventCommand& command = *in.currentCommand;
  DbOptions o = DecodeDbOptions(in.Arg(4));
  int32_t type = in.ReadValue(in.Arg(1));
  int32_t data = in.ReadValue(in.Arg(2));
  if (o.selector > kDbSelectorUser) {
    ReportDb(Message("DB操作：CSV読み書き　データベース指定がおかしいです"), ErrorLocationText(), "");
    return 1;
  }
  if (!ResolveRowCommandNames(command, o, type, data)) return 1;
  if (!CheckSigns(type, data, 0, SignReport::WithLocation)) return 1;
  int32_t n = in.ReadValue(in.Arg(5));
  if (n <= 0) return 1;

  std::string name =
      TextCodesToEscapes(ExpandForEvent(in, command.strings.empty() ? std::string() : command.strings[0]));
  if (!IsAllowedFileName(name)) {
    ReportDb(Message(kEventPathRefusedMessage), name, ErrorLocationText());
    return 1;
  }
  Database& db = *DbBySelector(o.selector);
  if (o.direction == 1) {
    ExportRows(db, name, type, data, n);
  } else if (o.direction == 0) {
    ImportRows(db, name, type, data, n);
  }
  return 1;
}
