/*
 * Starts the message-box process, then passes the arguments after the program name to RunProgram.
 */
#include <string>
#include <vector>

#include "app/run_game.h"
#include "platform/window/window.h"

int main(int argc, char** argv) {
  PlatformEnterMessageBoxProcess();
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return RunProgram(arguments);
}
