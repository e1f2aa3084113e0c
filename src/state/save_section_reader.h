// A chain of save-buffer reads that stops at the first failure: once one
// item could not be read, every later read is skipped and ok() stays false.
// Section readers read item by item through it and return ok() at the end.
#pragma once

#include <cstdint>
#include <string>

#include "data/files/save_buffer.h"

class SaveSectionReader {
 public:
  bool ok() const { return ok_; }
  // Marks the section as failed (a count the format refuses).
  void Fail() { ok_ = false; }

  SaveSectionReader& Byte(uint8_t& value) {
    if (ok_) ok_ = SaveReadByte(value);
    return *this;
  }
  SaveSectionReader& Int16(int16_t& value) {
    if (ok_) ok_ = SaveReadInt16(value);
    return *this;
  }
  SaveSectionReader& Int32(int32_t& value) {
    if (ok_) ok_ = SaveReadInt32(value);
    return *this;
  }
  SaveSectionReader& String16(std::string& value) {
    if (ok_) ok_ = SaveReadString16(value);
    return *this;
  }
  SaveSectionReader& String32(std::string& value) {
    if (ok_) ok_ = SaveReadString32(value);
    return *this;
  }
  // Reads and drops one int32.
  SaveSectionReader& SkipInt32() {
    int32_t ignored = 0;
    return Int32(ignored);
  }
  // A count that must lie in 0..limit and that the bytes left can hold at
  // `smallestItem` bytes an item; a count the bytes cannot hold is an
  // overflow, one outside the limit a refusal.
  SaveSectionReader& Count(int32_t& value, int32_t limit, int32_t smallestItem) {
    Int32(value);
    if (!ok_) return *this;
    if (value < 0 || value > limit) {
      ok_ = false;
    } else if (smallestItem > 0 && value > SaveBytesLeft() / smallestItem) {
      gSaveReadOverflow = 1;
      ok_ = false;
    }
    return *this;
  }

 private:
  bool ok_ = true;
};
