// Helpers for save-file tests: little-endian byte tables built by hand, and
// unscrambling / re-sealing a written save file so that tests can damage its
// plain body at a known place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Appends little-endian items, as a save section lays them out.
struct SaveBytes {
  std::vector<uint8_t> bytes;

  SaveBytes& U8(uint8_t v);
  SaveBytes& I16(int16_t v);
  SaveBytes& I32(int32_t v);
  SaveBytes& I32s(std::initializer_list<int32_t> values);
  // Count (length + 1), bytes and NUL, with a 16-bit or 32-bit count.
  SaveBytes& Str16(const std::string& text);
  SaveBytes& Str32(const std::string& text);
  SaveBytes& Fill(size_t count, uint8_t v);
};

// The file with its body (offset 20 on) unscrambled by its own seeds.
std::vector<uint8_t> UnscrambledSave(const std::vector<uint8_t>& file);
// Scrambles a plain file again with the seeds in its prologue; with fixSum
// the sum byte is recomputed over offset 20 .. sumEnd (exclusive).
std::vector<uint8_t> ResealedSave(std::vector<uint8_t> plain, bool fixSum, size_t sumEnd);
