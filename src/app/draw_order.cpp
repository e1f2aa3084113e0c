/*
 * Orders the characters for drawing in three buckets: pass-through events, other events, and
 * drawn-on-top events. The party goes into the bucket its player's flags choose. Each bucket is a
 * list of rows indexed by screen base y divided by rowUnit, plus rowOffset. SetRowUnit must have
 * set rowUnit. Build then fills the buckets and resets the cursor fields. Repeated calls to Next
 * return codes one at a time until kEnd: an event index, -11 - k for follower k, kPlayer, or in
 * bucket 1 a tile-row marker -1000 - tileRow.
 */
#include "app/draw_order.h"

#include <algorithm>

#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"

void DrawOrder::SetRowUnit() {
  const int32_t setting = gGameBasicData.TileSize();
  // Tile size 16 gives 2, 32 gives 4 and 40 gives 5; any other value, 0 included, gives 4.
  rowUnit = setting == 16 || setting == 32 || setting == 40 ? setting / 8 : 4;
}

// Rows per tile come from the tile size in use, so a setting byte of 0 (or
// any unknown one) never divides by zero.
int32_t DrawOrder::RowsPerTile() const { return std::max(1, gTileSize / std::max(rowUnit, 1)); }

void DrawOrder::Build() {
  // The tile size is clamped to 1 so every division below is defined.
  const int32_t t = std::max(gTileSize, 1);
  const int32_t gameH = gScreenHeight / std::max(gPixelScale, 1);
  const int32_t c = RowsPerTile();
  const int32_t mapH = gMap.Height();
  const int32_t zoom = gMap.zoomCurrent;
  auto& cursor = gGameRunState.tileDrawCursor;
  // Rows of tiles on screen plus two.
  int32_t rowLimit = gameH / t + 2;
  rowIndex = itemIndex = bucketIndex = spare = rowOffset = 0;
  int32_t rowCount = c * (mapH + 1);
  const bool zoomSwitch = gGameSystem.tileRowOption == 1;
  if (zoomSwitch) {
    cursor[1] = std::min(cursor[1], -1);
    // With cursor[1] forced to -1 or less, rowOffset counts the extra rows above the map that the
    // cursor reaches.
    rowOffset = std::max(0, -(cursor[1] * t / rowUnit));
    const int32_t z = std::max(1, zoom);
    // For zoom below 100 the limit widens. Screen height 240, tile 16 and zoom 50 give 200 / 16 +
    // 4 = 16, against 17 without zoom.
    rowLimit = std::max(rowLimit, (gameH * 100 / z) / t + 200 / z);
  }
  // Draw mode 1 sets the offset and limit outright, replacing the values above.
  if (gGameSystem.tileDrawMode == 1) {
    cursor[1] = std::min(cursor[1], -1);
    rowOffset = -(cursor[1] * t / rowUnit);
    const int32_t z = std::max(1, zoom);
    rowLimit = (gameH * 100 / z) / t + 200 / z;
  }
  // When the whole map fits on screen, two tiles' worth of rows are added; tile 32 with rowUnit 4
  // adds 16.
  if (mapH <= gameH / t) rowCount += 2 * (t / rowUnit);
  for (auto& bucket : buckets) {
    for (auto& row : bucket) row.clear();
    // Every bucket is emptied and resized to the same length, never negative.
    bucket.resize(static_cast<size_t>(std::max(0, rowCount + 1 + rowOffset)));
  }
  rowLimitPlusOne = rowLimit + 1;

  const int32_t setting = std::max(1, gGameBasicData.TileSize());
  const bool untested = zoomSwitch && zoom != 100 && gMap.loopVertical == 0;
  const auto slotOf = [&](const Game_Character& ch, bool party, int32_t* row) {
    int32_t q = ch.ScreenBaseY() / rowUnit;
    if (party) q = std::max(q, 0);
    *row = rowCount > 0 ? q % rowCount : 0;
    return *row + rowOffset;
  };
  const auto tooLow = [&](const Game_Character& ch, int32_t row) {
    return row > (ch.cellHeight / setting + rowLimit) * c;
  };
  const auto add = [&](int32_t bucket, int32_t slot, int32_t code) {
    auto& rows = buckets[static_cast<size_t>(bucket)];
    // Slots outside a bucket are dropped without notice.
    if (slot >= 0 && static_cast<size_t>(slot) < rows.size()) rows[static_cast<size_t>(slot)].push_back(code);
  };
  const auto addEvents = [&](int32_t bucket, auto wanted, bool alwaysTest) {
    for (size_t i = 0; i < gMap.events.size(); ++i) {
      const Game_Event& e = gMap.events[i];
      if (!wanted(e)) continue;
      int32_t row;
      const int32_t slot = slotOf(e, false, &row);
      if (slot < 0) continue;
      // While untested holds, the too-low test is skipped for buckets 0 and 1 and for followers;
      // drawn-on-top events are always tested.
      if ((alwaysTest || !untested) && tooLow(e, row)) continue;
      add(bucket, slot, static_cast<int32_t>(i));
    }
  };
  addEvents(
      0, [](const Game_Event& e) { return e.passThrough != 0 && e.drawOnTop == 0; }, false);
  addEvents(
      1, [](const Game_Event& e) { return e.passThrough == 0 && e.drawOnTop == 0; }, false);
  // Drawn on top puts the party in bucket 2, pass-through in bucket 0, and otherwise bucket 1.
  const int32_t partyBucket = gPlayer.drawOnTop != 0 ? 2 : gPlayer.passThrough != 0 ? 0 : 1;
  // Followers are added last to first, and only indices 0 to 4; the player comes after them, so
  // within a row the player is returned after the followers.
  for (int32_t k = static_cast<int32_t>(gPlayer.followers.size()) - 1; k >= 0; --k) {
    if (k > 4) continue;
    const Game_Character& f = gPlayer.followers[static_cast<size_t>(k)];
    int32_t row;
    const int32_t slot = slotOf(f, true, &row);
    if (!untested && tooLow(f, row)) continue;
    add(partyBucket, slot, -11 - k);
  }
  int32_t playerRow;
  add(partyBucket, slotOf(gPlayer, true, &playerRow), kPlayer);
  addEvents(
      2, [](const Game_Event& e) { return e.drawOnTop != 0; }, true);
}

int32_t DrawOrder::Next(int32_t pixelOffset) {
  const int32_t t = std::max(gTileSize, 1);
  const int32_t gameH = gScreenHeight / std::max(gPixelScale, 1);
  const int32_t c = RowsPerTile();
  const int32_t mapH = gMap.Height();
  int32_t limit = gameH / t + 30;
  if (gGameSystem.tileRowOption == 1) {
    const int32_t z = std::max(1, gMap.zoomCurrent);
    limit = std::max(limit, (gameH * 100 / z) / t + 3000 / z);
  }
  // Rows walked per bucket are capped. Height 240, tile 16 and rowUnit 2 give a limit of 45 and
  // maxRows 360.
  const int32_t maxRows = limit * t / rowUnit;
  // The row within each tile that carries the marker; c 8, pixelOffset 10 and rowUnit 2 give (8 -
  // 5) % 8 = 3.
  const int32_t phase = (c - (pixelOffset / rowUnit) % c) % c;
  for (;;) {
    const auto& rows = buckets[static_cast<size_t>(bucketIndex)];
    const int32_t m = std::min(static_cast<int32_t>(rows.size()), maxRows);
    if (rowIndex >= m) {
      // After the last bucket the state stays put, so further calls keep returning kEnd.
      if (bucketIndex == 2) return kEnd;
      ++bucketIndex;
      rowIndex = itemIndex = 0;
      continue;
    }
    const auto& row = rows[static_cast<size_t>(rowIndex)];
    if (static_cast<size_t>(itemIndex) < row.size()) return row[static_cast<size_t>(itemIndex++)];
    const int32_t r = rowIndex;
    ++rowIndex;
    itemIndex = 0;
    // Markers appear only in bucket 1, after the items of each row whose position in its tile
    // equals the phase.
    if (rowIndex <= m && bucketIndex == 1 && r % c == phase) {
      int32_t tileRow = (r - rowOffset) / c;
      if (pixelOffset >= 0 && pixelOffset < rowUnit) {
        tileRow += -1;
      } else if (r < rowOffset) {
        tileRow += pixelOffset / t - 1;
      } else {
        tileRow += (pixelOffset - rowUnit) / t;
      }
      if (gMap.loopVertical != 0 && mapH > 0)
        while (tileRow < 0) tileRow += mapH;
      // On non-looping maps any row of -1 or below collapses to -2, giving the marker -998; row 0
      // gives -1000, row 5 gives -1005.
      if (tileRow <= -1) tileRow = -2;
      return -1000 - tileRow;
    }
  }
}
