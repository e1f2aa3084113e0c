// The frame loop (Game_Scene::RunFrames): waits for each frame's time slot,
// decides whether the frame is drawn, shows the previous frame, reads the
// input, runs the frame update, the function keys and the frame clock.
#include <algorithm>
#include <cstdint>

#include "app/frame_clock.h"
#include "app/frame_steps.h"
#include "app/function_keys.h"
#include "app/game_scene.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

// The measured rate from which the precise method is used.
constexpr int32_t kPreciseMethodFps = 54;
// The precise method settles each frame this long after the previous start,
// whatever the frame speed.
constexpr int64_t kPreciseFrameUs = 16650;

// Nearest integer as the loop takes it: add 0.5 and truncate.
int32_t Nearest(double value) { return static_cast<int32_t>(value + 0.5); }

void ShiftDurations(std::array<int32_t, 3>& durations, int32_t newest) {
  durations[2] = durations[1];
  durations[1] = durations[0];
  durations[0] = newest;
}

// Leaving the loop because the main state word changed.
void LeaveFrames(Game_Scene& scene) {
  scene.CloseWindows();
  NoteFrameStep("MidiStop");
  MidiStop();
  NoteFrameStep("StopSe");
  StopSe(0);
  NoteFrameStep("ReleaseSoundCache(1)");
  ReleaseSoundCache(true);
}

}  // namespace

void Game_Scene::RunFrames() {
  reservedTiming = -1;
  drawRateSum = 0.0f;
  frameStartMs = PlatformGetTimeMs();
  Reset();
  const double period = gFrameSpeed * 16.6;
  framePeriodMs = nominalPeriodMs = Nearest(period);
  frameDurationsMs.fill(nominalPeriodMs);
  threePeriodsMs = Nearest(period * 3);
  // Locals of one run of the loop: they start at 0 whenever it is entered.
  int32_t skipCount = 0;
  int32_t latenessMs = 0;

  PlatformProcessMessages();
  gInput.padHatUsable = 1;
  PlatformProcessMessages();
  // A hat that is not centred as the loop starts gives no directions until
  // it reads centred once.
  PlatformJoypadDirectInputState hat;
  PlatformGetJoypadDirectInputState(1, &hat);
  if (hat.pov[0] != -1) gInput.padHatUsable = 0;

  for (;;) {
    if (PlatformProcessMessages() != 0) return;
    drawThisFrame = 0;
    drawRateSum += gGameSystem.drawRate;

    if (gGameSystem.programFps >= kPreciseMethodFps) {
      ShiftDurations(frameDurationsMs, PlatformGetTimeMs() - frameStartMs);
      PlatformWait(std::max(0, 16 - frameDurationsMs[0]));
      // The coarse wait ends about 16 ms after the start; the microsecond
      // clock settles the rest. A reading before the start keeps waiting.
      for (;;) {
        if (PlatformProcessMessages() != 0) break;
        if (PlatformGetTimeUs() - frameStartUs > kPreciseFrameUs) break;
      }
      latenessMs = 0;
      if (drawRateSum >= 1.0f) drawThisFrame = 1;
    } else {
      const int32_t now = PlatformGetTimeMs();
      const int32_t late = now - framePeriodMs - frameStartMs;
      latenessMs += std::max(0, late);
      if (!drewLastFrame) latenessMs = late;
      ShiftDurations(frameDurationsMs, now - frameStartMs);
      if (latenessMs > 0) {
        // Behind: skip the drawing, but never twice in a row.
        ++skipCount;
        drawThisFrame = 0;
        if (skipCount > 1) {
          if (drawRateSum >= 1.0f) drawThisFrame = 1;
          skipCount = 0;
          latenessMs = 0;
        }
      } else {
        if (drewLastFrame) {
          const int32_t sum = frameDurationsMs[0] + frameDurationsMs[1] + frameDurationsMs[2];
          const int32_t wait = std::max(0, threePeriodsMs - sum);
          PlatformWait(wait);
          frameDurationsMs[0] += wait;
        }
        skipCount = 0;
        if (drawRateSum >= 1.0f) drawThisFrame = 1;
      }
    }

    frameStartMs = PlatformGetTimeMs();
    frameStartUs = PlatformGetTimeUs();
    if (drewLastFrame) PlatformFlipScreen();
    NoteFrameStep("InputState::Update");
    gInput.Update();

    if (gReplayPlaying && gReplayEnded) {
      gReplayPlaying = 0;
      gReplayEnded = 0;
      gGameRunState.mainState = kMainResetToTitle;
      CloseWindows();
      return;
    }

    auto& starts = gGameRunState.frameStartTimes;
    std::copy_backward(starts.begin(), starts.end() - 1, starts.end());
    starts[0] = PlatformGetTimeUs();

    UpdateFrame();
    if (gGameRunState.mainState == kMainQuit) return;

    NoteFrameStep("HandleFunctionKeys");
    HandleFunctionKeys();
    TickFrameClock(true);

    ++gFramesRun;
    if (gFrameLimit > 0 && gFramesRun >= gFrameLimit) gGameRunState.mainState = kMainQuit;

    if (gGameRunState.mainState != kMainRunning) {
      LeaveFrames(*this);
      return;
    }

    framePeriodMs = nominalPeriodMs;
    if (gReplayPlaying) {
      // The keys as the devices give them: confirm plays fast (faster still
      // with sub), cancel ends the playback.
      if (gInput.rawConfirmHeld) framePeriodMs = gInput.rawSubHeld ? 1 : 5;
      if (gInput.rawCancelHeld) gReplayEnded = 1;
    }
  }
}
