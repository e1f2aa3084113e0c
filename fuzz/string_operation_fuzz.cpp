// The in-variable operations of the string operation command (first line,
// first and last character, delete, replace, before and after, escape
// stripping) and the conversions of internal text codes, over arbitrary
// texts with damaged codes.
//
// Input: byte 0 the operation (the file, folder and query operations become
// 0), byte 1 bit 0 the source kind (literal or variable) and bit 1 the
// variant bit, byte 2 where the rest splits into the target's text and the
// source text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/game_data/event_command.h"
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/string_input.h"
#include "interpreter/commands/string_operation.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"

namespace {

constexpr int32_t kTarget = 3000000;
constexpr int32_t kSource = 3000001;

bool Setup() {
  ResetRunState();
  RebuildGameSystem();
  RebuildGameVariables();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 3) return 0;
  int32_t op = data[0] & 0xF;
  if (op == 5 || op == 6 || op == 7 || op == 14) op = 0;
  const int32_t option = (op << 8) | (data[1] & 1) | ((data[1] & 2) ? 0x40000 : 0);
  const size_t rest = size - 3;
  const size_t split = data[2] % (rest + 1);
  const std::string target(reinterpret_cast<const char*>(data) + 3, split);
  const std::string source(reinterpret_cast<const char*>(data) + 3 + split, rest - split);

  SetStringVariable(kTarget, nullptr, target);
  SetStringVariable(kSource, nullptr, source);
  EventCommand command;
  command.args = {122, kTarget, option, kSource};
  command.strings = {source, target};
  {
    // The command's steps without its file, folder and query operations
    // (the operations above never name one).
    Game_Interpreter in;
    in.currentCommand = &command;
    string_operation::Run run{in, command};
    if (string_operation::ReadTexts(run) && string_operation::RunVariableTextOperation(run)) {
      string_operation::Store(run);
    }
  }
  TextCodesToEscapes(source);
  StringInputInitialText(target, data[0]);
  return 0;
}
