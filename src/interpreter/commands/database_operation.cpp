// The database operation command (code 250): operands and names, then a
// write, a reset, or one of the reads.
#include "interpreter/commands/database_command.h"
#include "interpreter/commands/database_command_internal.h"
#include "state/game_interpreter.h"

using namespace database_command_internal;

uint8_t DbOperation(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return 1;
  const EventCommand& command = *in.currentCommand;
  DbOptions o = DecodeDbOptions(in.Arg(4));
  // Selectors 3..15 name no Database: such a command is ignored.
  if (o.selector > kDbSelectorUser) return 1;

  int32_t type = in.ReadValue(in.Arg(1));
  int32_t data = in.ReadValue(in.Arg(2));
  int32_t item = in.ReadValue(in.Arg(3));
  if ((o.typeByName || o.dataByName || o.itemByName) &&
      !ResolveDbNames(command, o.selector, {o.typeByName, o.dataByName, o.itemByName}, type, data, item)) {
    return 1;
  }

  if (o.direction == 0) {
    if (ResetDbRowsByCommand(in, type, data)) return 1;
    static const std::string kNoText;
    const std::string* text = command.strings.empty() ? &kNoText : &command.strings[0];
    WriteDbCell(in, {type, data, item, o.form, o.op, in.Arg(5), text});
    return 1;
  }
  if (o.direction == 1) {
    int32_t target = o.form == 1 ? in.ReadValue(in.Arg(5)) : in.Arg(5);
    // Only a raw data or item operand of -1 or -3 reads a name or a count.
    const int32_t rawData = in.Arg(2);
    const int32_t rawItem = in.Arg(3);
    const bool nameOrCount = rawData == -1 || rawData == -3 || rawItem == -1 || rawItem == -3;
    if (nameOrCount && ReadDbNameOrCount(in, o, type, data, item, target)) return 1;
    ReadDbCell(in, {o.selector, type, data, item, o.op, target});
  }
  return 1;
}
