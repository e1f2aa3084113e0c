#include "data/archive/archive_huffman.h"

#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <utility>
#include <vector>

namespace {

// The look-up table reads this many code bits at once and gives every whole
// symbol they hold, up to three.
constexpr uint32_t kTableBits = 13;
constexpr uint32_t kTableSize = 1u << kTableBits;
constexpr uint32_t kTableSymbols = 3;
// The bits an entry records fit in four bits; four look-ups fit in one load.
static_assert(kTableBits <= 15 && 4 * kTableBits <= 57);

// An entry: the symbols in bytes 0..2 (first symbol lowest, so that storing
// the word writes them in order), the code bits they take in bits 24..27 and
// their count in bits 30..31. A count of 0 marks a code longer than the
// table: bits 0..15 then hold the inner node the table's bits reach.
constexpr uint32_t MakeEntry(uint32_t symbols, uint32_t count, uint32_t bits) {
  return symbols | (bits << 24) | (count << 30);
}
constexpr uint32_t EntrySymbols(uint32_t entry) { return entry >> 30; }
constexpr uint32_t EntryBits(uint32_t entry) { return (entry >> 24) & 15; }

// Eight bytes as a word whose lowest byte is the first one.
inline uint64_t LoadLe64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

// Fills the look-up table. First each entry's first symbol alone: every
// leaf within the table's bits covers the entries its code begins, and an
// inner node at the table's depth marks a longer code. Then each entry
// takes the symbols whose codes follow in its remaining bits.
void BuildTable(const HuffmanTree& tree, uint32_t* table) {
  struct Step {
    uint16_t node;
    uint8_t depth;
    uint32_t code;
  };
  Step stack[kTableBits + 2];
  size_t top = 0;
  stack[top++] = Step{HuffmanTree::kRoot, 0, 0};
  while (top > 0) {
    const Step step = stack[--top];
    if (step.node <= 255) {
      const uint32_t entry = MakeEntry(step.node, 1, step.depth);
      for (uint32_t high = 0; high < (1u << (kTableBits - step.depth)); ++high)
        table[step.code | (high << step.depth)] = entry;
    } else if (step.depth == kTableBits) {
      table[step.code] = step.node;
    } else {
      const uint8_t depth = static_cast<uint8_t>(step.depth + 1);
      stack[top++] = Step{tree.child1[step.node], depth, step.code | (1u << step.depth)};
      stack[top++] = Step{tree.child0[step.node], depth, step.code};
    }
  }
  // An entry reads the entry of its bits past its first symbol, a lower
  // index: going down from the top, those are still single symbols.
  for (uint32_t index = kTableSize; index-- > 0;) {
    const uint32_t entry = table[index];
    if (EntrySymbols(entry) == 0) continue;
    uint32_t symbols = entry & 0xFF;
    uint32_t count = 1;
    uint32_t used = EntryBits(entry);
    while (count < kTableSymbols) {
      const uint32_t next = table[index >> used];
      if (EntrySymbols(next) == 0 || EntryBits(next) > kTableBits - used) break;
      symbols |= (next & 0xFF) << (8 * count);
      ++count;
      used += EntryBits(next);
    }
    table[index] = MakeEntry(symbols, count, used);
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
    if (symbol == 0)
      weight = value;
    else
      weight = static_cast<uint16_t>(negative ? weight - value : weight + value);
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
  uint32_t table[kTableSize];
  BuildTable(tree, table);

  // The code stream is read at bit positions, the first bit of each byte
  // lowest.
  const uint8_t* const code = input + header.headerBytes;
  const uint64_t codeBits = uint64_t{codeBytes} * 8;
  uint64_t pos = 0;
  // One symbol walked bit by bit from `node`; false when the code runs out.
  auto walk = [&](uint32_t node, uint8_t*& to) {
    while (node > 255) {
      if (pos >= codeBits) return false;
      const uint32_t bit = (code[pos >> 3] >> (pos & 7)) & 1;
      ++pos;
      node = bit ? tree.child1[node] : tree.child0[node];
    }
    *to++ = static_cast<uint8_t>(node);
    return true;
  };

  uint8_t* out = output;
  uint8_t* const outEnd = output + header.decodedSize;
  // Look-ups four to a load of eight bytes, two loads a round, while the
  // input has the bytes the loads read and the output the room the
  // look-ups write (each stores four bytes and keeps up to three). A load
  // gives at least 57 bits, enough for four look-ups of thirteen. Each
  // look-up adds its entry's top byte to `step`: the low six bits sum the
  // code bits (at most 52), the rest count symbols, and the shift takes
  // only the low six. A code longer than the table stops its look-up and
  // every later one, the next load's too, so the round's last one tells.
  constexpr size_t kOutputMargin = 7 * kTableSymbols + 4;
  constexpr size_t kInputMargin = 15;
  const bool fast = codeBytes >= kInputMargin && header.decodedSize >= kOutputMargin;
  const uint64_t fastEnd = fast ? (codeBytes - kInputMargin + 1) * 8 : 0;
  uint8_t* const outLimit = fast ? outEnd - kOutputMargin : output;
  uint32_t entry = 0;
  auto fourLookUps = [&]() {
    uint64_t bits = LoadLe64(code + (pos >> 3)) >> (pos & 7);
    uint32_t step = 0;
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
      entry = table[bits & (kTableSize - 1)];
      std::memcpy(out, &entry, 4);
      const uint32_t taken = entry >> 24;
      bits >>= taken & 63;
      step += taken;
      out += EntrySymbols(entry);
    }
    pos += step & 63;
  };
  while (pos < fastEnd && out <= outLimit) {
    fourLookUps();
    fourLookUps();
    if (EntrySymbols(entry) == 0) {
      // On past the table's bits, then bit by bit (each bit checked).
      pos += kTableBits;
      if (!walk(entry & 0xFFFF, out)) return -1;
    }
  }
  // Near the ends: a look-up where its bits and symbols fit, else one
  // symbol bit by bit.
  while (out < outEnd) {
    if (codeBits - pos >= kTableBits) {
      uint32_t index = 0;
      for (uint64_t byte = pos >> 3, shift = 0; byte <= (pos + kTableBits - 1) >> 3; ++byte, shift += 8) {
        index |= uint32_t{code[byte]} << shift;
      }
      const uint32_t found = table[(index >> (pos & 7)) & (kTableSize - 1)];
      const uint32_t symbols = EntrySymbols(found);
      if (symbols != 0 && symbols <= static_cast<size_t>(outEnd - out)) {
        std::memcpy(out, &found, symbols);
        pos += EntryBits(found);
        out += symbols;
        continue;
      }
    }
    if (!walk(HuffmanTree::kRoot, out)) return -1;
  }
  return static_cast<int64_t>(header.decodedSize);
}
