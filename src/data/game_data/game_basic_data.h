// The game's basic data (BasicData/Game.dat): title, cell and screen size,
// frame rate, text encoding, message language and the other settings.
//
// The file's setting bytes, 16-bit values and texts are kept as the file
// holds them; the program reads them through the named accessors below, so
// that only this record knows where each one sits.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

// Entries are kept in deques: a list that grows when a newer file holds more
// entries never moves the entries that others refer to.
struct GameBasicData {
  static constexpr int32_t kSettingCount = 35;
  static constexpr int32_t kShortValueCount = 22;
  static constexpr int32_t kStringCount = 13;

  // Where each setting byte sits in `settings`.
  enum Setting : uint8_t {
    kTileSize = 0,             // cell size in pixels: 16, 32, 40 or 48
    kEightDirectionChips = 1,  // 8 = character graphics hold eight directions
    kMovementDirections = 2,   // 8 or 4: directions of input, random and pursuit moves
    kMidiWanted = 3,           // 1 = the game plays MIDI
    kFrameRate = 4,            // frames per second
    kShadows = 5,              // 1 = characters cast shadows
    kMidiDeviceChoice = 6,     // not 0 = the second MIDI output device
    kPatternCount = 7,         // patterns of a character graphic: 3 or 5
    kWholeCellMoves = 8,       // 1 = characters move by whole cells
    kTallCharacters = 9,       // 1 = characters are tall
    kCharacterSpacing = 10,    // of text
    kLineSpacing = 11,         // of text
    kChoiceLineSpacing = 12,   // of choice lists
    kFontMode = 14,            // 0, 1 or 2
    kStartupSettingA = 15,     // two settings start-up raises to at least 4
    kStartupSettingB = 16,
    kLanguage = 17,       // 1 Japanese, 2 Korean, 3 Traditional Chinese, 4 Simplified
                          // Chinese, 5 English, 6 Western European: the text encoding
    kSmoothScaling = 18,  // 1 = the screen is scaled smoothly
    kRunInBackground = 19,
    kMessageLanguage = 20,  // 0 Japanese, 1 English
    kSnapScreenSize = 21,   // 0 = the screen is 20 x 15 cells; 1 or more = the stored
                            // size, snapped to a standard size
    kAllowF4 = 22,          // permissions of the function keys and screenshots (not 0 = allowed)
    kAllowF5 = 23,
    kAllowF8 = 24,
    kAllowF11 = 25,
    kAllowF12 = 26,
    kAllowScreenshots = 27,
    kLastOptionSwitch = 31,  // 22 to 31: the option switches every read turns on
    kSimpleWalkCycle = 34,   // not 0 = a simple cyclic walking animation
  };
  // Where each 16-bit value sits in `shortValues`.
  enum Value : uint8_t {
    kChipNumbering = 0,   // not 0 = variable chip numbers of 16 and above count the autotile block
    kFirstMoveSpeed = 1,  // 1 to 14: quarter pixels per 1/60 s by move speed (below)
    kLastMoveSpeed = 14,
    kDataVersion = 15,  // the compatibility version of the game data (gDataVersion)
    kScreenWidth = 16,
    kScreenHeight = 17,
    kEditorVersion = 18,  // of the authoring tool that saved the data, major * 100 + minor
    kEditStamp = 21,      // gEditStamp
  };
  // Where each text sits in `strings`.
  enum Text : uint8_t {
    kTitle = 0,
    kFirstFontFace = 3,  // 3 to 6: the faces of font slots 0 to 3
    kPlayerGraphic = 7,  // the player's starting graphic
    kTitleAddition = 8,  // shown after the title in the window title
  };

  std::deque<uint8_t> settings;     // setting bytes 0..34, by Setting
  std::deque<int16_t> shortValues;  // values 0..21, by Value
  int32_t utf8 = -1;                // 1 when the last file read was UTF-8, 0 if not
  std::deque<std::string> strings;  // texts 0..12, by Text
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

  // The settings, each byte read as a signed byte (0 for one the list lacks).
  int32_t TileSize() const { return SettingByte(kTileSize); }
  bool EightDirectionChips() const { return SettingByte(kEightDirectionChips) == 8; }
  int32_t MovementDirections() const { return SettingByte(kMovementDirections); }
  bool MidiWanted() const { return SettingByte(kMidiWanted) == 1; }
  int32_t FrameRate() const { return SettingByte(kFrameRate); }
  bool ShadowsOn() const { return SettingByte(kShadows) == 1; }
  int32_t MidiDeviceChoice() const { return SettingByte(kMidiDeviceChoice); }
  int32_t PatternCount() const { return SettingByte(kPatternCount); }
  int32_t WholeCellMoves() const { return SettingByte(kWholeCellMoves); }
  bool TallCharacters() const { return SettingByte(kTallCharacters) == 1; }
  int32_t CharacterSpacing() const { return SettingByte(kCharacterSpacing); }
  int32_t LineSpacing() const { return SettingByte(kLineSpacing); }
  int32_t ChoiceLineSpacing() const { return SettingByte(kChoiceLineSpacing); }
  int32_t FontMode() const { return SettingByte(kFontMode); }
  int32_t Language() const { return SettingByte(kLanguage); }
  int32_t SmoothScaling() const { return SettingByte(kSmoothScaling); }
  int32_t RunInBackground() const { return SettingByte(kRunInBackground); }
  int32_t SnapScreenSize() const { return SettingByte(kSnapScreenSize); }
  // A function key's (or the screenshots') permission, kAllowF4 to kAllowScreenshots.
  bool Allows(Setting permission) const { return SettingByte(permission) != 0; }
  bool SimpleWalkCycle() const { return SettingByte(kSimpleWalkCycle) != 0; }

  // The values (0 for one the list lacks).
  int32_t ChipNumbering() const { return ShortValue(kChipNumbering); }
  int32_t ScreenWidth() const { return ShortValue(kScreenWidth); }
  int32_t ScreenHeight() const { return ShortValue(kScreenHeight); }
  // Quarter pixels per 1/60 s of move speed 0..6: value 2 * speed + 1 for the
  // player and followers, 2 * speed + 2 for other characters; at least 1, and
  // the default 2 to the power `speed` when the value is missing.
  int32_t MoveSpeedSteps(int32_t speed, bool partyMember) const {
    const size_t index = static_cast<size_t>(kFirstMoveSpeed + 2 * speed + (partyMember ? 0 : 1));
    return index < shortValues.size() ? std::max<int32_t>(1, shortValues[index]) : 1 << speed;
  }

  // The texts (empty for one the list lacks).
  const std::string& Title() const { return TextAt(kTitle); }
  const std::string& FontFace(int32_t slot) const { return TextAt(kFirstFontFace + slot); }
  const std::string& PlayerGraphic() const { return TextAt(kPlayerGraphic); }
  const std::string& TitleAddition() const { return TextAt(kTitleAddition); }

  // Start-up's adjustments: the two start-up settings raised to at least 4,
  // and every option switch turned on.
  void RaiseStartupSettings();
  void TurnOnOptionSwitches();

 private:
  void FillDefaults();
  int32_t SettingByte(size_t index) const { return index < settings.size() ? static_cast<int8_t>(settings[index]) : 0; }
  int32_t ShortValue(size_t index) const { return index < shortValues.size() ? shortValues[index] : 0; }
  const std::string& TextAt(int32_t index) const;
};

extern GameBasicData gGameBasicData;
// The compatibility version of the game data (kDataVersion of
// gGameBasicData), as SetDefaults and Load leave it. A plain global, so that it can be read
// safely from any point of the program's start (also while other globals
// are constructed).
extern int16_t gDataVersion;
// A copy of the edit stamp (kEditStamp), which the common events are checked against.
extern int32_t gEditStamp;
// The program's own version, major * 100 + minor / 10; set by start-up
// before Game.dat is read (0 before that).
extern int32_t gProgramVersion;
