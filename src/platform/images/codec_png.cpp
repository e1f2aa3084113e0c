// PNG through libpng's classic interface: every colour type and bit depth is
// expanded to 8-bit RGBA; 16-bit samples keep their high byte.
#include <png.h>

#include <csetjmp>
#include <cstring>

#include "platform/images/image_codec.h"

namespace {

// A read cursor over the in-memory file, which PngRead advances.
struct PngReadSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// The message buffer is fixed in size, and longer messages are cut off by snprintf.
struct PngErrorState {
  std::jmp_buf jump;
  char message[200];
};

// libpng's error callback must not return. It saves the message and jumps to the setjmp in
// DecodePng or EncodePng.
void PngError(png_structp png, png_const_charp message) {
  auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
  std::snprintf(state->message, sizeof state->message, "%s", message ? message : "error");
  std::longjmp(state->jump, 1);
}

// Warnings are ignored.
void PngWarning(png_structp, png_const_charp) {}

// Comparing against size - pos avoids overflow. png_error does not return, so a short file never
// reaches the memcpy.
void PngRead(png_structp png, png_bytep out, png_size_t count) {
  auto* src = static_cast<PngReadSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "file ends early");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

// Encoder output is appended to the vector passed to png_set_write_fn.
void PngWrite(png_structp png, png_bytep data, png_size_t count) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + count);
}

void PngFlush(png_structp) {}

}  // namespace

bool DecodePng(const uint8_t* data, size_t size, PixelStore& out, std::string& error) {
  PngReadSource source{data, size, 0};
  PngErrorState state{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  if (!png) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows;
  PixelStore result;
  // A failed info allocation and every later libpng error share this cleanup.
  if (!info || setjmp(state.jump)) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    error = std::string("damaged PNG file: ") + state.message;
    return false;
  }
  png_set_read_fn(png, &source, PngRead);
  png_set_user_limits(png, kPlatformMaxImageSide, kPlatformMaxImageSide);
  // Caps any single chunk allocation at 64 MiB (67,108,864 bytes).
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  if (!PlatformImageSizeAllowed(width, height)) png_error(png, "image too large");
  int colorType = png_get_color_type(png, info);
  int bitDepth = png_get_bit_depth(png, info);
  // The transforms below bring every colour type to 8-bit RGBA. For example, 2-bit grey is
  // expanded to 8 bits, copied into R, G and B, and then given an opaque filler alpha.
  if (bitDepth == 16) png_set_strip_16(png);
  if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (bitDepth < 8) png_set_packing(png);
  // The filler is added only to images that have no alpha channel after the other transforms.
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  // Turns on de-interlacing, so png_read_image delivers whole finished rows for interlaced files
  // too.
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Confirms the transforms yielded exactly 4 bytes per pixel before libpng writes straight into
  // the pixel store's rows.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) png_error(png, "unexpected row layout");
  result = PixelStore(static_cast<int32_t>(width), static_cast<int32_t>(height), true);
  rows.resize(height);
  // The row pointers aim directly at the store's memory, so the decoded bytes need no second copy.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(result.Row(static_cast<int32_t>(y)));
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  // Rows were filled as R, G, B, A bytes; turn them into the pixel layout
  // without relying on the machine's byte order.
  for (auto& p : result.pixels) {
    uint8_t b[4];
    std::memcpy(b, &p, 4);
    p = PackPixel(b[0], b[1], b[2], b[3]);
  }
  out = std::move(result);
  return true;
}

bool EncodePng(const SurfaceView& view, int32_t level, std::vector<uint8_t>& out) {
  SurfaceView v = view.Clipped();
  if (!v.Valid()) return false;
  // Alpha is written only when the store has it; otherwise the output is 3-channel RGB.
  const bool alpha = v.store->hasAlpha;
  const int channels = alpha ? 4 : 3;
  std::vector<uint8_t> bytes(static_cast<size_t>(v.width) * v.height * channels);
  for (int32_t y = 0; y < v.height; ++y) {
    uint8_t* o = bytes.data() + static_cast<size_t>(y) * v.width * channels;
    for (int32_t x = 0; x < v.width; ++x) {
      uint32_t p = v.At(x, y);
      *o++ = static_cast<uint8_t>(PixelR(p));
      *o++ = static_cast<uint8_t>(PixelG(p));
      *o++ = static_cast<uint8_t>(PixelB(p));
      if (alpha) *o++ = static_cast<uint8_t>(PixelA(p));
    }
  }
  PngErrorState state{};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, PngError, PngWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> rows(v.height);
  // out starts empty because PngWrite only appends; it is emptied again on failure so no partial
  // file is left.
  out.clear();
  if (!info || setjmp(state.jump)) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    out.clear();
    return false;
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  // The compression level is clamped to 0..9.
  png_set_compression_level(png, level < 0 ? 0 : level > 9 ? 9 : level);
  // Writes 8-bit samples without interlacing, so the rows built above match the layout exactly.
  png_set_IHDR(png, info, v.width, v.height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (int32_t y = 0; y < v.height; ++y) rows[y] = bytes.data() + static_cast<size_t>(y) * v.width * channels;
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
