// The string operation command (code 122) step by step: the texts, the
// operation (the file, folder and query operations among them), the store.
// Apart from the steps, so that what runs only the operations inside the
// variables links no file, folder or sound code.
#include "interpreter/commands/command_families.h"
#include "interpreter/commands/string_operation.h"
#include "state/game_interpreter.h"

using namespace string_operation;

uint8_t StringOperation(Game_Interpreter& in) {
  if (in.currentCommand == nullptr) return 1;
  Run run{in, *in.currentCommand};
  if (!ReadTexts(run)) return 0;
  Next next = Next::Store;
  if (!RunVariableTextOperation(run)) {
    switch (OperationCodeOf(run)) {
      case 5: next = QueryOrReadTextFile(run); break;
      case 6: next = WriteTextFile(run); break;
      case 7: next = ListFolder(run); break;
      case 14: next = ReadFileAsBase64(run); break;
      default: break;
    }
  }
  if (next == Next::Store) Store(run);
  return 1;
}

CommandResult RunStringCommand(Game_Interpreter& in, int32_t /*code*/, CommandResult /*kind*/) {
  return StringOperation(in) ? CommandResult::Done : CommandResult::NotDone;
}
