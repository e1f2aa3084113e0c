// The tile-rewrite command: writes a chip into a rectangle of a tile layer
// and recomputes the joins of the autotiles along its edge.
#include <algorithm>

#include "data/game_data/game_basic_data.h"
#include "data/game_data/tileset.h"
#include "interpreter/commands/world_commands.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "world/game_map.h"

namespace {

// A cell value holds autotile*100000 plus a four-digit join code. Values below 100000 are base
// tiles.
constexpr int32_t kAutotileBase = 100000;
// Chip arguments below this are literals and go through ConvertChipNumber.
constexpr int32_t kLiteralLimit = 1000000;

// The autotile number a cell value holds (0 for a base tile).
int32_t AutotileOf(int32_t value) { return value / kAutotileBase; }

// The join code of a cell holding autotile a: one digit per quarter
// (upper-left, upper-right, lower-left, lower-right), from the edge
// neighbours on its sides and the diagonal between them.
int32_t JoinCode(const TileLayer& layer, int32_t w, int32_t h, int32_t x, int32_t y, int32_t a) {
  auto joined = [&](int32_t dx, int32_t dy) {
    const int32_t nx = x + dx;
    const int32_t ny = y + dy;
    // Cells outside the map count as joined, so autotiles at the map edge join toward it.
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return true;
    const int32_t v = layer[static_cast<size_t>(nx)][static_cast<size_t>(ny)];
    // The neighbour is joined when its value lies in the same autotile's block, a*100000 to
    // a*100000+99999.
    return v >= a * kAutotileBase && v <= (a + 1) * kAutotileBase - 1;
  };
  auto digit = [&](int32_t dy, int32_t dx) {
    const bool vertical = joined(0, dy);
    const bool horizontal = joined(dx, 0);
    // The digit is 4 when both sides and the diagonal are joined, 3 when both sides are joined
    // without the diagonal, 1 for vertical only, 2 for horizontal only and 0 for neither.
    if (vertical && horizontal) return joined(dx, dy) ? 4 : 3;
    if (vertical) return 1;
    if (horizontal) return 2;
    return 0;
  };
  // Take a cell joined above, to the left and up-left only. Upper-left gives 4, upper-right gives
  // 1, lower-left gives 2 and lower-right gives 0, so the code is 4120.
  return digit(-1, -1) * 1000 + digit(-1, 1) * 100 + digit(1, -1) * 10 + digit(1, 1);
}

bool DataIsOld() { return gDataVersion < 230 || gGameBasicData.utf8 == 0; }

}  // namespace

void RejoinAutotiles(int32_t layerIndex, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t innerX0,
                     int32_t innerY0, int32_t innerX1, int32_t innerY1) {
  auto& layers = gMap.mapData.tileLayers;
  if (layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers.size()) return;
  auto& layer = layers[static_cast<size_t>(layerIndex)];
  const int32_t w = std::min<int32_t>(gMap.Width(), static_cast<int32_t>(layer.size()));
  const int32_t h = w > 0 ? std::min<int32_t>(gMap.Height(), static_cast<int32_t>(layer[0].size())) : 0;
  for (int32_t x = std::max(x0, 0); x <= std::min(x1, w - 1); ++x) {
    for (int32_t y = std::max(y0, 0); y <= std::min(y1, h - 1); ++y) {
      if (x > innerX0 && x < innerX1 && y > innerY0 && y < innerY1) continue;
      if (static_cast<size_t>(y) >= layer[static_cast<size_t>(x)].size()) continue;
      const int32_t a = AutotileOf(layer[static_cast<size_t>(x)][static_cast<size_t>(y)]);
      // Autotile numbers 0 and 1 (values below 200000) keep their value.
      if (a < 2) continue;
      layer.Set(static_cast<size_t>(x), static_cast<size_t>(y), a * kAutotileBase + JoinCode(layer, w, h, x, y, a));
    }
  }
}

uint8_t RewriteMapTilesCommand(Game_Interpreter& in) {
  const int32_t layer = in.ReadValue(in.Arg(1));
  const int32_t x = in.ReadValue(in.Arg(2));
  const int32_t y = in.ReadValue(in.Arg(3));
  int32_t w = in.ReadValue(in.Arg(4));
  int32_t h = in.ReadValue(in.Arg(5));
  int32_t chip = in.ReadValue(in.Arg(6));
  // A chip read from a variable in old data (version below 230 or not UTF-8) is shifted up by 16
  // when it is at least 16.
  if (in.Arg(6) < kLiteralLimit) {
    chip = ConvertChipNumber(chip);
  } else if (DataIsOld() && chip >= 16) {
    chip += 16;
  }
  const int32_t width = gMap.Width();
  const int32_t height = gMap.Height();
  // Bad input writes nothing. The command returns 1 on every path.
  if (layer < 1 || layer > 3 || chip < 0 || static_cast<size_t>(chip) >= gMap.ChipFlags().size() || x < 0 ||
      x >= width || y < 0 || y >= height) {
    return 1;
  }
  auto& layers = gMap.mapData.tileLayers;
  if (static_cast<size_t>(layer - 1) >= layers.size()) return 1;
  auto& cells = layers[static_cast<size_t>(layer - 1)];
  // The size is clipped at the map's right and bottom edges. A width or height of zero or less
  // writes nothing and skips the rejoin.
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  // A chip below 32 becomes autotile chip+1 with join code 4444, e.g. chip 5 gives 604444. Chips
  // 32 and above become base tile chip-32.
  const int32_t value = chip < 32 ? chip * kAutotileBase + 104444 : chip - 32;
  for (int32_t cx = x; cx < x + w; ++cx) {
    if (static_cast<size_t>(cx) >= cells.size()) break;
    for (int32_t cy = y; cy < y + h; ++cy) {
      if (static_cast<size_t>(cy) >= cells[static_cast<size_t>(cx)].size()) break;
      cells.Set(static_cast<size_t>(cx), static_cast<size_t>(cy), value);
    }
  }
  // The rejoin covers the written area plus a one-cell ring around it, so both the new edge and
  // its neighbours get fresh joins.
  if (w >= 1 && h >= 1) RejoinAutotiles(layer - 1, x - 1, y - 1, x + w, y + h, x, y, x + w - 1, y + h - 1);
  if (gGameSystem.tileDrawMode == 1) gGameRunState.mapDrawFlag = 1;
  return 1;
}
