// The scrambler of data files and save files, with its 8-bit integrity sum.
// Up to three passes, each an exclusive-or keystream drawn from the C runtime
// generator seeded with one seed byte, so one call both scrambles and
// unscrambles. A failed check renames the file, tells the user and ends the
// program: it never returns to the caller.
#pragma once

#include <cstdint>
#include <string>

// The passes' own parameters: pass k visits every kScrambleStrides[k]-th byte
// from the start of the range and exclusive-ors it with the next generator
// value shifted right by kScrambleShift.
inline constexpr int32_t kScrambleStrides[3] = {1, 3, 7};
inline constexpr int32_t kScrambleShift = 4;
// How many ".broken" names (with "x" appended) are tried before giving up.
inline constexpr int32_t kBrokenRenameTries = 64;

// mode < 0: store the range's byte sum into *sumByte, then scramble;
// mode 0: scramble or unscramble only; mode > 0: unscramble, then check the
// sum against *sumByte. `start` and `end` are clamped into the buffer's
// `bufferSize` bytes (end below start: an empty range). When seedCount >= 1
// and all those seeds are 0, nothing happens at all. seedCount is taken as
// 0..3. `fileName` (UTF-8) names the file for the mismatch road: the file is
// renamed aside (".broken"), the message is reported (shown in a message box
// and logged when the error reporter is silent, as during start-up) and the
// program ends with exit code 1.
void ScrambleFileBuffer(uint8_t* buffer, size_t bufferSize, int32_t start, int32_t end, int32_t seedCount,
                        const uint8_t* seeds, int32_t mode, uint8_t* sumByte, const std::string& fileName);

// The 8-bit byte sum of [start, end).
uint8_t ByteSum8(const uint8_t* buffer, int32_t start, int32_t end);

// Renames `fileName` to fileName + ".broken" (+ "x" while that name is
// taken), never overwriting an existing file; the new name, or "" when no
// name could be given within kBrokenRenameTries tries. Also used for
// ".anotherGame" and the like with another suffix.
std::string RenameAsideWithoutOverwrite(const std::string& fileName, const std::string& suffix);
