// Start-up's look at the game's files: the kinds of the archives in the
// data folder and the pre-loading of archives within the memory budget.
#include "app/startup_files.h"

#include <gtest/gtest.h>

#include "app/program_globals.h"
#include "data/archive/archive_file_access.h"
#include "data/archive/archive_probe.h"
#include "data/files/game_paths.h"
#include "support/temp_folder.h"
#include "support/writers/archive_writer.h"

namespace {

// Tests start-up's file handling inside a temporary game folder: each test writes archives made by
// ArchiveWriter, calls ProbeDataFolderArchives or PreloadArchives, and checks the returned probe
// or gPreloadedArchives. The fixture points the game folder at the temporary one and resets the
// archive layer, so no state carries in from other tests. Archive builds one archive of the given
// kind holding a single file of `payload` bytes.
std::vector<uint8_t> Archive(uint32_t kind, size_t payload = 16) {
  ArchiveWriterOptions options;
  options.kind = kind;
  ArchiveWriter writer(options);
  writer.AddFile("x.bin", std::string(payload, 'x'));
  return writer.Build();
}

class StartupFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    savedFolder_ = gGameFolder;
    SetGameFolder(folder_.Utf8());
    ResetArchiveLayer();
  }
  void TearDown() override {
    // Each preloaded path is released before the list is cleared, since the list is the only
    // record of what to release.
    for (const std::string& path : gPreloadedArchives) ReleaseArchive(path);
    gPreloadedArchives.clear();
    ResetArchiveLayer();
    SetGameFolder(savedFolder_);
  }
  TempFolder folder_;
  std::string savedFolder_;
};

TEST_F(StartupFilesTest, ArchiveKindsOfTheDataFolder) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    int32_t result;
    std::string firstName, secondName;
  } cases[] = {
      {"no archive: a plain data folder", {{"readme.txt", {'x'}}}, 0, "", ""},
      {"archives of one kind", {{"A.varn", Archive(300)}, {"b.VARN", Archive(300)}}, kProbeKind300, "Data/b.VARN", ""},
      {"a last file that is no archive keeps the kind",
       {{"A.varn", Archive(0)}, {"Z.varn", {'n', 'o'}}},
       kProbeKind0,
       "Data/A.varn",
       ""},
      {"only files that are no archive", {{"Z.varn", {'n', 'o'}}}, kProbeNotArchive, "", ""},
      {"two kinds", {{"A.varn", Archive(0)}, {"B.varn", Archive(314)}}, -100, "Data/A.varn", "Data/B.varn"},
      {"an unknown kind", {{"A.varn", Archive(0)}, {"B.varn", Archive(5)}}, kProbeOtherKind, "Data/B.varn", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The Data folder is wiped per case so files written by earlier cases do not change this
    // probe.
    std::filesystem::remove_all(folder_.path() / "Data");
    for (const auto& [name, bytes] : c.files) folder_.Write("Data/" + name, bytes);
    const DataFolderProbe probe = ProbeDataFolderArchives(".varn");
    EXPECT_EQ(probe.result, c.result);
    EXPECT_EQ(probe.firstName, c.firstName);
    EXPECT_EQ(probe.secondName, c.secondName);
  }
}

TEST_F(StartupFilesTest, TheSingleArchiveIsPreloadedWhenItFitsTheBudget) {
  folder_.Write("Data.varn", Archive(0, 1000));
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(folder_.path() / "Data.varn"));
  // The budget is strict: a file exactly as large as the budget is skipped, and one byte more lets
  // it in.
  PreloadArchives(size);  // the size must stay below the budget
  EXPECT_TRUE(gPreloadedArchives.empty());
  PreloadArchives(size + 1);
  ASSERT_EQ(gPreloadedArchives.size(), 1u);
  EXPECT_EQ(gPreloadedArchives[0], folder_.Utf8() + "Data.varn");
}

TEST_F(StartupFilesTest, ArchivesOfTheDataFolderShareTheBudgetInListingOrder) {
  folder_.Write("Data/A.varn", Archive(0, 4000));
  folder_.Write("Data/B.varn", Archive(0, 4000));
  folder_.Write("Data/C.varn", Archive(0, 10));
  folder_.Write("Data/empty.varn", std::vector<uint8_t>{});
  const auto sizeOf = [&](const char* name) {
    return static_cast<int64_t>(std::filesystem::file_size(folder_.path() / "Data" / name));
  };
  // Room for A and C, not for B once A has taken its share.
  PreloadArchives(sizeOf("A.varn") + sizeOf("C.varn") + 1);
  const std::string data = folder_.Utf8() + "Data/";
  // With budget a+c+1, A leaves c+1, too little for B, which is passed over rather than ending the
  // scan, so C (c < c+1) still fits; the empty file never appears in the list.
  EXPECT_EQ(gPreloadedArchives, (std::vector<std::string>{data + "A.varn", data + "C.varn"}));
}

}  // namespace
