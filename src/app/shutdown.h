// The one orderly exit of the program: releases what start-up acquired,
// writes Game.ini with the start flag cleared (once start-up has read it:
// a start that failed writes nothing) and ends the program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_shutdown.h"  // ShutdownGame

// The frame-skip mode ShutdownGame writes: the mode in use once the outer
// loop has applied the setting, else the setting read from Game.ini (so a
// failed start keeps the user's choice).
int32_t FrameSkipToWrite();

// Whether a program that ends with `exitCode` ends a start that failed: a
// failure before the game's first frame (gGameStarted), which leaves the
// game folder as the start found it.
bool StartFailed(int32_t exitCode);

// The program's own file followed by the arguments it was started with.
std::vector<std::string> RestartCommand();

// Installs the shell's release and Game.ini writing as the program's exit
// (ShutdownGame, RestartGame); start-up calls it.
void InstallShellExit();
