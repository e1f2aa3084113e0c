// Turns of a character: right and left, toward and away from the player,
// and to an angle.
#include <cmath>
#include <cstdlib>

#include "data/game_data/game_basic_data.h"
#include "data/game_data/game_pi.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

// On a looping axis, returns whichever of d, d - 2·size and d + 2·size is closest to zero, keeping
// d on a tie. For size 20 the span is 40, so d = 35 becomes -5. 64-bit arithmetic avoids overflow.
int32_t ShortestDistance(int32_t d, bool looping, int32_t size) {
  if (!looping) return d;
  const int64_t span = int64_t{2} * size;
  int64_t best = d;
  if (std::llabs(d - span) < std::llabs(best)) best = d - span;
  if (std::llabs(d + span) < std::llabs(best)) best = d + span;
  return static_cast<int32_t>(best);
}

namespace {

// The stop counter resets only when the direction actually changes.
void Face(Game_Character& c, int32_t d) {
  if (c.direction != d) {
    c.direction = static_cast<int16_t>(d);
    c.stopCounter = 0;
  }
}

}  // namespace

void Game_Character::TurnRight() {
  // With eight-direction chips, each call steps to the neighbouring one of the eight directions;
  // otherwise only 2, 4, 6 and 8 change. Any unlisted direction stays as it is.
  if (directionFixed != 0) return;
  int32_t d = direction;
  if (eightDirectionChips != 0) {
    switch (direction) {
      case 2: d = 1; break;
      case 4: d = 7; break;
      case 6: d = 3; break;
      case 8: d = 9; break;
      case 1: d = 4; break;
      case 3: d = 2; break;
      case 7: d = 8; break;
      case 9: d = 6; break;
      default: break;
    }
  } else {
    switch (direction) {
      case 2: d = 4; break;
      case 4: d = 8; break;
      case 6: d = 2; break;
      case 8: d = 6; break;
      default: break;
    }
  }
  Face(*this, d);
}

void Game_Character::TurnLeft() {
  if (directionFixed != 0) return;
  int32_t d = direction;
  if (eightDirectionChips != 0) {
    switch (direction) {
      case 2: d = 3; break;
      case 4: d = 1; break;
      case 6: d = 9; break;
      case 8: d = 7; break;
      case 1: d = 2; break;
      case 3: d = 6; break;
      case 7: d = 4; break;
      case 9: d = 8; break;
      default: break;
    }
  } else {
    switch (direction) {
      case 2: d = 6; break;
      case 4: d = 2; break;
      case 6: d = 8; break;
      case 8: d = 4; break;
      default: break;
    }
  }
  Face(*this, d);
}

void Game_Character::TurnAwayFromPlayer() {
  // The target tile moves one further when the player's offset reaches a quarter tile: with tile
  // 16, an offset of 4 adds 1.
  const int32_t targetX = gPlayer.x + (gPlayer.offsetX >= gTileSize / 4 ? 1 : 0);
  const int32_t targetY = gPlayer.y + (gPlayer.offsetY >= gTileSize / 4 ? 1 : 0);
  const int32_t dx = ShortestDistance(x - targetX, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - targetY, gMap.loopVertical != 0, gMap.Height());
  if (directionFixed != 0) return;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  auto fourWay = [&] {
    // Ties between the axes favour a vertical turn.
    if (ay >= ax) return dy <= 0 ? 8 : 2;
    return dx <= 0 ? 4 : 6;
  };
  int32_t d = 0;
  if (gGameBasicData.MovementDirections() != 8 || gDataVersion < 220) {
    d = fourWay();
  } else if (dx != 0 && dy != 0 && 3 * ax >= ay && 3 * ay >= ax) {
    if (eightDirectionChips != 0) {
      if (dx <= 0) {
        d = dy <= 0 ? 7 : 1;
      } else {
        d = dy <= 0 ? 9 : 3;
      }
    } else if (dx <= 0 && direction == 6) {
      d = 4;
    } else if (dx > 0 && direction == 4) {
      d = 6;
    } else {
      d = dy <= 0 ? 8 : 2;
    }
  } else {
    d = fourWay();
  }
  Face(*this, d);
}

void Game_Character::FaceAngle(int32_t dx, int32_t dy) {
  if (eightDirectionChips == 0 || directionFixed != 0) return;
  // The angle is measured from direction 8, clockwise. Adding 3600 tenths keeps it positive, and
  // +225 then /450 rounds to the nearest 45° sector. dx 1, dy -1 gives 450 tenths, sector 1,
  // direction 9; dx 1, dy 0 gives sector 2, direction 6.
  const double a = std::atan2(static_cast<double>(dx), -static_cast<double>(dy));
  const int32_t tenths = static_cast<int32_t>(a / kGamePi * 1800 + 3600);
  const int32_t s = (tenths % 3600 + 225) / 450;
  static constexpr int16_t kFacing[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
  // Sector 8 wraps back to 8. The guard only protects the table index.
  direction = kFacing[s < 0 ? 0 : (s > 8 ? 8 : s)];
  stopCounter = 0;
}

void Game_Character::TurnTowardPlayer() {
  const int32_t targetX = gPlayer.x + (gPlayer.offsetX >= gTileSize / 4 ? 1 : 0);
  const int32_t targetY = gPlayer.y + (gPlayer.offsetY >= gTileSize / 4 ? 1 : 0);
  const int32_t dx = ShortestDistance(x - targetX, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - targetY, gMap.loopVertical != 0, gMap.Height());
  // Standing on the player's tile leaves the direction unchanged.
  if ((dx == 0 && dy == 0) || directionFixed) return;
  const int64_t ax = std::llabs(dx), ay = std::llabs(dy);
  // Mirrors TurnAwayFromPlayer with the same three-to-one rule; ties between the axes again favour
  // vertical.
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
  // Unlike Face, the stop counter is reset even when the direction did not change.
  stopCounter = 0;
}
