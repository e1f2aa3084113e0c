// The dispatcher's entry for the map, character and sound commands.
#include "data/game_data/command_code.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/world_commands.h"

// A Continue kind is returned as it is; otherwise the handler's byte chooses Done when nonzero and
// NotDone when 0.
CommandResult RunMapCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  uint8_t result = 1;
  switch (code) {
    case CmdTransfer: result = TransferCommand(in); break;
    // The sound command's byte is ignored, so result stays 1.
    case CmdSound: SoundCommand(in); break;
    case CmdEraseEvent: result = EraseEventCommand(in); break;
    case CmdMoveRoute: result = MoveRouteCommand(in); break;
    case CmdRewriteMapTiles: result = RewriteMapTilesCommand(in); break;
    default: break;
  }
  if (kind == CommandResult::Continue) return kind;
  return result != 0 ? CommandResult::Done : CommandResult::NotDone;
}
