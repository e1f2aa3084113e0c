#include <gtest/gtest.h>

#include "app/game_scene.h"
#include "platform/golden_compare.h"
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
    gGameBasicData.settings[7] = 3;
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
  const uint32_t figure = CharacterCellColour(2);  // facing down, pattern 1
  EXPECT_EQ(Pixel(10 * kTile + 16, 6 * kTile + 20), kRoof);   // the head under the roof
  EXPECT_EQ(Pixel(10 * kTile + 16, 7 * kTile + 8), figure);   // the body below it
  EXPECT_EQ(Pixel(12 * kTile + 14, 7 * kTile + 8), kPost);    // the post of row 7
  EXPECT_EQ(Pixel(12 * kTile + 4, 7 * kTile + 9), kGrass);
  EXPECT_EQ(CompareWithGolden(PlatformHeadlessLastFrame(), "map_scene_roof"), "");
}

}  // namespace
