// The frame loop on the headless back end's virtual clock: which frames are
// drawn, when frames start, and how the loop ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <set>
#include <string>

#include "app/frame_fixture.h"

namespace {

class FrameLoopTest : public ::testing::Test {
 protected:
  // Runs the loop for `frames` frames (the frame limit ends it).
  void Run(int32_t frames) {
    gFrameLimit = frames;
    scene_.RunFrames();
  }
  FrameFixture game_;
  Game_Scene scene_;
};

TEST_F(FrameLoopTest, DrawRateDecidesWhichFramesAreDrawn) {
  struct Case {
    float drawRate;
    const char* pattern;
  };
  for (const Case& c : {Case{1.0f, "DDDDDDDD"}, Case{0.5f, "-D-D-D-D"}, Case{0.25f, "---D---D"}}) {
    RecordedSteps().clear();
    gFramesRun = 0;
    gGameRunState.mainState = 1;
    gGameSystem.drawRate = c.drawRate;
    Run(8);
    EXPECT_EQ(FrameFixture::DrawPattern(), c.pattern) << "draw rate " << c.drawRate;
  }
}

TEST_F(FrameLoopTest, AConstantlyLateGameDrawsEverySecondFrameAndFlipsOnlyDrawnFrames) {
  // Every frame's work takes 40 ms of the 17 ms period.
  game_.runner.update = [](Game_Interpreter&) { PlatformHeadlessAdvanceUs(40000); };
  const int32_t shownBefore = PlatformHeadlessPresentCount();
  Run(9);
  const std::string pattern = FrameFixture::DrawPattern();
  EXPECT_EQ(pattern, "D-D-D-D-D");
  EXPECT_EQ(pattern.find("--"), std::string::npos);
  // A frame is shown at the start of the frame after it was drawn: the
  // first four drawings, never a skipped frame.
  EXPECT_EQ(PlatformHeadlessPresentCount() - shownBefore, 4);
}

TEST_F(FrameLoopTest, FramesSettleOnTheMicrosecondClockOnceTheRateIsMeasured) {
  Run(150);
  const auto starts = FrameFixture::FrameStarts();
  ASSERT_EQ(starts.size(), 150u);
  EXPECT_GE(gGameSystem.programFps, 54);
  // The millisecond method keeps 17 + 17 + 16 ms at first; after a second
  // the measured rate selects the precise method: 16,650 us after the start
  // (plus the clock readings of the busy-wait).
  for (size_t i = 120; i < starts.size(); ++i) {
    const int64_t period = starts[i] - starts[i - 1];
    EXPECT_GE(period, 16650) << "frame " << i;
    EXPECT_LE(period, 16700) << "frame " << i;
  }
  for (size_t i = 4; i + 3 < 40; i += 3) {
    const int64_t three = starts[i + 3] - starts[i];
    EXPECT_NEAR(three, 50000, 1000) << "frames " << i << " to " << i + 3;
  }
}

TEST_F(FrameLoopTest, ThirtyFramesPerSecondKeepTheMillisecondMethod) {
  gFrameSpeed = 2;
  Run(120);
  const auto starts = FrameFixture::FrameStarts();
  ASSERT_EQ(starts.size(), 120u);
  EXPECT_LT(gGameSystem.programFps, 54);
  EXPECT_EQ(scene_.nominalPeriodMs, 33);
  EXPECT_EQ(scene_.threePeriodsMs, 100);
  // Three periods take 100 ms, whatever the single frames take.
  for (size_t i = 60; i + 3 < starts.size(); ++i) {
    EXPECT_NEAR(starts[i + 3] - starts[i], 100000, 1000) << "frames " << i << " to " << i + 3;
  }
}

TEST_F(FrameLoopTest, TheFrameLimitEndsTheRunThroughTheLeavingSteps) {
  Run(5);
  EXPECT_EQ(gFramesRun, 5);
  EXPECT_EQ(gGameRunState.mainState, -1);
  const auto names = FrameFixture::StepNames();
  const std::vector<std::string> tail(names.end() - 5, names.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"Game_MessageWindow::Close", "Game_ChoiceWindow::Close", "MidiStop",
                                            "StopSe", "ReleaseSoundCache(1)"}));
}

TEST_F(FrameLoopTest, TheEndOfAReplayResetsToTheTitleBeforeTheUpdate) {
  gReplayPlaying = 1;
  gReplayEnded = 1;
  Run(5);
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_EQ(gReplayPlaying, 0);
  EXPECT_EQ(gReplayEnded, 0);
  EXPECT_EQ(FrameFixture::StepNames(),
            (std::vector<std::string>{"InputState::Update", "Game_MessageWindow::Close", "Game_ChoiceWindow::Close"}));
}

TEST_F(FrameLoopTest, DuringPlaybackConfirmPlaysFastAndCancelEnds) {
  // Frames of 10 ms work; a recorded run of 240 frames with nothing held.
  // With confirm held the loop counts frames as due after 5 ms, so it stops
  // waiting out the period.
  game_.runner.update = [](Game_Interpreter&) { PlatformHeadlessAdvanceUs(10000); };
  gReplayLog.codes = {250, 240};
  gReplayLog.values = {0, 0};
  gReplayPlaying = 1;
  gInput = InputState{};
  Run(12);
  const std::vector<int64_t> normal = FrameFixture::FrameStarts();
  RecordedSteps().clear();
  gFramesRun = 0;
  gGameRunState.mainState = 1;
  ASSERT_TRUE(PlatformHeadlessLoadInputScript(std::to_string(PlatformHeadlessPresentCount()) + " key+ ENTER\n"));
  Run(12);
  const std::vector<int64_t> fast = FrameFixture::FrameStarts();
  ASSERT_EQ(normal.size(), 12u);
  ASSERT_EQ(fast.size(), 12u);
  EXPECT_LT((fast.back() - fast[2]) * 4, (normal.back() - normal[2]) * 3) << "confirm held plays faster";
  EXPECT_EQ(gReplayPlaying, 1);

  ASSERT_TRUE(PlatformHeadlessLoadInputScript(std::to_string(PlatformHeadlessPresentCount()) + " key- ENTER\n" +
                                              std::to_string(PlatformHeadlessPresentCount()) + " key+ ESC\n"));
  gFramesRun = 0;
  gGameRunState.mainState = 1;
  Run(12);
  EXPECT_EQ(gReplayPlaying, 0);
  EXPECT_EQ(gGameRunState.mainState, 0);
  EXPECT_LT(gFramesRun, 3);
  gInput = InputState{};
}

TEST_F(FrameLoopTest, EveryInstantTapBetweenFramesIsOnePress) {
  // Keys pressed and released between two frames, as on-screen keyboards
  // and macros send them: alone, in frames in a row and two in one frame,
  // early (the loop waits by the millisecond) and after the first second
  // (it pumps the window's messages while it settles each frame).
  std::set<int32_t> pressedFrames;
  game_.runner.update = [&](Game_Interpreter&) {
    if (gInput.confirmPressed) pressedFrames.insert(gFramesRun);
  };
  std::string script;
  const int32_t shown = PlatformHeadlessPresentCount();
  for (int32_t start : {5, 80}) {
    for (const char* line :
         {"2 quicktap ENTER", "6 quicktap Z", "7 quicktap Z", "12 quicktap SPACE", "12 quicktap SPACE"}) {
      const int32_t frame = std::atoi(line);
      script += std::to_string(shown + start + frame) + (std::strchr(line, ' ')) + "\n";
    }
  }
  ASSERT_TRUE(PlatformHeadlessLoadInputScript(script));
  Run(110);
  EXPECT_EQ(pressedFrames.size(), 10u);
  EXPECT_GE(gGameSystem.programFps, 54);
  gInput = InputState{};
}

TEST_F(FrameLoopTest, ClosingTheWindowLeavesAtOnce) {
  ASSERT_TRUE(PlatformHeadlessLoadInputScript(std::to_string(PlatformHeadlessPresentCount() + 2) + " close\n"));
  Run(50);
  EXPECT_EQ(gGameRunState.mainState, 1);
  EXPECT_EQ(FrameFixture::DrawPattern(), "DDD");
  for (const auto& name : FrameFixture::StepNames()) EXPECT_NE(name, "StopSe");
}

}  // namespace
