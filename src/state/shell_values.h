// Values of the application shell that the run-time records read: the
// drawing area, the pixel scale, the cell size, the frame speed and two
// Game.ini settings. Start-up sets them; until it runs they hold the values
// of a 640 x 480 game at 60 frames per second with 16-pixel cells.
#pragma once

#include <cstdint>
#include <string>

// Why the game went back to the title: 1 after the reset key, 2 after the
// return-to-title command (system variable 120).
extern int32_t gResetReason;
// The drawing area in pixels.
extern int32_t gScreenWidth;
extern int32_t gScreenHeight;
// 2 when the game's screen is 320 x 240, else 1.
extern int32_t gPixelScale;
// The cell size in pixels (16, 32, 40 or 48).
extern int32_t gTileSize;
// Frames of 1/60 s per game frame; wait counters fall by it each frame.
extern int32_t gFrameSpeed;
// The frame-skip setting read from Game.ini (clamped to 0..2 by
// Game_System::Reset of the live state).
extern int32_t gFrameSkipSetting;
// The window mode read from Game.ini: -1, 0 or 1.
extern int32_t gWindowModeFlag;

// 1 with "Test_Of_Main" on the command line.
extern int32_t gTestPlay;
// Test-play options: bit 0 ("Game_PosErrorStop.txt" found in the game
// folder in test play) turns the off-map position warning off.
extern int32_t gTestOptions;
// Settings of Game.ini: 1 = software drawing; the proxy host ("" the
// system's settings, "NO" direct) and port.
extern int32_t gSoftModeFlag;
extern std::string gProxy;
// Clipboard settings of Game.ini: both 1 or more = each message's text goes
// to the clipboard.
extern int32_t gClipBoardUse;
extern int32_t gMainTextToClipBoard;
extern std::string gProxyPort;
// Platform milliseconds at which the running whole second of the play clock
// began; the frame clock writes it every frame.
extern int32_t gSecondStartMs;
// 1 while the test-play debug window is open.
extern uint8_t gDebugWindowOpen;
// 1 while the main window is maximised (the window hook keeps it).
extern uint8_t gWindowMaximized;
// Set when a saved game was loaded during this frame's event updates.
extern uint8_t gLoadAbort;
// Game.ini's sound setting: 0 none, 1 SE, 2 BGM and BGS, 3 both.
extern int32_t gSEandBGM;
