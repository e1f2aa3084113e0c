/*
 * Parses the script, adds `base` to each event's frame and writes the events back one per line as
 * frame, kind, then the arguments, separated by spaces.
 */
#include "support/input_scripts.h"

#include "platform/backends/input_script.h"

std::string ShiftInputScript(const std::string& script, int32_t base) {
  std::string shifted;
  for (const InputScriptEvent& e : ParseInputScript(script, nullptr)) {
    shifted += std::to_string(e.frame + base) + " " + e.kind;
    for (const std::string& arg : e.args) shifted += " " + arg;
    shifted += "\n";
  }
  return shifted;
}
