#include "interpreter/interpreter_hooks.h"

#include <string>

#include "interpreter/interpreter_seams.h"
#include "state/game_interpreter.h"
#include "world/game_event.h"
#include "world/game_map.h"
#include "world/world_seams.h"

namespace {
void UpdateOne(Game_Interpreter& interpreter) { interpreter.Update(); }
// A string input closed by its interpreter's end stores through the
// interpreter, as every event write does.
void StoreThroughInterpreter(Game_Interpreter& interpreter, int32_t id, const std::string& text) {
  interpreter.SetString(id, text);
}
// The end of a map event's run by the main interpreter: the turn toward
// the player at its start is undone. False when the event is not on the map.
bool RestoreTurn(int32_t mapEventId) {
  for (Game_Event& event : gMap.events) {
    if (event.id != mapEventId) continue;
    if (event.eventRunning) {
      event.eventRunning = 0;
      if (!event.directionFixed && event.directionBeforeEvent != 0) {
        event.direction = static_cast<int16_t>(event.directionBeforeEvent);
      }
    }
    return true;
  }
  return false;
}
}  // namespace

void InstallInterpreterHooks() {
  SetMapEventTurnRestorer(&RestoreTurn);
  SetInterpreterUpdater(&UpdateOne);
  SetCommonEventTriggerCheck(&CheckCommonEventTriggerOf);
  SetInterpreterStringWriter(&StoreThroughInterpreter);
}
