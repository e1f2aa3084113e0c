/*
 * Covers Game_System's construction, Reset, per-frame UpdateTimers and copying, all against global
 * run state. The fixture keeps a copy of gCommonEvents. At teardown it restores that copy,
 * rebuilds gGameSystem and resets the run state. This is needed because constructing a Game_System
 * reads globals such as gScreenWidth, gFrameSkipSetting and the common events, and can write back
 * into the live gGameSystem. The copy tests count platform image handles to show which object
 * holds, and releases, the screenshots and the filter screen.
 */
#include "state/game_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/game_data/common_event.h"
#include "platform/platform.h"
#include "state/run_state.h"
#include "support/field_rows.h"
#include "support/shell_values_guard.h"

namespace {

class GameSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEvents_ = gCommonEvents;
    ResetRunState();
  }
  void TearDown() override {
    gCommonEvents = savedEvents_;
    RebuildGameSystem();
    ResetRunState();
  }
  ShellValuesGuard shell_;
  std::deque<CommonEvent> savedEvents_;
};

// A handle of -1 means no image is held, and the main interpreter starts idle with no command
// list.
TEST_F(GameSystemTest, ConstructorDefaults) {
  Game_System s;
  ExpectRows({
      {"spareByte1", s.spareByte1, 0},
      {"playTimeSeconds", s.playTimeSeconds, 0},
      {"currentBgm", s.currentBgm, -1},
      {"currentBgs", s.currentBgs, -1},
      {"messageBoxX", s.messageBoxX, -1},
      {"choiceBoxY", s.choiceBoxY, -1},
      {"choiceCancelSe", s.choiceCancelSe, -1},
      {"toneRemaining", s.toneRemaining, -1},
      {"toneDuration", s.toneDuration, -1},
      {"flashRemaining", s.flashRemaining, -1},
      {"flashDuration", s.flashDuration, -1},
      {"panoramaNumber", s.panoramaNumber, -1},
      {"fogNumber", s.fogNumber, -1},
      {"fogOpacity", s.fogOpacity, 255},
      {"keyRepeatFirstWait", s.keyRepeatFirstWait, 16},
      {"keyRepeatNextWait", s.keyRepeatNextWait, 5},
      {"currentSaveNumber", s.currentSaveNumber, -1},
      {"mapSceneLive", s.mapSceneLive, 1},
      {"partySpacing", s.partySpacing, 2},
      {"textSpeed", s.textSpeed, 120},
      {"pictureTextSpeed", s.pictureTextSpeed, 1000000},
      {"textWaitFrames", s.textWaitFrames, 1},
      {"showChoiceWindow", s.showChoiceWindow, 1},
      {"transitionRule", s.transitionRule, -1},
      {"transitionValue", s.transitionValue, 20},
      {"followerShadowNumbers count", static_cast<int64_t>(s.followerShadowNumbers.size()), 5},
      {"followerShadowNumbers[4]", s.followerShadowNumbers[4], -1},
      {"confirmKeyCode", s.confirmKeyCode, 144},
      {"cancelKeyCode", s.cancelKeyCode, 145},
      {"subKeyCode", s.subKeyCode, 146},
      {"confirmPadBits", s.confirmPadBits, 0x10},
      {"cancelPadBits", s.cancelPadBits, 0x20},
      {"subPadBits", s.subPadBits, 0x40},
      {"mouseVisible", s.mouseVisible, 1},
      {"partyLineUp", s.partyLineUp, 1},
      {"stringInputSmoothing", s.stringInputSmoothing, 1},
      {"povDirectionInput", s.povDirectionInput, 1},
      {"leftStickDirectionInput", s.leftStickDirectionInput, 1},
      {"filterScreen", s.filterScreen.get(), -1},
      {"mapScreenshotImage", s.mapScreenshotImage.get(), -1},
      {"screenshotGraph", s.screenshotGraph.get(), -1},
      {"loadCheck", s.loadCheck, 0},
      {"fontFaceRequests count", static_cast<int64_t>(s.fontFaceRequests.size()), 5},
      {"main interpreter is main", s.mainInterpreter.isMainInterpreter, 1},
      {"main interpreter idle", s.mainInterpreter.commandList == nullptr, 1},
      {"main interpreter moveRouteWait", s.mainInterpreter.moveRouteWait, -1000},
  });
  EXPECT_TRUE(s.partyGraphicNames.empty());
  EXPECT_TRUE(s.tileImageNames.empty());
  EXPECT_TRUE(s.messagePrefix.empty());
}

// In these rows, font sizes follow width over pixel scale: 640 gives 22 and 10; 320, or 640 at
// scale 2, gives 12 and 5; 800 gives 28, while 799 still gives 22. textWaitCursorX is ten tiles,
// textWaitCursorY is tile*43/10 truncated (16 gives 68) and stringInputY is 12.5 tiles. Choice
// margins are 14, 7 at scale 2, and -999 at data version 229.
TEST_F(GameSystemTest, ResetValuesFromScreenTileSizeAndDataVersion) {
  struct Case {
    int32_t width, scale, tile;
    int16_t dataVersion;
    int32_t baseFont, rubyFont, cursorX, cursorY, inputX, inputY, margin;
  };
  const Case cases[] = {
      {640, 1, 16, 250, 22, 10, 160, 68, 75, 200, 14},   {320, 1, 16, 250, 12, 5, 160, 68, 75, 200, 14},
      {800, 1, 32, 230, 28, 10, 320, 137, 150, 400, 14}, {799, 1, 48, 229, 22, 10, 480, 206, 225, 600, -999},
      {640, 2, 40, 300, 12, 5, 400, 172, 188, 500, 7},
  };
  for (const Case& c : cases) {
    gScreenWidth = c.width;
    gPixelScale = c.scale;
    gTileSize = c.tile;
    gDataVersion = c.dataVersion;
    Game_System s;
    const std::string where = std::to_string(c.width) + "/" + std::to_string(c.scale) + "/" + std::to_string(c.tile) +
                              "/" + std::to_string(c.dataVersion);
    ExpectRows({
        {("baseFontSize " + where).c_str(), s.baseFontSize, c.baseFont},
        {("rubyFontSize " + where).c_str(), s.rubyFontSize, c.rubyFont},
        {("textWaitCursorX " + where).c_str(), s.textWaitCursorX, c.cursorX},
        {("textWaitCursorY " + where).c_str(), s.textWaitCursorY, c.cursorY},
        {("stringInputX " + where).c_str(), s.stringInputX, c.inputX},
        {("stringInputY " + where).c_str(), s.stringInputY, c.inputY},
        {("choiceMarginX " + where).c_str(), s.choiceMarginX, c.margin},
        {("choiceMarginY " + where).c_str(), s.choiceMarginY, c.margin},
    });
  }
}

// Reset returns display, audio, filter, font and input settings to their defaults but leaves
// textSpeed, messagePrefix and the main interpreter as they were. The list members are rebuilt at
// five entries (empty font names, zero slot values) rather than cleared.
TEST_F(GameSystemTest, ResetRestoresItsFieldsAndLeavesTheOthers) {
  Game_System s;
  s.frameCounter = 77;
  s.bgmVolumePercent = s.bgsVolumePercent = s.seVolumePercent = 30;
  s.characterDrawOption = 3;
  s.drawRate = 0.5f;
  s.nextPictureNearest = s.smoothZoom = 1;
  s.fontThickness = 9;
  s.diagonalSpeedXPercent = s.diagonalSpeedYPercent = 50;
  s.filtersOn = 1;
  s.filterLayers[1].blur = 4;
  s.filterLayers[0].hsbLength = 9;
  s.messageLanguage = 1;
  s.textOption = "x";
  s.fontFaceRequests = {"a"};
  s.fontSlotValues = {1, -1};
  s.keyInputPermissions[200] = 0;
  s.padStandardMapping = 0;
  // Not reset:
  s.textSpeed = 7;
  s.messagePrefix = "p";
  s.mainInterpreter.line = 12;

  s.Reset();
  ExpectRows({
      {"frameCounter", s.frameCounter, 0},
      {"bgmVolumePercent", s.bgmVolumePercent, 100},
      {"seVolumePercent", s.seVolumePercent, 100},
      {"characterDrawOption", s.characterDrawOption, 0},
      {"drawRate is 1", s.drawRate == 1.0f, 1},
      {"nextPictureNearest", s.nextPictureNearest, 0},
      {"smoothZoom", s.smoothZoom, 0},
      {"fontThickness", s.fontThickness, 5},
      {"diagonalSpeedYPercent", s.diagonalSpeedYPercent, 100},
      {"filtersOn", s.filtersOn, 0},
      {"layer 2 blur", s.filterLayers[1].blur, 0},
      {"layer 1 hsbLength", s.filterLayers[0].hsbLength, 0},
      {"messageLanguage", s.messageLanguage, -1},
      {"fontFaceRequests count", static_cast<int64_t>(s.fontFaceRequests.size()), 5},
      {"fontSlotValues count", static_cast<int64_t>(s.fontSlotValues.size()), 5},
      {"fontSlotValues[1]", s.fontSlotValues[1], 0},
      {"keyInputPermissions[200]", s.keyInputPermissions[200], 1},
      {"padStandardMapping", s.padStandardMapping, 1},
      {"textSpeed kept", s.textSpeed, 7},
      {"main interpreter line kept", s.mainInterpreter.line, 12},
  });
  EXPECT_TRUE(s.textOption.empty());
  EXPECT_EQ(s.fontFaceRequests[0], "");
  EXPECT_EQ(s.messagePrefix, "p");
}

// Each construction reads gFrameSkipSetting and keeps it raw, with drawRate 1. The setting is
// clamped into 0..2 and written back to both the global and the live gGameSystem, whose drawRate
// becomes 1 / 2^level: 5 becomes 2 with rate 0.25, and -3 becomes 0 with rate 1.
TEST_F(GameSystemTest, FrameSkipSettingIsClampedIntoTheLiveState) {
  struct Case {
    int32_t setting;
    int32_t clamped;
    float liveRate;
  };
  const Case cases[] = {{0, 0, 1.0f}, {1, 1, 0.5f}, {2, 2, 0.25f}, {5, 2, 0.25f}, {-3, 0, 1.0f}};
  for (const Case& c : cases) {
    gFrameSkipSetting = c.setting;
    Game_System snapshot;
    EXPECT_EQ(snapshot.frameSkipLevel, c.setting) << "a snapshot keeps the setting as read";
    EXPECT_EQ(snapshot.drawRate, 1.0f) << c.setting;
    EXPECT_EQ(gFrameSkipSetting, c.clamped) << c.setting;
    EXPECT_EQ(gGameSystem.frameSkipLevel, c.clamped) << c.setting;
    EXPECT_EQ(gGameSystem.drawRate, c.liveRate) << c.setting;
  }
  // RebuildGameSystem gives the live state the level and rate that follow from the setting.
  gFrameSkipSetting = 1;
  RebuildGameSystem();
  EXPECT_EQ(gGameSystem.frameSkipLevel, 1);
  EXPECT_EQ(gGameSystem.drawRate, 0.5f);
}

// The low four bits pick the trigger, and 1 means auto-start, so 0x21 counts while 2 does not. The
// main interpreter lists the matches, here events 1 and 3, in that order.
TEST_F(GameSystemTest, TheMainInterpreterTakesTheAutoStartCommonEvents) {
  ResizeCommonEvents(5);
  gCommonEvents[1].condition = 0x21;  // trigger 1 with a comparison nibble
  gCommonEvents[3].condition = 1;
  gCommonEvents[4].condition = 2;  // parallel, not auto-start
  Game_System s;
  ASSERT_EQ(s.mainInterpreter.autoStartEvents.size(), 2u);
  EXPECT_EQ(s.mainInterpreter.autoStartEvents[0].id, 1);
  EXPECT_EQ(s.mainInterpreter.autoStartEvents[1].id, 3);
}

// --- UpdateTimers ---------------------------------------------------------

struct ToneFrame {
  // One frame's state after UpdateTimers: the first tone channel and the remaining count.
  int16_t current;
  int16_t remaining;
};

// Runs a grey tone (all three channels alike) and records each frame; channels 0 and 2 must stay
// equal throughout.
std::vector<ToneFrame> RunTone(int16_t start, int16_t target, int16_t remaining, int16_t duration, int frames) {
  Game_System s;
  s.toneStart = {start, start, start};
  s.toneTarget = {target, target, target};
  s.toneCurrent = s.toneStart;
  s.toneRemaining = remaining;
  s.toneDuration = duration;
  std::vector<ToneFrame> out;
  for (int i = 0; i < frames; ++i) {
    s.UpdateTimers();
    EXPECT_EQ(s.toneCurrent[0], s.toneCurrent[2]);
    out.push_back({s.toneCurrent[0], s.toneRemaining});
  }
  return out;
}

// The size check stops indexing past a short result; messages count frames from 1.
void ExpectTone(const std::vector<ToneFrame>& got, const std::vector<ToneFrame>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].current, want[i].current) << "frame " << i + 1;
    EXPECT_EQ(got[i].remaining, want[i].remaining) << "frame " << i + 1;
  }
}

// Each frame computes current from the count before it drops: target + (start - target) *
// remaining / duration. So frame 1 still shows the start, and the target arrives as remaining goes
// from 0 to -1 and then stays there. With duration 3, remaining 2 gives -100 + 100*2/3 = -100 + 66
// = -34.
TEST_F(GameSystemTest, ToneTransitionReachesItsTargetAndEnds) {
  // Ten frames from 0 to -100 at one game frame per 1/60 s.
  ExpectTone(RunTone(0, -100, 10, 10, 12), {{0, 9},
                                            {-10, 8},
                                            {-20, 7},
                                            {-30, 6},
                                            {-40, 5},
                                            {-50, 4},
                                            {-60, 3},
                                            {-70, 2},
                                            {-80, 1},
                                            {-90, 0},
                                            {-100, -1},
                                            {-100, -1}});
  // Integer steps truncate toward zero.
  ExpectTone(RunTone(0, -100, 3, 3, 4), {{0, 2}, {-34, 1}, {-67, 0}, {-100, -1}});
  // Upward: 255 + (0 - 255) * 2 / 3 = 255 - 170 = 85.
  ExpectTone(RunTone(0, 255, 3, 3, 4), {{0, 2}, {85, 1}, {170, 0}, {255, -1}});
}

// The count drops by gFrameSpeed but stops at 0 before going to -1: 10, 6, 2, then 0 rather than
// -2. Frame 2 gives 100 + (0 - 100) * 6 / 10 = 40.
TEST_F(GameSystemTest, ToneCountsDownByTheFrameSpeed) {
  gFrameSpeed = 4;
  ExpectTone(RunTone(0, 100, 10, 10, 5), {{0, 6}, {40, 2}, {80, 0}, {100, -1}, {100, -1}});
}

// A duration of zero or below sets the target on the first frame and ends the transition at once.
TEST_F(GameSystemTest, ToneWithoutLengthJumpsToItsTarget) {
  for (int16_t duration : {int16_t{0}, int16_t{-1}}) {
    ExpectTone(RunTone(10, -200, 5, duration, 2), {{-200, -1}, {-200, -1}});
  }
}

// Unlike the tone, the flash count stays at 0 at speed 1, but at speed 2 it steps from 1 to -1 and
// stays there. A zero or negative duration zeroes the count at once, and an idle flash at -1 is
// left alone.
TEST_F(GameSystemTest, FlashCountsDownAndAZeroLengthFlashEnds) {
  struct Case {
    int16_t remaining, duration;
    int32_t speed;
    std::vector<int16_t> frames;
  };
  const Case cases[] = {
      {5, 5, 1, {4, 3, 2, 1, 0, 0}}, {5, 5, 2, {3, 1, -1, -1}}, {3, 0, 1, {0, 0}}, {3, -2, 1, {0, 0}},
      {-1, -1, 1, {-1, -1}},
  };
  for (const Case& c : cases) {
    gFrameSpeed = c.speed;
    Game_System s;
    s.flashRemaining = c.remaining;
    s.flashDuration = c.duration;
    for (size_t i = 0; i < c.frames.size(); ++i) {
      s.UpdateTimers();
      EXPECT_EQ(s.flashRemaining, c.frames[i]) << c.remaining << "/" << c.duration << " frame " << i + 1;
    }
  }
}

// With filtersOn at 0 the filter countdowns stay put, yet the per-frame screenshot flags are still
// cleared. Once filters are on, each countdown falls to 0 and stops there without going negative.
TEST_F(GameSystemTest, FilterCountdownsRunOnlyWhileFiltersAreOn) {
  Game_System s;
  s.filterLayers[0].hsbCountdown = 2;
  s.filterLayers[1].blurCountdown = 1;
  s.screenshotTaken = s.mapScreenshotTaken = 1;
  s.UpdateTimers();
  EXPECT_EQ(s.filterLayers[0].hsbCountdown, 2);
  EXPECT_EQ(s.screenshotTaken, 0);
  EXPECT_EQ(s.mapScreenshotTaken, 0);
  s.filtersOn = 1;
  s.UpdateTimers();
  s.UpdateTimers();
  s.UpdateTimers();
  EXPECT_EQ(s.filterLayers[0].hsbCountdown, 0);
  EXPECT_EQ(s.filterLayers[1].blurCountdown, 0);
  EXPECT_EQ(s.filterLayers[0].blurCountdown, 0);
}

// --- Copies ---------------------------------------------------------------

TEST_F(GameSystemTest, ASnapshotCarriesTheSettingsButNoImagesNorMainInterpreter) {
  Game_System live;
  live.textSpeed = 55;
  live.partyGraphicNames = {"hero.png"};
  live.toneCurrent = {1, 2, 3};
  live.filterLayers[1].hue = 90;
  live.mapScreenshotImage.reset(PlatformMakeSoftImage(4, 4));
  live.screenshotImage.reset(PlatformMakeSoftImage(4, 4));
  live.mapScreenshotGraph.reset(PlatformMakeImage(4, 4));
  live.filterScreen.reset(PlatformMakeDrawTarget(4, 4));
  const int32_t graph = live.mapScreenshotGraph.get(), filterScreen = live.filterScreen.get();
  live.mainInterpreter.line = 9;
  live.mainInterpreter.commonEvent = 4;
  ASSERT_GE(live.mapScreenshotImage.get(), 1);
  const int32_t softImages = PlatformGetHandleCountOfKind(kPlatformSoftImageKind);
  const int32_t images = PlatformGetImageHandleCount();
  {
    Game_System snapshot(live);
    EXPECT_EQ(snapshot.textSpeed, 55);
    EXPECT_EQ(snapshot.partyGraphicNames, live.partyGraphicNames);
    EXPECT_EQ(snapshot.toneCurrent, live.toneCurrent);
    EXPECT_EQ(snapshot.filterLayers[1].hue, 90);
    EXPECT_EQ(snapshot.mapScreenshotImage.get(), -1);
    EXPECT_EQ(snapshot.screenshotImage.get(), -1);
    EXPECT_EQ(snapshot.mapScreenshotGraph.get(), -1);
    EXPECT_EQ(snapshot.filterScreen.get(), -1);
    EXPECT_EQ(snapshot.mainInterpreter.line, 0);
    EXPECT_EQ(snapshot.mainInterpreter.commonEvent, -1);
    EXPECT_EQ(snapshot.mainInterpreter.isMainInterpreter, 1);
  }
  EXPECT_EQ(PlatformGetHandleCountOfKind(kPlatformSoftImageKind), softImages) << "the snapshot released nothing";
  EXPECT_EQ(PlatformGetImageHandleCount(), images) << "the snapshot released nothing";

  // Assigning a snapshot over the live state keeps the live images and interpreter.
  Game_System loaded;
  loaded.textSpeed = 11;
  live = loaded;
  EXPECT_EQ(live.textSpeed, 11);
  EXPECT_EQ(live.mapScreenshotGraph.get(), graph);
  EXPECT_EQ(live.filterScreen.get(), filterScreen);
  EXPECT_GE(live.mapScreenshotImage.get(), 1);
  EXPECT_EQ(live.mainInterpreter.line, 9);
  EXPECT_EQ(PlatformGetImageHandleCount(), images);
}

// The screenshots, their graphs and the filter screen: a system state that
// goes (a finished game, a load) takes every image it made with it.
TEST_F(GameSystemTest, DestroyingASystemStateReleasesItsOwnKeptImages) {
  // Kinds 1 and 2 each add one soft image and one image, and the filter screen adds a third image.
  // All of them are gone once the object is destroyed.
  const int32_t softBefore = PlatformGetHandleCountOfKind(kPlatformSoftImageKind);
  const int32_t imagesBefore = PlatformGetImageHandleCount();
  {
    Game_System s;
    EXPECT_EQ(s.TakeScreenshot(1), 1);
    EXPECT_EQ(s.TakeScreenshot(2), 1);
    s.CreateFilterScreen();
    EXPECT_EQ(PlatformGetHandleCountOfKind(kPlatformSoftImageKind), softBefore + 2);
    EXPECT_EQ(PlatformGetImageHandleCount(), imagesBefore + 3);
  }
  EXPECT_EQ(PlatformGetHandleCountOfKind(kPlatformSoftImageKind), softBefore);
  EXPECT_EQ(PlatformGetImageHandleCount(), imagesBefore);
}

// Destroying either a copy-constructed or an assigned copy must not close the live state's open
// string input, nor clear its keyboard result or the main interpreter's input handle.
TEST_F(GameSystemTest, DestroyingASnapshotLeavesTheLiveStringInputOpen) {
  gGameRunState.stringInputOpen = 1;
  gGameSystem.keyboardInputResult = 1;
  gGameSystem.mainInterpreter.stringInputHandle = 5;
  { Game_System snapshot(gGameSystem); }
  {
    Game_System snapshot;
    snapshot = gGameSystem;
  }
  EXPECT_EQ(gGameRunState.stringInputOpen, 1);
  EXPECT_EQ(gGameSystem.keyboardInputResult, 1);
  EXPECT_EQ(gGameSystem.mainInterpreter.stringInputHandle, 5);
  gGameSystem.mainInterpreter.stringInputHandle = 0;
}

}  // namespace
