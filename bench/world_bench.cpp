// The map's per-frame update with many map events standing still, and the
// tile passability queries that movement asks for every step.
#include <benchmark/benchmark.h>

#include "state/game_system.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// A 200 x 200 map with `count` standing events, one per cell, each with an
// action-key page and a graphic.
void BuildCrowdedMap(int32_t count) {
  RebuildMap();
  RebuildPlayer();
  std::vector<MapEvent> events;
  events.reserve(static_cast<size_t>(count));
  for (int32_t id = 0; id < count; ++id) {
    EventPage page = MakeTestPage(0);
    page.graphicName = "CharaChip/npc.png";
    events.push_back(MakeTestEvent(id, "Npc" + std::to_string(id), id % 200, id / 200, {page}));
  }
  gMap.mapData = MakeTestMap(200, 200, events);
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(64, 0));
  gMap.chipTags.assign(64, 0);
  gMap.events.clear();
  gMap.events.reserve(events.size());
  for (const MapEvent& ev : gMap.mapData.events) gMap.events.emplace_back(1, ev);
  gGameSystem.mainInterpreter.commandList = nullptr;
}

void BM_MapUpdateStandingEvents(benchmark::State& state) {
  BuildCrowdedMap(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    gMap.Update();
    benchmark::DoNotOptimize(gMap.frameCounter);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  RebuildMap();
}
BENCHMARK(BM_MapUpdateStandingEvents)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Every precise position of a 100 x 100 map with three layers of mixed
// chips: one CanPassTile per direction and one IsCellPassable.
void BM_CellTests(benchmark::State& state) {
  RebuildMap();
  gMap.mapData = MakeTestMap(100, 100, {});
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(32 + 64, 0));
  gMap.chipTags.assign(32 + 64, 0);
  for (int32_t f = 0; f < 64; ++f) gMap.SetChipFlag(static_cast<size_t>(32 + f), (f & 0x3F) | ((f & 1) ? 0x200 : 0));
  for (int32_t layer = 0; layer < 3; ++layer) {
    for (int32_t x = 0; x < 100; ++x) {
      for (int32_t y = 0; y < 100; ++y) {
        const int32_t v = (x * 7 + y * 13 + layer * 5) % 80;
        gMap.mapData.tileLayers[static_cast<size_t>(layer)].Set(static_cast<size_t>(x), static_cast<size_t>(y),
                                                                v < 64 ? v : kEmptyTileValue);
      }
    }
  }
  int64_t passable = 0;
  for (auto _ : state) {
    for (int32_t x = 0; x < 199; ++x) {
      for (int32_t y = 0; y < 199; ++y) {
        for (int32_t d : {2, 4, 6, 8}) passable += gMap.CanPassTile(x, y, d, 0, 1, false) ? 1 : 0;
        passable += gMap.IsCellPassable(x, y) ? 1 : 0;
      }
    }
  }
  benchmark::DoNotOptimize(passable);
  state.SetItemsProcessed(state.iterations() * 199 * 199 * 5);
  RebuildMap();
}
BENCHMARK(BM_CellTests)->Unit(benchmark::kMicrosecond);

}  // namespace
