#include "world/event_runner.h"

namespace {
EventRunner* gEventRunner = nullptr;
}  // namespace

void InstallEventRunner(EventRunner* runner) { gEventRunner = runner; }

void UpdateInterpreter(Game_Interpreter& interpreter) {
  if (gEventRunner) gEventRunner->Update(interpreter);
}

void CheckCommonEventTrigger(CommonEventRunner& runner) {
  if (gEventRunner) gEventRunner->CheckTrigger(runner);
}

void PrepareLoadedCommonEvents() {
  if (gEventRunner) gEventRunner->CommonEventsLoaded();
}
