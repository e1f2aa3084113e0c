#include "world/character_sprite.h"

#include <gtest/gtest.h>

#include "data/database/database.h"
#include "data/game_data/game_basic_data.h"
#include "support/map_draw_fixture.h"
#include "support/writers/database_writer.h"
#include "world/game_character.h"
#include "world/map_renderer.h"

namespace {

// A character standing at precise (10, 10): its 32 x 32 cell covers the
// screen pixels (160, 160)-(192, 192).
class CharacterSpriteTest : public ::testing::Test, public MapDrawFixture {
 protected:
  void SetUp() override {
    MakeMap(20, 15, 16);
    gGameBasicData.settings[GameBasicData::kPatternCount] = 3;  // patterns
    gGameBasicData.settings[GameBasicData::kShadows] = 0;       // shadows off
    character_.SetPosition(10, 10, 1);
    character_.eightDirectionChips = 0;
  }
  void TearDown() override { gSystemDatabase = Database(); }
  // A sheet of 32 x 32 cells with the character's layout and columns.
  void GiveSheet(const std::string& name, int32_t columns) {
    WriteImage(name, MakeCharacterSheet(kTile, kTile, columns, 4));
    character_.SetGraphic(name);
  }
  void DrawOnce(CharacterSprite& sprite) {
    PlatformClearDrawTargetAll();
    sprite.Draw();
    Show();
  }
  static constexpr int32_t kX = 176, kY = 176;  // inside the cell, off its transparent edge
  Game_Character character_;
};

TEST_F(CharacterSpriteTest, CellsFollowLayoutPatternAndDirection) {
  const struct {
    const char* name;
    uint8_t eight;
    int16_t direction, pattern;
    bool walking;
    int32_t columns, cell;
  } cases[] = {
      {"CharaChip/a.png", 0, 4, 2, false, 3, 6},  // left, pattern 2
      {"CharaChip/a.png", 0, 2, 0, true, 3, 1},
      {"CharaChip/a.png", 0, 8, 1, false, 3, 11},
      {"CharaChip/bT.png", 0, 8, 1, false, 4, 13},  // standing up
      {"CharaChip/bT.png", 0, 8, 1, true, 4, 15},   // walking up, pattern 1
      {"CharaChip/cTX.png", 0, 2, 0, false, 6, 1},
      {"CharaChip/cTX.png", 0, 6, 2, true, 6, 2 * 6 + 2 + 1 + 3},
      {"CharaChip/d.png", 1, 3, 1, false, 6, 6 + 1 + 1 + 3},  // down-right: right half
      {"CharaChip/d.png", 1, 7, 0, false, 6, 2 * 6 + 0 + 1 + 3},
      {"CharaChip/eTX.png", 1, 9, 1, true, 12, 3 * 12 + 1 + 1 + 6 + 3},
      {"CharaChip/eTX.png", 1, 6, 1, true, 12, 2 * 12 + 1 + 1 + 3},
  };
  for (const auto& c : cases) {
    ReleaseGraphicCache();
    character_.eightDirectionChips = c.eight;
    GiveSheet(c.name, c.columns);
    character_.direction = c.direction;
    character_.pattern = c.pattern;
    character_.alwaysAnimate = c.walking ? 1 : 0;
    CharacterSprite sprite(&character_);
    DrawOnce(sprite);
    EXPECT_EQ(sprite.columns, c.columns) << c.name;
    EXPECT_EQ(sprite.cell, c.cell) << c.name << " direction " << c.direction;
    EXPECT_EQ(Pixel(kX, kY), CharacterCellColour(c.cell)) << c.name << " direction " << c.direction;
  }
  // A fixed cell inside the sheet wins; 0 or one past the sheet is ignored.
  for (int32_t fixed : {5, 0, 49}) {
    character_.fixedCell = fixed;
    CharacterSprite sprite(&character_);
    EXPECT_EQ(sprite.cell, fixed == 5 ? 5 : 29) << fixed;
  }
}

TEST_F(CharacterSpriteTest, OpacityAndFailedLoads) {
  GiveSheet("CharaChip/a.png", 3);
  for (int16_t opacity : {int16_t{0}, int16_t{-40}}) {
    character_.opacity = opacity;
    CharacterSprite sprite(&character_);
    DrawOnce(sprite);
    EXPECT_EQ(Pixel(kX, kY), 0xFF000000u) << opacity;
  }
  character_.opacity = 255;
  // A missing file draws nothing; the next graphic loads again.
  character_.SetGraphic("CharaChip/missing.png");
  CharacterSprite sprite(&character_);
  EXPECT_EQ(sprite.loadFailed, 1);
  GiveSheet("CharaChip/a.png", 3);
  DrawOnce(sprite);
  EXPECT_EQ(sprite.loadFailed, 0);
  EXPECT_EQ(Pixel(kX, kY), CharacterCellColour(sprite.cell));
}

TEST_F(CharacterSpriteTest, FeetOnSeeThroughChipsAreTranslucent) {
  GiveSheet("CharaChip/a.png", 3);
  // Both feet stand on tile 1 (chip 33) whose flag shows feet through.
  SetCell(0, 5, 5, 1);
  gMap.SetChipFlag(33, kChipFeetThrough);
  CharacterSprite sprite(&character_);  // draws once as it is made
  MapRenderer renderer;
  PlatformClearDrawTargetAll();
  gGameRunState.tileDrawCursor[0] = -99999;
  renderer.DrawTiles(0, -1);
  sprite.Draw();
  Show();
  const uint32_t figure = CharacterCellColour(sprite.cell);
  EXPECT_EQ(Pixel(kX, 165), figure);  // the upper part at full opacity
  // The bottom half cell at 255 / 3 over the tile.
  const uint32_t ground = TileColour(1, 3);
  const auto mix = [](uint32_t over, uint32_t under, int shift) {
    const int32_t o = static_cast<int32_t>((over >> shift) & 0xFF), u = static_cast<int32_t>((under >> shift) & 0xFF);
    return u + (o - u) * 85 / 255;
  };
  const uint32_t feet = Pixel(kX, 188);
  for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int32_t>((feet >> shift) & 0xFF), mix(figure, ground, shift), 1);
  // Raised or jumping, the figure is drawn whole.
  character_.height = 4;
  sprite.Draw();
  Show();
  EXPECT_EQ(Pixel(kX, 185), figure);
}

TEST_F(CharacterSpriteTest, ShadowUnderTheFigureAndFlashOverIt) {
  gGameBasicData.settings[GameBasicData::kShadows] = 1;
  PutDbTestType(gSystemDatabase, 9, {2000}, 1);
  gSystemDatabase.SetString(9, 0, 0, "CharaChip/shadow.png");
  PixelStore shadow(3 * kTile, 4 * kTile, true, PackPixel(10, 10, 10, 255));
  WriteImage("CharaChip/shadow.png", shadow);
  GiveSheet("CharaChip/a.png", 3);
  character_.characterBytes[0] = 0;
  CharacterSprite sprite(&character_);
  DrawOnce(sprite);
  // The sheet's transparent left column lets the shadow show.
  EXPECT_EQ(Pixel(160, kY), PackPixel(10, 10, 10, 255));
  EXPECT_EQ(Pixel(kX, kY), CharacterCellColour(sprite.cell));
  // A red flash at full strength doubles the red channel through the
  // additive pass; green and blue stay.
  character_.flashColour = (200 << 16) | (100 << 8) | 100;
  character_.flashDuration = 10;
  character_.flashRemaining = 10;
  DrawOnce(sprite);
  const uint32_t c = CharacterCellColour(sprite.cell);
  EXPECT_EQ(Pixel(kX, kY), PackPixel(std::min<uint32_t>(255, 2 * PixelR(c)), PixelG(c), PixelB(c), 255));
}

}  // namespace
