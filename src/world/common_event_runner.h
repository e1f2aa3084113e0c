// A runner of one parallel or always-running common event (trigger kinds 2
// and 3): the common event's number and at most one interpreter, which the
// trigger check starts and stops. The current map builds its runners.
#pragma once

#include <cstdint>
#include <vector>

#include "state/game_interpreter.h"

struct CommonEventRunner {
  int32_t commonEvent = 0;
  // Empty, or the one interpreter running the common event.
  std::vector<Game_Interpreter> interpreters;
};
