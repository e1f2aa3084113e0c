/*
 * Ends an interpreter's event and, for the main interpreter at depth 0, turns the map event it ran
 * back to its facing from before the run, finding that event by id on the current map.
 */
#include "interpreter/event_end.h"

#include "state/game_interpreter.h"
#include "state/run_state.h"
#include "world/game_event.h"
#include "world/game_map.h"

namespace {

// False when the map has no such event.
bool RestoreTurn(int32_t mapEventId) {
  for (Game_Event& event : gMap.events) {
    if (event.id != mapEventId) continue;
    if (event.eventRunning) {
      event.eventRunning = 0;
      if (!event.directionFixed && event.directionBeforeEvent != 0) {
        event.direction = static_cast<int16_t>(event.directionBeforeEvent);
      }
    }
    // An event that is found but not running still counts as found, so FinishEvent forgets it all
    // the same.
    return true;
  }
  return false;
}

}  // namespace

void FinishEvent(Game_Interpreter& in) {
  in.EndEvent();
  // A pending reload skips the turn-back and leaves mapEvent as it was; an id missing from the map
  // also leaves it, because RestoreTurn then returns false.
  if (gGameRunState.reloadPending) return;
  if (in.isMainInterpreter == 1 && in.callDepth == 0 && RestoreTurn(in.mapEvent)) in.mapEvent = -1;
}
