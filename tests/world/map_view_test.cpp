#include <gtest/gtest.h>

#include <climits>

#include "data/game_data/game_basic_data.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "support/event_runner_stub.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_map.h"

namespace {

// A 60 x 40 map at 16-pixel cells on a 640 x 480 screen: 3,840 by 2,560
// quarter pixels, the view 2,560 by 1,920.
class MapViewTest : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    RebuildMap();
    gMap.mapData = MakeTestMap(60, 40, {});
    gMap.mapId = 1;
    gFrameSpeed = GetParam();
    savedSettings_ = gGameBasicData.settings;
    gGameBasicData.settings[GameBasicData::kTileSize] = 16;
  }
  void TearDown() override {
    gGameBasicData.settings = savedSettings_;
    gLoadAbort = 0;
    RebuildMap();
  }

  // scrollX after each of `frames` updates.
  static std::vector<int32_t> ScrollXFrames(int frames) {
    std::vector<int32_t> out;
    for (int i = 0; i < frames; ++i) {
      gMap.Update();
      out.push_back(gMap.scrollX);
    }
    return out;
  }

  ShellValuesGuard shell_;
  std::deque<uint8_t> savedSettings_;
};

TEST_P(MapViewTest, StartScrollSplitsTheSpeedAlongTheDiagonal) {
  struct Case {
    int32_t dx, dy, speed, stepX, stepY, dirX, dirY;
  };
  const Case cases[] = {
      {0, 0, 3, 1, 1, 4, 8},      {100, 0, 2, 8, 1, 6, 8},      {-300, 400, 4, 19, 25, 4, 2},
      {300, -400, 0, 1, 1, 6, 8}, {1000, 0, 8, 32000, 1, 6, 8}, {1000, 10, 8, 31998, 3, 6, 2},
      {100, 0, 9, 512, 1, 6, 8},  {100, 0, -5, 1, 1, 6, 8},
  };
  for (const Case& c : cases) {
    gMap.StartScroll(c.dx, c.dy, c.speed);
    EXPECT_EQ(gMap.scrollStepX, c.stepX) << c.dx << "," << c.dy << " speed " << c.speed;
    EXPECT_EQ(gMap.scrollStepY, c.stepY) << c.dx << "," << c.dy << " speed " << c.speed;
    EXPECT_EQ(gMap.scrollDirectionX, c.dirX);
    EXPECT_EQ(gMap.scrollDirectionY, c.dirY);
    EXPECT_EQ(gMap.scrollRemainingX, std::abs(c.dx));
    EXPECT_EQ(gMap.scrollRemainingY, std::abs(c.dy));
  }
  gMap.StartScroll(INT32_MIN, 0, 1);
  EXPECT_EQ(gMap.scrollRemainingX, INT32_MAX);
}

TEST_P(MapViewTest, ScrollFrameByFrame) {
  // To the right: 256 a frame, stopped at the map's edge minus one screen.
  gMap.StartScroll(2000, 0, 7);
  EXPECT_EQ(ScrollXFrames(9), (std::vector<int32_t>{256, 512, 768, 1024, 1280, 1280, 1280, 1280, 1280}));
  EXPECT_EQ(gMap.scrollRemainingX, 0);
  // Back to the left, clamped at 0.
  gMap.StartScroll(-1000, 0, 6);
  EXPECT_EQ(ScrollXFrames(8), (std::vector<int32_t>{1152, 1024, 896, 768, 640, 512, 384, 280}));
  gMap.StartScroll(-1000, 0, 8);
  EXPECT_EQ(ScrollXFrames(1), (std::vector<int32_t>{0}));

  // A looping map: left past 0 wraps to the far end, right grows past the width.
  gMap.loopHorizontal = 1;
  gMap.StartScroll(-24, 0, 2);
  EXPECT_EQ(ScrollXFrames(4), (std::vector<int32_t>{3832, 3824, 3816, 3816}));
  gMap.StartScroll(64, 0, 4);
  EXPECT_EQ(ScrollXFrames(2), (std::vector<int32_t>{3848, 3880}));

  // Down, limited by the map's height minus the screen: 640.
  gMap.StartScroll(0, 5000, 8);
  gMap.Update();
  EXPECT_EQ(gMap.scrollY, 640);

  // A map narrower than the screen never scrolls.
  RebuildMap();
  gMap.mapData = MakeTestMap(30, 20, {});
  gMap.StartScroll(500, 500, 8);
  gMap.Update();
  EXPECT_EQ(gMap.scrollX, 0);
  EXPECT_EQ(gMap.scrollY, 0);
}

TEST_P(MapViewTest, ShakeFrameByFrame) {
  // Amplitude 2^1, speed 2^2, the command's value 5: duration 6.
  gMap.shakeAmplitudeX = 2;
  gMap.shakeSpeedX = 4;
  gMap.shakeDurationX = 6;
  gMap.shakeDirectionX = 1;
  std::vector<int32_t> offsets;
  std::vector<int32_t> pixels;
  for (int i = 0; i < 8; ++i) {
    gMap.Update();
    offsets.push_back(gMap.shakeOffsetX);
    pixels.push_back(gMap.shakePixelX);
  }
  if (GetParam() == 1) {
    EXPECT_EQ(offsets, (std::vector<int32_t>{51, 102, 153, 204, 255, 306, 255, 204}));
    EXPECT_EQ(pixels, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 1, 1}));
  } else {
    // Half the step at 30 frames per second.
    EXPECT_EQ(offsets, (std::vector<int32_t>{25, 50, 75, 100, 125, 150, 175, 200}));
  }
  EXPECT_EQ(gMap.shakeDurationX, 0);
  // Once the duration is over, the shake settles at the first zero crossing.
  for (int i = 0; i < 200 && (gMap.shakeOffsetX != 0); ++i) gMap.Update();
  EXPECT_EQ(gMap.shakeOffsetX, 0);
  EXPECT_EQ(gMap.shakeOffsetY, 0);

  // The command's value 0: duration 1, ends at once without moving.
  gMap.shakeDurationY = 1;
  gMap.shakeAmplitudeY = 8;
  gMap.shakeSpeedY = 8;
  gMap.shakeDirectionY = 1;
  gMap.Update();
  EXPECT_EQ(gMap.shakeOffsetY, 0);
  EXPECT_EQ(gMap.shakeDurationY, 0);

  // Endless shakes keep their duration.
  gMap.shakeDurationY = 100000;
  gMap.Update();
  EXPECT_EQ(gMap.shakeDurationY, 100000);
  EXPECT_NE(gMap.shakeOffsetY, 0);
}

TEST_P(MapViewTest, ShakeAtTheLargestSettingsStaysInRange) {
  gMap.shakeAmplitudeX = 1 << 15;
  gMap.shakeSpeedX = 1 << 15;
  gMap.shakeDurationX = 3;
  gMap.shakeDirectionX = 1;
  gMap.Update();
  EXPECT_EQ(gMap.shakeOffsetX, INT32_MAX);
  EXPECT_EQ(gMap.shakeDirectionX, -1);
  EXPECT_EQ(gMap.shakePixelX, static_cast<int32_t>(int64_t{16} * INT32_MAX / 2048));
  gMap.Update();  // the step back is clamped to INT32_MIN
  EXPECT_EQ(gMap.shakeOffsetX, -1);
  EXPECT_EQ(gMap.shakeDirectionX, -1);
  // A damaged direction from a save does not overflow either.
  gMap.shakeDurationX = 5;
  gMap.shakeDirectionX = INT32_MIN;
  gMap.Update();
  EXPECT_EQ(gMap.shakeOffsetX, INT32_MIN);
  EXPECT_EQ(gMap.shakeDirectionX, 1);
}

TEST_P(MapViewTest, ZoomFrameByFrame) {
  // The zoom command: from 100 at centre 0,0 to 200 at 320,240 over 10 frames.
  gMap.zoomStart = 100;
  gMap.zoomTarget = 200;
  gMap.zoomTargetX = 320;
  gMap.zoomTargetY = 240;
  gMap.zoomFrames = gMap.zoomRemaining = 10;
  std::vector<int32_t> zoom;
  std::vector<int32_t> centreX;
  for (int i = 0; i < 11; ++i) {
    gMap.Update();
    zoom.push_back(gMap.zoomCurrent);
    centreX.push_back(gMap.zoomCurrentX);
  }
  // Counted in updates, whatever the frame speed.
  EXPECT_EQ(zoom, (std::vector<int32_t>{110, 120, 130, 140, 150, 160, 170, 180, 190, 200, 200}));
  EXPECT_EQ(centreX, (std::vector<int32_t>{32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 320}));
  EXPECT_EQ(gMap.zoomStart, 200);
  EXPECT_EQ(gMap.zoomCurrentY, 240);

  // No frames, or nothing remaining: finished at once.
  struct Case {
    int32_t frames, remaining;
  };
  for (const Case& c : {Case{0, 5}, Case{0, 0}, Case{8, 0}, Case{8, -3}, Case{-2, 4}}) {
    gMap.zoomStart = 100;
    gMap.zoomTarget = 50;
    gMap.zoomFrames = c.frames;
    gMap.zoomRemaining = c.remaining;
    gMap.Update();
    EXPECT_EQ(gMap.zoomCurrent, 50) << c.frames << " " << c.remaining;
    EXPECT_LE(gMap.zoomRemaining, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(FrameSpeeds, MapViewTest, ::testing::Values(1, 2));

class MapUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RebuildMap();
    gMap.mapData = MakeTestMap(20, 15, {});
    gMap.mapId = 1;
    for (int32_t id = 0; id < 3; ++id) gMap.events.emplace_back(1, MakeTestEvent(id, "E", id, 0, {MakeTestPage(0)}));
  }
  void TearDown() override {
    gLoadAbort = 0;
    gGameVariables.mapOverride = -1;
    RebuildMap();
  }

  // The events a map update reached: a standing event counts the time it
  // stands.
  static std::vector<int32_t> Updated() {
    std::vector<int32_t> ids;
    for (const Game_Event& e : gMap.events) {
      if (e.stopCounter > 0) ids.push_back(e.id);
    }
    return ids;
  }

  ShellValuesGuard shell_;
};

TEST_F(MapUpdateTest, UpdateRunsItsStepsInOrder) {
  gGameRunState.frameCommandCount = 77;
  gMap.refreshEventsRequest = 1;
  gGameVariables.mapOverride = -5;
  gMap.frameCounter = kMapFrameCounterPeriod - 1;
  gMap.Update();
  EXPECT_EQ(gGameRunState.frameCommandCount, 0);
  EXPECT_EQ(gMap.refreshEventsRequest, 0);
  EXPECT_EQ(gGameVariables.mapOverride, 1);  // the page refresh reads this map's self variables
  EXPECT_EQ(Updated(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(gMap.frameCounter, 0);
}

TEST_F(MapUpdateTest, ALoadedSaveStopsTheEventUpdates) {
  // The first event's parallel page loads a saved game.
  EventRunnerStub runner;
  runner.update = [](Game_Interpreter&) { gLoadAbort = 1; };
  gMap.events[0].interpreters.resize(1);
  gMap.Update();
  EXPECT_EQ(Updated(), (std::vector<int32_t>{0}));
  EXPECT_EQ(gMap.frameCounter, 0);
}

TEST_F(MapUpdateTest, ResetKeepsTheMapButClearsTheView) {
  gMap.scrollX = 40;
  gMap.zoomCurrent = 150;
  gMap.shakeOffsetX = 9;
  gMap.frameCounter = 12;
  gMap.loopVertical = 1;
  gMap.scrollStepX = 9;
  gMap.commonEventRunners.resize(2);
  gMap.Reset();
  EXPECT_EQ(gMap.mapId, -1);
  EXPECT_EQ(gMap.scrollX, 0);
  EXPECT_EQ(gMap.zoomCurrent, 100);
  EXPECT_EQ(gMap.shakeOffsetX, 0);
  EXPECT_EQ(gMap.frameCounter, 0);
  EXPECT_TRUE(gMap.events.empty());
  EXPECT_TRUE(gMap.commonEventRunners.empty());
  EXPECT_EQ(gMap.loopVertical, 1);
  EXPECT_EQ(gMap.scrollStepX, 9);
  EXPECT_EQ(gMap.Width(), 20);
}

}  // namespace
