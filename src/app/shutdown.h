// The one orderly exit of the program: releases what start-up acquired,
// writes Game.ini with the start flag cleared (once start-up has read it:
// a start that failed before writes nothing) and ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_shutdown.h"  // ShutdownGame

// The frame-skip mode ShutdownGame writes: the mode in use once the outer
// loop has applied the setting, else the setting read from Game.ini (so a
// failed start keeps the user's choice).
int32_t FrameSkipToWrite();

// The program's own file followed by the arguments it was started with.
std::vector<std::string> RestartCommand();

// Installs the shell's release and Game.ini writing as the program's exit
// (ShutdownGame, RestartGame); start-up calls it.
void InstallShellExit();
