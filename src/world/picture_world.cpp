/*
 * Answers the picture layer's queries from live world state. One gives the current map's id,
 * scroll, size and looping. The other gives the running event's place: map event, common event and
 * line.
 */
#include "presentation/picture_world.h"

#include "world/game_map.h"
#include "world/world_seams.h"

PictureMapView CurrentPictureMapView() {
  return {gMap.mapId, gMap.scrollX, gMap.scrollY, gMap.Width(), gMap.Height(), gMap.loopHorizontal,
          gMap.loopVertical};
}

PictureCommandPlace CurrentPictureCommandPlace() {
  EventLocation place = GetEventLocation();
  return {place.mapEvent, place.commonEvent, place.line};
}
