/*
 * Keeps the one installed EventRunner in a file-local pointer and forwards the three free
 * functions to it. With none installed, each call does nothing.
 */
#include "world/event_runner.h"

#include <utility>

namespace {
EventRunner* gEventRunner = nullptr;
}  // namespace

EventRunner* InstallEventRunner(EventRunner* runner) { return std::exchange(gEventRunner, runner); }

void UpdateInterpreter(Game_Interpreter& interpreter) {
  if (gEventRunner) gEventRunner->Update(interpreter);
}

void CheckCommonEventTrigger(CommonEventRunner& runner) {
  if (gEventRunner) gEventRunner->CheckTrigger(runner);
}

void PrepareLoadedCommonEvents() {
  if (gEventRunner) gEventRunner->CommonEventsLoaded();
}
