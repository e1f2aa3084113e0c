// The main routine: start-up, then the outer reset loop (which rebuilds the
// whole game on the first run and on every reset to the title) and the
// state loop (which runs the handler of the main state word).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_Scene;

// Start-up, then the loops. Returns false after a start-up failure (a quit
// signal before the game's first frame among them) and true when the state
// loop ended; the caller then runs ShutdownGame. Ends the
// program itself when the window was closed or the common events cannot be
// loaded.
bool RunGame(const std::vector<std::string>& arguments);

// One pass of the outer loop: every graphic released, the basic data and
// the common events read again, every live game object replaced, the main
// interpreter started. `firstPass` is cleared once the databases were
// handled.
void RunOuterLoopPass(bool& firstPass);

// The whole program for a list of arguments (without the program name):
// the program's globals built, RunGame, ShutdownGame. Returns the exit
// status: 0 after an orderly shutdown or "--help" (the usage printed),
// 1 after a start-up failure or when the player ended the game because of
// an error it reported (a map that cannot be loaded), 2 for a word the
// command line does not know (reported with the usage on standard error).
int32_t RunProgram(const std::vector<std::string>& arguments);

// The first of the ten spare rows of sound kind 0 BGM, 1 BGS, 2 SE: the
// row count of System Database type kind + 1 minus 10 (-11 when the type is
// missing), so that the type's last ten rows are the spare ones.
int32_t SpareSoundStart(int32_t kind);
