/*
 * Adapts the interpreter to the EventRunner interface. One static instance forwards frame updates,
 * trigger checks and the common-events-loaded notice to the interpreter's own functions, and
 * installing hands over that instance's address.
 */
#include "interpreter/interpreter_runner.h"

#include "interpreter/interpreter_run.h"
#include "interpreter/speedup.h"
#include "state/game_interpreter.h"
#include "world/event_runner.h"

namespace {

class InterpreterRunner final : public EventRunner {
 public:
  void Update(Game_Interpreter& interpreter) override { RunInterpreterFrame(interpreter); }
  void CheckTrigger(CommonEventRunner& runner) override { CheckCommonEventTriggerOf(runner); }
  void CommonEventsLoaded() override { OptimizeCommonEvents(); }
};

InterpreterRunner gInterpreterRunner;

}  // namespace

void InstallInterpreterAsEventRunner() { InstallEventRunner(&gInterpreterRunner); }
