// The program's own globals: the command line and test-play switches, the
// settings of Game.ini, what start-up acquired (private fonts, pre-loaded
// archives) and the shell's indexes. ConstructProgramGlobals builds every
// global of the program that start-up relies on, those of the other
// subsystems included, in one fixed order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "state/shell_values.h"  // gTestPlay, gTestOptions, gResetReason and the Game.ini values the records read

// Command line and test play.
extern std::string gCommandLine;                    // the whole command line, as one text
extern std::vector<std::string> gCommandArguments;  // its words, for a restart
extern std::string gSystemLanguageName;             // the system's language in English ("Japanese", ...)

// What start-up acquired and shutdown releases (paths relative to the game
// folder for fonts, full paths for archives).
extern std::vector<std::string> gPrivateFonts;
extern std::vector<std::string> gPreloadedArchives;

extern std::string gArchiveExtension;  // with its dot; ".varn" unless the key store names another

// Settings of Game.ini (defaults as a missing key gives them).
extern int32_t gScreenShotFlag;  // the screenshot key allowed
extern int32_t gF12Reset;        // the reset key allowed
extern int32_t gDisplayNumber;   // 0 the display under the pointer, n display n
extern int32_t gOldDirectXUse;
extern int32_t gSelectedTextToClipBoardF2;

// Start-up results.
extern std::array<int32_t, 4> gMonitorRect;  // left, top, right, bottom; zeros when unknown
extern int32_t gRunInBackgroundSetting;      // basic-data setting byte 19
// Set once the outer loop has put the frame-skip setting in force.
extern uint8_t gFrameSkipApplied;
// Set once ReadGameIni has read the file's settings into the globals.
extern uint8_t gGameIniRead;
// Set once the first pass of the outer loop is through and the game runs:
// a failure before it is a failed start, which writes nothing.
extern uint8_t gGameStarted;

// Builds the program's globals in one fixed order: the plain settings
// first, then the shell's texts and lists, the replay log, the variable
// store, the basic data's defaults, the databases, the common events, the
// map, the player, the system state, the run state and the save cache; it
// also puts the data-file layer back as at program start. Start-up calls it
// first; in-process runs call it again to start from a clean program.
void ConstructProgramGlobals();
