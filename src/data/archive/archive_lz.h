// The archives' LZ coder (decoding only): a 9-byte header (decoded size,
// stream size, escape byte) and tokens, each a literal byte, the escape byte
// twice for a literal escape byte, or the escape byte and a copy code.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kLzHeaderSize = 9;

struct LzStreamHeader {
  uint32_t decodedSize = 0;
  uint32_t streamSize = 0;  // the whole stream, header included
  uint8_t escape = 0;
};

// Reads the header; false when the input is shorter than the header or than
// the stream size it gives, or the stream size is below the header's.
bool ReadLzHeader(const uint8_t* input, size_t inputSize, LzStreamHeader& out);

// The most bytes a stream of `streamBytes` bytes can decode to (a 3-byte copy
// token gives at most 8195 bytes); callers bound their buffers with it.
constexpr uint64_t LzMaxDecodedSize(uint64_t streamBytes) { return streamBytes * 2732; }

// The distance a copy with code c' & 3 = 3 uses, given the distance of the
// previous copy (kLzInitialDistance before the first copy). The stored
// distance fields hold distance - 1; "the previous copy's distance + 1" is
// read as the previous stored value plus one, that is the previous distance
// again: it is the one reading under which the phrase parallels "that value
// + 1" of the explicit forms, and the one under which "1 when there was no
// previous copy" is that same rule applied to a stored value of 0. The
// encoder of the tests emits the code through this function as well.
constexpr uint32_t kLzInitialDistance = 1;
constexpr uint32_t LzRepeatDistance(uint32_t previousDistance) { return previousDistance; }

// Decodes into `output` (room for `outputSize` bytes). Result: the decoded
// size; -1 when the stream is damaged: a token cut short, a copy reaching
// before the start of the output, output longer than the decoded size or
// than the room given, or tokens that end before the decoded size is reached.
// With a null output only the header is read and the decoded size given.
int64_t DecodeLz(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize);
