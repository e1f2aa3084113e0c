// The save buffer: the one process-wide byte buffer through which every save
// file is written and read. Writers of each subsystem append their pieces in
// a fixed order; readers take them back in the same order.
//
// A write runs twice: a measuring pass (gSaveCountOnly set) in which the
// writers only advance gSavePos, then a writing pass into a buffer of the
// measured size. Readers check every item against gSaveSize and set
// gSaveReadOverflow instead of reading past it.
//
// Single-threaded: one save is written or read at a time, on the game thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int16_t SaveFormatVersion = 142;
constexpr uint8_t SaveUtf8Tag = 0x55;
constexpr uint8_t SaveFileSentinel = 0x19;
constexpr uint8_t SaveDatabaseTag = 0x6f;
constexpr int32_t SaveTrailingSlack = 200;

extern std::vector<uint8_t> gSaveBuffer;  // the bytes of the save being written or read
extern int32_t gSavePos;                  // position of the next item
extern int32_t gSaveSize;                 // while reading: the number of valid bytes
extern int32_t gSaveItemWidth;            // width of the last item read or written
extern int32_t gSaveCountOnly;            // non-zero during the measuring pass
extern uint8_t gSaveReadOverflow;         // set by a read that would pass gSaveSize
extern int32_t gSaveTextUtf8;             // while reading: 1 when the file's texts are UTF-8
extern int16_t gSaveVersion;              // save format version of the file being read
// 1 while the database record readers and writers work on the save buffer
// instead of the data read buffer.
extern uint8_t gDbSaveDirection;

// Starting and ending a pass. A measuring pass needs no buffer; a writing
// pass gets a zero-filled buffer of `size` bytes; a read takes the file's
// bytes and starts at `position`. Each clears gSaveReadOverflow.
void SaveBeginMeasuringPass();
void SaveBeginWritingPass(int32_t size);
void SaveBeginReading(std::vector<uint8_t> bytes, int32_t position);
void SaveReleaseBuffer();

// Bytes left before gSaveSize (0 when the position is at or past it). Section
// readers bound every count they read by it before sizing anything.
int32_t SaveBytesLeft();

// Writers. In the measuring pass they only advance gSavePos; otherwise they
// store the item at gSavePos (growing the buffer when a writing pass was
// sized too small, so no write ever lands outside it) and advance.
void SaveWriteByte(uint8_t value);
void SaveWriteInt16(int16_t value);
void SaveWriteInt32(int32_t value);
// u16 (byte length + 1), the text and a NUL. A text longer than the 16-bit
// count allows is cut at a UTF-8 character boundary.
void SaveWriteString16(std::string_view text);
// int32 (byte length + 1), the text and a NUL.
void SaveWriteString32(std::string_view text);

// Readers: false (gSaveReadOverflow set, gSavePos unchanged) when the item
// would end past gSaveSize. Texts are the bytes up to the first NUL,
// converted from the game's code page (internal text codes kept) unless
// gSaveTextUtf8.
bool SaveReadByte(uint8_t& value);
bool SaveReadInt16(int16_t& value);
bool SaveReadInt32(int32_t& value);
bool SaveReadString16(std::string& text);
bool SaveReadString32(std::string& text);
