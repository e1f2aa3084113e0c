/*
 * Tests the path helpers: the check that a relative path stays inside its folder, making the
 * folders a file path needs, movie name detection, text writes, folder moves and whole-file writes
 * that must never pass through a link. Most tests build a tree in one or two TempFolders and
 * inspect it afterwards. MessageBoxCatcher collects message boxes so a test can count them. The
 * link tests point links into a second TempFolder and then check that its files still hold their
 * first bytes.
 */
#include "data/files/path_utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/backends/backend.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"

namespace {

// Gives the file's bytes as a string so contents compare directly with literals.
std::string ReadText(const TempFolder& folder, const char* name) {
  auto bytes = folder.Read(name);
  return {bytes.begin(), bytes.end()};
}

TEST(IsSafeRelativePathTest, RefusesPathsThatCouldLeaveTheirFolder) {
  struct Case {
    const char* path;
    int32_t strict;
    bool safe;
  };
  // Any dot-only component, parent steps with either separator, drive prefixes, percent escapes,
  // network or rooted paths, and a "." component or one ending in a dot are refused; the empty
  // path counts as safe.
  const Case cases[] = {
      {"Save/SaveData01.sav", 0, true},
      {"a\\b.txt", 1, true},
      {"", 0, true},
      {"...", 0, false},
      {"..", 0, false},
      {"../x", 0, false},
      {"a/../b", 0, false},
      {"..\\x", 0, false},
      {"C:x", 0, false},
      {"a%20b", 0, false},
      {"//server/x", 0, false},
      {"\\\\server\\x", 0, false},
      {"/etc/passwd", 0, false},
      {"\\x", 0, false},
      {"a/./b", 0, false},
      {"a.\\b", 0, false},
      {"a.b/c", 1, true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path, c.strict), c.safe) << c.path;
}

TEST(CreateDirectoryPathTest, CreatesEachFolderBelowTheBase) {
  TempFolder folder;
  char before[4096];
  // The current folder is recorded so the test can show the calls never change it.
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  // The file name part is returned, and the folders before it are made under the base.
  EXPECT_EQ(CreateDirectoryPath("a\\b\\c.txt", folder.Utf8()), "c.txt");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a" / "b"));
  EXPECT_EQ(CreateDirectoryPath("c.txt", folder.Utf8()), "c.txt");
  // ".." is removed before anything is made, so nothing lands above the base.
  EXPECT_EQ(CreateDirectoryPath("../../x/y.txt", folder.Utf8()), "y.txt");
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "x"));
  // An existing folder in another letter case is used.
  EXPECT_EQ(CreateDirectoryPath("A/B/NEW/z.txt", folder.Utf8()), "z.txt");
  // NEW is made inside the existing a/b, so no upper-case A tree appears beside it.
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a" / "b" / "NEW"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "A"));
  char after[4096];
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

TEST(IsMovieFileNameTest, KnownExtensions) {
  // Matching ignores case and needs the dot, and only the listed extensions count, so mpeg does
  // not.
  EXPECT_TRUE(IsMovieFileName("x.MP4"));
  EXPECT_TRUE(IsMovieFileName(".avi"));
  EXPECT_TRUE(IsMovieFileName("a.mpg"));
  EXPECT_TRUE(IsMovieFileName("a.Ogv"));
  EXPECT_FALSE(IsMovieFileName("x.mpeg"));
  EXPECT_FALSE(IsMovieFileName("avi"));
  EXPECT_FALSE(IsMovieFileName("x_mp4"));
}

TEST(WriteTextFileTest, WritesTextModeLineEndsAndReportsFailures) {
  TempFolder folder;
  MessageBoxCatcher catcher;
  // Text mode turns each \n into \r\n, including the one already after \r, which gives \r\r\n.
  EXPECT_TRUE(WriteTextFile("a\nb\r\n", folder.Utf8() + "out.txt"));
  EXPECT_EQ(ReadText(folder, "out.txt"), "a\r\nb\r\r\n");
  EXPECT_TRUE(WriteTextFile("new", folder.Utf8() + "OUT.TXT")) << "an existing file in another case is replaced";
  EXPECT_EQ(ReadText(folder, "out.txt"), "new");
  // A missing folder makes the write fail, with exactly one message box that names the path.
  EXPECT_FALSE(WriteTextFile("x", folder.Utf8() + "no/such/folder.txt"));
  auto boxes = catcher.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("no/such/folder.txt"), std::string::npos);
}

TEST(MoveFolderTest, MovesContentsAndLeavesDotEntries) {
  TempFolder folder;
  folder.Write("src/a.txt", std::string_view("A"));
  folder.Write("src/sub/b.txt", std::string_view("B"));
  folder.Write("src/.hidden", std::string_view("H"));
  folder.Write("dst/a.txt", std::string_view("old"));
  // MoveFolder gives 1 on success; an existing target file is overwritten.
  EXPECT_EQ(MoveFolder((folder.Utf8() + "src").c_str(), (folder.Utf8() + "dst").c_str()), 1);
  EXPECT_EQ(ReadText(folder, "dst/a.txt"), "A");
  EXPECT_EQ(ReadText(folder, "dst/sub/b.txt"), "B");
  EXPECT_FALSE(folder.Exists("src/a.txt"));
  EXPECT_FALSE(folder.Exists("src/sub"));
  // A dot-named entry stays in the source and is not carried to the target.
  EXPECT_TRUE(folder.Exists("src/.hidden"));
  EXPECT_FALSE(folder.Exists("dst/.hidden"));
}

TEST(MoveFolderTest, RefusesWhatCannotBeMoved) {
  TempFolder folder;
  folder.Write("src/a.txt", std::string_view("A"));
  const std::string src = folder.Utf8() + "src";
  // A null path on either side, a missing source or a target that is the source in another case is
  // refused with 0.
  EXPECT_EQ(MoveFolder(nullptr, src.c_str()), 0);
  EXPECT_EQ(MoveFolder(src.c_str(), nullptr), 0);
  EXPECT_EQ(MoveFolder((folder.Utf8() + "missing").c_str(), (folder.Utf8() + "x").c_str()), 0);
  EXPECT_EQ(MoveFolder(src.c_str(), (folder.Utf8() + "SRC").c_str()), 0);
  // A target below the source is refused, and so is src/x/../inner, which names the same folder.
  EXPECT_EQ(MoveFolder(src.c_str(), (src + "/inner").c_str()), 0) << "a target inside the source";
  EXPECT_EQ(MoveFolder(src.c_str(), (src + "/x/../inner").c_str()), 0);
  // A target longer than 260 characters is refused.
  std::string longPath = folder.Utf8() + std::string(260, 'x');
  EXPECT_EQ(MoveFolder(src.c_str(), longPath.c_str()), 0);
  // After every refusal the source still holds its file.
  EXPECT_TRUE(folder.Exists("src/a.txt"));
}

TEST(ProgramFolderTest, EndsWithASeparator) {
  std::string folder = GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  // The program folder ends with '/', so names can be appended directly.
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}  // namespace

namespace {

// Whole-file replacement (saves, Game.ini): the bytes go through a new
// temporary file, never through anything already beside the target, and
// the target is replaced, never followed.
TEST(ReplaceFileContentsTest, FollowsNoLinkAndLeavesNoTemporaryFile) {
  TempFolder game;
  TempFolder outside;
  outside.Write("precious.txt", std::string("precious"));
  const std::filesystem::path precious = outside.path() / "precious.txt";
  // A link under the name a temporary file of this process had before.
  std::filesystem::create_symlink(precious, game.path() / ("Game.ini.writing" + std::to_string(::getpid())));
  std::filesystem::create_symlink(precious, game.path() / "link.txt");
  const std::string root = game.Utf8();
  // The first write creates Game.ini and the second replaces it.
  ASSERT_TRUE(ReplaceFileContents(root + "Game.ini", "[Game]\r\n"));
  ASSERT_TRUE(ReplaceFileContents(root + "Game.ini", "[Game]\r\nA=1\r\n"));
  // The link itself is replaced by a regular file; precious.txt keeps its bytes.
  ASSERT_TRUE(ReplaceFileContents(root + "link.txt", "replaced"));
  EXPECT_EQ(ReadText(outside, "precious.txt"), "precious");
  EXPECT_EQ(ReadText(game, "Game.ini"), "[Game]\r\nA=1\r\n");
  EXPECT_FALSE(std::filesystem::is_symlink(game.path() / "link.txt"));
  EXPECT_EQ(ReadText(game, "link.txt"), "replaced");
  size_t entries = 0;
  // Counting the entries shows that no temporary file is left beside the target.
  for (const auto& entry : std::filesystem::directory_iterator(game.path())) entries += entry.path().empty() ? 0 : 1;
  EXPECT_EQ(entries, 3u);  // Game.ini, link.txt and the planted link
  // A failure leaves nothing behind.
  EXPECT_FALSE(ReplaceFileContents(root + "missing/x.txt", "x"));
  // A write into a missing folder does not create that folder.
  EXPECT_FALSE(std::filesystem::exists(game.path() / "missing"));
}

// New files (screenshots): written whole under a name where nothing is yet;
// a name taken by anything, a dangling link included, is left as it is.
TEST(WriteNewFileTest, WritesOnlyWhereNothingIsAndLeavesNoTemporaryFile) {
  TempFolder game;
  TempFolder outside;
  outside.Write("precious.txt", std::string("precious"));
  game.Write("file.txt", std::string("old"));
  std::filesystem::create_directory(game.path() / "folder.txt");
  std::filesystem::create_symlink(outside.path() / "precious.txt", game.path() / "link.txt");
  std::filesystem::create_symlink(outside.path() / "planted.txt", game.path() / "dangling.txt");
  const std::string root = game.Utf8();
  struct Case {
    const char* name;
    NewFileResult result;
  };
  // Any existing entry gives NameTaken: a file, a folder, a link or a dangling link. A missing
  // folder gives Failed.
  const Case cases[] = {
      {"new.txt", NewFileResult::Written},        {"file.txt", NewFileResult::NameTaken},
      {"folder.txt", NewFileResult::NameTaken},   {"link.txt", NewFileResult::NameTaken},
      {"dangling.txt", NewFileResult::NameTaken}, {"missing/x.txt", NewFileResult::Failed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WriteNewFile(root + c.name, "new bytes"), c.result) << c.name;
  }
  EXPECT_EQ(ReadText(game, "new.txt"), "new bytes");
  EXPECT_EQ(ReadText(game, "file.txt"), "old");
  EXPECT_EQ(ReadText(outside, "precious.txt"), "precious");
  // The dangling link is not followed, so its target is never created.
  EXPECT_FALSE(std::filesystem::exists(outside.path() / "planted.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(game.path() / "dangling.txt"));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game.path())) entries += entry.path().empty() ? 0 : 1;
  EXPECT_EQ(entries, 5u);  // new.txt and the four names that were taken
}

// Copies take the same road: a link under the old temporary name is left
// alone, and a failed copy keeps the old target.
TEST(ReplaceFileContentsTest, CopiesFollowNoLinkEither) {
  TempFolder game;
  TempFolder outside;
  outside.Write("precious.txt", std::string("precious"));
  game.Write("a.txt", std::string("A"));
  game.Write("copy.txt", std::string("old"));
  // The link sits at the copy's temporary name, which is the target name plus ".copying".
  std::filesystem::create_symlink(outside.path() / "precious.txt", game.path() / "copy.txt.copying");
  const std::string root = game.Utf8();
  ASSERT_TRUE(ReplaceFileWithCopy(root + "a.txt", root + "copy.txt"));
  EXPECT_EQ(ReadText(game, "copy.txt"), "A");
  EXPECT_EQ(ReadText(outside, "precious.txt"), "precious");
  // A missing source or a missing target folder fails, and copy.txt keeps the earlier copy.
  EXPECT_FALSE(ReplaceFileWithCopy(root + "none.txt", root + "copy.txt"));
  EXPECT_FALSE(ReplaceFileWithCopy(root + "a.txt", root + "no/copy.txt"));
  EXPECT_EQ(ReadText(game, "copy.txt"), "A");
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(game.path())) entries += entry.path().empty() ? 0 : 1;
  EXPECT_EQ(entries, 3u);  // a.txt, copy.txt and the planted link
}

}  // namespace

namespace {

// Moving downloaded data into place follows no link: a linked folder in the
// source is neither emptied nor moved, and links in the target are replaced
// (files) or left alone (folders), never written through.
TEST(MoveFolderTest, FollowsNoLinkInTheSourceOrTheTarget) {
  TempFolder folder;
  TempFolder outside;
  outside.Write("mine/keep.txt", std::string_view("K"));
  outside.Write("victim.txt", std::string_view("V"));
  outside.Write("inner/x.txt", std::string_view("X"));
  folder.Write("src/a.txt", std::string_view("A"));
  folder.Write("src/sub/x.txt", std::string_view("new"));
  // src/linked is a folder link into the outside folder; the move must neither empty it nor carry
  // it to dst.
  std::filesystem::create_directory_symlink(outside.path() / "mine", folder.path() / "src/linked");
  std::filesystem::create_directories(folder.path() / "dst");
  // dst/a.txt links to an outside file and dst/sub to an outside folder; neither may be written
  // through.
  std::filesystem::create_symlink(outside.path() / "victim.txt", folder.path() / "dst/a.txt");
  std::filesystem::create_directory_symlink(outside.path() / "inner", folder.path() / "dst/sub");
  EXPECT_EQ(MoveFolder((folder.Utf8() + "src").c_str(), (folder.Utf8() + "dst").c_str()), 1);
  EXPECT_EQ(ReadText(outside, "mine/keep.txt"), "K");
  EXPECT_EQ(ReadText(outside, "victim.txt"), "V");
  EXPECT_EQ(ReadText(outside, "inner/x.txt"), "X");
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "dst/linked"));
  // The file link in the target was replaced by the moved regular file.
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "dst/a.txt"));
  EXPECT_EQ(ReadText(folder, "dst/a.txt"), "A");
}

}  // namespace
