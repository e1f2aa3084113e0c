// Fast paths of the software renderer and what they share with text drawing.
// The fast paths give exactly the pixels of the general per-pixel path; the
// switch lets tests draw a scene both ways and compare.
#pragma once

#include <cstdint>

#include "platform/render/blend.h"
#include "platform/render/surface.h"

// On by default; off draws every pixel through the general BlendPixel path.
void SetRendererFastPaths(bool on);

// Coverage drawing with the target, mask and blend settings looked up once,
// for the many glyphs of one text. Valid while the renderer's settings and
// draw target stay as they were when it was made.
class CoverageDraw {
 public:
  CoverageDraw();
  // `coverage` is width x height bytes 0..255 that weigh the colour's alpha,
  // placed with its top left at (x, y).
  void Draw(uint32_t color, const uint8_t* coverage, int32_t width, int32_t height, int32_t x, int32_t y) const;

 private:
  SurfaceView view_;
  const uint8_t* mask_ = nullptr;
  int32_t maskWidth_ = 0, maskHeight_ = 0;
  BlendSetup setup_;
  bool fast_ = false;
  uint32_t fastParam_ = 0;
};
