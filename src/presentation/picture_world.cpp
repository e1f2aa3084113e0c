#include "presentation/picture_world.h"

#include "data/error_report.h"

namespace {
PictureMapSource* gPictureMapSource = nullptr;
}  // namespace

void InstallPictureMapSource(PictureMapSource* source) { gPictureMapSource = source; }

PictureMapView CurrentPictureMapView() { return gPictureMapSource ? gPictureMapSource->MapView() : PictureMapView{}; }

PictureCommandPlace CurrentPictureCommandPlace() {
  const EventLocation place = GetEventLocation();
  return {place.mapEvent, place.commonEvent, place.line};
}
