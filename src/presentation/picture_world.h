// What the pictures read of the map and of the running event: the map's id,
// scroll, size and looping, and the place a command was given from.
#pragma once

#include <cstdint>

struct PictureMapView {
  int32_t mapId = -1;
  int32_t scrollX = 0;  // quarter pixels
  int32_t scrollY = 0;
  int32_t width = 0;  // cells
  int32_t height = 0;
  uint8_t loopsX = 0;
  uint8_t loopsY = 0;
};
// Where the pictures read the map's view: the live map, installed once at
// start-up (InstallShellServices, which the tests' and the benchmarks' mains
// call too). Without a source the view is that of no map (id -1, no
// scroll).
class PictureMapSource {
 public:
  virtual ~PictureMapSource() = default;
  virtual PictureMapView MapView() = 0;
};
// Installs the source (null: none) and returns the one it replaces.
PictureMapSource* InstallPictureMapSource(PictureMapSource* source);
PictureMapView CurrentPictureMapView();

// The running event: map event, common event and line (-1 each for none).
struct PictureCommandPlace {
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t line = -1;
};
PictureCommandPlace CurrentPictureCommandPlace();
