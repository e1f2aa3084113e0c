// Turns of a character toward the player.
#include <cstdlib>

#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// d, or d - 2 size or d + 2 size on a looping axis when strictly shorter
// (in half cells).
int32_t ShortestDistance(int32_t d, bool looping, int32_t size) {
  if (!looping) return d;
  const int64_t span = int64_t{2} * size;
  int64_t best = d;
  if (std::llabs(d - span) < std::llabs(best)) best = d - span;
  if (std::llabs(d + span) < std::llabs(best)) best = d + span;
  return static_cast<int32_t>(best);
}

}  // namespace

void Game_Character::TurnTowardPlayer() {
  const int32_t targetX = gPlayer.x + (gPlayer.offsetX >= gTileSize / 4 ? 1 : 0);
  const int32_t targetY = gPlayer.y + (gPlayer.offsetY >= gTileSize / 4 ? 1 : 0);
  const int32_t dx = ShortestDistance(x - targetX, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - targetY, gMap.loopVertical != 0, gMap.Height());
  if ((dx == 0 && dy == 0) || directionFixed) return;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  if (dx == 0 || dy == 0 || 3 * ax < ay || 3 * ay < ax) {
    if (ay < ax) {
      direction = dx <= 0 ? 6 : 4;
    } else {
      direction = dy > 0 ? 8 : 2;
    }
  } else if (eightDirectionChips) {
    if (dx <= 0) {
      direction = dy <= 0 ? 3 : 9;
    } else {
      direction = dy <= 0 ? 1 : 7;
    }
  } else if (dx <= 0 && direction == 4) {
    direction = 6;
  } else if (dx > 0 && direction == 6) {
    direction = 4;
  } else {
    direction = dy <= 0 ? 2 : 8;
  }
  stopCounter = 0;
}
