/*
 * Holds the two hooks as file-static pointers that start at do-nothing placeholders. A setter
 * given null puts the placeholder back, so the call-through functions always call the pointer
 * directly with no null check.
 */
#include "interpreter/interpreter_seams.h"

namespace {

bool NoMapEvent(int32_t) { return false; }
void NoStringWrite(Game_Interpreter&, int32_t, const std::string&) {}

MapEventTurnRestorer gTurnRestorer = NoMapEvent;
InterpreterStringWriter gStringWriter = NoStringWrite;

}  // namespace

void SetMapEventTurnRestorer(MapEventTurnRestorer restorer) { gTurnRestorer = restorer ? restorer : NoMapEvent; }
bool RestoreTurnedMapEvent(int32_t mapEventId) { return gTurnRestorer(mapEventId); }

void SetInterpreterStringWriter(InterpreterStringWriter writer) {
  gStringWriter = writer ? writer : NoStringWrite;
}
void StoreInterpreterString(Game_Interpreter& interpreter, int32_t id, const std::string& text) {
  gStringWriter(interpreter, id, text);
}
