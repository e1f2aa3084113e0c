#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "data/game_data/game_basic_data.h"
#include "support/passability_reference.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_map.h"

namespace {

// A 10 x 8 map whose tileset has one base tile per flag word 0 .. 0x3FF:
// the cell value f names chip f + 32, whose flags are f.
class MapTilesTest : public ::testing::Test {
 protected:
  static constexpr int32_t kW = 10;
  static constexpr int32_t kH = 8;
  static constexpr int32_t kFlagWords = 0x400;

  void SetUp() override {
    RebuildMap();
    gMap.mapData = MakeTestMap(kW, kH, {});
    gMap.mapId = 1;
    gMap.SetChipFlags(std::vector<int32_t>(32 + kFlagWords, 0));
    gMap.chipTags.assign(32 + kFlagWords, 0);
    for (int32_t f = 0; f < kFlagWords; ++f) gMap.SetChipFlag(static_cast<size_t>(32 + f), f);
    savedSettings_ = gGameBasicData.settings;
  }
  void TearDown() override {
    gGameBasicData.settings = savedSettings_;
    RebuildMap();
  }

  // Sets a cell (in cells) of a layer to the base tile whose flags are f.
  static void SetFlags(int32_t layer, int32_t cx, int32_t cy, int32_t f) { SetValue(layer, cx, cy, f); }
  static void SetValue(int32_t layer, int32_t cx, int32_t cy, int32_t v) {
    gMap.mapData.tileLayers[static_cast<size_t>(layer)].Set(static_cast<size_t>(cx), static_cast<size_t>(cy), v);
  }
  static void ClearLayer(int32_t layer) {
    for (int32_t cx = 0; cx < kW; ++cx) {
      for (int32_t cy = 0; cy < kH; ++cy) SetValue(layer, cx, cy, kEmptyTileValue);
    }
  }
  // Fills a whole layer with the base tile of flags f.
  static void FillFlags(int32_t layer, int32_t f) {
    for (int32_t cx = 0; cx < kW; ++cx) {
      for (int32_t cy = 0; cy < kH; ++cy) SetFlags(layer, cx, cy, f);
    }
  }

  ShellValuesGuard shell_;
  std::deque<uint8_t> savedSettings_;
};

TEST_F(MapTilesTest, TileChipAtDecodesCellValuesAndWrapsEveryMap) {
  struct Case {
    int32_t value, chip;
  };
  const Case cases[] = {{0, 32},     {5, 37},     {99999, 100031}, {100000, 0}, {104444, 0},
                        {200000, 1}, {201234, 1}, {3104444, 30},   {-40, -8}};
  for (const Case& c : cases) {
    SetValue(1, 3, 2, c.value);
    EXPECT_EQ(gMap.TileChipAt(6, 4, 1), c.chip) << c.value;
    EXPECT_EQ(gMap.TileChipAt(7, 5, 1), c.chip) << c.value;
  }
  // Not looping, the coordinates still wrap to read a cell.
  SetValue(0, kW - 1, kH - 1, 7);
  EXPECT_EQ(gMap.TileChipAt(-1, -1, 0), 39);
  EXPECT_EQ(gMap.TileChipAt(2 * kW - 1 + 2 * kW, -2 * kH - 1, 0), 39);
  // A layer past the three reads as empty.
  EXPECT_EQ(gMap.TileChipAt(0, 0, 3), 0);
}

TEST_F(MapTilesTest, CanPassTileRules) {
  struct Case {
    const char* what;
    int32_t flags, x, y, direction, moveUnit;
    bool tall, loopH, expected;
  };
  const Case cases[] = {
      {"no flags", 0, 4, 4, 2, 1, false, false, true},
      {"down blocked, whole cells", 0x01, 4, 4, 2, 2, false, false, false},
      {"down blocked, whole cells, other way", 0x01, 4, 4, 4, 2, false, false, true},
      {"down blocked, half cells, y even", 0x01, 4, 4, 2, 1, false, false, false},
      {"down blocked, half cells, y odd", 0x01, 4, 5, 2, 1, false, false, true},
      {"up blocked, half cells, y odd", 0x08, 4, 5, 8, 1, false, false, false},
      {"up blocked, half cells, y even", 0x08, 4, 4, 8, 1, false, false, true},
      {"right blocked, x odd, any mover", 0x04, 5, 4, 6, 0, false, false, false},
      {"right blocked, x even, half cells", 0x04, 4, 4, 6, 1, false, false, false},
      {"right blocked, x even, no unit", 0x04, 4, 4, 6, 0, false, false, true},
      {"left blocked, x odd, any mover", 0x02, 5, 4, 4, 0, false, false, false},
      {"left blocked, x even, half cells", 0x02, 4, 4, 4, 1, false, false, false},
      {"left blocked, x even, no unit", 0x02, 4, 4, 4, 0, false, false, true},
      {"wall, no direction", 0x0F, 4, 4, 0, 0, false, false, false},
      {"quarter: bottom-right blocked, feet on odd row", 0x21, 4, 4, 2, 1, false, false, false},
      {"quarter: bottom-right blocked, feet on even row", 0x21, 4, 5, 2, 1, false, false, true},
      {"quarter: top-left blocked, feet on even row", 0x28, 4, 5, 2, 1, false, false, false},
      {"quarter: any blocked quarter refuses whole cells", 0x21, 4, 5, 2, 2, false, false, false},
      {"quarter: nothing blocked, whole cells", 0x20, 4, 4, 2, 2, false, false, true},
      {"edge: last whole position", 0, 2 * kW - 2, 4, 6, 1, false, false, true},
      {"edge: right half leaves the map", 0, 2 * kW - 1, 4, 6, 1, false, false, false},
      {"edge: right half on a looping map", 0, 2 * kW - 1, 4, 6, 1, false, true, true},
      {"edge: left of the map", 0, -1, 4, 4, 1, false, false, false},
      {"edge: tall head above the map", 0, 4, -1, 8, 1, true, false, true},
      {"edge: short character above the map", 0, 4, -1, 8, 1, false, false, false},
      {"edge: feet below the map", 0, 4, 2 * kH - 1, 2, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FillFlags(0, c.flags);
    gMap.loopHorizontal = c.loopH ? 1 : 0;
    EXPECT_EQ(gMap.CanPassTile(c.x, c.y, c.direction, 0, c.moveUnit, c.tall), c.expected);
  }
}

TEST_F(MapTilesTest, CanPassTileAgreesWithTheChipByChipReading) {
  // Random layers of few flag words (so pass-below chains, quarter chips,
  // walls, empty cells and unknown chips meet), every direction value,
  // move unit and parity, on plain and looping maps.
  std::mt19937 rng(5);
  const int32_t words[] = {0,    0x01,  0x02,  0x04,  0x08,  0x0F,  0x10,  0x21,  0x24,  0x2F,
                           0x20, 0x200, 0x201, 0x208, 0x20F, 0x222, 0x210, 0x3FF, 0x206, 0x228};
  int64_t blocked = 0, open = 0;
  for (int32_t round = 0; round < 40; ++round) {
    for (int32_t layer = 0; layer < 3; ++layer) {
      for (int32_t cx = 0; cx < kW; ++cx) {
        for (int32_t cy = 0; cy < kH; ++cy) {
          const uint32_t pick = rng() % 24;
          if (pick < 20)
            SetFlags(layer, cx, cy, words[pick]);
          else if (pick < 22)
            SetValue(layer, cx, cy, kEmptyTileValue);
          else if (pick == 22)
            SetValue(layer, cx, cy, -50);  // unknown chip
          else
            SetValue(layer, cx, cy, 100000 * (1 + static_cast<int32_t>(rng() % 3)));
        }
      }
    }
    gMap.SetChipFlag(0, words[rng() % 20]);
    gMap.SetChipFlag(1, words[rng() % 20]);
    gMap.loopHorizontal = static_cast<uint8_t>(round & 1);
    gMap.loopVertical = static_cast<uint8_t>((round >> 1) & 1);
    for (int32_t x = -2; x <= 2 * kW + 1; ++x) {
      for (int32_t y = -2; y <= 2 * kH + 1; ++y) {
        for (int32_t direction = 0; direction <= 10; ++direction) {
          for (int32_t moveUnit = 0; moveUnit <= 2; ++moveUnit) {
            for (bool tall : {false, true}) {
              const bool expected = PassTileChipByChip(gMap, x, y, direction, moveUnit, tall);
              ASSERT_EQ(gMap.CanPassTile(x, y, direction, 0, moveUnit, tall), expected)
                  << "round " << round << " at " << x << "," << y << " direction " << direction << " unit " << moveUnit
                  << " tall " << tall;
              (expected ? open : blocked) += 1;
            }
          }
        }
      }
    }
  }
  // Both answers occur often enough for the comparison to mean something.
  EXPECT_GT(open, 10000);
  EXPECT_GT(blocked, 10000);
}

// Fills the three layers with a random mix of flag words, empty cells,
// autotiles and unknown chips.
void ScrambleLayers(std::mt19937& rng, int32_t w, int32_t h) {
  const int32_t words[] = {0, 0x01, 0x02, 0x04, 0x08, 0x0F, 0x21, 0x24, 0x2F, 0x200, 0x201, 0x20F, 0x222};
  for (int32_t layer = 0; layer < 3; ++layer) {
    for (int32_t cx = 0; cx < w; ++cx) {
      for (int32_t cy = 0; cy < h; ++cy) {
        const uint32_t pick = rng() % 16;
        const int32_t v = pick < 13 ? words[pick] : pick == 13 ? kEmptyTileValue : pick == 14 ? -50 : 200000;
        gMap.mapData.tileLayers[static_cast<size_t>(layer)].Set(static_cast<size_t>(cx), static_cast<size_t>(cy), v);
      }
    }
  }
}

TEST_F(MapTilesTest, CachedPassageFollowsChipTablesSizesAndCopies) {
  std::mt19937 rng(11);
  ScrambleLayers(rng, kW, kH);
  ASSERT_EQ(PassabilityMismatch(gMap), "");

  // The chip table replaced, shortened (chips past it turn unknown), grown
  // again (they are known, without flags) and one flag changed.
  std::vector<int32_t> flags = gMap.ChipFlags();
  flags[32] = 0x0F;
  gMap.SetChipFlags(flags);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "replaced";
  flags.resize(32 + 0x10);
  gMap.SetChipFlags(flags);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "shortened";
  gMap.GrowChipFlags(32 + 0x400);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "grown";
  gMap.SetChipFlag(1, 0x0F);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "one flag";

  // The header shrunk below the layers, then the layers replaced by smaller
  // ones with their header, then a header larger than any layer.
  gMap.mapData.header.width = kW - 3;
  gMap.mapData.header.height = kH - 2;
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "header shrunk";
  gMap.mapData.tileLayers.assign(3, TileLayer(4, 3, 0x0F));
  gMap.mapData.header.width = 4;
  gMap.mapData.header.height = 3;
  ScrambleLayers(rng, 4, 3);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "layers replaced";
  gMap.mapData.header.width = 9;
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "header past the layers";
  gMap.mapData.header.width = 4;

  // A copy (a saved game state) and the live map go their own ways.
  const Game_Map copy = gMap;
  ScrambleLayers(rng, 4, 3);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "live map";
  EXPECT_EQ(PassabilityMismatch(copy), "") << "copy";
  gMap = copy;
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "copy restored";
  std::swap(gMap.mapData.tileLayers[0], gMap.mapData.tileLayers[2]);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "layers swapped";

  // Chips drawn above characters over walls, some cells without them: the
  // drawn-above bit alone turns the cell test, a counter bit turns nothing.
  gMap.mapData = MakeTestMap(kW, kH, {});
  gMap.GrowChipFlags(32 + kFlagWords);
  gMap.SetChipFlag(32 + 0x10, 0x10);
  FillFlags(0, 0x0F);
  FillFlags(1, 0x10);
  for (int32_t cx = 0; cx < kW; cx += 3) SetValue(1, cx, 2, kEmptyTileValue);
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  gMap.SetChipFlag(32 + 0x10, 0);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "no longer drawn above";
  gMap.SetChipFlag(32 + 0x10, 0x10);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "drawn above again";
  gMap.SetChipFlag(32 + 0x10, 0x10 | 0x80);
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "a counter";
}

// A few writes between tests refold only the cells written; anything a
// layer's journal cannot name rebuilds the table. Every kind of write, in
// a random order, against the chip-by-chip reading after each step.
TEST_F(MapTilesTest, CellWritesBetweenTestsKeepTheCachedAnswersRight) {
  std::mt19937 rng(23);
  ScrambleLayers(rng, kW, kH);
  for (size_t chip = 0; chip < 4; ++chip) gMap.SetChipFlag(chip, static_cast<int32_t>(chip) * 0x0B & 0x3F);
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  const int32_t words[] = {0, 0x01, 0x04, 0x0F, 0x10, 0x18, 0x21, 0x28, 0x2F, 0x30, 0x200, 0x208, 0x210, 0x22F};
  auto pick = [&](int32_t n) { return static_cast<int32_t>(rng() % static_cast<uint32_t>(n)); };
  // A cell value: flag words, empty, unknown, autotiles with joins.
  auto value = [&] {
    const int32_t k = pick(18);
    if (k < 14) return words[k];
    if (k == 14) return kEmptyTileValue;
    if (k == 15) return -50;
    return 100000 * (1 + pick(3)) + pick(5) * 1000 + pick(5) * 100 + pick(5) * 10 + pick(5);
  };
  // Columns and rows at the edges of the layers half of the time.
  auto coordinate = [&](int32_t n) {
    const int32_t k = pick(4);
    return k == 0 ? 0 : k == 1 ? n - 1 : pick(n);
  };
  auto write = [&](Game_Map& map, int32_t writes) {
    for (int32_t i = 0; i < writes; ++i) {
      TileLayer& layer = map.mapData.tileLayers[static_cast<size_t>(pick(3))];
      const int32_t x = coordinate(static_cast<int32_t>(layer.Width()));
      const int32_t y = coordinate(static_cast<int32_t>(layer.Height()));
      layer.Set(static_cast<size_t>(x), static_cast<size_t>(y), value());
    }
  };
  for (int32_t step = 0; step < 160; ++step) {
    const int32_t kind = pick(12);
    std::string what;
    if (kind < 4) {
      what = "a few writes";
      write(gMap, 1 + pick(4));
    } else if (kind == 4) {
      what = "a cell written and written back";
      TileLayer& layer = gMap.mapData.tileLayers[static_cast<size_t>(pick(3))];
      const size_t at = static_cast<size_t>(pick(static_cast<int32_t>(layer.CellCount())));
      const int32_t before = layer.Cells()[at];
      layer.SetAt(at, 0x0F);
      layer.SetAt(at, before);
    } else if (kind == 5) {
      what = "more writes than the journal keeps";
      write(gMap, 150);
    } else if (kind == 6) {
      what = "a chip flag that passability reads";
      gMap.SetChipFlag(static_cast<size_t>(32 + words[pick(14)]), words[pick(14)]);
      write(gMap, pick(3));
    } else if (kind == 7) {
      what = "a chip flag that passability does not read";
      const size_t chip = static_cast<size_t>(pick(4));
      gMap.SetChipFlag(chip, gMap.ChipFlagsOf(static_cast<int32_t>(chip)) ^ (0x40 << pick(3)));
      write(gMap, pick(3));
    } else if (kind == 8) {
      what = "loop flags";
      gMap.loopHorizontal = static_cast<uint8_t>(pick(2));
      gMap.loopVertical = static_cast<uint8_t>(pick(2));
      write(gMap, pick(3));
    } else if (kind == 9) {
      what = "a layer replaced, then written";
      TileLayer fresh(kW, kH, kEmptyTileValue);
      for (size_t at = 0; at < fresh.CellCount(); ++at) fresh.SetAt(at, value());
      gMap.mapData.tileLayers[static_cast<size_t>(pick(3))] = std::move(fresh);
      write(gMap, 1 + pick(3));
    } else if (kind == 10) {
      // The layers taller and wider than the map: a layer's index is not
      // the table's, and cells outside the map are not in it.
      what = "the header smaller than the layers";
      gMap.mapData.header.width = kW - 1 - pick(3);
      gMap.mapData.header.height = kH - 1 - pick(3);
      ASSERT_EQ(PassabilityMismatch(gMap), "") << "step " << step << ": header shrunk";
      write(gMap, 1 + pick(6));
      ASSERT_EQ(PassabilityMismatch(gMap), "") << "step " << step << ": written outside the map";
      gMap.mapData.header.width = kW;
      gMap.mapData.header.height = kH;
    } else {
      // A copy and the live map written each their own way.
      what = "a copy";
      Game_Map copy = gMap;
      write(copy, 1 + pick(3));
      write(gMap, 1 + pick(3));
      ASSERT_EQ(PassabilityMismatch(copy), "") << "step " << step << ": the copy";
      write(copy, 1 + pick(3));
      ASSERT_EQ(PassabilityMismatch(copy), "") << "step " << step << ": the copy again";
    }
    ASSERT_EQ(PassabilityMismatch(gMap), "") << "step " << step << ": " << what;
  }
}

TEST_F(MapTilesTest, LayersDecideTogether) {
  // 0x200 over an empty layer falls through to chip 0.
  FillFlags(1, 0x200 | 0x01);
  EXPECT_FALSE(gMap.CanPassTile(4, 4, 2, 0, 2, false));  // its own bits still count
  FillFlags(1, 0x200);
  EXPECT_TRUE(gMap.CanPassTile(4, 4, 2, 0, 2, false));
  gMap.SetChipFlag(0, 0x0F);
  EXPECT_FALSE(gMap.CanPassTile(4, 4, 2, 0, 2, false));
  gMap.SetChipFlag(0, 0);

  // A chip drawn above characters over a wall.
  FillFlags(0, 0x0F);
  FillFlags(1, 0x10);
  EXPECT_TRUE(gMap.CanPassTile(4, 4, 2, 0, 1, false));
  EXPECT_FALSE(gMap.IsCellPassable(4, 4));
  FillFlags(1, 0x210);
  EXPECT_FALSE(gMap.CanPassTile(4, 4, 2, 0, 1, false));

  // The top non-empty layer hides the ones below unless it passes down.
  FillFlags(2, 0);
  EXPECT_TRUE(gMap.CanPassTile(4, 4, 2, 0, 1, false));
  EXPECT_TRUE(gMap.IsCellPassable(4, 4));

  // Only the two columns under the feet row count.
  ClearLayer(1);
  ClearLayer(2);
  FillFlags(0, 0);
  SetFlags(0, 3, 3, 0x0F);  // the cell under (6..7, 6..7)
  EXPECT_FALSE(gMap.CanPassTile(6, 5, 0, 0, 1, false));
  EXPECT_FALSE(gMap.CanPassTile(5, 5, 0, 0, 1, false));
  EXPECT_TRUE(gMap.CanPassTile(6, 4, 0, 0, 1, false));
  EXPECT_TRUE(gMap.CanPassTile(8, 5, 0, 0, 1, false));
}

TEST_F(MapTilesTest, IsCellPassableQuarters) {
  struct Case {
    int32_t flags, x, y;
    bool expected;
  };
  const Case cases[] = {
      {0x20 | 0x01, 5, 5, false}, {0x20 | 0x01, 4, 5, true}, {0x20 | 0x02, 4, 5, false}, {0x20 | 0x04, 5, 4, false},
      {0x20 | 0x08, 4, 4, false}, {0x20 | 0x08, 5, 4, true}, {0x01, 5, 5, true},  // direction mode blocks no half cell
      {0x0F, 4, 4, false},        {0x2F, 4, 4, false},
  };
  for (const Case& c : cases) {
    FillFlags(0, c.flags);
    EXPECT_EQ(gMap.IsCellPassable(c.x, c.y), c.expected) << std::hex << c.flags << " " << c.x << "," << c.y;
  }
  // A negative coordinate on a looping map tests the quarter it wraps to.
  FillFlags(0, 0x20 | 0x01);
  gMap.loopHorizontal = gMap.loopVertical = 1;
  EXPECT_FALSE(gMap.IsCellPassable(-1, -1));
  EXPECT_TRUE(gMap.IsCellPassable(-2, -1));
  gMap.loopHorizontal = gMap.loopVertical = 0;
  EXPECT_FALSE(gMap.IsCellPassable(-1, 0));
  EXPECT_FALSE(gMap.IsCellPassable(0, 2 * kH));
  EXPECT_FALSE(gMap.IsCellPassable(2 * kW - 1, 2 * kH - 1));  // bottom-right quarter of the last cell
}

TEST_F(MapTilesTest, EveryFlagWordKeepsTheInvariants) {
  // Bits that concern drawing and talking never change passability; a wall
  // always blocks; a word without direction bits never blocks.
  constexpr int32_t kNotPassability = 0x10 | 0x40 | 0x80 | 0x100;
  for (int32_t f = 0; f < kFlagWords; ++f) {
    FillFlags(0, f);
    const int32_t plain = f & ~kNotPassability;
    for (int32_t x : {4, 5}) {
      for (int32_t y : {4, 5}) {
        for (int32_t d : {0, 2, 4, 6, 8}) {
          for (int32_t mu : {0, 1, 2}) {
            const bool got = gMap.CanPassTile(x, y, d, 0, mu, false);
            FillFlags(0, plain);
            const bool reference = gMap.CanPassTile(x, y, d, 0, mu, false);
            FillFlags(0, f);
            ASSERT_EQ(got, reference) << std::hex << f << " " << x << "," << y << " d" << d << " mu" << mu;
            if ((f & 0x0F) == 0x0F) {
              ASSERT_FALSE(got) << std::hex << f;
            }
            if ((f & 0x0F) == 0) {
              ASSERT_TRUE(got) << std::hex << f;
            }
          }
        }
        const bool cell = gMap.IsCellPassable(x, y);
        if ((f & 0x0F) == 0x0F) {
          ASSERT_FALSE(cell) << std::hex << f;
        }
        if ((f & 0x0F) == 0) {
          ASSERT_TRUE(cell) << std::hex << f;
        }
      }
    }
  }
}

TEST_F(MapTilesTest, ChipsOutsideTheTablesAreBlockedAndBare) {
  gMap.chipTags[0] = 0;
  for (int32_t value : {-40, -1000000, 90000}) {  // chips -8, below, and 90032 past the tables
    SCOPED_TRACE(value);
    FillFlags(0, 0);
    SetValue(0, 2, 2, value);
    EXPECT_FALSE(gMap.CanPassTile(4, 3, 2, 0, 1, false));
    EXPECT_FALSE(gMap.IsCellPassable(4, 4));
    EXPECT_FALSE(gMap.IsCounterAt(4, 4));
    EXPECT_EQ(gMap.TileTagAt(4, 3), 0);
    EXPECT_EQ(gMap.ChipFlagsOf(gMap.TileChipAt(4, 4, 0)), 0);
  }
}

TEST_F(MapTilesTest, CounterLooksBesideTheHalfCell) {
  gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 0;
  SetFlags(0, 5, 5, 0x80);  // half cells 10..11 x 10..11
  struct Case {
    int32_t x, y;
    bool halfCells, wholeCells;
  };
  const Case cases[] = {
      {10, 10, true, true}, {9, 10, true, false},  {12, 10, true, false}, {13, 10, false, false},
      {10, 9, true, false}, {10, 8, false, false}, {11, 11, true, true},
  };
  for (const Case& c : cases) {
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 0;
    EXPECT_EQ(gMap.IsCounterAt(c.x, c.y), c.halfCells) << c.x << "," << c.y;
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 1;
    EXPECT_EQ(gMap.IsCounterAt(c.x, c.y), c.wholeCells) << c.x << "," << c.y << " whole";
  }
  // On an upper layer too, under an empty chip.
  SetFlags(0, 5, 5, 0);
  SetFlags(2, 5, 5, 0x80);
  EXPECT_TRUE(gMap.IsCounterAt(10, 10));
  gMap.mapId = -1;
  EXPECT_FALSE(gMap.IsCounterAt(10, 10));
}

TEST_F(MapTilesTest, TileTagAtTakesTheTopTaggedLayer) {
  // Layers 2 and 1 hold tagged chips 40 (tag 3) and 41 (tag 7); layer 0 chip 42 (tag 9).
  gMap.chipTags[40] = 3;
  gMap.chipTags[41] = 7;
  gMap.chipTags[42] = 9;
  SetValue(2, 2, 3, 8);  // under x 4..5, feet row 7 -> cell (2, 3)
  SetValue(1, 2, 3, 9);
  SetValue(0, 3, 3, 10);               // the second half cell x + 1 = 6 -> cell 3
  EXPECT_EQ(gMap.TileTagAt(4, 6), 3);  // layer 2: tag 3 and nothing: 3, lower layers unseen
  EXPECT_EQ(gMap.TileTagAt(5, 6), 3);  // one tagged half on layer 2 is enough
  SetValue(2, 3, 3, 9);
  EXPECT_EQ(gMap.TileTagAt(5, 6), 7);  // the larger of the two on the top tagged layer
  SetValue(2, 2, 3, 100000);
  SetValue(2, 3, 3, 100000);
  SetValue(1, 2, 3, 100000);
  EXPECT_EQ(gMap.TileTagAt(4, 6), 0);  // no tag on any layer
  EXPECT_EQ(gMap.TileTagAt(6, 6), 9);
  gMap.mapId = -1;
  EXPECT_EQ(gMap.TileTagAt(6, 6), 0);
}

}  // namespace
