// Writers of image files for the platform tests and the decoder fuzz seeds:
// PNG in every colour type, JPEG, BMP and TIFF, made from an RGBA store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/surface.h"

// A small picture with distinct colours and alpha levels to round-trip.
PixelStore MakeTestPicture(int32_t width, int32_t height, bool withAlpha);

// PNG colour types: 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA; bit
// depth 1, 2, 4, 8 or 16 as the type allows. Grey types take the red channel;
// the palette type holds at most 256 colours (with a tRNS chunk for alpha).
std::vector<uint8_t> WritePngFile(const PixelStore& picture, int colorType, int bitDepth = 8, bool interlaced = false);
std::vector<uint8_t> WriteJpegFile(const PixelStore& picture, int quality, bool grey = false);
// 8 (palette), 24 and 32 bits (with `bottomUp` false: a top-down file).
std::vector<uint8_t> WriteBmpFile(const PixelStore& picture, int bits, bool bottomUp = true);
std::vector<uint8_t> WriteTiffFile(const PixelStore& picture, bool withAlpha);
