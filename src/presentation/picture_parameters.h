// One parameter of a picture as it stands at this moment (kinds 0..22:
// x, y, width, height, pattern, opacity, angle, zoom, mouse over, shown,
// text fully revealed, x and y zoom, the free corners, movie position and
// length); -1 for any other kind. Only kind 8 works out the drawing state
// first (it writes the drawn box and corners).
#pragma once

#include <cstdint>

struct Game_Picture;

int32_t GetPictureParameter(Game_Picture& p, int32_t kind);
