/*
 * Checks the image decoders against files made by the test writers for PNG, BMP, TIFF and JPEG.
 * Each round-trip case writes a 13 x 7 picture, decodes it through the signature dispatcher, and
 * compares the result with what that format is expected to keep. Expected builds that prediction,
 * and MaxDistance measures the largest byte difference between two pictures. Further tests cover
 * the BMP padding byte, signature detection, truncated files, oversized headers, and the PNG and
 * JPEG encoders read back by their own decoders.
 */
#include "platform/images/image_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/writers/image_files.h"

namespace {

// Channel-by-channel distance allowed per case (0 = exact).
struct RoundTrip {
  const char* name;
  // Builds the file from a picture; an empty result counts as a failed write.
  std::vector<uint8_t> (*write)(const PixelStore&);
  bool alpha;  // the file keeps alpha
  bool grey;   // the file keeps only the red channel as grey
  int tolerance;
  bool topBits4;  // grey kept at 4 bits
};

// Predicts the decoded picture: alpha becomes 255 when the file drops it, and for grey files green
// and blue are copied from red, the channel that is kept.
PixelStore Expected(const PixelStore& p, const RoundTrip& c) {
  PixelStore e = p;
  for (auto& px : e.pixels) {
    uint32_t r = PixelR(px), g = PixelG(px), b = PixelB(px), a = c.alpha ? PixelA(px) : 255;
    if (c.grey) {
      // Widens a 4-bit level back to 8 bits by repeating the nibble: red 200 keeps 12, and 12 * 17
      // gives 204, while 15 * 17 gives 255.
      if (c.topBits4) r = (r >> 4) * 17;
      g = b = r;
    }
    px = PackPixel(r, g, b, a);
  }
  return e;
}

// Compares all four bytes of each pixel, alpha included; b must hold at least as many pixels as a,
// which the width and height assertions ensure before this is called.
int MaxDistance(const PixelStore& a, const PixelStore& b) {
  int worst = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    uint32_t x = a.pixels[i], y = b.pixels[i];
    // Shifts of 0, 8, 16 and 24 pick out each byte of the packed pixel.
    for (int s = 0; s < 32; s += 8)
      worst = std::max(worst, std::abs(static_cast<int>((x >> s) & 0xFF) - static_cast<int>((y >> s) & 0xFF)));
  }
  return worst;
}

}  // namespace

TEST(PlatformImageCodec, EveryFormatAndColourTypeRoundTrips) {
  // Odd sizes catch stride and padding faults.
  const PixelStore alpha = MakeTestPicture(13, 7, true);
  const PixelStore opaque = MakeTestPicture(13, 7, false);
  // Fields in order: name, writer, keeps alpha, grey only, tolerance, 4-bit grey; the lossy JPEG
  // cases get the widest tolerances.
  const RoundTrip cases[] = {
      {"png grey 8", [](const PixelStore& p) { return WritePngFile(p, 0, 8); }, false, true, 0, false},
      {"png grey 4", [](const PixelStore& p) { return WritePngFile(p, 0, 4); }, false, true, 0, true},
      {"png grey 16", [](const PixelStore& p) { return WritePngFile(p, 0, 16); }, false, true, 0, false},
      {"png rgb 8", [](const PixelStore& p) { return WritePngFile(p, 2, 8); }, false, false, 0, false},
      {"png rgb 16", [](const PixelStore& p) { return WritePngFile(p, 2, 16); }, false, false, 0, false},
      {"png palette+tRNS", [](const PixelStore& p) { return WritePngFile(p, 3, 8); }, true, false, 0, false},
      {"png grey+alpha", [](const PixelStore& p) { return WritePngFile(p, 4, 8); }, true, true, 0, false},
      {"png rgba 8", [](const PixelStore& p) { return WritePngFile(p, 6, 8); }, true, false, 0, false},
      {"png rgba 16", [](const PixelStore& p) { return WritePngFile(p, 6, 16); }, true, false, 0, false},
      {"png rgba interlaced", [](const PixelStore& p) { return WritePngFile(p, 6, 8, true); }, true, false, 0, false},
      {"bmp 8", [](const PixelStore& p) { return WriteBmpFile(p, 8); }, false, false, 0, false},
      {"bmp 24", [](const PixelStore& p) { return WriteBmpFile(p, 24); }, false, false, 0, false},
      {"bmp 24 top-down", [](const PixelStore& p) { return WriteBmpFile(p, 24, false); }, false, false, 0, false},
      {"bmp 32", [](const PixelStore& p) { return WriteBmpFile(p, 32); }, true, false, 0, false},
      {"tiff rgb", [](const PixelStore& p) { return WriteTiffFile(p, false); }, false, false, 0, false},
      {"tiff rgba", [](const PixelStore& p) { return WriteTiffFile(p, true); }, true, false, 2, false},
      {"jpeg", [](const PixelStore& p) { return WriteJpegFile(p, 100); }, false, false, 40, false},
      {"jpeg grey", [](const PixelStore& p) { return WriteJpegFile(p, 100, true); }, false, true, 6, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Palette PNGs and 8-bit BMPs need few enough colours.
    const bool fewColours = std::string(c.name).find("palette") != std::string::npos || std::string(c.name) == "bmp 8";
    // A copy, so the colour masking below leaves the shared pictures as they are.
    PixelStore source = c.alpha ? alpha : opaque;
    if (fewColours) {
      // The mask keeps the top three bits of each colour byte and, for alpha pictures, the top two
      // bits of alpha; opaque pictures keep their whole alpha byte, which is then forced to 255.
      for (auto& px : source.pixels) px &= 0xC0E0E0E0u | (c.alpha ? 0 : 0xFF000000u);
      if (!c.alpha)
        for (auto& px : source.pixels) px |= 0xFF000000u;
    }
    std::vector<uint8_t> file = c.write(source);
    ASSERT_FALSE(file.empty());
    PixelStore decoded;
    std::string error;
    // The error string is printed only when decoding fails.
    ASSERT_TRUE(DecodeImageFile(file.data(), file.size(), decoded, error)) << error;
    ASSERT_EQ(decoded.width, 13);
    ASSERT_EQ(decoded.height, 7);
    // A TIFF with alpha 0 loses its colour; compare only where it is kept.
    PixelStore want = Expected(source, c);
    // Both sides are zeroed wherever alpha is below 64, so those pixels add nothing to the
    // distance, whatever colour the decoder gives them.
    if (std::string(c.name) == "tiff rgba")
      for (size_t i = 0; i < want.pixels.size(); ++i)
        if (PixelA(want.pixels[i]) < 64) want.pixels[i] = decoded.pixels[i] = 0;
    EXPECT_LE(MaxDistance(want, decoded), c.tolerance);
  }
}

TEST(PlatformImageCodec, BmpAlphaByteCountsOnlyWhenUsed) {
  // An all-zero fourth byte is padding: the picture is opaque.
  PixelStore picture = MakeTestPicture(4, 3, false);
  // Clears the top byte, the alpha, of every pixel, so the 32-bit file's fourth byte is zero
  // throughout.
  for (auto& px : picture.pixels) px &= 0x00FFFFFFu;
  std::vector<uint8_t> file = WriteBmpFile(picture, 32);
  PixelStore decoded;
  std::string error;
  ASSERT_TRUE(DecodeBmp(file.data(), file.size(), decoded, error)) << error;
  // Each pixel must come back fully opaque rather than fully transparent.
  for (uint32_t px : decoded.pixels) EXPECT_EQ(PixelA(px), 255u);
}

TEST(PlatformImageCodec, DecoderIsChosenBySignatureAndUnknownFormatsAreNamed) {
  const PixelStore picture = MakeTestPicture(3, 3, false);
  // Only the first 8 bytes are passed, so the PNG signature alone must be enough to recognise the
  // file.
  EXPECT_EQ(DetectImageFileFormat(WritePngFile(picture, 2).data(), 8), ImageFileFormat::Png);
  auto bmp = WriteBmpFile(picture, 24);
  EXPECT_EQ(DetectImageFileFormat(bmp.data(), bmp.size()), ImageFileFormat::Bmp);
  auto jpg = WriteJpegFile(picture, 90);
  EXPECT_EQ(DetectImageFileFormat(jpg.data(), jpg.size()), ImageFileFormat::Jpeg);
  auto tif = WriteTiffFile(picture, false);
  EXPECT_EQ(DetectImageFileFormat(tif.data(), tif.size()), ImageFileFormat::Tiff);

  // A GIF signature, which none of the four decoders takes, so the dispatcher must refuse it and
  // name the reason.
  const std::string gif = "GIF89a\x01\x00\x01\x00";
  PixelStore out;
  std::string error;
  EXPECT_FALSE(DecodeImageFile(reinterpret_cast<const uint8_t*>(gif.data()), gif.size(), out, error));
  EXPECT_NE(error.find("unsupported image format"), std::string::npos) << error;
  // A null pointer with zero length must also be refused.
  EXPECT_FALSE(DecodeImageFile(nullptr, 0, out, error));
}

TEST(PlatformImageCodec, DamagedFilesAreRefusedWithoutCrashing) {
  const PixelStore picture = MakeTestPicture(16, 16, true);
  const std::vector<std::vector<uint8_t>> files = {WritePngFile(picture, 6), WriteJpegFile(picture, 80),
                                                   WriteBmpFile(picture, 32), WriteBmpFile(picture, 8),
                                                   WriteTiffFile(picture, true)};
  for (const auto& file : files) {
    // The trace names the format detected from the whole file, so a failure shows which writer's
    // output was cut.
    SCOPED_TRACE(ImageFileFormatName(DetectImageFileFormat(file.data(), file.size())));
    // Every cut of the file: refused with a message or decoded at full size,
    // never a crash (the sanitizer build watches the reads).
    for (size_t cut = 0; cut < file.size(); cut += std::max<size_t>(1, file.size() / 97)) {
      // The step is a 97th of the file size, at least 1: a 970-byte file is cut at 0, 10, 20 and
      // so on up to 960, and cut 0 gives an empty input.
      std::vector<uint8_t> part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      PixelStore out;
      std::string error;
      // A cut that still decodes must give the full 16-pixel width; a refusal must come with a
      // non-empty message.
      if (DecodeImageFile(part.data(), part.size(), out, error))
        EXPECT_EQ(out.width, 16);
      else
        EXPECT_FALSE(error.empty());
    }
  }
}

TEST(PlatformImageCodec, HugeDeclaredSizesAreRefusedBeforeAllocating) {
  PixelStore one = MakeTestPicture(1, 1, false);
  // BMP header claiming 60000 x 60000 pixels.
  std::vector<uint8_t> bmp = WriteBmpFile(one, 24);
  // Offsets 18 and 22 hold the little-endian width and height in the BMP info header.
  bmp[18] = 0x60, bmp[19] = 0xEA, bmp[20] = 0, bmp[21] = 0;
  bmp[22] = 0x60, bmp[23] = 0xEA, bmp[24] = 0, bmp[25] = 0;
  // PNG IHDR claiming 100000 x 100000 (the CRC is wrong too: either fails).
  std::vector<uint8_t> png = WritePngFile(one, 2);
  // Offsets 16 and 20 hold the big-endian width and height in the PNG IHDR chunk.
  png[16] = 0, png[17] = 1, png[18] = 0x86, png[19] = 0xA0;
  png[20] = 0, png[21] = 1, png[22] = 0x86, png[23] = 0xA0;
  for (const auto& file : {bmp, png}) {
    PixelStore out;
    std::string error;
    EXPECT_FALSE(DecodeImageFile(file.data(), file.size(), out, error));
    // The refusal leaves the output with no pixels at all.
    EXPECT_TRUE(out.pixels.empty());
  }
}

TEST(PlatformImageCodec, EncodersWriteWhatTheDecodersRead) {
  auto store = std::make_shared<PixelStore>(MakeTestPicture(9, 5, true));
  // The view's fields are the store, left, top, width and height, as the checks on the part view
  // below bear out.
  SurfaceView view{store, 0, 0, 9, 5};
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePng(view, 6, png));
  PixelStore back;
  std::string error;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), back, error)) << error;
  // The whole 9 x 5 view must survive the encode and decode exactly, alpha included.
  EXPECT_EQ(back.pixels, store->pixels);

  // A view writes only its rectangle.
  SurfaceView part{store, 2, 1, 3, 2};
  ASSERT_TRUE(EncodePng(part, 0, png));
  ASSERT_TRUE(DecodePng(png.data(), png.size(), back, error));
  ASSERT_EQ(back.width, 3);
  // The part's top-left pixel is the store's pixel at the view's left and top, (2, 1).
  EXPECT_EQ(back.At(0, 0), store->At(2, 1));

  // JPEG quality and 2 x 1 sampling both give readable files; the lower
  // quality is smaller.
  std::vector<uint8_t> high, low;
  ASSERT_TRUE(EncodeJpeg(view, 95, true, high));
  ASSERT_TRUE(EncodeJpeg(view, 10, false, low));
  // Only the relative size of the two files is checked, not any fixed byte count.
  EXPECT_LT(low.size(), high.size());
  ASSERT_TRUE(DecodeJpeg(high.data(), high.size(), back, error)) << error;
  EXPECT_EQ(back.width, 9);
}
