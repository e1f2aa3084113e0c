#include "interpreter/interpreter_seams.h"

namespace {

bool NoMapEvent(int32_t) { return false; }
void NoStringInput(int32_t) {}
void NoStringWrite(Game_Interpreter&, int32_t, const std::string&) {}

MapEventTurnRestorer gTurnRestorer = NoMapEvent;
StringInputDeleter gStringInputDeleter = NoStringInput;
InterpreterStringWriter gStringWriter = NoStringWrite;

}  // namespace

void SetMapEventTurnRestorer(MapEventTurnRestorer restorer) { gTurnRestorer = restorer ? restorer : NoMapEvent; }
bool RestoreTurnedMapEvent(int32_t mapEventId) { return gTurnRestorer(mapEventId); }

void SetStringInputDeleter(StringInputDeleter deleter) {
  gStringInputDeleter = deleter ? deleter : NoStringInput;
}
void DeleteStringInput(int32_t handle) { gStringInputDeleter(handle); }

void SetInterpreterStringWriter(InterpreterStringWriter writer) {
  gStringWriter = writer ? writer : NoStringWrite;
}
void StoreInterpreterString(Game_Interpreter& interpreter, int32_t id, const std::string& text) {
  gStringWriter(interpreter, id, text);
}

namespace {

int32_t ConfirmedInput(int32_t) { return 1; }
std::string EmptyInputText(int32_t) { return std::string(); }

StringInputPlatform gStringInputPlatform{ConfirmedInput, EmptyInputText};

}  // namespace

void SetStringInputPlatform(const StringInputPlatform& platform) {
  gStringInputPlatform.state = platform.state ? platform.state : ConfirmedInput;
  gStringInputPlatform.text = platform.text ? platform.text : EmptyInputText;
}
int32_t StringInputState(int32_t handle) { return gStringInputPlatform.state(handle); }
std::string StringInputText(int32_t handle) { return gStringInputPlatform.text(handle); }
