// The screen, map and reservation commands of the dispatcher: transitions,
// freezing the map scene, reservations, chip flags, tilesets and the shake.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "interpreter/commands/command_families.h"
#include "interpreter/interpreter_run.h"
#include "platform/render/graphics.h"
#include "platform/render/surface.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/passability_reference.h"
#include "support/world_game.h"
#include "world/game_map.h"

namespace {

// Command code used as a probe: a run of it adds one error report. An empty TakeReports shows the
// interpreter stopped before reaching it, and a count of one shows it went on.
constexpr int32_t kProbe = 141;
// Variable ID. As an operand it is read through the variable, so the transition case gets 44
// frames from SetVariable(kVar0, 44) and the chip cases get the variable's value.
constexpr int32_t kVar0 = 2000000;

// Lets each test change the global map freely. SetUp keeps a copy and starts from mapId -1 with no
// events; TearDown replaces the interpreter and then puts the copy back.
class MapCommandsTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gFrameSpeed = 1;
    savedMap_ = gMap;
    gMap.mapId = -1;
    gMap.events.clear();
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gMap = savedMap_;
    VariablesTest::TearDown();
  }

  // Runs one command in the test's interpreter and gives its result.
  CommandResult Run(int32_t code, std::vector<int32_t> args) {
    // The command is kept in a member because the interpreter is given only a pointer to it, which
    // must stay valid while the command runs.
    command_ = MakeCommand(code, std::move(args));
    in_.currentCommand = &command_;
    return RunSystemCommand(in_, code, CommandResult::Continue);
  }
  void RunFrame() {
    // Zeroing the per-frame command count first keeps the counts of earlier frames in the test out
    // of this one.
    gGameRunState.frameCommandCount = 0;
    RunInterpreterFrame(in_);
  }

  EventCommand command_;
  // Command list for tests that run whole frames. BeginCommands points the interpreter into it, so
  // it has to outlive those frames.
  std::vector<EventCommand> list_;
  Game_Interpreter in_;
  Game_Map savedMap_;
};

// Transitions and the frozen scene ------------------------------------

TEST_F(MapCommandsTest, TransitionSettingsTakeTheFramesFromTheWordOrFromTheOperand) {
  struct Case {
    std::vector<int32_t> args;
    int32_t frames;
    uint8_t flag;
  };
  // Needed by the third case, whose operand names kVar0.
  SetVariable(kVar0, 44);
  const Case cases[] = {
      {{-1, 0x1001E}, 30, 1},
      {{-1, 0x2FFFF}, 0xFFFF, 0},     // the low 16 bits, unsigned
      {{-1, 0x10007, kVar0}, 44, 1},  // a fourth integer: the operand
      {{-1, 0x00007, 12}, 12, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // The low 16 bits of the second integer give the frames and bit 16 the flag. 0x1001E gives 30
    // frames with flag 1, and 0x2FFFF gives 65535 with flag 0, since above the low word only bit
    // 17 is set. With a third integer the frames come from it instead (44 through kVar0, or 12
    // literally), while the flag still comes from bit 16.
    EXPECT_EQ(Run(160, c.args), CommandResult::Done);
    EXPECT_EQ(gGameSystem.transitionRule, -1);
    EXPECT_EQ(gGameSystem.transitionValue, c.frames);
    EXPECT_EQ(gGameSystem.transitionFlag, c.flag);
    EXPECT_EQ(gGameRunState.transitionFrames, c.frames);
    EXPECT_EQ(gGameRunState.transitionWait, c.flag);
  }
}

// Gives the capture tests an 8 by 6 screen drawn to the back buffer, with transition and
// frozen-screen targets of the same size so any pixel can be checked.
class ScreenCaptureTest : public MapCommandsTest {
 protected:
  void SetUp() override {
    MapCommandsTest::SetUp();
    gScreenWidth = 8;
    gScreenHeight = 6;
    PlatformSetScreenMode(8, 6);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    gGameRunState.transitionGraph.reset(PlatformMakeDrawTarget(8, 6, 0));
    gGameRunState.frozenScreen.reset(PlatformMakeDrawTarget(8, 6, 0));
  }
  void TearDown() override {
    // Both targets are released before the base TearDown, so neither outlives the test.
    gGameRunState.transitionGraph.reset();
    gGameRunState.frozenScreen.reset();
    MapCommandsTest::TearDown();
  }
  // Paints the whole back buffer one colour, so any pixel read from a capture shows whether that
  // colour was taken.
  static void FillScreen(int32_t r, int32_t g, int32_t b) {
    PlatformDrawBox(0, 0, 8, 6, PlatformGetColorCode(r, g, b), 1);
  }
};

TEST_F(ScreenCaptureTest, PreparationWaitsForWindowsAndTransitionsAndCapturesEachTime) {
  list_ = CommandBuilder().Add(161).Add(kProbe).Build();
  in_.BeginCommands(&list_);
  FillScreen(200, 10, 10);
  // While a window is open the command waits, so the probe after it must not run.
  gGameRunState.windowOpen = 1;
  RunFrame();
  gGameRunState.windowOpen = 0;
  // A running transition holds the command back as well.
  gGameRunState.transitionRunning = 1;
  RunFrame();
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(gGameRunState.transitionPrepared, 0);

  gGameRunState.transitionRunning = 0;
  // With neither in the way, the command captures the screen, marks the transition prepared and
  // lets the probe run.
  RunFrame();
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(gGameRunState.transitionPrepared, 1);
  // The far corner (7, 5) shows the whole screen was copied, not just its start.
  EXPECT_EQ(PlatformGetImagePixel(gGameRunState.transitionGraph.get(), 7, 5), PackPixel(200, 10, 10, 255));

  // Run again on a blue screen, the command captures anew instead of keeping the red image.
  FillScreen(10, 10, 200);
  EXPECT_EQ(Run(161, {}), CommandResult::Done);
  EXPECT_EQ(PlatformGetImagePixel(gGameRunState.transitionGraph.get(), 0, 0), PackPixel(10, 10, 200, 255));
}

TEST_F(ScreenCaptureTest, FreezingKeepsTheScreenAndResumingDrawsTheSceneAgain) {
  FillScreen(30, 160, 90);
  // Freezing copies the current screen into frozenScreen and marks the map scene not live;
  // resuming sets it live again.
  EXPECT_EQ(Run(177, {}), CommandResult::Done);
  EXPECT_EQ(gGameSystem.mapSceneLive, 0);
  EXPECT_EQ(PlatformGetImagePixel(gGameRunState.frozenScreen.get(), 3, 3), PackPixel(30, 160, 90, 255));
  EXPECT_EQ(Run(178, {}), CommandResult::Done);
  EXPECT_EQ(gGameSystem.mapSceneLive, 1);
}

TEST_F(MapCommandsTest, ReturnToTitleSetsTheResetReasonAndEndsTheEvent) {
  list_ = CommandBuilder().Add(174).Add(kProbe).Build();
  in_.BeginCommands(&list_);
  // Ending the event clears mainState, leaves the interpreter idle and never reaches the probe;
  // gResetReason ends at 2.
  RunFrame();
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_TRUE(in_.IsIdle());
  EXPECT_TRUE(TakeReports().empty());
  EXPECT_EQ(gResetReason, 2);
}

// Reservations --------------------------------------------------------

TEST_F(MapCommandsTest, CommonEventReservationsAreRelativeOrTakenAsTheyAre) {
  struct Case {
    int32_t caller;
    int32_t operand;
    int32_t reserved;
  };
  // Four common events, 0..3.
  for (const Case& c :
       {Case{2, 600100, 2}, Case{2, 600099, 1}, Case{2, 600300, 3}, Case{2, 600000, 0}, Case{2, 500012, 12}}) {
    SCOPED_TRACE(c.operand);
    // Reset each case so that a command reserving nothing would show as -1.
    gGameRunState.reservedCommonEvent = -1;
    in_.commonEvent = c.caller;
    // Operands from 600000 count from the caller 2, with 600100 meaning the caller itself. 600099
    // gives 2 - 1 = 1. 600300 would be 202 and is clamped to the last event, 3. 600000 would be
    // -98 and is clamped to 0. 500012 gives 12, unclamped, past the four events.
    EXPECT_EQ(Run(211, {c.operand}), CommandResult::Done);
    EXPECT_EQ(gGameRunState.reservedCommonEvent, c.reserved);
  }
}

TEST_F(MapCommandsTest, MapEventReservationsNeedAPageCommandsAndAnEventNotErased) {
  // One event, number 3 at (1, 1), with two pages, so page 2 lies past the list.
  gMap.mapData = MakeTestMap(5, 5, {MakeTestEvent(3, "a", 1, 1, {MakeTestPage(0), MakeTestPage(0)})});
  gMap.events.emplace_back(gMap.mapId, gMap.mapData.events[0]);
  struct Case {
    const char* name;
    int32_t event;
    int32_t page;
    bool erased;
    bool noCommands;
    uint8_t requested;
  };
  const Case cases[] = {
      {"startable", 3, 1, false, false, 1},          {"negative page passes", 3, -5, false, false, 1},
      {"page past the list", 3, 2, false, false, 0}, {"erased", 3, 0, true, false, 0},
      {"no commands", 3, 0, false, true, 0},         {"-1 is no event here", -1, 0, false, false, 0},
      {"unknown event", 8, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game_Event& event = gMap.events[0];
    // Each case starts with no request and sets its own erased state and commands.
    event.startRequest = 0;
    event.erased = c.erased ? 1 : 0;
    event.commands = c.noCommands ? std::vector<EventCommand>() : CommandBuilder().Add(kProbe).Build();
    // The calling interpreter belongs to event 3, yet an event number of -1 still requests
    // nothing.
    in_.mapEvent = 3;
    EXPECT_EQ(Run(211, {c.event, c.page}), CommandResult::Done);
    EXPECT_EQ(event.startRequest, c.requested);
  }
}

// Chip flags and tilesets ---------------------------------------------

TEST_F(MapCommandsTest, ChipSettingConvertsTheChipNumberAndAlwaysRedraws) {
  struct Case {
    const char* name;
    int32_t operand;
    int32_t variable;  // the value of kVar0
    int32_t drawMode;
    int32_t index;  // the flag written, -1 none
  };
  const Case cases[] = {
      {"literal base chip", 3, 0, 0, 3},      {"literal past the autotiles", 8, 0, 0, 32},
      {"variable below 16", kVar0, 9, 0, 9},  {"variable from 16 counts the autotile block", kVar0, 20, 0, 36},
      {"alternative tile mode", 8, 0, 1, 33}, {"past the table", kVar0, 5000, 0, -1},
      {"negative", kVar0, -4, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A 64-entry table of zeros, so the one written index shows up when every entry is checked.
    gMap.SetChipFlags(std::vector<int32_t>(64, 0));
    gGameSystem.tileDrawMode = c.drawMode;
    SetVariable(kVar0, c.variable);
    gGameRunState.mapRedraw = 0;
    // Writes 0x123 at the converted index. In draw mode 0 a literal 8 goes to 32, a variable value
    // of 9 to 9, and 20 to 36. Draw mode 1 moves the literal 8 to 33. Values 5000 and -4 write
    // nothing.
    EXPECT_EQ(Run(240, {c.operand, 0x123}), CommandResult::Done);
    // The redraw is requested even when nothing was written.
    EXPECT_EQ(gGameRunState.mapRedraw, 1);
    for (int32_t i = 0; i < 64; ++i) EXPECT_EQ(gMap.ChipFlags()[static_cast<size_t>(i)], i == c.index ? 0x123 : 0) << i;
  }
  gGameSystem.tileDrawMode = 0;
  // An operand of -1000000 copies the loaded table back over the current flags.
  gMap.chipFlagsLoaded.assign(64, 7);
  Run(240, {-1000000, 0});
  EXPECT_EQ(gMap.ChipFlags(), gMap.chipFlagsLoaded);
}

TEST_F(MapCommandsTest, ChipFlagCommandsKeepPassabilityCurrent) {
  // 12 by 9 cells whose base tiles cycle through 0..7, so every one of those tiles is on the map
  // when passability is compared.
  gMap.mapData = MakeTestMap(12, 9, {});
  gMap.mapId = 1;
  for (int32_t x = 0; x < 12; ++x) {
    for (int32_t y = 0; y < 9; ++y)
      gMap.mapData.tileLayers[0].Set(static_cast<size_t>(x), static_cast<size_t>(y), (x * 3 + y) % 8);
  }
  gMap.tileSets = {MakeTestTileSet(40, "MapChip/a.png"), MakeTestTileSet(50, "MapChip/b.png")};
  // Tileset 1 differs at chips 33 and 35, so switching to it has to change passability.
  gMap.tileSets[1].chipFlags[33] = kChipWall;
  gMap.tileSets[1].chipFlags[35] = kChipQuarterMode | kChipBlockUp;
  std::vector<int32_t> flags(64, 0);
  flags[34] = kChipBlockRight;
  gMap.SetChipFlags(flags);
  gMap.chipFlagsLoaded = flags;
  // An empty string means the map's passability agrees with the reference; the start must already
  // agree.
  ASSERT_EQ(PassabilityMismatch(gMap), "");
  Run(240, {12, kChipWall});  // base tile 4: chip 36
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "one flag";
  Run(240, {-1000000, 0});
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "restored";
  Run(241, {1});
  EXPECT_EQ(PassabilityMismatch(gMap), "") << "tileset";
}

TEST_F(MapCommandsTest, TilesetChangeTakesEveryTableOfTheNewTilesetOrNothing) {
  gMap.tileSets = {MakeTestTileSet(40, "MapChip/a.png"), MakeTestTileSet(50, "MapChip/b.png")};
  // Entry 45 lies past the 40 entries of the current table, so finding it later shows tileset 1's
  // table was taken whole.
  gMap.tileSets[1].chipFlags[45] = 9;
  gMap.tileSets[1].chipTags[45] = 4;
  gMap.SetChipFlags(std::vector<int32_t>(40, 1));
  // Tileset 2 does not exist and -1 is negative; both leave the flags exactly as they were.
  for (int32_t n : {2, -1}) {
    EXPECT_EQ(Run(241, {n}), CommandResult::Done);
    EXPECT_EQ(gMap.ChipFlags(), std::vector<int32_t>(40, 1)) << n;
  }
  // Cleared so the change below has to raise both flags itself.
  gGameRunState.mapRedraw = gGameRunState.characterGraphicsDirty = 0;
  EXPECT_EQ(Run(241, {1}), CommandResult::Done);
  EXPECT_EQ(gMap.tileSet.imageNames[0], "MapChip/b.png");
  EXPECT_EQ(gMap.baseTileImage, "MapChip/b.png");
  EXPECT_EQ(gMap.autotileImages[30], "MapChip/auto31.png");
  // Size 50 comes from tileset 1's table, not from the 40 entries before.
  ASSERT_EQ(gMap.ChipFlags().size(), 50u);
  EXPECT_EQ(gMap.ChipFlags()[45], 9);
  // The loaded copy is replaced too, so a later restore with -1000000 returns tileset 1's flags.
  EXPECT_EQ(gMap.chipFlagsLoaded, gMap.ChipFlags());
  EXPECT_EQ(gMap.chipTags[45], 4);
  EXPECT_EQ(gGameRunState.mapRedraw, 1);
  EXPECT_EQ(gGameRunState.characterGraphicsDirty, 1);
}

// Shake ---------------------------------------------------------------

TEST_F(MapCommandsTest, ShakeSetsOneAxisOrStopsBoth) {
  // INT32_MAX, which reaches the duration through kVar0 in the second run.
  SetVariable(kVar0, std::numeric_limits<int32_t>::max());
  // A duration of 30 is stored as 31 on the Y axis, and the X axis stays at 0.
  EXPECT_EQ(Run(280, {0x0123, 30}), CommandResult::Done);
  EXPECT_EQ(gMap.shakeAmplitudeY, 8);
  EXPECT_EQ(gMap.shakeSpeedY, 4);
  EXPECT_EQ(gMap.shakeDirectionY, 1);
  EXPECT_EQ(gMap.shakeDurationY, 31);
  EXPECT_EQ(gMap.shakeDurationX, 0);

  // The largest duration stays endless rather than wrapping to a stop.
  EXPECT_EQ(Run(280, {0x00F0, kVar0}), CommandResult::Done);
  EXPECT_EQ(gMap.shakeAmplitudeX, 1);
  EXPECT_EQ(gMap.shakeSpeedX, 32768);
  EXPECT_EQ(gMap.shakeDurationX, std::numeric_limits<int32_t>::max());

  // With 0x0200 the duration operand 5 is not used, and both durations go to 0.
  EXPECT_EQ(Run(280, {0x0200, 5}), CommandResult::Done);
  EXPECT_EQ(gMap.shakeDurationX, 0);
  EXPECT_EQ(gMap.shakeDurationY, 0);
  EXPECT_EQ(gMap.shakeAmplitudeY, 8);  // only the durations stop
}

}  // namespace
