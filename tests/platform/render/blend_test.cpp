/*
 * Checks the renderer's blend arithmetic on single pixels against values worked out by hand. A
 * table of cases drives one loop: each case paints an opaque target, draws a one-pixel PNG image
 * under a chosen mode, parameter, brightness and source alpha, and reads the back buffer. Other
 * tests check the clamping of brightness, parameter and colour codes, alpha combining on an alpha
 * draw target, and BlendAlphaRun against BlendPixel applied pixel by pixel. Blend mode and
 * brightness are global state, so tests reset them when done.
 */
#include "platform/render/blend.h"

#include <gtest/gtest.h>

#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "support/writers/image_files.h"

namespace {

// One row of the matrix: transparent is the flag passed to PlatformDrawImage, sourceAlpha is the
// alpha of the single source pixel, and r, g, b are the target pixel after the draw.
struct BlendCase {
  int32_t mode, param;
  int32_t br, bg, bb;  // draw brightness
  uint32_t sourceAlpha;
  int32_t transparent;
  uint32_t r, g, b;  // expected target, worked out by hand
};

// Target (100, 150, 200); source (200, 100, 50). Values are x / 255 rounded.
const BlendCase kCases[] = {
    {0, 255, 255, 255, 255, 255, 1, 200, 100, 50},  // none: replaced
    {0, 10, 255, 255, 255, 255, 1, 200, 100, 50},   // none ignores the parameter
    {0, 255, 128, 255, 0, 255, 1, 100, 100, 0},     // 200*128/255 = 100.4
    {1, 255, 255, 255, 255, 255, 1, 200, 100, 50},
    {1, 128, 255, 255, 255, 255, 1, 150, 125, 125},  // (200*128 + 100*127)/255 = 150.2 ...
    {1, 255, 255, 255, 255, 128, 1, 150, 125, 125},  // the source alpha weighs the same way
    {1, 255, 255, 255, 255, 128, 0, 200, 100, 50},   // not transparent: alpha ignored
    {1, 255, 255, 255, 255, 0, 1, 100, 150, 200},    // fully transparent: untouched
    {2, 255, 255, 255, 255, 255, 1, 255, 250, 250},  // additive, capped
    {2, 128, 255, 255, 255, 255, 1, 200, 200, 225},  // + 100, 50, 25
    {2, 255, 128, 128, 128, 255, 1, 200, 200, 225},  // brightness halves the source the same way
    {3, 255, 255, 255, 255, 255, 1, 0, 50, 150},     // subtractive, floored
    {3, 128, 255, 255, 255, 255, 1, 0, 100, 175},
    {4, 255, 255, 255, 255, 255, 1, 78, 59, 39},  // 100*200/255 = 78.4, 58.8, 39.2
    {4, 0, 255, 255, 255, 255, 1, 100, 150, 200},
    {4, 255, 255, 255, 255, 0, 1, 100, 150, 200},  // alpha 0 is not drawn
    {11, 255, 255, 255, 255, 255, 1, 78, 59, 39},
    {11, 255, 255, 255, 255, 128, 1, 89, 104, 119},  // halfway: (78*128 + 100*127)/255 = 88.96 ...
    {10, 255, 255, 255, 255, 255, 1, 55, 155, 205},  // inverted source
    {10, 128, 255, 255, 255, 255, 1, 77, 153, 203},  // (55*128 + 100*127)/255 = 77.4 ...
    {99, 128, 255, 255, 255, 255, 1, 200, 100, 50},  // unknown modes draw as none
};

}  // namespace

TEST(PlatformBlend, ModeBrightnessMatrixOnKnownPixels) {
  // A 2 x 1 screen holds the drawn pixel at (0, 0) and one neighbour that must keep its painted
  // colour.
  PlatformSetScreenMode(2, 1);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  // Mask and bilinear filter are off so that neither alters the computed pixel.
  PlatformSetMaskEnabled(0);
  PlatformSetDrawFilter(0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " param " << c.param << " brightness " << c.br << ","
                                    << c.bg << "," << c.bb << " alpha " << c.sourceAlpha);
    // The target is painted under mode 0 and full brightness, whatever the previous case left set,
    // so it starts as exactly (100, 150, 200) every time.
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformDrawBox(0, 0, 2, 1, PlatformGetColorCode(100, 150, 200), 1);
    // A fresh image per case because the source alpha differs; it is deleted right after the draw.
    auto file = WritePngFile(PixelStore(1, 1, true, PackPixel(200, 100, 50, c.sourceAlpha)), 6);
    int32_t image = PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()));
    PlatformSetBlendMode(c.mode, c.param);
    PlatformSetDrawBrightness(c.br, c.bg, c.bb);
    // Worked case: mode 3 at param 255 subtracts the source and floors at zero, 100 - 200 gives 0,
    // 150 - 100 gives 50, 200 - 50 gives 150, the (0, 50, 150) row.
    PlatformDrawImage(0, 0, image, c.transparent);
    PlatformDeleteHandle(image);
    uint32_t got = BackBuffer()->At(0, 0);
    EXPECT_EQ(PixelR(got), c.r);
    EXPECT_EQ(PixelG(got), c.g);
    EXPECT_EQ(PixelB(got), c.b);
    EXPECT_EQ(PixelA(got), 255u);
    EXPECT_EQ(BackBuffer()->At(1, 0), PackPixel(100, 150, 200, 255));  // the neighbour is untouched
  }
  PlatformSetBlendMode(0, 255);
  PlatformSetDrawBrightness(255, 255, 255);
}

TEST(PlatformBlend, BrightnessAndParameterAreLimitedToTheirRanges) {
  // The box below shows the clamping: brightness becomes (0, 255, 128), so 200 gives 0, 200 and
  // 200 * 128 / 255 = 100.4, rounded to 100.
  PlatformSetDrawBrightness(-20, 300, 128);
  PlatformSetBlendMode(1, 999);
  int32_t mode, param;
  PlatformGetBlendMode(&mode, &param);
  EXPECT_EQ(param, 255);
  PlatformSetScreenMode(1, 1);
  PlatformSetBlendMode(0, 255);
  PlatformDrawBox(0, 0, 1, 1, PlatformGetColorCode(200, 200, 200), 1);
  EXPECT_EQ(BackBuffer()->At(0, 0), PackPixel(0, 200, 100, 255));
  PlatformSetDrawBrightness(255, 255, 255);
  // Colour codes clamp as well: 300 gives 0xFF, -1 gives 0, and 18 is kept as 0x12.
  EXPECT_EQ(PlatformGetColorCode(300, -1, 18), 0xFF0012u);
}

TEST(PlatformBlend, AlphaTargetsCombineAlphaAsOver) {
  // A half-transparent red over a half-transparent blue target.
  int32_t target = PlatformMakeDrawTarget(1, 1, 1);
  PlatformSetDrawTarget(target);
  PlatformSetBlendMode(0, 255);
  auto blue = WritePngFile(PixelStore(1, 1, true, PackPixel(0, 0, 255, 128)), 6);
  auto red = WritePngFile(PixelStore(1, 1, true, PackPixel(255, 0, 0, 128)), 6);
  int32_t b = PlatformCreateImageFromMemory(blue.data(), static_cast<int64_t>(blue.size()));
  int32_t r = PlatformCreateImageFromMemory(red.data(), static_cast<int64_t>(red.size()));
  PlatformDrawImage(0, 0, b, 1);  // mode 0 copies, alpha included
  EXPECT_EQ(PlatformGetImagePixel(target, 0, 0), PackPixel(0, 0, 255, 128));
  PlatformSetBlendMode(1, 255);
  PlatformDrawImage(0, 0, r, 1);
  // out alpha = 128 + 128 * 127 / 255 = 192; red = 255 * 128 / 192 = 170.
  uint32_t p = PlatformGetImagePixel(target, 0, 0);
  EXPECT_EQ(PixelA(p), 192u);
  EXPECT_EQ(PixelR(p), 170u);
  // Blue comes only from the target: 255 * 128 * 127 / 255 / 192 = 84.7, rounded to 85.
  EXPECT_EQ(PixelB(p), 85u);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetBlendMode(0, 255);
  PlatformDeleteAllImages(0);
}

TEST(PlatformBlend, FastAlphaRunsGiveTheSameBytesAsTheGeneralBlend) {
  // Every alpha level against a spread of colours and parameters, through
  // the four-at-a-time run and its scalar tail.
  std::vector<uint32_t> src, dst;
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so the data are the same on every run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (uint32_t a = 0; a < 256; ++a)
    for (int k = 0; k < 7; ++k) {
      // Seven pixels for each of the 256 alpha levels, 1792 in all, each with a random colour.
      src.push_back((next() & 0x00FFFFFFu) | (a << 24));
      dst.push_back(next() | 0xFF000000u);
    }
  for (uint32_t param : {0u, 1u, 128u, 254u, 255u}) {
    // opaqueBits 0 keeps the source alpha and matches transparent = true in BlendSetup; 0xFF000000
    // is the run's counterpart of transparent = false.
    for (uint32_t opaqueBits : {0u, 0xFF000000u}) {
      BlendSetup setup;
      setup.mode = 1;
      setup.param = param;
      setup.transparent = opaqueBits == 0;
      std::vector<uint32_t> expected = dst, got = dst;
      for (size_t i = 0; i < src.size(); ++i) BlendPixel(expected[i], src[i], setup);
      BlendAlphaRun(got.data(), src.data(), static_cast<int32_t>(src.size()), param, opaqueBits);
      ASSERT_EQ(got, expected) << "param " << param << " opaque " << opaqueBits;
    }
  }
}
