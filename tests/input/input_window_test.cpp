// The input state over the window back end: a key pressed on the focused
// window of a virtual X server (synthesised with xdotool) reaches gInput, so
// do instant taps, and the pointer is read in game-screen pixels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "state/game_system.h"
#include "support/virtual_display.h"

namespace {

constexpr const char* kTitle = "varn input test";

// Runs input updates, pumping the window's events, until `done` or about a
// second has passed.
template <class Done>
bool UpdateUntil(Done done) {
  for (int i = 0; i < 100; ++i) {
    PlatformProcessMessages();
    gInput.Update();
    if (done()) return true;
    PlatformFlipScreen();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(InputWindow, AKeyOnTheFocusedWindowIsConfirmAndThePointerIsInGamePixels) {
  VirtualDisplay& display = SharedVirtualDisplay();
  if (!display.Ready()) GTEST_SKIP() << "no display and no Xvfb";
  if (std::system("which xdotool > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool to press keys";
  PlatformSelectBackend("sdl");
  PlatformSetScreenMode(64, 48);
  PlatformSetWindowScale(2.0);
  PlatformSetWindowed(1);
  PlatformSetWindowTitleUtf8(kTitle);
  ASSERT_EQ(PlatformInit(), 0);
  RebuildGameSystem();
  gInput = InputState{};
  const std::string focus =
      std::string("xdotool search --sync --name '") + kTitle + "' windowfocus --sync > /dev/null 2>&1";
  const bool focused = std::system(focus.c_str()) == 0;
  const bool down = focused && std::system("xdotool keydown Return") == 0;
  const bool confirmed = down && UpdateUntil([] { return gInput.confirmPressed != 0; });
  const uint8_t enterKey = gInput.keys[28];
  if (down) std::system("xdotool keyup Return");
  const bool released = down && UpdateUntil([] { return gInput.confirmHeld == 0; });
  // Taps that xdotool presses and releases at once reach the window while
  // no frame runs, so they all arrive in one pump; every one of them is
  // still a press the game sees. (Without the delay, X would take a release
  // and the next press of one key in the same instant for auto-repeat.)
  int32_t taps = 0;
  if (focused && std::system("xdotool key --delay 30 Return Return Return") == 0) {
    UpdateUntil([&] {
      taps += gInput.confirmPressed;
      return false;
    });
  }
  // The pointer at window pixel (64, 32) of the doubled window is at (32, 16)
  // of the game screen.
  const std::string move =
      std::string("xdotool search --name '") + kTitle + "' mousemove --sync --window %1 64 32 > /dev/null 2>&1";
  const bool moved = std::system(move.c_str()) == 0;
  const bool pointed = moved && UpdateUntil([] { return gInput.mouseX == 32 && gInput.mouseY == 16; });
  const std::string pointer = std::to_string(gInput.mouseX) + ", " + std::to_string(gInput.mouseY);
  PlatformSelectBackend("headless");
  gInput = InputState{};
  ASSERT_TRUE(focused) << "the window could not be focused";
  ASSERT_TRUE(down);
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(enterKey, 1);
  EXPECT_TRUE(released);
  EXPECT_EQ(taps, 3) << "three instant taps of Enter";
  EXPECT_TRUE(moved);
  EXPECT_TRUE(pointed) << "the pointer read " << pointer;
}

}  // namespace
