// The shared reader every data loader parses from: the whole file in one
// buffer, a moving position, and the value encodings of the data files.
// One loader at a time, on the main thread.
//
// Every read is checked against the buffer: a read past the end gives 0 (or
// the empty text), leaves the position at the end and sets gReadOverrun, so a
// short or damaged file fails its load instead of reading outside the buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/bulk_allocator.h"

// The bytes of the file being read.
using ReadBytes = std::vector<uint8_t, BulkAllocator<uint8_t>>;

extern ReadBytes gReadBuffer;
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
// The bytes left after gReadPos (0 when the position is past the end).
int64_t ReadBytesLeft();
// Records a read past the end as any failed read does: the position goes to
// the end and gReadOverrun is set. For readers that walk gReadBuffer
// themselves.
void MarkReadOverrun();

// The int32 stored little-endian at p.
inline int32_t LoadInt32Le(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The offset of the first zero byte among the 8 bytes at p (8 when none).
inline size_t FirstZeroByte8(const char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
  // The lowest flagged byte is exactly the first zero byte (only bytes above a
  // zero byte can be flagged falsely).
  uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
  return zeros == 0 ? 8 : static_cast<size_t>(__builtin_ctzll(zeros) / 8);
}

// The size of a text field's text: the bytes at `start` up to the first NUL,
// at most `limit` (the field's length); `readable` bytes from `start` may be
// read.
inline size_t TextFieldSize(const char* start, size_t limit, size_t readable) {
  // The short texts of the data files are scanned a word at a time rather
  // than through a library call.
  if (limit <= 16 && readable >= 16) {
    size_t size = FirstZeroByte8(start);
    if (size == 8) size = 8 + FirstZeroByte8(start + 8);
    return size < limit ? size : limit;
  }
  const void* nul = std::memchr(start, '\0', limit);
  return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - start) : limit;
}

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
