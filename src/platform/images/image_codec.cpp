/*
 * Picks a decoder from the file's leading bytes and routes the data to it, so a file's name or
 * extension plays no part. Detection checks PNG, JPEG, BMP and TIFF in that order, each only when
 * enough bytes are present, so a short or empty buffer is reported as Unknown. The dispatcher
 * passes the decoder's result and error text through unchanged and writes its own message only for
 * unrecognised data.
 */
#include "platform/images/image_codec.h"

#include <cstring>

ImageFileFormat DetectImageFileFormat(const uint8_t* data, size_t size) {
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageFileFormat::Png;
  if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFileFormat::Jpeg;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') return ImageFileFormat::Bmp;
  // TIFF is recognised in both byte orders: "II" little-endian with 42 then 0, or "MM" big-endian
  // with 0 then 42.
  if (size >= 4 && ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
                    (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42)))
    return ImageFileFormat::Tiff;
  return ImageFileFormat::Unknown;
}

const char* ImageFileFormatName(ImageFileFormat format) {
  switch (format) {
    case ImageFileFormat::Png: return "PNG";
    case ImageFileFormat::Jpeg: return "JPEG";
    case ImageFileFormat::Bmp: return "BMP";
    case ImageFileFormat::Tiff: return "TIFF";
    default: return "unknown";
  }
}

bool DecodeImageFile(const uint8_t* data, size_t size, PixelStore& out, std::string& error) {
  // With a null pointer, every signature check above needs size bytes and fails, so the call ends
  // in the unsupported-format message instead of reading memory.
  if (!data) size = 0;
  switch (DetectImageFileFormat(data, size)) {
    case ImageFileFormat::Png: return DecodePng(data, size, out, error);
    case ImageFileFormat::Jpeg: return DecodeJpeg(data, size, out, error);
    case ImageFileFormat::Bmp: return DecodeBmp(data, size, out, error);
    case ImageFileFormat::Tiff: return DecodeTiff(data, size, out, error);
    default: break;
  }
  error = "unsupported image format (not PNG, JPEG, BMP or TIFF)";
  return false;
}
