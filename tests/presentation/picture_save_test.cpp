/*
 * Checks that the picture list's save section round-trips. `Write` runs a measuring pass and then
 * a writing pass and keeps the bytes. `Read` feeds bytes back through `ReadSave` under whatever
 * `gSaveVersion` is current, and the tests compare fields, counts and re-written bytes. The
 * fixture saves `gSaveVersion` and `gSaveTextUtf8` in `SetUp` and puts them back in `TearDown`, so
 * a test that lowers the version does not leak it into the next. Cases cover round-trips, dropped
 * records, older versions' record layouts, damaged or short buffers, texts cut at the length
 * limit, and the cap on record count.
 */
#include "picture_fixture.h"
#include "presentation/picture_values.h"
#include "support/writers/save_file_writer.h"

namespace {

class PictureSaveTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    // Saved before being overwritten so that `TearDown` restores the values even when a test body
    // changes `gSaveVersion` again, as the older-version test does with 104 and 107.
    savedVersion_ = gSaveVersion;
    savedUtf8_ = gSaveTextUtf8;
    gSaveVersion = SaveFormatVersion;
    gSaveTextUtf8 = 1;
  }
  void TearDown() override {
    gSaveVersion = savedVersion_;
    gSaveTextUtf8 = savedUtf8_;
    PictureTest::TearDown();
  }

  // The section as written, after checking that the measuring pass counts
  // exactly the bytes the writing pass writes.
  static std::vector<uint8_t> Write(const Game_Pictures& list) {
    // The measuring pass only advances `gSavePos`, and its total sizes the writing pass. If the
    // two passes disagree, the check below fails before any bytes are compared.
    SaveBeginMeasuringPass();
    list.WriteSave();
    const int32_t measured = gSavePos;
    SaveBeginWritingPass(measured);
    list.WriteSave();
    EXPECT_EQ(gSavePos, measured);
    // Only the first `gSavePos` bytes are copied out, because the buffer is released on the next
    // line.
    std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + gSavePos);
    SaveReleaseBuffer();
    return bytes;
  }

  // The bytes are moved into the reader, which starts at offset 0. Both out-parameters are
  // optional, and the overflow flag is copied out right after this read.
  static Game_Pictures Read(std::vector<uint8_t> bytes, bool* ok = nullptr, uint8_t* overflow = nullptr) {
    Game_Pictures list;
    SaveBeginReading(std::move(bytes), 0);
    bool result = list.ReadSave(false);
    if (ok) *ok = result;
    if (overflow) *overflow = gSaveReadOverflow;
    return list;
  }

  // A record with every saved row set to a distinct value.
  static Game_Picture Filled(int32_t number) {
    Game_Picture p;
    p.number = number;
    p.fileName = "Picture/" + std::to_string(number) + ".png";
    p.anchor = 4;
    // A fractional target and zoom are set on purpose: the save keeps whole numbers, so 12.75
    // reads back as 12 and 150.9 as 150.
    p.targetX = 12.75;
    p.targetY = -3.5;
    p.divisionsX = 2;
    p.divisionsY = 3;
    p.pattern = 5;
    p.opacity = 200;
    p.blendMode = 3;
    p.moveFramesLeft = 7;
    p.moveFrames = 20;
    p.zoomX = 150.9;
    p.zoomY = 50;
    p.angle = 900;
    p.toneRed = -10;
    p.startToneBlue = 30;
    p.toneColor = 0x102030;
    p.shiftDuration = 9;
    p.startPointZoomPercent = 77;
    p.scrollLinked = 1;
    p.altDraw = 1;
    p.cornerMode = 1;
    p.cornerX = {1, 2, 3, 4};
    p.cornerY = {5, 6, 7, 8};
    p.blinkMode = 1;
    p.zoomPulseRest = 4;
    p.animPattern = 3;
    p.showLine = 11;
    p.moveCommonEvent = 12;
    p.shapeKind = 2;
    p.shapeParameter = 4;
    p.pivotFramesLeft = 6;
    p.extraZoomY = 120;
    p.extraAngleFramesLeft = 2;
    p.nearestFilter = 1;
    p.extraOpacity = 40;
    p.moviePosition = 1500;
    p.movieVolume = 80;
    p.filters = {{1, 2, 3, 4, 5}, {3, 0, 0, 0, 9}};
    p.maskUse = 1;
    p.cutEnabled = 1;
    p.cutX = 2;
    p.cutWidth = 6;
    return p;
  }

 private:
  int16_t savedVersion_ = SaveFormatVersion;
  int32_t savedUtf8_ = 1;
};

TEST_F(PictureSaveTest, ASectionReadsBackToTheSameBytes) {
  Game_Pictures list;
  // The numbers include a negative one and one far above the rest, so ordering and the 32-bit
  // number row are both exercised.
  for (int32_t n : {-5, 3, 200000}) list.pictures.push_back(std::make_unique<Game_Picture>(Filled(n)));
  Game_Picture text;
  text.number = 9;
  text.isStringPicture = 1;
  // A text picture whose pending text mixes a code, ASCII letters and a two-byte UTF-8 character
  // must come back byte for byte.
  text.textBlock.pendingText =
      "\x01\x03"
      "ab"
      "héllo";
  list.pictures.push_back(std::make_unique<Game_Picture>(text));
  list.Reindex();
  std::vector<uint8_t> first = Write(list);
  bool ok = false;
  Game_Pictures read = Read(first, &ok);
  EXPECT_TRUE(ok);
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0].targetX, 12);  // saved truncated
  EXPECT_EQ(read[0].zoomX, 150);
  EXPECT_EQ(read[0].filters, list[0].filters);
  // `Filled` never sets `movieRestore`, so the 1 comes from reading a record that carries a movie
  // position.
  EXPECT_EQ(read[0].movieRestore, 1);
  EXPECT_EQ(read[3].textBlock.pendingText, text.textBlock.pendingText);
  EXPECT_EQ(read.count, 4);
  // Writing the read list again must give the first bytes exactly, so reading keeps every value
  // the writer saves.
  EXPECT_EQ(Write(read), first);
}

TEST_F(PictureSaveTest, ErasedRecordsAndRecordsWithNothingToShowAreDropped) {
  Game_Pictures list;
  for (int32_t n : {1, 2, 3, 4}) list.pictures.push_back(std::make_unique<Game_Picture>(Filled(n)));
  list[1].erased = 1;
  list[2].fileName.clear();  // an image picture without a file
  list[3].captureKind = 2;   // a screen capture is not restored
  // Of the four records only number 1 has something to show and is not erased, so it alone is
  // written.
  Game_Pictures read = Read(Write(list));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].number, 1);
  // Count 0 empties; a negative count fails with the list unchanged.
  Game_Pictures empty = Read({0, 0});
  EXPECT_EQ(empty.size(), 0u);
  bool ok = true;
  uint8_t overflow = 0;
  // 0xFFFF is -1 as a signed 16-bit count. The read fails, but nothing was read past the end, so
  // the overflow flag stays 0.
  Read({0xFF, 0xFF}, &ok, &overflow);
  EXPECT_FALSE(ok);
  EXPECT_EQ(overflow, 0);
  // One byte cannot hold the two-byte count, so the read runs past the end and sets overflow.
  Read({0x01}, &ok, &overflow);
  EXPECT_FALSE(ok);
  EXPECT_EQ(overflow, 1);
}

// Records as older versions wrote them: rows up to the version only.
TEST_F(PictureSaveTest, OlderVersionsReadTheirRowsAndKeepTheRestReset) {
  // A version 104 record: count 1, number 7, two bytes, a 16-bit value, two bytes, the file name,
  // then 18 32-bit rows.
  SaveBytes v104;
  v104.I16(1).I32(7).U8(0).U8(0).I16(1).U8(0).U8(0).Str16("a.png");
  v104.I32s({10, 20, 1, 1, 2, 128, 1, -1, 0, 100, 100, 0, 1, 2, 3, 4, 5, 6});
  // The version is lowered only for the read. The bytes were built by hand, so no writing pass
  // depends on it.
  gSaveVersion = 104;
  Game_Pictures read = Read(v104.bytes);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].targetX, 10);
  EXPECT_EQ(read[0].opacity, 128);
  EXPECT_EQ(read[0].startToneBlue, 6);
  // Rows that version 104 did not write keep their reset values, such as the neutral colour and a
  // movie position of -1.
  EXPECT_EQ(read[0].toneColor, PictureNeutralColor);
  EXPECT_EQ(read[0].scrollLinked, 0);
  EXPECT_EQ(read[0].moviePosition, -1);
  EXPECT_EQ(read[0].movieRestore, 0);
  EXPECT_EQ(gSaveReadOverflow, 0);

  // Version 107 adds the effect values of kinds 1, 2 and 4 and the scroll link.
  SaveBytes v107;
  v107.I16(1).I32(8).U8(0).U8(0).I16(0).U8(1).U8(0).Str16("\x01\x03\x80\x02");
  v107.I32s({0, 0, 1, 1, 1, 255, 0, -1, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0});
  // The 18 extra rows hold 0 to 17. `startPointZoomPercent` reads back 17, so it is the last of
  // them.
  for (int32_t i = 0; i < 18; ++i) v107.I32(i);
  // The trailing byte is the scroll link, read as 1.
  v107.U8(1);
  gSaveVersion = 107;
  read = Read(v107.bytes);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].toneColor, 0);
  EXPECT_EQ(read[0].startPointZoomPercent, 17);
  EXPECT_EQ(read[0].scrollLinked, 1);
  EXPECT_EQ(read[0].isStringPicture, 1);
  EXPECT_EQ(gSaveReadOverflow, 0);
}

TEST_F(PictureSaveTest, DamagedRecordsMarkTheBufferWithoutHugeAllocations) {
  Game_Pictures list;
  list.pictures.push_back(std::make_unique<Game_Picture>(Filled(1)));
  std::vector<uint8_t> bytes = Write(list);
  // The text length below 1.
  std::vector<uint8_t> zeroLength = bytes;
  // Offset 2 + 4 + 1 + 1 + 2 + 1 + 1 = 12 skips the count, the number and the fixed leading
  // fields. Bytes 12 and 13 are then the file name's length, set to 0.
  zeroLength[2 + 4 + 1 + 1 + 2 + 1 + 1] = 0;
  zeroLength[2 + 4 + 1 + 1 + 2 + 1 + 1 + 1] = 0;
  uint8_t overflow = 0;
  Read(zeroLength, nullptr, &overflow);
  EXPECT_EQ(overflow, 1);
  // A huge filter count: refused before anything is sized by it.
  const size_t filterCount = bytes.size() - 4 * 7 - (4 + 5 * 4) - (4 + 5 * 4) - 4;
  std::vector<uint8_t> hugeFilters = bytes;
  hugeFilters[filterCount] = 0xFF;
  hugeFilters[filterCount + 1] = 0xFF;
  hugeFilters[filterCount + 2] = 0xFF;
  // Little-endian 0x7FFFFFFF is the largest positive 32-bit count. The read must refuse it instead
  // of sizing a vector by it.
  hugeFilters[filterCount + 3] = 0x7F;
  Read(hugeFilters, nullptr, &overflow);
  EXPECT_EQ(overflow, 1);
  // Cut short anywhere: the overflow flag, never a crash.
  for (size_t cut = 2; cut < bytes.size(); cut += 7) {
    Read(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), nullptr, &overflow);
    EXPECT_EQ(overflow, 1) << cut;
  }
}

TEST_F(PictureSaveTest, LongTextsAreCutOnACharacterAndCodeBoundary) {
  Game_Pictures list;
  auto text = std::make_unique<Game_Picture>();
  text->number = 1;
  text->isStringPicture = 1;
  // 32,765 bytes, then a 4-byte code that would end past 32,766, then more.
  text->textBlock.pendingText = std::string(32765, 'a') + "\x01\x04xyz" + std::string(10, 'b');
  list.pictures.push_back(std::move(text));
  auto wide = std::make_unique<Game_Picture>(Filled(2));
  // 32,765 ASCII bytes plus a 3-byte character make 32,768, so the character is not split but left
  // out.
  wide->fileName = std::string(32765, 'c') + "\xE3\x81\x82";  // a 3-byte character across the limit
  list.pictures.push_back(std::move(wide));
  Game_Pictures read = Read(Write(list));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].textBlock.pendingText, std::string(32765, 'a'));
  EXPECT_EQ(read[1].fileName, std::string(32765, 'c'));
}

TEST_F(PictureSaveTest, AtMost32767RecordsAreWrittenLowestNumbersFirst) {
  Game_Pictures list;
  // Two more records than the cap of 32,767.
  for (int32_t n = 0; n < 32769; ++n) {
    auto p = std::make_unique<Game_Picture>();
    p->number = n;
    p->isStringPicture = 1;
    list.pictures.push_back(std::move(p));
  }
  std::vector<uint8_t> bytes = Write(list);
  // The record count is the first two bytes, little-endian, and is capped at 32,767, the largest
  // signed 16-bit value.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 32767);
  Game_Pictures read = Read(bytes);
  ASSERT_EQ(read.size(), 32767u);
  // The last record kept is number 32766, so numbers 32767 and 32768 were the ones dropped.
  EXPECT_EQ(read[32766].number, 32766);
}

}  // namespace
