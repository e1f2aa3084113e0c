// The renderer's settings: screen size and back buffer, draw target, blend
// mode, brightness, filter; clearing, capturing and showing the frame.
#include <algorithm>

#include "platform/backends/backend.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace {

// The size of the back buffer made on first use before any screen mode is set.
constexpr int32_t kDefaultScreenWidth = 640;
constexpr int32_t kDefaultScreenHeight = 480;

}  // namespace

// Made on first use, opaque black. The shared pointer keeps a caller's buffer alive even if
// PlatformSetScreenMode replaces it meanwhile.
std::shared_ptr<PixelStore> BackBuffer() {
  auto& r = Renderer();
  if (!r.backBuffer)
    r.backBuffer = std::make_shared<PixelStore>(kDefaultScreenWidth, kDefaultScreenHeight, false, 0xFF000000u);
  return r.backBuffer;
}

SurfaceView CurrentTargetView(bool* isBackBuffer) {
  auto& r = Renderer();
  if (r.target != kPlatformBackBuffer) {
    if (ImageRecord* image = FindImage(r.target)) {
      if (isBackBuffer) *isBackBuffer = false;
      return image->view;
    }
    r.target = kPlatformBackBuffer;  // the target image has gone
  }
  if (isBackBuffer) *isBackBuffer = true;
  auto bb = BackBuffer();
  return SurfaceView{bb, 0, 0, bb->width, bb->height};
}

// Unlike CurrentTargetView, this neither makes the back buffer nor resets a lost target; it
// answers false. The rotated-draw cull then draws as usual.
bool CurrentTargetSize(int32_t* width, int32_t* height) {
  const auto& r = Renderer();
  const SurfaceView* view = nullptr;
  if (r.target == kPlatformBackBuffer) {
    if (!r.backBuffer) return false;
    *width = r.backBuffer->width;
    *height = r.backBuffer->height;
    return true;
  }
  if (ImageRecord* image = FindImage(r.target)) view = &image->view;
  if (!view) return false;
  *width = view->width;
  *height = view->height;
  return true;
}

int32_t PlatformSetScreenMode(int32_t width, int32_t height, int32_t, int32_t) {
  // The colour depth and refresh rate are ignored. The new back buffer does not keep the old
  // pixels.
  if (!PlatformImageSizeAllowed(width, height)) return -1;
  auto& r = Renderer();
  r.backBuffer = std::make_shared<PixelStore>(width, height, false, 0xFF000000u);
  // An existing mask is resized and zeroed, which hides masked drawing until it is filled again.
  // Without a mask, none is made here.
  if (!r.mask.empty()) {
    r.mask.assign(static_cast<size_t>(width) * height, 0);
    r.maskWidth = width;
    r.maskHeight = height;
  }
  PlatformGetBackend().ScreenModeChanged(width, height);
  return 0;
}

void PlatformGetScreenSize(int32_t* width, int32_t* height) {
  auto bb = BackBuffer();
  if (width) *width = bb->width;
  if (height) *height = bb->height;
}

int32_t PlatformFlipScreen() {
  auto& r = Renderer();
  // The frame count moves before the frame is presented.
  ++r.frameCount;
  PlatformGetBackend().Present(*BackBuffer());
  return 0;
}

int32_t PlatformClearDrawTargetAll() {
  auto bb = BackBuffer();
  // Only the back buffer is cleared, whatever the current draw target is.
  std::fill(bb->pixels.begin(), bb->pixels.end(), 0xFF000000u);
  return 0;
}

int32_t PlatformSetDrawTarget(int32_t target) {
  auto& r = Renderer();
  // -1 is taken as the back buffer too. An unknown image returns -1 and leaves the target
  // unchanged.
  if (target == kPlatformBackBuffer || target == -1) {
    r.target = kPlatformBackBuffer;
    return 0;
  }
  if (!FindImage(target)) return -1;
  r.target = target;
  return 0;
}

int32_t PlatformGetDrawTarget() { return Renderer().target; }

bool PlatformGetDrawTargetSize(int32_t* width, int32_t* height) { return CurrentTargetSize(width, height); }

int32_t PlatformClearDrawTarget(const int32_t* rect) {
  SurfaceView v = CurrentTargetView().Clipped();
  if (!v.Valid()) return -1;
  int32_t x1 = 0, y1 = 0, x2 = v.width, y2 = v.height;
  if (rect) {
    // The rectangle is clamped to the target. Reversed corners clear nothing, through the empty
    // row range or max(0, x2 - x1).
    x1 = std::clamp(rect[0], 0, v.width);
    y1 = std::clamp(rect[1], 0, v.height);
    x2 = std::clamp(rect[2], 0, v.width);
    y2 = std::clamp(rect[3], 0, v.height);
  }
  const uint32_t clear = v.store->hasAlpha ? 0u : 0xFF000000u;
  // Rows are offset by v.x and v.y because a derived view shares a larger store.
  for (int32_t y = y1; y < y2; ++y) std::fill_n(v.store->Row(v.y + y) + v.x + x1, std::max(0, x2 - x1), clear);
  return 0;
}

int32_t PlatformSetBlendMode(int32_t mode, int32_t parameter) {
  auto& r = Renderer();
  r.blendMode = mode;
  // Only the parameter is clamped; the mode is kept as given.
  r.blendParam = std::clamp(parameter, 0, 255);
  return 0;
}

void PlatformGetBlendMode(int32_t* mode, int32_t* parameter) {
  if (mode) *mode = Renderer().blendMode;
  if (parameter) *parameter = Renderer().blendParam;
}

int32_t PlatformSetDrawBrightness(int32_t red, int32_t green, int32_t blue) {
  auto& r = Renderer();
  r.brightR = std::clamp(red, 0, 255);
  r.brightG = std::clamp(green, 0, 255);
  r.brightB = std::clamp(blue, 0, 255);
  return 0;
}

void PlatformResetBlendAndBrightness() {
  auto& r = Renderer();
  r.blendMode = 0;
  r.blendParam = 255;
  r.brightR = r.brightG = r.brightB = 255;
}

int32_t PlatformSetDrawFilter(int32_t mode) {
  // Any positive mode is stored as 1, so 2 reads back as 1.
  Renderer().filter = mode <= 0 ? 0 : 1;
  return 0;
}

int32_t PlatformGetDrawFilter() { return Renderer().filter; }

uint32_t PlatformGetColorCode(int32_t red, int32_t green, int32_t blue) {
  // The result is 0x00RRGGBB with a zero alpha byte. Example: (255, 128, 0) gives 0xFF8000.
  return (static_cast<uint32_t>(std::clamp(red, 0, 255)) << 16) |
         (static_cast<uint32_t>(std::clamp(green, 0, 255)) << 8) | static_cast<uint32_t>(std::clamp(blue, 0, 255));
}

int32_t PlatformCaptureScreen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t image) {
  ImageRecord* record = FindImage(image);
  if (!record) return -1;
  SurfaceView from = CurrentTargetView().Clipped();
  SurfaceView to = record->view.Clipped();
  if (!from.Valid() || !to.Valid()) return -1;
  // Capturing from the store that is being written is refused.
  if (from.store == to.store) return -1;
  // The copy is the requested size cut to the image's size. Reversed corners give a negative count
  // and copy nothing. Source pixels outside the target are skipped, which leaves those destination
  // pixels as they were.
  for (int32_t y = 0; y < std::min(y2 - y1, to.height); ++y) {
    uint32_t* out = to.store->Row(to.y + y) + to.x;
    for (int32_t x = 0; x < std::min(x2 - x1, to.width); ++x) {
      int32_t sx = x1 + x, sy = y1 + y;
      if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height) continue;
      uint32_t p = from.At(sx, sy);
      // A pixel keeps its alpha only when both stores have alpha; otherwise it is made opaque.
      out[x] = from.store->hasAlpha && to.store->hasAlpha ? p : (p | 0xFF000000u);
    }
  }
  return 0;
}
