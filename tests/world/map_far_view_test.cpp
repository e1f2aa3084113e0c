/*
 * Tests FarViewLayer, which draws a repeating panorama or a fog image over the map; MapDrawFixture
 * builds a 20 x 15 map and reads back the drawn pixels. Each case sets the panorama or fog fields
 * of gGameSystem, builds a layer, loads its image, scrolls or draws, and compares pixels.
 */
#include "world/map_far_view.h"

#include <gtest/gtest.h>

#include "support/map_draw_fixture.h"

namespace {

class FarViewTest : public ::testing::Test, public MapDrawFixture {
 protected:
  void SetUp() override { MakeMap(20, 15, 8); }
  // The image pixel a repeating image drawn with offset (ox, oy) shows at
  // screen (x, y).
  static uint32_t Expected(int32_t x, int32_t y, int32_t ox, int32_t oy) {
    // The double modulo keeps negative differences in range: x 0 with offset 5 gives ((-5 % 700) +
    // 700) % 700 = 695.
    const int32_t ix = ((x - ox) % kW + kW) % kW, iy = ((y - oy) % kH + kH) % kH;
    // Low bytes of ix and iy go in red and green, and their high parts in blue, so each pixel of
    // the 700 x 500 image has its own colour.
    return PackPixel(static_cast<uint32_t>(ix & 0xFF), static_cast<uint32_t>(iy & 0xFF),
                     static_cast<uint32_t>(128 + (ix >> 8) * 16 + (iy >> 8)), 255);
  }
  static constexpr int32_t kW = 700, kH = 500;
};

TEST_F(FarViewTest, PanoramaDriftsAndFollowsTheScrollByItsDivisor) {
  WriteImage("Picture/far.png", MakePanoramaImage(kW, kH));
  const struct {
    const char* divisorLine;
    int32_t frames, scrollPixels, expectedX;
  } cases[] = {
      {"0", 5, 400, 5},                          // no parallax: only the drift (1 pixel a frame)
      {"1", 5, 400, (5 - 400 % kW + kW) % kW},   // moves with the map
      {"5000", 3, 100000, (3 - 100 + kW) % kW},  // limited to 999: 800,000 eighths / 999
      {"-5000", 3, 100000, 3 + 100},
  };
  for (const auto& c : cases) {
    gGameSystem.panoramaNumber = -2;
    // The file text holds the file name, then 8, 0 and the divisor line; LoadImage keeps only the
    // name.
    gGameSystem.panoramaFile = std::string("Picture/far.png\n8\n0\n") + c.divisorLine;
    gMap.scrollX = c.scrollPixels * 4;
    FarViewLayer panorama(false);
    panorama.LoadImage();
    EXPECT_EQ(gGameSystem.panoramaFile, "Picture/far.png");
    for (int32_t i = 0; i < c.frames; ++i) panorama.Scroll();
    PlatformClearDrawTargetAll();
    panorama.Draw();
    Show();
    EXPECT_EQ(panorama.drawOffsetX / 8, c.expectedX) << c.divisorLine;
    for (const auto& [x, y] : {std::pair{0, 0}, {10, 20}, {639, 479}, {c.expectedX, 0}})
      EXPECT_EQ(Pixel(x, y), Expected(x, y, c.expectedX, 0)) << c.divisorLine << " at " << x << "," << y;
  }
}

TEST_F(FarViewTest, FogBlendsByItsKindOverTheMap) {
  WriteImage("Fog/mist.png", PixelStore(640, 480, true, PackPixel(200, 50, 0, 255)));
  const struct {
    int32_t blend;
    uint32_t r, g, b;
  } cases[] = {{0, 200, 50, 0}, {1, 255, 150, 100}, {2, 0, 50, 100}, {3, 78, 19, 0}};
  for (const auto& c : cases) {
    gGameSystem.fogNumber = -2;
    gGameSystem.fogFile = "Fog/mist.png";
    gGameSystem.fogBlend = c.blend;
    gGameSystem.fogOpacity = 255;
    FarViewLayer fog(true);
    fog.LoadImage();
    PlatformSetBlendMode(0, 255);
    PlatformDrawBox(0, 0, 640, 480, PlatformGetColorCode(100, 100, 100), 1);
    fog.Draw();
    Show();
    const uint32_t p = Pixel(320, 240);
    EXPECT_NEAR(PixelR(p), c.r, 1) << c.blend;
    EXPECT_NEAR(PixelG(p), c.g, 1) << c.blend;
    EXPECT_NEAR(PixelB(p), c.b, 1) << c.blend;
  }
  // A fog that cannot be found leaves the map as it is and its text empty.
  gGameSystem.fogFile = "Fog/none.png";
  FarViewLayer fog(true);
  fog.LoadImage();
  // Image index -1 marks a fog without an image.
  EXPECT_EQ(fog.imageIndex, -1);
}

}  // namespace
