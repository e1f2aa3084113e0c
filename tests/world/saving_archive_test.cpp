// Saves are read through the data-file layer, so a save packed into a
// ".varn" archive that stands for its folder is found like a real file.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/archive/archive_file_access.h"
#include "data/files/stream_functions.h"
#include "save_fixture.h"
#include "support/writers/archive_writer.h"

namespace {

// Fixture whose teardown undoes the archive setup each test makes, so the tests that follow read
// plain files again.
class SavingArchiveTest : public SaveFilesTest {
 protected:
  void TearDown() override {
    // The archive layer is reset before the plain stream functions go back in, then the base
    // fixture tears down.
    ResetArchiveLayer();
    InstallPlainStreamFunctions();
    SaveFilesTest::TearDown();
  }
};

TEST_F(SavingArchiveTest, ASaveInsideAnArchiveIsReadAndDamageStillFails) {
  SetVariable(2000005, 31);
  ASSERT_TRUE(SaveGame(1, "Save/SaveData"));
  std::vector<uint8_t> save = Bytes("Save/SaveData01.sav");
  std::filesystem::remove_all(folder_.path() / "Save");

  ArchiveWriter writer;
  // Stored in upper case and packed; the read at 214 asks for "Save/SaveData01.sav", so a match
  // shows the archive lookup ignores letter case and unpacks Lz entries.
  writer.AddFile("SAVEDATA01.SAV", save, ArchiveStorage::Lz);
  std::vector<uint8_t> damaged = save;
  // Half a save: slot 2 exists but must fail to read.
  damaged.resize(damaged.size() / 2);
  writer.AddFile("SaveData02.sav", damaged);
  folder_.Write("Save.varn", writer.Build());
  ResetArchiveLayer();
  // With the "varn" extension, "Save.varn" stands for the folder "Save".
  SetArchiveExtension("varn");
  InstallStreamFunctions(ArchiveStreamFunctions());
  // Drops snapshots left from the real-file save at 199, so reads really go through the archive.
  ResetSaveCache();

  EXPECT_EQ(ReadSaveVariable(1, 2000005, "Save/SaveData"), 31);
  EXPECT_EQ(ReadSaveVariable(2, 2000005, "Save/SaveData"), 0);
  // Slot 3 is absent from the archive, and the next lines check that it is remembered as missing.
  EXPECT_EQ(ReadSaveVariable(3, 2000005, "Save/SaveData"), 0);
  const std::string missing = SaveCacheKey(SaveFilePath(3, "Save/SaveData"));
  EXPECT_TRUE(gSaveCache.knownMissing[missing]);
  EXPECT_FALSE(folder_.Exists("Save/SaveData02.sav.broken")) << "nothing to rename inside an archive";
}

}  // namespace
