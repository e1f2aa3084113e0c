/*
 * Checks that ResolveExistingPath maps a path spelled in any letter case, with either separator,
 * onto the names that really exist, one component at a time. It also checks the choice among twins
 * that differ only in case, the rereading of folders that change after they were listed, and
 * ResolvePathForWrite. Each test compares against root plus the real relative spelling, so root
 * ends with a separator.
 */
#include "data/files/path_resolver.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_folder.h"

namespace {

TEST(PathResolverTest, ResolvesEachComponentAgainstTheRealFolder) {
  TempFolder folder;
  folder.Write("DATA/BasicData/game.dat", std::string_view("x"));
  folder.Write("DATA/Picture/Face.png", std::string_view("x"));
  const std::string root = folder.Utf8();
  struct Case {
    const char* asked;
    const char* found;  // relative to the folder; null: not found
  };
  // Backslashes, doubled slashes and any case all resolve, and so does a folder. A wrong
  // extension, a misspelled folder or a component below a file gives no result.
  const Case cases[] = {
      {"Data/BasicData/Game.dat", "DATA/BasicData/game.dat"},
      {"data\\basicdata\\GAME.DAT", "DATA/BasicData/game.dat"},
      {"DATA//Picture/face.PNG", "DATA/Picture/Face.png"},
      {"Data/Picture", "DATA/Picture"},
      {"Data/Picture/Face.jpg", nullptr},
      {"Dat/Picture/Face.png", nullptr},
      {"Data/BasicData/game.dat/more", nullptr},
  };
  for (const Case& c : cases) {
    auto real = ResolveExistingPath(root + c.asked);
    if (c.found) {
      // ASSERT stops this case before an empty optional is dereferenced.
      ASSERT_TRUE(real.has_value()) << c.asked;
      EXPECT_EQ(*real, root + c.found) << c.asked;
    } else {
      EXPECT_FALSE(real.has_value()) << c.asked;
    }
  }
  // A relative path is taken in the base folder given.
  EXPECT_EQ(ResolveExistingPath("data\\picture\\FACE.png", root).value_or(""), root + "DATA/Picture/Face.png");
}

TEST(PathResolverTest, PrefersTheExactCaseAmongFoldedTwins) {
  TempFolder folder;
  folder.Write("save/a.sav", std::string_view("lower"));
  folder.Write("Save/a.sav", std::string_view("upper"));
  const std::string root = folder.Utf8();
  EXPECT_EQ(ResolveExistingPath(root + "Save/a.sav").value_or(""), root + "Save/a.sav");
  // The folder matches "save" exactly, and A.sav folds to its only file, a.sav.
  EXPECT_EQ(ResolveExistingPath(root + "save/A.sav").value_or(""), root + "save/a.sav");
  // No exact match: the first in name order ("Save" sorts before "save").
  EXPECT_EQ(ResolveExistingPath(root + "SAVE/A.SAV").value_or(""), root + "Save/a.sav");
}

TEST(PathResolverTest, SeesFilesWrittenAfterAFolderWasListed) {
  TempFolder folder;
  folder.Write("Save/one.sav", std::string_view("1"));
  const std::string root = folder.Utf8();
  // This lookup lists Save before two.sav exists.
  EXPECT_FALSE(ResolveExistingPath(root + "save/TWO.sav").has_value());
  std::ofstream(folder.path() / "Save" / "two.sav") << "2";
  // The folder to invalidate is given in a different case from its real spelling.
  InvalidateFolderListing(root + "SAVE");
  EXPECT_EQ(ResolveExistingPath(root + "save/TWO.sav").value_or(""), root + "Save/two.sav");
  // Even unannounced, a changed folder is read again.
  std::ofstream(folder.path() / "Save" / "three.sav") << "3";
  EXPECT_EQ(ResolveExistingPath(root + "save/THREE.sav").value_or(""), root + "Save/three.sav");
}

TEST(PathResolverTest, WritePathsKeepExistingFoldersAndTheRestAsWritten) {
  TempFolder folder;
  folder.Write("Save/old.sav", std::string_view("x"));
  const std::string root = folder.Utf8();
  // Save exists and keeps its real case; New and SaveData01.sav do not exist and stay as written,
  // with backslashes turned into slashes.
  EXPECT_EQ(ResolvePathForWrite("SAVE\\New\\SaveData01.sav", root), root + "Save/New/SaveData01.sav");
  EXPECT_EQ(ResolvePathForWrite(root + "save/OLD.sav"), root + "Save/old.sav");
  // Only ASCII letters are folded; bytes above 0x7F pass through unchanged.
  EXPECT_EQ(FoldAsciiCase("AbC\xC3\x89z"), "abc\xC3\x89z");
}

}  // namespace
