// Moves by pixels: the character's pixel offset inside its half cell grows
// until a half cell is crossed, stopping at whatever blocks the way; the
// player's view follows.
#include <algorithm>

#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// offsetX holds the pixels past x inside a half cell of gTileSize/2 pixels, and quarterX tracks
// the same position in quarter pixels. Crossing a half cell moves x and keeps the offset: half 8,
// offset 3 and dx 10 give x+1 with offset 5, and quarterX +40.
void MoveHorizontally(Game_Character& c, int32_t dx) {
  const int32_t half = gTileSize / 2;
  if (half <= 0) return;
  if (dx > 0) {
    for (;;) {
      // A rightward move drops its partial offset back to 0 when it meets a block, or when a
      // vertically offset character finds its lower neighbour blocked.
      if (!c.IsPassable(c.x, c.y, 6) || (c.offsetY > 0 && !c.IsPassable(c.x + 1, c.y, 2))) {
        c.quarterX -= 4 * c.offsetX;
        c.offsetX = 0;
        return;
      }
      if (dx + c.offsetX < half) {
        c.offsetX += dx;
        c.quarterX += 4 * dx;
        return;
      }
      c.x += 1;
      c.NotePositionChanged();
      c.crossedHalfCell = 1;
      c.quarterX += 4 * half;
      if (dx == half) return;
      dx -= half;
    }
  }
  while (dx != 0) {
    if (!c.IsPassable(c.x, c.y, 4) || (c.offsetY > 0 && !c.IsPassable(c.x - 1, c.y, 2))) {
      // Moving left, a block only lets the offset shrink as far as 0: offset 5 and dx -8 move 5
      // pixels.
      const int32_t move = std::max(dx, -c.offsetX);
      c.offsetX += move;
      c.quarterX += 4 * move;
      return;
    }
    if (dx + c.offsetX >= 0) {
      c.offsetX += dx;
      c.quarterX += 4 * dx;
      return;
    }
    c.x -= 1;
    c.NotePositionChanged();
    c.crossedHalfCell = 1;
    c.quarterX -= 4 * half;
    dx += half;
  }
}

// Mirrors MoveHorizontally on y, testing steps 2 and 8 and, while offset horizontally, step 6 from
// the neighbouring row.
void MoveVertically(Game_Character& c, int32_t dy) {
  const int32_t half = gTileSize / 2;
  if (half <= 0) return;
  if (dy > 0) {
    for (;;) {
      if (!c.IsPassable(c.x, c.y, 2) || (c.offsetX > 0 && !c.IsPassable(c.x, c.y + 1, 6))) {
        c.quarterY -= 4 * c.offsetY;
        c.offsetY = 0;
        return;
      }
      if (dy + c.offsetY < half) {
        c.offsetY += dy;
        c.quarterY += 4 * dy;
        return;
      }
      c.y += 1;
      c.NotePositionChanged();
      c.crossedHalfCell = 1;
      c.quarterY += 4 * half;
      if (dy == half) return;
      dy -= half;
    }
  }
  while (dy != 0) {
    if (!c.IsPassable(c.x, c.y, 8) || (c.offsetX > 0 && !c.IsPassable(c.x, c.y - 1, 6))) {
      const int32_t move = std::max(dy, -c.offsetY);
      c.offsetY += move;
      c.quarterY += 4 * move;
      return;
    }
    if (dy + c.offsetY >= 0) {
      c.offsetY += dy;
      c.quarterY += 4 * dy;
      return;
    }
    c.y -= 1;
    c.NotePositionChanged();
    c.crossedHalfCell = 1;
    c.quarterY -= 4 * half;
    dy += half;
  }
}

// The view follows a pixel move of the player, measured in whole pixels.
void FollowPixelMove(int32_t qx0, int32_t qy0, int32_t qx, int32_t qy) {
  const int64_t t = gTileSize;
  int64_t sx = int64_t{qx} / 4 - gMap.scrollX / 4;
  int64_t sy = int64_t{qy} / 4 - gMap.scrollY / 4;
  const int64_t periodX = int64_t{gMap.Width()} * t;
  const int64_t periodY = int64_t{gMap.Height()} * t;
  // sx and sy are the player's pixel position relative to the scroll. On a looping axis a negative
  // value is raised by whole map periods: width 20 and tile 16 give period 320, so -10 becomes
  // 310.
  if (gMap.loopHorizontal != 0 && periodX > 0 && sx < 0) sx += ((-sx + periodX - 1) / periodX) * periodX;
  if (gMap.loopVertical != 0 && periodY > 0 && sy < 0) sy += ((-sy + periodY - 1) / periodY) * periodY;
  FollowViewAfterMove(4 * sx, 4 * sy, int64_t{qx} - qx0, int64_t{qy} - qy0);
}

}  // namespace

void Game_Character::MoveByPixels(int32_t dx, int32_t dy) {
  const int32_t qx0 = quarterX;
  const int32_t qy0 = quarterY;
  requestedPixelsX += dx;
  requestedPixelsY += dy;
  // A move of more than two map widths (heights) is cut there: on a looping
  // map nothing else would end it.
  const int64_t limitX = std::max<int64_t>(1, int64_t{4} * gMap.Width() * std::max(gTileSize / 2, 1));
  // Example: width 20 and tile 16 give a limit of 640 pixels.
  const int64_t limitY = std::max<int64_t>(1, int64_t{4} * gMap.Height() * std::max(gTileSize / 2, 1));
  dx = static_cast<int32_t>(std::clamp<int64_t>(dx, -limitX, limitX));
  dy = static_cast<int32_t>(std::clamp<int64_t>(dy, -limitY, limitY));
  const int32_t unit = moveUnit;
  // A unit of 1 makes the IsPassable tests inside the movers check single half-cell steps. The
  // caller's unit is restored afterwards.
  moveUnit = 1;
  if (dx != 0) {
    pixelMoved = 1;
    MoveHorizontally(*this, dx);
  }
  if (dy != 0) {
    pixelMoved = 1;
    MoveVertically(*this, dy);
  }
  moveUnit = unit;
  // requestedPixels keeps what was asked for, before the cut; donePixels keeps what was actually
  // moved, in whole pixels.
  donePixelsX += (quarterX - qx0) / 4;
  donePixelsY += (quarterY - qy0) / 4;
  if (isPlayer != 0) FollowPixelMove(qx0, qy0, quarterX, quarterY);
}
