// Start-up: turns the command line and the game folder into a running
// platform with the game's basic data and databases loaded and the main
// scene built. The first half of RunGame (run_game.h); runs once per run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Game_Scene;

// The player's own version, major * 100 + minor (1.00 is 100): start-up
// sets gProgramVersion to it (a game reads it as a system variable, and the
// basic data's loader warns of data made by a newer program), and
// "--version" prints it (ProgramVersionText).
constexpr int32_t kProgramVersion = 100;
// "1.00", as the messages write a version.
std::string ProgramVersionText();

// Runs every step of start-up in order. `arguments` are the program's
// arguments without the program name. False after a failure's message box
// (the caller then ends the program through ShutdownGame).
bool StartUp(const std::vector<std::string>& arguments, std::unique_ptr<Game_Scene>& scene);

// Sets the window title of a start-up stage (-1 before the platform
// starts, 0 after, 1 after pre-loading, 2 to 4 on every outer-loop pass).
void SetStartupTitle(int32_t stage);
