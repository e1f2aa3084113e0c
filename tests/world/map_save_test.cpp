// The map's and the player's save sections.
#include <gtest/gtest.h>

#include "data/files/save_buffer.h"
#include "support/passability_reference.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// Fixture for the map and player save tests. SetUp rebuilds the global map and player and selects
// the current format with UTF-8 text. TearDown releases the save buffer and restores the version,
// since one test reads as version 137. Rebuilding gMap and gPlayer again keeps one test's edits
// out of the next.
class MapSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RebuildMap();
    RebuildPlayer();
    gSaveVersion = SaveFormatVersion;
    gSaveTextUtf8 = 1;
  }
  void TearDown() override {
    SaveReleaseBuffer();
    gSaveVersion = SaveFormatVersion;
    RebuildMap();
    RebuildPlayer();
  }

  // Calls the writer twice. The measuring pass only advances gSavePos to get the size, and the
  // writing pass fills a buffer of that size. The writer must emit the same bytes both times, and
  // the result copies exactly size bytes.
  template <typename Write>
  static std::vector<uint8_t> Bytes(Write write) {
    SaveBeginMeasuringPass();
    write();
    const int32_t size = gSavePos;
    SaveBeginWritingPass(size);
    write();
    return std::vector<uint8_t>(gSaveBuffer.begin(), gSaveBuffer.begin() + size);
  }

  ShellValuesGuard shell_;
};

TEST_F(MapSaveTest, SavedLoadedAndSavedAgainIsByteIdentical) {
  Game_Map map;
  map.mapData = MakeTestMap(
      7, 5, {MakeTestEvent(0, "a", 1, 1, {MakeTestPage(0)}), MakeTestEvent(3, "b", 4, 2, {MakeTestPage(4)})});
  map.mapId = 2;
  map.mapData.tileLayers[1].Set(3, 4, 204431);
  map.mapData.tileLayers[2].Set(6, 0, 17);
  map.scrollX = 123;
  map.scrollY = -8;
  map.baseTileImage = "MapChip/base.png";
  map.autotileImages[30] = "MapChip/auto31.png";
  map.SetChipFlags({0, 1, 0x20, 0x8F});
  map.reservedValues = {4, -5};
  map.zoomCurrent = 150;
  for (const MapEvent& ev : map.mapData.events) map.events.emplace_back(2, ev);
  map.events[1].x = 9;
  map.events[1].direction = 4;
  map.events[1].route.steps.push_back(MoveRouteStep{21, {1, -1}, "x"});

  const std::vector<uint8_t> first = Bytes([&] { map.WriteSave(0); });
  Game_Map read;
  // The reader starts with one event, so ReadSave has to grow the list to the two saved events.
  read.events.emplace_back(2, MakeTestEvent(0, "a", 0, 0, {MakeTestPage(0)}));
  SaveBeginReading(first, 0);
  ASSERT_TRUE(read.ReadSave(false));
  // Every byte of the section was consumed, nothing left over or overrun.
  EXPECT_EQ(gSavePos, static_cast<int32_t>(first.size()));
  EXPECT_EQ(read.events.size(), 2u);  // grown to the saved count
  EXPECT_EQ(read.events[1].x, 9);
  const std::vector<uint8_t> second = Bytes([&] { read.WriteSave(0); });
  EXPECT_EQ(first, second);

  // Without tiles: a single -1 in their place, reloaded later.
  const std::vector<uint8_t> noTiles = Bytes([&] { map.WriteSave(1); });
  // The omitted tiles are 3 layers of 7 x 5 cells, which is 105 int32 values. With one -1 written
  // instead, the section is 104 * 4 = 416 bytes shorter.
  EXPECT_EQ(noTiles.size(), first.size() - (3 * 7 * 5 - 1) * 4);
}

TEST_F(MapSaveTest, LoadedSectionKeepsPassabilityCurrent) {
  // Saved: a 9 x 6 map with walls, quarter chips and pass-below chips.
  Game_Map saved;
  saved.mapData = MakeTestMap(9, 6, {});
  std::vector<int32_t> flags(48, 0);
  flags[33] = 0x0F;
  flags[34] = 0x20 | 0x05;
  flags[35] = 0x200 | 0x02;
  saved.SetChipFlags(flags);
  for (size_t layer = 0; layer < 3; ++layer) {
    for (size_t x = 0; x < 9; ++x) {
      for (size_t y = 0; y < 6; ++y)
        saved.mapData.tileLayers[layer].Set(x, y, static_cast<int32_t>((x * 5 + y * 3 + layer) % 5));
    }
  }
  const std::vector<uint8_t> bytes = Bytes([&] { saved.WriteSave(0); });

  // Loaded over a live map of other tiles and chip flags whose passage was
  // read before.
  gMap.mapData = MakeTestMap(9, 6, {});
  // The passage answers are read here before loading, so the cached table exists. The load must
  // then replace it rather than keep answers for 40 chips of flag 0x01.
  gMap.SetChipFlags(std::vector<int32_t>(40, 0x01));
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  SaveBeginReading(bytes, 0);
  ASSERT_TRUE(gMap.ReadSave(false));
  EXPECT_EQ(gMap.Width(), 9);
  EXPECT_EQ(PassabilityMismatch(gMap), "");
  // The loaded map answers exactly as the map that was saved.
  EXPECT_EQ(PassabilityMismatch(gMap), PassabilityMismatch(saved));
}

TEST_F(MapSaveTest, OldSectionsGainTheChipGapAndDamagedCountsFail) {
  // A version-137 section with 20 chip flags, no tiles.
  std::vector<uint8_t> b;
  // Writes v as four little-endian bytes.
  auto i32 = [&](int32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  };
  // Writes a string as its length, including the terminator, followed by the characters and a zero
  // byte.
  auto str = [&](const char* s) {
    const std::string t(s);
    i32(static_cast<int32_t>(t.size() + 1));
    for (char c : t) b.push_back(static_cast<uint8_t>(c));
    b.push_back(0);
  };
  for (int32_t v : {-1, 0, 0, 2, 1, -1}) i32(v);
  str("base");
  for (int k = 0; k < 15; ++k) str("");
  i32(20);
  for (int k = 0; k < 20; ++k) i32(k + 1);
  i32(0);
  for (int k = 0; k < 11; ++k) i32(0);
  i32(0);
  Game_Map map;
  SaveBeginReading(b, 0);
  gSaveVersion = 137;
  ASSERT_TRUE(map.ReadSave(false));
  // The 20 old flags become 36. The first 16 keep their places, 16 zero flags are inserted, and
  // the last 4 follow, so the flag 17 lands at index 32.
  ASSERT_EQ(map.ChipFlags().size(), 36u);
  EXPECT_EQ(map.ChipFlags()[15], 16);
  for (size_t k = 16; k < 32; ++k) EXPECT_EQ(map.ChipFlags()[k], 0);
  EXPECT_EQ(map.ChipFlags()[32], 17);

  // An event count the bytes cannot hold fails before anything is sized.
  const size_t eventCountAt = b.size() - 4 * 13;
  b[eventCountAt + 3] = 0x7F;
  Game_Map damaged;
  SaveBeginReading(b, 0);
  EXPECT_FALSE(damaged.ReadSave(false));
  EXPECT_EQ(gSaveReadOverflow, 1);
  // The failed read leaves the event list unsized.
  EXPECT_TRUE(damaged.events.empty());
}

TEST_F(MapSaveTest, PlayerSectionKeepsExactlyFiveFollowers) {
  gPlayer.followers[1].x = 7;
  gPlayer.stepHistory = {2, 4};
  gPlayer.pixelTrackX = {1};
  gPlayer.pixelTrackY = {-1};
  const std::vector<uint8_t> bytes = Bytes([] { gPlayer.WriteSave(); });
  Game_Player read;
  SaveBeginReading(bytes, 0);
  ASSERT_TRUE(read.ReadSave());
  EXPECT_EQ(read.followers.size(), 5u);
  EXPECT_EQ(read.followers[1].x, 7);
  EXPECT_EQ(read.stepHistory, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(read.pixelTrackY, (std::vector<int32_t>{-1}));
  EXPECT_EQ(Bytes([&] { read.WriteSave(); }), bytes);

  // Sections with 3 and with 7 follower records: the missing followers
  // keep their defaults, the extra records are read and dropped.
  for (int32_t count : {3, 7}) {
    // Builds a player section by hand: the character's own data, a follower count, that many
    // records, then the trailing fields.
    const std::vector<uint8_t> section = Bytes([count] {
      gPlayer.Game_Character::WriteSave();
      SaveWriteInt32(count);
      for (int32_t k = 0; k < count; ++k) {
        Game_Character f;
        f.x = 100 + k;
        f.id = -3 - k;
        f.WriteSave();
      }
      SaveWriteByte(0);
      SaveWriteByte(0);
      SaveWriteInt32(0);
      SaveWriteInt32(0);
    });
    Game_Player p;
    // Whatever follower 4 held before the read does not survive. With 3 records it ends at 0, and
    // its id is -7 either way.
    p.followers[4].x = 55;
    SaveBeginReading(section, 0);
    ASSERT_TRUE(p.ReadSave()) << count;
    // With 7 records, the two extra ones are still read through, so the position ends at the
    // section's end.
    EXPECT_EQ(gSavePos, static_cast<int32_t>(section.size()));
    ASSERT_EQ(p.followers.size(), 5u);
    EXPECT_EQ(p.followers[2].x, 102);
    EXPECT_EQ(p.followers[4].x, count == 3 ? 0 : 104);
    EXPECT_EQ(p.followers[4].id, -7);
    EXPECT_EQ(p.followers[4].isFollower, 1);
  }
}

}  // namespace
