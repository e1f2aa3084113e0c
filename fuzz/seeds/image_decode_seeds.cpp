// Seeds for image_decode_fuzz: small files of every format and colour type.
#include "registry.h"
#include "support/writers/image_files.h"

namespace {

void WriteSeeds(const SeedFolder& out) {
  // 7 x 5 pictures, one with an alpha channel and one opaque.
  const PixelStore alpha = MakeTestPicture(7, 5, true);
  const PixelStore opaque = MakeTestPicture(7, 5, false);
  PixelStore few = alpha;
  // Masking each pixel to the top bits of its bytes cuts the number of distinct colours, which
  // suits the palette PNG and the 8-bit BMP.
  for (auto& p : few.pixels) p &= 0xC0E0E0E0u;
  // The second and third arguments are the PNG colour type and bit depth: 0 grey, 2 truecolour, 3
  // palette, 4 grey with alpha, 6 RGBA.
  out.Write("grey8.png", WritePngFile(opaque, 0, 8));
  out.Write("grey4.png", WritePngFile(opaque, 0, 4));
  out.Write("rgb16.png", WritePngFile(opaque, 2, 16));
  out.Write("palette.png", WritePngFile(few, 3, 8));
  out.Write("greyalpha.png", WritePngFile(alpha, 4, 8));
  out.Write("rgba.png", WritePngFile(alpha, 6, 8));
  out.Write("interlaced.png", WritePngFile(alpha, 6, 8, true));
  out.Write("colour.jpg", WriteJpegFile(opaque, 80));
  out.Write("grey.jpg", WriteJpegFile(opaque, 80, true));
  out.Write("palette.bmp", WriteBmpFile(few, 8));
  out.Write("rgb.bmp", WriteBmpFile(opaque, 24));
  out.Write("topdown.bmp", WriteBmpFile(opaque, 24, false));
  out.Write("rgba.bmp", WriteBmpFile(alpha, 32));
  out.Write("rgb.tif", WriteTiffFile(opaque, false));
  out.Write("rgba.tif", WriteTiffFile(alpha, true));
}

SeedRegistration reg("image_decode_fuzz", WriteSeeds);

}  // namespace
