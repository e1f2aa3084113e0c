// Character movement at scale: a 500 x 500 map with random walkers and
// route events updated frame by frame, the passability test among many
// events, and the copy of a saved game state's map and player.
#include <benchmark/benchmark.h>

#include <random>

#include "data/game_data/game_basic_data.h"
#include "state/game_system.h"
#include "state/random_source.h"
#include "support/world_game.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// `walkers` random walkers and `routed` events walking a square route, on
// free cells of a 500 x 500 map.
void BuildMovingMap(int32_t walkers, int32_t routed) {
  RebuildMap();
  RebuildPlayer();
  if (gGameBasicData.settings.size() > 8) {
    gGameBasicData.settings[GameBasicData::kMovementDirections] = 8;
    gGameBasicData.settings[GameBasicData::kWholeCellMoves] = 0;
  }
  std::vector<MapEvent> events;
  std::mt19937 rng(1);
  for (int32_t id = 0; id < walkers + routed; ++id) {
    EventPage page = MakeTestPage(0);
    page.graphicName = "CharaChip/npc.png";
    if (id < walkers) {
      page.moveRoute.options[0] = 2;
    } else {
      page.moveRoute.options[0] = 1;
      page.moveRoute.options[5] = 1 | 2;  // repeat, skip
      for (uint8_t code : {2, 2, 0, 0, 1, 1, 3, 3}) page.moveRoute.steps.push_back(MoveRouteStep{code, {}, {}});
    }
    page.moveRoute.options[3] = 1;
    events.push_back(
        MakeTestEvent(id, "E", static_cast<int32_t>(rng() % 500), static_cast<int32_t>(rng() % 500), {page}));
  }
  gMap.mapData = MakeTestMap(500, 500, events);
  gMap.mapId = 1;
  gMap.SetChipFlags(std::vector<int32_t>(64, 0));
  gMap.chipTags.assign(64, 0);
  gMap.events.clear();
  gMap.events.reserve(events.size());
  for (const MapEvent& ev : gMap.mapData.events) gMap.events.emplace_back(1, ev);
  gGameSystem.mainInterpreter.commandList = nullptr;
  NextRandom(2, 77);
}

// One frame of every event's update (movement, routes, start checks) and
// the player's move step.
void BM_MovementFrame(benchmark::State& state) {
  const int32_t total = static_cast<int32_t>(state.range(0));
  BuildMovingMap(total * 7 / 10, total - total * 7 / 10);
  const auto frame = [] {
    for (Game_Event& e : gMap.events) e.Update();
    gPlayer.Update(0, 1);
  };
  // The first passability test builds the passage table and the occupancy
  // index: untimed, so that the figure does not depend on the iteration
  // count (no walker steps in the first frames, so a frame would not do).
  benchmark::DoNotOptimize(gPlayer.IsPassable(gPlayer.x, gPlayer.y, 2));
  for (auto _ : state) frame();
  state.SetItemsProcessed(state.iterations() * total);
  RebuildMap();
}
BENCHMARK(BM_MovementFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// IsPassable for a character among 10,000 events, sweeping the map column
// by column as the tile layers are stored (scattered positions cost a
// cache miss per tile read, whatever the events).
void BM_PassabilityAmongEvents(benchmark::State& state) {
  BuildMovingMap(10000, 0);
  Game_Character c;
  c.id = -100;
  c.moveUnit = 1;
  int32_t x = 0;
  int32_t y = 0;
  // The first test builds the passage table and the occupancy index, once
  // for the run: outside the timed loop, so that the figure is a test's.
  int64_t passable = c.IsPassable(x, y, 2) ? 1 : 0;
  for (auto _ : state) {
    passable += c.IsPassable(x, y, 2 + 2 * (y & 3)) ? 1 : 0;
    if (++y == 998) {
      y = 0;
      x = (x + 1) % 998;
    }
  }
  benchmark::DoNotOptimize(passable);
  state.SetItemsProcessed(state.iterations());
  RebuildMap();
}
BENCHMARK(BM_PassabilityAmongEvents);

// The first passability test after a chip flag change on the 500 x 500 map:
// the passage table is rebuilt whole (a tile rewrite costs the same).
void BM_PassageRebuildAfterChipFlagChange(benchmark::State& state) {
  BuildMovingMap(0, 0);
  int32_t flags = 0;
  for (auto _ : state) {
    gMap.SetChipFlag(40, flags ^= 1);
    benchmark::DoNotOptimize(gMap.CanPassTile(10, 10, 2, 0, 1, false));
  }
  RebuildMap();
}
BENCHMARK(BM_PassageRebuildAfterChipFlagChange)->Unit(benchmark::kMillisecond);

// The first passability test after a rewrite of a 2 x 2 block of tiles on
// the 500 x 500 map (what a game rewriting a few tiles a frame pays).
void BM_PassageAfterTileRewrite(benchmark::State& state) {
  BuildMovingMap(0, 0);
  TileLayer& layer = gMap.mapData.tileLayers[1];
  int32_t value = 0;
  const auto rewrite = [&] {
    value ^= 1;
    for (size_t x = 250; x < 252; ++x) {
      for (size_t y = 250; y < 252; ++y) layer.Set(x, y, value);
    }
    benchmark::DoNotOptimize(gMap.CanPassTile(10, 10, 2, 0, 1, false));
  };
  // The first test builds the passage table whole: untimed (see above).
  rewrite();
  for (auto _ : state) rewrite();
  RebuildMap();
}
BENCHMARK(BM_PassageAfterTileRewrite)->Unit(benchmark::kMicrosecond);

// The copy of the map and player that a saved game state snapshot takes.
void BM_SnapshotCopy(benchmark::State& state) {
  BuildMovingMap(700, 300);
  for (auto _ : state) {
    Game_Map map = gMap;
    Game_Player player = gPlayer;
    benchmark::DoNotOptimize(map.events.data());
    benchmark::DoNotOptimize(player.followers.data());
  }
  RebuildMap();
}
BENCHMARK(BM_SnapshotCopy)->Unit(benchmark::kMillisecond);

}  // namespace
