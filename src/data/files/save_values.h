// The items of a save file, as the record readers and writers of every floor
// see them: they append to and read from the one process-wide save buffer,
// whose passes and storage the state floor runs (state/save_buffer.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern uint8_t gSaveReadOverflow;  // set by a read that would pass the valid bytes
extern int16_t gSaveVersion;       // save format version of the file being read
// 1 while the database record readers and writers work on the save buffer
// instead of the data read buffer.
extern uint8_t gDbSaveDirection;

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
