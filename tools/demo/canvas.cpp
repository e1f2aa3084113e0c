/*
 * Every shape breaks down into Box or direct calls to Plot, so clipping to the canvas and alpha
 * blending happen in one place. Hash gives the art repeatable noise.
 */
#include "demo/canvas.h"

#include <algorithm>
#include <cmath>

Colour Colour::Shade(int32_t amount) const {
  auto channel = [amount](uint8_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v + amount, 0, 255)); };
  return Colour{channel(r), channel(g), channel(b), a};
}

// Pixels off the canvas or with alpha 0 are dropped. An opaque colour, or any colour over a fully
// transparent pixel, simply replaces the pixel.
void Canvas::Plot(int32_t x, int32_t y, Colour c) {
  if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || c.a == 0) return;
  uint32_t& p = image_.Row(y)[x];
  const uint32_t da = PixelA(p);
  if (c.a == 255 || da == 0) {
    p = c.Packed();
    return;
  }
  // Source over destination, straight alpha.
  const uint32_t sa = c.a;
  // Example: alpha 128 over an opaque pixel gives outA 128 + 127 = 255, and each channel becomes
  // (128 s + 127 d) / 255.
  const uint32_t outA = sa + da * (255 - sa) / 255;
  auto mix = [&](uint32_t s, uint32_t d) { return (s * sa + d * da * (255 - sa) / 255) / std::max<uint32_t>(outA, 1); };
  p = PackPixel(mix(c.r, PixelR(p)), mix(c.g, PixelG(p)), mix(c.b, PixelB(p)), outA);
}

void Canvas::Box(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) {
  for (int32_t j = y; j < y + h; ++j)
    for (int32_t i = x; i < x + w; ++i) Plot(i, j, c);
}

void Canvas::RoundBox(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) {
  Box(x + 1, y, w - 2, h, c);
  Box(x, y + 1, 1, h - 2, c);
  Box(x + w - 1, y + 1, 1, h - 2, c);
}

void Canvas::Ellipse(double cx, double cy, double rx, double ry, Colour c) {
  for (int32_t y = static_cast<int32_t>(std::floor(cy - ry)); y <= static_cast<int32_t>(std::ceil(cy + ry)); ++y) {
    for (int32_t x = static_cast<int32_t>(std::floor(cx - rx)); x <= static_cast<int32_t>(std::ceil(cx + rx)); ++x) {
      // Only pixels whose centres fall inside the ellipse are painted. A disc of radius 1 centred
      // on (4, 4) covers the 2 x 2 block x, y in 3..4.
      const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
      if (dx * dx + dy * dy <= 1.0) Plot(x, y, c);
    }
  }
}

void Canvas::Frame(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) {
  Box(x, y, w, 1, c);
  Box(x, y + h - 1, w, 1, c);
  // The sides skip the corner pixels, so a translucent colour is never blended twice there.
  Box(x, y + 1, 1, h - 2, c);
  Box(x + w - 1, y + 1, 1, h - 2, c);
}

void Canvas::Gradient(int32_t x, int32_t y, int32_t w, int32_t h, Colour top, Colour bottom) {
  for (int32_t j = 0; j < h; ++j) {
    // Dividing by h - 1 makes the last row exactly `bottom`: h = 3, red 0 to 100 gives rows 0, 50,
    // 100, while h = 1 paints only `top`.
    auto lerp = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a + (b - a) * j / std::max(h - 1, 1)); };
    Box(x, y + j, w, 1,
        Colour{lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), lerp(top.a, bottom.a)});
  }
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}
