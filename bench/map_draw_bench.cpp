// Drawing the map: a full redraw of a large three-layer map at two screen
// and cell sizes, many walking characters, and loading a large map with its
// images.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "support/temp_folder.h"
#include "support/world_game.h"
#include "support/writers/image_files.h"
#include "support/writers/map_images.h"
#include "world/character_sprite.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/map_renderer.h"

namespace {

constexpr int32_t kMapSide = 500;

// A game folder with a 500 x 500 map of three layers (base tiles, autotiles
// with their four digits, base tiles again on every third cell), its tileset
// image and eight animated autotile images.
struct BigMap {
  TempFolder folder;
  std::string savedGameFolder = gGameFolder;
  std::string savedFolder = gDataFolder;

  explicit BigMap(int32_t tile) {
    gTileSize = tile;
    gGameBasicData.settings[GameBasicData::kTileSize] = static_cast<uint8_t>(tile);
    SetGameFolder(folder.Utf8());
    folder.Write("Data/MapChip/base.png", WritePngFile(MakeTileSetImage(tile, 64), 6));
    for (int32_t n = 1; n <= 8; ++n)
      folder.Write("Data/MapChip/auto" + std::to_string(n) + ".png", WritePngFile(MakeAutotileImage(tile, n, 3), 6));
    MapData map = MakeTestMap(kMapSide, kMapSide, {});
    for (int32_t x = 0; x < kMapSide; ++x)
      for (int32_t y = 0; y < kMapSide; ++y) {
        map.tileLayers[0].Set(static_cast<size_t>(x), static_cast<size_t>(y), (x * 7 + y) % 64);
        map.tileLayers[1].Set(static_cast<size_t>(x), static_cast<size_t>(y),
                              (2 + (x + y) % 8) * 100000 + ((x + y) % 5) * 1111);
        if ((x + y) % 3 == 0) map.tileLayers[2].Set(static_cast<size_t>(x), static_cast<size_t>(y), (x + 3 * y) % 64);
      }
    WriteTestMap(folder, "MapData/Big.mps", map);
    MapSettingsRow row;
    row.file = "MapData/Big.mps";
    InstallMapSettings({row});
    TileSet set = MakeTestTileSet(32 + 64);
    for (size_t i = 9; i < set.imageNames.size(); ++i) set.imageNames[i].clear();
    RebuildMap();
    gMap.tileSets = {set};
  }
  ~BigMap() {
    ReleaseGraphicCache();
    gGameFolder = savedGameFolder;
    gDataFolder = savedFolder;
    RebuildMap();
  }
};

void SetScreen(int32_t w, int32_t h) {
  gScreenWidth = w;
  gScreenHeight = h;
  gPixelScale = 1;
  PlatformSetScreenMode(w, h);
  PlatformSetDrawTarget(kPlatformBackBuffer);
}

// Passes 0, 1 (every visible row) and 2 of one frame, scrolling a little
// each frame.
void BM_MapFullRedraw(benchmark::State& state) {
  const int32_t tile = static_cast<int32_t>(state.range(0));
  SetScreen(static_cast<int32_t>(state.range(1)), static_cast<int32_t>(state.range(2)));
  BigMap big(tile);
  gMap.LoadMap(0);
  auto renderer = std::make_unique<MapRenderer>();
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    gMap.frameCounter = frame;
    renderer->originX = 1000 + frame % 97;
    renderer->originY = 2000 + frame % 89;
    gGameRunState.tileDrawCursor[0] = -99999;
    renderer->DrawTiles(0, -1);
    const int32_t rows = gScreenHeight / tile + 1;
    for (int32_t r = 0; r <= rows; ++r) renderer->DrawTiles(1, renderer->originY / tile + r);
    renderer->DrawTiles(2, -1);
  }
}
BENCHMARK(BM_MapFullRedraw)->Args({32, 640, 480})->Args({16, 1280, 720})->Unit(benchmark::kMillisecond);

// 1,000 walking characters with four-direction sheets spread over the screen.
void BM_WalkingCharacters(benchmark::State& state) {
  SetScreen(640, 480);
  BigMap big(32);
  gMap.LoadMap(0);
  gGameBasicData.settings[GameBasicData::kPatternCount] = 3;
  big.folder.Write("Data/CharaChip/walker.png", WritePngFile(MakeCharacterSheet(32, 32, 3, 4), 6));
  const int32_t count = static_cast<int32_t>(state.range(0));
  std::vector<Game_Character> characters(static_cast<size_t>(count));
  std::vector<std::unique_ptr<CharacterSprite>> sprites;
  for (int32_t i = 0; i < count; ++i) {
    Game_Character& c = characters[static_cast<size_t>(i)];
    c.eightDirectionChips = 0;
    c.SetGraphic("CharaChip/walker.png");
    c.SetPosition((i * 7) % 38, (i * 13) % 28, 1);
    c.direction = static_cast<int16_t>(2 + 2 * (i % 4));
    c.alwaysAnimate = 1;
    sprites.push_back(std::make_unique<CharacterSprite>(&c));
  }
  int32_t frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int32_t i = 0; i < count; ++i) {
      characters[static_cast<size_t>(i)].pattern = static_cast<int16_t>((frame + i) % 3);
      sprites[static_cast<size_t>(i)]->Draw();
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_WalkingCharacters)->Arg(1000)->Unit(benchmark::kMillisecond);

// Loading the 500 x 500 map file, then its tileset and autotile images.
void BM_LoadBigMap(benchmark::State& state) {
  SetScreen(640, 480);
  BigMap big(32);
  for (auto _ : state) {
    ReleaseGraphicCache();
    gMap.LoadMap(0);
    MapRenderer renderer;
    benchmark::DoNotOptimize(renderer.baseImageIndex);
  }
}
BENCHMARK(BM_LoadBigMap)->Unit(benchmark::kMillisecond);

}  // namespace
