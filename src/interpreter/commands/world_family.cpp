// The dispatcher's entry for the map, character and sound commands.
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/world_commands.h"

CommandResult RunMapCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  uint8_t result = 1;
  switch (code) {
    case 130: result = TransferCommand(in); break;
    case 140: SoundCommand(in); break;
    case 173: result = EraseEventCommand(in); break;
    case 201: result = MoveRouteCommand(in); break;
    case 242: result = RewriteMapTilesCommand(in); break;
    default: break;
  }
  if (kind == CommandResult::Continue) return kind;
  return result != 0 ? CommandResult::Done : CommandResult::NotDone;
}
