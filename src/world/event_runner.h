// How the map runs its events: one frame of the interpreter of a map-event
// page or of a common-event runner, the trigger check of a runner, and the
// preparation of common events loaded again. The interpreter implements it
// and start-up installs it once (InstallShellServices); tests that watch the
// map run events install an EventRunnerStub for their length. Without a
// runner no event runs.
#pragma once

struct CommonEventRunner;
struct Game_Interpreter;

class EventRunner {
 public:
  virtual ~EventRunner() = default;
  // One frame of an interpreter.
  virtual void Update(Game_Interpreter& interpreter) = 0;
  // Starts or stops a runner's interpreter by its common event's trigger.
  virtual void CheckTrigger(CommonEventRunner& runner) = 0;
  // The common events were loaded again (gCommonEvents): prepares them to
  // run (the interpreter's speed-up pass).
  virtual void CommonEventsLoaded() = 0;
};
// Installs the runner (null: none) and returns the one it replaces.
EventRunner* InstallEventRunner(EventRunner* runner);

// Through the installed runner; nothing without one.
void UpdateInterpreter(Game_Interpreter& interpreter);
void CheckCommonEventTrigger(CommonEventRunner& runner);
void PrepareLoadedCommonEvents();
