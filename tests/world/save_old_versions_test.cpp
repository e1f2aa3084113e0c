// Save files of old format versions: the map section before version 115,
// whose chip flags the tileset replaces, and texts before version 125, which
// hold the old two-byte text codes.
#include <gtest/gtest.h>

#include "data/files/save_buffer.h"
#include "save_fixture.h"
#include "state/game_variables.h"
#include "state/system_save_sections.h"
#include "support/writers/save_file_writer.h"
#include "world/game_map.h"

namespace {

class SaveOldVersionsTest : public SaveFilesTest {
 protected:
  void TearDown() override {
    SaveReleaseBuffer();
    gSaveVersion = SaveFormatVersion;
    SaveFilesTest::TearDown();
  }

  void ReadFrom(const SaveBytes& b, int16_t version) {
    SaveBeginReading(b.bytes, 0);
    gSaveVersion = version;
    gSaveTextUtf8 = 1;
  }

  // A map section of a 2 x 1 map without tiles, the saved chip flags
  // 5, 6, 7 and no events.
  static SaveBytes MapSection(int16_t version) {
    SaveBytes b;
    b.I32s({-1, 0, 0, 2, 1, -1});
    b.Str32("base");
    const int autotiles = version < 115 ? 7 : version < 138 ? 15 : 31;
    for (int k = 0; k < autotiles; ++k) b.Str32("");
    b.I32(3).I32s({5, 6, 7});
    b.I32(0);
    for (int k = 0; k < 11; ++k) b.I32(0);
    b.I32(0);
    return b;
  }
};

TEST_F(SaveOldVersionsTest, BeforeVersion115TheTilesetNamedByTheHeaderGivesTheChipFlags) {
  TileSet second;
  second.chipFlags = {40, 41};
  const struct {
    int16_t version;
    int32_t headerTileSet;
    std::vector<int32_t> flags;
  } cases[] = {
      {114, 1, {40, 41}},
      {114, 0, TileSet().chipFlags},
      {114, 9, TileSet().chipFlags},  // no such tileset: the default one
      {114, -1, TileSet().chipFlags},
      {115, 1, {5, 6, 7}},  // the saved flags stand
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " tileset " << c.headerTileSet);
    Game_Map map;
    map.tileSets = {TileSet(), second};
    map.mapData.header.tileSet = c.headerTileSet;
    ReadFrom(MapSection(c.version), c.version);
    ASSERT_TRUE(map.ReadSave(false));
    EXPECT_EQ(gSavePos, static_cast<int32_t>(gSaveSize));
    EXPECT_EQ(map.ChipFlags(), c.flags);
    SaveReleaseBuffer();
  }
}

TEST_F(SaveOldVersionsTest, StringVariablesBeforeVersion125TakeTheCurrentTextCodes) {
  const std::string oldColour = std::string("a\x01\x02\x0e\x0e\x11\x01", 7) + "b";
  const std::string newColour = std::string("a\x01\x06\x02\x0e\x0e\x11\x01", 8) + "b";
  for (int16_t version : {int16_t{124}, int16_t{125}}) {
    SCOPED_TRACE(version);
    SaveBytes b;
    b.I32(1234);  // random state
    b.I32(0);     // no map self variables
    b.I32(1).I32(1).I32(9);
    b.I32(1).Str32(oldColour);
    b.I32(0);  // no common self lists
    b.I32(0);
    Game_Variables v;
    ReadFrom(b, version);
    ASSERT_TRUE(ReadGameVariablesSave(v, false));
    ASSERT_FALSE(v.stringVariables.empty());
    EXPECT_EQ(v.stringVariables[0], version < 125 ? newColour : oldColour);
    SaveReleaseBuffer();
  }
}

}  // namespace
