/*
 * Tests the data file layer over the stream function table. It covers handle-based opening, sizing
 * and reading of game files, lookup in any letter case and a current folder kept by the layer
 * itself. It also covers seek and block-read rules for plain and in-memory streams, wildcard find,
 * and helpers that make full paths and split names. DataFileTest installs the plain stream
 * functions, resets the layer's folder and sets the game folder to a new TempFolder before each
 * test. It undoes both folder settings afterwards.
 */
#include "data/files/stream_functions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "data/files/game_paths.h"
#include "platform/platform.h"
#include "support/temp_folder.h"

namespace {

// These convert between UTF-8 and the UTF-16 strings the stream table takes.
std::u16string U16(std::string_view utf8) { return PlatformUtf8ToUtf16(utf8); }
std::string U8(std::u16string_view wide) { return PlatformUtf16ToUtf8(wide); }

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class DataFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallPlainStreamFunctions();
    ResetDataFileCurrentFolder();
    SetGameFolder(folder.Utf8());
  }
  void TearDown() override {
    ResetDataFileCurrentFolder();
    SetGameFolder("");
  }
  TempFolder folder;
};

TEST_F(DataFileTest, OpenSizeReadAndCloseAWholeFile) {
  folder.Write("Data/BasicData/Game.dat", Bytes("0123456789"));
  std::string path = folder.Utf8() + "Data/BasicData/Game.dat";
  EXPECT_EQ(DataFileSize(path), 10);
  int32_t handle = DataFileOpen(path, 0);
  // A handle above 0 means success; failures give 0.
  ASSERT_GT(handle, 0);
  char buffer[32] = {};
  EXPECT_EQ(DataFileRead(buffer, 4, handle), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  // More than is left gives what remains; then nothing.
  EXPECT_EQ(DataFileRead(buffer, 32, handle), 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  EXPECT_EQ(DataFileRead(buffer, 32, handle), 0);
  // Closing gives 0; a second close of the same handle gives -1.
  EXPECT_EQ(PlatformCloseHandle(handle), 0);
  // A closed handle is no handle.
  EXPECT_EQ(DataFileRead(buffer, 4, handle), -1);
  EXPECT_EQ(PlatformCloseHandle(handle), -1);
}

TEST_F(DataFileTest, FailuresGiveZeroHandlesAndMinusOneSizes) {
  folder.Write("empty.dat", std::vector<uint8_t>{});
  EXPECT_EQ(DataFileOpen(folder.Utf8() + "missing.dat", 0), 0);
  EXPECT_EQ(DataFileOpen(folder.Utf8(), 0), 0) << "a folder is not a file";
  EXPECT_EQ(DataFileOpen("", 0), 0);
  EXPECT_EQ(DataFileSize(folder.Utf8() + "missing.dat"), -1);
  // An empty file has size 0, which is told apart from -1 for a missing one.
  EXPECT_EQ(DataFileSize(folder.Utf8() + "empty.dat"), 0);
  char buffer[4];
  // An unknown handle number or -1 is refused with -1.
  EXPECT_EQ(DataFileRead(buffer, 4, 12345), -1);
  EXPECT_EQ(DataFileRead(buffer, 4, -1), -1);
}

TEST_F(DataFileTest, GamePathsFindFilesWrittenInAnotherLetterCase) {
  // A game made on a system that ignores letter case names its files freely.
  folder.Write("DATA/BasicData/game.dat", Bytes("abc"));
  const char* spellings[] = {"Data/BasicData/Game.dat", "Data\\BasicData\\Game.dat", "data/basicdata/GAME.DAT",
                             "DATA\\BASICDATA\\game.dat"};
  for (const char* spelling : spellings) {
    std::string path = folder.Utf8() + spelling;
    EXPECT_EQ(DataFileSize(path), 3) << spelling;
    int32_t handle = DataFileOpen(path, 0);
    ASSERT_GT(handle, 0) << spelling;
    PlatformCloseHandle(handle);
  }
  // A shortened name or another folder still fails: only letter case is ignored.
  EXPECT_EQ(DataFileOpen(folder.Utf8() + "Data/BasicData/Game.da", 0), 0);
  EXPECT_EQ(DataFileOpen(folder.Utf8() + "Data/Other/Game.dat", 0), 0);
}

TEST_F(DataFileTest, RelativePathsAreTakenInTheLayersCurrentFolder) {
  folder.Write("Sub/file.txt", Bytes("xy"));
  SetGameFolder(folder.Utf8());
  EXPECT_EQ(DataFileSize("Sub/file.txt"), 2);
  char before[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  std::u16string sub = U16(folder.Utf8() + "sub");
  // ChDir takes the folder in a different case and changes only the layer's folder.
  EXPECT_EQ(gStreamFunctions.ChDir(sub.c_str()), 0);
  // Relative names now resolve in Sub, in any case.
  EXPECT_EQ(DataFileSize("FILE.TXT"), 2);
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after) << "the process's current folder never changes";
  std::u16string current;
  EXPECT_EQ(gStreamFunctions.GetDir(&current), 0);
  // GetDir reports the real spelling, Sub, not the spelling passed.
  EXPECT_EQ(U8(current), folder.Utf8() + "Sub");
  char16_t small[4];
  // sizeof small is 8 bytes, room for 4 UTF-16 units, so the copy is cut to 3 units plus the
  // terminator.
  EXPECT_EQ(gStreamFunctions.GetDirS(small, sizeof small), 0);
  EXPECT_EQ(std::u16string(small), current.substr(0, 3));
  std::u16string missing = U16(folder.Utf8() + "nowhere");
  // A missing folder is refused with -1.
  EXPECT_EQ(gStreamFunctions.ChDir(missing.c_str()), -1);
}

TEST_F(DataFileTest, PlainStreamSeeksAndReadsByBlocks) {
  folder.Write("f.bin", Bytes("ABCDEFGHIJ"));
  std::u16string path = U16(folder.Utf8() + "f.bin");
  const StreamFunctions& plain = PlainStreamFunctions();
  StreamValue s = plain.Open(path.c_str(), 0, 1, 0);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(plain.IsArchive(s), 0);
  EXPECT_EQ(plain.IdleCheck(s), 1);
  char buffer[16] = {};
  // Read counts whole blocks: two blocks of 3 bytes, so Tell is 6.
  EXPECT_EQ(plain.Read(buffer, 3, 2, s), 2u);
  EXPECT_EQ(plain.Tell(s), 6u);
  // Fewer bytes left than one block: no block, the end is met.
  EXPECT_EQ(plain.Read(buffer, 5, 1, s), 0u);
  // The plain stream reports the end as -1.
  EXPECT_EQ(plain.Eof(s), -1);
  EXPECT_EQ(plain.Tell(s), 6u);

  struct SeekCase {
    int64_t start, offset;
    int32_t origin, result;
    uint64_t position;
  };
  // Origins 0, 1 and 2 seek from the start, the position and the end: from 4, -2 from the end
  // gives 10 - 2 = 8. Positions are clamped to 0..10, and origins 3 and -1 fail with -1, leaving
  // the position.
  const SeekCase cases[] = {
      {0, 4, 0, 0, 4},    {4, 3, 1, 0, 7},  {4, -2, 2, 0, 8},  {4, 100, 0, 0, 10},
      {4, -100, 1, 0, 0}, {4, 1, 3, -1, 4}, {4, 1, -1, -1, 4},
  };
  for (const SeekCase& c : cases) {
    ASSERT_EQ(plain.Seek(s, c.start, 0), 0);
    EXPECT_EQ(plain.Seek(s, c.offset, c.origin), c.result) << c.offset << " from " << c.origin;
    EXPECT_EQ(plain.Tell(s), c.position) << c.offset << " from " << c.origin;
  }
  EXPECT_EQ(plain.Eof(s), 0) << "a seek clears the end flag";
  plain.Seek(s, 8, 0);
  // From 8, blocks of 1 give the 2 bytes left.
  EXPECT_EQ(plain.Read(buffer, 1, 10, s), 2u);
  EXPECT_EQ(std::string(buffer, 2), "IJ");
  // A block size of 0 reads nothing.
  EXPECT_EQ(plain.Read(buffer, 0, 10, s), 0u);
  EXPECT_EQ(plain.Close(s), 0);
}

TEST_F(DataFileTest, FileStreamOpsFollowTheTableAtEachCall) {
  folder.Write("f.bin", Bytes("xyz"));
  std::u16string path = U16(folder.Utf8() + "f.bin");
  StreamValue s = gStreamFunctions.Open(path.c_str(), 0, 1, 0);
  ASSERT_NE(s, 0u);
  // tells is static so the capture-free lambda can count without a capture.
  static int tells = 0;
  StreamFunctions counting = PlainStreamFunctions();
  counting.Tell = [](StreamValue v) {
    ++tells;
    return PlainStreamFunctions().Tell(v);
  };
  InstallStreamFunctions(counting);
  EXPECT_FALSE(SameStreamFunctions(gStreamFunctions, PlainStreamFunctions()));
  // FileStreamOps looks in gStreamFunctions at each call, so the counting Tell runs.
  EXPECT_EQ(FileStreamOps.Tell(s), 0u);
  EXPECT_EQ(tells, 1);
  InstallPlainStreamFunctions();
  EXPECT_TRUE(SameStreamFunctions(gStreamFunctions, PlainStreamFunctions()));
  FileStreamOps.Tell(s);
  // Back on the plain table, the count stays at 1.
  EXPECT_EQ(tells, 1);
  EXPECT_EQ(FileStreamOps.Close(s), 0);
}

TEST_F(DataFileTest, HandleDumpShowsSizeAndPosition) {
  folder.Write("f.bin", Bytes("0123456789"));
  int32_t handle = DataFileOpen(folder.Utf8() + "f.bin", 0);
  ASSERT_GT(handle, 0);
  char buffer[3];
  DataFileRead(buffer, 3, handle);
  bool found = false;
  for (const std::string& line : PlatformDumpHandles(kDataFileHandleKind)) {
    // After 3 of 10 bytes the dump line shows both numbers.
    if (line.find("FileSize:10 CurrentPos:3") != std::string::npos) found = true;
  }
  EXPECT_TRUE(found);
  // The dump leaves the position where it was.
  EXPECT_EQ(DataFileRead(buffer, 3, handle), 3);
  EXPECT_EQ(std::string(buffer, 3), "345");
  PlatformCloseHandle(handle);
}

TEST(MemoryStreamTest, ReadsClampAndMeetTheEndLikeFiles) {
  const uint8_t data[7] = {1, 2, 3, 4, 5, 6, 7};
  StreamValue s = OpenMemoryStream(data, sizeof data);
  uint8_t out[8] = {};
  EXPECT_EQ(MemoryStreamOps.Read(out, 2, 2, s), 2u);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 4u);
  // From 4, blocks of 2 and 3 bytes left give one block.
  EXPECT_EQ(MemoryStreamOps.Read(out, 2, 5, s), 1u) << "only whole blocks";
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 6u);
  // One byte left, blocks of two: nothing read, the end is met.
  EXPECT_EQ(MemoryStreamOps.Read(out, 2, 1, s), 0u);
  // The memory stream reports the end as 1, not the plain stream's -1.
  EXPECT_EQ(MemoryStreamOps.Eof(s), 1);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 6u);
  // -3 from the end of 7 gives 4 and clears the end flag.
  EXPECT_EQ(MemoryStreamOps.Seek(s, -3, 2), 0);
  EXPECT_EQ(MemoryStreamOps.Eof(s), 0);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 4u);
  // Seeks past the end clamp to 7, and those before the start clamp to 0.
  EXPECT_EQ(MemoryStreamOps.Seek(s, 100, 1), 0);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 7u);
  EXPECT_EQ(MemoryStreamOps.Seek(s, 3, 9), -1) << "an origin it does not know";
  EXPECT_EQ(MemoryStreamOps.Tell(s), 7u);
  EXPECT_EQ(MemoryStreamOps.Seek(s, -5, 0), 0);
  EXPECT_EQ(MemoryStreamOps.Tell(s), 0u);
  MemoryStreamOps.Seek(s, 0, 2);
  EXPECT_EQ(MemoryStreamOps.Read(out, 1, 1, s), 0u);
  EXPECT_EQ(MemoryStreamOps.Eof(s), 1);
  EXPECT_EQ(MemoryStreamOps.IdleCheck(s), 1);
  EXPECT_EQ(MemoryStreamOps.Close(s), 0);
}

TEST_F(DataFileTest, FindListsMatchesInNameOrderWithoutRegardToCase) {
  folder.Write("Save/SaveData01.sav", Bytes("1"));
  folder.Write("Save/savedata02.SAV", Bytes("22"));
  folder.Write("Save/notes.txt", Bytes("333"));
  folder.Write("Save/Sub/x.sav", Bytes("4"));
  FileInfoUtf8 info;
  // The folder is spelled in upper case with a backslash. *.sav also matches .SAV, and only
  // entries directly in Save are found.
  FindHandle find = DataFileFindFirst(folder.Utf8() + "SAVE\\*.sav", &info);
  ASSERT_NE(find, -1);
  std::vector<std::string> names = {info.name};
  EXPECT_EQ(info.size, 1u);
  EXPECT_EQ(info.isDirectory, 0);
  EXPECT_GT(info.lastWriteTime.year, 2000);
  while (DataFileFindNext(find, &info) == 0) names.push_back(info.name);
  EXPECT_EQ(DataFileFindClose(find), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"SaveData01.sav", "savedata02.SAV"}));

  // ? matches one character, and folders are found too.
  find = DataFileFindFirst(folder.Utf8() + "save/s?b", &info);
  ASSERT_NE(find, -1);
  EXPECT_EQ(info.name, "Sub");
  EXPECT_EQ(info.isDirectory, 1);
  EXPECT_EQ(DataFileFindNext(find, nullptr), -1);
  DataFileFindClose(find);

  // No match, or a missing folder, makes FindFirst give -1.
  EXPECT_EQ(DataFileFindFirst(folder.Utf8() + "Save/*.dat", &info), -1);
  EXPECT_EQ(DataFileFindFirst(folder.Utf8() + "Nowhere/*", nullptr), -1);
}

TEST(ConvertFullPathTest, MakesFullPaths) {
  struct Case {
    const char* path;
    const char* current;
    const char* expected;
  };
  // Both drive-style and slash-rooted folders work. "." and ".." collapse, D:x lands at the root
  // of D:, a leading backslash goes to the current drive's root, and ".." never climbs above the
  // drive or "/". Doubled separators collapse and a trailing one is dropped. The result takes the
  // current folder's separator style.
  const Case cases[] = {
      {"a/./b/../c.dat", "C:\\game", "C:\\game\\a\\c.dat"},
      {"D:x", "C:\\game", "D:\\x"},
      {"D:\\x\\y", "C:\\game", "D:\\x\\y"},
      {"\\x", "C:\\game", "C:\\x"},
      {"..", "C:", "C:"},
      {"..\\..\\..", "C:\\game\\data", "C:"},
      {"", "C:\\game\\", "C:\\game"},
      {"a//b\\\\c", "C:\\g", "C:\\g\\a\\b\\c"},
      {"Data\\Map.mps", "/home/u/game", "/home/u/game/Data/Map.mps"},
      {"/srv/x/../y", "/home/u", "/srv/y"},
      {"../../../..", "/home/u", "/"},
      {"x", "/", "/x"},
  };
  for (const Case& c : cases) {
    std::u16string current = U16(c.current);
    EXPECT_EQ(U8(ConvertFullPath(U16(c.path), &current)), c.expected) << c.path << " in " << c.current;
  }
}

TEST(PathSplitTest, SplitsAtTheLastSeparatorAndDot) {
  std::u16string folder, name, base, extension;
  // The split is at the last separator of either kind, and the folder part keeps it.
  SplitFolderAndFileName(u"C:\\m\\v/clip.x.ogv", folder, name);
  EXPECT_EQ(folder, u"C:\\m\\v/");
  EXPECT_EQ(name, u"clip.x.ogv");
  SplitFolderAndFileName(u"clip.ogv", folder, name);
  EXPECT_EQ(folder, u"");
  EXPECT_EQ(name, u"clip.ogv");
  // Only the last dot splits the name, and the extension comes without its dot.
  SplitBaseAndExtension(u"clip.x.ogv", base, extension);
  EXPECT_EQ(base, u"clip.x");
  EXPECT_EQ(extension, u"ogv");
  // With no dot, the base is the whole name and the extension is empty.
  SplitBaseAndExtension(u"clip", base, extension);
  EXPECT_EQ(base, u"clip");
  EXPECT_EQ(extension, u"");
}

}  // namespace
