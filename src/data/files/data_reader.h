// The shared reader every data loader parses from: the file's bytes in one
// buffer, a moving position, and the value encodings of the data files.
// One loader at a time, on the main thread.
//
// The buffer holds either the whole file (LoadReadBuffer) or, for a file read
// as a stream (OpenReadStream), a window onto it that the reads move along:
// the window is refilled from the file as reads pass its end, so a large file
// is read through a small buffer that stays in the cache. Reads behave the
// same in both forms.
//
// Every read is checked against the file: a read past the end gives 0 (or
// the empty text), leaves the position at the end and sets gReadOverrun, so a
// short or damaged file fails its load instead of reading outside the buffer.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "data/files/bulk_allocator.h"

// The bytes of the file being read (or of its window).
using ReadBytes = std::vector<uint8_t, BulkAllocator<uint8_t>>;

extern ReadBytes gReadBuffer;
// The position in gReadBuffer (in a stream, from the window's start).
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
// The bytes of the file left after gReadPos (0 when the position is past the
// end).
int64_t ReadBytesLeft();
// An int32 count of items that each take at least `minBytes` (1 or more)
// bytes of the file; -1 when the read overran, the count is negative or the
// bytes left cannot hold that many items. A list sized from it never
// outgrows the file.
int32_t ReadCount(int64_t minBytes);
// Makes `count` bytes from gReadPos readable in gReadBuffer, refilling a
// stream's window (gReadPos then moves with it; pointers into gReadBuffer
// lapse); false when the file ends first. Marks nothing: for readers that
// walk gReadBuffer themselves.
bool EnsureReadBytes(int64_t count);
// Records a read past the end as any failed read does: the position goes to
// the end of the file and gReadOverrun is set. For readers that walk
// gReadBuffer themselves.
void MarkReadOverrun();

// The int32 stored little-endian at p.
inline int32_t LoadInt32Le(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

// The offset of the first zero byte among the 16 bytes at p, or `limit`
// (at most 16) when it comes first.
inline size_t FirstZeroByte16(const char* p, size_t limit) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const uint32_t zeros = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
  return static_cast<size_t>(__builtin_ctz(zeros | (uint32_t{1} << limit)));
#else
  for (size_t half = 0; half < 16; half += 8) {
    uint64_t word;
    std::memcpy(&word, p + half, 8);
    if constexpr (std::endian::native != std::endian::little) word = __builtin_bswap64(word);
    // The lowest flagged byte is exactly the first zero byte (only bytes
    // above a zero byte can be flagged falsely).
    const uint64_t zeros = (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
    if (zeros != 0) return std::min(limit, half + static_cast<size_t>(__builtin_ctzll(zeros) / 8));
  }
  return limit;
#endif
}

// The size of a text field's text: the bytes at `start` up to the first NUL,
// at most `limit` (the field's length); `readable` bytes from `start` may be
// read.
inline size_t TextFieldSize(const char* start, size_t limit, size_t readable) {
  // The short texts of the data files are scanned in one step rather than
  // through a library call.
  if (limit <= 16 && readable >= 16) return FirstZeroByte16(start, limit);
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
// Opens the file at `path` (UTF-8) to be read as a stream through a window of
// 256 KiB by default (more when one value needs more); false when it cannot
// be opened. A scrambled or checked file is read whole by
// BeginDataFile.
bool OpenReadStream(const std::string& path);
// True when a stream's file gave fewer bytes than its size promised (it was
// cut while being read): the load must fail as though it could not be read.
bool ReadStreamFailed();
// The window size of streams; tests set small sizes to split values across
// refills (0 restores the default).
void SetReadStreamChunkSize(size_t bytes);
// Takes the header at offset 0: recognises a plain body or unscrambles it in
// place, sets gReadTextIsUtf8, and leaves gReadPos after the header. A
// stream's file is read whole when its header sets a seed (the body is then
// unscrambled or checked as one). False when the file is shorter than its
// header. `kindLetter` is 'M' or 'C'.
bool BeginDataFile(DataFileHeaderKind kind, char kindLetter, DataFileHeaderInfo& info);
// The final byte-sum check over [header end, gReadPos) when a seed is set;
// a mismatch renames the file, reports and ends the program (never returns).
void FinishDataFile(const DataFileHeaderInfo& info, const std::string& path);
// Releases gReadBuffer (closing a stream) and resets the reader.
void ReleaseReadBuffer();
