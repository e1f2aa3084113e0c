#include "state/run_state.h"

#include <algorithm>

#include "data/game_paths.h"
#include "data/database.h"
#include "data/game_basic_data.h"
#include "platform/platform.h"
#include "state/shell_values.h"

namespace {

// Deletes an image handle when it names one (handles of 1 or more).
void DeleteImage(int32_t handle) {
  if (handle >= 1) PlatformDeleteHandle(handle);
}

// Copies the whole drawing area into the image.
void CaptureScreen(int32_t image) {
  if (image >= 1) PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, image);
}

}  // namespace

Game_RunState::Game_RunState() { textDrawCompat = gDataVersion <= 202 ? 1 : 0; }

void Game_RunState::CreateTransitionGraphs() {
  DeleteImage(transitionGraph);
  DeleteImage(frozenScreen);
  const int32_t scale = gPixelScale > 0 ? gPixelScale : 1;
  const int32_t width = gScreenWidth / scale * scale;
  const int32_t height = gScreenHeight / scale * scale;
  transitionGraph = PlatformMakeImage(width, height);
  frozenScreen = PlatformMakeImage(width, height);
  reservedCommonEvent = -1;
}

void Game_RunState::SetTransition(int32_t rule, int32_t frames, uint8_t wait) {
  if (transitionRuleImage >= 1 && transitionRuleImage != activeRuleImage) DeleteImage(transitionRuleImage);
  transitionRuleImage = 0;
  if (rule >= 0) {
    transitionRuleFile = gDataFolder + gSystemDatabase.GetString(11, rule, 0);
    transitionRuleImage = PlatformLoadBlendImage(transitionRuleFile);
    transitionPlainFade = 0;
  } else if (rule == -2) {
    if (!transitionRuleFile.empty()) transitionRuleImage = PlatformLoadBlendImage(transitionRuleFile);
    return;
  } else {
    transitionRuleFile.clear();
    transitionPlainFade = 1;
  }
  transitionFrames = frames;
  transitionWait = wait;
}

void Game_RunState::PrepareTransition() {
  if (windowOpen || transitionRunning) return;
  CaptureScreen(transitionGraph);
  transitionPrepared = 1;
}

bool Game_RunState::StartTransition() {
  if (!transitionPrepared && !windowOpen && !transitionRunning) PrepareTransition();
  if (transitionRunning) return false;
  transitionPrepared = 0;
  transitionRunning = 1;
  transitionCountdown = transitionFrames;
  if (activeRuleImage != transitionRuleImage) DeleteImage(activeRuleImage);
  activeFade = transitionPlainFade;
  activeRuleImage = transitionRuleImage;
  transitionTotal = transitionRemaining = transitionFrames;
  return true;
}

void Game_RunState::CountDownTransition() {
  transitionCountdown = std::max(transitionCountdown - gFrameSpeed, -10);
  transitionRemaining = std::max(transitionCountdown - gFrameSpeed, -10);
}

void Game_RunState::DrawTransition() {
  if (!transitionRunning) return;
  PlatformSetDrawBrightness(255, 255, 255);
  if (transitionRemaining >= 0 && transitionTotal > 0) {
    const int32_t shown = static_cast<int32_t>(int64_t{transitionRemaining} * 255 / transitionTotal);
    // A wipe whose rule image could not be loaded fades instead.
    if (activeFade == 0) {
      PlatformSetBlendMode(1, 255);
      if (PlatformDrawTransitionImage(0, 0, transitionGraph, activeRuleImage, 255 - shown, 64) == 0) return;
    }
    PlatformSetBlendMode(1, shown);
    PlatformDrawImage(0, 0, transitionGraph, 0);
    return;
  }
  if (transferTransition) {
    // The second phase of a two-phase transfer: the same length again over a
    // new capture of the screen.
    transferTransition = 0;
    CaptureScreen(transitionGraph);
    transitionPrepared = 0;
    transitionCountdown = transitionRemaining = transitionTotal;
    return;
  }
  transitionRunning = 0;
  activeFade = -1;
  if (activeRuleImage != transitionRuleImage) DeleteImage(activeRuleImage);
  activeRuleImage = -1;
}

bool Game_RunState::CursorClipWanted() const {
  return gWindowModeFlag != 0 && cursorClip != 0 && cursorClipEnabled != 0;
}

void Game_RunState::ClipCursorToWindow(int32_t mode) {
  if (mode != -1) cursorClip = std::clamp(mode, 0, 1);
  if (!CursorClipWanted()) {
    PlatformClipCursor(0, 0, 0);
    return;
  }
  const double scale = PlatformGetWindowScale();
  PlatformClipCursor(1, static_cast<int32_t>(gScreenWidth * scale), static_cast<int32_t>(gScreenHeight * scale));
}

void ResetRunState() { gGameRunState = Game_RunState(); }
