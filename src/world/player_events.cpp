// The player's start checks: events it walks into, events whose area holds
// it, and the event in front of it (also across a counter).
#include <cstdint>

#include "state/game_system.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// How many tiles an event's touch area reaches beyond its own position, sideways (rx) and up and
// down (ry).
struct Ranges {
  int64_t rx = 0;
  int64_t ry = 0;
};

// The touch ranges of an event's active page: all 0 without an active page
// or with fewer than three page bytes.
Ranges RangesOf(const Game_Event& e) {
  if (e.activePage < 0 || e.page.pageBytes.size() < 3) return {};
  return {e.page.pageBytes[1], e.page.pageBytes[2]};
}

// Every start check returns false at once while the main interpreter still has work.
bool EventRunning() { return !gGameSystem.mainInterpreter.IsIdle(); }

// kinds is indexed by trigger type. A trigger outside 0..4 counts as disabled, so it can never
// index past the array.
bool KindEnabled(const uint8_t (&kinds)[5], int32_t trigger) {
  return trigger >= 0 && trigger < 5 && kinds[trigger] != 0;
}

// Only an event that CanStart gets the request. The callers count a match as found either way.
void RequestStart(Game_Event& e) {
  if (e.CanStart()) e.startRequest = 1;
}

}  // namespace

// Tests only triggers 3 and 4 against the tile (tx, ty) the player is moving to in direction d.
// Every matching event is flagged, and the result says whether any matched.
bool Game_Player::CheckEventsAt(int32_t tx, int32_t ty, int32_t d) {
  if (EventRunning()) return false;
  // The area grows by one row upward for a tall player. It grows one row down (by) when moving
  // sideways with a vertical half-offset. It grows one column right (bx) when moving vertically
  // with a horizontal half-offset.
  const int64_t pt = tall != 0 ? 1 : 0;
  const int64_t by = (d == 4 || d == 6) && offsetY >= 1 ? 1 : 0;
  const int64_t bx = (d == 2 || d == 8) && offsetX >= 1 ? 1 : 0;
  bool found = false;
  for (Game_Event& e : gMap.events) {
    if (e.trigger != 3 && e.trigger != 4) continue;
    const Ranges r = RangesOf(e);
    const int64_t ex = e.x;
    const int64_t ey = e.y;
    if (ey < ty - r.ry - pt || ey > ty + r.ry + by + (e.tall != 0 ? 1 : 0)) continue;
    // The sideways test always widens by one tile on each side. Example: tx 5, rx 1, bx 0 accepts
    // ex 3..7.
    if (ex < tx - r.rx - 1 || ex > tx + r.rx + bx + 1) continue;
    // Jumping and walk-over events are dropped only after the area test.
    if (e.IsJumping() || e.CanBeWalkedOver()) continue;
    RequestStart(e);
    found = true;
  }
  return found;
}

// Tests the player's own position with no direction extras. Jumping events are skipped before the
// area test.
bool Game_Player::CheckEventsHere(const uint8_t (&kinds)[5]) {
  if (EventRunning()) return false;
  const int64_t pt = tall != 0 ? 1 : 0;
  const int64_t px = x;
  const int64_t py = y;
  bool found = false;
  for (Game_Event& e : gMap.events) {
    if (!KindEnabled(kinds, e.trigger) || e.IsJumping()) continue;
    const Ranges r = RangesOf(e);
    const int64_t ex = e.x;
    const int64_t ey = e.y;
    if (ey < py - r.ry - pt || ey > py + r.ry + (e.tall != 0 ? 1 : 0)) continue;
    // Only trigger 4 widens the sideways test. Example: px 5, rx 0 accepts ex 4..6 for trigger 4
    // and only 5 for the others.
    const int64_t extra = e.trigger == 4 ? 1 : 0;
    if (ex < px - r.rx - extra || ex > px + r.rx + extra) continue;
    RequestStart(e);
    found = true;
  }
  return found;
}

// Stops at the first matching event in list order. If none matches and a counter stands in front,
// it looks again two steps farther in the facing direction.
bool Game_Player::CheckEventsInFront(const uint8_t (&kinds)[5]) {
  if (EventRunning()) return false;
  const int32_t f = direction;
  const int64_t mu = moveUnit;
  const int64_t pt = tall != 0 ? 1 : 0;
  int64_t fx = x;
  int64_t fy = y;
  // direction is a numeric-pad digit: 3/6/9 step right, 1/4/7 left, 1/2/3 down and 7/8/9 up. A
  // tall player always steps 2 upward instead of moveUnit.
  if (f == 3 || f == 6 || f == 9) fx += mu;
  if (f == 1 || f == 4 || f == 7) fx -= mu;
  if (f == 1 || f == 2 || f == 3) fy += mu;
  if (f == 7 || f == 8 || f == 9) fy -= tall != 0 ? 2 : mu;
  if ((f == 1 || f == 4 || f == 7) && offsetX >= 1) fx += 1;
  if (f >= 7 && offsetY >= 1) fy += 1;
  const int64_t w2 = int64_t{2} * gMap.Width();
  const int64_t h2 = int64_t{2} * gMap.Height();
  // On a looping map the front wraps. Example: Width 20 gives w2 40, so fx 39 becomes 0 and fx -1
  // becomes 39.
  if (gMap.loopHorizontal != 0) {
    if (fx >= w2 - 1) {
      fx -= w2 - 1;
    } else if (fx <= -1) {
      fx += w2;
    }
  }
  if (gMap.loopVertical != 0) {
    if (fy >= h2 - 1) {
      fy -= h2 - 1;
    } else if (fy <= -1) {
      fy += h2;
    }
  }
  // The tall player's extra upper row counts only when facing 4, 5 or 6.
  const int64_t ptFront = (f == 4 || f == 5 || f == 6) ? pt : 0;
  const int64_t by = (f == 4 || f == 6) && offsetY >= 1 ? 1 : 0;
  const int64_t bx = (f == 2 || f == 8) && offsetX >= 1 ? 1 : 0;
  for (Game_Event& e : gMap.events) {
    if (!KindEnabled(kinds, e.trigger)) continue;
    const Ranges r = RangesOf(e);
    const int64_t ex = e.x;
    const int64_t ey = e.y;
    if (ey < fy - r.ry - ptFront || ey > fy + r.ry + by + (e.tall != 0 ? 1 : 0)) continue;
    if (ex < fx - r.rx - 1 || ex > fx + r.rx + bx + 1) continue;
    if (e.IsJumping() || e.CanBeWalkedOver()) continue;
    RequestStart(e);
    return true;
  }
  if (!gMap.IsCounterAt(static_cast<int32_t>(fx), static_cast<int32_t>(fy))) return false;
  int64_t fx2 = fx;
  int64_t fy2 = fy;
  // The position across the counter is two further in the facing direction. It has no tall-player
  // row and no half-offset extras.
  if (f == 3 || f == 6 || f == 9) fx2 += 2;
  if (f == 1 || f == 4 || f == 7) fx2 -= 2;
  if (f == 1 || f == 2 || f == 3) fy2 += 2;
  if (f == 7 || f == 8 || f == 9) fy2 -= 2;
  for (Game_Event& e : gMap.events) {
    if (!KindEnabled(kinds, e.trigger) || e.IsJumping() || e.CanBeWalkedOver()) continue;
    const Ranges r = RangesOf(e);
    const int64_t ex = e.x;
    const int64_t ey = e.y;
    if (ey < fy2 - r.ry || ey > fy2 + r.ry + (e.tall != 0 ? 1 : 0)) continue;
    if (ex < fx2 - r.rx - 1 || ex > fx2 + r.rx + 1) continue;
    RequestStart(e);
    return true;
  }
  return false;
}
