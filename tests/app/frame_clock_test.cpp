// The frame clock on the virtual clock: measured frames per second over the
// last two half seconds, and the play time.
#include "app/frame_clock.h"

#include <gtest/gtest.h>

#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/game_system.h"

namespace {

class FrameClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameClock();
    RebuildGameSystem();
    gGameSystem.programFps = 0;
  }
  void TearDown() override { ResetFrameClock(); }
  // Ticks every `stepMs` for `totalMs` (the first tick at once).
  void TickFor(int32_t totalMs, int32_t stepMs, bool countFrames) {
    for (int32_t t = 0; t < totalMs; t += stepMs) {
      TickFrameClock(countFrames);
      PlatformHeadlessAdvanceUs(int64_t{stepMs} * 1000);
    }
  }
};

TEST_F(FrameClockTest, MeasuresTheFramesOfTheLastTwoHalfSeconds) {
  const int32_t start = PlatformGetTimeMs();
  TickFor(1010, 20, true);  // 51 ticks, t = 0 .. 1000 ms
  // 26 frames up to the first half second (t = 0 .. 500), 25 up to the second.
  EXPECT_EQ(gGameSystem.programFps, 51);
  // Slower frames replace the older half second first.
  TickFor(500, 50, true);  // t = 1010 .. 1460: 9 frames, the slot fills at 1510
  TickFrameClock(true);    // t = 1510
  EXPECT_EQ(gGameSystem.programFps, 25 + 11);
  EXPECT_EQ(gGameSystem.playTimeSeconds, 1);
  EXPECT_EQ(gSecondStartMs, start + 1000);
}

TEST_F(FrameClockTest, TicksWithoutAFrameKeepThePlayTimeOnly) {
  const int32_t start = PlatformGetTimeMs();
  TickFor(3400, 100, false);  // t = 0 .. 3300
  EXPECT_EQ(gGameSystem.programFps, 0);
  EXPECT_EQ(gGameSystem.playTimeSeconds, 3);
  EXPECT_EQ(gGameSystem.playTimeMilliseconds, 300);
  EXPECT_EQ(gSecondStartMs, start + 3000);
  // A long pause adds all its whole seconds at once.
  PlatformHeadlessAdvanceUs(4'500'000);  // t = 7900
  TickFrameClock(false);
  EXPECT_EQ(gGameSystem.playTimeSeconds, 7);
  EXPECT_EQ(gGameSystem.playTimeMilliseconds, 900);
}

}  // namespace
