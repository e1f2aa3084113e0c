// What the early cull found for a picture standing still, kept in its
// record with the inputs it was found from, so that the next frame's cull of
// an unchanged picture only compares them (picture_cull.cpp says which).
// Copying a record copies this with it: the comparison is of values, so a
// copy's memo answers for the copy just as well.
#pragma once

#include <cstdint>

struct PictureCullMemo {
  enum State : uint8_t { kNone = 0, kCulled = 1, kDrawn = 2 };

  // A copy of the record's block of cull inputs.
  alignas(16) uint8_t fields[192] = {};
  // The game settings' stamp (picture_cull.cpp) when the cull ran.
  uint64_t settings = 0;
  State state = kNone;
  // The turned test ran: it read these too.
  uint8_t turnedTest = 0;
  // What the cull left: the picture's draw box, and, when it left the
  // picture undrawn through the platform, the opacity it set.
  uint8_t leftUndrawn = 0;
  int32_t drawnOpacity = 0;
  uint64_t cellCount = 0;
  uint64_t imageChanges = 0;
  int32_t cellIndex = 0, cellImage = 0;
  int32_t targetWidth = 0, targetHeight = 0;
  double box[4] = {};
};
