/*
 * Tests drawing effects with the headless backend. Each test draws into the 640 x 480 back buffer
 * or into off-screen targets, flips, and reads one pixel of the last headless frame. The fixture
 * sets the draw target, blend mode and brightness before and after each test and resets the run
 * state, so drawing state never carries from one test into the next. The cases cover the colour
 * tone, the rule-image transition wipe with its fade fallback, and the screen filter, which sends
 * scene drawing to its own target.
 */
#include <gtest/gtest.h>

#include "platform/backends/backend.h"
#include "platform/render/graphics.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/shell_values_guard.h"

namespace {

class ScreenDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
  }
  void TearDown() override {
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    ResetRunState();
  }
  // Draws an opaque band from x1 to x2 over the full height of the target, then switches back to
  // the back buffer, so callers can paint any target without changing where later drawing goes.
  static void Fill(int32_t target, int32_t x1, int32_t x2, uint32_t colour) {
    PlatformSetDrawTarget(target);
    PlatformSetBlendMode(0, 255);
    PlatformDrawBox(x1, 0, x2, 480, colour, 1);
    PlatformSetDrawTarget(kPlatformBackBuffer);
  }
  // Flips before reading, so the pixel shows everything drawn to the back buffer up to this call.
  uint32_t Shown(int32_t x, int32_t y) {
    PlatformFlipScreen();
    return PlatformHeadlessLastFrame().At(x, y);
  }
  ShellValuesGuard shell_;
};

// Negative tone components scale a channel by (255 + tone) / 255, and positive ones add to it with
// a cap at 255. For example, red -50 on the grey of 200 gives 200 x 205 / 255, about 160, and blue
// +100 gives 300, which is capped at 255.
TEST_F(ScreenDrawingTest, ColourToneDarkensTheSceneAndAddsItsPositiveComponents) {
  const struct {
    std::array<int16_t, 3> tone;
    uint32_t r, g, b;
  } cases[] = {
      {{-50, 0, 20}, 200 * 205 / 255, 200, 220},
      {{0, 0, 0}, 200, 200, 200},
      {{20, 30, 100}, 220, 230, 255},
      {{-255, -255, -255}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Game_System s;
    s.toneCurrent = c.tone;
    // The first call comes before the grey scene is drawn and the second after it, so the tone
    // lands on a known 200, 200, 200 fill. The third call, with the second flag set, ends each
    // case before the next Game_System is made.
    s.ApplyColorTone(false, false, nullptr);
    PlatformSetBlendMode(0, 255);
    PlatformDrawBox(0, 0, 640, 480, PlatformGetColorCode(200, 200, 200), 1);
    s.ApplyColorTone(true, false, nullptr);
    const uint32_t p = Shown(320, 240);
    EXPECT_NEAR(PixelR(p), c.r, 1) << c.tone[0];
    EXPECT_NEAR(PixelG(p), c.g, 1) << c.tone[0];
    EXPECT_NEAR(PixelB(p), c.b, 1) << c.tone[0];
    s.ApplyColorTone(false, true, nullptr);
  }
}

TEST_F(ScreenDrawingTest, ARuleWipeRemovesDarkRulePixelsFirstAndAMissingRuleFades) {
  Game_RunState& r = gGameRunState;
  r.CreateTransitionGraphs();
  // The transition graph holds the old screen, all red. The back buffer holds the new one, filled
  // green before each frame.
  Fill(r.transitionGraph.get(), 0, 640, PlatformGetColorCode(255, 0, 0));
  const int32_t rule = PlatformMakeDrawTarget(640, 480);
  // The rule image is black on the left half and white on the right, so the two halves must switch
  // at different points of the wipe.
  Fill(rule, 0, 320, PlatformGetColorCode(0, 0, 0));
  Fill(rule, 320, 640, PlatformGetColorCode(255, 255, 255));
  r.transitionRunning = 1;
  r.activeFade = 0;
  r.activeRuleImage.reset(rule);
  r.transitionTotal = 4;
  const uint32_t red = PackPixel(255, 0, 0, 255), green = PackPixel(0, 255, 0, 255);
  // With a total of 4: at 4 remaining the old red screen covers both halves, at 2 only the dark
  // half has given way to green, and at 0 both halves show green.
  const struct {
    int32_t remaining;
    uint32_t left, right;
  } frames[] = {{4, red, red}, {2, green, red}, {0, green, green}};
  for (const auto& f : frames) {
    Fill(kPlatformBackBuffer, 0, 640, PlatformGetColorCode(0, 255, 0));
    r.transitionRemaining = f.remaining;
    r.DrawTransition();
    EXPECT_EQ(Shown(100, 100), f.left) << f.remaining;
    EXPECT_EQ(Shown(500, 100), f.right) << f.remaining;
  }
  // The rule image failed to load: the old screen fades instead.
  r.activeRuleImage.reset();
  r.transitionRemaining = 2;
  Fill(kPlatformBackBuffer, 0, 640, PlatformGetColorCode(0, 255, 0));
  r.DrawTransition();
  const uint32_t p = Shown(100, 100);
  // At 2 of 4 frames the fade is halfway, so red drops to about 127 and green rises to about 128.
  EXPECT_NEAR(PixelR(p), 127, 1);
  EXPECT_NEAR(PixelG(p), 128, 1);
}

TEST_F(ScreenDrawingTest, ScreenFilterDrawsTheSceneThroughTheFilterScreen) {
  Game_System s;
  s.filtersOn = 1;
  s.filterLayers[1].brightness = -255;  // applied at once: no countdown
  // Stage 0 with filters on creates the filter screen and makes it the draw target, so the grey
  // scene below is drawn into it and not into the back buffer.
  s.ApplyScreenFilter(0);
  ASSERT_NE(s.filterScreen.get(), -1);
  EXPECT_EQ(PlatformGetDrawTarget(), s.filterScreen.get());
  PlatformSetBlendMode(0, 255);
  PlatformDrawBox(0, 0, 640, 480, PlatformGetColorCode(200, 200, 200), 1);
  Fill(kPlatformBackBuffer, 0, 640, PlatformGetColorCode(0, 0, 255));
  // The Fill helper leaves the back buffer as target, so the filter screen is made current again
  // before the later stages run.
  PlatformSetDrawTarget(s.filterScreen.get());
  s.ApplyScreenFilter(1);  // layer 1 has nothing to apply
  // Stage 2 returns drawing to the back buffer and draws the filtered scene over it, which covers
  // the blue fill.
  s.ApplyScreenFilter(2);
  EXPECT_EQ(PlatformGetDrawTarget(), kPlatformBackBuffer);
  const uint32_t p = Shown(10, 10);
  // A brightness of -255 darkens the grey scene, so red stays low, and equal red and blue show
  // that no blue is left.
  EXPECT_LT(PixelR(p), 60u);
  EXPECT_EQ(PixelR(p), PixelB(p));  // the filtered scene replaced the blue screen
  s.filtersOn = 0;
  // With filters off, stage 0 leaves the back buffer as the draw target.
  s.ApplyScreenFilter(0);
  EXPECT_EQ(PlatformGetDrawTarget(), kPlatformBackBuffer);
}

}  // namespace
