#include "interpreter/commands/string_input.h"

#include <algorithm>

#include "data/game_basic_data.h"
#include "data/text_utils.h"
#include "interpreter/game_interpreter.h"
#include "platform/fonts.h"
#include "state/run_state.h"

bool OpenStringInput(Game_Interpreter& /*in*/, const StringInputRequest& /*request*/) {
  // Another interpreter's input is open: wait for it to end.
  if (gGameRunState.stringInputOpen != 0) return false;
  // Placeholder until the input field exists: nothing is opened.
  return true;
}

int32_t StringInputMaxLength(int32_t requested) {
  int64_t n = requested;
  if (gDataVersion < 230 || gGameBasicData.utf8 == 0) n = static_cast<int64_t>(static_cast<double>(n) * 1.5);
  return static_cast<int32_t>(std::clamp<int64_t>(n, 4, 5000));
}

std::string StringInputInitialText(const std::string& text, int32_t maxBytes) {
  std::string plain = ReplaceAll(text, std::string_view("\x01\x02\x01", 3), "\\");
  const size_t limit = static_cast<size_t>(std::max(maxBytes, 0));
  size_t end = 0;
  while (end < plain.size()) {
    size_t step = 1;
    if (plain[end] == '\x01' && end + 1 < plain.size()) {
      step = static_cast<size_t>(static_cast<uint8_t>(plain[end + 1])) + 1;
    } else {
      step = static_cast<size_t>(std::max(PlatformGetCharBytes(65001, plain.c_str() + end), 1));
    }
    step = std::min(step, plain.size() - end);
    if (end + step > limit) break;
    end += step;
  }
  plain.resize(end);
  return plain;
}
