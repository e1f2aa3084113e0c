// The dispatcher for callers other than the frame update (which inlines
// the loop).
#include "interpreter/dispatch_loop.h"
#include "interpreter/interpreter_run.h"

uint8_t DispatchCommands(Game_Interpreter& in) { return RunDispatchLoop(in); }
