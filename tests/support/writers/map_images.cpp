/*
 * Draws test images whose pixel colours encode where they came from. Each Make function fills a
 * PixelStore by calling its matching colour function for every pixel, with the tile, half-cell
 * piece, sheet cell or position as input. A test that reads back one pixel can then tell which
 * source piece was drawn.
 */
#include "support/writers/map_images.h"

uint32_t TileColour(int32_t tile, int32_t quarter) {
  return PackPixel(static_cast<uint32_t>(tile & 0xFF), static_cast<uint32_t>(16 + (tile >> 8) * 16),
                   static_cast<uint32_t>(40 + quarter * 60), 255);
}

PixelStore MakeTileSetImage(int32_t tileSize, int32_t tiles) {
  // Tiles are laid out eight to a row, rounded up. For example, 10 tiles give 2 rows, and the loop
  // fills all 16 slots, so slots past `tiles` are drawn too.
  const int32_t rows = (tiles + 7) / 8;
  PixelStore image(8 * tileSize, rows * tileSize, true, 0);
  // A pixel at or past half in x or y falls in the right or bottom quarter: with tileSize 32,
  // pixel (20, 5) is quarter 1.
  const int32_t half = tileSize / 2;
  for (int32_t t = 0; t < rows * 8; ++t) {
    const int32_t x0 = (t % 8) * tileSize, y0 = (t / 8) * tileSize;
    for (int32_t y = 0; y < tileSize; ++y)
      for (int32_t x = 0; x < tileSize; ++x)
        image.Row(y0 + y)[x0 + x] = TileColour(t, (x >= half ? 1 : 0) + (y >= half ? 2 : 0));
  }
  return image;
}

uint32_t AutotilePieceColour(int32_t number, int32_t piece) {
  return PackPixel(250, static_cast<uint32_t>(piece & 0xFF), static_cast<uint32_t>(number * 8), 255);
}

PixelStore MakeAutotileImage(int32_t tileSize, int32_t number, int32_t frames) {
  const int32_t half = tileSize / 2;
  PixelStore image(frames * tileSize, 5 * tileSize, true, 0);
  // Each tileSize column holds two half cells. With 3 frames, half 16 and pixel (40, 20), the
  // piece is (20/16)*6 + 40/16 = 8.
  const int32_t perRow = 2 * frames;
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x)
      image.Row(y)[x] = AutotilePieceColour(number, (y / half) * perRow + x / half);
  return image;
}

uint32_t CharacterCellColour(int32_t cell) {
  return PackPixel(static_cast<uint32_t>(cell * 5), 200, static_cast<uint32_t>(255 - cell), 255);
}

PixelStore MakeCharacterSheet(int32_t cellWidth, int32_t cellHeight, int32_t columns, int32_t rows) {
  PixelStore image(cellWidth * columns, cellHeight * rows, true, 0);
  for (int32_t y = 0; y < image.height; ++y)
    for (int32_t x = 0; x < image.width; ++x) {
      // The first column of each cell is skipped, leaving the store's initial value there.
      if (x % cellWidth == 0) continue;  // transparent
      // The +1 makes cells 1-based: with 4 columns, the cell in row 1, column 2 is 7.
      image.Row(y)[x] = CharacterCellColour((y / cellHeight) * columns + x / cellWidth + 1);
    }
  return image;
}

PixelStore MakePanoramaImage(int32_t width, int32_t height) {
  PixelStore image(width, height, true, 0);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      image.Row(y)[x] = PackPixel(static_cast<uint32_t>(x & 0xFF), static_cast<uint32_t>(y & 0xFF),
                                  static_cast<uint32_t>(128 + (x >> 8) * 16 + (y >> 8)), 255);
  return image;
}

int32_t TileSizeOfSetting(int32_t setting) {
  // Any other setting, including 0, falls back to 32.
  return setting == 16 || setting == 32 || setting == 40 || setting == 48 ? setting : 32;
}
