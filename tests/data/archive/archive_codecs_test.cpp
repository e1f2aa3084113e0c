// The archives' LZ and Huffman decoders: hand-worked vectors (the working in
// the comments), round trips through the test encoders, and damaged streams.
#include "support/writers/archive_codecs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/archive/archive_huffman.h"
#include "data/archive/archive_lz.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes LzStream(uint32_t decodedSize, uint8_t escape, const Bytes& tokens) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(decodedSize >> (8 * i)));
  uint32_t streamSize = static_cast<uint32_t>(tokens.size() + 9);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(streamSize >> (8 * i)));
  out.push_back(escape);
  out.insert(out.end(), tokens.begin(), tokens.end());
  return out;
}

std::string DecodeLzText(const Bytes& stream) {
  int64_t size = DecodeLz(stream.data(), stream.size(), nullptr, 0);
  if (size < 0) return "<damaged header>";
  std::string out(static_cast<size_t>(size), '\0');
  int64_t got = DecodeLz(stream.data(), stream.size(), reinterpret_cast<uint8_t*>(out.data()), out.size());
  return got == size ? out : "<damaged>";
}

struct LzVector {
  const char* what;
  uint32_t decodedSize;
  uint8_t escape;
  Bytes tokens;
  std::string expected;
};

TEST(ArchiveLzTest, HandWorkedVectors) {
  const std::vector<LzVector> vectors = {
      {"header only", 0, 0xFF, {}, ""},
      // K K is one literal K.
      {"escaped escape", 3, 0x41, {0x42, 0x41, 0x41, 0x43}, "BAC"},
      // Copy length 10 = (c' >> 3) + 4 -> c' >> 3 = 6, mode 0 -> c' = 0x30;
      // c' >= K (0x20) so c = c' + 1 = 0x31; distance byte 0 -> distance 1.
      {"distance 1, c above K", 11, 0x20, {0x41, 0x20, 0x31, 0x00}, std::string(11, 'A')},
      // Same copy with K = 0x80: c' < K is written unchanged (0x30).
      {"distance 1, c below K", 11, 0x80, {0x41, 0x80, 0x30, 0x00}, std::string(11, 'A')},
      // c = K + 1 = 0x21 is c' = 0x20: length (0x20 >> 3) + 4 = 8, one distance
      // byte 1 -> distance 2: "AB" then ABABABAB.
      {"c = K + 1", 10, 0x20, {0x41, 0x42, 0x20, 0x21, 0x01}, "ABABABABAB"},
      // Length 100: 96 = 3 << 5 | 0 -> c' = (0 << 3) | 4 (extra byte) | 0 = 4,
      // extra byte 3, distance byte 1 (distance 2).
      {"extra length byte",
       102,
       0x80,
       {0x41, 0x42, 0x80, 0x04, 0x03, 0x01},
       [] {
         std::string s;
         for (int i = 0; i < 51; ++i) s += "AB";
         return s;
       }()},
      // "ABCD", copy 254 at distance 4 (250 = 7 << 5 | 26 -> c' = 26 << 3 | 4 = 212,
      // c = 213 = 0xD5, extra 7, distance byte 3) -> 258 bytes; then copy 4 at
      // distance 258 with two distance bytes (257 = 0x0101, c' = 1 -> c = 1):
      // "ABCD" again, where the period-4 pattern would give "CDAB".
      {"two distance bytes",
       262,
       0x80,
       {'A', 'B', 'C', 'D', 0x80, 0xD5, 0x07, 0x03, 0x80, 0x01, 0x01, 0x01},
       [] {
         std::string s;
         for (int i = 0; i < 258; ++i) s += "ABCD"[i % 4];
         return s + "ABCD";
       }()},
      // Repeat distance: "AB", copy 4 at distance 2 (c' = 0, byte 1) -> ABABAB,
      // literal C, then c' = 3 (no distance bytes): the previous distance 2 again
      // -> out[7] = out[5] 'B', out[8] = out[6] 'C', ... "BCBC".
      {"repeat distance", 11, 0x80, {'A', 'B', 0x80, 0x00, 0x01, 'C', 0x80, 0x03}, "ABABABCBCBC"},
      // Repeat distance before any copy: distance 1.
      {"repeat distance first", 5, 0x80, {'A', 0x80, 0x03}, "AAAAA"},
  };
  for (const LzVector& v : vectors) {
    SCOPED_TRACE(v.what);
    EXPECT_EQ(DecodeLzText(LzStream(v.decodedSize, v.escape, v.tokens)), v.expected);
  }
}

TEST(ArchiveLzTest, ThreeDistanceBytes) {
  // 'Z', 'A', then eight copies of 8195 at distance 1 (8191 = 255 << 5 | 31:
  // c' = 31 << 3 | 4 | 0 = 252, c = 253, extra 255, byte 0) -> 65562 bytes;
  // then copy 4 at distance 65562 (65561 = 0x010019, c' = 2 -> c = 2).
  Bytes tokens = {'Z', 'A'};
  for (int i = 0; i < 8; ++i) tokens.insert(tokens.end(), {0x80, 0xFD, 0xFF, 0x00});
  tokens.insert(tokens.end(), {0x80, 0x02, 0x19, 0x00, 0x01});
  std::string out = DecodeLzText(LzStream(65566, 0x80, tokens));
  ASSERT_EQ(out.size(), 65566u);
  EXPECT_EQ(out.substr(0, 3), "ZAA");
  EXPECT_EQ(out.substr(65562), "ZAAA");
}

TEST(ArchiveLzTest, DamagedStreamsAreRefused) {
  const std::vector<LzVector> damaged = {
      {"copy before the start", 5, 0x80, {'A', 0x80, 0x00, 0x01}, ""},
      {"escape at the end", 2, 0x80, {'A', 0x80}, ""},
      {"missing distance byte", 5, 0x80, {'A', 0x80, 0x00}, ""},
      {"missing extra length byte", 40, 0x80, {'A', 0x80, 0x04}, ""},
      {"more output than declared", 3, 0x80, {'A', 0x80, 0x00, 0x00}, ""},
      {"less output than declared", 9, 0x80, {'A', 0x80, 0x00, 0x00}, ""},
  };
  for (const LzVector& v : damaged) {
    SCOPED_TRACE(v.what);
    Bytes stream = LzStream(v.decodedSize, v.escape, v.tokens);
    Bytes out(64);
    EXPECT_EQ(DecodeLz(stream.data(), stream.size(), out.data(), out.size()), -1);
  }
  Bytes stream = LzStream(3, 0x80, {'A', 'B', 'C'});
  Bytes out(3);
  EXPECT_EQ(DecodeLz(stream.data(), stream.size() - 1, out.data(), out.size()), -1) << "stream size past the input";
  EXPECT_EQ(DecodeLz(stream.data(), stream.size(), out.data(), 2), -1) << "room below the decoded size";
  EXPECT_EQ(DecodeLz(stream.data(), 8, nullptr, 0), -1) << "input shorter than the header";
}

TEST(ArchiveLzTest, EncoderEveryTokenKindRoundTrips) {
  LzTokenWriter writer(0x41);
  Bytes expected;
  auto literal = [&](uint8_t b) {
    writer.Literal(b);
    expected.push_back(b);
  };
  auto copy = [&](uint32_t length, uint32_t distance) {
    writer.Copy(length, distance);
    for (uint32_t i = 0; i < length; ++i) expected.push_back(expected[expected.size() - distance]);
  };
  for (int i = 0; i < 300; ++i) literal(static_cast<uint8_t>(i * 7));  // includes the escape byte
  copy(4, 1);                                                          // repeat code before any copy
  copy(35, 20);                                                        // one distance byte, no extra byte
  copy(36, 20);                                                        // repeat code, extra length byte
  copy(8195, 300);                                                     // two distance bytes, longest copy
  for (int i = 0; i < 70000; ++i) literal(static_cast<uint8_t>(i % 251));
  copy(100, static_cast<uint32_t>(expected.size() - 5));  // three distance bytes
  copy(8195, 1);                                          // the longest copy at a short distance
  Bytes stream = writer.Finish(static_cast<uint32_t>(expected.size()));
  Bytes out(expected.size());
  ASSERT_EQ(DecodeLz(stream.data(), stream.size(), out.data(), out.size()), static_cast<int64_t>(expected.size()));
  EXPECT_EQ(out, expected);
}

TEST(ArchiveLzTest, GreedyEncoderRoundTrips) {
  std::vector<Bytes> inputs = {{}, {1}, Bytes(1000, 0x55)};
  Bytes text;
  for (int i = 0; i < 20000; ++i) text.push_back(static_cast<uint8_t>("the quick brown fox "[i % 20] + (i / 997) % 3));
  inputs.push_back(text);
  for (const Bytes& input : inputs) {
    Bytes stream = EncodeLz(input);
    Bytes out(input.size());
    EXPECT_EQ(DecodeLz(stream.data(), stream.size(), out.data(), out.size()), static_cast<int64_t>(input.size()));
    EXPECT_EQ(out, input);
  }
}

TEST(ArchiveHuffmanTest, ReadBitsTakesTheMostSignificantBitFirst) {
  // 0xA5 = 1010 0101, 0x0F = 0000 1111: 3 bits 101, 5 bits 00101, 4 bits
  // 0000, 4 bits 1111, then nothing.
  const uint8_t bytes[] = {0xA5, 0x0F};
  ArchiveBitReader reader{bytes, sizeof bytes};
  EXPECT_EQ(ReadBits(reader, 3), 5u);
  EXPECT_EQ(ReadBits(reader, 5), 5u);
  EXPECT_EQ(ReadBits(reader, 0), 0u);
  EXPECT_EQ(ReadBits(reader, 4), 0u);
  EXPECT_EQ(ReadBits(reader, 4), 15u);
  EXPECT_FALSE(reader.overrun);
  ReadBits(reader, 1);
  EXPECT_TRUE(reader.overrun);
}

// Equal weights: the tree pairs 0+1, 2+3, ... level by level, so symbol s has
// the 8-bit code of s's bits from the most significant (child 1 = bit 1), and
// its code-stream byte, filled from bit 0, is s with its bits reversed:
// 'A' 0x41 -> 0x82, 'B' 0x42 -> 0x42.
TEST(ArchiveHuffmanTest, HandWorkedEqualWeights) {
  // Header ending on a byte boundary: n = 1 (6 bits 000001), decodedSize 2
  // (2 bits 10), m = 1, codedSize 2; symbol 0: w 000, sign 0, value 01 (weight
  // 1); symbols 1..255: w 000, sign 0, value 00. 16 + 256 × 6 = 1552 bits =
  // 194 bytes: 0x06 0x06, then 000001 00 = 0x04, then zeros.
  Bytes stream(194, 0);
  stream[0] = 0x06;
  stream[1] = 0x06;
  stream[2] = 0x04;
  stream.push_back(0x82);
  stream.push_back(0x42);
  uint8_t out[2] = {};
  ASSERT_EQ(DecodeHuffman(stream.data(), stream.size(), out, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "AB");

  // n = 0 gives a 1-bit decodedSize: 000000 1 000000 1, then symbol 0's
  // 000 0 01 at bits 14..19 -> bytes 0x02, 0x04, 0x10; 1550 bits, so the
  // code stream starts at the next whole byte, 194.
  Bytes shortStream(194, 0);
  shortStream[0] = 0x02;
  shortStream[1] = 0x04;
  shortStream[2] = 0x10;
  shortStream.push_back(0x82);
  EXPECT_EQ(DecodeHuffman(shortStream.data(), shortStream.size(), nullptr, 0), 1);
  ASSERT_EQ(DecodeHuffman(shortStream.data(), shortStream.size(), out, 1), 1);
  EXPECT_EQ(out[0], 'A');
}

TEST(ArchiveHuffmanTest, HandWorkedTreeOrder) {
  // Weights A = 3, B = 2, all others 0. The 254 zero leaves join into one
  // node Z (weight 0, index 508); then 509 = Z (child 0) + B (child 1), and
  // 510 = 509 (weight 2, child 0) + A (weight 3, child 1). Codes: A "1",
  // B "01". "ABA" = bits 1, 0 1, 1 -> filled from bit 0: 0b1101 = 0x0D.
  std::array<uint16_t, 256> weights{};
  weights['A'] = 3;
  weights['B'] = 2;
  Bytes stream = EncodeHuffman(Bytes{'A', 'B', 'A'}, weights);
  EXPECT_EQ(stream.back(), 0x0D);
  uint8_t out[3] = {};
  ASSERT_EQ(DecodeHuffman(stream.data(), stream.size(), out, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "ABA");

  // A tie: A = B = 2. 509 = Z + A (A, index 65, before B, 66); then B
  // (weight 2, index 66) and 509 (weight 2) tie and the lower index, B, is
  // child 0: B "0", A "11". "AB" = 1 1 0 -> 0x03.
  weights['A'] = 2;
  stream = EncodeHuffman(Bytes{'A', 'B'}, weights);
  EXPECT_EQ(stream.back(), 0x03);
  ASSERT_EQ(DecodeHuffman(stream.data(), stream.size(), out, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "AB");
}

TEST(ArchiveHuffmanTest, RoundTripsAndLongCodes) {
  // Fibonacci-like counts give codes far longer than the 9-bit table.
  Bytes skewed;
  uint64_t a = 1, b = 1;
  for (int s = 0; s < 20; ++s) {
    for (uint64_t i = 0; i < a; ++i) skewed.push_back(static_cast<uint8_t>(s));
    uint64_t next = a + b;
    a = b;
    b = next;
  }
  Bytes text;
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<uint8_t>((i * i) % 256));
  for (const Bytes& input : {Bytes{}, Bytes{7}, Bytes(3000, 9), skewed, text}) {
    Bytes stream = EncodeHuffman(input);
    Bytes out(input.size());
    ASSERT_EQ(DecodeHuffman(stream.data(), stream.size(), out.data(), out.size()), static_cast<int64_t>(input.size()));
    EXPECT_EQ(out, input);
  }
}

TEST(ArchiveHuffmanTest, DamagedStreamsAreRefused) {
  Bytes input(500);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 13);
  Bytes stream = EncodeHuffman(input);
  Bytes out(input.size());
  // Every cut of the stream ends in -1, never in a read past it.
  for (size_t cut = 0; cut < stream.size(); ++cut) {
    Bytes shorter(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_EQ(DecodeHuffman(shorter.data(), shorter.size(), out.data(), out.size()), -1) << cut;
  }
  EXPECT_EQ(DecodeHuffman(stream.data(), stream.size(), out.data(), out.size() - 1), -1) << "room below the size";
}

}  // namespace
