#include "data/files/event_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "data/files/game_paths.h"
#include "state/run_state.h"
#include "support/temp_folder.h"

namespace {

class EventPathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = gGameFolder;
    SetGameFolder(game.Utf8());
    gGameRunState.mainState = 1;
    game.Write("Save/Slot.txt", "x");
    game.Write("Data/BasicData/Game.dat", "x");
  }
  void TearDown() override {
    gGameRunState.mainState = 0;
    SetGameFolder(savedFolder_);
  }
  std::string Log() const {
    if (!game.Exists("Game_ErrorLog.txt")) return "";
    auto bytes = game.Read("Game_ErrorLog.txt");
    return {bytes.begin(), bytes.end()};
  }
  TempFolder game;
  TempFolder outside;
  std::string savedFolder_;
};

TEST_F(EventPathsTest, ResolvesInsideTheGameFolderInAnyCaseAndSeparator) {
  struct Case {
    const char* path;
    const char* expected;  // relative to the game folder
  } cases[] = {
      {"save\\slot.txt", "Save/Slot.txt"},
      {"SAVE/SLOT.TXT", "Save/Slot.txt"},
      {"data\\basicdata\\Game.dat", "Data/BasicData/Game.dat"},
      {"save\\new\\deeper.txt", "Save/new/deeper.txt"},  // the rest kept as written
      {".\\save\\\\slot.txt", "Save/Slot.txt"},          // "." and doubled separators dropped
      {"save/", "Save"},
      {"a..b.txt", "a..b.txt"},  // ".." only refused as a component
      {"", ""},
  };
  for (const auto& c : cases) {
    auto result = ResolveEventPath(c.path);
    ASSERT_TRUE(result.has_value()) << c.path;
    EXPECT_EQ(*result, game.Utf8() + c.expected) << c.path;
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(EventPathsTest, RefusesPathsThatLeaveTheGameFolder) {
  const std::string absolute = outside.Utf8() + "x.txt";
  const char* cases[] = {"/etc/passwd", "\\Save\\Slot.txt", "C:\\x.txt",    "c:x.txt", "save\\..\\..\\x.txt", "..",
                         "../x",        "Save/..",          "save\\:stream"};
  for (const char* path : cases) {
    EXPECT_FALSE(ResolveEventPath(path).has_value()) << path;
  }
  EXPECT_FALSE(ResolveEventPath(absolute).has_value());
  EXPECT_FALSE(ResolveEventPath(std::string("Save/a\0b", 8)).has_value());
  // Each refusal is reported with the path message and the path.
  const std::string log = Log();
  EXPECT_NE(log.find("C:\\x.txt"), std::string::npos);
  EXPECT_NE(log.find("save\\..\\..\\x.txt"), std::string::npos);
  size_t reports = 0;
  for (size_t p = log.find("--------------------"); p != std::string::npos; p = log.find("--------------------", p + 1))
    ++reports;
  EXPECT_EQ(reports, std::size(cases) + 2);
}

TEST_F(EventPathsTest, RefusesLinksThatLeadOutside) {
  outside.Write("secret.txt", "s");
  std::filesystem::create_directory_symlink(outside.path(), game.path() / "Link");
  std::filesystem::create_symlink(outside.path() / "secret.txt", game.path() / "file.txt");
  std::filesystem::create_symlink(outside.path() / "missing.txt", game.path() / "dangling.txt");
  std::filesystem::create_directory_symlink(game.path() / "Save", game.path() / "Inner");
  EXPECT_FALSE(ResolveEventPath("link\\secret.txt").has_value());
  EXPECT_FALSE(ResolveEventPath("link\\new.txt").has_value());
  EXPECT_FALSE(ResolveEventPath("Link").has_value());
  EXPECT_FALSE(ResolveEventPath("file.txt").has_value());
  EXPECT_FALSE(ResolveEventPath("dangling.txt").has_value());
  // A link that stays inside is followed.
  auto inner = ResolveEventPath("inner\\slot.txt");
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(*inner, game.Utf8() + "Inner/Slot.txt");
}

TEST_F(EventPathsTest, SilentRefusalAndTheCurrentFolderUntouched) {
  char before[4096];
  ASSERT_NE(::getcwd(before, sizeof before), nullptr);
  EXPECT_FALSE(ResolveEventPath("../x", false).has_value());
  EXPECT_TRUE(ResolveEventPath("Save/Slot.txt", false).has_value());
  EXPECT_EQ(Log(), "");
  char after[4096];
  ASSERT_NE(::getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
}

}  // namespace

namespace {

// Names that the game's data gives relative to its data folder: ".." may
// climb to the game folder, never above it, and links are followed to where
// they lead.
TEST_F(EventPathsTest, DataFileNamesClimbNoHigherThanTheGameFolder) {
  game.Write("Top.png", "t");
  game.Write("Data/Picture/a.png", "a");
  outside.Write("pic.png", "p");
  const std::string outsideName = outside.path().filename().string();
  std::filesystem::create_symlink(outside.path() / "pic.png", game.path() / "Data/Picture/out.png");
  std::filesystem::create_directory_symlink(outside.path(), game.path() / "Data/OutFolder");
  std::filesystem::create_symlink(game.path() / "Top.png", game.path() / "Data/Picture/in.png");
  struct Case {
    std::string name;
    const char* expected;  // relative to the game folder; null: refused
  } cases[] = {
      {"picture\\A.PNG", "Data/Picture/a.png"},
      {"../Top.png", "Data/../Top.png"},  // up to the game folder itself
      {"Picture/../../Save/Slot.txt", "Data/Picture/../../Save/Slot.txt"},
      {"Picture/in.png", "Data/Picture/in.png"},    // a link that stays inside
      {"Picture/new.png", "Data/Picture/new.png"},  // missing: kept as written (archives)
      {"../../" + outsideName + "/pic.png", nullptr},
      {"../../../x.png", nullptr},
      {"Picture/out.png", nullptr},
      {"OutFolder/pic.png", nullptr},
      {"OutFolder/../x.png", nullptr},  // ".." taken after the link, as the system does
      {"C:/x.png", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = ResolveDataFilePath(c.name, false);
    if (c.expected == nullptr) {
      EXPECT_FALSE(result.has_value());
    } else {
      ASSERT_TRUE(result.has_value());
      EXPECT_EQ(*result, game.Utf8() + c.expected);
    }
  }
  EXPECT_EQ(Log(), "");
  // Reported with the path message and the name as the data gave it.
  EXPECT_FALSE(ResolveDataFilePath("Picture/out.png").has_value());
  EXPECT_NE(Log().find("Picture/out.png"), std::string::npos);
}

// The checks of the data-file layer: full paths as it opens them.
TEST_F(EventPathsTest, TheDataFileLayerChecksFullPaths) {
  outside.Write("pic.png", "p");
  std::filesystem::create_symlink(outside.path() / "pic.png", game.path() / "Data/out.png");
  const std::string root = game.Utf8();
  EXPECT_TRUE(LiesInsideGameFolder(root + "Save/Slot.txt"));
  EXPECT_TRUE(LiesInsideGameFolder(root + "Data/../Save/Slot.txt"));
  EXPECT_TRUE(LiesInsideGameFolder(root + "Save/missing/deeper.txt"));
  EXPECT_TRUE(LiesInsideGameFolder("Save/Slot.txt"));
  EXPECT_FALSE(LiesInsideGameFolder(root + "Data/out.png"));
  EXPECT_FALSE(LiesInsideGameFolder(root + "../x.png"));
  EXPECT_FALSE(LiesInsideGameFolder(outside.Utf8() + "pic.png"));
}

}  // namespace
