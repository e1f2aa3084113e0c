/*
 * Gives the picture text block a measured size of 0 by 0.
 */
#include "presentation/picture_text.h"

void PictureTextBlock::Measure(int32_t* width, int32_t* height) const {
  *width = 0;
  *height = 0;
}
