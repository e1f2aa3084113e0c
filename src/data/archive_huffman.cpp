#include "data/archive_huffman.h"

#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace {

// The look-up table reads this many code bits at once.
constexpr uint32_t kTableBits = 9;
constexpr uint32_t kTableSize = 1u << kTableBits;

struct TableEntry {
  uint16_t node = 0;  // the node reached
  uint8_t bits = 0;   // the code bits it took (at most kTableBits)
  uint8_t leaf = 0;
};

inline uint64_t LoadLe64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// For every value of the next kTableBits code bits (first bit lowest): the
// node reached by walking them from the root, stopping early at a leaf.
void BuildTable(const HuffmanTree& tree, TableEntry* table) {
  for (uint32_t index = 0; index < kTableSize; ++index) {
    uint32_t node = HuffmanTree::kRoot;
    uint32_t bits = 0;
    while (node > 255 && bits < kTableBits) {
      node = ((index >> bits) & 1) ? tree.child1[node] : tree.child0[node];
      ++bits;
    }
    table[index] = TableEntry{static_cast<uint16_t>(node), static_cast<uint8_t>(bits),
                              static_cast<uint8_t>(node <= 255 ? 1 : 0)};
  }
}

}  // namespace

uint64_t ReadBits(ArchiveBitReader& reader, uint32_t width) {
  uint64_t value = 0;
  for (uint32_t i = 0; i < width; ++i) {
    uint32_t bit = 0;
    if (reader.byteIndex < reader.size) {
      bit = (reader.data[reader.byteIndex] >> (7 - reader.bitIndex)) & 1;
    } else {
      reader.overrun = true;
    }
    value = (value << 1) | bit;
    if (++reader.bitIndex == 8) {
      reader.bitIndex = 0;
      ++reader.byteIndex;
    }
  }
  return value;
}

bool ReadHuffmanHeader(const uint8_t* input, size_t inputSize, HuffmanStreamHeader& out) {
  if (!input) return false;
  ArchiveBitReader reader{input, inputSize};
  uint32_t n = static_cast<uint32_t>(ReadBits(reader, 6));
  out.decodedSize = ReadBits(reader, n + 1);
  uint32_t m = static_cast<uint32_t>(ReadBits(reader, 6));
  out.codedSize = ReadBits(reader, m + 1);
  uint16_t weight = 0;
  for (int symbol = 0; symbol < 256; ++symbol) {
    uint32_t width = (static_cast<uint32_t>(ReadBits(reader, 3)) + 1) * 2;
    bool negative = ReadBits(reader, 1) != 0;
    uint16_t value = static_cast<uint16_t>(ReadBits(reader, width));
    if (symbol == 0) weight = value;
    else weight = static_cast<uint16_t>(negative ? weight - value : weight + value);
    out.weights[symbol] = weight;
    if (reader.overrun) return false;
  }
  out.headerBytes = reader.byteIndex + (reader.bitIndex != 0 ? 1 : 0);
  return !reader.overrun;
}

void BuildHuffmanTree(const std::array<uint16_t, 256>& weights, HuffmanTree& tree) {
  // Ordering by (weight, index) picks the least weight and, among equals,
  // the lowest index, as the coder did.
  using Item = std::pair<uint64_t, uint16_t>;
  std::vector<Item> storage;
  storage.reserve(HuffmanTree::kNodes);
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> free(std::greater<Item>(), std::move(storage));
  for (uint16_t s = 0; s < 256; ++s) {
    tree.weight[s] = weights[s];
    tree.child0[s] = tree.child1[s] = 0;
    free.emplace(weights[s], s);
  }
  for (uint16_t node = 256; node < HuffmanTree::kNodes; ++node) {
    Item a = free.top();
    free.pop();
    Item b = free.top();
    free.pop();
    tree.weight[node] = a.first + b.first;
    tree.child0[node] = a.second;
    tree.child1[node] = b.second;
    free.emplace(tree.weight[node], node);
  }
}

int64_t DecodeHuffman(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize) {
  HuffmanStreamHeader header;
  if (!ReadHuffmanHeader(input, inputSize, header)) return -1;
  if (header.decodedSize > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
  if (!output) return static_cast<int64_t>(header.decodedSize);
  if (header.decodedSize > outputSize) return -1;
  // Every byte takes at least one code bit.
  size_t codeBytes = inputSize - header.headerBytes;
  if (header.decodedSize > uint64_t{codeBytes} * 8) return -1;

  HuffmanTree tree;
  BuildHuffmanTree(header.weights, tree);
  TableEntry table[kTableSize];
  BuildTable(tree, table);

  const uint8_t* in = input + header.headerBytes;
  const uint8_t* const inEnd = input + inputSize;
  uint64_t bits = 0;    // code bits not yet used, the next one lowest
  uint32_t count = 0;   // how many of them are valid
  auto refill = [&]() {
    if (inEnd - in >= 8) {
      bits |= LoadLe64(in) << count;
      in += (63 - count) >> 3;
      count |= 56;
    } else {
      while (count <= 56 && in < inEnd) {
        bits |= uint64_t{*in++} << count;
        count += 8;
      }
    }
  };

  uint8_t* out = output;
  uint8_t* const outEnd = output + header.decodedSize;
  while (out < outEnd) {
    if (count < kTableBits) refill();
    const TableEntry& entry = table[bits & (kTableSize - 1)];
    uint32_t node;
    if (entry.bits <= count) {
      bits >>= entry.bits;
      count -= entry.bits;
      node = entry.node;
    } else {
      node = HuffmanTree::kRoot;  // near the end: fewer valid bits than the table reads
    }
    while (node > 255) {
      if (count == 0) {
        refill();
        if (count == 0) return -1;
      }
      node = (bits & 1) ? tree.child1[node] : tree.child0[node];
      bits >>= 1;
      --count;
    }
    *out++ = static_cast<uint8_t>(node);
  }
  return static_cast<int64_t>(header.decodedSize);
}
