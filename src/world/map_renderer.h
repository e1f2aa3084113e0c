// The tile renderer of the current map. Each frame the scene draws it in
// passes so that characters come between tiles: pass 0 draws every cell from
// layer 0 up to the first chip that must cover characters, pass 1 the chips
// of priority 1 of one map row (interleaved with the characters of that
// row), pass 2 all that is left. A per-cell cache of the highest layer drawn
// so far makes the three passes together draw every layer of a visible cell
// once. In tile mode 1 every cell value names a chip image of its own
// (map_chip_images.cpp) instead of a piece of the tileset image.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/graphics.h"

struct MapRenderer {
  static constexpr int32_t kCacheSide = 200;
  static constexpr int32_t kAutotileCount = 31;

  std::string loadedBaseImage;
  std::array<std::string, kAutotileCount + 1> loadedAutotileImages;  // [n] = autotile n; [0] unused
  int32_t baseImageIndex = -1;                                       // graphic-cache entry
  std::array<int32_t, kAutotileCount + 1> autotileImageIndex{};
  std::array<int32_t, kAutotileCount + 1> autotileFrames{};
  std::vector<uint8_t> chipPriority;  // per chip: 0, 1 or 2
  std::array<uint8_t, kAutotileCount + 1> autotileLoaded{};
  int32_t animationFrame = 0;
  // Grid 0: highest layer drawn this frame per visible cell (-1 none); grid 1
  // the same in tile mode 1; grid 2 the empty-run table of tile mode 1.
  std::array<std::vector<int32_t>, 3> drawnLayerCache;
  // Tile mode 1: per image number the whole image (0 = not loaded) and its
  // frames.
  std::vector<int32_t> chipImageHandle;
  std::vector<std::vector<int32_t>> chipImageFrames;
  // Tile mode 1: the top-left map cell of the last empty-run table, and the
  // request to rebuild it.
  int32_t emptyRunCellX = -1;
  int32_t emptyRunCellY = -1;
  uint8_t emptyRunRebuild = 1;
  std::vector<PlatformImageDraw> tileDraws;  // the unscaled draws of one pass
  int32_t originX = 0;                       // map pixel at the screen's top-left corner
  int32_t originY = 0;

  MapRenderer();

  // Reloads the images and recomputes chipPriority from gMap's chip flags.
  void RebuildChipPriorities();
  // Loads the images gMap names (chip images in tile mode 1).
  void LoadTilesetImages();
  // Draws one pass (0, 1 or 2); mapRow is read by pass 1 only.
  void DrawTiles(uint8_t pass, int32_t mapRow);
  // The map-query command's answers about the raw cell at precise (x, y).
  int32_t QueryAutotileCell(int32_t kind, int32_t value, int32_t x, int32_t y, unsigned layer, int32_t flag) const;

 private:
  void LoadTileImages();
  void LoadChipImages();
  void DrawChipImageTiles(uint8_t pass, int32_t mapRow);
  void RebuildEmptyRuns(int32_t firstColumn, int32_t firstRow, int32_t lastColumn, int32_t lastRow);
  uint8_t PriorityOf(int32_t chip) const {
    return chip >= 0 && static_cast<size_t>(chip) < chipPriority.size() ? chipPriority[static_cast<size_t>(chip)] : 0;
  }
};

// Floor division and remainder (the remainder takes the divisor's sign), for
// positions that may be far negative after a scroll jump. d > 0.
inline int32_t FloorDiv(int64_t a, int64_t d) {
  int64_t q = a / d;
  if ((a % d) != 0 && a < 0) --q;
  return static_cast<int32_t>(q);
}
inline int32_t FloorMod(int64_t a, int64_t d) {
  int64_t r = a % d;
  if (r < 0) r += d;
  return static_cast<int32_t>(r);
}

// Draws an image into the rectangle (x, y)-(x + w, y + h) of game pixels with
// the screen magnification and the map zoom about the zoom centre, as the map
// layers and characters do: unscaled at magnification 1 and zoom 100.
void DrawZoomedMapImage(int32_t x, int32_t y, int32_t w, int32_t h, int32_t image, bool extendBottom);
