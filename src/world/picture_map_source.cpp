/*
 * Gives the picture layer a live view of the current map. Each MapView call copies gMap's id,
 * scroll, size and looping into a fresh PictureMapView.
 */
#include "world/picture_map_source.h"

#include "presentation/picture_world.h"
#include "world/game_map.h"

namespace {

class MapPictureSource final : public PictureMapSource {
 public:
  PictureMapView MapView() override {
    return {gMap.mapId,    gMap.scrollX,        gMap.scrollY,     gMap.Width(),
            gMap.Height(), gMap.loopHorizontal, gMap.loopVertical};
  }
};

// The one instance has static storage, so the pointer handed to InstallPictureMapSource stays
// valid for the program's whole run.
MapPictureSource gMapPictureSource;

}  // namespace

void InstallMapAsPictureSource() { InstallPictureMapSource(&gMapPictureSource); }
