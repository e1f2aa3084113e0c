// Encoders for the archives' LZ and Huffman coders, for tests, benchmarks
// and fuzz seeds. The player itself only decodes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Builds an LZ stream token by token. Copies choose their own form: the
// repeat-distance code when the distance equals the previous copy's (unless
// that code cannot be written), else 1, 2 or 3 distance bytes; lengths above
// 35 take the extra length byte.
class LzTokenWriter {
 public:
  explicit LzTokenWriter(uint8_t escape) : escape_(escape) {}
  // One literal byte (the escape byte is written twice).
  LzTokenWriter& Literal(uint8_t byte);
  LzTokenWriter& Literals(const std::vector<uint8_t>& bytes);
  // A copy: length 4..8195, distance 1..16777216.
  LzTokenWriter& Copy(uint32_t length, uint32_t distance);
  // The whole stream with its header; `decodedSize` is what the tokens make.
  std::vector<uint8_t> Finish(uint32_t decodedSize) const;

 private:
  uint8_t escape_;
  uint32_t previousDistance_ = 0;
  bool anyCopy_ = false;
  std::vector<uint8_t> tokens_;
};

// A greedy LZ encoding of `data` (the longest match among recent ones);
// the escape byte is the least frequent byte.
std::vector<uint8_t> EncodeLz(const std::vector<uint8_t>& data);

// A Huffman stream of `data` with weights from the byte counts (scaled into
// 16 bits), or with the weights given.
std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& data);
std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& data, const std::array<uint16_t, 256>& weights);
