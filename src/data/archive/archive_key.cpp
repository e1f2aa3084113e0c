/*
 * Derives the archives' 7-byte key from a key string and applies it as a repeating xor. The key is
 * the CRC-32 of the string's even-indexed bytes followed by that of its odd-indexed bytes. The CRC
 * table is built at compile time and shared by every call. XorArchiveBytes picks the key byte from
 * the cipher position mod 7, works through whole 56-byte blocks as seven 64-bit words, then does
 * the rest byte by byte.
 */
#include "data/archive/archive_key.h"

#include <cstring>

namespace {

struct Crc32Table {
  uint32_t entries[256];
  constexpr Crc32Table() : entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      // Each entry is byte i run through eight reflected shift-and-xor rounds, so the main loop
      // handles a whole input byte with one look-up.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};

constexpr Crc32Table kCrc32Table;

// The key repeated from a given phase over 56 bytes (7 × 8): any run of
// 56 bytes from that phase on xors with these seven words.
constexpr size_t kPatternBytes = 56;

}  // namespace

uint32_t ArchiveCrc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) crc = kCrc32Table.entries[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

ArchiveKey DeriveArchiveKey(std::string_view keyString) {
  std::string text(keyString);
  // Appending rather than replacing keeps the short string's own bytes, so they still decide which
  // bytes land in the even and odd halves.
  if (text.size() < 4) text.append(kArchiveDefaultKeyString);
  std::string even, odd;
  even.reserve(text.size() / 2 + 1);
  odd.reserve(text.size() / 2 + 1);
  for (size_t i = 0; i < text.size(); ++i) (i % 2 == 0 ? even : odd).push_back(text[i]);
  uint32_t c1 = ArchiveCrc32(reinterpret_cast<const uint8_t*>(even.data()), even.size());
  uint32_t c2 = ArchiveCrc32(reinterpret_cast<const uint8_t*>(odd.data()), odd.size());
  ArchiveKey key{};
  for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(c1 >> (8 * i));
  // Only the low three bytes of the odd half's CRC are used; its top byte is dropped.
  for (int i = 0; i < 3; ++i) key[4 + i] = static_cast<uint8_t>(c2 >> (8 * i));
  return key;
}

void XorArchiveBytes(uint8_t* data, size_t size, const ArchiveKey& key, uint64_t position) {
  size_t phase = static_cast<size_t>(position % 7);
  size_t i = 0;
  if (size >= kPatternBytes) {
    uint8_t pattern[kPatternBytes];
    // Example: position 9 gives phase 2, so the pattern runs key[2], key[3], … key[6], key[0] and
    // wraps, holding eight whole key cycles.
    for (size_t j = 0; j < kPatternBytes; ++j) pattern[j] = key[(phase + j) % 7];
    uint64_t words[7];
    // Copying bytes into words keeps their order in memory, so a word xor equals the byte-by-byte
    // xor on any endianness.
    std::memcpy(words, pattern, sizeof words);
    for (; i + kPatternBytes <= size; i += kPatternBytes) {
      uint64_t block[7];
      std::memcpy(block, data + i, sizeof block);
      for (int w = 0; w < 7; ++w) block[w] ^= words[w];
      std::memcpy(data + i, block, sizeof block);
    }
  }
  // The rest starts at the same phase again, since 56 is a multiple of 7.
  for (size_t j = 0; i < size; ++i, ++j) data[i] ^= key[(phase + j) % 7];
}
