// The game's basic data (BasicData/Game.dat): title, cell and screen size,
// frame rate, text encoding, message language and the other settings.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// Entries are kept in deques: a list that grows when a newer file holds more
// entries never moves the entries that others refer to.
struct GameBasicData {
  static constexpr int32_t kSettingCount = 35;
  static constexpr int32_t kShortValueCount = 22;
  static constexpr int32_t kStringCount = 13;

  std::deque<uint8_t> settings;     // setting bytes 0..34 (signed where compared)
  std::deque<int16_t> shortValues;  // values 0..21
  int32_t utf8 = -1;                // 1 when the last file read was UTF-8, 0 if not
  std::deque<std::string> strings;  // 0 the title, 3..6 font faces, 7 the player graphic
  std::deque<std::u16string> wideStrings;

  // The defaults without the title, which needs the message catalogue.
  GameBasicData();

  // The defaults of a fresh program (start-up calls it once). The lists keep
  // any entries past their default counts, so references into them stay valid.
  void SetDefaults();

  // Reads the Game.dat at `path` (UTF-8). 1 on success; 0 when the file
  // cannot be opened or is damaged (with a message when showMessages is 1).
  // Sets gTextEncoding, gMessageLanguage and the derived values.
  int32_t Load(const std::string& path, uint8_t showMessages);

 private:
  void FillDefaults();
};

extern GameBasicData gGameBasicData;
// Value 15 of gGameBasicData, the compatibility version of the game data,
// as SetDefaults and Load leave it. A plain global, so that it can be read
// safely from any point of the program's start (also while other globals
// are constructed).
extern int16_t gDataVersion;
// A copy of value 21: the edit stamp the common events are checked against.
extern int32_t gEditStamp;
// The program's own version, major * 100 + minor / 10; set by start-up
// before Game.dat is read (0 before that).
extern int32_t gProgramVersion;
