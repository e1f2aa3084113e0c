// Saving and loading a large game, and a single-variable read of a save that
// the cache already holds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "data/database/database.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"
#include "world/game_map.h"
#include "world/save_cache.h"
#include "world/save_variables.h"
#include "world/saving.h"

namespace {

constexpr int32_t kSlot = 1;
const std::string kName = "Save/SaveData";

// A large game: ten variable sets of 10,000 numbers, 5,000 strings, a
// 200 x 200 map with 500 events, and a variable Database of 20 types of 500
// rows with 16 number and 4 string items.
void SetUpLargeGame() {
  static std::unique_ptr<TempFolder> folder;
  if (folder) return;
  folder = std::make_unique<TempFolder>();
  SetGameFolder(folder->Utf8());
  if (gGameBasicData.strings.empty()) gGameBasicData.strings.resize(1);
  gGameBasicData.strings[GameBasicData::kTitle] = "Bench Quest";
  ResizeCommonEvents(200);

  gSystemDatabase.typeData.assign(24, DbTypeData());
  gSystemDatabase.types.assign(24, DbType());
  for (size_t k = 14; k < 24; ++k) {
    gSystemDatabase.typeData[k].itemKinds = {1000};
    gSystemDatabase.typeData[k].AssignRows(k == 15 ? 5000 : 10000, 1, 0);
  }
  gSystemDatabase.layoutGeneration.Bump();
  RebuildGameSystem();
  RebuildGameVariables();
  for (int32_t i = 0; i < 10000; ++i) SetVariable(2000000 + i, i * 7);
  for (int32_t i = 0; i < 5000; ++i) SetStringVariable(3000000 + i, nullptr, "string number " + std::to_string(i));

  std::vector<int32_t> kinds;
  for (int32_t k = 0; k < 16; ++k) kinds.push_back(1000 + k);
  for (int32_t k = 0; k < 4; ++k) kinds.push_back(2000 + k);
  gVariableDatabase = Database();
  gVariableDatabase.kind = 1;
  for (int32_t type = 0; type < 20; ++type) PutDbTestType(gVariableDatabase, type, kinds, 500);
  // A load brings the saved variable Database up to the game's layout.
  folder->Write("Data/BasicData/CDataBase.project", BuildDatabaseProject(gVariableDatabase.types));

  RebuildMap();
  gMap.mapData.header.width = 200;
  gMap.mapData.header.height = 200;
  gMap.mapData.tileLayers.assign(Game_Map::kLayerCount, TileLayer(200, 200, 1234));
  for (int32_t e = 0; e < 500; ++e) gMap.events.emplace_back(gMap.mapId, MapEvent{});
}

void BM_SaveGameLarge(benchmark::State& state) {
  SetUpLargeGame();
  for (auto _ : state) {
    if (!SaveGame(kSlot, kName)) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveGameLarge)->Unit(benchmark::kMillisecond);

void BM_LoadSaveFileLarge(benchmark::State& state) {
  SetUpLargeGame();
  if (!SaveGame(kSlot, kName)) state.SkipWithError("save failed");
  const std::string key = SaveCacheKey(SaveFilePath(kSlot, kName));
  for (auto _ : state) {
    gSaveCache.holdsFile[key] = false;  // read the file again, not the snapshot
    if (!LoadSaveFile(gSaveCache, kSlot, false, false, kName)) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_LoadSaveFileLarge)->Unit(benchmark::kMillisecond);

void BM_ReadSaveVariableCached(benchmark::State& state) {
  SetUpLargeGame();
  if (!SaveGame(kSlot, kName)) state.SkipWithError("save failed");
  int32_t id = 2000000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ReadSaveVariable(kSlot, id, kName));
    id = id == 2009999 ? 2000000 : id + 1;
  }
}
BENCHMARK(BM_ReadSaveVariableCached);

}  // namespace
