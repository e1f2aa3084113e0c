// Variable access by ID class, and the resolved-pointer path of the
// common-event speed-up pass.
#include <benchmark/benchmark.h>

#include "data/database/database.h"
#include "data/game_data/common_event.h"
#include "state/game_variables.h"
#include "support/writers/database_writer.h"

namespace {

// A game with 1000 normal variables, 8 common events and a user Database
// type of 10 number items and 100 rows.
void SetUpGame() {
  // The flag limits setup to the first benchmark that runs. Every later benchmark reuses the same
  // global game, so values written by the set benchmarks carry into the ones after.
  static bool done = false;
  if (done) return;
  done = true;
  ResizeCommonEvents(8);
  // Both system tables get 24 entries, so index 14, which is given 1000 rows below, is in range.
  gSystemDatabase.typeData.assign(24, DbTypeData());
  gSystemDatabase.types.assign(24, DbType());
  gSystemDatabase.typeData[14].itemKinds = {1000};
  gSystemDatabase.typeData[14].AssignRows(1000, 1, 0);
  PutDbTestType(gUserDatabase, 0, {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}, 100);
  gUserDatabase.kind = 0;
  RebuildGameVariables();
}

void BM_GetNormalVariable(benchmark::State& state) {
  SetUpGame();
  int32_t id = 2000000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetVariable(id));
    // Steps through 2000000..2000999 and wraps, 1000 ids in all, so the benchmark does not repeat
    // one id.
    id = id == 2000999 ? 2000000 : id + 1;
  }
}
BENCHMARK(BM_GetNormalVariable);

void BM_SetNormalVariable(benchmark::State& state) {
  SetUpGame();
  int32_t id = 2000000;
  for (auto _ : state) {
    SetVariable(id, id);
    id = id == 2000999 ? 2000000 : id + 1;
  }
}
BENCHMARK(BM_SetNormalVariable);

void BM_GetLiteral(benchmark::State& state) {
  SetUpGame();
  int32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetVariable(id));
    // The mask keeps the id in 0..65535: 65535 + 1 gives 65536, which masks to 0.
    id = (id + 1) & 0xFFFF;
  }
}
BENCHMARK(BM_GetLiteral);

void BM_GetCommonSelfVariable(benchmark::State& state) {
  SetUpGame();
  int32_t id = 15000310;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetVariable(id));
    id = id == 15000399 ? 15000310 : id + 1;
  }
}
BENCHMARK(BM_GetCommonSelfVariable);

void BM_SetMapSelfVariable(benchmark::State& state) {
  SetUpGame();
  int32_t id = 1000000;
  for (auto _ : state) {
    // Set again before each call, so every SetVariable sees the same override whatever the
    // previous call changed.
    gGameVariables.mapOverride = 1;
    SetVariable(id, 3);
    id = id == 1000999 ? 1000000 : id + 1;
  }
}
BENCHMARK(BM_SetMapSelfVariable);

void BM_GetSystemVariable(benchmark::State& state) {
  SetUpGame();
  for (auto _ : state) benchmark::DoNotOptimize(GetVariable(9000009));
}
BENCHMARK(BM_GetSystemVariable);

void BM_GetDatabaseCell(benchmark::State& state) {
  SetUpGame();
  int32_t data = 0;
  for (auto _ : state) {
    // The middle term steps by 100 with the last digit fixed at 3; data 5 gives 1000000503.
    benchmark::DoNotOptimize(GetVariable(1000000000 + data * 100 + 3));
    data = (data + 1) % 100;
  }
}
BENCHMARK(BM_GetDatabaseCell);

void BM_SetDatabaseCell(benchmark::State& state) {
  SetUpGame();
  int32_t data = 0;
  for (auto _ : state) {
    SetVariable(1000000000 + data * 100 + 3, data);
    data = (data + 1) % 100;
  }
}
BENCHMARK(BM_SetDatabaseCell);

// The speed-up pass's form: a resolved cell, checked for staleness on every
// use, then read and written.
void BM_ResolvedCellReadWrite(benchmark::State& state) {
  SetUpGame();
  // Resolved once, outside the timed loop, so only the staleness check and the access are
  // measured.
  ResolvedVariableCell cell = gGameVariables.ResolveVariableCell(2000005, 0);
  for (auto _ : state) {
    // When the cell is stale the loop falls back to the by-id get and set, so the value still
    // advances.
    if (cell.IsCurrent()) {
      *cell.cell += 1;
    } else {
      SetVariable(2000005, GetVariable(2000005) + 1);
    }
    // Keeps the pointer observable so the increment through it is not dropped.
    benchmark::DoNotOptimize(cell.cell);
  }
}
BENCHMARK(BM_ResolvedCellReadWrite);

}  // namespace
