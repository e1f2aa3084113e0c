// Our own BMP reader: 1, 4, 8-bit palettes, 16-bit (5-5-5 or bit fields),
// 24-bit and 32-bit (bit fields, and an alpha byte that counts only when some
// pixel uses it), bottom-up and top-down; run-length files are refused.
#include <algorithm>
#include <cstring>

#include "platform/images/image_codec.h"

namespace {

// p[1] is promoted to int before the shift, so the two bytes combine without truncation.
uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Scales a bit-field value to 0..255.
struct BitField {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
  // Finds the field's lowest set bit (shift) and the run of set bits above it (bits). For example,
  // 0x7C00 gives shift 10 and bits 5. A zero mask leaves both at 0, and Get then returns 0.
  void Set(uint32_t m) {
    mask = m;
    shift = 0;
    bits = 0;
    if (!m) return;
    while (!((m >> shift) & 1)) ++shift;
    while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
  }
  uint32_t Get(uint32_t v) const {
    if (!mask) return 0;
    uint32_t x = (v & mask) >> shift;
    // Fields of 8 bits or more keep only their top 8 bits.
    if (bits >= 8) return x >> (bits - 8);
    uint32_t max = (1u << bits) - 1;
    // Narrower fields are scaled to 0..255 with rounding. For 5 bits, max is 31: 31 maps to
    // (7905+15)/31 = 255, and 16 maps to (4080+15)/31 = 132.
    return (x * 255 + max / 2) / max;
  }
};

bool Fail(std::string& error, const char* why) {
  error = std::string("damaged BMP file: ") + why;
  return false;
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, PixelStore& out, std::string& error) {
  // 14 bytes of file header plus the smallest (12-byte) info header must be present before
  // anything is read.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') return Fail(error, "too short");
  const uint32_t pixelOffset = Le32(data + 10);
  const uint32_t headerSize = Le32(data + 14);
  // size is at least 26 here, so size - 14 cannot wrap.
  if (headerSize < 12 || headerSize > size - 14) return Fail(error, "bad header size");
  const uint8_t* h = data + 14;
  int64_t width, height;
  uint32_t bitCount, compression = 0, colorsUsed = 0;
  // The 12-byte core header stores width and height as signed 16-bit values and has no compression
  // or palette-count fields.
  if (headerSize == 12) {
    width = static_cast<int16_t>(Le16(h + 4));
    height = static_cast<int16_t>(Le16(h + 6));
    bitCount = Le16(h + 10);
  } else {
    if (headerSize < 40) return Fail(error, "bad header size");
    width = static_cast<int32_t>(Le32(h + 4));
    height = static_cast<int32_t>(Le32(h + 8));
    bitCount = Le16(h + 14);
    compression = Le32(h + 16);
    colorsUsed = Le32(h + 32);
  }
  // A negative height marks rows stored top to bottom.
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (!PlatformImageSizeAllowed(width, height)) return Fail(error, "bad image size");
  // Compression 1 and 2 are run-length, 3 is RGB bit fields and 6 adds an alpha field.
  if (compression == 1 || compression == 2) {
    error = "unsupported BMP format (run-length compressed)";
    return false;
  }
  if (compression != 0 && compression != 3 && compression != 6) {
    error = "unsupported BMP format (compression " + std::to_string(compression) + ")";
    return false;
  }

  BitField red, green, blue, alpha;
  bool useAlpha = false;
  if (bitCount == 16 || bitCount == 32) {
    if (compression == 3 || compression == 6) {
      // The masks follow a 40-byte header, or sit inside a V2..V5 header.
      size_t maskAt = 14 + 40;
      size_t maskCount = compression == 6 ? 4 : 3;
      if (maskAt + maskCount * 4 > size) return Fail(error, "bit fields missing");
      red.Set(Le32(data + maskAt));
      green.Set(Le32(data + maskAt + 4));
      blue.Set(Le32(data + maskAt + 8));
      // The alpha mask is read from headers of 56 bytes or more, or whenever compression 6 names
      // four fields.
      if (headerSize >= 56 || compression == 6) {
        if (maskAt + 16 > size) return Fail(error, "bit fields missing");
        alpha.Set(Le32(data + maskAt + 12));
      }
    } else if (bitCount == 16) {
      red.Set(0x7C00);
      green.Set(0x03E0);
      blue.Set(0x001F);
    } else {
      // Uncompressed 32-bit pixels use fixed byte masks with an alpha byte on top. Whether that
      // byte counts is decided after decoding.
      red.Set(0x00FF0000);
      green.Set(0x0000FF00);
      blue.Set(0x000000FF);
      alpha.Set(0xFF000000);
    }
  } else if (compression != 0 || (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24)) {
    error = "unsupported BMP format (" + std::to_string(bitCount) + " bits per pixel)";
    return false;
  }

  uint32_t palette[256];
  // Unfilled entries stay opaque black, so an index past the stored palette reads as black.
  std::fill(std::begin(palette), std::end(palette), PackPixel(0, 0, 0, 255));
  if (bitCount <= 8) {
    const size_t entrySize = headerSize == 12 ? 3 : 4;
    // A zero colour count means the full 2^bitCount entries.
    size_t count = colorsUsed ? colorsUsed : (1u << bitCount);
    if (count > 256) return Fail(error, "bad palette size");
    const size_t at = 14 + headerSize;
    // Comparing the count against the remaining bytes divided by the entry size avoids overflowing
    // count * entrySize.
    if (at > size || count > (size - at) / entrySize) return Fail(error, "palette cut short");
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + at + i * entrySize;
      palette[i] = PackPixel(e[2], e[1], e[0], 255);
    }
  }

  // Rows are padded to a multiple of 4 bytes. For example, width 3 at 24 bits gives (72+31)/32 = 3
  // words, which is 12 bytes.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bitCount + 31) / 32) * 4;
  // The whole pixel area is checked against the buffer once, so the loop below reads without
  // further bounds checks.
  if (pixelOffset > size || stride * static_cast<uint64_t>(height) > size - pixelOffset)
    return Fail(error, "pixel data cut short");

  PixelStore result(static_cast<int32_t>(width), static_cast<int32_t>(height), true);
  bool anyAlpha = false;
  for (int64_t row = 0; row < height; ++row) {
    const uint8_t* s = data + pixelOffset + stride * static_cast<uint64_t>(row);
    // Bottom-up files store the last picture row first.
    int32_t y = static_cast<int32_t>(topDown ? row : height - 1 - row);
    uint32_t* o = result.Row(y);
    for (int64_t x = 0; x < width; ++x) {
      switch (bitCount) {
        // 1-bit pixels take the most significant bit first, and 4-bit pixels the high nibble
        // first.
        case 1: o[x] = palette[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: o[x] = palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: o[x] = palette[s[x]]; break;
        case 24: o[x] = PackPixel(s[x * 3 + 2], s[x * 3 + 1], s[x * 3], 255); break;
        default: {
          uint32_t v = bitCount == 16 ? Le16(s + x * 2) : Le32(s + x * 4);
          uint32_t a = alpha.mask ? alpha.Get(v) : 255;
          // Records whether any pixel has non-zero alpha; the pass after the loop relies on this.
          if (alpha.mask && a != 0) anyAlpha = true;
          o[x] = PackPixel(red.Get(v), green.Get(v), blue.Get(v), a);
        }
      }
    }
  }
  useAlpha = alpha.mask && anyAlpha;
  // An alpha field that is zero everywhere is unused padding: the picture is
  // opaque, as every other reader shows it.
  if (alpha.mask && !useAlpha)
    for (auto& p : result.pixels) p |= 0xFF000000u;
  out = std::move(result);
  return true;
}
