// The mask screen: one byte per back-buffer pixel (graphics.h says what the
// bytes mean), mask images loaded from grey-level files, AND and OR drawing.
#include <algorithm>
#include <vector>

#include "platform/images/image_codec.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

bool PlatformReadWholeFile(std::string_view pathUtf8, std::vector<uint8_t>& bytes);

namespace {

MaskRecord* FindMask(int32_t handle) {
  RegisterGraphicsHandleKinds();
  return PlatformGetHandleRecordAs<MaskRecord>(handle, kPlatformMaskKind);
}

}  // namespace

int32_t PlatformCreateMaskScreen() {
  auto& r = Renderer();
  auto bb = BackBuffer();
  r.maskWidth = bb->width;
  r.maskHeight = bb->height;
  // Sized from the back buffer as it is at this call, with every byte 0; the size is not updated
  // again here.
  r.mask.assign(static_cast<size_t>(bb->width) * bb->height, 0);
  return 0;
}

int32_t PlatformDeleteMaskScreen() {
  auto& r = Renderer();
  r.mask.clear();
  r.mask.shrink_to_fit();
  r.maskWidth = r.maskHeight = 0;
  r.maskEnabled = false;
  return 0;
}

int32_t PlatformFillMaskScreen(int32_t flag) {
  auto& r = Renderer();
  // Gives -1 when no mask screen exists, either before creation or after deletion.
  if (r.mask.empty()) return -1;
  std::fill(r.mask.begin(), r.mask.end(), flag ? 0xFF : 0x00);
  return 0;
}

int32_t PlatformSetMaskEnabled(int32_t enabled) {
  Renderer().maskEnabled = enabled != 0;
  return 0;
}

int32_t PlatformLoadMask(std::string_view pathUtf8) {
  std::vector<uint8_t> bytes;
  if (!PlatformReadWholeFile(pathUtf8, bytes)) return -1;
  PixelStore pixels;
  std::string error;
  if (!DecodeImageFile(bytes.data(), bytes.size(), pixels, error)) {
    Renderer().lastImageError = std::string(pathUtf8) + ": " + error;
    return -1;
  }
  auto record = std::make_unique<MaskRecord>();
  record->width = pixels.width;
  record->height = pixels.height;
  record->bytes.resize(pixels.pixels.size());
  for (size_t i = 0; i < pixels.pixels.size(); ++i) {
    uint32_t p = pixels.pixels[i];
    // The weights 77 + 150 + 29 add up to 256, so the shift gives a weighted average in 0..255.
    // White (255, 255, 255) gives 255 * 256 >> 8 = 255.
    uint32_t grey = (PixelR(p) * 77 + PixelG(p) * 150 + PixelB(p) * 29) >> 8;
    // Scales the grey level by alpha, rounding to nearest. Grey 255 with alpha 128 gives (32640 +
    // 127) / 255 = 128.
    record->bytes[i] = static_cast<uint8_t>((grey * PixelA(p) + 127) / 255);
  }
  RegisterGraphicsHandleKinds();
  return PlatformAddHandle(kPlatformMaskKind, std::move(record));
}

int32_t PlatformGetMaskSize(int32_t mask, int32_t* width, int32_t* height) {
  MaskRecord* m = FindMask(mask);
  if (width) *width = m ? m->width : 0;
  if (height) *height = m ? m->height : 0;
  return m ? 0 : -1;
}

int32_t PlatformDrawMask(int32_t x, int32_t y, int32_t mask, int32_t mode) {
  auto& r = Renderer();
  MaskRecord* m = FindMask(mask);
  // Mode 0 ANDs the mask into the screen and mode 1 ORs it in. Any other mode, an unknown handle
  // or a missing mask screen gives -1.
  if (!m || r.mask.empty() || (mode != 0 && mode != 1)) return -1;
  // The right end is worked out in 64 bits so x + width cannot overflow before clipping. With x =
  // -3, width 10 and a screen 640 wide, this gives x0 = 0 and x1 = 7.
  int32_t x0 = std::max(0, x), x1 = static_cast<int32_t>(std::min<int64_t>(r.maskWidth, int64_t{x} + m->width));
  int32_t y0 = std::max(0, y), y1 = static_cast<int32_t>(std::min<int64_t>(r.maskHeight, int64_t{y} + m->height));
  for (int32_t sy = y0; sy < y1; ++sy) {
    uint8_t* out = r.mask.data() + static_cast<size_t>(sy) * r.maskWidth;
    // The pointer is moved back by x so that in[sx] reads source column sx - x. With x = -3,
    // screen column 0 reads mask column 3.
    const uint8_t* in = m->bytes.data() + static_cast<size_t>(sy - y) * m->width - x;
    for (int32_t sx = x0; sx < x1; ++sx) out[sx] = mode == 0 ? (out[sx] & in[sx]) : (out[sx] | in[sx]);
  }
  return 0;
}

int32_t PlatformDeleteAllMasks() {
  RegisterGraphicsHandleKinds();
  PlatformDeleteAllHandlesOfKind(kPlatformMaskKind);
  return 0;
}

int32_t PlatformGetMaskScreenByte(int32_t x, int32_t y) {
  auto& r = Renderer();
  // Gives -1 outside the mask screen or when there is none; otherwise the byte, from 0 to 255.
  if (r.mask.empty() || x < 0 || y < 0 || x >= r.maskWidth || y >= r.maskHeight) return -1;
  return r.mask[static_cast<size_t>(y) * r.maskWidth + x];
}
