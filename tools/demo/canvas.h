// A few drawing helpers over PixelStore for the demo's art: boxes, discs and
// ellipses painted over what is there (alpha blended), and a colour type.
#pragma once

#include <cstdint>

#include "platform/render/surface.h"

struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 255;

  uint32_t Packed() const { return PackPixel(r, g, b, a); }
  // The colour lighter (amount > 0) or darker (amount < 0), by 0 .. 255.
  Colour Shade(int32_t amount) const;
  Colour WithAlpha(uint8_t alpha) const { return Colour{r, g, b, alpha}; }
};

class Canvas {
 public:
  Canvas(int32_t width, int32_t height) : image_(width, height, true, 0) {}

  // Paints a pixel over what is there.
  void Plot(int32_t x, int32_t y, Colour c);
  void Box(int32_t x, int32_t y, int32_t w, int32_t h, Colour c);
  // A box with its corners cut by one pixel.
  void RoundBox(int32_t x, int32_t y, int32_t w, int32_t h, Colour c);
  // An ellipse centred on (cx, cy) with radii rx, ry (half pixels allowed).
  void Ellipse(double cx, double cy, double rx, double ry, Colour c);
  void Disc(double cx, double cy, double r, Colour c) { Ellipse(cx, cy, r, r, c); }
  // A one-pixel frame round the box.
  void Frame(int32_t x, int32_t y, int32_t w, int32_t h, Colour c);
  // A vertical gradient from `top` to `bottom` over the box.
  void Gradient(int32_t x, int32_t y, int32_t w, int32_t h, Colour top, Colour bottom);

  int32_t Width() const { return image_.width; }
  int32_t Height() const { return image_.height; }
  const PixelStore& Image() const { return image_; }

 private:
  PixelStore image_;
};

// A small deterministic noise source, so that textures look the same in
// every build.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed);
