// The archive format's records, names, key derivation and cipher.
#include "data/archive/archive_format.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "data/archive/archive_key.h"

namespace {

uint32_t ZlibCrc(const std::string& text) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

ArchiveKey KeyFromCrcs(uint32_t even, uint32_t odd) {
  ArchiveKey key{};
  for (int i = 0; i < 4; ++i) key[i] = static_cast<uint8_t>(even >> (8 * i));
  for (int i = 0; i < 3; ++i) key[4 + i] = static_cast<uint8_t>(odd >> (8 * i));
  return key;
}

TEST(ArchiveKeyTest, Crc32IsTheZlibOne) {
  EXPECT_EQ(ArchiveCrc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
  EXPECT_EQ(ArchiveCrc32(nullptr, 0), 0u);
}

TEST(ArchiveKeyTest, DerivationSplitsEvenAndOddBytes) {
  struct Case {
    const char* keyString;
    const char* even;  // the bytes at even indices of the string used
    const char* odd;
  };
  const Case cases[] = {
      // Shorter than 4 bytes: "abc" + "QUMPERTY" (11 bytes).
      {"abc", "acUPRY", "bQMET"},
      {"", "QMET", "UPRY"},
      // 4 bytes are used unchanged.
      {"abcd", "ac", "bd"},
      {"QUMPERTY", "QMET", "UPRY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyString);
    EXPECT_EQ(DeriveArchiveKey(c.keyString), KeyFromCrcs(ZlibCrc(c.even), ZlibCrc(c.odd)));
  }
}

TEST(ArchiveKeyTest, CipherFollowsThePosition) {
  const ArchiveKey key = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  for (size_t size : {0u, 1u, 7u, 55u, 56u, 57u, 113u, 1000u}) {
    for (uint64_t position : {uint64_t{0}, uint64_t{3}, uint64_t{10000}, uint64_t{0xFFFFFFFFFFull}}) {
      std::vector<uint8_t> data(size), expected(size);
      for (size_t j = 0; j < size; ++j) {
        data[j] = static_cast<uint8_t>(j * 31);
        expected[j] = static_cast<uint8_t>(data[j] ^ key[(position + j) % 7]);
      }
      XorArchiveBytes(data.data(), data.size(), key, position);
      ASSERT_EQ(data, expected) << size << " at " << position;
    }
  }
  // Deciphering in two parts at their own positions equals one pass.
  std::vector<uint8_t> whole(300, 0xAB), parts = whole;
  XorArchiveBytes(whole.data(), 300, key, 5);
  XorArchiveBytes(parts.data(), 123, key, 5);
  XorArchiveBytes(parts.data() + 123, 177, key, 5 + 123);
  EXPECT_EQ(parts, whole);
}

TEST(ArchiveFormatTest, HeaderFieldsAndCodePages) {
  uint8_t bytes[kArchiveHeaderSize];
  ArchiveHeader h;
  h.magic = kArchiveMagic;
  h.version = 8;
  h.headerBlockSize = 0x01020304;
  h.dataStart = 0x1122334455667788ull;
  h.headerBlockOffset = 5;
  h.fileTableOffset = 6;
  h.directoryTableOffset = 7;
  h.codePage = 65001;
  h.flags = 0x012C0003;
  h.huffmanKB = 2;
  WriteArchiveHeader(h, bytes);
  EXPECT_EQ(bytes[0], 'D');
  EXPECT_EQ(bytes[1], 'X');
  EXPECT_EQ(bytes[4], 0x04);
  EXPECT_EQ(bytes[8], 0x88);
  EXPECT_EQ(bytes[48], 2);
  ArchiveHeader back = ParseArchiveHeader(bytes);
  EXPECT_EQ(back.dataStart, h.dataStart);
  EXPECT_EQ(back.Kind(), 300u);
  EXPECT_EQ(back.huffmanKB, 2);

  for (uint32_t accepted : {932u, 936u, 949u, 950u, 1252u, 65001u, 1200u, 1201u, 32764u, 32766u, 32767u})
    EXPECT_EQ(ArchiveCodePageInUse(accepted), static_cast<int32_t>(accepted));
  for (uint32_t other : {0u, 437u, 32765u, 12000u}) EXPECT_EQ(ArchiveCodePageInUse(other), 932);
}

TEST(ArchiveFormatTest, SearchNames) {
  ArchiveSearchName name;
  ASSERT_TRUE(BuildSearchName("Game.dat", 932, name));
  // 8 bytes: L = 8 / 4 + 1 = 3, GAME.DAT then four zero bytes.
  EXPECT_EQ(name.length, 3);
  EXPECT_EQ(name.Padded(), std::string("GAME.DAT\0\0\0\0", 12));
  uint32_t sum = 0;
  for (char c : std::string("GAME.DAT")) sum += static_cast<uint8_t>(c);
  EXPECT_EQ(name.check, sum);

  EXPECT_TRUE(BuildSearchName(std::string(1020, 'a'), 932, name));
  EXPECT_EQ(name.length, 256);
  EXPECT_FALSE(BuildSearchName(std::string(1021, 'a'), 932, name));

  // Only letters are upper-cased: the second byte of a double-byte character
  // stays, whatever its value.
  EXPECT_EQ(ArchiveUpperCase("\x83\x61x", 932), "\x83\x61X");
  EXPECT_EQ(ArchiveUpperCase("\x83\x61x", 1252), "\x83\x41X");
  EXPECT_EQ(ArchiveUpperCase(std::string("a\0\x61\x61", 4), 1200), std::string("A\0\x61\x61", 4));
}

TEST(ArchiveFormatTest, SeparatorsAreWholeCharacters) {
  // "ソ" is 0x83 0x5C in code page 932: its second byte is no separator.
  const std::string sjis = "\x83\x5C\\x/y";
  EXPECT_EQ(ArchiveFindSeparator(sjis, 0, 932), 2u);
  EXPECT_EQ(ArchiveFindLastSeparator(sjis, 932), 4u);
  EXPECT_EQ(ArchiveFindSeparator(sjis, 0, 1252), 1u);
  // UTF-16: a separator is a whole unit, not a byte 0x5C of another one.
  const std::string wide("\x5C\x30\\\0a\0", 6);
  EXPECT_EQ(ArchiveFindSeparator(wide, 0, 1200), 2u);
  EXPECT_EQ(ArchiveFindSeparator("a:b", 0, 932), std::string::npos);
  EXPECT_EQ(ArchiveFindSeparator("a:b", 0, 932, true), 1u);
}

TEST(ArchiveFormatTest, NameRecordsStayInsideTheBlock) {
  // L = 2, check, "AB" + 6 zero bytes, "ab" + zeros.
  std::vector<uint8_t> block = {2, 0, 0x83, 0, 'A', 'B', 0, 0, 0, 0, 0, 0, 'a', 'b', 0, 0, 0, 0, 0, 0};
  ArchiveNameView name;
  ASSERT_TRUE(ReadArchiveName(block.data(), block.size(), 0, 1, name));
  EXPECT_EQ(name.upper, "AB");
  EXPECT_EQ(name.written, "ab");
  EXPECT_EQ(name.check, 0x83);
  // The written name cut off by the block's end, the upper name cut off, an
  // offset past the end.
  EXPECT_FALSE(ReadArchiveName(block.data(), 13, 0, 1, name));
  EXPECT_FALSE(ReadArchiveName(block.data(), 10, 0, 1, name));
  EXPECT_FALSE(ReadArchiveName(block.data(), block.size(), 18, 1, name));
  EXPECT_FALSE(ReadArchiveName(block.data(), block.size(), ~uint64_t{0} - 1, 1, name));
}

}  // namespace
