// The image decoders (PNG, JPEG, BMP, TIFF, chosen by signature) on
// arbitrary bytes: refused or decoded, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/images/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PixelStore out;
  std::string error;
  if (DecodeImageFile(data, size, out, error)) {
    if (out.pixels.size() != static_cast<size_t>(out.width) * static_cast<size_t>(out.height)) __builtin_trap();
  }
  return 0;
}
