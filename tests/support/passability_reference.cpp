/*
 * Recomputes passability straight from the tile layers and chip flags, without the map's caches,
 * to serve as a reference. PassTileChipByChip and CellPassableChipByChip walk a position's layers
 * from the top down. PassabilityMismatch checks the map's CanPassTile, CanPassStep and
 * IsCellPassable against them over the whole map and a two-position ring around it.
 * PassableOnceByScan adds map events and the player to the tile test, and IsPassableByScan runs it
 * a second time one row up for a tall mover with move unit 1.
 */
#include "support/passability_reference.h"

#include <sstream>
#include <vector>

#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

bool PassTileChipByChip(const Game_Map& map, int32_t x, int32_t y, int32_t direction, int32_t moveUnit, bool tall) {
  const int32_t w = map.Width(), h = map.Height();
  // Positions are in half cells, so a map w cells wide has 2w columns; a mover two columns wide at
  // x also covers x + 1, hence the bound 2w - 1. A tall mover may stand at y = -1.
  if (map.loopHorizontal == 0 && (x < 0 || x >= 2 * w - 1)) return false;
  if (map.loopVertical == 0 && (y < (tall ? -1 : 0) || y >= 2 * h - 1)) return false;
  // shift = direction / 2 - 1 gives the side bit: 2 -> 1, 4 -> 2, 6 -> 4, 8 -> 8. Values whose
  // shift falls outside 0..3 (0, 1 and 10) give 0 and test no side bit.
  const int32_t shift = direction / 2 - 1;
  const int32_t d = shift < 0 || shift > 3 ? 0 : 1 << shift;
  const bool oddX = (x & 1) != 0, oddY = (y & 1) != 0;
  // The chips are read in the feet row y + 1, not in y.
  const int32_t feetY = y + 1;
  const std::vector<int32_t>& flags = map.ChipFlags();
  for (int32_t column = 0; column < 2; ++column) {
    const int32_t cx = x + column;
    // At an even x both columns read half cell x; at an odd x the mover straddles two, read at x
    // and x + 1.
    const int32_t readX = oddX ? cx : x;
    int32_t layer = 2;
    // top returns the highest non-zero chip at or below `layer` and lowers `layer` past empty
    // chips; at layer 0 it returns that chip even when it is 0.
    auto top = [&] {
      int32_t chip = map.TileChipAt(readX, feetY, static_cast<unsigned>(layer));
      while (chip == 0 && layer >= 1) chip = map.TileChipAt(readX, feetY, static_cast<unsigned>(--layer));
      return chip;
    };
    for (int32_t chip = top();;) {
      // A chip outside the flag table blocks.
      if (chip < 0 || static_cast<size_t>(chip) >= flags.size()) return false;
      const int32_t f = flags[static_cast<size_t>(chip)];
      // 0x20 marks a chip whose low bits are per quarter: quarter picks the bit for the quarter
      // that (cx, feetY) falls in, so even cx with odd feetY tests 0x02. With move unit 2, any low
      // bit blocks.
      if ((f & 0x20) != 0) {
        if (moveUnit == 2 && (f & 0x0F) != 0) return false;
        const int32_t quarter = (cx & 1) == 0 ? ((feetY & 1) != 0 ? 0x02 : 0x08) : ((feetY & 1) != 0 ? 0x01 : 0x04);
        if ((f & quarter) != 0) return false;
      } else {
        // At an odd x, moving right is blocked by the left column's 0x04 and moving left by the
        // right column's 0x02.
        if (direction == 6 && column == 0 && (f & 0x04) != 0 && oddX) return false;
        if (direction == 4 && column == 1 && (f & 0x02) != 0 && oddX) return false;
        if (moveUnit == 2 && (f & d) != 0) return false;
        // With move unit 1, a direction bit blocks only where the step crosses a cell edge:
        // sideways at an even x in the first column, down at an even y, up at an odd y.
        if (moveUnit == 1 && (f & d) != 0) {
          if ((direction == 6 || direction == 4) && column == 0 && !oddX) return false;
          if (direction == 2 && !oddY) return false;
          if (direction == 8 && oddY) return false;
        }
        if ((f & 0x0F) == 0x0F) return false;
      }
      // 0x200 lets the chip below count as well; without it, or once layer 0 is reached, this
      // column is settled.
      if ((f & 0x200) == 0 || layer < 1) break;
      --layer;
      chip = top();
    }
  }
  return true;
}

bool CellPassableChipByChip(const Game_Map& map, int32_t x, int32_t y) {
  const int32_t w = map.Width(), h = map.Height();
  if (map.loopHorizontal == 0 && (x < 0 || x >= 2 * w)) return false;
  if (map.loopVertical == 0 && (y < 0 || y >= 2 * h)) return false;
  const std::vector<int32_t>& flags = map.ChipFlags();
  int32_t layer = 2;
  auto top = [&] {
    int32_t chip = map.TileChipAt(x, y, static_cast<unsigned>(layer));
    while (chip == 0 && layer >= 1) chip = map.TileChipAt(x, y, static_cast<unsigned>(--layer));
    return chip;
  };
  for (int32_t chip = top();;) {
    if (chip < 0 || static_cast<size_t>(chip) >= flags.size()) return false;
    const int32_t f = flags[static_cast<size_t>(chip)];
    // All four low bits set block the cell, even on a 0x200 chip.
    if ((f & 0x0F) == 0x0F) return false;
    if ((f & 0x200) == 0) {
      if ((f & 0x20) != 0) {
        // x = 3, y = 4 (odd x, even y) tests 0x04.
        const int32_t quarter = (x & 1) == 0 ? ((y & 1) != 0 ? 0x02 : 0x08) : ((y & 1) != 0 ? 0x01 : 0x04);
        return (f & quarter) == 0;
      }
      if ((f & 0x10) == 0) return true;  // a chip drawn above characters lets the one below decide
    }
    // Reaching layer 0 without a chip that decides leaves the cell open.
    if (layer < 1) return true;
    --layer;
    chip = top();
  }
}

std::string PassabilityMismatch(const Game_Map& map) {
  int64_t open = 0, blocked = 0;
  const int32_t w = map.Width(), h = map.Height();
  // The loops run two positions past each edge, so out-of-map and wrapped answers are compared as
  // well.
  for (int32_t x = -2; x <= 2 * w + 1; ++x) {
    for (int32_t y = -2; y <= 2 * h + 1; ++y) {
      if (map.IsCellPassable(x, y) != CellPassableChipByChip(map, x, y)) {
        std::ostringstream where;
        where << "cell test at " << x << "," << y << ": the reference says "
              << (CellPassableChipByChip(map, x, y) ? "open" : "blocked");
        return where.str();
      }
      for (int32_t direction = 0; direction <= 10; ++direction) {
        for (int32_t moveUnit = 0; moveUnit <= 2; ++moveUnit) {
          for (bool tall : {false, true}) {
            const bool expected = PassTileChipByChip(map, x, y, direction, moveUnit, tall);
            // A step to x + 1 needs the start open in `direction` and the target open in the
            // reverse direction, 10 - direction (6 -> 4).
            const bool step = expected && PassTileChipByChip(map, x + 1, y, 10 - direction, moveUnit, tall);
            if (map.CanPassTile(x, y, direction, 0, moveUnit, tall) != expected ||
                map.CanPassStep(x, y, x + 1, y, direction, moveUnit, tall) != step) {
              std::ostringstream where;
              where << "at " << x << "," << y << " direction " << direction << " unit " << moveUnit << " tall " << tall
                    << ": the reference says " << (expected ? "open" : "blocked");
              return where.str();
            }
            (expected ? open : blocked) += 1;
          }
        }
      }
    }
  }
  // If only one answer ever occurs, the map does not exercise the comparison, so this is reported
  // as a mismatch.
  if (open == 0 || blocked == 0) {
    return "only one answer: " + std::to_string(open) + " open, " + std::to_string(blocked) + " blocked";
  }
  return "";
}

namespace {

// v wrapped into 0 .. n - 1 (n > 0), without the int32 overflow of v % n + n.
int32_t WrapInto(int64_t v, int64_t n) { return static_cast<int32_t>(((v % n) + n) % n); }

bool PassableOnceByScan(const Game_Character& c, int32_t px, int32_t py, int32_t d) {
  const Game_Map& map = gMap;
  const int32_t columns = 2 * map.Width(), rows = 2 * map.Height();
  const int32_t unit = c.moveUnit;
  // The directions are laid out as on a numeric keypad (9 up-right, 1 down-left), and each step is
  // moveUnit half cells.
  const int32_t dx = (d == 3 || d == 6 || d == 9) ? unit : (d == 1 || d == 4 || d == 7) ? -unit : 0;
  const int32_t dy = (d == 1 || d == 2 || d == 3) ? unit : (d == 7 || d == 8 || d == 9) ? -unit : 0;
  int32_t tx = px + dx, ty = py + dy;
  const bool tall = c.tall != 0;
  if (map.loopHorizontal == 0) {
    if (tx < 0 || tx >= columns - 1) return false;
  } else {
    // On a looping axis the target wraps instead of blocking: tx = -1 with 20 columns becomes 19.
    tx = WrapInto(tx, columns);
  }
  if (map.loopVertical == 0) {
    if (ty < (tall ? -1 : 0) || ty >= rows - 1) return false;
  } else {
    ty = WrapInto(ty, rows);
  }
  // Pass-through skips everything after the bounds check, tiles included.
  if (c.passThrough != 0) return true;
  if (!PassTileChipByChip(map, px, py, d, unit, tall) || !PassTileChipByChip(map, tx, ty, 10 - d, unit, tall)) {
    return false;
  }
  const bool partyMember = c.isPlayer != 0 || c.isFollower != 0;
  for (const Game_Event& e : map.events) {
    const int32_t ex = WrapInto(e.x, columns), ey = WrapInto(e.y, rows);
    // A mover two columns wide is met by any event whose column is within one of tx; the wrapped
    // comparison lets the first and last columns of a looping map neighbour each other.
    if (ex != WrapInto(int64_t{tx} - 1, columns) && ex != WrapInto(tx, columns) &&
        ex != WrapInto(int64_t{tx} + 1, columns)) {
      continue;
    }
    if (e.id == c.id || e.passThrough != 0) continue;
    // An event meets the target row at its own row, at the row below if the event is tall, or at
    // the row above for a tall mover with move unit 2.
    const bool inRow = ey == WrapInto(ty, rows) || (e.tall != 0 && ey == WrapInto(int64_t{ty} + 1, rows)) ||
                       (tall && unit == 2 && ty >= 1 && ey == ty - 1);
    // An invisible event still blocks other movers but not the player or a follower.
    if (inRow && (!partyMember || !e.IsInvisible())) return false;
  }
  // The player blocks only a visible non-player mover, and only while the player has no
  // pass-through; its coordinates are compared without wrapping.
  if (c.isPlayer == 0 && gPlayer.passThrough == 0 && !c.IsInvisible()) {
    const int64_t gx = gPlayer.x, gy = gPlayer.y;
    const bool inColumn = gx >= int64_t{tx} - 1 && gx <= int64_t{tx} + 1;
    const bool inRow = gy == ty || (gPlayer.tall != 0 && gy == int64_t{ty} + 1);
    if (inColumn && inRow) return false;
  }
  return true;
}

}  // namespace

bool IsPassableByScan(const Game_Character& c, int32_t x, int32_t y, int32_t direction) {
  if (!PassableOnceByScan(c, x, y, direction)) return false;
  // A tall mover with move unit 1 must also pass one row higher.
  return c.moveUnit != 1 || c.tall == 0 || PassableOnceByScan(c, x, y - 1, direction);
}
