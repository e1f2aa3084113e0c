/*
 * Builds and resets the run state and drives a screen transition through its life. SetTransition
 * chooses the rule image, length and wait. PrepareTransition captures the old screen into
 * transitionGraph. StartTransition or BeginTransition arm the countdown, CountDownTransition ticks
 * it each frame, and DrawTransition draws the capture faded or wiped and clears the transition
 * once it runs out. Cursor clipping depends on the window mode flag, cursorClip and
 * cursorClipEnabled.
 */
#include "state/run_state.h"

#include <algorithm>

#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "state/shell_values.h"

namespace {

// Copies the whole drawing area into the image.
void CaptureScreen(int32_t image) {
  // An image number below 1 means there is no image, so nothing is captured.
  if (image >= 1) PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, image);
}

}  // namespace

int32_t gTitleInfoMode = kTitleBarRebuildNormal;

// textDrawCompat is read from gDataVersion here; the StaticInitTag constructor skips this read.
Game_RunState::Game_RunState() { textDrawCompat = gDataVersion <= 202 ? 1 : 0; }

void Game_RunState::CreateTransitionGraphs() {
  transitionGraph.reset();
  frozenScreen.reset();
  // A scale of 0 or less counts as 1. Sizes round down to whole units, for example width 643 at
  // scale 2 gives 642.
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  const int32_t width = gScreenWidth / scale * scale;
  const int32_t height = gScreenHeight / scale * scale;
  transitionGraph.reset(PlatformMakeImage(width, height));
  frozenScreen.reset(PlatformMakeImage(width, height));
  reservedCommonEvent = -1;
}

void Game_RunState::SetTransition(int32_t rule, int32_t frames, uint8_t wait) {
  transitionRuleImage.reset();
  if (rule >= 0) {
    // The rule number is used as an index into System Database type 11, and the entry is appended
    // to the data folder path.
    transitionRuleFile = gDataFolder + gSystemDatabase.GetString(11, rule, 0);
    transitionRuleImage.reset(PlatformLoadBlendImage(transitionRuleFile));
    transitionPlainFade = 0;
  } else if (rule == -2) {
    // Only the image is reloaded from the stored path; the frames, wait and fade kind stay as they
    // were.
    if (!transitionRuleFile.empty()) transitionRuleImage.reset(PlatformLoadBlendImage(transitionRuleFile));
    return;
  } else {
    transitionRuleFile.clear();
    transitionPlainFade = 1;
  }
  transitionFrames = frames;
  transitionWait = wait;
}

void Game_RunState::PrepareTransition() {
  // While a window is open or a transition runs, nothing is captured and transitionPrepared is
  // left unchanged.
  if (windowOpen || transitionRunning) return;
  CaptureScreen(transitionGraph.get());
  transitionPrepared = 1;
}

bool Game_RunState::StartTransition() {
  if (!transitionPrepared && !windowOpen && !transitionRunning) PrepareTransition();
  // A running transition is left untouched, and the caller gets false.
  if (transitionRunning) return false;
  BeginTransition();
  return true;
}

void Game_RunState::BeginTransition() {
  transitionPrepared = 0;
  transitionRunning = 1;
  transitionCountdown = transitionFrames;
  activeFade = transitionPlainFade ? kTransitionPlainFade : kTransitionRuleWipe;
  int32_t width = 0, height = 0;
  // A view of the rule image is made only when its size query returns 0; otherwise the handle
  // holds -1.
  activeRuleImage.reset(PlatformGetImageSize(transitionRuleImage.get(), &width, &height) == 0
                            ? PlatformDeriveImage(0, 0, width, height, transitionRuleImage.get())
                            : -1);
  transitionTotal = transitionRemaining = transitionFrames;
}

void Game_RunState::CountDownTransition() {
  // Both values are floored at -10, and transitionRemaining runs one step ahead. For example,
  // countdown 20 at speed 1 gives countdown 19 and remaining 18.
  transitionCountdown = std::max(transitionCountdown - gFrameSpeed, -10);
  transitionRemaining = std::max(transitionCountdown - gFrameSpeed, -10);
}

void Game_RunState::DrawTransition() {
  if (!transitionRunning) return;
  PlatformSetDrawBrightness(255, 255, 255);
  if (transitionRemaining >= 0 && transitionTotal > 0) {
    // The product is taken in 64 bits so that remaining times 255 cannot overflow. For example,
    // remaining 10 of total 20 gives 127.
    const int32_t shown = static_cast<int32_t>(int64_t{transitionRemaining} * 255 / transitionTotal);
    // A wipe whose rule image could not be loaded fades instead.
    if (activeFade == kTransitionRuleWipe) {
      PlatformSetBlendMode(1, 255);
      // A wipe drawn with result 0 ends the frame's drawing; any other result falls through to the
      // plain fade below.
      if (PlatformDrawTransitionImage(0, 0, transitionGraph.get(), activeRuleImage.get(), 255 - shown, 64) == 0) return;
    }
    PlatformSetBlendMode(1, shown);
    PlatformDrawImage(0, 0, transitionGraph.get(), 0);
    return;
  }
  if (transferTransition) {
    // The second phase of a two-phase transfer: the same length again over a
    // new capture of the screen.
    transferTransition = 0;
    // The screen is captured again, so the second phase starts from the current scene with the
    // full length restored.
    CaptureScreen(transitionGraph.get());
    transitionPrepared = 0;
    transitionCountdown = transitionRemaining = transitionTotal;
    return;
  }
  // Once the drawn count is below 0 and no second phase is pending, the transition ends and its
  // rule view is released.
  transitionRunning = 0;
  activeFade = kTransitionNone;
  activeRuleImage.reset();
}

bool Game_RunState::CursorClipWanted() const {
  return gWindowModeFlag != 0 && cursorClip != 0 && cursorClipEnabled != 0;
}

void Game_RunState::ClipCursorToWindow(int32_t mode) {
  // Any mode other than -1 is clamped, for example 5 becomes 1.
  if (mode != -1) cursorClip = std::clamp(mode, 0, 1);
  if (!CursorClipWanted()) {
    PlatformClipCursor(0, 0, 0);
    return;
  }
  const double scale = PlatformGetWindowScale();
  // The clip size is the screen size times the window scale, for example 640 at scale 1.5 gives
  // 960.
  PlatformClipCursor(1, static_cast<int32_t>(gScreenWidth * scale), static_cast<int32_t>(gScreenHeight * scale));
}

// A freshly constructed record replaces every field, and textDrawCompat is read again from
// gDataVersion.
void ResetRunState() { gGameRunState = Game_RunState(); }
