// Game.ini: the player's own settings file in the game folder. Read once at
// start-up; rewritten whole twice during start-up and once at shutdown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every key of the file.
struct GameIniValues {
  int32_t start = 0;
  int32_t softModeFlag = 0;
  int32_t windowModeFlag = 1;
  int32_t seAndBgm = 3;
  int32_t frameSkip = 0;
  std::string proxy;
  std::string proxyPort;
  int32_t screenShotFlag = 1;
  int32_t f12Reset = 1;
  int32_t displayNumber = 0;
  int32_t oldDirectXUse = 0;
  int32_t clipBoardUse = 1;
  int32_t mainTextToClipBoard = 0;
  int32_t selectedTextToClipBoardF2 = 0;
};

// The reader keeps at most this many bytes of the file; the writer formats
// at most this many bytes (before line ends become CR LF).
constexpr size_t kGameIniReadLimit = 5000;
constexpr size_t kGameIniWriteLimit = 30000;

// Reads the keys from the file's text: blanks removed, each key found by
// its first "Key=" anywhere, numbers read from their first one or two
// characters (a sign and digits), texts to the line end. Missing keys keep
// their defaults.
GameIniValues ParseGameIniText(std::string_view text);
// The file's text before line ends become CR LF: the catalogue's template
// with Start = start, FrameSkip = frameSkip and every other key from its
// global, cut to kGameIniWriteLimit bytes at a character boundary.
std::string FormatGameIniText(int32_t start, int32_t frameSkip);

// gGameFolder + "Game.ini".
std::string GameIniPath();

// Fills the five values and sets the globals of the other keys, and keeps
// the file as it was found (for PutBackGameIniAsFound). Returns 1.
int32_t ReadGameIni(int32_t* start, int32_t* softMode, int32_t* windowMode, int32_t* seAndBgm, int32_t* frameSkip);
// A start that fails writes nothing, but start-up writes Game.ini (Start=1)
// while the platform starts: this puts back the file ReadGameIni found, or
// removes it when there was none. Nothing when the file was not read (or
// was put back already).
void PutBackGameIniAsFound();
// Writes the whole file (a temporary file renamed into place, so a failed
// write never leaves a truncated Game.ini). False after the write-error
// message box.
bool WriteGameIni(int32_t start, int32_t frameSkip);
