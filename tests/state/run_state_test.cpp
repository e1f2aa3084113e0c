/*
 * Checks the run state that a game session shares through gGameRunState: its starting field
 * values, the two screen images behind transitions, the path a transition takes from SetTransition
 * through PrepareTransition and StartTransition to the per-frame CountDownTransition and
 * DrawTransition calls, the cursor clip and how interpreter pointers are cleared. The tests change
 * globals such as the screen size, data version and window mode, so the fixture resets the run
 * state on both sides of each test. The later tests depend on the earlier ones leaving the drawing
 * state and cursor clip as they found them.
 */
#include "state/run_state.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "platform/window/devices.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "support/field_rows.h"
#include "support/shell_values_guard.h"

namespace {

class RunStateTest : public ::testing::Test {
 protected:
  // The reset runs before and after each test, so no test sees another's transition, images or
  // interpreter pointers.
  void SetUp() override { ResetRunState(); }
  void TearDown() override {
    ResetRunState();
    // A transition draws with alpha blending and leaves it set, as a frame
    // does (the next draw sets its own): put the drawing state back for
    // the tests that follow.
    PlatformResetBlendAndBrightness();
  }
  // As a member, the guard is built before SetUp runs and destroyed after TearDown, so it spans
  // the whole test.
  ShellValuesGuard shell_;
};

TEST_F(RunStateTest, ConstructionValues) {
  // A freshly constructed object, not the global, so only the constructor's values are checked.
  // Image handles are read through get(), where -1 means no image.
  const Game_RunState r;
  const std::vector<FieldRow> rows = {
      {"mainState", r.mainState, 0},
      {"messageWaitKind", r.messageWaitKind, -1},
      {"messageFollowMode", r.messageFollowMode, 99},
      {"choiceCount", r.choiceCount, 0},
      {"choiceIndent", r.choiceIndent, -1},
      {"reservedCommonEvent", r.reservedCommonEvent, -1},
      {"windowOpen", r.windowOpen, 0},
      {"transferPending", r.transferPending, 0},
      {"transferTarget[2]", r.transferTarget[2], 0},
      {"messageWaiter", r.messageWaiter == nullptr, 1},
      {"choiceWaiter", r.choiceWaiter == nullptr, 1},
      {"transitionPrepared", r.transitionPrepared, 0},
      {"transitionPlainFade", r.transitionPlainFade, 1},
      {"transitionCountdown", r.transitionCountdown, 20},
      {"transitionFrames", r.transitionFrames, 20},
      {"transitionRuleImage", r.transitionRuleImage.get(), -1},
      {"reloadPending", r.reloadPending, 0},
      {"quitForError", r.quitForError, 0},
      {"choiceWindowValue", r.choiceWindowValue, -1},
      {"frameStartTimes[3]", r.frameStartTimes[3], 0},
      {"osVersion.platformId", r.osVersion.platformId, 2},
      {"soundValue", r.soundValue, -1},
      {"frameCommandCount", r.frameCommandCount, 0},
      {"textDrawCompat (data version 250)", r.textDrawCompat, 0},
      {"cursorClip", r.cursorClip, 1},
      {"cursorClipEnabled", r.cursorClipEnabled, 0},
      {"mapDrawFlag", r.mapDrawFlag, 1},
      {"currentInterpreter", r.currentInterpreter == nullptr, 1},
      {"tileDrawCursor[0]", r.tileDrawCursor[0], -99999},
      {"tileDrawCursor[5]", r.tileDrawCursor[5], -99999},
      {"activeFade", r.activeFade, -1},
      {"activeRuleImage", r.activeRuleImage.get(), -1},
      {"transitionRemaining", r.transitionRemaining, -1},
      {"transitionTotal", r.transitionTotal, -1},
  };
  ExpectRows(rows);
  EXPECT_TRUE(r.messageText.empty());
  EXPECT_TRUE(r.choiceTexts[9].empty());
}

TEST_F(RunStateTest, OldGameDataTurnsOnTheTextDrawingCompatibility) {
  // The data version is read when the object is built: 202 and below turn the compatibility on,
  // and 203 already leaves it off.
  gDataVersion = 202;
  EXPECT_EQ(Game_RunState().textDrawCompat, 1);
  gDataVersion = 203;
  EXPECT_EQ(Game_RunState().textDrawCompat, 0);
}

TEST_F(RunStateTest, TransitionGraphsAreScreenSizedAndDropAReservedEvent) {
  // With pixel scale 2, a 321 by 241 screen gives 320 by 240 images.
  gScreenWidth = 321;
  gScreenHeight = 241;
  gPixelScale = 2;
  gGameRunState.reservedCommonEvent = 12;
  gGameRunState.CreateTransitionGraphs();
  EXPECT_EQ(gGameRunState.reservedCommonEvent, -1);
  int32_t width = 0, height = 0;
  ASSERT_EQ(PlatformGetImageSize(gGameRunState.transitionGraph.get(), &width, &height), 0);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  ASSERT_EQ(PlatformGetImageSize(gGameRunState.frozenScreen.get(), &width, &height), 0);
  const int32_t oldGraph = gGameRunState.transitionGraph.get();
  // Calling again replaces both images, and the old handle no longer answers a size query.
  gGameRunState.CreateTransitionGraphs();
  EXPECT_EQ(PlatformGetImageSize(oldGraph, &width, &height), -1) << "the old image was deleted";
  // A fresh run state (every start of a game) takes the images with it.
  const int32_t images = PlatformGetImageHandleCount();
  ResetRunState();
  // Two handles go away on reset: the transition graph and the frozen screen.
  EXPECT_EQ(PlatformGetImageHandleCount(), images - 2);
}

TEST_F(RunStateTest, SetTransitionChoosesTheNextTransition) {
  Game_RunState& r = gGameRunState;
  // -1 picks a plain fade with no rule file and no rule image.
  r.SetTransition(-1, 30, 1);
  EXPECT_EQ(r.transitionPlainFade, 1);
  EXPECT_EQ(r.transitionFrames, 30);
  EXPECT_EQ(r.transitionWait, 1);
  EXPECT_TRUE(r.transitionRuleFile.empty());
  EXPECT_EQ(r.transitionRuleImage.get(), -1);

  // A rule names a System Database entry; with none the path is the data
  // folder alone and the image does not load, but the settings are taken.
  r.SetTransition(3, 40, 0);
  EXPECT_EQ(r.transitionPlainFade, 0);
  EXPECT_EQ(r.transitionFrames, 40);
  EXPECT_EQ(r.transitionWait, 0);
  EXPECT_FALSE(r.transitionRuleFile.empty());

  // -2 reloads the rule image and keeps the length and the wait setting.
  const std::string ruleFile = r.transitionRuleFile;
  // The 99 and the 1 passed here are ignored: frames stays 40 and the wait stays 0.
  r.SetTransition(-2, 99, 1);
  EXPECT_EQ(r.transitionFrames, 40);
  EXPECT_EQ(r.transitionWait, 0);
  EXPECT_EQ(r.transitionPlainFade, 0);
  EXPECT_EQ(r.transitionRuleFile, ruleFile);
}

TEST_F(RunStateTest, TransitionRunsItsStatesFrameByFrame) {
  Game_RunState& r = gGameRunState;
  r.SetTransition(-1, 3, 1);
  // Preparing captures the screen; starting consumes that capture and loads the counters from the
  // frame count.
  r.PrepareTransition();
  EXPECT_EQ(r.transitionPrepared, 1);
  ASSERT_TRUE(r.StartTransition());
  EXPECT_EQ(r.transitionPrepared, 0);
  EXPECT_EQ(r.transitionRunning, 1);
  EXPECT_EQ(r.activeFade, 1);
  EXPECT_EQ(r.transitionTotal, 3);
  EXPECT_EQ(r.transitionRemaining, 3);
  EXPECT_FALSE(r.StartTransition()) << "a second start waits while one runs";
  r.PrepareTransition();
  EXPECT_EQ(r.transitionPrepared, 0) << "no capture while a transition runs";

  std::vector<int32_t> remaining;
  // The size check stops the loop if the transition never ends.
  while (r.transitionRunning && remaining.size() < 10) {
    r.CountDownTransition();
    r.DrawTransition();
    remaining.push_back(r.transitionRemaining);
  }
  // A 3-frame fade records 1, 0 and then -1 after its three frames. At -1 it stops running and
  // drops the fade and the rule image.
  EXPECT_EQ(remaining, (std::vector<int32_t>{1, 0, -1}));
  EXPECT_EQ(r.activeFade, -1);
  EXPECT_EQ(r.activeRuleImage.get(), -1);
}

TEST_F(RunStateTest, ATwoPhaseTransferTransitionRunsTwice) {
  Game_RunState& r = gGameRunState;
  r.SetTransition(-1, 2, 0);
  ASSERT_TRUE(r.StartTransition());
  // Set after the start, this makes the 2-frame transition run a second time, so it takes 4 frames
  // in all. The flag is cleared when it finishes.
  r.transferTransition = 1;
  int frames = 0;
  while (r.transitionRunning && frames < 20) {
    r.CountDownTransition();
    r.DrawTransition();
    ++frames;
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(r.transferTransition, 0);
}

TEST_F(RunStateTest, NoTransitionIsPreparedWhileAWindowIsOpen) {
  Game_RunState& r = gGameRunState;
  r.windowOpen = 1;
  r.PrepareTransition();
  EXPECT_EQ(r.transitionPrepared, 0);
  // An open window blocks only the capture. The transition still starts.
  EXPECT_TRUE(r.StartTransition());
  EXPECT_EQ(r.transitionRunning, 1);
}

TEST_F(RunStateTest, CursorClipModes) {
  struct Case {
    int32_t windowMode, enabled, clipBefore, mode;
    int32_t clipAfter;
    bool wanted;
  };
  // Mode -1 keeps the clip, 0 and other negatives clear it, and a positive mode sets it. The clip
  // is wanted only when window mode, enabled and the resulting clip are all 1.
  const Case cases[] = {
      {1, 1, 1, -1, 1, true},  {1, 1, 1, 0, 0, false},  {1, 1, 0, 5, 1, true},
      {1, 0, 1, -1, 1, false}, {0, 1, 1, -1, 1, false}, {1, 1, 1, -7, 0, false},
  };
  for (const Case& c : cases) {
    gWindowModeFlag = c.windowMode;
    Game_RunState r;
    r.cursorClipEnabled = c.enabled;
    r.cursorClip = c.clipBefore;
    r.ClipCursorToWindow(c.mode);
    EXPECT_EQ(r.cursorClip, c.clipAfter) << c.mode;
    EXPECT_EQ(r.CursorClipWanted(), c.wanted) << c.windowMode << c.enabled << c.mode;
    // The window keeps the cursor inside the drawing area, scaled.
    EXPECT_EQ(Devices().cursorClipped, c.wanted);
    EXPECT_EQ(Devices().cursorClipWidth, c.wanted ? static_cast<int32_t>(gScreenWidth * PlatformGetWindowScale()) : 0);
  }
  // Puts the device's cursor clip back to zero for the tests that follow.
  PlatformClipCursor(0, 0, 0);
}

TEST_F(RunStateTest, ADestroyedInterpreterIsForgotten) {
  Game_Interpreter* other = new Game_Interpreter;
  {
    // Destroying the parent also destroys its child, so both pointers into this scope are cleared
    // when it ends.
    Game_Interpreter parent;
    Game_Interpreter* child = parent.PushChild(true);
    gGameRunState.currentInterpreter = child;
    gGameRunState.messageWaiter = &parent;
    gGameRunState.choiceWaiter = other;
  }
  EXPECT_EQ(gGameRunState.currentInterpreter, nullptr);
  EXPECT_EQ(gGameRunState.messageWaiter, nullptr);
  EXPECT_EQ(gGameRunState.choiceWaiter, other);
  delete other;
  // The choice waiter is cleared only when the interpreter it names is deleted.
  EXPECT_EQ(gGameRunState.choiceWaiter, nullptr);
}

}  // namespace
