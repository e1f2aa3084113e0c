// Moves by pixels: the character's pixel offset inside its half cell grows
// until a half cell is crossed, stopping at whatever blocks the way; the
// player's view follows.
#include <algorithm>

#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"

namespace {

void MoveHorizontally(Game_Character& c, int32_t dx) {
  const int32_t half = gTileSize / 2;
  if (half <= 0) return;
  if (dx > 0) {
    for (;;) {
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

// The view follows a pixel move of the player.
void FollowPixelMove(int32_t qx0, int32_t qy0, int32_t qx, int32_t qy) {
  if (gGameSystem.scrollLock != 0) return;
  const int64_t t = gTileSize;
  const int64_t w = gMap.Width();
  const int64_t h = gMap.Height();
  const int64_t scale = std::max(gPixelScale, 1);
  const int64_t g = gScreenWidth / scale;
  const int64_t gh = gScreenHeight / scale;
  const int64_t fx = gGameSystem.playerCenterOffsetX;
  const int64_t fy = gGameSystem.playerCenterOffsetY;
  int64_t sx = int64_t{qx} / 4 - gMap.scrollX / 4;
  int64_t sy = int64_t{qy} / 4 - gMap.scrollY / 4;
  if (gMap.loopHorizontal != 0 && w * t > 0) {
    while (sx < 0) sx += w * t;
  }
  if (gMap.loopVertical != 0 && h * t > 0) {
    while (sy < 0) sy += h * t;
  }
  const int64_t mx = int64_t{qx} - qx0;
  const int64_t my = int64_t{qy} - qy0;
  auto clampTo = [](int64_t v, int64_t hi) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, std::max<int64_t>(0, hi))); };
  auto wrapTo = [](int64_t v, int64_t n) { return static_cast<int32_t>(n > 0 ? ((v % n) + n) % n : v); };
  if (my > 0 && 4 * sy > 2 * (2 * fy + gh - t)) {
    const int64_t v = int64_t{gMap.scrollY} + my;
    gMap.scrollY = gMap.loopVertical != 0 ? static_cast<int32_t>(v) : clampTo(v, (t * h - gh) * 4);
  }
  if (mx < 0 && 4 * sx < 2 * (g + 2 * fx - t)) {
    const int64_t v = int64_t{gMap.scrollX} + mx;
    gMap.scrollX = gMap.loopHorizontal != 0 ? wrapTo(v, t * w * 4) : static_cast<int32_t>(std::max<int64_t>(v, 0));
  }
  if (mx > 0 && 4 * sx > 2 * (2 * fx + g - t)) {
    const int64_t v = int64_t{gMap.scrollX} + mx;
    gMap.scrollX = gMap.loopHorizontal != 0 ? static_cast<int32_t>(v) : clampTo(v, (t * w - g) * 4);
  }
  if (my < 0 && 4 * sy < 2 * (gh + 2 * fy - t)) {
    const int64_t v = int64_t{gMap.scrollY} + my;
    gMap.scrollY = gMap.loopVertical != 0 ? wrapTo(v, t * h * 4) : static_cast<int32_t>(std::max<int64_t>(v, 0));
  }
}

}  // namespace

void Game_Character::MoveByPixels(int32_t dx, int32_t dy) {
  const int32_t qx0 = quarterX;
  const int32_t qy0 = quarterY;
  requestedPixelsX += dx;
  requestedPixelsY += dy;
  const int32_t unit = moveUnit;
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
  donePixelsX += (quarterX - qx0) / 4;
  donePixelsY += (quarterY - qy0) / 4;
  if (isPlayer != 0) FollowPixelMove(qx0, qy0, quarterX, quarterY);
}
