// String pictures: formatted text shown, moved and faded like a picture,
// drawn through the picture's text block instead of an image.
#include "presentation/game_picture.h"
#include "presentation/picture_detail.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_values.h"
#include "presentation/picture_world.h"
#include "state/game_variables.h"
#include "state/shell_values.h"
#include "state/system_variables.h"

using namespace picture_detail;

// Shows text as a picture. With a delay of 1 or more it only queues its arguments, with relative
// folded to 0 or 1, for RunQueue to replay at delay 0. Otherwise it clears the shape, capture and
// cut state, places the picture through the map scroll, and records the running event's place on
// the text block.
void Game_Picture::ShowString(int32_t x, int32_t y, int32_t pattern, int32_t opacity, int32_t flags, int32_t time,
                              int32_t zoomX, int32_t zoomY, int32_t angle, int32_t anchor, int32_t colour,
                              int32_t delay, uint8_t relative, std::string text) {
  if (delay >= 1) {
    QueueCommand(delay, kQueueShowString,
                 {x, y, pattern, opacity, flags, time, zoomX, zoomY, angle, anchor, colour, relative != 0 ? 1 : 0},
                 std::move(text), 0);
    return;
  }
  fadingOut = 0;
  erased = 0;
  notReady = 0;
  isStringPicture = 1;
  isShapePicture = 0;
  shapeKind = -1;
  shapeFilled = 1;
  ReleaseEffectScreen();
  captureKind = -1;
  cutEnabled = 0;
  nearestFilter = GetSystemVariable(gGameVariables, 123);
  int32_t px = x, py = y;
  PlaceWithScroll(*this, flags, relative, &px, &py);
  // The blend mode is the low four bits of flags; for example, flags 0x105 gives blend 5.
  int32_t blend = flags & 15;
  PictureCommandPlace place = CurrentPictureCommandPlace();
  textBlock.showAtOnce = 0;
  textBlock.pendingText = std::move(text);
  textBlock.previousText.clear();
  textBlock.nearestFilterOwner = nearestFilter;
  textBlock.eventMapId = place.mapEvent;
  textBlock.eventCommonId = place.commonEvent;
  textBlock.eventLine = place.line;
  // A string picture draws no image, so the name it held is marked released in the image cache,
  // and the file and both image handles are cleared.
  if (!registeredName.empty()) gPictureImageReleased[registeredName] = 1;
  registeredName.clear();
  fileName.clear();
  previousImage = image = 0;
  TakeStartValues(*this, false);
  // With relative set, the target is offset from the start just taken; for example, a start of 100
  // and an x of 20 give a target of 120.
  targetX = px + (relative != 0 ? startX : 0.0);
  targetY = py + (relative != 0 ? startY : 0.0);
  SetProperties(*this, pattern, opacity, zoomX, zoomY, angle, blend, colour, false);
  this->anchor = static_cast<int16_t>(anchor);
  // A string picture always starts at its target place and size and fades in.
  TakeFadeInStart(*this, colour);
  // Without relative, the start equals the target, so only the fade-in runs over `time` frames.
  startX = px;
  startY = py;
  moveFramesLeft = moveFrames = time;
  textBlock.originX = static_cast<float>(startX);
  textBlock.originY = static_cast<float>(startY);
  previousCellWidth = cellWidth;
  previousCellHeight = cellHeight;
  textBlock.speed = GetSystemVariable(gGameVariables, 11);
  int32_t w = 0, h = 0;
  // Both the current and the previous cell size take the measured text size, so no size change is
  // interpolated.
  textBlock.Measure(&w, &h);
  cellWidth = previousCellWidth = w;
  cellHeight = previousCellHeight = h;
  effectOffsetX = effectOffsetY = 0;
}
