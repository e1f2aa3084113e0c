/*
 * SaveBytes appends little-endian integers and counted, NUL-terminated strings to build save
 * sections by hand. UnscrambledSave and ResealedSave both run the same Scramble step. That step
 * takes its seeds from prologue bytes and only touches bytes from offset 20 on.
 */
#include "support/writers/save_file_writer.h"

#include "data/files/scrambler.h"

SaveBytes& SaveBytes::U8(uint8_t v) {
  bytes.push_back(v);
  return *this;
}
SaveBytes& SaveBytes::I16(int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  bytes.push_back(static_cast<uint8_t>(u));
  bytes.push_back(static_cast<uint8_t>(u >> 8));
  return *this;
}
SaveBytes& SaveBytes::I32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<uint8_t>(u >> (8 * k)));
  return *this;
}
SaveBytes& SaveBytes::I32s(std::initializer_list<int32_t> values) {
  for (int32_t v : values) I32(v);
  return *this;
}
SaveBytes& SaveBytes::Str16(const std::string& text) {
  // The count includes the NUL: "ab" writes 3, then 'a', 'b' and 0.
  I16(static_cast<int16_t>(text.size() + 1));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return U8(0);
}
SaveBytes& SaveBytes::Str32(const std::string& text) {
  I32(static_cast<int32_t>(text.size() + 1));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return U8(0);
}
SaveBytes& SaveBytes::Fill(size_t count, uint8_t v) {
  bytes.insert(bytes.end(), count, v);
  return *this;
}

namespace {

void Scramble(std::vector<uint8_t>& file) {
  // Files of 20 bytes or fewer have no body and are left unchanged.
  if (file.size() <= 20) return;
  // Bytes 0, 3 and 9 lie before offset 20, so they read the same before and after scrambling.
  uint8_t seeds[3] = {file[0], file[3], file[9]};
  ScrambleFileBuffer(file.data(), file.size(), 20, static_cast<int32_t>(file.size()), 3, seeds, 0, nullptr, "");
}

}  // namespace

std::vector<uint8_t> UnscrambledSave(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> plain = file;
  Scramble(plain);
  return plain;
}

std::vector<uint8_t> ResealedSave(std::vector<uint8_t> plain, bool fixSum, size_t sumEnd) {
  // The sum goes in byte 2, which is neither a seed byte nor in the body. A sumEnd past the file
  // is cut to the file size.
  if (fixSum) plain[2] = ByteSum8(plain.data(), 20, static_cast<int32_t>(std::min(sumEnd, plain.size())));
  Scramble(plain);
  return plain;
}
