// The one orderly exit of the program: releases what start-up acquired,
// writes Game.ini with the start flag cleared and ends the program.
#pragma once

#include <cstdint>

// Closes the debug window, stops the download, releases the pre-loaded
// archives, every platform resource and the private fonts, writes Game.ini
// (Start=0 and the frame-skip mode in force) and ends the program through
// EndProgram with `exitCode` (0 after an orderly run; start-up failures pass
// 1). Never returns. Main thread only.
[[noreturn]] void ShutdownGame(int32_t exitCode = 0);

// The frame-skip mode ShutdownGame writes: the mode in use once the outer
// loop has applied the setting, else the setting read from Game.ini (so a
// failed start keeps the user's choice).
int32_t FrameSkipToWrite();
