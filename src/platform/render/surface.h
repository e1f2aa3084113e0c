// The pixel store under every image, draw target, soft image and the back
// buffer, and the conventions the software renderer keeps everywhere:
//
// - A pixel is one uint32_t: red in bits 0..7, green 8..15, blue 16..23,
//   alpha 24..31 (so the bytes in memory read R, G, B, A on this machine;
//   files are still written byte by byte).
// - Alpha is straight (colour channels are not multiplied by alpha). Images
//   keep exactly the pixels their files hold; the blend step applies alpha.
// - Rectangles are (x1, y1)-(x2, y2) with the far edges exclusive: a box from
//   (0, 0) to (2, 2) covers four pixels. A pixel is covered by a shape or a
//   stretched image when its centre (x + 0.5, y + 0.5) lies inside.
// - A surface without an alpha channel (the back buffer, draw targets made
//   without one) keeps alpha 255 in every pixel.
//
// Derived images are views: they share the parent's PixelStore and name a
// rectangle of it, so reloading the parent in place renews what they show.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct PixelStore {
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = true;
  std::vector<uint32_t> pixels;  // width * height, row by row

  PixelStore() = default;
  PixelStore(int32_t w, int32_t h, bool alpha, uint32_t fill = 0);
  uint32_t* Row(int32_t y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  const uint32_t* Row(int32_t y) const { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// A rectangle of a PixelStore: the whole store for an ordinary image.
struct SurfaceView {
  std::shared_ptr<PixelStore> store;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  bool Valid() const { return store && width > 0 && height > 0; }
  // The part of the view that still lies inside its store (a parent reloaded
  // with a smaller picture can leave a view partly outside).
  SurfaceView Clipped() const;
  uint32_t At(int32_t px, int32_t py) const { return store->At(x + px, y + py); }
};

constexpr uint32_t PackPixel(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16) | ((a & 0xFF) << 24);
}
constexpr uint32_t PixelR(uint32_t p) { return p & 0xFF; }
constexpr uint32_t PixelG(uint32_t p) { return (p >> 8) & 0xFF; }
constexpr uint32_t PixelB(uint32_t p) { return (p >> 16) & 0xFF; }
constexpr uint32_t PixelA(uint32_t p) { return p >> 24; }

// The largest image the layer makes (each side); larger files are refused.
constexpr int32_t kPlatformMaxImageSide = 16384;
// The largest pixel count of one image (a 8192 x 8192 picture).
constexpr int64_t kPlatformMaxImagePixels = int64_t{8192} * 8192;

bool PlatformImageSizeAllowed(int64_t width, int64_t height);
