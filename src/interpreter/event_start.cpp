// How events start: the main interpreter takes the next event when idle,
// and parallel common events get or lose their interpreter by trigger.
#include <cstddef>

#include "data/game_data/common_event.h"
#include "interpreter/interpreter_run.h"
#include "interpreter/interpreter_runner.h"
#include "interpreter/label_scan.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "world/common_event_runner.h"
#include "world/game_map.h"

namespace {

// Branch-state slots below this count are zeroed whenever a copied command list starts.
constexpr int32_t kFirstBranchStatesCleared = Game_Interpreter::kClearedBranchStates;

// The start condition of common event `number`, its variable read without
// a map override; this-common-event IDs name the event's own self variable.
bool CommonEventConditionHolds(const CommonEvent& event, int32_t number) {
  int32_t id = event.conditionVariable;
  if (ThisCommonEventSelfIds.Contains(id)) {
    // A this-common-event ID keeps its last two digits as the slot and adds 15000000 + number *
    // 100, so common event 3 with slot 7 reads variable 15000307.
    id = static_cast<int32_t>(15000000u + static_cast<uint32_t>(number) * 100u + static_cast<uint32_t>(id % 100));
  }
  // Bits 4..7 of the condition byte pick the comparison kind; the low nibble holds the trigger.
  return NumberConditionHolds(GetVariable(id), event.conditionValue, (event.condition >> 4) & 15);
}

void BeginCopiedList(Game_Interpreter& in) {
  in.commandList = &in.commandCopy;
  in.line = 0;
  for (int32_t i = 0; i < kFirstBranchStatesCleared; ++i) in.SetBranchState(i, 0);
}

}  // namespace

// Takes at most one event per call, in this order: a reserved common event, then the first map
// event with a start request, then the first auto-start common event whose condition holds.
void StartNextEvent(Game_Interpreter& in) {
  if (gMap.refreshEventsRequest) gMap.RefreshEvents();

  int32_t reserved = gGameRunState.reservedCommonEvent;
  if (reserved >= 0) {
    gGameRunState.reservedCommonEvent = -1;
    // A reservation of a number that names no common event is dropped.
    if (static_cast<size_t>(reserved) < gCommonEvents.size()) {
      in.commandCopy = gCommonEvents[static_cast<size_t>(reserved)].commands;
      // The running map event is carried across Reset, so a reserved common event still names it.
      int32_t keptMapEvent = in.mapEvent;
      in.Reset();
      in.mapEvent = keptMapEvent;
      in.mapId = gMap.mapId;
      in.commonEvent = reserved;
      BeginCopiedList(in);
      return;
    }
  }

  for (Game_Event& event : gMap.events) {
    if (!event.startRequest || event.erased != 0) continue;
    // Trigger 1 keeps its start request and is not turned. Any other trigger uses up the request
    // and, unless the event is already running, saves its direction for FinishEvent to restore
    // before it faces the player.
    if (event.trigger != 1) {
      event.startRequest = 0;
      if (!event.eventRunning) {
        event.directionBeforeEvent = event.direction;
        event.TurnTowardPlayer();
        event.eventRunning = 1;
      }
    }
    in.commandCopy = event.commands;
    in.Reset();
    in.mapId = gMap.mapId;
    in.mapEvent = event.id;
    in.commonEvent = -1;
    BeginCopiedList(in);
    return;
  }

  for (const CommonEvent& event : in.autoStartEvents) {
    if ((event.condition & 15) != 1) continue;
    if (!CommonEventConditionHolds(event, event.id)) continue;
    in.commandCopy = event.commands;
    // Read before Reset, since `event` refers into the interpreter's own autoStartEvents.
    int32_t number = event.id;
    in.Reset();
    in.mapId = gMap.mapId;
    in.mapEvent = -1;
    in.commonEvent = number;
    BeginCopiedList(in);
    return;
  }
}

// Trigger 3 always runs and trigger 2 runs while its condition holds; a number out of range runs
// nothing. An interpreter is added only when the runner has none, and all of them are cleared once
// the event should not run.
void CheckCommonEventTriggerOf(CommonEventRunner& runner) {
  bool shouldRun = false;
  if (runner.commonEvent >= 0 && static_cast<size_t>(runner.commonEvent) < gCommonEvents.size()) {
    const CommonEvent& event = gCommonEvents[static_cast<size_t>(runner.commonEvent)];
    int32_t trigger = event.condition & 15;
    shouldRun = trigger == 3 || (trigger == 2 && CommonEventConditionHolds(event, runner.commonEvent));
  }
  if (shouldRun && runner.interpreters.empty()) {
    Game_Interpreter& in = runner.interpreters.emplace_back();
    in.stringInputHandle = 0;
    in.callDepth = 0;
    in.isMainInterpreter = 0;
    in.Reset();
    in.commandList = nullptr;
    in.isParallel = 1;
  } else if (!shouldRun && !runner.interpreters.empty()) {
    runner.interpreters.clear();
  }
}
