#include "interpreter/interpreter_hooks.h"

#include "interpreter/game_interpreter.h"
#include "world/world_seams.h"

namespace {
void UpdateOne(Game_Interpreter& interpreter) { interpreter.Update(); }
}  // namespace

void InstallInterpreterHooks() {
  SetInterpreterUpdater(&UpdateOne);
  SetCommonEventTriggerCheck(&CheckCommonEventTriggerOf);
}
