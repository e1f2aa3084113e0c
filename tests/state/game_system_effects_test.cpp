/*
 * Checks Game_System's screen-effect arithmetic and its screenshot handling. Colour tone, filter
 * hue/saturation/brightness and blur are pure functions tested from tables of cases. Each returns
 * whether the effect applies and fills its out-parameters only then. The screenshot tests use a
 * fixture whose teardown rebuilds the global system state and resets the run state, so the handles
 * and screen sizes set here do not reach later tests.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/shell_values_guard.h"

namespace {

// Per these cases, brightness is 255 plus each negative component, floored at 0 (-50 gives 205,
// -255 gives 0), while a non-negative component leaves 255. The add colour is each positive
// component, capped at 255 (300 gives 255). A tone of all zeros still reports a darkening pass at
// full brightness.
TEST(GameSystemColorToneTest, BrightnessAndAddColourOfATone) {
  struct Case {
    std::array<int16_t, 3> tone;
    bool darkens;
    std::array<int32_t, 3> brightness;
    bool adds;
    std::array<int32_t, 3> add;
  };
  const Case cases[] = {
      {{-50, 0, 20}, true, {205, 255, 255}, true, {0, 0, 20}},
      {{0, 0, 0}, true, {255, 255, 255}, false, {}},
      {{10, 20, 300}, false, {}, true, {10, 20, 255}},
      {{-255, -10, -1}, true, {0, 245, 254}, false, {}},
  };
  for (const Case& c : cases) {
    // The -7 fill would show if a pass that reports true left a channel unwritten; the same array
    // serves both passes.
    int32_t rgb[3] = {-7, -7, -7};
    EXPECT_EQ(ColorToneBrightness(c.tone, rgb), c.darkens) << c.tone[0];
    if (c.darkens) {
      EXPECT_EQ((std::array<int32_t, 3>{rgb[0], rgb[1], rgb[2]}), c.brightness) << c.tone[0];
    }
    EXPECT_EQ(ColorToneAddColor(c.tone, rgb), c.adds) << c.tone[0];
    if (c.adds) {
      EXPECT_EQ((std::array<int32_t, 3>{rgb[0], rgb[1], rgb[2]}), c.add) << c.tone[0];
    }
  }
}

TEST(GameSystemColorToneTest, MultiplicativePassReportsItsBrightness) {
  ShellValuesGuard shell;
  Game_System s;
  s.toneCurrent = {-50, 0, 20};
  int32_t out[3] = {0, 0, 0};
  s.ApplyColorTone(false, false, out);
  EXPECT_EQ(out[0], 205);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 255);
  s.ApplyColorTone(false, false, nullptr);   // no output asked for
  PlatformSetDrawBrightness(255, 255, 255);  // the pass left its brightness set
}

// The drawn value is target plus (start - target) * countdown / length. In the halfway row, hue
// 100 from start 0 with 5 of 10 left gives 100 - 100*5/10 = 50, and saturation -50 from 50 gives
// 0. A zero length divides by 1: 100 + (90 - 100) * 3 = 70. In these rows a layer applies when any
// drawn value is non-zero or hueType is 1.
TEST(GameSystemScreenFilterTest, HueSaturationBrightnessDuringAndAfterATransition) {
  struct Case {
    ScreenFilterLayer layer;
    bool applies;
    std::array<int32_t, 3> hsb;
  };
  auto layer = [](int32_t type, int32_t h, int32_t s, int32_t b, int32_t countdown, int32_t length, int32_t sh,
                  int32_t ss, int32_t sb) {
    ScreenFilterLayer l;
    l.hueType = type;
    l.hue = h;
    l.saturation = s;
    l.brightness = b;
    l.hsbCountdown = countdown;
    l.hsbLength = length;
    l.startHue = sh;
    l.startSaturation = ss;
    l.startBrightness = sb;
    return l;
  };
  const Case cases[] = {
      {layer(0, 0, 0, 0, 0, 0, 0, 0, 0), false, {}},                 // nothing set
      {layer(0, 30, 0, 0, 0, 0, 0, 0, 0), true, {30, 0, 0}},         // settled, a value set
      {layer(1, 0, 0, 0, 0, 0, 0, 0, 0), true, {0, 0, 0}},           // absolute hue always applies
      {layer(0, 30, 0, 0, 10, 10, 0, 0, 0), false, {}},              // waiting at the start
      {layer(0, 100, -50, 20, 5, 10, 0, 50, 0), true, {50, 0, 10}},  // halfway
      {layer(0, 100, 0, 0, 3, 0, 90, 0, 0), true, {70, 0, 0}},       // no length: no division
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    int32_t hsb[3] = {-1, -1, -1};
    ASSERT_EQ(ScreenFilterDrawnHsb(cases[i].layer, hsb), cases[i].applies) << "case " << i;
    if (cases[i].applies) {
      EXPECT_EQ((std::array<int32_t, 3>{hsb[0], hsb[1], hsb[2]}), cases[i].hsb) << "case " << i;
    }
  }
}

// The parameter is strength*100 plus (start - strength) * countdown * 100 / length, capped at
// 1600. In these rows the width is 8 for parameters up to 800 and 16 from 850 on. With countdown
// equal to length the blur is still at its start of 0, so nothing applies.
TEST(GameSystemScreenFilterTest, BlurParameterAndWidth) {
  struct Case {
    int32_t strength, start, countdown, length;
    bool applies;
    int32_t parameter, width;
  };
  const Case cases[] = {
      {0, 0, 0, 0, false, 0, 0},                                     // no blur
      {5, 0, 0, 0, true, 500, 8},                                    // settled
      {9, 0, 0, 0, true, 900, 16},                                   // settled, strong
      {5, 0, 4, 4, false, 0, 0},                                     // waiting at the start of a transition
      {20, 30, 2, 4, true, 1600, 16},                                // 2000 + 10 * 2 * 100 / 4, capped
      {4, 12, 2, 4, true, 800, 8},                                   // 400 + 8 * 2 * 100 / 4
      {4, 13, 2, 4, true, 850, 16},   {2, 6, 3, 0, true, 1400, 16},  // no length counts as 1
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    ScreenFilterLayer l;
    l.blur = cases[i].strength;
    l.startBlur = cases[i].start;
    l.blurCountdown = cases[i].countdown;
    l.blurLength = cases[i].length;
    int32_t parameter = -1, width = -1;
    ASSERT_EQ(ScreenFilterBlur(l, &parameter, &width), cases[i].applies) << "case " << i;
    if (!cases[i].applies) continue;
    EXPECT_EQ(parameter, cases[i].parameter) << "case " << i;
    EXPECT_EQ(width, cases[i].width) << "case " << i;
  }
}

class GameSystemScreenshotTest : public ::testing::Test {
 protected:
  void TearDown() override {
    RebuildGameSystem();
    ResetRunState();
  }
  ShellValuesGuard shell_;
};

// Kind 1 fills the map pair and kind 2 the screenshotGraph pair. A kept map shot is taken again
// only once retakeMapScreenshot is set and UpdateTimers has begun a new frame; that retake also
// clears the flag.
TEST_F(GameSystemScreenshotTest, ARetakeHappensOncePerFrame) {
  gScreenWidth = 32;
  gScreenHeight = 24;
  Game_System s;
  EXPECT_EQ(s.TakeScreenshot(1), 1);
  ASSERT_GE(s.mapScreenshotImage.get(), 1);
  ASSERT_GE(s.mapScreenshotGraph.get(), 1);
  EXPECT_EQ(s.TakeScreenshot(1), 0) << "kept";
  s.retakeMapScreenshot = 1;
  EXPECT_EQ(s.TakeScreenshot(1), 0) << "already taken this frame";
  s.UpdateTimers();
  EXPECT_EQ(s.TakeScreenshot(1), 1) << "next frame";
  EXPECT_EQ(s.retakeMapScreenshot, 0);
  EXPECT_EQ(s.screenshotGraph.get(), -1) << "the other pair is untouched";

  EXPECT_EQ(s.TakeScreenshot(2), 1);
  const int32_t oldGraph = s.screenshotGraph.get();
  // Kind 99 returns 0 while screenshotGraph is still replaced by a new graph and the old one
  // released; kind 3 also returns 0.
  EXPECT_EQ(s.TakeScreenshot(99), 0);
  EXPECT_GE(s.screenshotGraph.get(), 1);
  EXPECT_NE(s.screenshotGraph.get(), oldGraph);
  EXPECT_EQ(PlatformGetImageSize(oldGraph, nullptr, nullptr), -1) << "the old graph was released";
  EXPECT_EQ(s.TakeScreenshot(3), 0);
}

// A second CreateFilterScreen keeps the existing filter screen instead of making another.
TEST_F(GameSystemScreenshotTest, FilterScreenIsMadeOnce) {
  Game_System s;
  s.CreateFilterScreen();
  const int32_t made = s.filterScreen.get();
  ASSERT_GE(made, 1);
  s.CreateFilterScreen();
  EXPECT_EQ(s.filterScreen.get(), made);
}

}  // namespace
