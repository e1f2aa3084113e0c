// The database command family: codes 250, 251 and 252.
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/database_command.h"

CommandResult RunDatabaseCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case 250: DbOperation(in); break;
    case 251: DbCsv(in); break;
    case 252: DbInsertDelete(in); break;
    default: break;
  }
  return kind;
}
