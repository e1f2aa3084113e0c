// The database command family: codes 250, 251 and 252.
#include "data/game_data/command_code.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/database_command.h"

// Runs the handler for codes 250, 251 or 252, ignores its result and returns the caller's kind
// unchanged. Any other code does nothing.
CommandResult RunDatabaseCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case CmdDbOperation: DbOperation(in); break;
    case CmdDbCsv: DbCsv(in); break;
    case CmdDbInsertDelete: DbInsertDelete(in); break;
    default: break;
  }
  return kind;
}
