// The archives' static Huffman coder over bytes (decoding only). The stream
// begins with a header read most significant bit first: the decoded size,
// the coded size and the weights of the 256 symbols as differences; the code
// stream follows at the next whole byte, its bits taken least significant
// first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Reads header fields bit by bit, most significant bit of each byte first.
struct ArchiveBitReader {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t byteIndex = 0;
  uint32_t bitIndex = 0;  // 0..7
  bool overrun = false;   // set when a read wanted bits past the end
};

// The next `width` (0..64) bits, assembled most significant first; past the
// end the missing bits read as 0 and `overrun` is set.
uint64_t ReadBits(ArchiveBitReader& reader, uint32_t width);

struct HuffmanStreamHeader {
  uint64_t decodedSize = 0;
  uint64_t codedSize = 0;
  std::array<uint16_t, 256> weights{};
  size_t headerBytes = 0;  // where the code stream begins
};

// Reads the header; false when the input ends inside it.
bool ReadHuffmanHeader(const uint8_t* input, size_t inputSize, HuffmanStreamHeader& out);

// The code tree: nodes 0..255 are the symbols' leaves, 256..510 the inner
// nodes in the order they were made; 510 is the root.
struct HuffmanTree {
  static constexpr int kNodes = 511;
  static constexpr int kRoot = 510;
  std::array<uint64_t, kNodes> weight{};
  std::array<uint16_t, kNodes> child0{};
  std::array<uint16_t, kNodes> child1{};
};

// Each step joins the two parentless nodes of least weight (the lowest index
// among equal weights): the lighter becomes child 0, the other child 1.
void BuildHuffmanTree(const std::array<uint16_t, 256>& weights, HuffmanTree& tree);

// Decodes into `output` (room for `outputSize` bytes). Result: the decoded
// size; -1 when the header is damaged, the decoded size exceeds the room
// given, or the code stream ends before every byte is decoded. With a null
// output only the header is read and the decoded size given.
int64_t DecodeHuffman(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize);
