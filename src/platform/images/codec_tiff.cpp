// TIFF through libtiff's RGBA interface, reading from memory.
#include <algorithm>
#include <cstring>

#include "platform/images/image_codec.h"
#include "platform/images/tiff_library.h"

namespace {

// Read cursor over the caller's buffer, which must outlive the TIFF handle; pos may lie past size
// after a seek, and reads then return nothing.
struct TiffMemory {
  const uint8_t* data;
  uint64_t size;
  uint64_t pos;
};

// Copies at most the bytes left after pos and advances by that count, so a read at or past the end
// returns 0, which libtiff takes as a short read rather than reading outside the buffer.
tsize_t TiffRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  if (n < 0) return 0;
  uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), m->pos < m->size ? m->size - m->pos : 0);
  std::memcpy(buf, m->data + m->pos, count);
  m->pos += count;
  return static_cast<tsize_t>(count);
}
// The handle is opened read-only, so no write should reach this; reporting 0 bytes makes any write
// fail.
tsize_t TiffWrite(thandle_t, tdata_t, tsize_t) { return 0; }
// Base is the cursor for SEEK_CUR, the size for SEEK_END and 0 otherwise; a sum that wraps past
// the top of uint64_t returns -1 and leaves pos unchanged.
toff_t TiffSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  uint64_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  uint64_t target = base + off;
  if (target < base) return static_cast<toff_t>(-1);
  m->pos = target;
  return target;
}
// The buffer belongs to the caller, so closing frees nothing.
int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->size; }
// Returning 0 means no mapping is offered, so libtiff reads everything through TiffRead.
int TiffMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void TiffUnmap(thandle_t, tdata_t, toff_t) {}

}  // namespace

// Order: load libtiff, open the memory stream, check the declared size, check that the RGBA
// interface supports the layout, then read and unpack. Each failure after the open closes the
// handle before it returns.
bool DecodeTiff(const uint8_t* data, size_t size, PixelStore& out, std::string& error) {
  const TiffLibrary* library = LoadTiff();
  if (!library) {
    error = std::string("TIFF images cannot be read: ") + kTiffLibraryName + " could not be loaded";
    return false;
  }
  const TiffLibrary& lib = *library;
  // Lives on this stack frame; every path closes tif before returning, so the callbacks never see
  // a dead cursor.
  TiffMemory mem{data, size, 0};
  TIFF* tif =
      lib.TIFFClientOpen("memory", "rm", &mem, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap, TiffUnmap);
  if (!tif) {
    error = "damaged TIFF file: unreadable header";
    return false;
  }
  // Missing tags leave these at 0; PlatformImageSizeAllowed judges the result before the raster is
  // allocated.
  uint32_t width = 0, height = 0;
  lib.TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  lib.TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  if (!PlatformImageSizeAllowed(width, height)) {
    lib.TIFFClose(tif);
    error = "damaged TIFF file: bad image size";
    return false;
  }
  // Zero-filled so the reason text is terminated even if libtiff writes nothing.
  char message[1024] = {0};
  if (!lib.TIFFRGBAImageOK(tif, message)) {
    lib.TIFFClose(tif);
    error = std::string("unsupported TIFF format: ") + message;
    return false;
  }
  // Unassociated alpha comes back multiplied in; undo it below.
  uint16_t extraCount = 0;
  uint16_t* extraTypes = nullptr;
  // Only the first extra sample decides; it must be marked unassociated for the pixels below to be
  // divided back.
  bool unassociated = lib.TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes) && extraCount > 0 &&
                      extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
  // Allocated only after the size check, one packed ABGR word per pixel.
  std::vector<uint32_t> raster(static_cast<size_t>(width) * height);
  // Top-left orientation puts row 0 at the top, matching PixelStore rows, so the raster index
  // equals the store index.
  if (!lib.TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
    lib.TIFFClose(tif);
    error = "damaged TIFF file: unreadable pixel data";
    return false;
  }
  lib.TIFFClose(tif);
  PixelStore result(static_cast<int32_t>(width), static_cast<int32_t>(height), true);
  for (size_t i = 0; i < raster.size(); ++i) {
    uint32_t p = raster[i];
    uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
    // Skips a of 0, which would divide by zero, and 255, where division changes nothing. Example:
    // r 64, a 128 gives (16320 + 64) / 128 = 128.
    if (unassociated && a > 0 && a < 255) {
      r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
      g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
      b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
    }
    result.pixels[i] = PackPixel(r, g, b, a);
  }
  // out is replaced only on success; every failure path leaves it as it was.
  out = std::move(result);
  return true;
}
