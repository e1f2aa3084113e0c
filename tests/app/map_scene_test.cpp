#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "interpreter/commands/command_families.h"
#include "platform/golden_compare.h"
#include "state/game_interpreter.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/map_draw_fixture.h"
#include "world/game_player.h"

namespace {

constexpr uint32_t kGrass = PackPixel(70, 160, 70, 255);
constexpr uint32_t kRoof = PackPixel(170, 60, 40, 255);
constexpr uint32_t kPost = PackPixel(120, 120, 130, 255);

// Tiles 1 grass, 2 roof, 3 a post (a grey bar on grass).
PixelStore SceneTiles(int32_t t) {
  PixelStore image(8 * t, 2 * t, true, 0);
  for (int32_t y = 0; y < t; ++y)
    for (int32_t x = 0; x < t; ++x) {
      image.Row(y)[t + x] = (x + y) % 7 == 0 ? PackPixel(90, 180, 90, 255) : kGrass;
      image.Row(y)[2 * t + x] = y % 8 == 7 ? PackPixel(120, 40, 30, 255) : kRoof;
      image.Row(y)[3 * t + x] = x >= 12 && x < 20 ? kPost : 0;
    }
  return image;
}

class MapSceneTest : public ::testing::Test, public MapDrawFixture {
 protected:
  void SetUp() override {
    RebuildPlayer();
    gGameBasicData.settings[GameBasicData::kPatternCount] = 3;
    MakeMap(20, 15, 16);
    for (int32_t x = 0; x < 20; ++x)
      for (int32_t y = 0; y < 15; ++y) SetCell(0, x, y, 1);
    // A roof over row 6 (chip flag 0x10) and a fence post at (12, 7) drawn
    // with its row (0x100).
    for (int32_t x = 8; x <= 12; ++x) SetCell(1, x, 6, 2);
    SetCell(1, 12, 7, 3);
    gMap.SetChipFlag(32 + 2, kChipAbove);
    gMap.SetChipFlag(32 + 3, kChipRowPriority);
    WriteImage(gMap.baseTileImage, SceneTiles(kTile));
    // A figure 48 pixels tall: standing in row 7, its head reaches into row 6.
    WriteImage("CharaChip/hero.png", MakeCharacterSheet(kTile, 48, 3, 4));
    gPlayer.eightDirectionChips = 0;
    gPlayer.SetGraphic("CharaChip/hero.png");
    gPlayer.SetPosition(10, 7, 0);
  }
  void TearDown() override { RebuildPlayer(); }
};

TEST_F(MapSceneTest, ARoofCoversTheHeadOfAFigureStandingUnderIt) {
  Game_Scene scene;
  PlatformClearDrawTargetAll();
  scene.DrawMap();
  Show();
  const uint32_t figure = CharacterCellColour(2);            // facing down, pattern 1
  EXPECT_EQ(Pixel(10 * kTile + 16, 6 * kTile + 20), kRoof);  // the head under the roof
  EXPECT_EQ(Pixel(10 * kTile + 16, 7 * kTile + 8), figure);  // the body below it
  EXPECT_EQ(Pixel(12 * kTile + 14, 7 * kTile + 8), kPost);   // the post of row 7
  EXPECT_EQ(Pixel(12 * kTile + 4, 7 * kTile + 9), kGrass);
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "map_scene_roof"), "");
}

// Variable operation+ kind 3 item 13 reads the map event under the mouse:
// the one whose figure, as the scene last drew it, holds the mouse's game
// pixel; where figures overlap the one drawn last (in front).
class EventUnderMouseTest : public VariablesTest, public MapDrawFixture {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    // The images are in the drawing fixture's folder, which is the game folder.
    SetGameFolder(MapDrawFixture::folder_.Utf8());
    gDataFolder = MapDrawFixture::folder_.Utf8() + "Data/";
    RebuildPlayer();
    gGameBasicData.settings[GameBasicData::kPatternCount] = 3;
    gGameBasicData.settings[GameBasicData::kShadows] = 0;  // no shadows
    MakeMap(20, 15, 16);
    // Figures 32 wide and 48 tall, a sheet with the eight directions.
    WriteImage("CharaChip/hero.png", MakeCharacterSheet(kTile, 48, 6, 4));
    gPlayer.SetPosition(18, 12, 0);
  }
  void TearDown() override {
    RebuildPlayer();
    VariablesTest::TearDown();
  }
  static void AddFigure(int32_t id, int32_t cx, int32_t cy) {
    EventPage page = MakeTestPage(0);
    page.graphicName = "CharaChip/hero.png";
    gMap.mapData.events.push_back(MakeTestEvent(id, "e", cx, cy, {page}));
    gMap.events.emplace_back(1, gMap.mapData.events.back());
  }
  int32_t EventUnderMouse(int32_t x, int32_t y) {
    gInput.mouseX = x;
    gInput.mouseY = y;
    EventCommand command = MakeCommand(124, {2000000, 0x3000, 13, 0});
    Game_Interpreter in;
    in.currentCommand = &command;
    RunVariableCommand(in, 124, CommandResult::Continue);
    return GetVariable(2000000);
  }
};

TEST_F(EventUnderMouseTest, TheFrontFigureDrawnUnderTheMouseNamesTheEvent) {
  gMap.events.reserve(4);
  AddFigure(3, 4, 5);  // (128, 144) - (160, 192)
  AddFigure(8, 4, 6);  // (128, 176) - (160, 224), drawn after event 3
  AddFigure(5, 8, 5);  // (256, 144) - (288, 192), not shown
  gMap.events[2].opacity = 0;
  Game_Scene scene;
  PlatformClearDrawTargetAll();
  scene.DrawMap();
  Show();
  // The figures stand where the cases expect them.
  const auto figure = [this](int32_t x, int32_t y) {
    for (int32_t cell = 1; cell <= 24; ++cell)
      if (Pixel(x, y) == CharacterCellColour(cell)) return true;
    return false;
  };
  ASSERT_TRUE(figure(140, 150));
  ASSERT_TRUE(figure(140, 220));
  ASSERT_FALSE(figure(140, 230));
  const struct {
    int32_t x, y, id;
  } cases[] = {
      {140, 150, 3},
      {128, 144, 3},
      {159, 160, 3},  // event 3 alone
      {140, 180, 8},
      {140, 191, 8},  // both: the front one
      {140, 223, 8},
      {140, 224, -1},
      {160, 200, -1},
      {127, 180, -1},
      {270, 170, -1},                    // an event drawn at opacity 0
      {18 * 32 + 16, 12 * 32 + 20, -1},  // the player is no map event
  };
  for (const auto& c : cases) EXPECT_EQ(EventUnderMouse(c.x, c.y), c.id) << c.x << "," << c.y;
  // Only what the latest drawing showed counts: event 3 moved away is found
  // where it was drawn until the scene draws again.
  gMap.events[0].SetPosition(12, 5, 0);
  EXPECT_EQ(EventUnderMouse(140, 150), 3);
  scene.DrawMap();
  EXPECT_EQ(EventUnderMouse(140, 150), -1);
  EXPECT_EQ(EventUnderMouse(12 * 32 + 16, 150), 3);
}

}  // namespace
