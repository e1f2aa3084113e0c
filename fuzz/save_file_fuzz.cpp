// Fuzzes the save-file reader: the input is a whole save file, loaded into
// the save cache's snapshot and then read back through a single variable.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/writers/database_writer.h"
#include "world/save_cache.h"
#include "world/save_variables.h"
#include "world/saving.h"

namespace {

const std::filesystem::path& Folder() {
  // The lambda runs once per process. It makes the game and save folders, switches to the headless
  // backend and writes a database project of one type with two item kinds and two rows.
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("save_file_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "Data" / "BasicData");
    std::filesystem::create_directories(path / "Save");
    PlatformSelectBackend("headless");
    std::vector<uint8_t> project = BuildDatabaseProject({MakeDbTestType("A", {1000, 2000}, 2).definition});
    if (FILE* f = std::fopen((path / "Data/BasicData/CDataBase.project").c_str(), "wb")) {
      std::fwrite(project.data(), 1, project.size(), f);
      std::fclose(f);
    }
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& folder = Folder();
  SetGameFolder(folder.string());
  SetDataFolderName("Data/");
  if (gGameBasicData.strings.empty()) gGameBasicData.strings.resize(1);
  gGameBasicData.strings[GameBasicData::kTitle] = "Quest";
  // The save folder is emptied on each run, so no file written for an earlier input is seen by
  // this one.
  std::filesystem::remove_all(folder / "Save");
  std::filesystem::create_directories(folder / "Save");
  // The input becomes slot 1's file under the prefix that LoadSaveFile gets below; an empty input
  // leaves an empty file.
  if (FILE* f = std::fopen((folder / "Save/SaveData01.sav").c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // A ProgramEnd thrown by the loaders ends this input without failing it.
  try {
    // Clears the cached snapshot so a failed load cannot read one left from the previous input.
    ResetSaveCache();
    if (LoadSaveFile(gSaveCache, 1, false, false, "Save/SaveData")) {
      // One number and one string variable are read back from slot 1 through the file, and only
      // after the cache load has succeeded.
      ReadSaveVariable(1, 2000000, "Save/SaveData");
      ReadSaveStringVariable(1, 3000000, "Save/SaveData");
      // What was read must write out again.
      WriteSaveFile(gSaveCache, false, SaveFilePath(2, "Save/SaveData"));
    }
  } catch (const ProgramEnd&) {
  }
  return 0;
}
