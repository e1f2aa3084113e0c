// The save buffer: the one process-wide byte buffer through which every save
// file is written and read. Writers of each subsystem append their pieces in
// a fixed order; readers take them back in the same order.
//
// A write runs twice: a measuring pass (gSaveCountOnly set) in which the
// writers only advance gSavePos, then a writing pass into a buffer of the
// measured size. Readers check every item against gSaveSize and set
// gSaveReadOverflow instead of reading past it.
//
// The item readers and writers (and the flags they share with the record
// code of the data floor) are declared in data/save_values.h.
//
// Single-threaded: one save is written or read at a time, on the game thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "data/files/save_values.h"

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
extern int32_t gSaveTextUtf8;             // while reading: 1 when the file's texts are UTF-8

// Starting and ending a pass. A measuring pass needs no buffer; a writing
// pass gets a zero-filled buffer of `size` bytes; a read takes the file's
// bytes and starts at `position`. Each clears gSaveReadOverflow.
void SaveBeginMeasuringPass();
void SaveBeginWritingPass(int32_t size);
void SaveBeginReading(std::vector<uint8_t> bytes, int32_t position);
void SaveReleaseBuffer();
