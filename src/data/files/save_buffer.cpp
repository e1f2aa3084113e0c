/*
 * Keeps a save file's bytes and cursor in process-wide variables, and reads and writes
 * little-endian integers and counted, NUL-terminated texts at that cursor. A write calls
 * SaveBeginMeasuringPass and runs every writer so that gSavePos totals the size. It then calls
 * SaveBeginWritingPass with that size and runs the same writers again, and ReserveForWrite grows
 * the buffer if this pass goes further. A read calls SaveBeginReading, then the readers in write
 * order. Each reader checks its width with CanRead, against the smaller of gSaveSize and the
 * buffer's size, before touching a byte.
 */
#include "data/files/save_buffer.h"

#include <utility>

#include "data/text/char_codes.h"

std::vector<uint8_t> gSaveBuffer;
int32_t gSavePos = 0;
int32_t gSaveSize = 0;
int32_t gSaveItemWidth = 0;
int32_t gSaveCountOnly = 0;
uint8_t gSaveReadOverflow = 0;
// SaveBeginReading leaves this flag as it is, so it keeps its start value or whatever was last
// set.
int32_t gSaveTextUtf8 = 1;
int16_t gSaveVersion = SaveFormatVersion;
uint8_t gDbSaveDirection = 0;

namespace {

// The largest count a 16-bit text field can carry (the NUL is counted).
constexpr size_t kMaxString16Bytes = 0xFFFF - 1;

// Makes room for `width` bytes at gSavePos in a writing pass and gives the
// place to store them; nullptr in the measuring pass.
uint8_t* ReserveForWrite(int32_t width) {
  gSaveItemWidth = width;
  if (gSaveCountOnly != 0) return nullptr;
  size_t end = static_cast<size_t>(gSavePos) + static_cast<size_t>(width);
  // Grows by half again plus 64 bytes, zero-filled: a need of 100 bytes in an 80-byte buffer
  // resizes it to 214.
  if (end > gSaveBuffer.size()) gSaveBuffer.resize(end + end / 2 + 64, 0);
  return gSaveBuffer.data() + gSavePos;
}

// True when `width` bytes from gSavePos lie within gSaveSize; otherwise
// flags the overflow.
bool CanRead(int64_t width) {
  int64_t size = gSaveSize;
  // Reads are bounded by the smaller of gSaveSize and the vector's size, so a gSaveSize larger
  // than the buffer never lets a read past the vector.
  if (size > static_cast<int64_t>(gSaveBuffer.size())) size = static_cast<int64_t>(gSaveBuffer.size());
  // Example: 10 valid bytes, gSavePos 8 and width 4 give 12 > 10, so the read is refused.
  if (width < 0 || gSavePos < 0 || static_cast<int64_t>(gSavePos) + width > size) {
    gSaveReadOverflow = 1;
    return false;
  }
  return true;
}

uint32_t ReadLittleEndian(int32_t width) {
  uint32_t value = 0;
  // This has no bounds check of its own; callers run CanRead first. Bytes 0x34 0x12 with width 2
  // give 0x1234.
  for (int32_t k = 0; k < width; ++k) value |= static_cast<uint32_t>(gSaveBuffer[gSavePos + k]) << (8 * k);
  return value;
}

void WriteLittleEndian(uint32_t value, int32_t width) {
  uint8_t* out = ReserveForWrite(width);
  if (out != nullptr) {
    for (int32_t k = 0; k < width; ++k) out[k] = static_cast<uint8_t>(value >> (8 * k));
  }
  // Advances in both passes, which is how the measuring pass totals the size.
  gSavePos += width;
}

void WriteTextBytes(std::string_view text) {
  // One extra byte for the NUL, so "ab" takes 3.
  int32_t width = static_cast<int32_t>(text.size()) + 1;
  uint8_t* out = ReserveForWrite(width);
  if (out != nullptr) {
    for (size_t k = 0; k < text.size(); ++k) out[k] = static_cast<uint8_t>(text[k]);
    out[text.size()] = 0;
  }
  gSavePos += width;
}

// Reads `count` text bytes after a count field of `countWidth` bytes that was
// already checked; on failure the position goes back before the count.
bool ReadTextBytes(int64_t count, int32_t countWidth, std::string& text) {
  gSavePos += countWidth;
  if (!CanRead(count)) {
    gSavePos -= countWidth;
    return false;
  }
  const char* begin = reinterpret_cast<const char*>(gSaveBuffer.data()) + gSavePos;
  std::string_view bytes(begin, static_cast<size_t>(count));
  size_t nul = bytes.find('\0');
  // The text stops at the first NUL, yet the position still moves past all count bytes.
  if (nul != std::string_view::npos) bytes = bytes.substr(0, nul);
  text = gSaveTextUtf8 != 0 ? std::string(bytes) : CodePageToUtf8KeepEscapes(bytes, GameLocaleName());
  gSavePos += static_cast<int32_t>(count);
  gSaveItemWidth = static_cast<int32_t>(count);
  return true;
}

}  // namespace

void SaveBeginMeasuringPass() {
  gSaveReadOverflow = 0;
  gSaveCountOnly = 1;
  gSavePos = 0;
  gSaveBuffer.clear();
}

void SaveBeginWritingPass(int32_t size) {
  gSaveReadOverflow = 0;
  gSaveCountOnly = 0;
  gSavePos = 0;
  // A negative size gives an empty buffer, and ReserveForWrite then grows it as items arrive.
  gSaveBuffer.assign(static_cast<size_t>(size > 0 ? size : 0), 0);
}

void SaveBeginReading(std::vector<uint8_t> bytes, int32_t position) {
  gSaveReadOverflow = 0;
  gSaveCountOnly = 0;
  gSaveBuffer = std::move(bytes);
  // Capped so that the size fits an int32. The position is not checked here, but CanRead refuses a
  // negative one.
  gSaveSize = static_cast<int32_t>(gSaveBuffer.size() > 0x7FFFFFFF ? 0x7FFFFFFF : gSaveBuffer.size());
  gSavePos = position;
}

void SaveReleaseBuffer() {
  gSaveBuffer.clear();
  // Asks the vector to give its storage back rather than only emptying it.
  gSaveBuffer.shrink_to_fit();
  gSaveCountOnly = 0;
}

int32_t SaveBytesLeft() {
  int64_t size = gSaveSize;
  if (size > static_cast<int64_t>(gSaveBuffer.size())) size = static_cast<int64_t>(gSaveBuffer.size());
  int64_t left = size - gSavePos;
  return left > 0 ? static_cast<int32_t>(left) : 0;
}

void SaveWriteByte(uint8_t value) { WriteLittleEndian(value, 1); }
void SaveWriteInt16(int16_t value) { WriteLittleEndian(static_cast<uint16_t>(value), 2); }
void SaveWriteInt32(int32_t value) { WriteLittleEndian(static_cast<uint32_t>(value), 4); }

void SaveWriteString16(std::string_view text) {
  if (text.size() > kMaxString16Bytes) {
    // text[cut] is the first byte dropped. If it continues a character, cutting there would split
    // that character, so the loop moves cut back to its lead byte and drops the whole character.
    size_t cut = kMaxString16Bytes;
    // Back up over continuation bytes so that no character is cut in two.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut);
  }
  // The count includes the NUL, so it is at most 0xFFFF.
  WriteLittleEndian(static_cast<uint16_t>(text.size() + 1), 2);
  WriteTextBytes(text);
}

void SaveWriteString32(std::string_view text) {
  WriteLittleEndian(static_cast<uint32_t>(text.size() + 1), 4);
  WriteTextBytes(text);
}

bool SaveReadByte(uint8_t& value) {
  if (!CanRead(1)) return false;
  value = gSaveBuffer[gSavePos];
  gSavePos += 1;
  gSaveItemWidth = 1;
  return true;
}

bool SaveReadInt16(int16_t& value) {
  if (!CanRead(2)) return false;
  // The cast gives the sign: bytes 0xFF 0xFF read as -1.
  value = static_cast<int16_t>(ReadLittleEndian(2));
  gSavePos += 2;
  gSaveItemWidth = 2;
  return true;
}

bool SaveReadInt32(int32_t& value) {
  if (!CanRead(4)) return false;
  value = static_cast<int32_t>(ReadLittleEndian(4));
  gSavePos += 4;
  gSaveItemWidth = 4;
  return true;
}

bool SaveReadString16(std::string& text) {
  if (!CanRead(2)) return false;
  // The count is taken as uint16, so it lies in 0..65535; a count of 0 reads no bytes and gives an
  // empty text.
  return ReadTextBytes(static_cast<uint16_t>(ReadLittleEndian(2)), 2, text);
}

bool SaveReadString32(std::string& text) {
  if (!CanRead(4)) return false;
  int32_t count = static_cast<int32_t>(ReadLittleEndian(4));
  // Counts of 0x80000000 and above come out negative through the int32 cast and are refused.
  if (count < 0) {
    gSaveReadOverflow = 1;
    return false;
  }
  return ReadTextBytes(count, 4, text);
}
