// The tile renderer in tile mode 1: every cell value names a chip image of
// its own (a vertical strip of animation frames with an offset), listed in
// gGameSystem's map image settings.
#include <algorithm>

#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/map_renderer.h"

namespace {

// Marks tileDrawCursor as not yet computed; the first draw fills in the visible range and cache
// offsets.
constexpr int32_t kCursorUnset = -99999;

// The chip image of a cell value; -1 for an empty cell.
int32_t ChipImageOf(int32_t v) {
  // kEmptyTileValue and 104444 both mean an empty cell; values below kEmptyTileValue map to v +
  // 33, and larger values map to v / kEmptyTileValue.
  if (v == kEmptyTileValue || v == 104444) return -1;
  if (v < kEmptyTileValue) return v + 33;
  return v / kEmptyTileValue;
}

// Only values outside kEmptyTileValue .. 199999 stop the empty-run skip.
bool HoldsSomething(int32_t v) { return v < kEmptyTileValue || v > 199999; }

template <typename T>
T ListValue(const std::vector<T>& list, size_t i, T fallback) {
  // Per-image setting lists may be shorter than the name list; missing entries take the fallback.
  return i < list.size() ? list[i] : fallback;
}

}  // namespace

void MapRenderer::LoadChipImages() {
  auto& s = gGameSystem;
  const size_t count = s.tileImageNames.size();
  // All three lists are sized to the name list. An empty name or a failed load leaves handle 0,
  // which drawing skips.
  chipImageHandle.assign(count, 0);
  chipImageFrames.assign(count, {});
  s.tileImageHandles.assign(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = s.tileImageNames[i];
    if (name.empty()) continue;
    const int32_t frames = std::max(1, ListValue(s.tileImagePatternCounts, i, 1));
    if (LoadGraphic(1, frames, 0, name) != 1) continue;
    const auto& entry = gGraphicHandles[static_cast<size_t>(GraphicEntryOf(name))];
    chipImageHandle[i] = entry[0];
    // Entry 0 is the image handle and the rest are its frames; the size is read from the first
    // frame when there is one.
    chipImageFrames[i].assign(entry.begin() + 1, entry.end());
    int32_t w = 0, h = 0;
    PlatformGetImageSize(entry.size() > 1 ? entry[1] : entry[0], &w, &h);
    // Width and height packed in one value: 32 x 48 gives 320048, which drawing splits back with /
    // 10000 and % 10000.
    s.tileImageHandles[i] = w * 10000 + h;
  }
  // The next pass 0 draw rebuilds the empty-run table.
  emptyRunRebuild = 1;
}

// Each cell of table 2 names the next column in its row that holds a chip in one of layers 0..2.
// For example, with columns 0..9 and chips at 3 and 7, the entries at 0, 3 and 7 hold 3, 7 and 10.
// Rows outside the map stay 0, which causes no jump.
void MapRenderer::RebuildEmptyRuns(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow) {
  std::vector<int32_t>& table = drawnLayerCache[2];
  std::fill(table.begin(), table.end(), 0);
  const int32_t t = gTileSize, w = gMap.Width(), h = gMap.Height();
  const auto& layers = gMap.mapData.tileLayers;
  // The map cell at screen column 0; FloorDiv keeps negative origins on the cell to the left.
  const int32_t baseX = FloorDiv(originX, t), baseY = FloorDiv(originY, t);
  // The same cache offsets as drawing, so both tables index the same cells.
  const int32_t offsetX = gGameRunState.tileDrawCursor[4], offsetY = gGameRunState.tileDrawCursor[5];
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t my = baseY + row;
    const int32_t cacheRow = row + offsetY;
    if (my < 0 || my >= h || cacheRow < 0 || cacheRow >= kCacheSide) continue;
    int32_t previous = firstColumn;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      const int32_t mx = baseX + column;
      if (mx < 0 || mx >= w) continue;
      bool filled = false;
      for (size_t layer = 0; layer < 3 && !filled; ++layer)
        filled = HoldsSomething(layers[layer][static_cast<size_t>(mx)][static_cast<size_t>(my)]);
      if (!filled) continue;
      const int32_t at = previous + offsetX;
      if (at >= 0 && at < kCacheSide) table[static_cast<size_t>(cacheRow * kCacheSide + at)] = column;
      previous = column;
    }
    const int32_t at = previous + offsetX;
    if (at >= 0 && at < kCacheSide) table[static_cast<size_t>(cacheRow * kCacheSide + at)] = lastColumn + 1;
  }
}

// Pass 0 draws every visible row up to the first chip whose priority exceeds the pass. Pass 1
// draws the single map row mapRow from the layer after the last one drawn, so layer order is kept
// across passes.
void MapRenderer::DrawChipImageTiles(uint8_t pass, int32_t mapRow) {
  const int32_t t = gTileSize;
  const int32_t w = gMap.Width(), h = gMap.Height();
  const int32_t zc = gMap.zoomCurrent;
  const auto& layers = gMap.mapData.tileLayers;
  if (zc <= 0 || t <= 0 || w <= 0 || h <= 0 || layers.size() < 3) return;
  gGameRunState.mapRenderer = this;
  const int32_t m = std::max(gPixelScale, 1);
  const int32_t cx = gMap.zoomCurrentX, cy = gMap.zoomCurrentY;
  if (pass == 0) {
    // Pass 0 shifts the origin by the shake offset, and pass 1 reads the shifted origin.
    originX -= gMap.shakePixelX;
    originY -= gMap.shakePixelY;
    // Each frame starts again from layer 0 in every cell.
    std::fill(drawnLayerCache[1].begin(), drawnLayerCache[1].end(), -1);
  }
  animationFrame = gMap.frameCounter / 20;
  PlatformSetBlendMode(0, 255);

  auto& cursor = gGameRunState.tileDrawCursor;
  if (cursor[0] == kCursorUnset) {
    // Visible range per axis, with extra margin cells when zoomed out (zc = 50 gives f = 2 and 6
    // extra). At zc = 100, centre 160, t = 16 and a 320-pixel screen, the columns are -1 .. 23.
    const int32_t z = std::min(zc, 100), f = 100 / z;
    const auto range = [&](int32_t centre, int32_t game, int32_t screen, int32_t& first, int32_t& last) {
      first = ((zc - 100) * centre / t) / zc - f;
      last = (((game - centre) * 100) / zc + centre) / t + 300 / z;
      if (screen - int64_t{t} * zc * last / 100 + 32 > 0) last += 1 + f;
      // Spans over 150 cells are cut to 150 around their middle.
      if (last - first > 149) {
        const int32_t middle = (first + last) / 2;
        first = middle - 75;
        last = middle + 75;
      }
    };
    int32_t firstColumn, lastColumn, firstRow, lastRow;
    range(cx, gScreenWidth / m, gScreenWidth, firstColumn, lastColumn);
    range(cy, gScreenHeight / m, gScreenHeight, firstRow, lastRow);
    // Ten extra rows above, e.g. for tall chips drawn from lower rows.
    firstRow -= 10;
    // Offsets 4 and 5 move the first column to cache index at least 1 and the first row to at
    // least 2; firstColumn -1 gives offset 1.
    cursor = {firstColumn,
              firstRow,
              std::min(lastColumn, firstColumn + 149),
              std::min(lastRow, firstRow + 149),
              std::max(1, -firstColumn),
              std::max(2, -firstRow)};
  }
  const int32_t firstColumn = cursor[0], lastColumn = cursor[2];
  const int32_t firstRow = cursor[1], lastRow = cursor[3];
  const int32_t offsetX = cursor[4], offsetY = cursor[5];
  const int32_t baseX = FloorDiv(originX, t), baseY = FloorDiv(originY, t);
  // originX = -5 with t = 16 gives baseX -1 and shiftX 11, so column 0 is drawn at x = -11.
  const int32_t shiftX = FloorMod(originX, t), shiftY = FloorMod(originY, t);

  if (pass == 0) {
    const int32_t topX = FloorMod(baseX + firstColumn, w), topY = FloorMod(baseY + firstRow, h);
    // The table is rebuilt when the top-left map cell (wrapped into the map) changes, or after
    // images load.
    if (emptyRunRebuild != 0 || topX != emptyRunCellX || topY != emptyRunCellY) {
      emptyRunRebuild = 0;
      emptyRunCellX = topX;
      emptyRunCellY = topY;
      RebuildEmptyRuns(firstColumn, firstRow, lastColumn, lastRow);
    }
  }
  const bool looping = gMap.loopHorizontal != 0 || gMap.loopVertical != 0;
  const auto& s = gGameSystem;
  int32_t rowFrom = firstRow, rowTo = lastRow;
  if (pass == 1) rowFrom = rowTo = mapRow - baseY;
  for (int32_t row = rowFrom; row <= rowTo; ++row) {
    const int32_t my = baseY + row;
    if (gMap.loopVertical == 0 && (my < 0 || my >= h)) continue;
    const int32_t cacheRow = row + offsetY;
    if (cacheRow < 0 || cacheRow >= kCacheSide) continue;
    const int32_t y = row * t - shiftY;
    for (int32_t column = firstColumn; column <= lastColumn; ++column) {
      const int32_t cacheColumn = column + offsetX;
      if (cacheColumn < 0 || cacheColumn >= kCacheSide) continue;
      const size_t cell = static_cast<size_t>(cacheRow * kCacheSide + cacheColumn);
      const int32_t mx = baseX + column;
      if (gMap.loopHorizontal != 0 || (mx >= 0 && mx < w)) {
        const int32_t x = column * t - shiftX;
        // Looping axes wrap the cell into the map here; non-looping cells are already in range.
        const size_t wx = static_cast<size_t>(FloorMod(mx, w)), wy = static_cast<size_t>(FloorMod(my, h));
        int32_t& cached = drawnLayerCache[1][cell];
        for (int32_t layer = cached + 1; layer <= 2; ++layer) {
          const int32_t i = ChipImageOf(layers[static_cast<size_t>(layer)][wx][wy]);
          // Empty cells, out-of-range image indices and unloaded images skip only this layer.
          if (i < 0 || static_cast<size_t>(i) >= chipImageHandle.size() || chipImageHandle[static_cast<size_t>(i)] == 0)
            continue;
          // A chip of higher priority stops this cell's layers, so the layers above it wait for
          // the later pass.
          if (PriorityOf(i + 1) > pass) break;
          cached = layer;
          const auto& frames = chipImageFrames[static_cast<size_t>(i)];
          // A layer without frames still counts as drawn.
          if (frames.empty()) continue;
          const int32_t perStep = std::max(1, ListValue(s.tileImagePatternFrames, static_cast<size_t>(i), 1));
          const int32_t count = std::max(1, ListValue(s.tileImagePatternCounts, static_cast<size_t>(i), 1));
          // perStep 10, count 4 and frameCounter 57 give frame 5 % 4 = 1. Fewer loaded frames than
          // count clamps to the last one.
          const int32_t k = (gMap.frameCounter / perStep) % count;
          const int32_t frame =
              frames[static_cast<size_t>(std::min<int32_t>(k, static_cast<int32_t>(frames.size()) - 1))];
          const int32_t ox = ListValue(s.tileImageOffsetsX, static_cast<size_t>(i), 0);
          const int32_t oy = ListValue(s.tileImageOffsetsY, static_cast<size_t>(i), 0);
          if (m == 1 && zc == 100) {
            PlatformDrawImage(x + ox, y + oy, frame, 1);
          } else {
            const int32_t size = ListValue(s.tileImageHandles, static_cast<size_t>(i), 0);
            const int32_t fw = size / 10000, fh = size % 10000;
            // Each edge moves away from the zoom centre by factor times its distance: zc = 200, m
            // = 1, cx = 160 maps 170 to 180.
            const double factor = (zc - 100) / 100.0;
            const auto zx = [&](double v) { return v + (v - static_cast<double>(cx) * m) * factor; };
            const auto zy = [&](double v) { return v + (v - static_cast<double>(cy) * m) * factor; };
            PlatformDrawImageStretchedF(static_cast<float>(zx(static_cast<double>(x) * m + ox)),
                                        static_cast<float>(zy(static_cast<double>(y) * m + oy)),
                                        static_cast<float>(zx(static_cast<double>(x + fw) * m + ox)),
                                        static_cast<float>(zy(static_cast<double>(y + fh) * m + oy)), frame, 1);
          }
        }
      }
      // Jump over the empty run to the next cell that holds something.
      if (!looping) {
        const int32_t next = drawnLayerCache[2][cell];
        if (next > column + 1) column = next - 1;
      }
    }
  }
}
