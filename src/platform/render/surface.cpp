/*
 * Builds filled pixel stores, clips a view's rectangle to its store, and checks image sizes
 * against the layer's limits.
 */
#include "platform/render/surface.h"

#include <algorithm>

PixelStore::PixelStore(int32_t w, int32_t h, bool alpha, uint32_t fill)
    : width(w), height(h), hasAlpha(alpha), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), fill) {}

SurfaceView SurfaceView::Clipped() const {
  SurfaceView v = *this;
  if (!store) return v;
  int32_t x1 = std::max(0, x), y1 = std::max(0, y);
  int32_t x2 = std::min(store->width, x + width), y2 = std::min(store->height, y + height);
  v.x = x1;
  v.y = y1;
  // A view at x = -2 with width 5 on a store 10 wide becomes x 0, width 3; a view wholly outside
  // gets width 0.
  v.width = std::max(0, x2 - x1);
  v.height = std::max(0, y2 - y1);
  return v;
}

bool PlatformImageSizeAllowed(int64_t width, int64_t height) {
  // The side checks come first, so the 64-bit product is only reached with sides of at most
  // kPlatformMaxImageSide.
  return width > 0 && height > 0 && width <= kPlatformMaxImageSide && height <= kPlatformMaxImageSide &&
         width * height <= kPlatformMaxImagePixels;
}
