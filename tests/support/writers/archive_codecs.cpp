/*
 * Encoders that produce the archive's LZ and Huffman byte streams. LzTokenWriter collects escaped
 * literals and copy tokens, and Finish puts the stream header in front; EncodeLz drives it with a
 * greedy hash-chain matcher. EncodeHuffman builds a 511-node tree from 256 weights, writes each
 * symbol's code into an LSB-first stream, and puts an MSB-first header of sizes and delta-coded
 * weights ahead of it. The tree is built by scanning with fixed tie rules, so the same weights
 * always give the same codes.
 */
#include "support/writers/archive_codecs.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "data/archive/archive_lz.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Bits written most significant first (the Huffman header).
class MsbBitWriter {
 public:
  void Write(uint64_t value, uint32_t width) {
    // The highest of value's low `width` bits goes first, into bit 7 of a new byte; bit_ wraps at
    // 8, so every eighth bit starts a new byte.
    for (uint32_t i = width; i-- > 0;) {
      if (bit_ == 0) bytes_.push_back(0);
      if ((value >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> bit_);
      bit_ = (bit_ + 1) & 7;
    }
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t bit_ = 0;
};

// The count of significant bits: 0 for 0, 3 for 5, 10 for 1000.
uint32_t BitLength(uint64_t v) {
  uint32_t n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// The coder's tree, built by scanning (independent of the player's heap):
// join the two parentless nodes of least weight, lowest index first.
struct Tree {
  uint64_t weight[511];
  int child[511][2];
  int parent[511];
};

void BuildTree(const std::array<uint16_t, 256>& weights, Tree& t) {
  for (int i = 0; i < 511; ++i) t.parent[i] = -1;
  for (int s = 0; s < 256; ++s) t.weight[s] = weights[s];
  // 256 leaves need 255 joins, so node 510 ends up as the root. The first pass takes the lightest
  // parentless node and the second pass the lightest other one; strict < keeps the lowest index on
  // ties. Zero-weight leaves are joined too, so every symbol gets a code.
  for (int node = 256; node < 511; ++node) {
    int pick[2] = {-1, -1};
    for (int k = 0; k < 2; ++k) {
      for (int i = 0; i < node; ++i) {
        if (t.parent[i] != -1 || i == pick[0]) continue;
        if (pick[k] == -1 || t.weight[i] < t.weight[pick[k]]) pick[k] = i;
      }
    }
    t.weight[node] = t.weight[pick[0]] + t.weight[pick[1]];
    t.child[node][0] = pick[0];
    t.child[node][1] = pick[1];
    t.parent[pick[0]] = node;
    t.parent[pick[1]] = node;
  }
}

}  // namespace

LzTokenWriter& LzTokenWriter::Literal(uint8_t byte) {
  tokens_.push_back(byte);
  // Codes at or above the escape are shifted up in Copy, so an escape followed by the escape can
  // only mean a literal.
  if (byte == escape_) tokens_.push_back(byte);
  return *this;
}

LzTokenWriter& LzTokenWriter::Literals(const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) Literal(b);
  return *this;
}

LzTokenWriter& LzTokenWriter::Copy(uint32_t length, uint32_t distance) {
  // l = length - 4 must fit five code bits plus one extra byte (at most 8191), and distance - 1
  // must fit three bytes.
  if (length < 4 || length > 8195 || distance < 1 || distance > (1u << 24))
    throw std::invalid_argument("LZ copy out of range");
  uint32_t l = length - 4;
  bool extra = l > 31;
  // Example: length 40 gives l = 36, which is over 31, so code = (4 << 3) | 4 = 36 and the extra
  // byte 36 >> 5 = 1 follows; the low two bits hold the mode.
  uint32_t code = ((l & 31) << 3) | (extra ? 4 : 0);
  uint32_t previous = anyCopy_ ? previousDistance_ : kLzInitialDistance;
  uint32_t mode;
  // The repeat mode is refused when code | 3 would be 255, because the shift below would have to
  // write 256. Distance 300 gives 299, which is over 0xFF, so mode 1 is chosen.
  if (distance == LzRepeatDistance(previous) && (code | 3) != 255)
    mode = 3;
  else if (distance - 1 < 0x100)
    mode = 0;
  else if (distance - 1 < 0x10000)
    mode = 1;
  else
    mode = 2;
  code |= mode;
  tokens_.push_back(escape_);
  tokens_.push_back(static_cast<uint8_t>(code >= escape_ ? code + 1 : code));
  if (extra) tokens_.push_back(static_cast<uint8_t>(l >> 5));
  // Mode m writes m + 1 little-endian bytes of distance - 1; mode 3 writes none.
  for (uint32_t i = 0; mode != 3 && i <= mode; ++i) tokens_.push_back(static_cast<uint8_t>((distance - 1) >> (8 * i)));
  previousDistance_ = distance;
  anyCopy_ = true;
  return *this;
}

std::vector<uint8_t> LzTokenWriter::Finish(uint32_t decodedSize) const {
  std::vector<uint8_t> out;
  Put32(out, decodedSize);
  // The second field counts the whole stream, the tokens plus the kLzHeaderSize-byte header.
  Put32(out, static_cast<uint32_t>(tokens_.size() + kLzHeaderSize));
  out.push_back(escape_);
  out.insert(out.end(), tokens_.begin(), tokens_.end());
  return out;
}

std::vector<uint8_t> EncodeLz(const std::vector<uint8_t>& data) {
  size_t counts[256] = {};
  for (uint8_t b : data) ++counts[b];
  // The first least frequent byte is chosen, so when some byte never occurs, literals never need
  // doubling; empty data picks 0.
  uint8_t escape = static_cast<uint8_t>(std::min_element(counts, counts + 256) - counts);
  LzTokenWriter writer(escape);
  // Hash chains over a 1 MiB window; the longest of the first 32 candidates.
  constexpr uint32_t kHashBits = 16;
  constexpr size_t kWindow = size_t{1} << 20;
  constexpr int kTries = 32;
  std::vector<int64_t> head(size_t{1} << kHashBits, -1);
  // Chain links are indexed by position modulo the window; links that reach past the window are
  // cut off by the distance check in the search loop.
  std::vector<int64_t> previous(kWindow, -1);
  auto hash = [&](size_t i) {
    uint32_t v = data[i] | (data[i + 1] << 8) | (data[i + 2] << 16) | (uint32_t{data[i + 3]} << 24);
    return (v * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](size_t i) {
    if (i + 4 > data.size()) return;
    uint32_t h = hash(i);
    previous[i & (kWindow - 1)] = head[h];
    head[h] = static_cast<int64_t>(i);
  };
  size_t i = 0;
  while (i < data.size()) {
    size_t bestLength = 0, bestDistance = 0;
    if (i + 4 <= data.size()) {
      // A match stops at the longest copy allowed or at the end of data. Because from < i, an
      // overlapping match only compares bytes that are already known.
      size_t limit = std::min<size_t>(8195, data.size() - i);
      int64_t candidate = head[hash(i)];
      for (int tries = 0; candidate >= 0 && i - static_cast<size_t>(candidate) < kWindow && tries < kTries; ++tries) {
        size_t from = static_cast<size_t>(candidate);
        size_t length = 0;
        while (length < limit && data[from + length] == data[i + length]) ++length;
        if (length > bestLength) {
          bestLength = length;
          bestDistance = i - from;
          if (length == limit) break;
        }
        candidate = previous[from & (kWindow - 1)];
      }
    }
    // Matches shorter than 4 cannot be copies. Every covered position is hashed so that later
    // matches can start inside this copy.
    if (bestLength >= 4) {
      writer.Copy(static_cast<uint32_t>(bestLength), static_cast<uint32_t>(bestDistance));
      for (size_t k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      insert(i);
      writer.Literal(data[i]);
      ++i;
    }
  }
  return writer.Finish(static_cast<uint32_t>(data.size()));
}

std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& data) {
  uint64_t counts[256] = {};
  for (uint8_t b : data) ++counts[b];
  uint64_t most = *std::max_element(counts, counts + 256);
  std::array<uint16_t, 256> weights{};
  for (int s = 0; s < 256; ++s) {
    // Counts are scaled only when the largest one exceeds 16 bits, and a nonzero count that scales
    // to 0 is kept at 1; for example, count 1 with a largest count of 131070 becomes 1.
    uint64_t w = most > 65535 ? counts[s] * 65535 / most : counts[s];
    weights[s] = static_cast<uint16_t>(counts[s] && !w ? 1 : w);
  }
  return EncodeHuffman(data, weights);
}

std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& data, const std::array<uint16_t, 256>& weights) {
  Tree tree;
  BuildTree(weights, tree);
  // Each symbol's code, root first.
  std::vector<std::string> codes(256);
  for (int s = 0; s < 256; ++s) {
    std::string code;
    for (int node = s; tree.parent[node] != -1; node = tree.parent[node])
      code.push_back(tree.child[tree.parent[node]][1] == node ? '1' : '0');
    std::reverse(code.begin(), code.end());
    codes[s] = code;
  }
  // The code stream, each byte filled from its least significant bit.
  std::vector<uint8_t> stream;
  uint32_t bit = 0;
  for (uint8_t b : data) {
    for (char c : codes[b]) {
      if (bit == 0) stream.push_back(0);
      if (c == '1') stream.back() |= static_cast<uint8_t>(1u << bit);
      bit = (bit + 1) & 7;
    }
  }
  MsbBitWriter header;
  // Each size is written as its bit count minus one in 6 bits, then the value itself. For 1000
  // bytes that is 9, then 1000 in 10 bits; empty data still writes one bit.
  uint32_t sizeBits = std::max<uint32_t>(1, BitLength(data.size()));
  header.Write(sizeBits - 1, 6);
  header.Write(data.size(), sizeBits);
  uint32_t codedBits = std::max<uint32_t>(1, BitLength(stream.size()));
  header.Write(codedBits - 1, 6);
  header.Write(stream.size(), codedBits);
  for (int s = 0; s < 256; ++s) {
    // Weights are delta-coded: the width in 2-bit units minus one in 3 bits, a sign bit, then the
    // magnitude. A diff of -5 writes 001, then 1, then 0101; a 16-bit value needs width 8, the
    // most that 3 bits can hold.
    int32_t diff = s == 0 ? weights[0] : int32_t{weights[s]} - int32_t{weights[s - 1]};
    uint32_t value = static_cast<uint32_t>(diff < 0 ? -diff : diff);
    uint32_t width = std::max<uint32_t>(1, (BitLength(value) + 1) / 2);  // in units of 2 bits
    header.Write(width - 1, 3);
    header.Write(diff < 0 ? 1 : 0, 1);
    header.Write(value, width * 2);
  }
  std::vector<uint8_t> out = std::move(header.bytes());
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}
