// Saves go nowhere outside the game folder: neither through a folder of a
// named save nor through a "Save" folder that is a link leading outside,
// whether the whole game or a single variable is written; a link that stays
// inside still works. Writing replaces the file through a new temporary
// file, so nothing planted beside the save is followed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/files/event_paths.h"
#include "save_fixture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class SavePathsTest : public SaveFilesTest {
 protected:
  // The files in a folder, by name.
  static std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  TempFolder outside_;
};

TEST_F(SavePathsTest, ANamedSaveThroughALinkedFolderIsRefused) {
  fs::create_directory_symlink(outside_.path(), folder_.path() / "linkdir");
  SetVariable(2000001, 5);
  EXPECT_FALSE(SaveGame(0, "linkdir/save.sav"));
  EXPECT_FALSE(SaveGame(0, "LINKDIR\\deeper\\save.sav"));
  EXPECT_TRUE(Names(outside_.path()).empty());
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0][0], GetMessageText(kEventPathRefusedMessage));
  // A single variable written into such a save reaches nothing outside
  // either, neither at once nor when the pending saves are flushed.
  WriteSaveVariable(0, 2000001, 9, "linkdir/var.sav");
  FlushPendingSaves();
  EXPECT_TRUE(Names(outside_.path()).empty());
  EXPECT_EQ(TakeReports().size(), 1u);
  // The control: a named save in a real folder.
  EXPECT_TRUE(SaveGame(0, "Own/save.sav"));
  EXPECT_TRUE(folder_.Exists("Own/save.sav"));
}

TEST_F(SavePathsTest, SlotSavesDoNotFollowASaveFolderLinkedOutside) {
  // A save that lies outside, where the link leads.
  SetVariable(2000001, 5);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  fs::rename(folder_.path() / "Save/SaveData01.sav", outside_.path() / "SaveData01.sav");
  fs::remove(folder_.path() / "Save");
  fs::create_directory_symlink(outside_.path(), folder_.path() / "Save");
  ResetSaveCache();
  TakeReports();

  EXPECT_FALSE(LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData"));
  EXPECT_EQ(ReadSaveVariable(1, 2000001, "Save/SaveData"), 0);
  EXPECT_FALSE(SaveGame(2, "Save/SaveData"));
  WriteSaveVariable(3, 2000001, 9, "Save/SaveData");
  FlushPendingSaves();
  EXPECT_EQ(Names(outside_.path()), std::vector<std::string>{"SaveData01.sav"});

  // A Save folder linked to a folder inside the game works as before.
  fs::remove(folder_.path() / "Save");
  fs::create_directories(folder_.path() / "Saves/Real");
  fs::create_directory_symlink(folder_.path() / "Saves/Real", folder_.path() / "Save");
  EXPECT_TRUE(SaveGame(2, "Save/SaveData"));
  EXPECT_TRUE(folder_.Exists("Saves/Real/SaveData02.sav"));
  EXPECT_TRUE(LoadSaveFile(gSaveCache, 2, false, false, "Save/SaveData"));
}

}  // namespace
