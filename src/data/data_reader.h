// The shared reader every data loader parses from: the whole file in one
// buffer, a moving position, and the value encodings of the data files.
// One loader at a time, on the main thread.
//
// Every read is checked against the buffer: a read past the end gives 0 (or
// the empty text), leaves the position at the end and sets gReadOverrun, so a
// short or damaged file fails its load instead of reading outside the buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern std::vector<uint8_t> gReadBuffer;
extern int32_t gReadPos;
extern int32_t gReadTextIsUtf8;
extern bool gReadOverrun;

uint8_t ReadByte();
int16_t ReadInt16();
int32_t ReadInt32();
// int32 length L (the terminating NUL counted), then L bytes; the text up to
// its first NUL, converted from the game's code page unless gReadTextIsUtf8.
std::string ReadString();
// The same into `text` (its storage reused); false after an overrun.
bool ReadStringInto(std::string& text);
// The same appended to `out`; false after an overrun.
bool ReadStringAppend(std::string& out);
// Without moving: the text bytes (NULs excluded) of `groups` runs of skipBytes
// bytes then stringsPerGroup text fields from gReadPos, as far as the buffer
// holds them. A size hint for storage, at most the bytes left.
int64_t PeekStringRunBytes(size_t groups, size_t skipBytes, size_t stringsPerGroup);
// `count` int32 values into `out`, checked once for the whole run; on an
// overrun the values are 0 and the position goes to the end.
bool ReadInt32Run(int32_t* out, size_t count);
// The bytes left after gReadPos (0 when the position is past the end).
int64_t ReadBytesLeft();

// The header forms of the data files.
enum class DataFileHeaderKind {
  Standard,  // 10 bytes: database .dat, CommonEvent.dat, TileSetData.dat
  GameDat,   // 10 bytes, Game.dat's own seed and UTF-8 positions
  Map,       // 20 bytes: .mps maps
};

// What a loader keeps of the header for the final check.
struct DataFileHeaderInfo {
  uint8_t seeds[3] = {0, 0, 0};
  uint8_t expectedSum = 0;
  int32_t headerSize = 0;
};

// Reads the whole file at `path` (UTF-8) into gReadBuffer and sets gReadPos
// to 0; false when it cannot be opened or read.
bool LoadReadBuffer(const std::string& path);
// Takes the header at offset 0: recognises a plain body or unscrambles it in
// place, sets gReadTextIsUtf8, and leaves gReadPos after the header. False
// when the file is shorter than its header. `kindLetter` is 'M' or 'C'.
bool BeginDataFile(DataFileHeaderKind kind, char kindLetter, DataFileHeaderInfo& info);
// The final byte-sum check over [header end, gReadPos) when a seed is set;
// a mismatch renames the file, reports and ends the program (never returns).
void FinishDataFile(const DataFileHeaderInfo& info, const std::string& path);
// Releases gReadBuffer and resets the reader.
void ReleaseReadBuffer();
