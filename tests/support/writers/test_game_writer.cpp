/*
 * Builds a whole test game in memory and turns it into the files of a data folder. MakeTestGame
 * fills a TestGame with defaults that callers may edit: a map settings type at index 0 and fifteen
 * System Database types after it, one user type, one variable type, one tileset, one 20 x 15 map
 * and one empty common event. BuildTestGameFiles then writes each part with the game's one
 * DataFileForm, and adds PNGs for tileset images that no file supplies. WriteGameFiles puts the
 * resulting path and byte pairs on disk.
 */
#include "support/writers/test_game_writer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "data/game_data/game_basic_data.h"
#include "support/world_game.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/image_files.h"
#include "support/writers/map_images.h"
#include "support/writers/map_writer.h"
#include "support/writers/tileset_writer.h"

namespace fs = std::filesystem;

namespace {

// Item kinds 1000 to 1999 are number items, and 2000 is a string item; the number column is the
// kind minus 1000.
constexpr int32_t kNumberItem = 1000;
constexpr int32_t kStringItem = 2000;
// System Database type numbers, which are also the loop counter below.
constexpr int32_t kShadowType = 9;
constexpr int32_t kFarViewType = 13;

// Each database becomes two files from the same types: the .dat holds the row data and the
// .project holds the type definitions. SplitDbTestTypes separates the two.
void AddDatabaseFiles(std::vector<GameFile>& files, const std::string& base, const std::vector<DbTestType>& types,
                      const DataFileForm& form) {
  std::vector<DbTypeData> data;
  std::vector<DbType> definitions;
  SplitDbTestTypes(types, data, definitions);
  DatabaseDatForm datForm;
  datForm.file = form;
  files.emplace_back(base + ".dat", BuildDatabaseDat(data, datForm));
  files.emplace_back(base + ".project", BuildDatabaseProject(definitions, true, form.utf8));
}

}  // namespace

// The item's kind picks the number column: with kinds {1000, 1001, 1002, 2000}, item 2 writes
// column 2. A string item throws, and so does an item index past itemKinds (at() throws). A cell
// that NumberCell returns as null also throws.
void SetDbTestNumber(DbTestType& type, int32_t row, int32_t item, int32_t value) {
  const int32_t kind = type.data.itemKinds.at(static_cast<size_t>(item));
  if (kind < 1000 || kind > 1999) throw std::invalid_argument("not a number item");
  int32_t* cell = type.data.NumberCell(row, kind - 1000);
  if (cell == nullptr) throw std::out_of_range("no such cell");
  *cell = value;
}

TestGame MakeTestGame(int32_t variables, int32_t startX, int32_t startY) {
  TestGame game;
  MapSettingsRow startMap;
  startMap.file = "MapData/Start.mps";
  game.systemTypes.push_back(MakeMapSettingsType({startMap}));
  // Index 0 is the map settings type, so type number n sits at index n. This lets
  // kStartPositionType index systemTypes directly.
  for (int32_t type = 1; type <= 15; ++type) {
    // Only the normal-variable-count type gets `variables` rows, because its row count is the
    // variable count.
    const int32_t rows = type == kNormalVariableCountType ? variables : 1;
    // Shadows (9) and far views (13) start with their file name, as in games.
    const bool fileFirst = type == kShadowType || type == kFarViewType;
    const std::vector<int32_t> kinds =
        fileFirst ? std::vector<int32_t>{kStringItem, kNumberItem, kNumberItem + 1, kNumberItem + 2}
                  : std::vector<int32_t>{kNumberItem, kNumberItem + 1, kNumberItem + 2, kStringItem};
    game.systemTypes.push_back(MakeDbTestType("Type" + std::to_string(type), kinds, rows));
    // In the file-first types, every text of every row is set empty, so these rows name no file.
    if (fileFirst) {
      DbTypeData& data = game.systemTypes.back().data;
      for (int32_t d = 0; d < data.RowCount(); ++d)
        for (int32_t k = 0; k < data.TextCount(); ++k) data.SetText(static_cast<size_t>(d), static_cast<size_t>(k), "");
    }
  }
  DbTestType& start = game.systemTypes[kStartPositionType];
  // Data 0 holds the map number, x and y in number columns 0 to 2. Map 0 is the Start.mps row of
  // the map settings type.
  SetDbTestNumber(start, 0, 0, 0);
  SetDbTestNumber(start, 0, 1, startX);
  SetDbTestNumber(start, 0, 2, startY);
  game.userTypes.push_back(MakeDbTestType("Items", {kNumberItem, kStringItem}, 3));
  game.variableTypes.push_back(MakeDbTestType("Party", {kNumberItem, kStringItem}, 3));
  game.commonEvents.resize(1);
  game.tileSets.push_back(MakeTestTileSet(32 + 8 * 8));
  // The map's path matches startMap.file, so the settings row and the map file name the same file.
  game.maps.emplace_back("MapData/Start.mps", MakeTestMap(20, 15, {}));
  return game;
}

std::vector<GameFile> BuildTestGameFiles(const TestGame& game) {
  std::vector<GameFile> files;
  files.emplace_back("BasicData/Game.dat", BuildGameDat(game.gameDat, game.form));
  AddDatabaseFiles(files, "BasicData/SysDataBase", game.systemTypes, game.form);
  AddDatabaseFiles(files, "BasicData/DataBase", game.userTypes, game.form);
  AddDatabaseFiles(files, "BasicData/CDataBase", game.variableTypes, game.form);
  files.emplace_back("BasicData/CommonEvent.dat", BuildCommonEventDat(game.commonEvents, game.form));
  files.emplace_back("BasicData/TileSetData.dat", BuildTileSetData(game.tileSets, game.form));
  for (const auto& [file, map] : game.maps) files.emplace_back(file, BuildMapFile(map, game.form));
  for (const GameFile& extra : game.extraFiles) files.push_back(extra);
  // Tileset images the game names but does not bring are drawn here, so that
  // every test game shows its map.
  const std::vector<uint8_t>& settings = game.gameDat.settings;
  // If settings are too short to hold the tile size entry, setting value 0 is used instead of
  // reading past the end.
  const int32_t tileSize =
      TileSizeOfSetting(settings.size() > GameBasicData::kTileSize ? settings[GameBasicData::kTileSize] : 0);
  std::set<std::string> present;
  for (const GameFile& file : files) present.insert(file.first);
  for (const TileSet& set : game.tileSets) {
    for (size_t i = 0; i < set.imageNames.size(); ++i) {
      const std::string& name = set.imageNames[i];
      if (name.empty() || !present.insert(name).second) continue;
      const int32_t chips = static_cast<int32_t>(set.chipFlags.size());
      // Image 0 is the base chip sheet, sized for max(8, chips - 32) chips: 96 flags give 64, and
      // 20 flags give 8. Images from slot 1 on are autotiles, numbered by their slot.
      files.emplace_back(name, WritePngFile(i == 0 ? MakeTileSetImage(tileSize, std::max(8, chips - 32))
                                                   : MakeAutotileImage(tileSize, static_cast<int32_t>(i), 1),
                                            6));
    }
  }
  return files;
}

// Paths are joined as plain strings, so `folder` and `dataFolder` carry their own trailing
// separators. Each file's folders are made first, and any existing file is replaced.
void WriteGameFiles(const std::string& folder, const std::vector<GameFile>& files, const std::string& dataFolder) {
  for (const auto& [relative, bytes] : files) {
    const fs::path path = fs::path(folder + dataFolder + relative);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream's state catches both a failed open and a failed write. Files written before the
    // failure stay on disk.
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
}
