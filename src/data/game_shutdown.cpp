/*
 * Keeps the installed ProgramExit; EndProgram runs only when none is installed, since its methods
 * never return.
 */
#include "data/game_shutdown.h"

#include <utility>

#include "platform/platform.h"

namespace {
ProgramExit* gProgramExit = nullptr;
}  // namespace

ProgramExit* InstallProgramExit(ProgramExit* exit) { return std::exchange(gProgramExit, exit); }

void ShutdownGame(int32_t exitCode) {
  if (gProgramExit) gProgramExit->Shutdown(exitCode);
  EndProgram(exitCode);
}

void RestartGame() {
  if (gProgramExit) gProgramExit->Restart();
  EndProgram(0);
}
