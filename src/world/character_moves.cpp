// Composite moves: random steps, steps toward and away from the player or
// another target, the forward and backward steps and jumps.
#include <cmath>
#include <cstdlib>

#include "data/game_data/game_basic_data.h"
#include "state/random_source.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// The target point of a character: its cell, rounded by its pixel offset.
void RoundedPosition(const Game_Character& c, int32_t& tx, int32_t& ty) {
  // x and y count half cells and the offsets are pixels inside the half cell, so an offset of at
  // least a quarter tile rounds up to the next half cell. With gTileSize 16 and x 10, offsetX 5
  // gives tx 11, while offsetX 3 gives 10.
  tx = c.x + (c.offsetX >= gTileSize / 4 ? 1 : 0);
  ty = c.y + (c.offsetY >= gTileSize / 4 ? 1 : 0);
}

}  // namespace

// The eight-direction setting uses all of kEight through the low three random bits. The
// four-direction setting uses the low two bits, so only 2, 4, 6 and 8. Any other setting leaves
// the character in place.
void Game_Character::MoveRandom(StepFunction step) {
  static constexpr int32_t kEight[8] = {2, 4, 6, 8, 1, 3, 7, 9};
  const int32_t setting = gGameBasicData.MovementDirections();
  if (setting == 8) {
    (this->*step)(kEight[NextRandom(0) & 7], 0);
  } else if (setting == 4) {
    (this->*step)(kEight[NextRandom(0) & 3], 0);
  }
}

// dx and dy are the signed shortest distances from the target to this character, so dx <= 0 means
// the target is to the right or in the same column: x 10 and targetX 14 give dx -4 and step 6. A
// zero axis still gets a direction, but that axis is stepped only where its distance is nonzero.
void Game_Character::MoveTowardBy(StepFunction step, int32_t targetX, int32_t targetY) {
  const int32_t dx = ShortestDistance(x - targetX, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - targetY, gMap.loopVertical != 0, gMap.Height());
  if (dx == 0 && dy == 0) return;
  const int32_t horizontal = dx <= 0 ? 6 : 4;
  const int32_t vertical = dy <= 0 ? 2 : 8;
  const int32_t setting = gGameBasicData.MovementDirections();
  if (setting == 8) {
    // Lets DiagonalStep fall back to a straight part when the diagonal is blocked, even for a
    // character that does not slide on its own.
    slideThisStep = 1;
    if (dx != 0 && dy != 0) {
      (this->*step)(vertical == 2 ? (horizontal == 6 ? 3 : 1) : (horizontal == 6 ? 9 : 7), 1);
    } else if (dx != 0) {
      (this->*step)(horizontal, 1);
    } else {
      (this->*step)(vertical, 1);
    }
    return;
  }
  if (setting != 4) return;
  int64_t ax = std::llabs(dx);
  int64_t ay = std::llabs(dy);
  // A tie is broken at random: raising ax makes the horizontal step go first, raising ay the
  // vertical one.
  if (ax == ay) {
    if ((NextRandom(0) & 1) == 0) {
      ++ax;
    } else {
      ++ay;
    }
  }
  if (ax < ay) {
    (this->*step)(vertical, 1);
    // When the first axis left the character standing, the other axis is tried, but only if there
    // is distance on it.
    if (!IsMoving() && dx != 0) (this->*step)(horizontal, 1);
  } else {
    (this->*step)(horizontal, 1);
    if (!IsMoving() && dy != 0) (this->*step)(vertical, 1);
  }
}

void Game_Character::MoveTowardPlayer(StepFunction step) { MoveTowardBy(step, gPlayer.x, gPlayer.y); }

void Game_Character::MoveForward(StepFunction step) {
  if (direction >= 1 && direction <= 9 && direction != 5) (this->*step)(direction, 0);
}

// Unlike MoveTowardBy, this always steps with MoveInDirection. It goes diagonally only while
// neither distance is more than three times the other: dx 6, dy 2 go diagonally, dx 7, dy 2 go
// straight. The eight-direction form also needs gDataVersion above 219.
void Game_Character::MoveAwayFromPlayer() {
  const int32_t dx = ShortestDistance(x - gPlayer.x, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - gPlayer.y, gMap.loopVertical != 0, gMap.Height());
  if (dx == 0 && dy == 0) return;
  const int32_t horizontal = dx <= 0 ? 4 : 6;
  const int32_t vertical = dy <= 0 ? 8 : 2;
  int64_t ax = std::llabs(dx);
  int64_t ay = std::llabs(dy);
  if (gGameBasicData.MovementDirections() == 8 && gDataVersion > 219) {
    slideThisStep = 1;
    if (dx != 0 && dy != 0 && 3 * ax >= ay && 3 * ay >= ax) {
      MoveInDirection(vertical == 8 ? (horizontal == 4 ? 7 : 9) : (horizontal == 4 ? 1 : 3), 1);
    } else if (ay >= ax) {
      MoveInDirection(vertical, 1);
    } else {
      MoveInDirection(horizontal, 1);
    }
    return;
  }
  if (ax == ay) {
    if ((NextRandom(0) & 1) == 1) {
      ++ay;
    } else {
      ++ax;
    }
  }
  if (ay >= ax) {
    MoveInDirection(vertical, 1);
    if (!IsMoving() && dx != 0) MoveInDirection(horizontal, 1);
  } else {
    MoveInDirection(horizontal, 1);
    if (!IsMoving() && dy != 0) MoveInDirection(vertical, 1);
  }
}

// With byCharacter, a names the target (event id 0 and up, -2 the player, -3 to -7 followers 0 to
// 4) and its rounded position is used. Otherwise (a, b) is a cell doubled into half cells, so (3,
// 5) aims at (6, 10). False means nothing was done: the map has no events, a is -1, no target was
// found, or the character is already there.
bool Game_Character::MoveToward(bool byCharacter, int32_t a, int32_t b) {
  int32_t tx = 2 * a;
  int32_t ty = 2 * b;
  if (byCharacter) {
    const Game_Character* target = nullptr;
    if (gMap.events.empty() || a == -1) return false;
    if (a >= 0) {
      for (const Game_Event& e : gMap.events) {
        if (e.id == a) {
          target = &e;
          break;
        }
      }
    } else if (a == -2) {
      target = &gPlayer;
    } else if (a <= -3 && a >= -7) {
      const size_t k = static_cast<size_t>(-3 - a);
      if (k < gPlayer.followers.size()) target = &gPlayer.followers[k];
    }
    if (target == nullptr) return false;
    RoundedPosition(*target, tx, ty);
  }
  const int32_t dx = ShortestDistance(x - tx, gMap.loopHorizontal != 0, gMap.Width());
  const int32_t dy = ShortestDistance(y - ty, gMap.loopVertical != 0, gMap.Height());
  if (dx == 0 && dy == 0) return false;
  MoveTowardBy(&Game_Character::MoveInDirection, tx, ty);
  return true;
}

// Steps opposite to the facing while keeping that facing: the direction is fixed for the one move
// and then restored. A facing outside the eight directions does nothing.
void Game_Character::StepBackward() {
  int32_t d = 0;
  switch (direction) {
    case 2: d = 8; break;
    case 4: d = 6; break;
    case 6: d = 4; break;
    case 8: d = 2; break;
    case 1: d = 9; break;
    case 3: d = 7; break;
    case 7: d = 3; break;
    case 9: d = 1; break;
    default: return;
  }
  const uint8_t fixed = directionFixed;
  directionFixed = 1;
  MoveInDirection(d, 0);
  directionFixed = fixed;
}

// jx and jy are scaled by the move unit into half cells, and the facing follows the longer axis,
// with ties going vertical. The landing is tested with direction 0, which adds no step. Example:
// jx 2, moveUnit 2 and moveSpeed 4 give distance 4, jumpPeak (4-4+15)/2 = 7 and jumpCounter 14.
void Game_Character::Jump(int32_t jx, int32_t jy) {
  const int64_t dx = int64_t{jx} * moveUnit;
  const int64_t dy = int64_t{jy} * moveUnit;
  const bool displaced = dx != 0 || dy != 0;
  if (displaced && directionFixed == 0) {
    stopCounter = 0;
    if (std::llabs(dy) >= std::llabs(dx)) {
      direction = dy < 0 ? 8 : 2;
    } else {
      direction = dx < 0 ? 4 : 6;
    }
  }
  if (displaced && !IsPassable(static_cast<int32_t>(x + dx), static_cast<int32_t>(y + dy), 0)) return;
  if (walkAnimation != 0 || stepAnimation != 0) pattern = basePattern;
  animationTimer = 0;
  directionBeforeEvent = 0;
  x = static_cast<int32_t>(x + dx);
  y = static_cast<int32_t>(y + dy);
  NotePositionChanged();
  stopCounter = 0;
  const int32_t distance = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  jumpPeak = (distance - moveSpeed + 15) / 2;
  jumpCounter = 2 * jumpPeak;
}
