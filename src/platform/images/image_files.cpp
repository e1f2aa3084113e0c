// The file road of the image operations: files are read whole through the
// data-file layer (folders and archives alike) and handed to the memory
// operations; screenshots and saved images are written to disk directly.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/data_files.h"
#include "platform/images/image_codec.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"

// The size is checked first and anything above 2^31 bytes is refused. After that the loop keeps
// reading until the whole file has arrived, because a single read may return less. A short or
// failed read empties bytes and returns false, so callers never get a truncated file.
bool PlatformReadWholeFile(std::string_view pathUtf8, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int64_t size = GameFileSize(pathUtf8);
  if (size < 0 || size > (int64_t{1} << 31)) return false;
  const int32_t handle = GameFileOpen(pathUtf8, 0);
  // Handle 0 is the data-file layer's failure value.
  if (handle == 0) return false;
  bytes.resize(static_cast<size_t>(size));
  int64_t done = 0;
  while (done < size) {
    int64_t got = GameFileRead(bytes.data() + done, size - done, handle);
    if (got <= 0) break;
    done += got;
  }
  PlatformCloseHandle(handle);
  if (done != size) {
    bytes.clear();
    return false;
  }
  return true;
}

namespace {

bool ReadImageFile(std::string_view path, std::vector<uint8_t>& bytes) {
  if (PlatformReadWholeFile(path, bytes)) return true;
  Renderer().lastImageError = "cannot read " + std::string(path);
  return false;
}

// Success needs both a full write and a clean close, since buffered data may fail only at close;
// on failure the partial file is deleted.
bool WriteFile(std::string_view path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(std::string(path).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fclose(f) == 0 && ok;
  if (!ok) std::remove(std::string(path).c_str());
  return ok;
}

// The rectangle of the back buffer, clipped, as a view.
SurfaceView ScreenRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto bb = BackBuffer();
  SurfaceView v{bb, x1, y1, x2 - x1, y2 - y1};
  return v.Clipped();
}

}  // namespace

// The trailing 1 fills a parameter the memory loader ignores; no alpha file is used. On failure
// the decoder's message gets the path as a prefix, for example "a.tif: damaged TIFF file: ...".
int32_t PlatformLoadImage(std::string_view pathUtf8, int32_t reverseFlag) {
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(pathUtf8, bytes)) return -1;
  int32_t image =
      PlatformCreateImageFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), nullptr, 0, 1, reverseFlag);
  if (image == -1) Renderer().lastImageError = std::string(pathUtf8) + ": " + Renderer().lastImageError;
  return image;
}

int32_t PlatformReloadImage(std::string_view pathUtf8, int32_t image, int32_t reverseFlag) {
  // Checking the handle first avoids reading the file for an image that does not exist.
  if (!FindImage(image)) return -1;
  std::vector<uint8_t> bytes;
  if (!ReadImageFile(pathUtf8, bytes)) return -1;
  return PlatformReloadImageFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), image, nullptr, 0, 1,
                                       reverseFlag);
}

// bytes is cleared first, so a failure never leaves output from an earlier call; the result is 0
// or -1.
int32_t PlatformEncodeImagePng(int32_t image, std::vector<uint8_t>& bytes, int32_t compressionLevel) {
  bytes.clear();
  ImageRecord* record = FindImage(image);
  if (!record || !EncodePng(record->view, compressionLevel, bytes)) return -1;
  return 0;
}

int32_t PlatformSaveImagePng(int32_t image, std::string_view pathUtf8, int32_t compressionLevel) {
  std::vector<uint8_t> bytes;
  if (PlatformEncodeImagePng(image, bytes, compressionLevel) != 0) return -1;
  return WriteFile(pathUtf8, bytes) ? 0 : -1;
}

// The rectangle is given by corners (x2 and y2 exclusive) and clipped to the back buffer, not the
// current draw target. Any nonzero sampling2x1 selects 2 x 1 chroma.
int32_t PlatformSaveScreenJpeg(int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::string_view pathUtf8,
                               int32_t quality, int32_t sampling2x1) {
  std::vector<uint8_t> bytes;
  if (!EncodeJpeg(ScreenRect(x1, y1, x2, y2), quality, sampling2x1 != 0, bytes)) return -1;
  return WriteFile(pathUtf8, bytes) ? 0 : -1;
}

// ---------------------------------------------------------------------------
// Transitions

int32_t PlatformLoadBlendImage(std::string_view pathUtf8) { return PlatformLoadImage(pathUtf8, 0); }

// The picture's alpha is weighed pixel by pixel by the brightness of the rule image against a
// threshold set by border. The result is then drawn as an ordinary image. Both views are clipped
// first, and an invalid one returns -1.
int32_t PlatformDrawTransitionImage(int32_t x, int32_t y, int32_t image, int32_t blendImage, int32_t border,
                                    int32_t borderRange) {
  ImageRecord* picture = FindImage(image);
  ImageRecord* rule = FindImage(blendImage);
  if (!picture || !rule || !picture->view.Valid() || !rule->view.Valid()) return -1;
  const SurfaceView pic = picture->view.Clipped();
  const SurfaceView ruleView = rule->view.Clipped();
  if (!pic.Valid() || !ruleView.Valid()) return -1;
  // range is at least 1 so the weight division below cannot divide by zero.
  const int32_t range = std::max(1, borderRange);
  border = std::clamp(border, 0, 255);
  // Threshold runs from -range (all shown) to 255 (all gone).
  const int32_t threshold = border * (255 + range) / 255 - range;
  // The picture with each pixel's alpha weighed by the rule, then drawn
  // with the current settings. The rule is stretched over the picture.
  auto temp = std::make_shared<PixelStore>(pic.width, pic.height, true);
  for (int32_t py = 0; py < pic.height; ++py) {
    // Nearest-neighbour stretch of the rule over the picture; int64_t keeps the product from
    // overflowing on large images.
    int32_t ry = static_cast<int32_t>(int64_t{py} * ruleView.height / pic.height);
    for (int32_t px = 0; px < pic.width; ++px) {
      int32_t rx = static_cast<int32_t>(int64_t{px} * ruleView.width / pic.width);
      uint32_t r = ruleView.At(rx, ry);
      // Luminance with weights summing to 256, so white gives exactly 255.
      int32_t level = static_cast<int32_t>((PixelR(r) * 77 + PixelG(r) * 150 + PixelB(r) * 29) >> 8);
      // The weight ramps from 0 to 255 over range levels above the threshold. With threshold 120
      // and range 16, level 128 gives 8 * 255 / 16 = 127.
      int32_t weight = std::clamp((level - threshold) * 255 / range, 0, 255);
      uint32_t p = pic.At(px, py);
      uint32_t a = pic.store->hasAlpha ? PixelA(p) : 255;
      // A store without alpha counts as opaque; the product is rounded to the nearest step of 255.
      temp->Row(py)[px] = (p & 0x00FFFFFFu) | ((a * static_cast<uint32_t>(weight) + 127) / 255 << 24);
    }
  }
  DrawImageDirect(SurfaceView{temp, 0, 0, pic.width, pic.height}, x, y, 0, 0, pic.width, pic.height, true, false);
  return 0;
}
