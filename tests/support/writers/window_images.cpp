/*
 * Draws window test images pixel by pixel into RGBA PixelStores, and builds the System Database
 * types that name these images and set the text colours.
 */
#include "support/writers/window_images.h"

namespace {

constexpr int32_t kNumberItem = 1000;
constexpr int32_t kStringItem = 2000;

// Red goes in the low byte and alpha in the high byte.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

// Stops at the image's right and bottom edges, so a box running past them is cut off there.
void Fill(PixelStore& image, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t y = y0; y < y0 + h && y < image.height; ++y)
    for (int32_t x = x0; x < x0 + w && x < image.width; ++x) image.Row(y)[x] = colour;
}

constexpr int32_t kCell = 8;

}  // namespace

PixelStore MakeNextCursorImage(int32_t frames) {
  PixelStore image(16, 16 * frames, true);
  for (int32_t f = 0; f < frames; ++f) {
    // The shade falls by 40 each frame: 255, 215, 175 and so on.
    const uint32_t shade = static_cast<uint32_t>(255 - f * 40);
    // Row r is 16 - 2r pixels wide and starts at x = r, so the rows narrow from 16 pixels to 2
    // into a downward point. The arrow starts 4 pixels below the frame's top.
    for (int32_t row = 0; row < 8; ++row) Fill(image, row, f * 16 + 4 + row, 16 - 2 * row, 1, Rgba(shade, shade, 64));
  }
  return image;
}

PixelStore MakeWindowFrameImage() {
  PixelStore image(3 * kCell, 3 * kCell, true);
  for (int32_t cy = 0; cy < 3; ++cy) {
    for (int32_t cx = 0; cx < 3; ++cx) {
      // % binds tighter than +, so blue = 120 + (20 * index) % 120. Cells 0 to 5 get 120 to 220,
      // and cells 6 to 8 go back to 120, 140 and 160.
      const uint32_t blue = static_cast<uint32_t>(120 + 20 * (cy * 3 + cx) % 120);
      Fill(image, cx * kCell, cy * kCell, kCell, kCell, Rgba(20, 30, blue, 220));
    }
  }
  // The light border runs round the outside of the grid.
  Fill(image, 0, 0, 3 * kCell, 2, Rgba(230, 230, 240));
  Fill(image, 0, 3 * kCell - 2, 3 * kCell, 2, Rgba(230, 230, 240));
  Fill(image, 0, 0, 2, 3 * kCell, Rgba(230, 230, 240));
  Fill(image, 3 * kCell - 2, 0, 2, 3 * kCell, Rgba(230, 230, 240));
  return image;
}

PixelStore MakeChoiceCursorImage(int32_t frames) {
  PixelStore image(3 * kCell, 3 * kCell * frames, true);
  for (int32_t f = 0; f < frames; ++f) {
    // The grey is 160 + 30f, capped at 255: 160, 190, 220, 250, then 255.
    const uint32_t level = static_cast<uint32_t>(160 + f * 30 > 255 ? 255 : 160 + f * 30);
    const int32_t top = f * 3 * kCell;
    // A translucent body at alpha 96, with a 1-pixel yellow rim drawn over its edges.
    Fill(image, 0, top, 3 * kCell, 3 * kCell, Rgba(level, level, level, 96));
    Fill(image, 0, top, 3 * kCell, 1, Rgba(255, 230, 0));
    Fill(image, 0, top + 3 * kCell - 1, 3 * kCell, 1, Rgba(255, 230, 0));
    Fill(image, 0, top, 1, 3 * kCell, Rgba(255, 230, 0));
    Fill(image, 3 * kCell - 1, top, 1, 3 * kCell, Rgba(255, 230, 0));
  }
  return image;
}

DbTestType MakeWindowImageType(int32_t cursorFrames, int32_t choiceCursorFrames) {
  // Item 0 is the string and item 1 is the number. DbDataRow takes numbers first and texts second,
  // so each frame count fills the number item and each file name fills the string item.
  DbTestType type = MakeDbTestType("Window", {kStringItem, kNumberItem}, 3);
  const char* files[3] = {kNextCursorFile, kWindowFrameFile, kChoiceCursorFile};
  const int32_t frames[3] = {cursorFrames, 1, choiceCursorFrames};
  for (size_t d = 0; d < 3; ++d) {
    type.data.SetRow(d, DbDataRow{{frames[d]}, {files[d]}});
  }
  return type;
}

DbTestType MakeTextColourType(int32_t rows) {
  // Items 0 to 2 are red, green and blue. Every row starts at grey 160, and only rows 0 to 2 and
  // 10 to 12 are given other colours. With fewer than 13 rows, some of those cases never come up.
  DbTestType type = MakeDbTestType("Colours", {kNumberItem, kNumberItem + 1, kNumberItem + 2}, rows);
  for (int32_t d = 0; d < rows; ++d) {
    int32_t rgb[3] = {160, 160, 160};
    switch (d) {
      case 0: rgb[0] = rgb[1] = rgb[2] = 255; break;
      case 1:
        rgb[0] = 255;
        rgb[1] = rgb[2] = 0;
        break;
      case 2:
        rgb[0] = rgb[1] = 255;
        rgb[2] = 0;
        break;
      case 10: rgb[0] = rgb[1] = rgb[2] = 220; break;
      case 11:
        rgb[0] = 40;
        rgb[1] = 80;
        rgb[2] = 200;
        break;
      case 12:
        rgb[0] = rgb[1] = 255;
        rgb[2] = 60;
        break;
      default: break;
    }
    for (size_t k = 0; k < 3; ++k) type.data.Numbers(static_cast<size_t>(d))[k] = rgb[k];
  }
  return type;
}
