#include "data/game_shutdown.h"

#include "platform/platform.h"

namespace {
ProgramExit* gProgramExit = nullptr;
}  // namespace

void InstallProgramExit(ProgramExit* exit) { gProgramExit = exit; }

void ShutdownGame(int32_t exitCode) {
  if (gProgramExit) gProgramExit->Shutdown(exitCode);
  EndProgram(exitCode);
}

void RestartGame() {
  if (gProgramExit) gProgramExit->Restart();
  EndProgram(0);
}
