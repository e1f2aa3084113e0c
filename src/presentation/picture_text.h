// The text of a string picture: the part of a text block that a picture
// keeps, reveals and saves. Layout and drawing belong to the text block of
// the text subsystem; until that is in place the measured size is 0 x 0.
#pragma once

#include <cstdint>
#include <string>

struct PictureTextBlock {
  std::string workingText;
  std::string pendingText;   // the text the picture was shown with; saved
  std::string previousText;  // "" restarts the layout at the next draw
  float originX = 0.0f;
  float originY = 0.0f;
  double speed = 240.0;      // counted characters revealed per 30 frames
  double shownCount = 0.0;
  double previousShownCount = 0.0;
  uint8_t showAtOnce = 0;
  uint8_t waitingForKey = 0;
  int32_t waitFrames = 0;
  int32_t uncountedBytes = 0;
  int32_t nearestFilterOwner = 0;
  int32_t eventMapId = -1;
  int32_t eventCommonId = -1;
  int32_t eventLine = -1;

  // The laid-out size of the pending text in pixels.
  void Measure(int32_t* width, int32_t* height) const;
};
