#include "interpreter/interpreter_hooks.h"

#include <string>

#include "interpreter/game_interpreter.h"
#include "interpreter/interpreter_seams.h"
#include "world/world_seams.h"

namespace {
void UpdateOne(Game_Interpreter& interpreter) { interpreter.Update(); }
// A string input closed by its interpreter's end stores through the
// interpreter, as every event write does.
void StoreThroughInterpreter(Game_Interpreter& interpreter, int32_t id, const std::string& text) {
  interpreter.SetString(id, text);
}
}  // namespace

void InstallInterpreterHooks() {
  SetInterpreterUpdater(&UpdateOne);
  SetCommonEventTriggerCheck(&CheckCommonEventTriggerOf);
  SetInterpreterStringWriter(&StoreThroughInterpreter);
}
