// The orderly end of the program, declared here for every floor and
// implemented by the application shell: what start-up acquired is released,
// Game.ini is written with the start flag cleared and the program ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Closes the debug window, stops the download, releases the pre-loaded
// archives, every platform resource and the private fonts, writes Game.ini
// (Start=0 and the frame-skip mode in force) and ends the program through
// EndProgram with `exitCode` (0 after an orderly run; start-up failures pass
// 1). Never returns. Main thread only.
[[noreturn]] void ShutdownGame(int32_t exitCode = 0);

// Restarts the program: releases and writes what ShutdownGame does, starts
// the program again with the arguments it was started with (RestartCommand)
// and ends this one with exit status 0. Never returns. Main thread only.
[[noreturn]] void RestartGame();
// The program's own file followed by the arguments it was started with.
std::vector<std::string> RestartCommand();
