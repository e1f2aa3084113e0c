/*
 * Tests the data-file reader by building files with DataFileWriter and BuildDataFile, writing them
 * into a temporary game folder and reading them back through the reader's global state
 * (gReadBuffer, gReadPos, gReadOverrun, gReadTextIsUtf8). Each case follows the same order:
 * LoadReadBuffer or OpenReadStream fills the buffer, BeginDataFile reads the header, the Read
 * functions walk the body, and FinishDataFile runs the final check. The cases cover the three
 * header layouts, scrambled and plain bodies, a failed check that ends the program, truncated
 * files, untrusted string lengths and counts, and code-page texts.
 */
#include "data/files/data_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/files/game_paths.h"
#include "data/files/scrambler.h"
#include "data/files/stream_functions.h"
#include "data/text/char_codes.h"
#include "platform/platform.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/data_file_writer.h"

namespace {

// The body every case reads: a version byte, numbers, texts and an end byte.
std::vector<uint8_t> SampleBody(bool utf8) {
  // The 1 is the same code page that SetUp puts in gTextEncoding, so a body written without UTF-8
  // decodes with the code page the reader uses.
  DataFileWriter w(utf8, 1);
  w.Byte(0xC1).Int32(-123456).Int16(-2).String("名前 name").String("").Int32(7).Byte(0xC2);
  return w.bytes();
}

// Reads in exactly the order SampleBody writes. The checks for no overrun and zero bytes left
// prove the reader consumed the whole body and nothing more.
void ExpectSampleBody() {
  EXPECT_EQ(ReadByte(), 0xC1);
  EXPECT_EQ(ReadInt32(), -123456);
  EXPECT_EQ(ReadInt16(), -2);
  EXPECT_EQ(ReadString(), "名前 name");
  EXPECT_EQ(ReadString(), "");
  EXPECT_EQ(ReadInt32(), 7);
  EXPECT_EQ(ReadByte(), 0xC2);
  EXPECT_FALSE(gReadOverrun);
  EXPECT_EQ(ReadBytesLeft(), 0);
}

class DataReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlainStreamFunctions();
    SetGameFolder(folder.Utf8());
    gTextEncoding = 1;
  }
  // Resetting the chunk size to 0 keeps the 8-byte stream window set by
  // CountsAreBoundByTheBytesLeft from reaching later tests.
  void TearDown() override {
    ReleaseReadBuffer();
    SetReadStreamChunkSize(0);
    SetGameFolder("");
    gTextEncoding = 1;
  }

  // Every case reuses the same few names, so each write replaces the file the previous case left
  // behind.
  std::string Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    folder.Write(name, bytes);
    return folder.Utf8() + name;
  }

  // Loads and begins a file; the exit code when the final check ends the
  // program, else 0.
  int32_t LoadWholeFile(const std::string& path, DataFileHeaderKind kind, char letter, bool check, void (*parse)()) {
    // EXPECT rather than ASSERT here, so parse still runs and the exit code is still returned when
    // loading fails.
    EXPECT_TRUE(LoadReadBuffer(path));
    DataFileHeaderInfo info;
    EXPECT_TRUE(BeginDataFile(kind, letter, info));
    parse();
    // A failed final check throws ProgramEnd instead of returning, and its exit code becomes the
    // result.
    try {
      if (check) FinishDataFile(info, path);
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return 0;
  }

  TempFolder folder;
};

struct HeaderCase {
  const char* name;
  DataFileHeaderKind kind;
  char letter;
  bool scrambled;
  bool utf8;
  std::vector<uint8_t> seeds;
};

// Covers each of the three header kinds, plain and scrambled, both UTF-8 and code-page texts, and
// both the 'M' and 'C' kind letters.
const HeaderCase kHeaderCases[] = {
    {"database plain", DataFileHeaderKind::Standard, 'M', false, true, {0, 0, 0}},
    {"database plain, checked", DataFileHeaderKind::Standard, 'M', false, true, {1, 0, 0}},
    {"database scrambled", DataFileHeaderKind::Standard, 'M', true, true, {17, 99, 200}},
    {"database scrambled, code page", DataFileHeaderKind::Standard, 'M', true, false, {5, 6, 7}},
    {"common events scrambled", DataFileHeaderKind::Standard, 'C', true, true, {0, 0, 9}},
    {"common events plain", DataFileHeaderKind::Standard, 'C', false, false, {0, 0, 0}},
    {"Game.dat plain", DataFileHeaderKind::GameDat, 'M', false, true, {0, 0, 0}},
    {"Game.dat scrambled", DataFileHeaderKind::GameDat, 'M', true, true, {31, 41, 59}},
    {"Game.dat scrambled, code page", DataFileHeaderKind::GameDat, 'M', true, false, {2, 7, 1}},
    {"map plain", DataFileHeaderKind::Map, 'M', false, true, {0, 0, 0}},
    {"map scrambled", DataFileHeaderKind::Map, 'M', true, true, {8, 8, 8}},
    {"map scrambled, code page", DataFileHeaderKind::Map, 'M', true, false, {4, 0, 0}},
};

TEST_F(DataReaderTest, HeaderFormsReadBackTheirBodies) {
  for (const HeaderCase& c : kHeaderCases) {
    SCOPED_TRACE(c.name);
    DataFileOptions options;
    options.kind = c.kind;
    options.kindLetter = c.letter;
    options.scrambled = c.scrambled;
    options.utf8 = c.utf8;
    std::copy(c.seeds.begin(), c.seeds.end(), options.seeds);
    std::vector<uint8_t> file = BuildDataFile(options, SampleBody(c.utf8));
    std::string path = Put("f.dat", file);
    ASSERT_TRUE(LoadReadBuffer(path));
    DataFileHeaderInfo info;
    ASSERT_TRUE(BeginDataFile(c.kind, c.letter, info));
    // After BeginDataFile the read position sits just past the header, and info records the same
    // size.
    EXPECT_EQ(gReadPos, DataFileHeaderSize(c.kind));
    EXPECT_EQ(info.headerSize, DataFileHeaderSize(c.kind));
    EXPECT_EQ(gReadTextIsUtf8, c.utf8 ? 1 : 0);
    ExpectSampleBody();
    if (c.kind != DataFileHeaderKind::GameDat) FinishDataFile(info, path);  // passes: returns
  }
}

TEST_F(DataReaderTest, HeaderPositionsDifferForGameDat) {
  // Game.dat keeps its seeds at 0, 8, 6 and its UTF-8 mark at 9; the others
  // at 0, 3, 9 and 6; maps at 0, 3, 9 and 16.
  struct Case {
    DataFileHeaderKind kind;
    int seedAt[3];
    int utf8At;
  };
  const Case cases[] = {{DataFileHeaderKind::Standard, {0, 3, 9}, 6},
                        {DataFileHeaderKind::GameDat, {0, 8, 6}, 9},
                        {DataFileHeaderKind::Map, {0, 3, 9}, 16}};
  for (const Case& c : cases) {
    DataFileOptions options;
    options.kind = c.kind;
    options.scrambled = true;
    options.seeds[0] = 11;
    options.seeds[1] = 22;
    options.seeds[2] = 33;
    std::vector<uint8_t> file = BuildDataFile(options, SampleBody(true));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(file[static_cast<size_t>(c.seedAt[i])], options.seeds[i]);
    EXPECT_EQ(file[static_cast<size_t>(c.utf8At)], 'U');
    std::string path = Put("f.dat", file);
    ASSERT_TRUE(LoadReadBuffer(path));
    DataFileHeaderInfo info;
    ASSERT_TRUE(BeginDataFile(c.kind, 'M', info));
    EXPECT_EQ(info.seeds[0], 11);
    EXPECT_EQ(info.seeds[1], 22);
    EXPECT_EQ(info.seeds[2], 33);
    // In all three layouts byte 2 holds the expected byte sum, whatever the seed positions are.
    EXPECT_EQ(info.expectedSum, file[2]);
    ExpectSampleBody();
  }
}

TEST_F(DataReaderTest, AFlippedByteEndsTheProgramAndRenamesTheFile) {
  struct Case {
    const char* name;
    bool scrambled;
    uint8_t seed;
    bool ends;
  };
  const Case cases[] = {
      {"scrambled", true, 77, true},
      {"plain letters with a seed: checked", false, 77, true},
      {"plain, no seed: never checked", false, 0, false},
      {"wrong letters, no seed: parsed as it stands", true, 0, false},
  };
  MessageBoxCatcher boxes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DataFileOptions options;
    options.scrambled = c.scrambled;
    options.seeds[2] = c.seed;
    std::vector<uint8_t> file = BuildDataFile(options, SampleBody(true));
    // Flipping one bit changes the body's byte sum, so a checked file fails FinishDataFile.
    file[12] ^= 0x01;  // a byte of the int32 after the version byte
    std::string path = Put("Data/DataBase.dat", file);
    int32_t exit = LoadWholeFile(path, DataFileHeaderKind::Standard, 'M', true, [] {
      ReadByte();
      ReadInt32();
      ReadInt16();
      ReadString();
      ReadString();
      ReadInt32();
      ReadByte();
    });
    // A failed check gives exit code 1, renames the file with ".broken" appended and shows exactly
    // one message naming the data path.
    EXPECT_EQ(exit, c.ends ? 1 : 0);
    EXPECT_EQ(folder.Exists("Data/DataBase.dat.broken"), c.ends);
    const std::vector<HeadlessMessageBox> shown = boxes.Take();
    ASSERT_EQ(shown.size(), c.ends ? 1u : 0u);
    if (c.ends) {
      EXPECT_NE(shown[0].text.find("Data/DataBase.dat"), std::string::npos) << shown[0].text;
    }
    // Removes the renamed file so the next case's existence check starts clean.
    std::remove((folder.Utf8() + "Data/DataBase.dat.broken").c_str());
  }
}

TEST_F(DataReaderTest, AKindLetterOfAnotherFileMeansScrambled) {
  // A CommonEvent.dat whose kind letter is "M" is unscrambled with its seeds.
  const std::vector<uint8_t> body = SampleBody(true);
  std::vector<uint8_t> scrambledBody = body;
  const uint8_t seeds[3] = {3, 1, 4};
  ScrambleFileBuffer(scrambledBody.data(), scrambledBody.size(), 0, static_cast<int32_t>(body.size()), 3, seeds, 0,
                     nullptr, "");
  DataFileOptions options;
  options.kindLetter = 'M';
  std::copy(seeds, seeds + 3, options.seeds);
  std::vector<uint8_t> file = BuildDataFile(options, scrambledBody);
  // The expected sum is taken over the unscrambled body, because the check compares against the
  // bytes after unscrambling.
  file[2] = ByteSum8(body.data(), 0, static_cast<int32_t>(body.size()));
  std::string path = Put("CommonEvent.dat", file);
  // 'C' is requested but the file carries 'M'. The reader must unscramble with the seeds before
  // ExpectSampleBody can pass.
  EXPECT_EQ(LoadWholeFile(path, DataFileHeaderKind::Standard, 'C', true, ExpectSampleBody), 0);
}

TEST_F(DataReaderTest, TruncatedFilesFailTheirReadsInsideTheBuffer) {
  DataFileOptions options;
  options.scrambled = true;
  options.seeds[0] = 12;
  const std::vector<uint8_t> file = BuildDataFile(options, SampleBody(true));
  for (size_t cut = 0; cut < file.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string path = Put("cut.dat", std::vector<uint8_t>(file.begin(), file.begin() + static_cast<long>(cut)));
    ASSERT_TRUE(LoadReadBuffer(path));
    DataFileHeaderInfo info;
    // With fewer than 10 bytes the header itself is incomplete, so BeginDataFile fails before any
    // body is read.
    if (cut < 10) {
      EXPECT_FALSE(BeginDataFile(DataFileHeaderKind::Standard, 'M', info));
      continue;
    }
    ASSERT_TRUE(BeginDataFile(DataFileHeaderKind::Standard, 'M', info));
    ReadByte();
    ReadInt32();
    ReadInt16();
    ReadString();
    ReadString();
    ReadInt32();
    ReadByte();
    // Once past the end, the position stops at the cut and stays there. Later reads return 0 or an
    // empty string instead of reading beyond the buffer.
    EXPECT_TRUE(gReadOverrun);
    EXPECT_EQ(gReadPos, static_cast<int32_t>(cut));
    EXPECT_EQ(ReadBytesLeft(), 0);
    EXPECT_EQ(ReadInt32(), 0);
    EXPECT_EQ(ReadString(), "");
  }
  // A file that does not exist fails to load rather than giving an empty buffer.
  EXPECT_FALSE(LoadReadBuffer(folder.Utf8() + "missing.dat"));
}

TEST_F(DataReaderTest, StringLengthsAreTakenAsWrittenButNeverTrusted) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string text;
    int32_t position;
    bool overrun;
  };
  auto with = [](int32_t length, std::string_view payload) {
    DataFileWriter w;
    w.Int32(length).Bytes(payload);
    return w.bytes();
  };
  // The length counts the trailing NUL, and the position advances by 4 plus the length when it
  // fits. For example, length 5 over "ab\0cd" ends at 9 and the text stops at the NUL, giving
  // "ab". A negative length or one longer than the buffer moves the position to the end, 4 + 3 =
  // 7, returns an empty string and sets the overrun flag.
  const Case cases[] = {
      {"only the NUL", with(1, std::string_view("\0", 1)), "", 5, false},
      {"NUL inside", with(5, std::string_view("ab\0cd", 5)), "ab", 9, false},
      {"no NUL at the end", with(3, "abc"), "abc", 7, false},
      {"zero length", with(0, "abc"), "", 4, false},
      {"negative length", with(-1, "abc"), "", 7, true},
      {"past the end", with(100, "abc"), "", 7, true},
      {"huge", with(0x7FFFFFFF, "abc"), "", 7, true},
  };
  for (const Case& c : cases) {
    // Fills the buffer directly, with no file and no header, so ReadString is tested on its own.
    gReadBuffer.assign(c.bytes.begin(), c.bytes.end());
    gReadPos = 0;
    gReadOverrun = false;
    gReadTextIsUtf8 = 1;
    EXPECT_EQ(ReadString(), c.text) << c.name;
    EXPECT_EQ(gReadPos, c.position) << c.name;
    EXPECT_EQ(gReadOverrun, c.overrun) << c.name;
  }
}

// A count read from a file is bound by the bytes after it: each item takes
// at least `minBytes`, so a list sized from it never outgrows the file.
TEST_F(DataReaderTest, CountsAreBoundByTheBytesLeft) {
  struct Case {
    const char* name;
    int32_t count;
    size_t after;  // bytes after the count
    int64_t minBytes;
    int32_t result;
  };
  // For example, 3 items of 4 bytes need 12 bytes, so 11 bytes after the count gives -1.
  // 0x7FFFFFFF items of 46 bytes needs more than 32 bits to compute, and still yields -1 rather
  // than wrapping.
  const Case cases[] = {
      {"none", 0, 0, 4, 0},
      {"exactly filling the file", 3, 12, 4, 3},
      {"one byte short", 3, 11, 4, -1},
      {"bytes", 5, 5, 1, 5},
      {"a record larger than the rest", 1, 45, 46, -1},
      {"negative", -1, 100, 1, -1},
      {"beyond 32 bits as bytes", 0x7FFFFFFF, 64, 46, -1},
  };
  // As a stream, the bytes left lie mostly beyond the window: a count is bound
  // by the file, not by what the window holds.
  SetReadStreamChunkSize(8);
  for (const Case& c : cases) {
    for (bool stream : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (stream ? " (stream)" : ""));
      DataFileWriter w;
      w.Int32(c.count).Bytes(std::string(c.after, 'x'));
      const std::string path = Put("count.dat", w.bytes());
      ASSERT_TRUE(stream ? OpenReadStream(path) : LoadReadBuffer(path));
      EXPECT_EQ(ReadCount(c.minBytes), c.result);
      // A refused count is reported as -1 without marking the reader as overrun.
      EXPECT_FALSE(gReadOverrun);
    }
  }
  // A count cut off by the end of the file is no count, not 0.
  ASSERT_TRUE(LoadReadBuffer(Put("cut.dat", {0, 0, 0})));
  EXPECT_EQ(ReadCount(1), -1);
  EXPECT_TRUE(gReadOverrun);
}

TEST_F(DataReaderTest, TextsOfFilesNotMarkedUtf8UseTheGamesCodePage) {
  // Each row sets both the game's code page and the writer's, so the reader decodes with the same
  // table the writer used.
  for (int32_t row : {1, 2, 5}) {
    gTextEncoding = row;
    DataFileWriter w(false, row);
    const char* text = row == 1 ? "日本" : row == 2 ? "한국" : "Café";
    w.String(text);
    // Proves the encoded bytes differ from the UTF-8 text, so a reader that skipped conversion
    // would fail the final check.
    EXPECT_NE(w.Encode(text), text);
    DataFileOptions options;
    options.kind = DataFileHeaderKind::Map;
    // With utf8 false the map header carries no UTF-8 mark, so the string goes through the code
    // page.
    options.utf8 = false;
    std::string path = Put("Map.mps", BuildDataFile(options, w.bytes()));
    ASSERT_TRUE(LoadReadBuffer(path));
    DataFileHeaderInfo info;
    ASSERT_TRUE(BeginDataFile(DataFileHeaderKind::Map, 'M', info));
    EXPECT_EQ(ReadString(), text);
  }
}

}  // namespace
