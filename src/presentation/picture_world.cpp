/*
 * Keeps the installed map source in a file-local pointer and answers map views from it, or gives a
 * default view when none is installed. The command place is copied from the running event's
 * location.
 */
#include "presentation/picture_world.h"

#include <utility>

#include "data/error_report.h"

namespace {
PictureMapSource* gPictureMapSource = nullptr;
}  // namespace

PictureMapSource* InstallPictureMapSource(PictureMapSource* source) { return std::exchange(gPictureMapSource, source); }

PictureMapView CurrentPictureMapView() { return gPictureMapSource ? gPictureMapSource->MapView() : PictureMapView{}; }

PictureCommandPlace CurrentPictureCommandPlace() {
  const EventLocation place = GetEventLocation();
  return {place.mapEvent, place.commonEvent, place.line};
}
