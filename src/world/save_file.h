// The save file's byte layout around the sections: a 20-byte prologue (three
// seed bytes, the 8-bit integrity sum, the UTF-8 tag), the sentinel 0x19,
// the header (game title, format version), the sections in their fixed
// order and a closing 0x19. The body from offset 20 is scrambled with the
// seeds; the sum covers the plain body up to the closing byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_State;

inline constexpr int32_t kSavePrologueSize = 20;
inline constexpr int32_t kSaveSeedOffsets[3] = {0, 3, 9};
inline constexpr int32_t kSaveSumOffset = 2;
inline constexpr int32_t kSaveTextTagOffset = 6;
inline constexpr int32_t kSaveZeroOffset = 8;
// Slack of the writing pass's buffer past the measured length.
inline constexpr int32_t kSaveWriteSlack = 100;

// The seconds that seed the writer's random bytes; the default reads the
// system clock. nullptr restores it (tests inject a fixed clock).
using SaveClockSource = int64_t (*)();
void SetSaveClockSource(SaveClockSource source);

// Appends the header: the game title (16-bit count) and the version; sets
// gSaveVersion to the version written.
void WriteSaveHeader();
// Reads the header at gSavePos. False on a read past the end (nothing else
// happens), and for a file of another game or of a newer version: the file
// at `realPath` is then renamed aside (".anotherGame", "x" appended while
// that name is taken) and reported.
bool CheckSaveHeader(const std::string& realPath);

// The sections of `state` in file order, from the map section to the
// replay flag (no framing bytes).
void WriteGameStateSections(const Game_State& state);
// The sections read back into `state`'s own parts (a snapshot read: no map
// file, no live side effects). Every section is read whatever the previous
// one gave; the caller judges by gSaveReadOverflow.
void ReadSnapshotSections(Game_State& state);

// The complete bytes of a save file of `state`: both passes, the saved flag
// set to 1 between them, seeds, scrambling and the prologue.
std::vector<uint8_t> BuildSaveFileBytes(Game_State& state);

// How a file's bytes turned out.
enum class SaveFileVerdict {
  Good,
  TooShort,         // fewer than 21 bytes: no message
  ClosingMissing,   // the closing byte lies past the end: no message
  Refused,          // another game or a newer version: renamed and reported already
  Damaged,          // wrong sentinel or closing byte
  DamagedSections,  // a section ran past the end, or too many bytes were left
  SumMismatch,      // the integrity sum failed
};

// Reads `bytes` as a save file into `state` (a snapshot read): unscrambles,
// checks sentinel and header, reads the sections, the closing byte and the
// sum. On Good, `sectionsStart` is the position of the first section in the
// unscrambled bytes left in gSaveBuffer (the caller releases the buffer).
SaveFileVerdict ParseSaveFileBytes(std::vector<uint8_t> bytes, Game_State& state, const std::string& realPath,
                                   int32_t& sectionsStart);
