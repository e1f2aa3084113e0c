// The scroll command: the screen scrolled by an amount or back to the
// player, and the screen's following of the player locked or unlocked.
#include <algorithm>

#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// The scroll position that centres the player on one axis, in quarter
// pixels, kept inside the map on an axis that does not loop. The limit
// counts 20 x 15 cells whatever the screen size; a map smaller than that
// gives 0.
int32_t CentredScroll(int32_t precise, int32_t screen, int32_t centreOffset, bool loops, int32_t cells,
                      int32_t viewCells) {
  const int32_t target = 2 * ((precise + 1) * gTileSize - screen / gPixelScale - 2 * centreOffset);
  if (loops) return target;
  const int32_t high = (cells - viewCells) * gTileSize * 4;
  return std::max(0, std::min(target, high));
}

}  // namespace

CommandResult RunScrollCommand(Game_Interpreter& in) {
  const int32_t option = in.Arg(1);
  const int32_t operation = option & 0xF;
  const int32_t speed = (option >> 4) & 0xF;
  switch (operation) {
    case 0: {
      const int32_t dy = in.ReadValue(in.Arg(3));
      const int32_t dx = in.ReadValue(in.Arg(2));
      const int32_t unit = (option & 0x200) ? 4 : gTileSize * 4;
      gMap.StartScroll(dx * unit, dy * unit, speed);
      in.scrollWait = (option & 0x100) ? 1 : 0;
      break;
    }
    case 1: {
      const int32_t x = CentredScroll(gPlayer.x, gScreenWidth, gGameSystem.playerCenterOffsetX,
                                      gMap.loopHorizontal != 0, gMap.Width(), 20);
      const int32_t y = CentredScroll(gPlayer.y, gScreenHeight, gGameSystem.playerCenterOffsetY, gMap.loopVertical != 0,
                                      gMap.Height(), 15);
      gMap.StartScroll(x - gMap.scrollX, y - gMap.scrollY, speed);
      in.scrollWait = (option & 0x100) ? 1 : 0;
      break;
    }
    case 2: gGameSystem.scrollLock = 1; break;
    case 3: gGameSystem.scrollLock = 0; break;
    default: break;
  }
  return CommandResult::Done;
}
