// The tile renderer in tile mode 0: the tileset image cut into cells, the
// autotile images cut into half cells, the three passes.
#include "world/map_renderer.h"

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_log.h"
#include "data/error_report.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

// DrawTiles checks tileDrawCursor[0] against this sentinel and, on first use, fills all six cursor
// entries.
constexpr int32_t kCursorUnset = -99999;
// DrawTiles skips any cell value at or above this bound before it derives an autotile number from
// it.
constexpr int32_t kLargestAutotileValue = 3300000;  // autotile 31 with digits 0000 is 3,200,000

// Reports a tileset or autotile image of unexpected size as a kind-1 error with two fixed
// follow-up lines; loading carries on with the image as it is.
void ReportSmallImage(const std::string& first) {
  ReportError(1, first, GetMessageText("このままでは強制終了の可能性があります。"),
              GetMessageText("「タイルセット設定」で適切なタイル用ファイルを選択してください"));
}

// A zero or negative gPixelScale counts as 1, so drawing falls back to unscaled.
int32_t Magnification() { return std::max(gPixelScale, 1); }

// A cell names a tile that cannot exist: the map is damaged, and showing it
// would hide the damage. Reported with the cell, then the program ends.
[[noreturn]] void EndForMissingTile(int32_t value, int32_t layer, int32_t x, int32_t y) {
  // The layer is shown one-based (layer + 1), while the cell coordinates are the wrapped map
  // indices DrawTiles passes.
  const std::string lines[3] = {
      GetMessageText("【エラー】"),
      GetMessageText("存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチップで上書きしてください"),
      FormatText(GetMessageText("　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"), {value, layer + 1, x, y})};
  if (ErrorReporterIsSilent()) {
    // The reporter drops reports while a reload is pending; the user must
    // still learn why the program ends.
    for (const std::string& line : lines) AppendErrorLog(line);
    AppendErrorLog("--------------------");
    // The three lines go into one box, joined by CRLF.
    PlatformMessageBox(lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2], "Error!");
  } else {
    ReportError(1, lines[0], lines[1], lines[2]);
  }
  // Both branches reach this call, so the function never returns, as its [[noreturn]] promises.
  EndProgram(1);
}

}  // namespace

// Each edge moves away from the zoom centre by (zoom - 100) / 100 of its distance. Example: mag 2,
// zoom 150, zoomCurrentX 160, x 100, w 32: cx 320, x1 = 200 + (200 - 320) * 0.5 = 140, x2 = 264 +
// (264 - 320) * 0.5 = 236, a width of 96 = 32 * 2 * 1.5.
void DrawZoomedMapImage(int32_t x, int32_t y, int32_t w, int32_t h, int32_t image, bool extendBottom) {
  const int32_t mag = Magnification();
  const int32_t zoom = gMap.zoomCurrent;
  // On this path w and h are ignored and the image is drawn at its own size.
  if (mag == 1 && zoom == 100) {
    PlatformDrawImage(x, y, image, 1);
    return;
  }
  const double factor = (zoom - 100) / 100.0;
  const double cx = static_cast<double>(gMap.zoomCurrentX) * mag, cy = static_cast<double>(gMap.zoomCurrentY) * mag;
  const auto zx = [&](double v) { return v + (v - cx) * factor; };
  const auto zy = [&](double v) { return v + (v - cy) * factor; };
  const double x1 = zx(static_cast<double>(x) * mag), x2 = zx(static_cast<double>(x + w) * mag);
  const double y1 = zy(static_cast<double>(y) * mag), y2 = zy(static_cast<double>(y + h) * mag);
  if (gGameSystem.smoothZoom == 1) {
    // In smooth mode only, the bottom edge reaches mag * zoom / 200 pixels further (1 pixel at mag
    // 2, zoom 100); the integer path truncates each edge toward zero.
    const double extend = extendBottom ? mag * zoom / 200.0 : 0.0;
    PlatformDrawImageStretchedF(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                                static_cast<float>(y2 + extend), image, 1);
  } else {
    PlatformDrawImageStretched(static_cast<int32_t>(x1), static_cast<int32_t>(y1), static_cast<int32_t>(x2),
                               static_cast<int32_t>(y2), image, 1);
  }
}

MapRenderer::MapRenderer() {
  baseImageIndex = -1;
  // Each of the three grids is kCacheSide by kCacheSide, 40,000 entries, and starts at -1.
  for (auto& grid : drawnLayerCache) grid.assign(static_cast<size_t>(kCacheSide) * kCacheSide, -1);
  chipPriority.assign(gMap.ChipFlags().size(), 0);
  RebuildChipPriorities();
  originX = originY = animationFrame = 0;
}

// Images load first because LoadTileImages may grow gMap's chip flags, and the loop must cover the
// grown size. Above outranks row priority when a chip has both flags.
void MapRenderer::RebuildChipPriorities() {
  LoadTilesetImages();
  const std::vector<int32_t>& chipFlags = gMap.ChipFlags();
  chipPriority.resize(chipFlags.size(), 0);
  for (size_t i = 0; i < chipFlags.size(); ++i) {
    const int32_t flags = chipFlags[i];
    chipPriority[i] = (flags & kChipAbove) != 0 ? 2 : (flags & kChipRowPriority) != 0 ? 1 : 0;
  }
  // Asks tile mode 1 to rebuild its empty-run table against the new flags.
  emptyRunRebuild = 1;
}

void MapRenderer::LoadTilesetImages() {
  if (gGameSystem.tileDrawMode == 1) {
    LoadChipImages();
  } else {
    LoadTileImages();
  }
}

// The names are copied into loadedBaseImage and loadedAutotileImages, so that DrawTiles can spot a
// changed base image by comparing names.
void MapRenderer::LoadTileImages() {
  const int32_t t = gTileSize;
  loadedBaseImage = gMap.baseTileImage;
  for (int32_t n = 1; n <= kAutotileCount; ++n) loadedAutotileImages[n] = gMap.autotileImages[n - 1];
  baseImageIndex = -1;
  if (!loadedBaseImage.empty() && LoadGraphic(t, t, 1, loadedBaseImage) == 1) {
    baseImageIndex = GraphicEntryOf(loadedBaseImage);
    int32_t w = 0, h = 0;
    // Handle 0 is the whole image and is measured here; DrawTiles draws cell v from handle v + 1.
    PlatformGetImageSize(gGraphicHandles[static_cast<size_t>(baseImageIndex)][0], &w, &h);
    if (w != 8 * t)
      ReportSmallImage(FormatText(
          GetMessageText("基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"), {8 * t, w}));
    // Every tile of the image gets a chip flag.
    const size_t needed = static_cast<size_t>(h / t) * 8 + 32;
    gMap.GrowChipFlags(needed);
  }
  for (int32_t n = 1; n <= kAutotileCount; ++n) {
    const std::string& name = loadedAutotileImages[n];
    // The entries are cleared first, so an empty or failed name leaves no stale handle for
    // DrawTiles.
    autotileLoaded[n] = 0;
    autotileImageIndex[n] = 0;
    autotileFrames[n] = 0;
    if (name.empty()) continue;
    // Autotile images are cut into half-cell pieces, a quarter of a cell each.
    if (LoadGraphic(t / 2, t / 2, 1, name) != 1) continue;
    autotileLoaded[n] = 1;
    autotileImageIndex[n] = GraphicEntryOf(name);
    int32_t w = 0, h = 0;
    PlatformGetImageSize(gGraphicHandles[static_cast<size_t>(autotileImageIndex[n])][0], &w, &h);
    // An image narrower than a cell still shows its first frame.
    autotileFrames[n] = std::max(1, w / t);
    // An autotile image must be at least one cell wide and five cells (five patterns) tall.
    if (w < t || h < 5 * t)
      ReportSmallImage(FormatText(GetMessageText("オートタイル「%s」が既定値より小さいサイズです！ => 横%d x "
                                                 "縦%dピクセル(既定 %d x %d)"),
                                  {name, w, h, t, 5 * t}));
  }
}

void MapRenderer::DrawTiles(uint8_t pass, int32_t mapRow) {
  if (MaskScreenExists()) {
    const int32_t option = gGameSystem.screenEffectOption;
    // Options -1 and 0 disable the mask and 1 enables it; any other value leaves it as it was.
    if (option == -1 || option == 0) PlatformSetMaskEnabled(0);
    if (option == 1) PlatformSetMaskEnabled(1);
  }
  if (gGameSystem.tileDrawMode == 1) {
    DrawChipImageTiles(pass, mapRow);
    return;
  }
  if (gMap.baseTileImage != loadedBaseImage) RebuildChipPriorities();
  if (gMap.zoomCurrent <= 0) return;
  const int32_t t = gTileSize;
  const int32_t w = gMap.Width(), h = gMap.Height();
  const auto& layers = gMap.mapData.tileLayers;
  if (t <= 0 || w <= 0 || h <= 0 || layers.size() < 3) return;
  const std::vector<int32_t>* base = baseImageIndex >= 0 && static_cast<size_t>(baseImageIndex) < gGraphicHandles.size()
                                         ? &gGraphicHandles[static_cast<size_t>(baseImageIndex)].handles()
                                         : nullptr;
  // One handle is the whole image, so values at or above cellCount have no cell. The base pointer
  // is dereferenced only when v < cellCount, which needs a non-null base.
  const int32_t cellCount = base != nullptr ? static_cast<int32_t>(base->size()) - 1 : 0;
  gGameRunState.mapRenderer = this;
  // Unscaled, the pass's tiles and quarters go to the platform as one batch
  // (sent on every way out of this function); otherwise each is zoomed.
  const bool direct = Magnification() == 1 && gMap.zoomCurrent == 100;
  // The destructor flushes tileDraws on every return, the early ones from the row loop included.
  struct SendBatch {
    std::vector<PlatformImageDraw>& draws;
    ~SendBatch() {
      if (!draws.empty()) PlatformDrawImages(draws.data(), draws.size(), 1);
      draws.clear();
    }
  } sendBatch{tileDraws};
  const auto draw = [&](int32_t x, int32_t y, int32_t size, int32_t image) {
    if (direct) {
      tileDraws.push_back(PlatformImageDraw{x, y, image});
    } else {
      DrawZoomedMapImage(x, y, size, size, image, true);
    }
  };

  // Pass 0 wraps originY into [0, map height) and then applies the shake. Passes 1 and 2 use a
  // truncating remainder, so a shake that made the origin negative stays negative for them.
  const int64_t mapPixelsY = int64_t{h} * t;
  if (pass == 0) {
    originY = FloorMod(originY, mapPixelsY);
    originX -= gMap.shakePixelX;
    originY -= gMap.shakePixelY;
  } else {
    originY = static_cast<int32_t>(originY % mapPixelsY);
  }
  // The autotile frame advances once every 20 map frames.
  animationFrame = gMap.frameCounter / 20;
  PlatformSetBlendMode(0, 255);
  std::vector<int32_t>& cache = drawnLayerCache[0];
  // The cache is reset on pass 0 only, so passes 1 and 2 carry on from the layers earlier passes
  // drew.
  if (pass == 0) std::fill(cache.begin(), cache.end(), -1);
  gGameSystem.tileRowOption = 0;

  auto& cursor = gGameRunState.tileDrawCursor;
  if (cursor[0] == kCursorUnset) {
    const int32_t mag = Magnification();
    // Cells needed to cover the screen, plus a margin for the sub-cell shift. Example: t 16, game
    // 320 gives 20 + 0 + 1 = 21, and 320 - 336 + 32 = 16 ≥ 1 raises it to 22.
    const auto count = [t](int32_t game) {
      int32_t n = game / t + (game % t > 0 ? 1 : 0) + 1;
      if (game - n * t + 32 >= 1) ++n;
      return n;
    };
    cursor = {-1, -1, count(gScreenWidth / mag), count(gScreenHeight / mag), 1, 2};
  }
  // The cache holds columns -1 .. 198 and rows -2 .. 197.
  const int32_t columns = std::min(cursor[2], kCacheSide - 1);
  const int32_t rows = cursor[3];
  // Floor division keeps a negative origin consistent: originX -5 with t 16 gives cell -1 and
  // shift 11.
  const int32_t cellX = FloorDiv(originX, t), cellY = FloorDiv(originY, t);
  const int32_t shiftX = FloorMod(originX, t), shiftY = FloorMod(originY, t);
  const int32_t half = t / 2;

  int32_t firstRow = cursor[1], lastRow = rows - 1;
  // Pass 1 draws only the screen row holding map row mapRow. A negative origin is first lifted by
  // a map height so this row matches the one characters use.
  if (pass == 1) {
    int32_t y0 = originY;
    if (originY + gMap.shakePixelY < 0 && originY < 0) y0 = static_cast<int32_t>(originY + mapPixelsY);
    const int32_t row = mapRow - FloorDiv(y0, t);
    if (row >= rows) return;
    if (gMap.loopVertical == 0 && (cellY + row < 0 || cellY + row >= h)) return;
    firstRow = lastRow = row;
  }
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const int32_t my = cellY + row;
    if (gMap.loopVertical == 0 && (my < 0 || my >= h)) continue;
    // Rows past the cache's -2 .. 197 range end the pass, since every later row is further out.
    if (row + 2 < 0 || row + 2 >= kCacheSide) return;
    const int32_t wrappedY = FloorMod(my, h);
    const int32_t y = row * t - shiftY;
    for (int32_t column = cursor[0]; column < columns; ++column) {
      if (column + 1 < 0) continue;
      int32_t& cached = cache[static_cast<size_t>((row + 2) * kCacheSide + column + 1)];
      const int32_t mx = cellX + column;
      if (gMap.loopHorizontal == 0 && (mx < 0 || mx >= w)) continue;
      const int32_t wrappedX = FloorMod(mx, w);
      const int32_t x = column * t - shiftX;
      // Drawing starts above the highest layer already drawn and stops at the first chip whose
      // priority exceeds this pass. Example: layer 0 at priority 0 and layer 1 at priority 1 gives
      // layer 0 in pass 0, layer 1 in pass 1 and layer 2 in pass 2.
      for (int32_t layer = cached + 1; layer <= 2; ++layer) {
        const auto& columnCells = layers[static_cast<size_t>(layer)];
        if (static_cast<size_t>(wrappedX) >= columnCells.size() ||
            static_cast<size_t>(wrappedY) >= columnCells[static_cast<size_t>(wrappedX)].size())
          continue;
        const int32_t v = columnCells[static_cast<size_t>(wrappedX)][static_cast<size_t>(wrappedY)];
        if (v < 0) EndForMissingTile(v, layer, wrappedX, wrappedY);
        if (v < kEmptyTileValue) {
          if (v >= cellCount) continue;
          // Base-tile priorities sit at v + 32, matching the 32 extra flags LoadTileImages
          // reserves.
          if (PriorityOf(v + 32) > pass) break;
          cached = layer;
          draw(x, y, t, (*base)[static_cast<size_t>(v) + 1]);
          continue;
        }
        if (v >= kLargestAutotileValue) continue;
        // Values from kEmptyTileValue up to twice it give n 0, the empty tile, which draws nothing
        // but still checks priority.
        const int32_t n = v / kEmptyTileValue - 1;
        if (PriorityOf(n) > pass) break;
        if (n == 0 || autotileLoaded[static_cast<size_t>(n)] == 0) continue;
        cached = layer;
        const std::vector<int32_t>& pieces =
            gGraphicHandles[static_cast<size_t>(autotileImageIndex[static_cast<size_t>(n)])].handles();
        const int32_t g = std::max(1, autotileFrames[static_cast<size_t>(n)]);
        const int32_t f = animationFrame % g;
        const int32_t a = (v % 100000) / 1000, b = (v % 1000) / 100, c = (v % 100) / 10, d = v % 10;
        // The image row holds 2 * g half-cell pieces, so a digit selects a pattern (two half rows)
        // and f selects the column pair. Example: g 3, f 1, a 2 takes the top-left piece 2 * (1 +
        // 12) = 26 (half row 4, column 2), drawn from handle 27.
        const int32_t quarter[4] = {2 * (f + 2 * a * g), 2 * (f + 2 * b * g) + 1, 2 * ((2 * c + 1) * g + f),
                                    2 * ((2 * d + 1) * g + f) + 1};
        for (int32_t q = 0; q < 4; ++q) {
          // Digits past the image's patterns name pieces it does not have.
          const size_t piece = static_cast<size_t>(quarter[q]) + 1;
          if (piece >= pieces.size()) continue;
          draw(x + (q & 1) * half, y + (q >> 1) * half, half, pieces[piece]);
        }
      }
    }
  }
}

// (x, y) are half-cell positions: the cell is (x / 2, y / 2) and the low bits pick the quarter. A
// cell outside the layers reads as 0.
int32_t MapRenderer::QueryAutotileCell(int32_t kind, int32_t value, int32_t x, int32_t y, unsigned layer,
                                       int32_t flag) const {
  const auto& layers = gMap.mapData.tileLayers;
  int32_t v = 0;
  const int32_t cx = x / 2, cy = y / 2;
  if (layer < layers.size() && cx >= 0 && static_cast<size_t>(cx) < layers[layer].size() && cy >= 0 &&
      static_cast<size_t>(cy) < layers[layer][static_cast<size_t>(cx)].size())
    v = layers[layer][static_cast<size_t>(cx)][static_cast<size_t>(cy)];
  const int32_t q = (x & 1) + 2 * (y & 1);
  const int32_t k = v / kEmptyTileValue;
  const int32_t n = k - 1;
  const int32_t frames = n >= 1 && n <= kAutotileCount ? autotileFrames[static_cast<size_t>(n)] : 0;
  const int32_t digits = v % 10000;
  const int32_t digit[4] = {digits / 1000, (digits / 100) % 10, (digits / 10) % 10, digits % 10};
  switch (kind) {
    // Without a flag, the four digits are returned with 1111 added, so 0203 gives 1314.
    case 0: return flag != 0 ? 1 + digit[q] : digits + 1111;
    case 1: return animationFrame % std::max(1, frames) + 1;
    case 2: return frames;
    case 3: {
      if (flag == 0) return -1;
      const int32_t g = std::max(1, frames), f = animationFrame % g;
      const int32_t piece[4] = {2 * (f + 2 * digit[0] * g), 2 * (f + 2 * digit[1] * g) + 1,
                                2 * ((2 * digit[2] + 1) * g + f), 2 * ((2 * digit[3] + 1) * g + f) + 1};
      // The same piece number DrawTiles computes, made one-based.
      return piece[q] + 1;
    }
    // The length in map frames of one animation cycle, at 20 map frames per frame.
    case 4: return frames * 20;
    case 5: return value;
    default: return kind;
  }
}
