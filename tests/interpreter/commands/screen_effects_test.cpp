// The screen-effect commands: colour tone and flash (151), execute
// transition (162) and the effect command (290) on pictures, a character,
// the map zoom and the screen mask.
#include "interpreter/commands/command_families.h"
#include "presentation/picture_effects.h"
#include "presentation/picture_fixture.h"
#include "presentation/screen_mask.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

class ScreenEffectsTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    savedSystem_ = gGameSystem;
    ResetScreenMask();
  }
  void TearDown() override {
    ResetScreenMask();
    gGameSystem = savedSystem_;
    PictureTest::TearDown();
  }

  CommandResult Run(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    command_.args = {code};
    command_.args.insert(command_.args.end(), args.begin(), args.end());
    command_.strings = std::move(strings);
    in_.currentCommand = &command_;
    return RunScreenCommand(in_, code, CommandResult::Done);
  }

  Game_Interpreter in_;
  EventCommand command_;
  Game_System savedSystem_;
};

TEST_F(ScreenEffectsTest, ColourToneAndFlashConvertPercentages) {
  // 100 % each with time 0: target 0, counters 1.
  EXPECT_EQ(Run(151, {0x646464, 0}), CommandResult::Done);
  EXPECT_EQ(gGameSystem.toneTarget, (std::array<int16_t, 3>{0, 0, 0}));
  EXPECT_EQ(gGameSystem.toneRemaining, 1);
  EXPECT_EQ(gGameSystem.toneDuration, 1);
  // 0 % gives -255, 50 % gives -127.
  Run(151, {0x320000, 9});
  EXPECT_EQ(gGameSystem.toneTarget, (std::array<int16_t, 3>{-255, -255, -127}));
  EXPECT_EQ(gGameSystem.toneDuration, 10);
  // Operands replace the bytes when there are enough arguments.
  Run(151, {0, 0, 100, 0, 100});
  EXPECT_EQ(gGameSystem.toneTarget, (std::array<int16_t, 3>{0, -255, 0}));
  // A flash of 100 % is white, 0 % black, 150 % beyond 255.
  const std::array<int16_t, 3> tone = gGameSystem.toneTarget;
  Run(151, {0x1000000 | 0x640096, 4});
  EXPECT_EQ(gGameSystem.flashColor, (std::array<int16_t, 3>{382, 0, 255}));
  EXPECT_EQ(gGameSystem.flashRemaining, 5);
  EXPECT_EQ(gGameSystem.toneTarget, tone);
}

TEST_F(ScreenEffectsTest, ColourToneTakesOperandsFromFourIntegerArguments) {
  // The count includes the command code; operands the command does not
  // carry read as 0 %.
  const struct {
    const char* what;
    std::vector<int32_t> args;
    std::array<int16_t, 3> target;
  } cases[] = {
      {"three integers: the bytes", {0x646464, 0}, {0, 0, 0}},
      {"four integers: red given", {0x646464, 0, 50}, {-127, -255, -255}},
      {"four integers, operand 0", {0x646464, 0, 0}, {-255, -255, -255}},
      {"five integers: red and green", {0x646464, 0, 100, 50}, {0, -127, -255}},
      {"six integers: all three", {0x646464, 0, 100, 50, 200}, {0, -127, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gGameSystem.toneTarget = {7, 7, 7};
    Run(151, c.args);
    EXPECT_EQ(gGameSystem.toneTarget, c.target);
  }
}

TEST_F(ScreenEffectsTest, ExecuteTransitionWaitsWhileOneRuns) {
  gGameRunState.transitionRunning = 1;
  EXPECT_EQ(Run(162, {}), CommandResult::NotDone);
  gGameRunState.transitionRunning = 0;
  gGameRunState.transitionPrepared = 1;
  gGameRunState.transitionFrames = 12;
  EXPECT_EQ(Run(162, {}), CommandResult::Done);
  EXPECT_EQ(gGameRunState.transitionRunning, 1);
  EXPECT_EQ(gGameRunState.transitionRemaining, 12);
}

TEST_F(ScreenEffectsTest, EffectsReachPicturesOfTheRangeInEitherOrder) {
  WriteImage("a.png", 8, 8);
  ShowFile(1, 3, "a.png");
  // Flash (kind 0) over 3..2, values red 200, time 10.
  Run(290, {0 << 4, 10, 3, 2, 200, 0, 0});
  EXPECT_EQ(gPictures[0].flashFramesLeft, 0);
  EXPECT_EQ(gPictures[1].flashFramesLeft, 10);
  EXPECT_EQ(gPictures[2].flashColor, 200 << 16 | 100 << 8 | 100);
  // Copy (kind 15) of picture 1 to 7..8.
  Run(290, {15 << 4, 0, 7, 8, 1, 0, 0});
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3, 7, 8}));
}

TEST_F(ScreenEffectsTest, EffectsOnTheMaskLayerAndItsUsers) {
  WriteImage("a.png", 8, 8);
  ShowFile(1, 3, "a.png");
  Run(290, {3 | (4 << 4), 0});  // fill with 1 creates the layer
  EXPECT_TRUE(MaskScreenExists());
  EXPECT_EQ(PlatformGetMaskScreenByte(0, 0), 255);
  Run(290, {3 | (1 << 4), 0, 3, 2});  // pictures 2..3 use the mask
  EXPECT_EQ(gPictures[0].maskUse, 0);
  EXPECT_EQ(gPictures[1].maskUse, 1);
  EXPECT_EQ(gPictures[2].maskUse, 1);
  Run(290, {3 | (7 << 4), 0, -2, -2});  // the player is drawn through the mask
  EXPECT_EQ(gPlayer.maskMode, 1);
  Run(290, {3 | (8 << 4), 0, -7, -2});
  EXPECT_EQ(gPlayer.maskMode, 0);
  Run(290, {3 | (9 << 4), 0});
  EXPECT_EQ(gGameSystem.screenEffectOption, 1);
  // Kind 0: no picture uses the mask and the layer is cleared.
  Run(290, {3 | (0 << 4), 0});
  EXPECT_EQ(gPictures[1].maskUse, 0);
  EXPECT_EQ(PlatformGetMaskScreenByte(0, 0), 0);
  EXPECT_EQ(gScreenMask.steps.size(), 1u);
}

TEST_F(ScreenEffectsTest, MapZoomContinuesFromWhatIsShown) {
  const Game_Map saved = gMap;
  gMap.zoomTarget = gMap.zoomStart = 100;
  gMap.zoomRemaining = gMap.zoomFrames = 0;
  Run(290, {2, 10, 0, 0, 50, 60, 0});  // zoom 0 counts as 1 %, centre (50, 60)
  EXPECT_EQ(gMap.zoomTarget, 1);
  EXPECT_EQ(gMap.zoomStartX, 50);  // from an unscaled map the centre jumps
  EXPECT_EQ(gMap.zoomRemaining, 10);
  gMap.zoomRemaining = 5;
  Run(290, {2, 10, 0, 0, 0, 0, 200});
  EXPECT_EQ(gMap.zoomStart, 50);   // shown now: 1 - (1 - 100) x 5 / 10
  EXPECT_EQ(gMap.zoomStartX, 50);  // a zoomed map: the centre travels from where it is
  EXPECT_EQ(gMap.zoomTarget, 200);
  gMap = saved;
}

}  // namespace
