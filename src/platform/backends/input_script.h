// The headless back end's input script (the format is in backend.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct InputScriptEvent {
  int32_t frame = 0;
  std::string kind;
  std::vector<std::string> args;
};

// Parses the script; lines that cannot be played go to `problems`.
std::vector<InputScriptEvent> ParseInputScript(std::string_view text, std::vector<std::string>* problems);
// Loads the file that VARN_INPUT_SCRIPT names, if any.
void LoadInputScriptFromEnvironment();
// Applies every event due by `frame` to the device state.
void PlayInputScript(int32_t frame);
