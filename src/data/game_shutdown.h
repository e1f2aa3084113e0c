// The orderly end of the program, reachable from every floor: what start-up
// acquired is released, Game.ini is written with the start flag cleared and
// the program ends. The shell installs its exit once at start-up
// (InstallShellServices); without one the program ends at once
// (EndProgram).
#pragma once

#include <cstdint>

class ProgramExit {
 public:
  virtual ~ProgramExit() = default;
  // See ShutdownGame and RestartGame.
  [[noreturn]] virtual void Shutdown(int32_t exitCode) = 0;
  [[noreturn]] virtual void Restart() = 0;
};
// Installs the exit (null: none) and returns the one it replaces.
ProgramExit* InstallProgramExit(ProgramExit* exit);

// Closes the debug window, stops the download, releases the pre-loaded
// archives, every platform resource and the private fonts, writes Game.ini
// (Start=0 and the frame-skip mode in force) and ends the program through
// EndProgram with `exitCode` (0 after an orderly run; start-up failures and
// errors that end the game pass 1). Never returns. Main thread only.
[[noreturn]] void ShutdownGame(int32_t exitCode = 0);

// Restarts the program: releases and writes what ShutdownGame does, starts
// the program again with the arguments it was started with and ends this
// one with exit status 0. Never returns. Main thread only.
[[noreturn]] void RestartGame();
