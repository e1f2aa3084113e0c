/*
 * Tests the save buffer's writers and readers, which share globals. gSavePos is the cursor,
 * gSaveBuffer the storage and gSaveSize the read bound, while gSaveItemWidth and gSaveReadOverflow
 * report on the last call. Saving runs twice: a measuring pass only moves gSavePos, then a writing
 * pass is sized from it, the order WriteBoth follows. Texts carry a little-endian count that
 * includes their closing NUL.
 */
#include "data/files/save_buffer.h"

#include <gtest/gtest.h>

#include <functional>

#include "data/text/char_codes.h"
#include "support/writers/data_file_writer.h"

namespace {

// Runs `write` as the save writer does (measuring pass, then writing pass)
// and gives the bytes produced.
std::vector<uint8_t> WriteBoth(const std::function<void()>& write) {
  SaveBeginMeasuringPass();
  write();
  int32_t size = gSavePos;
  SaveBeginWritingPass(size);
  write();
  // The two passes must agree on the size.
  EXPECT_EQ(gSavePos, size);
  std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + gSavePos);
  SaveReleaseBuffer();
  return bytes;
}

class SaveBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts are saved as UTF-8, and gTextEncoding is 1, for every test; TearDown frees the buffer
    // and restores the flag a test may clear.
    gSaveTextUtf8 = 1;
    gTextEncoding = 1;
  }
  void TearDown() override {
    SaveReleaseBuffer();
    gSaveTextUtf8 = 1;
  }
};

TEST_F(SaveBufferTest, WritersStoreLittleEndianItems) {
  struct Case {
    const char* name;
    std::function<void()> write;
    std::vector<uint8_t> bytes;
    int32_t width;
  };
  // gSaveItemWidth is the item's byte size, or the count for texts: 3 for "ab" plus NUL, 1 for the
  // empty text.
  const Case cases[] = {
      {"byte", [] { SaveWriteByte(0xAB); }, {0xAB}, 1},
      {"int16", [] { SaveWriteInt16(-2); }, {0xFE, 0xFF}, 2},
      {"int32", [] { SaveWriteInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 4},
      {"string16", [] { SaveWriteString16("ab"); }, {3, 0, 'a', 'b', 0}, 3},
      {"string32", [] { SaveWriteString32(""); }, {1, 0, 0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteBoth(c.write), c.bytes);
    EXPECT_EQ(gSaveItemWidth, c.width);
  }
}

TEST_F(SaveBufferTest, MeasuringPassTouchesNoByte) {
  SaveBeginMeasuringPass();
  SaveWriteInt32(5);
  SaveWriteString32("text");
  // 4 bytes for the int, 4 count bytes, 4 text bytes and the NUL: 13.
  EXPECT_EQ(gSavePos, 13);
  EXPECT_TRUE(gSaveBuffer.empty());
}

TEST_F(SaveBufferTest, AWritingPassSizedTooSmallGrowsInsteadOfOverrunning) {
  // A buffer sized for 2 bytes still takes all 4 + 4 + 3 + 1 = 12.
  SaveBeginWritingPass(2);
  SaveWriteInt32(-1);
  SaveWriteString32("abc");
  ASSERT_GE(gSaveBuffer.size(), 12u);
  EXPECT_EQ(gSavePos, 12);
  EXPECT_EQ(gSaveBuffer[0], 0xFF);
  // Byte 4 is the low byte of the text's count: 3 letters plus the NUL.
  EXPECT_EQ(gSaveBuffer[4], 4);
}

TEST_F(SaveBufferTest, ReadersGiveBackWhatWasWritten) {
  std::vector<uint8_t> bytes = WriteBoth([] {
    SaveWriteByte(200);
    SaveWriteInt16(-300);
    SaveWriteInt32(-70000);
    SaveWriteString16("日本");
    // Control bytes inside a text survive the round trip.
    SaveWriteString32("x\x01\x03\x05y");
  });
  SaveBeginReading(bytes, 0);
  uint8_t b = 0;
  int16_t s = 0;
  int32_t i = 0;
  std::string t16, t32;
  ASSERT_TRUE(SaveReadByte(b) && SaveReadInt16(s) && SaveReadInt32(i) && SaveReadString16(t16) &&
              SaveReadString32(t32));
  EXPECT_EQ(b, 200);
  EXPECT_EQ(s, -300);
  EXPECT_EQ(i, -70000);
  EXPECT_EQ(t16, "日本");
  EXPECT_EQ(t32, "x\x01\x03\x05y");
  EXPECT_EQ(gSavePos, static_cast<int32_t>(bytes.size()));
  EXPECT_EQ(gSaveReadOverflow, 0);
}

TEST_F(SaveBufferTest, ReadsPastTheEndFailAndLeaveThePosition) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<bool()> read;
  };
  std::string text;
  int32_t value = 0;
  int16_t half = 0;
  uint8_t byte = 0;
  // Each read needs more bytes than follow. A 16-bit count of 0xFFFF is taken as 65535, and
  // 0xFFFFFFFE as a 32-bit count is negative.
  const Case cases[] = {
      {"byte", {}, [&] { return SaveReadByte(byte); }},
      {"int16", {1}, [&] { return SaveReadInt16(half); }},
      {"int32", {1, 2, 3}, [&] { return SaveReadInt32(value); }},
      {"string16 count", {5}, [&] { return SaveReadString16(text); }},
      {"string16 bytes", {5, 0, 'a', 'b'}, [&] { return SaveReadString16(text); }},
      {"string16 count read unsigned", {0xFF, 0xFF, 'a'}, [&] { return SaveReadString16(text); }},
      {"string32 bytes", {9, 0, 0, 0, 'a'}, [&] { return SaveReadString32(text); }},
      {"string32 negative count", {0xFE, 0xFF, 0xFF, 0xFF, 'a', 0}, [&] { return SaveReadString32(text); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = {0x77};  // one byte already read
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    // Reading starts after the prefix byte, so a failed read must leave gSavePos at 1 and the text
    // as it was.
    SaveBeginReading(bytes, 1);
    text = "kept";
    EXPECT_FALSE(c.read());
    EXPECT_EQ(gSaveReadOverflow, 1);
    EXPECT_EQ(gSavePos, 1);
    EXPECT_EQ(text, "kept");
  }
  // gSaveSize bounds the reads even when the buffer holds more.
  SaveBeginReading({1, 2, 3, 4}, 0);
  gSaveSize = 3;
  EXPECT_FALSE(SaveReadInt32(value));
  // SaveBytesLeft is bounded by gSaveSize: 3 from position 0.
  EXPECT_EQ(SaveBytesLeft(), 3);
}

TEST_F(SaveBufferTest, TextsEndAtTheirFirstNul) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::string text;
    int32_t position;
  };
  const Case cases[] = {
      {{0, 0}, "", 2},                   // a count of 0: the empty text
      {{4, 0, 'a', 0, 'b', 0}, "a", 6},  // cut at the NUL, position past all bytes
      {{2, 0, 'a', 'b'}, "ab", 4},       // no NUL at all
      {{0x00, 0x80, 'z'}, "", -1},       // 32768 bytes cannot be met
  };
  for (const Case& c : cases) {
    SaveBeginReading(c.bytes, 0);
    std::string text;
    bool ok = SaveReadString16(text);
    EXPECT_EQ(ok, c.position >= 0);
    if (ok) {
      EXPECT_EQ(text, c.text);
      EXPECT_EQ(gSavePos, c.position);
    }
  }
  std::vector<uint8_t> big = {0x00, 0x80};  // 32768, read unsigned
  big.resize(2 + 32768, 'q');
  SaveBeginReading(big, 0);
  std::string text;
  // All 32768 bytes are kept, since no NUL comes among them.
  ASSERT_TRUE(SaveReadString16(text));
  EXPECT_EQ(text.size(), 32768u);
}

TEST_F(SaveBufferTest, ALongTextIsCutAtACharacterBoundaryForTheShortCount) {
  struct Case {
    std::string text;
    size_t kept;
  };
  // fill is 65532 bytes, two short of the 65534 a 16-bit count leaves room for beside the NUL.
  const std::string fill(65532, 'a');
  const Case cases[] = {
      {std::string(65534, 'a'), 65534},  // the longest that fits
      {std::string(65535, 'a'), 65534},
      {fill + "é" + "b", 65534},   // the two-byte character ends at the limit
      {fill + "a" + "日", 65533},  // a three-byte character would be cut in two
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = WriteBoth([&] { SaveWriteString16(c.text); });
    ASSERT_EQ(bytes.size(), c.kept + 3);
    // The stored count is the kept length plus the NUL.
    EXPECT_EQ(bytes[0] | (bytes[1] << 8), static_cast<int>(c.kept + 1));
    EXPECT_EQ(std::string(bytes.begin() + 2, bytes.end() - 1), c.text.substr(0, c.kept));
    EXPECT_EQ(bytes.back(), 0);
  }
}

TEST_F(SaveBufferTest, CodePageTextsAreConvertedWithTheirCodesKept) {
  // sjis turns texts into the code-page bytes a save holds when UTF-8 is off.
  DataFileWriter sjis(false, 1);
  std::string stored = sjis.Encode("日本") + "\x01\x03\x05\x07" + sjis.Encode("語");
  std::vector<uint8_t> bytes = WriteBoth([&] { SaveWriteString32(stored); });
  // With UTF-8 saving off, reading converts the code-page bytes to UTF-8 and keeps the control
  // bytes 1, 3, 5 and 7 as they are.
  gSaveTextUtf8 = 0;
  SaveBeginReading(bytes, 0);
  std::string text;
  ASSERT_TRUE(SaveReadString32(text));
  EXPECT_EQ(text, "日本\x01\x03\x05\x07語");
}

}  // namespace
