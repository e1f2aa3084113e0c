// The file operations of the string operation command: text-file reads in
// their encodings, writes with their exact bytes, folder listings, Base64
// reads, and the paths each of them refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "data/archive/archive_file_access.h"
#include "data/files/stream_functions.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "interpreter/string_operation_fixture.h"
#include "support/writers/archive_writer.h"

namespace {

using namespace string_operation_test;

constexpr int32_t kRead = 5 << 8;
constexpr int32_t kWrite = 6 << 8;
constexpr int32_t kList = 7 << 8;
constexpr int32_t kBase64 = 14 << 8;

const std::string kHiraganaA = "\xE3\x81\x82";  // UTF-8
const std::string kHiraganaA932 = "\x82\xA0";   // code page 932

class StringFilesTest : public StringOperationTest {
 protected:
  void SetUp() override {
    StringOperationTest::SetUp();
    savedUtf8_ = gGameBasicData.utf8;
    savedEncoding_ = gTextEncoding;
    gGameBasicData.utf8 = 1;
    gTextEncoding = 1;  // Japanese, code page 932
  }
  void TearDown() override {
    gGameBasicData.utf8 = savedUtf8_;
    gTextEncoding = savedEncoding_;
    StringOperationTest::TearDown();
  }
  // Runs the operation with the literal `name` into kStr0 (which holds
  // "unchanged" before) and returns kStr0 afterwards.
  std::string RunOn(int32_t option, const std::string& name, int32_t mode = 0) {
    SetStringVariable(kStr0, nullptr, "unchanged");
    Run({kStr0, option, 0, mode}, {name});
    return Str(kStr0);
  }
  // Writes kStr1's text into the file `name`.
  void WriteText(const std::string& text, const std::string& name, int32_t mode = 0) {
    SetStringVariable(kStr1, nullptr, text);
    Run({kStr1, kWrite, 0, mode}, {name});
  }
  std::string FileText(const std::string& relative) {
    auto bytes = folder_.Read(relative);
    return {bytes.begin(), bytes.end()};
  }
  TempFolder outside_;
  int32_t savedUtf8_ = 1;
  int32_t savedEncoding_ = 1;
};

// Reads ---------------------------------------------------------------------

TEST_F(StringFilesTest, ReadsTextFilesInTheirEncodings) {
  const struct {
    const char* name;
    std::string bytes;
    int32_t mode;
    int32_t utf8Game;
    std::string expected;
  } cases[] = {
      // The store expands the text read, which drops its carriage returns.
      {"utf-8", "h\xC3\xA9llo\r\nx", 0, 1, "h\xC3\xA9llo\nx"},
      {"utf-8 signature removed",
       "\xEF\xBB\xBF"
       "abc",
       0, 1, "abc"},
      {"code page found automatically", "a" + kHiraganaA932, 0, 1, "a" + kHiraganaA},
      {"utf-8 mode keeps the bytes", kHiraganaA932, 1, 1, kHiraganaA932},
      {"code page mode", kHiraganaA932, 2, 1, kHiraganaA},
      {"code page mode with signature", "\xEF\xBB\xBF" + kHiraganaA, 2, 1, kHiraganaA},
      {"code-page game converts always", kHiraganaA932, 1, 0, kHiraganaA},
      {"ends at NUL", std::string("ab\0cd", 5), 0, 1, "ab"},
      // A UTF-16 byte-order mark selects nothing: the bytes up to the first
      // NUL are the text, in UTF-8 or the code page as any other.
      {"utf-16 little-endian marked",
       std::string("\xFF\xFE"
                   "a\0\x42\x30\n\0",
                   8),
       1, 1,
       "\xFF\xFE"
       "a"},
      {"utf-16 big-endian marked", std::string("\xFE\xFF\0a\x30\x42", 6), 1, 1, "\xFE\xFF"},
      {"empty", "", 0, 1, ""},
  };
  for (const auto& c : cases) {
    folder_.Write("Text/in.txt", c.bytes);
    gGameBasicData.utf8 = c.utf8Game;
    EXPECT_EQ(RunOn(kRead, "text\\IN.TXT", c.mode), c.expected) << c.name;
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringFilesTest, MissingFilesAndUnknownQueriesGiveNoFile) {
  EXPECT_EQ(RunOn(kRead, "Text\\none.txt"), "<NoFile>");
  EXPECT_EQ(RunOn(kRead, "<<GET_NOTHING>>x"), "<NoFile>");
  EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>Text\\none.txt"), "0");
  folder_.Write("Text/some.txt", "x");
  EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>TEXT\\some.txt"), "1");
  EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>Text\\*.txt"), "1");
}

TEST_F(StringFilesTest, ReadsAndFindsFilesInsideArchives) {
  ArchiveWriter writer;
  writer.AddFile("MapData/Map001.mps", "map bytes");
  writer.AddFile("note.txt", "from the archive");
  folder_.Write("Data.varn", writer.Build());
  ResetArchiveLayer();
  SetArchiveExtension("varn");
  InstallStreamFunctions(ArchiveStreamFunctions());
  EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>Data\\MapData\\Map001.mps"), "1");
  EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>Data\\MapData\\Map002.mps"), "0");
  EXPECT_EQ(RunOn(kRead, "Data\\note.txt"), "from the archive");
  EXPECT_EQ(RunOn(kBase64, "Data\\note.txt"), "ZnJvbSB0aGUgYXJjaGl2ZQ==");
  ResetArchiveLayer();
  InstallPlainStreamFunctions();
}

// The refusals every file operation shares: ":" and ".." are refused
// (reported in test play only), paths that lead outside otherwise are refused
// and reported always; nothing is read and the target keeps its text.
TEST_F(StringFilesTest, ReadsRefuseUnsafePaths) {
  outside_.Write("secret.txt", "secret");
  std::filesystem::create_directory_symlink(outside_.path(), folder_.path() / "Link");
  const std::string absolute = outside_.Utf8() + "secret.txt";
  const struct {
    std::string path;
    int32_t testPlay;
    size_t reports;
  } cases[] = {
      {"..\\secret.txt", 0, 0}, {"..\\secret.txt", 1, 1}, {"C:\\x.txt", 1, 1},
      {absolute, 0, 1},         {"\\secret.txt", 0, 1},   {"link\\secret.txt", 0, 1},
  };
  for (int32_t op : {kRead, kBase64}) {
    for (const auto& c : cases) {
      gTestPlay = c.testPlay;
      EXPECT_EQ(RunOn(op, c.path), "unchanged") << op << " " << c.path;
      EXPECT_EQ(TakeReports().size(), c.reports) << op << " " << c.path;
    }
  }
  // Asking whether such a file exists is a question: "0", never a report.
  for (const auto& c : cases) {
    gTestPlay = c.testPlay;
    EXPECT_EQ(RunOn(kRead, "<<GET_FILE_EXIST>>" + c.path), "0") << c.path;
    EXPECT_TRUE(TakeReports().empty()) << c.path;
  }
}

// Writes --------------------------------------------------------------------

TEST_F(StringFilesTest, WritesTheExactBytes) {
  const struct {
    const char* name;
    std::string text;
    int32_t mode;
    int32_t utf8Game;
    std::string bytes;
  } cases[] = {
      {"signature and CR LF", "a\nb", 1, 1,
       "\xEF\xBB\xBF"
       "a\r\nb"},
      {"plain", "a\nb\n", 0, 1, "a\r\nb\r\n"},
      {"CR LF written as the system does", "a\r\nb", 0, 1, "a\r\r\nb"},
      {"signature not doubled",
       "\xEF\xBB\xBF"
       "x",
       1, 1,
       "\xEF\xBB\xBF"
       "x"},
      {"backslash code written as a backslash", "C" + kBackslashCode + "d", 0, 1, "C\\d"},
      {"code page 932", kHiraganaA + "\n", 0, 0, kHiraganaA932 + "\r\n"},
      {"empty", "", 0, 1, ""},
  };
  for (const auto& c : cases) {
    gGameBasicData.utf8 = c.utf8Game;
    WriteText(c.text, "Out\\x.txt", c.mode);
    EXPECT_EQ(FileText("Out/x.txt"), c.bytes) << c.name;
    EXPECT_EQ(Str(kStr1), c.text) << c.name;  // the target is not changed
  }
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringFilesTest, WritesCreateFoldersAndFollowExistingCase) {
  WriteText("deep", "One\\Two\\deep.txt");
  EXPECT_EQ(FileText("One/Two/deep.txt"), "deep");
  std::filesystem::create_directory(folder_.path() / "Save");
  WriteText("case", "SAVE\\new\\c.txt");
  EXPECT_EQ(FileText("Save/new/c.txt"), "case");
  EXPECT_FALSE(folder_.Exists("SAVE"));
  // The file just written is found by the next read.
  EXPECT_EQ(RunOn(kRead, "save\\NEW\\c.txt"), "case");
}

TEST_F(StringFilesTest, WritesRefuseUnsafeNamesAndWriteNothing) {
  outside_.Write("keep.txt", "keep");
  std::filesystem::create_directory_symlink(outside_.path(), folder_.path() / "Link");
  const struct {
    std::string path;
    int32_t testPlay;
    size_t reports;
  } cases[] = {
      {"..\\x.txt", 0, 0},
      {"..\\x.txt", 1, 1},
      {"a\\..\\..\\x.txt", 1, 1},
      {"C:\\x.txt", 0, 0},
      {"/x.txt", 0, 1},
      {"\\x.txt", 1, 1},
      {".\\x.txt", 0, 1},
      {"Link\\keep.txt", 0, 1},
      {"Link\\new\\x.txt", 0, 1},
      {"", 1, 1},
      {"", 0, 1},  // outside test play: the folder cannot be written
  };
  for (const auto& c : cases) {
    gTestPlay = c.testPlay;
    WriteText("written", c.path);
    EXPECT_EQ(TakeReports().size(), c.reports) << c.path;
  }
  EXPECT_EQ(std::vector<uint8_t>({'k', 'e', 'e', 'p'}), outside_.Read("keep.txt"));
  EXPECT_FALSE(outside_.Exists("x.txt"));
  EXPECT_FALSE(outside_.Exists("new"));
  EXPECT_FALSE(folder_.Exists("Data"));  // no folder made for a refused name
  EXPECT_FALSE(folder_.Exists("x.txt"));
}

TEST_F(StringFilesTest, TheGamesOwnDataFilesAreRefusedOnceTheirFoldersAreMade) {
  // The folders of the path are made first; a .dat or .project file in a
  // folder named BasicData is then refused, and reported in every mode.
  folder_.Write("Data/BasicData/Game.dat", "game");
  const struct {
    const char* path;
    const char* folder;  // made for the path
  } cases[] = {
      {"Data\\BasicData\\Game.dat", "Data/BasicData"},
      {"data/basicdata/new/x.project", "Data/BasicData/new"},
      {"Other\\BASICDATA\\Sub\\y.DAT", "Other/BASICDATA/Sub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    WriteText("written", c.path);
    const std::vector<ReportTexts> reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0],
              GetMessageText(
                  "【文字列操作】Basicdataと名の付くフォルダ内に.datや.projectファイルを出力することはできません。"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / c.folder));
  }
  EXPECT_EQ(FileText("Data/BasicData/Game.dat"), "game");
  EXPECT_FALSE(folder_.Exists("Data/BasicData/new/x.project"));
  EXPECT_FALSE(folder_.Exists("Other/BASICDATA/Sub/y.DAT"));
}

// Folder listings -----------------------------------------------------------

TEST_F(StringFilesTest, ListsFolders) {
  std::filesystem::create_directories(folder_.path() / "List" / "Empty");
  folder_.Write("List/b.txt", "b");
  folder_.Write("List/a.png", "a");
  folder_.Write("List/_x", "_");
  folder_.Write("List/Sub/c.txt", "c");
  EXPECT_EQ(RunOn(kList, "list"), "a.png\nb.txt\nEmpty\nSub\n_x");
  EXPECT_EQ(RunOn(kList, "LIST\\empty"), "");
  EXPECT_EQ(RunOn(kList, "List/Sub/"), "c.txt");
  EXPECT_EQ(RunOn(kList, "List\\b.txt"), "<<ERROR>>");  // not a folder
  EXPECT_EQ(RunOn(kList, ""), "List");                  // the game folder
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringFilesTest, ListingRefusals) {
  std::filesystem::create_directory_symlink(outside_.path(), folder_.path() / "Link");
  const struct {
    const char* path;
    int32_t testPlay;
    size_t reports;
  } cases[] = {
      {"Missing", 0, 0}, {"Missing", 1, 1},  // missing folder, reported in test play
      {"..\\", 0, 0},    {"..\\", 1, 2},     // refused, and then missing as well
      {"/etc", 1, 2},    {"Link", 0, 1},     // a link outside: the guard reports
  };
  for (const auto& c : cases) {
    gTestPlay = c.testPlay;
    EXPECT_EQ(RunOn(kList, c.path), "<<ERROR>>") << c.path;
    EXPECT_EQ(TakeReports().size(), c.reports) << c.path << " " << c.testPlay;
  }
}

// Base64 --------------------------------------------------------------------

TEST_F(StringFilesTest, ReadsFilesAsBase64) {
  folder_.Write("Bin/abc.bin", "abc");
  folder_.Write("Bin/empty.bin", "");
  folder_.Write("Bin/bytes.bin", std::vector<uint8_t>{0x00, 0xFF, 0x10, 0x80});
  EXPECT_EQ(RunOn(kBase64, "bin\\ABC.bin"), "YWJj");
  EXPECT_EQ(RunOn(kBase64, "Bin\\empty.bin"), "");
  EXPECT_EQ(RunOn(kBase64, "Bin\\bytes.bin"), "AP8QgA==");
  EXPECT_EQ(RunOn(kBase64, "Bin\\none.bin"), "<NoFile>");
  EXPECT_TRUE(TakeReports().empty());
}

TEST_F(StringFilesTest, Base64RefusesTheGamesDataFiles) {
  folder_.Write("Data/BasicData/DataBase.dat", "db");
  folder_.Write("Data/MapData/Map001.mps", "map");
  std::filesystem::create_symlink(folder_.path() / "Data" / "BasicData" / "DataBase.dat",
                                  folder_.path() / "innocent.bin");
  for (const char* path : {"Data\\BasicData\\DataBase.dat", "data\\basicdata\\CDATABASE.PROJECT",
                           "Data\\MapData\\Map001.MPS", "innocent.bin"}) {
    EXPECT_EQ(RunOn(kBase64, path), "unchanged") << path;
    EXPECT_EQ(TakeReports().size(), 1u) << path;
  }
}

}  // namespace
