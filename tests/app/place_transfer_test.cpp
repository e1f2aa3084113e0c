// The place transfer: the map loaded when it changes, the player placed and
// the view centred on it (clamped to the map unless the axis loops).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame_fixture.h"
#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/world_game.h"

namespace {

class PlaceTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    SetDataFolderName("Data/");
    RebuildMap();
    gMap.tileSets = {MakeTestTileSet(40)};
    // Map 1: one screen at 32-pixel cells (20 x 15); map 2: 50 x 40 with
    // three events; map 3: the same size, looping both ways.
    WriteTestMap(folder_, "MapData/Small.mps", MakeTestMap(20, 15, {}));
    std::vector<MapEvent> events;
    for (int32_t id = 0; id < 3; ++id) events.push_back(MakeTestEvent(id, "E", id, 1, {MakeTestPage(0)}));
    WriteTestMap(folder_, "MapData/Large.mps", MakeTestMap(50, 40, events));
    WriteTestMap(folder_, "MapData/Loop.mps", MakeTestMap(50, 40, {}));
    std::vector<MapSettingsRow> rows(4);
    rows[1].file = "MapData/Small.mps";
    rows[2].file = "MapData/Large.mps";
    rows[3].file = "MapData/Loop.mps";
    rows[3].loop = 3;
    InstallMapSettings(rows);
    RecordedSteps().clear();
  }
  void TearDown() override {
    gSystemDatabase = Database();
    SetGameFolder("");
  }
  // Transfers to cell (x, y) of the map and gives the view's top-left in
  // quarter pixels.
  std::pair<int32_t, int32_t> TransferTo(int32_t map, int32_t cellX, int32_t cellY) {
    gGameRunState.transferPending = 1;
    gGameRunState.transferTarget = {map, cellX * 2, cellY * 2};
    scene_.PerformTransfer();
    return {gMap.scrollX, gMap.scrollY};
  }
  static int32_t Count(const std::string& step) {
    int32_t n = 0;
    for (const auto& s : RecordedSteps()) n += s.name == step;
    return n;
  }

  TempFolder folder_;
  FrameFixture game_;
  Game_Scene scene_;
};

TEST_F(PlaceTransferTest, TheViewCentresOnThePlayerWithinTheMap) {
  struct Case {
    const char* name;
    int32_t tile, scale, map, x, y;
    int32_t scrollX, scrollY;
  };
  // Quarter pixels: the player's centre (2x + 2) x T minus twice the game
  // screen, clamped to 0 .. (map cells x T - screen) x 4 unless looping.
  const std::vector<Case> cases = {
      {"one-screen map, top left", 32, 1, 1, 0, 0, 0, 0},
      {"one-screen map, bottom right", 32, 1, 1, 19, 14, 0, 0},
      {"large map, middle", 16, 1, 2, 25, 20, 352, 352},
      {"large map, bottom right", 16, 1, 2, 49, 39, 640, 640},
      {"large map, top left", 16, 1, 2, 0, 0, 0, 0},
      {"looping map, top left", 16, 1, 3, 0, 0, -1248, -928},
      {"looping map, bottom right", 16, 1, 3, 49, 39, 1888, 1568},
      {"half-size game, middle", 16, 2, 2, 25, 20, 1632 - 640, 1312 - 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gTileSize = c.tile;
    gPixelScale = c.scale;
    gMap.mapId = -1;  // every case loads its map afresh
    EXPECT_EQ(TransferTo(c.map, c.x, c.y), std::make_pair(c.scrollX, c.scrollY));
    EXPECT_EQ(gMap.mapId, c.map);
    EXPECT_EQ(gPlayer.x, c.x * 2);
    EXPECT_EQ(gPlayer.y, c.y * 2);
    EXPECT_EQ(gGameRunState.transferPending, 0);
  }
}

TEST_F(PlaceTransferTest, TheScrollFollowOffsetMovesTheCentre) {
  gTileSize = 16;
  gGameSystem.playerCenterOffsetX = 40;
  gGameSystem.playerCenterOffsetY = -20;
  // 352 - 4 x 40 and 352 + 4 x 20 quarter pixels.
  EXPECT_EQ(TransferTo(2, 25, 20), std::make_pair(352 - 160, 352 + 80));
}

TEST_F(PlaceTransferTest, AMapChangeRebuildsTheSpritesAndAMoveWithinTheMapDoesNot) {
  gTileSize = 16;
  TransferTo(2, 5, 5);
  EXPECT_EQ(scene_.eventSprites.size(), 3u);
  EXPECT_EQ(gMap.events[1].sprite, &scene_.eventSprites[1]);
  EXPECT_EQ(Count("ReleaseGraphicCache"), 1);
  EXPECT_EQ(Count("ReleaseSoundCache(0)"), 1);

  RecordedSteps().clear();
  gPlayer.walkAnimation = 1;
  gPlayer.pattern = 2;
  gPlayer.basePattern = 1;
  gPlayer.stopCounter = 30;
  TransferTo(2, 7, 9);
  EXPECT_EQ(Count("ReleaseGraphicCache"), 0);
  EXPECT_EQ(Count("ReleaseSoundCache(0)"), 0);
  EXPECT_EQ(Count("Game_Map::Update"), 1);
  EXPECT_EQ(Count("Game_Player::GatherFollowers"), 1);
  EXPECT_EQ(gPlayer.pattern, 1);
  EXPECT_EQ(gPlayer.stopCounter, 0);
  EXPECT_EQ(gPlayer.loadedShadow, -1);
}

TEST_F(PlaceTransferTest, AMapThatCannotBeLoadedEndsTheTransfer) {
  MessageBoxCatcher boxes;
  TransferTo(7, 1, 1);  // no settings row, no file
  EXPECT_EQ(gGameRunState.mainState, -1);
  EXPECT_EQ(Count("Game_Map::Update"), 0);
  EXPECT_EQ(boxes.Take().size(), 1u);
}

TEST_F(PlaceTransferTest, TheFirstFrameAfterAResetTransfersToTheStart) {
  gTileSize = 16;
  gMap.mapId = -1;
  gGameRunState.transferTarget = {2, 10, 12};
  scene_.UpdateFrame();
  EXPECT_EQ(gMap.mapId, 2);
  EXPECT_EQ(gPlayer.x, 10);
  EXPECT_EQ(gPlayer.y, 12);
}

}  // namespace
