/*
 * Tests Game_Character's constructor defaults, taken from gGameBasicData settings. It also covers
 * SetPosition's clamping and its error-log report, and screen coordinates with scrolling, height,
 * jumps and looping maps. The remaining tests cover layout detection from graphic names, overlay
 * slots and IsMoving. The fixture points the game folder at a temporary folder so the error log is
 * written there, and it builds a 20 x 15 map as map 1. It saves the basic-data settings and
 * restores them in TearDown, because the construction cases overwrite them.
 */
#include "world/game_character.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/command_builder.h"
#include "support/shell_values_guard.h"
#include "support/temp_folder.h"
#include "support/world_game.h"
#include "world/game_map.h"

namespace {

class GameCharacterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder_.Utf8());
    gGameRunState.mainState = 1;
    gMessageLanguage = 0;
    RebuildMap();
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 1;
    savedSettings_ = gGameBasicData.settings;
    gGameRunState.tileDrawCursor[1] = -99999;
    gGameSystem.tileRowOption = 0;
  }
  void TearDown() override {
    gGameRunState.mainState = 0;
    gGameBasicData.settings = savedSettings_;
    gGameSystem.tileRowOption = 0;
    RebuildMap();
  }

  // The error log's text since the last call.
  std::string TakeErrorLog() {
    // No log file means nothing was reported since the last call.
    if (!folder_.Exists("Game_ErrorLog.txt")) return {};
    std::vector<uint8_t> bytes = folder_.Read("Game_ErrorLog.txt");
    // Deleting the log means the next call sees only reports made after this one.
    std::filesystem::remove(folder_.path() / "Game_ErrorLog.txt");
    return std::string(bytes.begin(), bytes.end());
  }

  TempFolder folder_;
  ShellValuesGuard shell_;
  std::deque<uint8_t> savedSettings_;
};

TEST_F(GameCharacterTest, ConstructionTakesTheBasicDataSettings) {
  struct Case {
    uint8_t direction8, wholeCells, patterns, tall;
    uint8_t eight;
    int32_t moveUnit;
    int16_t pattern, basePattern;
    uint8_t isTall;
  };
  // Only the setting value 1 turns on whole cells and tall characters, and only 8 turns on eight
  // directions. A pattern count of 5 gives pattern and base pattern 2, while 3 and 4 both give 1.
  const Case cases[] = {
      {8, 1, 5, 1, 1, 2, 2, 2, 1},
      {4, 0, 3, 0, 0, 1, 1, 1, 0},
      {4, 2, 4, 2, 0, 1, 1, 1, 0},  // other values: half cells, short, the pattern kept
  };
  for (const Case& c : cases) {
    gGameBasicData.settings[GameBasicData::kEightDirectionChips] = c.direction8;
    gGameBasicData.settings[GameBasicData::kPatternCount] = c.patterns;
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = c.wholeCells;
    gGameBasicData.settings[GameBasicData::kTallCharacters] = c.tall;
    // The flag is cleared first so the test can see construction set it.
    gGameRunState.characterGraphicsDirty = 0;
    Game_Character ch;
    EXPECT_EQ(ch.id, -2);
    EXPECT_EQ(ch.eightDirectionChips, c.eight);
    EXPECT_EQ(ch.moveUnit, c.moveUnit);
    EXPECT_EQ(ch.pattern, c.pattern);
    EXPECT_EQ(ch.basePattern, c.basePattern);
    EXPECT_EQ(ch.animationBase, c.basePattern);
    EXPECT_EQ(ch.tall, c.isTall);
    EXPECT_EQ(ch.characterBytes, std::vector<uint8_t>{0});
    EXPECT_EQ(gGameRunState.characterGraphicsDirty, 1);
  }
}

TEST_F(GameCharacterTest, SetPositionEdges) {
  struct Case {
    int32_t x, y, unit;
    int32_t px, py;
    bool reported;
  };
  // With unit 0 each coordinate is doubled: (5, 3) becomes (10, 6). On the 20 x 15 map, x 25
  // becomes 50 and is clamped to 38, and y 15 is clamped to 28. Unit 1 takes values as they are,
  // allowing x up to 39. Negative positions are kept and not reported.
  const Case cases[] = {
      {5, 3, 0, 10, 6, false}, {5, 3, 1, 5, 3, false},  {25, 3, 0, 38, 6, true},    {39, 3, 1, 39, 3, false},
      {40, 3, 1, 39, 3, true}, {3, 15, 0, 6, 28, true}, {19, 14, 0, 38, 28, false}, {-3, -1, 0, -6, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " unit " << c.unit);
    Game_Character ch;
    ch.offsetX = 3;
    ch.offsetY = 2;
    ch.directionBeforeEvent = 8;
    ch.SetPosition(c.x, c.y, c.unit);
    EXPECT_EQ(ch.x, c.px);
    EXPECT_EQ(ch.y, c.py);
    EXPECT_EQ(ch.quarterX, c.px * 32);
    EXPECT_EQ(ch.quarterY, c.py * 32);
    EXPECT_EQ(ch.offsetX, 0);
    EXPECT_EQ(ch.offsetY, 0);
    EXPECT_EQ(ch.directionBeforeEvent, 0);
    const std::string log = TakeErrorLog();
    EXPECT_EQ(!log.empty(), c.reported) << log;
    if (c.reported) {
      // The report names the position as it was passed in, before doubling or clamping.
      EXPECT_NE(log.find("エラー：キャラクター-2をマップ外[X" + std::to_string(c.x) + " Y" + std::to_string(c.y) +
                         "](Map1)に場所移動させようとしました"),
                std::string::npos)
          << log;
      EXPECT_NE(log.find("このマップ最大位置は[19,14]です"), std::string::npos) << log;
    }
  }
}

TEST_F(GameCharacterTest, ScreenXAndWrapping) {
  gMap.mapData = MakeTestMap(40, 30, {});  // 640 pixels wide: the game screen's width
  struct Case {
    int32_t quarterX, scrollX;
    bool loops, wrapNegative;
    int32_t expected;
  };
  // These cases fit quarterX / 4 - scrollX / 4 + 8. For example, 320 at scroll 0 gives 88, and
  // scroll 6 gives 7. A looping map wraps 708 by the width 640 to 68, and it wraps -92 to 548 only
  // when negatives are wrapped. Scroll 1000000000 gives 8, because 250000000 is a whole multiple
  // of 640. The last case expects a single 640 subtracted.
  const Case cases[] = {
      {320, 0, false, false, 88},
      {320, 2, false, false, 88},
      {0, 2, false, false, 8},
      {0, 6, false, false, 7},
      {0, 400, false, true, -92},
      {0, 400, true, true, 548},
      {0, 400, true, false, -92},
      {2800, 0, true, false, 68},
      {2800, 0, false, false, 708},
      {0, 1000000000, true, true, 8},
      {0, -1000000000, true, false, 250000008 - 640},
  };
  for (const Case& c : cases) {
    Game_Character ch;
    ch.quarterX = c.quarterX;
    ch.drawOffsetX = 0;
    gMap.scrollX = c.scrollX;
    gMap.loopHorizontal = c.loops ? 1 : 0;
    EXPECT_EQ(ch.ScreenX(c.wrapNegative), c.expected) << c.quarterX << " " << c.scrollX;
    ch.drawOffsetX = 5;
    EXPECT_EQ(ch.ScreenX(c.wrapNegative), c.expected + 5);
  }
}

TEST_F(GameCharacterTest, ScreenYWithJumpsHeightAndLoops) {
  gMap.mapData = MakeTestMap(40, 30, {});  // 480 pixels high
  Game_Character ch;
  ch.quarterY = 192;
  // Quarter y 192 fits 192 / 4 + 16 = 64. Height lifts the figure by its own amount, 10, while
  // ScreenBaseY ignores both height and jumps.
  EXPECT_EQ(ch.ScreenY(false), 64);
  EXPECT_EQ(ch.ScreenBaseY(), 64);
  ch.height = 10;
  EXPECT_EQ(ch.ScreenY(false), 54);
  ch.height = 0;
  ch.jumpPeak = 8;
  ch.jumpCounter = 8;  // the top of the jump: -64 x 3 / 10
  EXPECT_EQ(ch.ScreenY(false), 45);
  ch.jumpCounter = 16;  // the start: no lift
  EXPECT_EQ(ch.ScreenY(false), 64);
  EXPECT_EQ(ch.ScreenBaseY(), 64);
  ch.jumpCounter = ch.jumpPeak = 0;

  struct Case {
    int32_t quarterY, scrollY, rowOption;
    bool loops, wrapNegative;
    int32_t y, baseY;
  };
  // Without a loop, 0 at scroll 200 gives 0 - 50 + 16 = -34. With a loop it becomes 446 whether or
  // not negatives are wrapped. The row option 1 keeps -34. The last case reduces -249999984 by
  // whole heights of 480 to 336.
  const Case cases[] = {
      {0, 200, 0, false, true, -34, -34},       {0, 200, 0, true, true, 446, 446}, {0, 200, 0, true, false, 446, 446},
      {0, 64, 0, true, false, 480, 480},        {2000, 0, 0, true, false, 36, 36}, {0, 200, 1, true, true, -34, -34},
      {0, 1000000000, 0, true, true, 336, 336},
  };
  gGameRunState.tileDrawCursor[1] = -3;  // with the zoom switch: row limit -128
  for (const Case& c : cases) {
    ch.quarterY = c.quarterY;
    gMap.scrollY = c.scrollY;
    gMap.loopVertical = c.loops ? 1 : 0;
    gGameSystem.tileRowOption = c.rowOption;
    EXPECT_EQ(ch.ScreenY(c.wrapNegative), c.y) << c.quarterY << " " << c.scrollY;
    EXPECT_EQ(ch.ScreenBaseY(), c.baseY) << c.quarterY << " " << c.scrollY;
  }
}

TEST_F(GameCharacterTest, SetGraphicDetectsTheLayout) {
  struct Case {
    const char* name;
    int16_t layout;
  };
  // The cases show that detection ignores case, matches "T.png" even when more follows it, needs
  // the .png extension, and gives -1 for any "$", which wins over "T.png".
  const Case cases[] = {{"hero.png", 0}, {"heroT.png", 1}, {"heroT.png.bak", 1}, {"HERO_T.PNG", 1}, {"heroTX.png", 2},
                        {"aTX.PNG", 2},  {"box$.png", -1}, {"T.png$.png", -1},   {"heroT.jpg", 0},  {"", 0}};
  Game_Character ch;
  for (const Case& c : cases) {
    ch.SetGraphic(c.name);
    EXPECT_EQ(ch.graphicName, c.name);
    EXPECT_EQ(ch.chipLayout, c.layout) << c.name;
  }
  // An erased map event refuses new graphics; the player and followers do not.
  ch.id = 3;
  ch.isPlayer = 0;
  ch.erased = 1;
  ch.SetGraphic("heroT.png");
  ch.SetOverlayGraphic("hat.png", 1);
  EXPECT_EQ(ch.graphicName, "");
  EXPECT_TRUE(ch.overlayGraphics.empty());
  // Being a follower is enough for an erased character to take a graphic again.
  ch.isFollower = 1;
  ch.SetGraphic("heroT.png");
  EXPECT_EQ(ch.chipLayout, 1);
}

TEST_F(GameCharacterTest, OverlaySlots) {
  Game_Character ch;
  ch.overlayGraphics = {"a", "b", "c"};
  // Clearing a slot beyond the list leaves the list as it is but still sets overlaysChanged.
  ch.SetOverlayGraphic("", 5);
  EXPECT_EQ(ch.overlayGraphics, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ch.overlaysChanged, 1);
  // Writing beyond the end pads the gap with empty names.
  ch.SetOverlayGraphic("e", 7);
  EXPECT_EQ(ch.overlayGraphics, (std::vector<std::string>{"a", "b", "c", "", "e"}));
  ch.SetOverlayGraphic("z", 0);
  EXPECT_EQ(ch.overlayGraphics[0], "z");
  // Clearing the last name also drops the empty names before it, so clearing every slot empties
  // the list.
  ch.SetOverlayGraphic("", 5);
  EXPECT_EQ(ch.overlayGraphics, (std::vector<std::string>{"z", "b", "c"}));
  ch.SetOverlayGraphic("", 3);
  ch.SetOverlayGraphic("", 2);
  ch.SetOverlayGraphic("", 1);
  EXPECT_TRUE(ch.overlayGraphics.empty());
}

TEST_F(GameCharacterTest, IsMovingComparesTheDrawnPlace) {
  Game_Character ch;
  ch.SetPosition(3, 3, 0);
  EXPECT_FALSE(ch.IsMoving());
  ch.offsetX = 2;
  // An offset of 2 shifts the drawn place by 2 * 4 = 8 quarters, which cancels the added 8, so
  // nothing moves. The one-quarter change in y does count as movement and sets moving.
  ch.quarterX += 8;
  EXPECT_FALSE(ch.IsMoving());
  ch.quarterY -= 1;
  EXPECT_TRUE(ch.IsMoving());
  EXPECT_EQ(ch.moving, 1);
}

}  // namespace
