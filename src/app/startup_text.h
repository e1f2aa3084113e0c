// The pure steps of start-up: the command line's words, the system
// language, the screen size and the start-up titles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// At most this many words of the command line are read, each cut to this
// many bytes.
constexpr size_t kMaxCommandWords = 40;
constexpr size_t kMaxCommandWordBytes = 255;

// The text cut to at most maxBytes bytes, never inside a UTF-8 character
// (a cut that would split one ends before it).
std::string CutAtCharacterBoundary(std::string_view text, size_t maxBytes);

// The words start-up reads: the first 40 arguments, each cut to 255 bytes.
std::vector<std::string> CommandWordsFromArguments(const std::vector<std::string>& arguments);
// The whole command line as one text (words with blanks or quotes quoted),
// kept for the restart command.
std::string JoinCommandLine(const std::vector<std::string>& arguments);

// What the words select. Words are read in order up to the first empty one;
// comparison is exact.
struct CommandLineOptions {
  uint8_t testPlay = 0;          // "Test_Of_Main"
  bool dataFolderNamed = false;  // "-f" seen
  std::string dataFolderName;    // the word after "-f" with "/" appended
  uint8_t useDebugWindow = 0;    // "Use_Debug_Window"
};
CommandLineOptions ReadCommandWords(const std::vector<std::string>& words);

// The system's language in English ("Japanese", "English", ...) from the
// locale settings of the environment (LC_ALL, LC_MESSAGES, LANG).
std::string SystemLanguageName();

// The screen of a game whose basic data gives width x height: with
// `snap` (setting byte 21 at least 1) the nearest of the standard sizes;
// magnification 2 for 320 x 240, else 1.
struct ScreenSize {
  int32_t width = 640;  // the game screen
  int32_t height = 480;
  int32_t scale = 1;
  int32_t drawWidth = 640;  // the drawing screen: the game screen times the scale
  int32_t drawHeight = 480;
};
ScreenSize ChooseScreenSize(int32_t width, int32_t height, bool snap);

// The window title of a start-up stage: -1 the game's title line, 0..4
// the progress gauge.
std::string StartupTitleText(int32_t stage);
