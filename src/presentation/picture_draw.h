// Drawing the live pictures, one number layer at a time: -2 the numbers
// -100,000 and below (behind the map's tiles), -1 the numbers -99,999 to
// -1 (behind the characters), 0 the numbers 0 to 99,999 (over the map), 1
// the numbers 100,000 and above (over the message windows).
#pragma once

#include <cstdint>

void DrawPictureLayer(int32_t layer);
