// The ".varn" archive format (version 8): the 64-byte header, the records of
// the decoded header block (names, files, directories) and the search names
// that lookups compare. Everything here parses bytes that are already in
// memory; the caller guarantees the record sizes, and the name reader checks
// its own bounds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint16_t kArchiveMagic = 0x5844;  // "DX"
constexpr uint16_t kArchiveVersion = 8;
constexpr size_t kArchiveHeaderSize = 64;
constexpr size_t kArchiveFileEntrySize = 72;
constexpr size_t kArchiveDirectoryEntrySize = 32;
// "None" in a 64-bit field (no LZ stream, no Huffman stream, no parent).
constexpr uint64_t kArchiveNone = ~uint64_t{0};

constexpr uint32_t kArchiveFlagNoKey = 0x1;  // nothing is enciphered
constexpr uint32_t kArchiveFlagHeaderUncompressed = 0x2;
constexpr uint64_t kArchiveAttributeDirectory = 0x10;
// huffmanKB value meaning "the whole input is Huffman-coded".
constexpr uint8_t kArchiveHuffmanWhole = 255;

constexpr int32_t kArchiveDefaultCodePage = 932;

struct ArchiveHeader {
  uint16_t magic = 0;
  uint16_t version = 0;
  uint32_t headerBlockSize = 0;
  uint64_t dataStart = 0;
  uint64_t headerBlockOffset = 0;
  uint64_t fileTableOffset = 0;
  uint64_t directoryTableOffset = 0;
  uint32_t codePage = 0;
  uint32_t flags = 0;
  uint8_t huffmanKB = 0;

  // The archive kind (the flags' high 16 bits).
  uint32_t Kind() const { return flags >> 16; }
};

// Reads the 64 header bytes (the caller has at least kArchiveHeaderSize).
ArchiveHeader ParseArchiveHeader(const uint8_t* bytes);
// Writes a header into 64 bytes (reserved bytes zero).
void WriteArchiveHeader(const ArchiveHeader& header, uint8_t* bytes);

// The code page the names are read in: the header's when accepted, else 932.
int32_t ArchiveCodePageInUse(uint32_t codePage);
// Bytes per code unit of a code page's names: 2 for UTF-16, 4 for the two
// four-byte forms, else 1.
size_t ArchiveCodeUnitSize(int32_t codePage);

struct ArchiveFileEntry {
  uint64_t nameOffset = 0;
  uint64_t attributes = 0;
  uint64_t creationTime = 0;
  uint64_t lastAccessTime = 0;
  uint64_t lastWriteTime = 0;
  uint64_t dataOffset = 0;
  uint64_t size = 0;
  uint64_t lzSize = kArchiveNone;
  uint64_t huffmanSize = kArchiveNone;

  bool IsDirectory() const { return (attributes & kArchiveAttributeDirectory) != 0; }
  bool IsLz() const { return lzSize != kArchiveNone; }
  bool IsHuffman() const { return huffmanSize != kArchiveNone; }
};

struct ArchiveDirectoryEntry {
  uint64_t selfOffset = 0;
  uint64_t parentOffset = kArchiveNone;
  uint64_t entryCount = 0;
  uint64_t firstEntryOffset = 0;
};

// Read from / write to 72 and 32 bytes respectively.
ArchiveFileEntry ParseArchiveFileEntry(const uint8_t* bytes);
void WriteArchiveFileEntry(const ArchiveFileEntry& entry, uint8_t* bytes);
ArchiveDirectoryEntry ParseArchiveDirectoryEntry(const uint8_t* bytes);
void WriteArchiveDirectoryEntry(const ArchiveDirectoryEntry& entry, uint8_t* bytes);

// A name record of the name table, as views into the block.
struct ArchiveNameView {
  uint16_t length = 0;  // L, in 4-byte units
  uint16_t check = 0;
  std::string_view upperPadded;  // 4L bytes
  std::string_view upper;        // the upper-cased name without its zero fill
  std::string_view written;      // the name as written (same byte length as `upper`)
};

// Reads the name record at `offset` of a block of `blockSize` bytes; false
// when it does not lie wholly inside the block.
bool ReadArchiveName(const uint8_t* block, size_t blockSize, uint64_t offset, size_t unitSize, ArchiveNameView& out);

// The longest name a lookup takes (bytes, before the zero fill).
constexpr size_t kArchiveSearchNameMax = 1020;

// A name prepared for lookup: upper-cased, zero-filled to a multiple of 4
// bytes with at least one zero byte, with its length in 4-byte units and its
// byte sum.
struct ArchiveSearchName {
  std::array<uint8_t, kArchiveSearchNameMax + 4> bytes{};
  uint16_t length = 0;
  uint16_t check = 0;

  std::string_view Padded() const {
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), size_t{length} * 4);
  }
  bool Matches(const ArchiveNameView& name) const {
    return name.length == length && name.check == check && name.upperPadded == Padded();
  }
};

// Upper-cases the ASCII letters of a name in the archive's code page. Letters
// are characters: the second byte of a double-byte character (932, 936, 949,
// 950) is never changed, nor is a code unit above 0x7F of the wide forms.
std::string ArchiveUpperCase(std::string_view name, int32_t codePage);
// Builds the search name of one component; false when it is longer than
// kArchiveSearchNameMax bytes.
bool BuildSearchName(std::string_view component, int32_t codePage, ArchiveSearchName& out);

// Path separators inside a path in the archive's code page: the first "\" or
// "/" (and ":" with `colonToo`) at or after `from` that is a character of its
// own, never the second byte of a double-byte character nor part of a wider
// code unit; npos when there is none. The last one likewise.
size_t ArchiveFindSeparator(std::string_view path, size_t from, int32_t codePage, bool colonToo = false);
size_t ArchiveFindLastSeparator(std::string_view path, int32_t codePage, bool colonToo = false);
// ASCII text in the code page's units ("." or ".." for comparisons).
std::string ArchiveAsciiText(std::string_view ascii, int32_t codePage);

// Conversions between the program's UTF-16 paths and names in a code page.
std::string WideToArchiveText(std::u16string_view text, int32_t codePage);
std::u16string ArchiveTextToWide(std::string_view text, int32_t codePage);

// Little-endian field access.
inline uint16_t ArchiveLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ArchiveLoad32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
inline uint64_t ArchiveLoad64(const uint8_t* p) {
  return uint64_t{ArchiveLoad32(p)} | (uint64_t{ArchiveLoad32(p + 4)} << 32);
}
inline void ArchiveStore16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void ArchiveStore32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void ArchiveStore64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
