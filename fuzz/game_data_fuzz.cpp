// Fuzzes the game-data loaders: the first byte chooses Game.dat, the common
// events, an export file, a map or the tilesets; the rest is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() / ("game_data_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(path / "BasicData");
    PlatformSelectBackend("headless");
    return path;
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::filesystem::path& folder = Folder();
  const std::string base = folder.string() + "/";
  gDataFolder = base;
  gDataFolderName = base;
  gGameFolder = base;
  // A fresh folder each run: failed byte sums leave renamed files behind.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  std::filesystem::create_directories(folder / "BasicData", ignored);
  InvalidateAllFolderListings();
  const uint8_t choice = data[0] % 5;
  static const char* const kNames[] = {"BasicData/Game.dat", "BasicData/CommonEvent.dat", "Import.common", "Map.mps",
                                       "BasicData/TileSetData.dat"};
  WriteFile(folder / kNames[choice], data + 1, size - 1);
  try {
    switch (choice) {
      case 0: gGameBasicData.Load(base + kNames[0], 1); break;
      case 1:
        gEditStamp = 0;
        LoadCommonEvents(kNames[1]);
        break;
      case 2: ImportCommonEvents(base + kNames[2], 3); break;
      case 3: {
        MapData map;
        LoadMapFile(map, kNames[3]);
        break;
      }
      default: {
        std::vector<TileSet> list = InitTileSetList();
        LoadTileSets(list);
        break;
      }
    }
  } catch (const ProgramEnd&) {
    // A failed byte sum ends the program: an orderly outcome.
  }
  PlatformHeadlessClearMessageBoxes();
  return 0;
}
