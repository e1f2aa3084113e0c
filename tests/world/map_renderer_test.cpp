#include "world/map_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"
#include "support/map_draw_fixture.h"
#include "support/passability_reference.h"

namespace {

class MapRendererTest : public ::testing::Test, public MapDrawFixture {
 protected:
  // A 30 x 20 map whose cell (x, y) holds tile x + 30 y: every cell unique.
  void UniqueCells() {
    MakeMap(30, 20, 600);
    for (int32_t x = 0; x < 30; ++x)
      for (int32_t y = 0; y < 20; ++y) SetCell(0, x, y, x + 30 * y);
  }
  // Passes 0 and 2 of a frame with the view's top-left at map pixel (x, y).
  void DrawFrame(MapRenderer& renderer, int32_t x, int32_t y) {
    PlatformClearDrawTargetAll();
    renderer.originX = x;
    renderer.originY = y;
    gGameRunState.tileDrawCursor[0] = -99999;
    renderer.DrawTiles(0, -1);
    renderer.DrawTiles(2, -1);
    Show();
  }
  static uint32_t MapPixelColour(int32_t mapX, int32_t mapY) {
    const int32_t tile = mapX / kTile + 30 * (mapY / kTile);
    const int32_t quarter = (mapX % kTile >= kTile / 2 ? 1 : 0) + (mapY % kTile >= kTile / 2 ? 2 : 0);
    return TileColour(tile, quarter);
  }
  static constexpr uint32_t kBlack = 0xFF000000u;
};

TEST_F(MapRendererTest, EveryCellAndQuarterLandsInPlace) {
  UniqueCells();
  MapRenderer renderer;
  DrawFrame(renderer, 40, 50);
  for (int32_t y = 8; y < 480; y += 16)
    for (int32_t x = 8; x < 640; x += 16) ASSERT_EQ(Pixel(x, y), MapPixelColour(x + 40, y + 50)) << x << "," << y;
  // Drawn unscaled: the quarter edges fall on exact pixels.
  EXPECT_EQ(Pixel(7, 13), MapPixelColour(47, 63));
  EXPECT_EQ(Pixel(8, 14), MapPixelColour(48, 64));
}

TEST_F(MapRendererTest, AutotileQuartersFollowTheirDigitsAndTheFrameCounter) {
  MakeMap(20, 15, 8);
  gMap.autotileImages[0] = "MapChip/water.png";
  WriteImage(gMap.autotileImages[0], MakeAutotileImage(kTile, 1, 3));
  SetCell(0, 2, 3, 201234);  // autotile 1, digits 1 2 3 4
  const struct {
    int32_t frameCounter;
    int32_t frame;
  } cases[] = {{0, 0}, {125, 0}, {20, 1}, {2399999, 2}};
  MapRenderer renderer;
  for (const auto& c : cases) {
    gMap.frameCounter = c.frameCounter;
    DrawFrame(renderer, 0, 0);
    const int32_t g = 3, f = c.frame;
    const int32_t x = 2 * kTile + 8, y = 3 * kTile + 8;
    EXPECT_EQ(Pixel(x, y), AutotilePieceColour(1, 2 * (f + 2 * 1 * g))) << c.frameCounter;
    EXPECT_EQ(Pixel(x + 16, y), AutotilePieceColour(1, 2 * (f + 2 * 2 * g) + 1)) << c.frameCounter;
    EXPECT_EQ(Pixel(x, y + 16), AutotilePieceColour(1, 2 * ((2 * 3 + 1) * g + f))) << c.frameCounter;
    EXPECT_EQ(Pixel(x + 16, y + 16), AutotilePieceColour(1, 2 * ((2 * 4 + 1) * g + f) + 1)) << c.frameCounter;
  }
}

TEST_F(MapRendererTest, LoopingMapsWrapAndOthersLeaveTheOutsideEmpty) {
  UniqueCells();
  MapRenderer renderer;
  gMap.loopHorizontal = 1;
  DrawFrame(renderer, -kTile, 0);
  EXPECT_EQ(Pixel(8, 8), TileColour(29, 0));  // column -1 shows column W - 1
  EXPECT_EQ(Pixel(kTile + 8, 8), TileColour(0, 0));
  // A scroll far to the left wraps the same way.
  DrawFrame(renderer, -kTile - 30 * kTile * 1000, 0);
  EXPECT_EQ(Pixel(8, 8), TileColour(29, 0));
  gMap.loopHorizontal = 0;
  DrawFrame(renderer, -kTile, 0);
  EXPECT_EQ(Pixel(8, 8), kBlack);
  EXPECT_EQ(Pixel(kTile + 8, 8), TileColour(0, 0));
}

TEST_F(MapRendererTest, ChipsAboveCharactersWaitForTheLastPass) {
  MakeMap(20, 15, 16);
  SetCell(0, 1, 1, 1);  // grass
  SetCell(1, 1, 1, 2);  // a roof: flag 0x10
  SetCell(0, 3, 1, 1);
  SetCell(1, 3, 1, 3);  // a row-priority chip: flag 0x100
  gMap.SetChipFlag(32 + 2, kChipAbove);
  gMap.SetChipFlag(32 + 3, kChipRowPriority);
  MapRenderer renderer;
  gGameRunState.tileDrawCursor[0] = -99999;
  renderer.DrawTiles(0, -1);
  Show();
  EXPECT_EQ(Pixel(kTile + 8, kTile + 8), TileColour(1, 0));
  EXPECT_EQ(Pixel(3 * kTile + 8, kTile + 8), TileColour(1, 0));
  renderer.DrawTiles(1, 1);  // map row 1
  Show();
  EXPECT_EQ(Pixel(kTile + 8, kTile + 8), TileColour(1, 0));
  EXPECT_EQ(Pixel(3 * kTile + 8, kTile + 8), TileColour(3, 0));
  renderer.DrawTiles(2, -1);
  Show();
  EXPECT_EQ(Pixel(kTile + 8, kTile + 8), TileColour(2, 0));
}

TEST_F(MapRendererTest, ZoomScalesAboutTheCentreAndShakeShiftsTheFrame) {
  UniqueCells();
  MapRenderer renderer;
  gMap.zoomCurrent = 200;
  gMap.zoomCurrentX = 320;
  gMap.zoomCurrentY = 240;
  DrawFrame(renderer, 0, 0);
  // Cell (10, 7) lies at (320, 224)-(352, 256); doubled about (320, 240) it
  // covers (320, 208)-(384, 272). Cell (0, 0) would cover (-320, -240)-(-256, -176).
  EXPECT_EQ(Pixel(321, 209), TileColour(10 + 30 * 7, 0));
  EXPECT_EQ(Pixel(383, 271), TileColour(10 + 30 * 7, 3));
  EXPECT_EQ(Pixel(319, 209), TileColour(9 + 30 * 7, 1));
  gMap.zoomCurrent = 100;
  gMap.shakePixelX = 5;
  DrawFrame(renderer, 0, 0);
  EXPECT_EQ(Pixel(4, 8), kBlack);
  EXPECT_EQ(Pixel(5, 8), TileColour(0, 0));
  EXPECT_EQ(Pixel(5 + kTile, 8), TileColour(1, 0));
}

TEST_F(MapRendererTest, DamagedCellsAndSettingsDrawNothingInsteadOfFailing) {
  MakeMap(20, 15, 8);
  gMap.autotileImages[0] = "MapChip/narrow.png";
  // An autotile image narrower than a cell still shows a first frame.
  WriteImage(gMap.autotileImages[0], MakeAutotileImage(kTile, 1, 1));
  const struct {
    int32_t value;
    bool drawn;
  } cases[] = {
      {8, false}, {999, false}, {3300000, false}, {2000000000, false}, {100000, false}, {7, true}, {200000, true},
  };
  for (const auto& c : cases) {
    SetCell(0, 0, 0, c.value);
    MapRenderer renderer;
    DrawFrame(renderer, 0, 0);
    EXPECT_EQ(Pixel(8, 8) != kBlack, c.drawn) << c.value;
  }
  // A chip table shorter than the image: the missing entries count as 0.
  SetCell(0, 0, 0, 7);
  MapRenderer renderer;
  std::vector<int32_t> flags = gMap.ChipFlags();
  flags.resize(10);
  gMap.SetChipFlags(std::move(flags));
  renderer.chipPriority.resize(10);
  gGameRunState.tileDrawCursor[0] = -99999;
  PlatformClearDrawTargetAll();
  renderer.DrawTiles(0, -1);
  Show();
  EXPECT_EQ(Pixel(8, 8), TileColour(7, 0));
  // Zoom 0 draws nothing in either tile mode.
  for (int32_t mode : {0, 1}) {
    gGameSystem.tileDrawMode = mode;
    gMap.zoomCurrent = 0;
    DrawFrame(renderer, 0, 0);
    EXPECT_EQ(Pixel(8, 8), kBlack) << mode;
  }
}

// A negative cell names no tile at all: the damaged map is reported with the
// cell's value, layer and place, and the program ends with status 1.
TEST_F(MapRendererTest, ANegativeCellIsReportedAndEndsTheProgram) {
  const std::string savedGameFolder = gGameFolder;
  const int32_t savedLanguage = gMessageLanguage;
  SetGameFolder(folder_.Utf8());
  gMessageLanguage = 1;
  gGameRunState.mainState = 1;  // running: the report is shown and logged
  MakeMap(20, 15, 8);
  for (const int32_t value : {-1, -2000000000}) {
    SCOPED_TRACE(value);
    SetCell(0, 4, 2, 7);
    SetCell(1, 4, 2, value);
    MapRenderer renderer;
    int32_t exitCode = -1;
    try {
      DrawFrame(renderer, 0, 0);
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 1);
    const std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    const std::string log(bytes.begin(), bytes.end());
    EXPECT_EQ(log,
              "[Error]\r\r\nViewing the map tile number that does not exist, please overwrite the chip being used "
              "now designated place\r\r\n  =>  TitleID " +
                  std::to_string(value) + "   Coordinate(Layer 2 X:4 Y:2)\r\r\n--------------------\r\r\n");
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
  }
  gGameRunState.mainState = 0;
  gMessageLanguage = savedLanguage;
  SetGameFolder(savedGameFolder);
}

TEST_F(MapRendererTest, ChipTableGrownForTheImageKeepsPassabilityCurrent) {
  // A chip table shorter than the base image: the renderer grows it, and
  // chips that were unknown (blocked) become known, without flags.
  MakeMap(10, 8, 64);
  for (int32_t x = 0; x < 10; ++x) {
    for (int32_t y = 0; y < 8; ++y) SetCell(0, x, y, (x + 7 * y) % 64);
  }
  std::vector<int32_t> flags(32 + 16, 0);
  flags[32 + 3] = kChipWall;
  gMap.SetChipFlags(flags);
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  EXPECT_FALSE(gMap.CanPassTile(2 * 5, 2 * 3 - 1, 0, 0, 1, false));  // cell (5, 3): tile 26
  MapRenderer renderer;
  EXPECT_EQ(gMap.ChipFlags().size(), 96u);
  EXPECT_TRUE(gMap.CanPassTile(2 * 5, 2 * 3 - 1, 0, 0, 1, false));
  EXPECT_EQ(PassabilityMismatch(gMap), "");
}

TEST_F(MapRendererTest, ChipImageModeDrawsEachCellsOwnImageFrame) {
  MakeMap(20, 15, 8);
  auto& s = gGameSystem;
  s.tileDrawMode = 1;
  // Image 5 (cell value 500000): four frames of 32 x 32, six map frames each.
  s.tileImageNames.assign(6, "");
  s.tileImageOffsetsX.assign(6, 0);
  s.tileImageOffsetsY.assign(6, 0);
  s.tileImagePatternCounts.assign(6, 1);
  s.tileImagePatternFrames.assign(6, 1);
  s.tileImageNames[5] = "MapChip/flame.png";
  s.tileImagePatternCounts[5] = 4;
  s.tileImagePatternFrames[5] = 6;
  s.tileImageOffsetsX[5] = 3;
  WriteImage(s.tileImageNames[5], MakeCharacterSheet(kTile, kTile, 1, 4));
  SetCell(0, 2, 2, 500000);
  SetCell(0, 4, 2, 104444);  // empty in this mode
  MapRenderer renderer;
  renderer.LoadTilesetImages();
  for (int32_t counter : {0, 6, 17, 25, 48}) {
    gMap.frameCounter = counter;
    DrawFrame(renderer, 0, 0);
    const int32_t frame = (counter / 6) % 4;
    EXPECT_EQ(Pixel(2 * kTile + 3 + 8, 2 * kTile + 8), CharacterCellColour(frame + 1)) << counter;
    EXPECT_EQ(Pixel(2 * kTile + 3, 2 * kTile + 8), kBlack) << counter;  // the frame's transparent edge
    EXPECT_EQ(Pixel(4 * kTile + 8, 2 * kTile + 8), kBlack);
  }
}

}  // namespace
