// A small running game for the frame loop, frame update and transfer tests:
// fresh live records, a current map (id 1, no file needed), the frame clock
// at rest and every frame step recorded with the virtual time it ran at.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame_clock.h"
#include "app/frame_steps.h"
#include "app/game_scene.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "support/event_runner_stub.h"
#include "support/shell_values_guard.h"
#include "world/game_map.h"
#include "world/game_player.h"

struct RecordedStep {
  std::string name;
  int64_t us;
};

inline std::vector<RecordedStep>& RecordedSteps() {
  static std::vector<RecordedStep> steps;
  return steps;
}

class FrameFixture {
 public:
  // The live map and player are put back as they were found.
  FrameFixture() : savedMap_(gMap), savedPlayer_(gPlayer) {
    PlatformHeadlessResetDevices();
    PlatformIsCloseRequested(1);
    PlatformSetScreenMode(640, 480);
    RebuildMap();
    gMap.mapId = 1;
    RebuildPlayer();
    RebuildGameSystem();
    ResetRunState();
    gGameRunState.mainState = 1;
    ResetFrameClock();
    gFramesRun = 0;
    gFrameLimit = 0;
    gLoadAbort = 0;
    gDrawSkipRequest = 0;
    gTransitionOnly = 0;
    gReplayPlaying = 0;
    gReplayEnded = 0;
    RecordedSteps().clear();
    SetFrameStepObserver([](const char* step) { RecordedSteps().push_back({step, PlatformGetTimeUs()}); });
  }
  ~FrameFixture() {
    SetFrameStepObserver(nullptr);
    PlatformHeadlessResetDevices();
    PlatformIsCloseRequested(1);
    gFrameLimit = 0;
    gFramesRun = 0;
    gLoadAbort = 0;
    gReplayPlaying = 0;
    gReplayEnded = 0;
    ResetRunState();
    gMap = savedMap_;
    gPlayer = savedPlayer_;
  }
  FrameFixture(const FrameFixture&) = delete;
  FrameFixture& operator=(const FrameFixture&) = delete;

  // The names of the recorded steps, in order.
  static std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const auto& s : RecordedSteps()) names.push_back(s.name);
    return names;
  }
  // Per frame of a frame-loop run (a frame starts with its input update):
  // 'D' when it was drawn, '-' when not.
  static std::string DrawPattern() {
    std::string pattern;
    for (const auto& s : RecordedSteps()) {
      if (s.name == "InputState::Update") pattern += '-';
      if (s.name == "UpdateTitleBar" && !pattern.empty()) pattern.back() = 'D';
    }
    return pattern;
  }
  // The virtual times at which the frames started.
  static std::vector<int64_t> FrameStarts() {
    std::vector<int64_t> starts;
    for (const auto& s : RecordedSteps()) {
      if (s.name == "InputState::Update") starts.push_back(s.us);
    }
    return starts;
  }

  ShellValuesGuard shell;
  // The map runs no event unless a test says what running one does.
  EventRunnerStub runner;

 private:
  Game_Map savedMap_;
  Game_Player savedPlayer_;
};
