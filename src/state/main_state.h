// The values of Game_RunState's main state word, which drives the outer
// loop, and of gResetReason, which tells why the game last went back to
// the title (system variable 120). Both stay plain int32_t words: the
// system variables read and write their numbers.
#pragma once

#include <cstdint>

enum MainState : int32_t {
  kMainQuit = -1,
  // Back to the title: the outer loop starts the game again.
  kMainResetToTitle = 0,
  // The frame loop runs.
  kMainRunning = 1,
};

enum ResetReason : int32_t { kResetNone = 0, kResetByKey = 1, kResetByEvent = 2 };
