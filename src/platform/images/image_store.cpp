// Image handles: made from file bytes, blank, derived, reloaded in place,
// sized, counted and released; soft images.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/images/image_codec.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

namespace {

// Counts reloads and record destructions; PlatformImageChangeCount exposes it so callers can tell
// that image contents may have changed.
std::atomic<uint64_t> gImageChanges{0};

// Relaxed order is enough, since only the count is read and no other data is published through it.
void NoteImageChange() { gImageChanges.fetch_add(1, std::memory_order_relaxed); }

// Returns false so failures can be written as `return SetError(...)`.
bool SetError(const std::string& text) {
  Renderer().lastImageError = text;
  return false;
}

// Decodes the file (and its optional alpha file) into a store.
bool DecodeWithAlpha(const void* data, int64_t size, const void* alphaData, int64_t alphaSize, int32_t reverseFlag,
                     PixelStore& out) {
  // Decodes the main file, optionally replaces its alpha with the luminance of a second file of
  // the same size, and optionally mirrors each row horizontally. Any failure stores its reason in
  // lastImageError.
  if (!data || size <= 0) return SetError("empty image file");
  std::string error;
  if (!DecodeImageFile(static_cast<const uint8_t*>(data), static_cast<size_t>(size), out, error))
    return SetError(error);
  if (alphaData && alphaSize > 0) {
    PixelStore alpha;
    if (!DecodeImageFile(static_cast<const uint8_t*>(alphaData), static_cast<size_t>(alphaSize), alpha, error))
      return SetError("alpha file: " + error);
    if (alpha.width != out.width || alpha.height != out.height) return SetError("alpha file: size differs");
    for (size_t i = 0; i < out.pixels.size(); ++i) {
      uint32_t g = alpha.pixels[i];
      // White in the alpha file gives 255 and black gives 0, since the weights sum to 256.
      uint32_t level = (PixelR(g) * 77 + PixelG(g) * 150 + PixelB(g) * 29) >> 8;
      out.pixels[i] = (out.pixels[i] & 0x00FFFFFFu) | (level << 24);
    }
    out.hasAlpha = true;
  }
  // Mirrors left to right, not top to bottom.
  if (reverseFlag)
    for (int32_t y = 0; y < out.height; ++y) std::reverse(out.Row(y), out.Row(y) + out.width);
  // Every image keeps an alpha channel (opaque formats get 255).
  out.hasAlpha = true;
  return true;
}

}  // namespace

// snprintf truncates the line to the 96-byte buffer.
std::string ImageRecord::Dump() const {
  char line[96];
  std::snprintf(line, sizeof line, "image %dx%d%s", view.width, view.height, derived ? " derived" : "");
  return line;
}

// A function-local static, built on first use and shared by every image, filter and drawing call.
RendererState& Renderer() {
  static RendererState state;
  return state;
}

// Every entry point calls this before touching handles; call_once registers the three kinds
// exactly once, even across threads.
void RegisterGraphicsHandleKinds() {
  static std::once_flag once;
  std::call_once(once, [] {
    PlatformRegisterHandleType(kPlatformImageKind, "Graph", kPlatformMaxHandlesPerKind);
    PlatformRegisterHandleType(kPlatformSoftImageKind, "SoftImage", 4096);
    PlatformRegisterHandleType(kPlatformMaskKind, "Mask", 4096);
  });
}

// Images made blank have no pixels until first looked up; the store is filled here with blankFill.
// Every access goes through this lookup, so callers always see allocated pixels.
ImageRecord* FindImage(int32_t handle) {
  RegisterGraphicsHandleKinds();
  ImageRecord* record = PlatformGetHandleRecordAs<ImageRecord>(handle, kPlatformImageKind);
  if (record != nullptr && record->pixelsPending) {
    PixelStore& store = *record->view.store;
    store.pixels.assign(static_cast<size_t>(store.width) * static_cast<size_t>(store.height), record->blankFill);
    record->pixelsPending = false;
  }
  return record;
}

// A negative width or height means the whole store. The store's size is read before the pointer is
// moved into the record.
int32_t AddImage(std::shared_ptr<PixelStore> store, bool derived, int32_t x, int32_t y, int32_t width, int32_t height) {
  RegisterGraphicsHandleKinds();
  auto record = std::make_unique<ImageRecord>();
  record->view.x = x;
  record->view.y = y;
  record->view.width = width < 0 ? store->width : width;
  record->view.height = height < 0 ? store->height : height;
  record->view.store = std::move(store);
  record->derived = derived;
  return PlatformAddHandle(kPlatformImageKind, std::move(record));
}

// The int parameter before reverseFlag is not used.
int32_t PlatformCreateImageFromMemory(const void* data, int64_t size, const void* alphaData, int64_t alphaSize, int32_t,
                                      int32_t reverseFlag) {
  auto store = std::make_shared<PixelStore>();
  if (!DecodeWithAlpha(data, size, alphaData, alphaSize, reverseFlag, *store)) return -1;
  return AddImage(std::move(store));
}

int32_t PlatformReloadImageFromMemory(const void* data, int64_t size, int32_t image, const void* alphaData,
                                      int64_t alphaSize, int32_t, int32_t reverseFlag) {
  // A derived image keeps its size and takes pixels only into its own rectangle of the shared
  // store. Any other image gets its store contents replaced in place, so every derived view that
  // shares the pointer sees the new pixels.
  ImageRecord* record = FindImage(image);
  if (!record) return -1;
  PixelStore fresh;
  if (!DecodeWithAlpha(data, size, alphaData, alphaSize, reverseFlag, fresh)) return -1;
  if (record->derived) {
    // A view takes new pixels only into its own rectangle, at its own size.
    SurfaceView v = record->view.Clipped();
    // The comma operator makes this return -1 after recording the error.
    if (fresh.width != v.width || fresh.height != v.height) return SetError("reload: size differs"), -1;
    for (int32_t y = 0; y < v.height; ++y) std::copy_n(fresh.Row(y), v.width, v.store->Row(v.y + y) + v.x);
    return 0;
  }
  // Views derived from this image share the store and follow the new pixels.
  bool keepAlpha = record->view.store->hasAlpha;
  *record->view.store = std::move(fresh);
  // The image keeps an alpha channel if it had one before or the new pixels bring one.
  record->view.store->hasAlpha = keepAlpha || record->view.store->hasAlpha;
  record->view.width = record->view.store->width;
  record->view.height = record->view.store->height;
  NoteImageChange();
  return 0;
}

std::string PlatformLastImageError() { return Renderer().lastImageError; }

int32_t PlatformMakeImage(int32_t width, int32_t height, int32_t withAlpha) {
  // Pixel memory is not allocated here; FindImage fills it on first use. The fill is transparent
  // black with alpha and opaque black without.
  if (!PlatformImageSizeAllowed(width, height)) return -1;
  RegisterGraphicsHandleKinds();
  auto record = std::make_unique<ImageRecord>();
  record->view.store = std::make_shared<PixelStore>();
  record->view.store->width = record->view.width = width;
  record->view.store->height = record->view.height = height;
  record->view.store->hasAlpha = withAlpha != 0;
  record->pixelsPending = true;
  record->blankFill = withAlpha ? 0u : 0xFF000000u;
  return PlatformAddHandle(kPlatformImageKind, std::move(record));
}

int32_t PlatformMakeDrawTarget(int32_t width, int32_t height, int32_t withAlpha) {
  return PlatformMakeImage(width, height, withAlpha);
}

// The rectangle is relative to the source view and must lie fully inside it; int64_t keeps x +
// width from overflowing. Offsets add to the parent's origin, so a view of a view still addresses
// the one shared store.
int32_t PlatformDeriveImage(int32_t x, int32_t y, int32_t width, int32_t height, int32_t source) {
  ImageRecord* parent = FindImage(source);
  if (!parent || width <= 0 || height <= 0 || x < 0 || y < 0) return -1;
  const SurfaceView& p = parent->view;
  if (int64_t{x} + width > p.width || int64_t{y} + height > p.height) return -1;
  return AddImage(p.store, true, p.x + x, p.y + y, width, height);
}

ImageRecord::~ImageRecord() { NoteImageChange(); }

uint64_t PlatformImageChangeCount() { return gImageChanges.load(std::memory_order_relaxed); }

// Null out-pointers are skipped; for an unknown handle both sizes read 0 and -1 is returned.
int32_t PlatformGetImageSize(int32_t image, int32_t* width, int32_t* height) {
  ImageRecord* record = FindImage(image);
  if (width) *width = record ? record->view.width : 0;
  if (height) *height = record ? record->view.height : 0;
  return record ? 0 : -1;
}

// If the handle being deleted is the current draw target, drawing falls back to the back buffer
// before the handle is closed.
int32_t PlatformDeleteHandle(int32_t handle, int32_t) {
  if (handle == Renderer().target && FindImage(handle)) Renderer().target = kPlatformBackBuffer;
  return PlatformCloseHandle(handle);
}

int32_t PlatformDeleteAllImages(int32_t) {
  RegisterGraphicsHandleKinds();
  PlatformDeleteAllHandlesOfKind(kPlatformImageKind);
  // Every image is gone, so the target is reset unconditionally.
  Renderer().target = kPlatformBackBuffer;
  return 0;
}

int32_t PlatformGetImageHandleCount() {
  RegisterGraphicsHandleKinds();
  return PlatformGetHandleCountOfKind(kPlatformImageKind);
}

uint32_t PlatformGetImagePixel(int32_t image, int32_t x, int32_t y) {
  ImageRecord* record = FindImage(image);
  if (!record) return 0;
  SurfaceView v = record->view;
  // The view is not clipped here, so the second check also keeps reads inside the store when the
  // view extends past it.
  if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
  if (v.x + x >= v.store->width || v.y + y >= v.store->height) return 0;
  return v.At(x, y);
}

// ---------------------------------------------------------------------------
// Soft images

int32_t PlatformMakeSoftImage(int32_t width, int32_t height) {
  if (!PlatformImageSizeAllowed(width, height)) return -1;
  RegisterGraphicsHandleKinds();
  auto record = std::make_unique<SoftImageRecord>();
  // Soft images start opaque black and carry no alpha.
  record->store = std::make_shared<PixelStore>(width, height, false, 0xFF000000u);
  return PlatformAddHandle(kPlatformSoftImageKind, std::move(record));
}

// Copies the rectangle from x1,y1 of the current draw target into the soft image's top-left
// corner, limited by the soft image's size. Source pixels outside the target are skipped and leave
// the destination as it was, and copied pixels are made opaque.
int32_t PlatformCaptureScreenToSoftImage(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t softImage) {
  RegisterGraphicsHandleKinds();
  auto* soft = PlatformGetHandleRecordAs<SoftImageRecord>(softImage, kPlatformSoftImageKind);
  if (!soft) return -1;
  SurfaceView from = CurrentTargetView().Clipped();
  if (!from.Valid()) return -1;
  PixelStore& to = *soft->store;
  for (int32_t y = 0; y < std::min(y2 - y1, to.height); ++y) {
    for (int32_t x = 0; x < std::min(x2 - x1, to.width); ++x) {
      int32_t sx = x1 + x, sy = y1 + y;
      if (sx < 0 || sy < 0 || sx >= from.width || sy >= from.height) continue;
      to.Row(y)[x] = from.At(sx, sy) | 0xFF000000u;
    }
  }
  return 0;
}

int32_t PlatformCreateImageFromSoftImage(int32_t softImage) {
  RegisterGraphicsHandleKinds();
  auto* soft = PlatformGetHandleRecordAs<SoftImageRecord>(softImage, kPlatformSoftImageKind);
  if (!soft) return -1;
  // The store is copied, so later changes to the soft image do not reach the new image.
  return AddImage(std::make_shared<PixelStore>(*soft->store));
}

int32_t PlatformDeleteAllSoftImages() {
  RegisterGraphicsHandleKinds();
  PlatformDeleteAllHandlesOfKind(kPlatformSoftImageKind);
  return 0;
}
