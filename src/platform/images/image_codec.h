// Image file decoders and encoders. The decoder is chosen by the file's
// signature, never by its name. Every decoder checks the declared size
// against kPlatformMaxImageSide / kPlatformMaxImagePixels before it
// allocates, and reports a damaged file as a failure with a short reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/surface.h"

enum class ImageFileFormat { Unknown, Png, Jpeg, Bmp, Tiff };

ImageFileFormat DetectImageFileFormat(const uint8_t* data, size_t size);
const char* ImageFileFormatName(ImageFileFormat format);

// Decodes any supported format into an RGBA store with straight alpha.
// On failure returns false and sets `error` (for example "unsupported image
// format" or "damaged PNG file: ...").
bool DecodeImageFile(const uint8_t* data, size_t size, PixelStore& out, std::string& error);

bool DecodePng(const uint8_t* data, size_t size, PixelStore& out, std::string& error);
bool DecodeJpeg(const uint8_t* data, size_t size, PixelStore& out, std::string& error);
bool DecodeBmp(const uint8_t* data, size_t size, PixelStore& out, std::string& error);
bool DecodeTiff(const uint8_t* data, size_t size, PixelStore& out, std::string& error);

// PNG of a view: RGBA when the store has an alpha channel, else RGB.
// `level` is the zlib compression level 0..9.
bool EncodePng(const SurfaceView& view, int32_t level, std::vector<uint8_t>& out);
// Baseline JPEG; `quality` 1..100; `sampling2x1` selects 2 x 1 chroma
// subsampling (else none).
bool EncodeJpeg(const SurfaceView& view, int32_t quality, bool sampling2x1, std::vector<uint8_t>& out);
