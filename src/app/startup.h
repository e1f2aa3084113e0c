// Start-up: turns the command line and the game folder into a running
// platform with the game's basic data and databases loaded and the main
// scene built. The first half of RunGame (run_game.h); runs once per run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Game_Scene;

// The player's own release, major * 100 + minor (1.00 is 100).
constexpr int32_t kPlayerRelease = 100;
// The newest version of the authoring tool whose games the player plays as
// they were made, on the tool's scale (3.99: the tool's whole 3.x line; the
// data's behaviour changes stop at 3.19 and later data plays in its newest
// form). Start-up sets gProgramVersion to it: games read it as a system
// variable, and the basic data's loader warns only of data made by a later
// tool.
constexpr int32_t kPlaysToolVersion = 399;
// What "--version" prints: the player's release and the tool versions it
// plays, "varn-player 1.00 (plays games made with versions up to 3.99 of
// the authoring tool)".
std::string VersionLine();

// Runs every step of start-up in order. `arguments` are the program's
// arguments without the program name. False after a failure's message box
// (the caller then ends the program through ShutdownGame).
bool StartUp(const std::vector<std::string>& arguments, std::unique_ptr<Game_Scene>& scene);

// Sets the window title of a start-up stage (-1 before the platform
// starts, 0 after, 1 after pre-loading, 2 to 4 on every outer-loop pass).
void SetStartupTitle(int32_t stage);
