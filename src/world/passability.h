// Chip flag bits, the passage table that folds each map cell's chips into
// the bits a passability test reads, and the tile test read from it (the
// hot half of Game_Map::CanPassStep, inlined into the movement code).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// chipFlags bits.
constexpr int32_t kChipBlockDown = 0x01;   // quarter mode: bottom-right quarter
constexpr int32_t kChipBlockLeft = 0x02;   // quarter mode: bottom-left quarter
constexpr int32_t kChipBlockRight = 0x04;  // quarter mode: top-right quarter
constexpr int32_t kChipBlockUp = 0x08;     // quarter mode: top-left quarter
constexpr int32_t kChipWall = 0x0F;        // all four: never passable
constexpr int32_t kChipAbove = 0x10;       // drawn above characters
constexpr int32_t kChipQuarterMode = 0x20;
constexpr int32_t kChipFeetThrough = 0x40;
constexpr int32_t kChipCounter = 0x80;
constexpr int32_t kChipRowPriority = 0x100;
constexpr int32_t kChipPassBelow = 0x200;  // the layer below decides as well

// What a passability test needs of each map cell, folded into one word
// (see map_tiles.cpp), for the header's width x height cells column by
// column, and beside it the quarters of each cell that the cell test
// (IsCellPassable) finds blocked. From the words, the answers of the
// common tile tests for every precise position (see `steps`). It records
// what it was built from (the map's size, the layers' revisions; the chip
// flags clear `valid` when a change matters to passability). The next
// test brings it up to date: the cells the layers' journals name when
// only a few were written, otherwise every cell.
struct PassageTable {
  bool valid = false;
  int32_t width = 0;
  int32_t height = 0;
  std::array<uint64_t, 3> layers{};  // the layers' revisions
  std::vector<uint8_t> words;
  std::vector<uint8_t> quarters;  // per cell: the blocked quarter bits (kChipBlock*)
  // Per precise position (x, y) of the 2W x 2H, column by column
  // (x * 2H + y): the tile tests there that fail, one bit per move unit 1
  // or 2 and direction 2, 4, 6 or 8 (passage_detail::StepBit).
  std::vector<uint8_t> steps;
};

namespace passage_detail {

// (period + v mod period) mod period with a truncating remainder.
inline int32_t Wrap(int32_t v, int32_t period) {
  if (v >= 0 && v < period) return v;
  const int32_t r = v % period;
  return r < 0 ? r + period : r;
}

// The bit of a chip's flags that blocks a quarter of the half cell (x, y).
constexpr int32_t QuarterBit(int32_t x, int32_t y) {
  const bool oddX = (x & 1) != 0;
  const bool oddY = (y & 1) != 0;
  if (!oddX) return oddY ? kChipBlockLeft : kChipBlockUp;
  return oddY ? kChipBlockDown : kChipBlockRight;
}

// The direction bit of a step direction: 2 -> 0x01, 4 -> 0x02, 6 -> 0x04,
// 8 -> 0x08; none for 0 and for values that shift out of the low four bits.
constexpr int32_t DirectionBit(int32_t direction) {
  const int32_t shift = direction / 2 - 1;
  if (shift < 0 || shift > 3) return 0;
  return 1 << shift;
}

// The passage word of a cell (see PassageOf in map_tiles.cpp): the
// direction bits of the deciding chips not in quarter mode, and above them
// their quarter-mode chips' quarter bits; all four quarter bits block
// outright.
constexpr uint32_t kPassDirections = 0x0F;
constexpr int kPassQuarterShift = 4;
constexpr uint32_t kPassBlocked = kPassDirections << kPassQuarterShift;

// The bits of the passage words of the feet's left and right half cells
// that block a test at precise (x, y). A chip not in quarter mode blocks
// the step's direction always for whole-cell movers and, for half-cell
// movers, when the step leaves the blocked side of the cell: down from an
// even row, up from an odd one, sideways from the left column of an even
// x; an odd x also meets the right edge of its left cell and the left edge
// of its right cell. A quarter-mode chip blocks the quarter under each
// half cell (any quarter for whole-cell movers).
struct BlockingBits {
  uint32_t left;
  uint32_t right;
};

constexpr BlockingBits BlockingBitsOf(int32_t x, int32_t y, int32_t direction, int32_t moveUnit) {
  const uint32_t d = static_cast<uint32_t>(DirectionBit(direction));
  const bool oddX = (x & 1) != 0;
  const bool oddY = (y & 1) != 0;
  const int32_t feetY = y + 1;
  uint32_t both = 0;
  if (moveUnit == 2) both |= kPassBlocked | d;
  if (moveUnit == 1 && ((direction == 2 && !oddY) || (direction == 8 && oddY))) both |= d;
  BlockingBits bits{both | static_cast<uint32_t>(QuarterBit(x, feetY)) << kPassQuarterShift,
                    both | static_cast<uint32_t>(QuarterBit(x + 1, feetY)) << kPassQuarterShift};
  if (moveUnit == 1 && (direction == 6 || direction == 4) && !oddX) bits.left |= d;
  if (oddX && direction == 6) bits.left |= static_cast<uint32_t>(kChipBlockRight);
  if (oddX && direction == 4) bits.right |= static_cast<uint32_t>(kChipBlockLeft);
  return bits;
}

// BlockingBitsOf for every direction 0 .. 10, move unit 0 .. 2 and parity
// of x and y, worked out once: the tile test's masks are one look-up
// (other directions and units are worked out on the slow path).
struct BlockingTable {
  static constexpr int32_t kDirections = 11;
  static constexpr int32_t kUnits = 3;
  // [direction][unit][oddX * 2 + oddY] (units padded to four): left bits |
  // right bits << 8.
  uint16_t bits[kDirections][4][4];
};

constexpr BlockingTable MakeBlockingTable() {
  BlockingTable t{};
  for (int32_t direction = 0; direction < BlockingTable::kDirections; ++direction) {
    for (int32_t unit = 0; unit < BlockingTable::kUnits; ++unit) {
      for (int32_t parity = 0; parity < 4; ++parity) {
        const BlockingBits b = BlockingBitsOf(parity >> 1, parity & 1, direction, unit);
        t.bits[direction][unit][parity] = static_cast<uint16_t>(b.left | b.right << 8);
      }
    }
  }
  return t;
}

inline constexpr BlockingTable kBlockingTable = MakeBlockingTable();

// The bit of PassageTable::steps for a move unit and direction; 0 for the
// pairs it does not hold (those tests read the words).
constexpr uint32_t StepBit(int32_t direction, int32_t moveUnit) {
  if ((moveUnit != 1 && moveUnit != 2) || direction < 2 || direction > 8 || direction % 2 != 0) return 0;
  return 1u << ((moveUnit - 1) * 4 + direction / 2 - 1);
}

// Both tile tests of a step as bits of PassageTable::steps, by move unit
// 0 .. 2 and direction 0 .. 10: leaving bit | entering bit (the opposite
// direction) << 8; 0 when the steps do not hold them.
struct StepBitTable {
  uint16_t bits[BlockingTable::kUnits][BlockingTable::kDirections];
};

constexpr StepBitTable MakeStepBitTable() {
  StepBitTable t{};
  for (int32_t unit = 0; unit < BlockingTable::kUnits; ++unit) {
    for (int32_t direction = 0; direction < BlockingTable::kDirections; ++direction) {
      t.bits[unit][direction] = static_cast<uint16_t>(StepBit(direction, unit) | StepBit(10 - direction, unit) << 8);
    }
  }
  return t;
}

inline constexpr StepBitTable kStepBitTable = MakeStepBitTable();

// The steps byte of a position from the passage words of the feet's left
// and right half cells: by parity (x & 1) * 2 + (y & 1) and word, the
// steps bits that the left (right) word blocks, ORed.
struct StepsFromWords {
  uint8_t left[4][256];
  uint8_t right[4][256];
};

constexpr StepsFromWords MakeStepsFromWords() {
  StepsFromWords t{};
  for (int32_t parity = 0; parity < 4; ++parity) {
    for (uint32_t word = 0; word < 256; ++word) {
      for (int32_t unit = 1; unit <= 2; ++unit) {
        for (int32_t direction = 2; direction <= 8; direction += 2) {
          const uint32_t masks = kBlockingTable.bits[direction][unit][parity];
          const uint32_t bit = StepBit(direction, unit);
          if ((word & masks & 0xFF) != 0) t.left[parity][word] = static_cast<uint8_t>(t.left[parity][word] | bit);
          if ((word & masks >> 8) != 0) t.right[parity][word] = static_cast<uint8_t>(t.right[parity][word] | bit);
        }
      }
    }
  }
  return t;
}

inline constexpr StepsFromWords kStepsFromWords = MakeStepsFromWords();

// v wrapped into 0 .. period - 1 (period > 0), one unsigned test when it
// lies there already.
inline uint32_t WrapHalf(int32_t v, int32_t period) {
  if (static_cast<uint32_t>(v) < static_cast<uint32_t>(period)) return static_cast<uint32_t>(v);
  return static_cast<uint32_t>(Wrap(v, period));
}

}  // namespace passage_detail

// The tile test at precise (x, y) read from a passage table that matches
// the map's size (at least one cell each way), with what every test reads
// loaded once. Outside the map on an axis that does not loop it fails.
class TablePass {
 public:
  TablePass(const PassageTable& table, bool loopHorizontal, bool loopVertical)
      : words_(table.words.data()),
        stride_(static_cast<uint32_t>(table.height)),
        columns_(2 * table.width),
        rows_(2 * table.height),
        loopH_(loopHorizontal),
        loopV_(loopVertical) {}

  // The test with the blocking masks of its direction and move unit
  // (kBlockingTable.bits[direction][moveUnit]).
  [[gnu::always_inline]] bool operator()(int32_t x, int32_t y, const uint16_t* masks, bool tall) const {
    using namespace passage_detail;
    if (!loopH_ && static_cast<uint32_t>(x) >= static_cast<uint32_t>(columns_ - 1)) return false;
    if (!loopV_ && (y < (tall ? -1 : 0) || y >= rows_ - 1)) return false;
    // The feet's two half cells: one map cell when x is even. Wrapping
    // keeps the parities (the periods are even).
    const uint32_t hx = WrapHalf(x, columns_);
    const uint8_t* column = words_ + (WrapHalf(y + 1, rows_) >> 1);
    const uint32_t left = column[size_t{hx >> 1} * stride_];
    uint32_t right = left;
    if ((hx & 1) != 0) {
      const uint32_t next = hx + 1 == static_cast<uint32_t>(columns_) ? 0 : (hx + 1) >> 1;
      right = column[size_t{next} * stride_];
    }
    const uint32_t block = masks[(x & 1) * 2 + (y & 1)];
    return ((left & block) | (right & (block >> 8))) == 0;
  }

 private:
  const uint8_t* words_;
  uint32_t stride_;
  int32_t columns_;
  int32_t rows_;
  bool loopH_;
  bool loopV_;
};
