#include "data/archive/archive_lz.h"

#include <array>
#include <bit>
#include <cstring>

#include "data/archive/archive_format.h"

namespace {

// Eight bytes as a word whose lowest byte is the first one.
inline uint64_t LoadWord(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}
inline uint32_t LoadLe32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
  return v;
}
inline void Copy8(uint8_t* to, const uint8_t* from) { std::memcpy(to, from, 8); }

// Appends `length` bytes, each the byte `distance` positions before it. Where
// the copy overlaps what it produces, it runs in chunks that double: the
// bytes before the destination repeat with period `distance`, so copying from
// the same source again and again gives the byte-by-byte result. `room` is
// the space left in the output from `out` on (at least `length`).
inline void CopyMatch(uint8_t* out, size_t distance, size_t length, size_t room) {
  const uint8_t* source = out - distance;
  // 16 or 8 bytes at a time: each block reads bytes at least that far behind
  // it, which are final; the last block may write a few bytes past the copy,
  // inside the output, which later tokens overwrite.
  if (distance >= 16 && room >= length + 16) {
    for (size_t i = 0; i < length; i += 16) std::memcpy(out + i, source + i, 16);
    return;
  }
  if (distance >= 8 && room >= length + 8) {
    for (size_t i = 0; i < length; i += 8) Copy8(out + i, source + i);
    return;
  }
  if (distance >= length) {
    std::memcpy(out, source, length);
    return;
  }
  if (distance == 1) {
    std::memset(out, source[0], length);
    return;
  }
  size_t copied = 0;
  while (copied < length) {
    size_t chunk = distance + copied;
    if (chunk > length - copied) chunk = length - copied;
    std::memcpy(out + copied, source, chunk);
    copied += chunk;
  }
}

// What a copy code (the code byte less one where it lies above the escape
// byte) says: the length before any length byte, whether a length byte
// follows, the mask of its distance bytes (0 for the repeat code, which
// keeps the previous distance) and the bytes that follow the code byte.
struct CopyCode {
  uint32_t mask;  // of the little-endian distance bytes
  uint16_t length;
  uint8_t extra;  // 1 when a length byte follows
  uint8_t size;   // the length byte and the distance bytes
};

constexpr std::array<CopyCode, 256> MakeCopyCodes() {
  std::array<CopyCode, 256> codes{};
  for (uint32_t code = 0; code < 256; ++code) {
    const uint32_t mode = code & 3;
    const uint32_t extra = (code >> 2) & 1;
    const uint32_t bytes = mode == 3 ? 0 : mode + 1;
    codes[code] = CopyCode{mode == 3 ? 0u : (1u << (8 * bytes)) - 1, static_cast<uint16_t>((code >> 3) + 4),
                           static_cast<uint8_t>(extra), static_cast<uint8_t>(extra + bytes)};
  }
  return codes;
}
constexpr std::array<CopyCode, 256> kCopyCodes = MakeCopyCodes();

// Where decoding stands: the next token, the next output byte and the
// previous copy's stored distance (the distance - 1).
struct LzPosition {
  const uint8_t* in;
  uint8_t* out;
  uint32_t storedDistance;
};

// Decodes while the input has a whole token and the eight bytes after it
// and the output room for a word of literals and a copy's 16-byte block
// (`inLimit` and `outLimit` are those bounds), so that only a copy's
// distance and length are checked. False for a copy reaching before the
// output or past its end.
bool DecodeLzBulk(LzPosition& at, uint8_t escape, const uint8_t* inLimit, uint8_t* output, uint8_t* outLimit,
                  uint8_t* outEnd) {
  const uint8_t* in = at.in;
  uint8_t* out = at.out;
  uint32_t stored = at.storedDistance;
  const uint64_t escapeWord = 0x0101010101010101ull * escape;
  bool intact = true;
  while (in < inLimit && out < outLimit) {
    if (*in != escape) {
      // Literals up to the next escape byte, a word at a time: the word is
      // stored whole and the pointers advance past the literals only.
      const uint64_t x = LoadWord(in) ^ escapeWord;
      const uint64_t found = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      Copy8(out, in);
      if (!found) {
        in += 8;
        out += 8;
        continue;
      }
      const size_t run = static_cast<size_t>(__builtin_ctzll(found)) / 8;  // the first byte is the lowest
      in += run;
      out += run;
    }
    // The token: the pointers are at most seven bytes past the bounds.
    const uint32_t code = in[1];
    if (code == escape) {
      *out++ = escape;
      in += 2;
      continue;
    }
    const CopyCode& copy = kCopyCodes[code - (code > escape ? 1 : 0)];
    uint32_t length = copy.length;
    if (copy.extra) length += uint32_t{in[2]} << 5;
    if (copy.mask != 0) stored = LoadLe32(in + 2 + copy.extra) & copy.mask;
    in += 2 + copy.size;
    const size_t distance = size_t{stored} + 1;
    if (distance > static_cast<size_t>(out - output)) {
      intact = false;
      break;
    }
    if (length <= 16 && distance >= 16) {
      std::memcpy(out, out - distance, 16);  // the room left is more than that
    } else {
      const size_t room = static_cast<size_t>(outEnd - out);
      if (length > room) {
        intact = false;
        break;
      }
      CopyMatch(out, distance, length, room);
    }
    out += length;
  }
  at = LzPosition{in, out, stored};
  return intact;
}

}  // namespace

bool ReadLzHeader(const uint8_t* input, size_t inputSize, LzStreamHeader& out) {
  if (!input || inputSize < kLzHeaderSize) return false;
  out.decodedSize = ArchiveLoad32(input);
  out.streamSize = ArchiveLoad32(input + 4);
  out.escape = input[8];
  return out.streamSize >= kLzHeaderSize && out.streamSize <= inputSize;
}

int64_t DecodeLz(const uint8_t* input, size_t inputSize, uint8_t* output, size_t outputSize) {
  LzStreamHeader header;
  if (!ReadLzHeader(input, inputSize, header)) return -1;
  if (!output) return header.decodedSize;
  if (header.decodedSize > outputSize) return -1;

  const uint8_t escape = header.escape;
  const uint8_t* in = input + kLzHeaderSize;
  const uint8_t* const inEnd = input + header.streamSize;
  uint8_t* out = output;
  uint8_t* const outEnd = output + header.decodedSize;
  uint32_t distance = kLzInitialDistance;

  // The bulk of the stream without a check per byte; the careful loop
  // below takes the ends.
  constexpr size_t kInputMargin = 16;
  constexpr size_t kOutputMargin = 32;
  if (header.streamSize - kLzHeaderSize > kInputMargin && header.decodedSize > kOutputMargin) {
    LzPosition at{in, out, distance - 1};
    if (!DecodeLzBulk(at, escape, inEnd - kInputMargin, output, outEnd - kOutputMargin, outEnd)) return -1;
    in = at.in;
    out = at.out;
    distance = at.storedDistance + 1;
  }

  const uint64_t escapeWord = 0x0101010101010101ull * escape;
  while (in < inEnd) {
    // Literals up to the next escape byte, 8 at a time while both sides have
    // room: the word is stored whole and the pointers advance past the
    // literals only (the bytes after them are overwritten next).
    if (inEnd - in >= 8 && outEnd - out >= 8) {
      uint64_t x = LoadWord(in) ^ escapeWord;
      uint64_t found = (x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull;
      Copy8(out, in);
      if (!found) {
        in += 8;
        out += 8;
        continue;
      }
      size_t run = static_cast<size_t>(__builtin_ctzll(found)) / 8;  // the first byte is the lowest
      in += run;
      out += run;
    } else {
      while (in < inEnd && *in != escape) {
        if (out == outEnd) return -1;
        *out++ = *in++;
      }
      if (in == inEnd) break;
    }
    if (inEnd - in < 2) return -1;
    uint32_t code = in[1];
    in += 2;
    if (code == escape) {
      if (out == outEnd) return -1;
      *out++ = escape;
      continue;
    }
    code -= code > escape ? 1 : 0;
    uint32_t length = code >> 3;
    if (code & 4) {
      if (in == inEnd) return -1;
      length |= uint32_t{*in++} << 5;
    }
    length += 4;
    const uint32_t mode = code & 3;
    if (mode == 3) {
      distance = LzRepeatDistance(distance);
    } else {
      // 1, 2 or 3 distance bytes (little-endian), the stored value being the
      // distance - 1.
      const uint32_t count = mode + 1;
      if (static_cast<size_t>(inEnd - in) < count) return -1;
      uint32_t value = in[0];
      if (count > 1) value |= uint32_t{in[1]} << 8;
      if (count > 2) value |= uint32_t{in[2]} << 16;
      distance = value + 1;
      in += count;
    }
    if (distance > static_cast<size_t>(out - output) || length > static_cast<size_t>(outEnd - out)) return -1;
    CopyMatch(out, distance, length, static_cast<size_t>(outEnd - out));
    out += length;
  }
  if (out != outEnd) return -1;
  return header.decodedSize;
}
