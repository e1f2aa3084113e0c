// Archive keys: the 7-byte key derived from a key string (and, for a file,
// from its path inside the archive), and the cipher that applies it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using ArchiveKey = std::array<uint8_t, 7>;

// The key string archives use when none is set.
constexpr std::string_view kArchiveDefaultKeyString = "QUMPERTY";
// The most bytes of a key string that are used.
constexpr size_t kArchiveKeyStringMax = 63;
// The most bytes of a file's key string (key string and names).
constexpr size_t kArchiveFileKeyStringMax = 2039;

// CRC-32 as in zlib (reflected 0xEDB88320, all-ones start and final xor).
uint32_t ArchiveCrc32(const uint8_t* data, size_t size);

// The key of a key string: a string shorter than 4 bytes has the default
// appended; the CRC-32 of its even-indexed bytes gives key bytes 0..3, that
// of its odd-indexed bytes key bytes 4..6 (lowest bytes first).
ArchiveKey DeriveArchiveKey(std::string_view keyString);

// Deciphers (or enciphers: the cipher is its own inverse) `size` bytes whose
// first byte sits at cipher position `position`: byte j is exclusive-ored
// with key[(position + j) mod 7].
void XorArchiveBytes(uint8_t* data, size_t size, const ArchiveKey& key, uint64_t position);
