// Input updates driven by the headless input script: each Frame() applies
// the given script lines now, runs one InputState::Update and shows a
// frame, as the frame loop does.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "state/game_system.h"
#include "support/shell_values_guard.h"

class InputFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatformHeadlessResetDevices();
    PlatformSetScreenMode(64, 48);
    RebuildGameSystem();
    ResetReplayLog();
    gInput = InputState{};
  }
  void TearDown() override {
    PlatformHeadlessResetDevices();
    ResetReplayLog();
    gInput = InputState{};
    RebuildGameSystem();
  }

  // Script lines without frame numbers ("key+ Z", "pad xbox360"), one a
  // line, applied before this update.
  void Frame(const std::string& lines = "") {
    const int32_t now = PlatformHeadlessPresentCount();
    std::istringstream in(lines);
    std::string script;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) script += std::to_string(now) + " " + line + "\n";
    }
    ASSERT_TRUE(PlatformHeadlessLoadInputScript(script));
    PlatformProcessMessages();
    gInput.Update();
    PlatformFlipScreen();
  }
  // `count` updates with no change.
  void Frames(int count) {
    for (int k = 0; k < count; ++k) Frame();
  }

  ShellValuesGuard shell_;
};
