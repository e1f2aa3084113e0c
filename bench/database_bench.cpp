// Loading a large database and building its name indexes (both run at every
// reset and load): 10 types x 10,000 rows x 50 items (25 numbers, 25 texts).
#include <benchmark/benchmark.h>

#include <memory>

#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "support/temp_folder.h"
#include "support/writers/database_writer.h"

namespace {

const std::string kBase = "BasicData/DataBase";

// The game folder with the database files, written once.
const TempFolder& LargeDatabaseFolder() {
  static std::unique_ptr<TempFolder> folder = [] {
    auto made = std::make_unique<TempFolder>();
    std::vector<int32_t> kinds;
    for (int32_t i = 0; i < 25; ++i) {
      kinds.push_back(1000 + i);
      kinds.push_back(2000 + i);
    }
    std::vector<DbTestType> types;
    for (int32_t t = 0; t < 10; ++t) types.push_back(MakeDbTestType("Type" + std::to_string(t), kinds, 10000));
    WriteDatabaseFiles(*made, kBase, types);
    return made;
  }();
  return *folder;
}

void BM_DatabaseLoad(benchmark::State& state) {
  const TempFolder& folder = LargeDatabaseFolder();
  SetGameFolder(folder.Utf8());
  SetDataFolderName("Data/");
  for (auto _ : state) {
    Database db;
    db.kind = 0;
    benchmark::DoNotOptimize(db.Load(kBase));
  }
}
BENCHMARK(BM_DatabaseLoad)->Unit(benchmark::kMillisecond);

// The first load of a process, which is what a player waits for at start:
// the heap has not grown yet. Run it alone in a fresh process
// (--benchmark_filter=BM_DatabaseFirstLoad).
void BM_DatabaseFirstLoad(benchmark::State& state) {
  const TempFolder& folder = LargeDatabaseFolder();
  SetGameFolder(folder.Utf8());
  SetDataFolderName("Data/");
  Database db;  // released after the timing: a game keeps it
  db.kind = 0;
  for (auto _ : state) benchmark::DoNotOptimize(db.Load(kBase));
}
BENCHMARK(BM_DatabaseFirstLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BuildDatabaseNameIndexes(benchmark::State& state) {
  const TempFolder& folder = LargeDatabaseFolder();
  SetGameFolder(folder.Utf8());
  SetDataFolderName("Data/");
  gUserDatabase = Database();
  gUserDatabase.kind = 0;
  gUserDatabase.Load(kBase);
  for (auto _ : state) BuildDatabaseNameIndexes();
  gUserDatabase = Database();
}
BENCHMARK(BM_BuildDatabaseNameIndexes)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
void BM_DatabaseFileReadOnly(benchmark::State& state) {
  const TempFolder& folder = LargeDatabaseFolder();
  SetGameFolder(folder.Utf8());
  for (auto _ : state) {
    benchmark::DoNotOptimize(LoadReadBuffer("Data/" + kBase + ".dat"));
    ReleaseReadBuffer();
  }
}
BENCHMARK(BM_DatabaseFileReadOnly)->Unit(benchmark::kMillisecond);
}  // namespace
