// JPEG through libjpeg: greyscale, YCbCr and (Adobe, inverted) CMYK files.
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "platform/images/image_codec.h"

namespace {

// base must stay the first member: cinfo->err points at it, and the error handler casts that
// pointer back to the whole struct.
struct JpegError {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default error exit, which would end the process. It formats the message into
// the struct and jumps back to the setjmp in the caller, so the function must not return.
void JpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  cinfo->err->format_message(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped.
void JpegSilence(j_common_ptr, int) {}

}  // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, PixelStore& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.emit_message = JpegSilence;
  std::vector<uint8_t> row;
  PixelStore result;
  // setjmp returns non-zero when JpegErrorExit jumps here. Any libjpeg failure from this point on
  // lands in this branch with its message.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    error = std::string("damaged JPEG file: ") + err.message;
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  // Errors in the header, like any later libjpeg error, arrive through the longjmp above, not
  // through a return value.
  jpeg_read_header(&cinfo, TRUE);
  if (!PlatformImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    error = "damaged JPEG file: image too large";
    return false;
  }
  // YCCK files are asked to give CMYK, so both inked colour spaces reach the same conversion
  // below.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int channels = cinfo.output_components;
  // Guards the 3- or 4-byte pixel layout that the conversion loop assumes.
  if ((cmyk && channels != 4) || (!cmyk && channels != 3)) {
    jpeg_destroy_decompress(&cinfo);
    error = "damaged JPEG file: unexpected channel count";
    return false;
  }
  result = PixelStore(static_cast<int32_t>(cinfo.output_width), static_cast<int32_t>(cinfo.output_height), false);
  row.resize(static_cast<size_t>(cinfo.output_width) * channels);
  while (cinfo.output_scanline < cinfo.output_height) {
    // The row index is read before jpeg_read_scanlines advances output_scanline.
    int32_t y = static_cast<int32_t>(cinfo.output_scanline);
    JSAMPROW rowPtr = row.data();
    jpeg_read_scanlines(&cinfo, &rowPtr, 1);
    uint32_t* o = result.Row(y);
    for (uint32_t x = 0; x < cinfo.output_width; ++x) {
      const uint8_t* s = row.data() + static_cast<size_t>(x) * channels;
      if (cmyk) {
        // Adobe writes CMYK inverted: the bytes are 255 - ink.
        uint32_t k = s[3];
        // With inverted bytes, s[0] is 255 minus cyan and k is 255 minus black, so their product
        // over 255 gives red. For example, s[0] = 255 and k = 128 give 128.
        o[x] = PackPixel(s[0] * k / 255, s[1] * k / 255, s[2] * k / 255, 255);
      } else {
        o[x] = PackPixel(s[0], s[1], s[2], 255);
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  out = std::move(result);
  return true;
}

bool EncodeJpeg(const SurfaceView& view, int32_t quality, bool sampling2x1, std::vector<uint8_t>& out) {
  // Only the part of the view inside its surface is encoded. An empty result returns false and
  // leaves out untouched.
  SurfaceView v = view.Clipped();
  if (!v.Valid()) return false;
  jpeg_compress_struct cinfo;
  JpegError err{};
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = JpegErrorExit;
  err.base.emit_message = JpegSilence;
  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;
  std::vector<uint8_t> row(static_cast<size_t>(v.width) * 3);
  // On a libjpeg error the memory destination's buffer is freed here, because out is never filled.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &bufferSize);
  cinfo.image_width = static_cast<JDIMENSION>(v.width);
  cinfo.image_height = static_cast<JDIMENSION>(v.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Quality is clamped to 1..100, so 0 becomes 1 and 150 becomes 100.
  jpeg_set_quality(&cinfo, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
  // A luma factor of 2 against chroma factors of 1 halves the colour resolution across each row. A
  // factor of 1 keeps full colour resolution.
  cinfo.comp_info[0].h_samp_factor = sampling2x1 ? 2 : 1;
  cinfo.comp_info[0].v_samp_factor = 1;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    int32_t y = static_cast<int32_t>(cinfo.next_scanline);
    for (int32_t x = 0; x < v.width; ++x) {
      // Only R, G and B are written; alpha is dropped.
      uint32_t p = v.At(x, y);
      row[x * 3] = static_cast<uint8_t>(PixelR(p));
      row[x * 3 + 1] = static_cast<uint8_t>(PixelG(p));
      row[x * 3 + 2] = static_cast<uint8_t>(PixelB(p));
    }
    JSAMPROW rowPtr = row.data();
    jpeg_write_scanlines(&cinfo, &rowPtr, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The library's buffer is copied into out, then released with free.
  out.assign(buffer, buffer + bufferSize);
  std::free(buffer);
  return true;
}
