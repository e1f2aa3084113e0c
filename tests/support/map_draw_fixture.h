// A current map drawn on a 640 x 480 headless screen with 32-pixel cells:
// images written in code into a temporary data folder and loaded through the
// graphic cache; the shown frame read back pixel by pixel.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/backends/backend.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "support/shell_values_guard.h"
#include "support/temp_folder.h"
#include "support/world_game.h"
#include "support/writers/image_files.h"
#include "support/writers/map_images.h"
#include "world/game_map.h"
#include "world/game_player.h"

class MapDrawFixture {
 public:
  static constexpr int32_t kTile = 32;

  MapDrawFixture() : savedGameFolder_(gGameFolder), savedFolder_(gDataFolder), savedSettings_(gGameBasicData.settings) {
    gTileSize = kTile;
    SetGameFolder(folder_.Utf8());
    gDataFolder = folder_.Utf8() + "Data/";
    gGameBasicData.settings[GameBasicData::kTileSize] = kTile;
    PlatformSetScreenMode(640, 480);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTargetAll();
    ReleaseGraphicCache();
    RebuildMap();
    RebuildGameSystem();
    ResetRunState();
    gMap.mapId = 1;
  }
  ~MapDrawFixture() {
    ReleaseGraphicCache();
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    gGameFolder = savedGameFolder_;
    gDataFolder = savedFolder_;
    gGameBasicData.settings = savedSettings_;
    ResetRunState();
    RebuildGameSystem();
    RebuildMap();
  }
  MapDrawFixture(const MapDrawFixture&) = delete;
  MapDrawFixture& operator=(const MapDrawFixture&) = delete;

  void WriteImage(const std::string& name, const PixelStore& image) const {
    folder_.Write("Data/" + name, WritePngFile(image, 6));
  }
  // A w x h map of empty cells with a base image of `tiles` tiles and the
  // chip tables sized for them.
  void MakeMap(int32_t w, int32_t h, int32_t tiles) const {
    gMap.mapData = MakeTestMap(w, h, {});
    gMap.baseTileImage = "MapChip/base.png";
    WriteImage(gMap.baseTileImage, MakeTileSetImage(kTile, tiles));
    gMap.SetChipFlags(std::vector<int32_t>(static_cast<size_t>(32 + tiles), 0));
  }
  static void SetCell(int32_t layer, int32_t x, int32_t y, int32_t value) {
    gMap.mapData.tileLayers[static_cast<size_t>(layer)].Set(static_cast<size_t>(x), static_cast<size_t>(y), value);
  }
  // Shows the back buffer and keeps the frame for Pixel.
  void Show() {
    PlatformFlipScreen();
    frame_ = PlatformHeadlessLastFrame();
  }
  uint32_t Pixel(int32_t x, int32_t y) const { return frame_.At(x, y); }

  TempFolder folder_;

 private:
  ShellValuesGuard shell_;
  std::string savedGameFolder_;
  std::string savedFolder_;
  std::deque<uint8_t> savedSettings_;
  PixelStore frame_;
};
