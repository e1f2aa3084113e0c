/*
 * Counts frames in half-second windows and keeps the last two counts, whose sum is the measured
 * frames per second. Whole elapsed seconds go into the play time, and the remainder is kept as
 * milliseconds. The first tick starts both windows at the current time.
 */
#include "app/frame_clock.h"

#include <array>

#include "app/game_scene.h"
#include "data/error_report.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace {

struct FrameClock {
  bool started = false;
  std::array<int32_t, 2> halfSecondCounts = {0, 0};
  int32_t nextSlot = 0;
  int32_t frameCount = 0;
  int32_t halfSecondStartMs = 0;
  int32_t wholeSecondStartMs = 0;
};

FrameClock gClock;

}  // namespace

void TickFrameClock(bool countFrame) {
  const int32_t now = PlatformGetTimeMs();
  if (!gClock.started) {
    gClock.started = true;
    gClock.halfSecondStartMs = now;
    gClock.wholeSecondStartMs = now;
  }
  if (countFrame) {
    ++gClock.frameCount;
    if (now - gClock.halfSecondStartMs >= 500) {
      // Each finished half second overwrites the slot written two windows ago, because the slots
      // alternate.
      gClock.halfSecondCounts[gClock.nextSlot] = gClock.frameCount;
      gClock.nextSlot ^= 1;
      gClock.frameCount = 0;
      gClock.halfSecondStartMs = now;
    }
  }
  if (now - gClock.wholeSecondStartMs >= 1000) {
    const int32_t seconds = (now - gClock.wholeSecondStartMs) / 1000;
    gGameSystem.playTimeSeconds += seconds;
    // Advancing by whole seconds instead of jumping to now keeps the fraction: 2300 ms gives 2
    // seconds and leaves 300 ms still counting.
    gClock.wholeSecondStartMs += seconds * 1000;
  }
  gGameSystem.playTimeMilliseconds = now - gClock.wholeSecondStartMs;
  gSecondStartMs = gClock.wholeSecondStartMs;
  gGameSystem.programFps = gClock.halfSecondCounts[0] + gClock.halfSecondCounts[1];
}

void ResetFrameClock() { gClock = FrameClock{}; }
