// Tiles, chip flags and passability of the current map. Coordinates are
// precise (half cells); every query wraps them into the map to read a cell.
// A chip index that the chip tables do not cover (a negative tile value,
// or a chip the tileset lists nothing for) is blocked, has no flags and no
// tag.
#include <algorithm>
#include <span>

#include "data/game_data/game_basic_data.h"
#include "world/game_map.h"

using namespace passage_detail;

namespace {

constexpr int32_t kAutotileBase = 100000;
constexpr int32_t kBaseTileChipOffset = 32;

// The map cell under precise (x, y), wrapped into the map; false when the
// map has no cells.
inline bool CellOf(const Game_Map& map, int32_t x, int32_t y, size_t& column, size_t& row) {
  const int32_t w = map.mapData.header.width;
  const int32_t h = map.mapData.header.height;
  if (w <= 0 || h <= 0) return false;
  column = static_cast<size_t>(Wrap(x, 2 * w) / 2);
  row = static_cast<size_t>(Wrap(y, 2 * h) / 2);
  return true;
}

// The chip of a cell value.
inline int32_t ChipOfValue(int32_t v) {
  if (v < kAutotileBase) return v + kBaseTileChipOffset;
  return v / kAutotileBase - 1;
}

// The chip of a layer's cell; 0 for a layer or cell the map does not hold.
inline int32_t ChipAtCell(const Game_Map& map, size_t column, size_t row, unsigned layer) {
  const auto& layers = map.mapData.tileLayers;
  if (layer >= layers.size()) return 0;
  const TileLayer& cells = layers[layer];
  if (column >= cells.Width() || row >= cells.Height()) return 0;
  return ChipOfValue(cells.data()[column * cells.Height() + row]);
}

}  // namespace

int32_t Game_Map::TileChipAt(int32_t x, int32_t y, unsigned layer) const {
  size_t column = 0, row = 0;
  if (!CellOf(*this, x, y, column, row)) return 0;
  return ChipAtCell(*this, column, row, layer);
}

int32_t Game_Map::ChipFlagsOf(int32_t chip) const {
  if (chip < 0 || static_cast<size_t>(chip) >= chipFlags_.size()) return 0;
  return chipFlags_[static_cast<size_t>(chip)];
}

uint8_t Game_Map::ChipTagOf(int32_t chip) const {
  if (chip < 0 || static_cast<size_t>(chip) >= chipTags.size()) return 0;
  return chipTags[static_cast<size_t>(chip)];
}

namespace {

// The chips of layers 0 .. 2 of the cell under precise (x, y), read once
// for the layer walks below.
struct CellChips {
  int32_t chip[Game_Map::kLayerCount] = {0, 0, 0};
};

inline CellChips ChipsAt(const Game_Map& map, int32_t x, int32_t y) {
  CellChips c;
  size_t column = 0, row = 0;
  if (!CellOf(map, x, y, column, row)) return c;
  for (unsigned layer = 0; layer < Game_Map::kLayerCount; ++layer) c.chip[layer] = ChipAtCell(map, column, row, layer);
  return c;
}

// The chip of the highest non-empty layer from `layer` (0 .. 2) down; chip
// 0 of layer 0 when all are empty. `layer` is left at the layer read.
inline int32_t TopChip(const CellChips& cell, int32_t& layer) {
  int32_t chip = cell.chip[layer];
  while (chip == 0 && layer >= 1) chip = cell.chip[--layer];
  return chip;
}

// What a passability test needs of one cell: the chips that decide it
// (the top non-empty chip, then the chips below while each passes below),
// folded into one byte: the OR of the direction bits of the chips that are
// not in quarter mode (low four bits) and the OR of the quarter bits of the
// quarter-mode chips (high four bits). The tests on a chip's flags are all
// "some bit of a mask is set", so OR-ing the chips gives the same answer as
// testing them one by one. A cell that blocks outright (a full wall not in
// quarter mode, or an unknown chip on the way) gets all four quarter bits:
// every test looks at one quarter bit at least, so it blocks every test.
inline uint32_t PassageOf(const Game_Map& map, const CellChips& cell) {
  uint32_t p = 0;
  const size_t known = map.ChipFlags().size();
  const int32_t* table = map.ChipFlags().data();
  int32_t layer = 2;
  int32_t chip = TopChip(cell, layer);
  for (;;) {
    if (chip < 0 || static_cast<size_t>(chip) >= known) return p | kPassBlocked;
    const int32_t f = table[chip];
    const uint32_t bits = static_cast<uint32_t>(f & kChipWall);
    if ((f & kChipQuarterMode) != 0) {
      p |= bits << kPassQuarterShift;
    } else {
      p |= bits;
      if (bits == static_cast<uint32_t>(kChipWall)) p |= kPassBlocked;
    }
    if ((f & kChipPassBelow) == 0 || layer < 1) return p;
    --layer;
    chip = TopChip(cell, layer);
  }
}

// What the cell test needs of one cell: the quarters it blocks. Its walk
// passes the chips drawn above characters as well as those that pass
// below; the first other chip decides: a quarter-mode chip blocks its
// quarter bits, any other chip none. A wall or an unknown chip on the way
// blocks all four quarters; a walk past the bottom layer blocks none.
inline uint32_t QuartersOf(const Game_Map& map, const CellChips& cell) {
  const size_t known = map.ChipFlags().size();
  const int32_t* table = map.ChipFlags().data();
  int32_t layer = 2;
  int32_t chip = TopChip(cell, layer);
  for (;;) {
    if (chip < 0 || static_cast<size_t>(chip) >= known) return kChipWall;
    const int32_t f = table[chip];
    if ((f & kChipWall) == kChipWall) return kChipWall;
    if ((f & kChipPassBelow) == 0) {
      if ((f & kChipQuarterMode) != 0) return static_cast<uint32_t>(f & kChipWall);
      if ((f & kChipAbove) == 0) return 0;
    }
    if (layer < 1) return 0;
    --layer;
    chip = TopChip(cell, layer);
  }
}

// The chips of the cell at (column, row), which lie inside the map.
inline CellChips ChipsOfCell(const Game_Map& map, size_t column, size_t row) {
  CellChips chips;
  for (unsigned layer = 0; layer < Game_Map::kLayerCount; ++layer)
    chips.chip[layer] = ChipAtCell(map, column, row, layer);
  return chips;
}

// The tile test at precise (x, y) read from the layers (maps without a
// passage table).
bool PassTileLayers(const Game_Map& map, int32_t x, int32_t y, int32_t direction, int32_t moveUnit, bool tall) {
  const int32_t w = map.Width();
  const int32_t h = map.Height();
  if (map.loopHorizontal == 0 && (x < 0 || x >= 2 * w - 1)) return false;
  if (map.loopVertical == 0 && (y < (tall ? -1 : 0) || y >= 2 * h - 1)) return false;
  const bool oddX = (x & 1) != 0;
  const int32_t feetY = y + 1;
  // The feet's two half cells: one map cell when x is even.
  const uint32_t left = PassageOf(map, ChipsAt(map, x, feetY));
  const uint32_t right = oddX ? PassageOf(map, ChipsAt(map, x + 1, feetY)) : left;
  const BlockingBits block = BlockingBitsOf(x, y, direction, moveUnit);
  return ((left & block.left) | (right & block.right)) == 0;
}

// The steps bytes of precise column x (all 2H rows) from the passage
// words. The feet of (x, y) stand on cell row (y + 1) / 2 (the bottom
// row's on row 0): row k for y = 2k, row k + 1 for y = 2k + 1; in cell
// column x / 2 and, for an odd x, in the next column as well (the first
// past the last).
void FoldStepsColumn(PassageTable& table, uint32_t x) {
  const uint32_t columns = 2 * static_cast<uint32_t>(table.width);
  const size_t h = static_cast<size_t>(table.height);
  const uint8_t* left = table.words.data() + size_t{x >> 1} * h;
  const uint8_t* right = (x & 1) == 0 ? left : table.words.data() + size_t{(x + 1 == columns ? 0 : x + 1) >> 1} * h;
  const uint32_t parity = (x & 1) * 2;
  const uint8_t* evenLeft = kStepsFromWords.left[parity];
  const uint8_t* evenRight = kStepsFromWords.right[parity];
  const uint8_t* oddLeft = kStepsFromWords.left[parity + 1];
  const uint8_t* oddRight = kStepsFromWords.right[parity + 1];
  uint8_t* out = table.steps.data() + size_t{x} * 2 * h;
  for (size_t k = 0; k < h; ++k) {
    const size_t below = k + 1 == h ? 0 : k + 1;
    out[2 * k] = static_cast<uint8_t>(evenLeft[left[k]] | evenRight[right[k]]);
    out[2 * k + 1] = static_cast<uint8_t>(oddLeft[left[below]] | oddRight[right[below]]);
  }
}

// Refolds the steps bytes that read cell (column, row): those of the
// positions whose feet stand on it (rows 2 row - 1 and 2 row, the first
// odd, the second even), in its two columns and the odd one left of it.
void RefoldStepsAround(PassageTable& table, size_t column, size_t row) {
  const uint32_t columns = 2 * static_cast<uint32_t>(table.width);
  const uint32_t rows = 2 * static_cast<uint32_t>(table.height);
  const size_t h = static_cast<size_t>(table.height);
  const uint32_t x0 = 2 * static_cast<uint32_t>(column);
  const uint32_t y0 = 2 * static_cast<uint32_t>(row);
  const uint32_t above = y0 == 0 ? rows - 1 : y0 - 1;
  for (uint32_t x : {x0 == 0 ? columns - 1 : x0 - 1, x0, x0 + 1}) {
    const uint8_t left = table.words[size_t{x >> 1} * h + row];
    const uint8_t right = (x & 1) == 0 ? left : table.words[size_t{(x + 1 == columns ? 0 : x + 1) >> 1} * h + row];
    const uint32_t parity = (x & 1) * 2;
    uint8_t* out = table.steps.data() + size_t{x} * rows;
    out[above] =
        static_cast<uint8_t>(kStepsFromWords.left[parity + 1][left] | kStepsFromWords.right[parity + 1][right]);
    out[y0] = static_cast<uint8_t>(kStepsFromWords.left[parity][left] | kStepsFromWords.right[parity][right]);
  }
}

}  // namespace

bool Game_Map::RefreshCaches() const {
  cacheKey_.tileChanges = 0;
  EnsureOccupancy();
  const PassageTable* table = CurrentPassage();
  if (table == nullptr) return false;
  // Taken after the layers' revisions were read (see TileLayer::Changes).
  cacheKey_ = CacheKey{TileLayer::Changes(),      Width(),       Height(),
                       mapData.tileLayers.data(), events.data(), std::to_address(events.end())};
  return true;
}

const PassageTable* Game_Map::RebuildPassage() const {
  PassageTable& table = passage;
  ForgetPassage();
  const int32_t w = Width();
  const int32_t h = Height();
  if (w <= 0 || h <= 0) return nullptr;
  // A map without its three layers (a hand-made one) is read directly.
  const auto& layers = mapData.tileLayers;
  if (layers.size() != static_cast<size_t>(kLayerCount)) return nullptr;
  const size_t count = layers.size();

  // A header larger than every layer (a damaged or hand-made map) would
  // size the table past the memory the map holds: such maps read their
  // layers on each test.
  size_t largest = 0;
  for (size_t i = 0; i < count; ++i) largest = std::max(largest, layers[i].CellCount());
  const uint64_t cells = uint64_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h);
  if (cells > largest) return nullptr;
  table.words.resize(static_cast<size_t>(cells));
  table.quarters.resize(static_cast<size_t>(cells));
  uint8_t* word = table.words.data();
  uint8_t* quarter = table.quarters.data();
  for (size_t column = 0; column < static_cast<size_t>(w); ++column) {
    // Each layer's column read straight, as far as the layer holds it (a
    // cell it does not hold is chip 0, as ChipAtCell reads it).
    const int32_t* columnCells[kLayerCount] = {nullptr, nullptr, nullptr};
    size_t held[kLayerCount] = {0, 0, 0};
    for (size_t i = 0; i < count; ++i) {
      if (column >= layers[i].Width()) continue;
      columnCells[i] = layers[i].data() + column * layers[i].Height();
      held[i] = layers[i].Height();
    }
    for (size_t row = 0; row < static_cast<size_t>(h); ++row) {
      CellChips chips;
      for (size_t i = 0; i < count; ++i) chips.chip[i] = row < held[i] ? ChipOfValue(columnCells[i][row]) : 0;
      *word++ = static_cast<uint8_t>(PassageOf(*this, chips));
      *quarter++ = static_cast<uint8_t>(QuartersOf(*this, chips));
    }
  }
  table.width = w;
  table.height = h;
  const uint32_t columns = 2 * static_cast<uint32_t>(w);
  const uint32_t rows = 2 * static_cast<uint32_t>(h);
  table.steps.resize(size_t{columns} * rows);
  for (uint32_t x = 0; x < columns; ++x) FoldStepsColumn(table, x);
  for (size_t i = 0; i < count; ++i) {
    table.layers[i] = layers[i].Revision();
    layers[i].StartJournal();
  }
  table.valid = true;
  return &table;
}

const PassageTable* Game_Map::UpdatePassage() const {
  PassageTable& table = passage;
  const auto& layers = mapData.tileLayers;
  std::span<const size_t> written[kLayerCount];
  for (size_t i = 0; i < static_cast<size_t>(kLayerCount); ++i) {
    if (table.layers[i] != layers[i].Revision() && !layers[i].WrittenSince(table.layers[i], written[i])) {
      return RebuildPassage();
    }
  }
  // A cell's words depend on its own three chips only (an autotile's chip
  // is its number, whatever its joins), so a written cell is all there is
  // to refold; cells a layer holds outside the map's size are not in the
  // table.
  const size_t w = static_cast<size_t>(table.width);
  const size_t h = static_cast<size_t>(table.height);
  for (size_t i = 0; i < static_cast<size_t>(kLayerCount); ++i) {
    const size_t layerHeight = layers[i].Height();
    for (size_t index : written[i]) {
      const size_t column = index / layerHeight;
      const size_t row = index % layerHeight;
      if (column >= w || row >= h) continue;
      const CellChips chips = ChipsOfCell(*this, column, row);
      table.words[column * h + row] = static_cast<uint8_t>(PassageOf(*this, chips));
      table.quarters[column * h + row] = static_cast<uint8_t>(QuartersOf(*this, chips));
      RefoldStepsAround(table, column, row);
    }
  }
  for (size_t i = 0; i < static_cast<size_t>(kLayerCount); ++i) {
    if (table.layers[i] == layers[i].Revision()) continue;
    table.layers[i] = layers[i].Revision();
    layers[i].StartJournal();
  }
  return &table;
}

namespace {

// The tile test at precise (x, y), from the passage table when there is
// one.
inline bool PassTile(const Game_Map& map, const PassageTable* table, int32_t x, int32_t y, int32_t direction,
                     int32_t moveUnit, bool tall) {
  if (table == nullptr) return PassTileLayers(map, x, y, direction, moveUnit, tall);
  if (static_cast<uint32_t>(moveUnit) < static_cast<uint32_t>(BlockingTable::kUnits) &&
      static_cast<uint32_t>(direction) < static_cast<uint32_t>(BlockingTable::kDirections)) {
    const TablePass pass(*table, map.loopHorizontal != 0, map.loopVertical != 0);
    return pass(x, y, kBlockingTable.bits[direction][moveUnit], tall);
  }
  // Masks the table does not hold, worked out here.
  const BlockingBits b = BlockingBitsOf(x, y, direction, moveUnit);
  const auto m = static_cast<uint16_t>(b.left | b.right << 8);
  const uint16_t masks[4] = {m, m, m, m};
  return TablePass(*table, map.loopHorizontal != 0, map.loopVertical != 0)(x, y, masks, tall);
}

}  // namespace

bool Game_Map::CanPassTile(int32_t x, int32_t y, int32_t direction, int32_t spare, int32_t moveUnit, bool tall) const {
  return PassTile(*this, CurrentPassage(), x, y, direction, moveUnit, tall);
}

bool Game_Map::CanPassStepSlowly(int32_t x, int32_t y, int32_t toX, int32_t toY, int32_t direction, int32_t moveUnit,
                                 bool tall) const {
  const PassageTable* table = CurrentPassage();
  return PassTile(*this, table, x, y, direction, moveUnit, tall) &&
         PassTile(*this, table, toX, toY, 10 - direction, moveUnit, tall);
}

bool Game_Map::IsCellPassable(int32_t x, int32_t y) const {
  const int32_t w = Width();
  const int32_t h = Height();
  if (loopHorizontal == 0 && (x < 0 || x >= 2 * w)) return false;
  if (loopVertical == 0 && (y < 0 || y >= 2 * h)) return false;
  uint32_t quarters = 0;
  if (const PassageTable* table = CurrentPassage()) {
    const size_t column = static_cast<size_t>(Wrap(x, 2 * w) / 2);
    const size_t row = static_cast<size_t>(Wrap(y, 2 * h) / 2);
    quarters = table->quarters[column * static_cast<size_t>(h) + row];
  } else {
    quarters = QuartersOf(*this, ChipsAt(*this, x, y));
  }
  return (quarters & static_cast<uint32_t>(QuarterBit(x, y))) == 0;
}

bool Game_Map::IsCounterAt(int32_t x, int32_t y) const {
  if (mapId == -1) return false;
  const bool wholeCells = gGameBasicData.WholeCellMoves() != 0;
  for (int32_t layer = 2; layer >= 0; --layer) {
    const unsigned l = static_cast<unsigned>(layer);
    if (wholeCells) {
      if ((ChipFlagsOf(TileChipAt(x, y, l)) & kChipCounter) != 0) return true;
      continue;
    }
    for (int32_t dy = 0; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        if ((ChipFlagsOf(TileChipAt(x + dx, y + dy, l)) & kChipCounter) != 0) return true;
      }
    }
  }
  return false;
}

uint8_t Game_Map::TileTagAt(int32_t x, int32_t y) const {
  if (mapId == -1) return 0;
  for (int32_t layer = 2; layer >= 0; --layer) {
    const unsigned l = static_cast<unsigned>(layer);
    const uint8_t a = ChipTagOf(TileChipAt(x, y + 1, l));
    const uint8_t b = ChipTagOf(TileChipAt(x + 1, y + 1, l));
    if (a != 0 || b != 0) return std::max(a, b);
  }
  return 0;
}
