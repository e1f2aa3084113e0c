// The screen mask: steps recorded and replayed, AND and OR, fills, and
// pictures drawn through the layer.
#include "presentation/screen_mask.h"

#include "picture_fixture.h"
#include "platform/render/renderer.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_effects.h"

namespace {

class ScreenMaskTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    PlatformSetScreenMode(64, 32);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget();
    gPixelScale = 1;
    ResetScreenMask();
    // A white 8 x 4 mask and a 4 x 4 mask white on its left half.
    PixelStore white(8, 4, true, PackPixel(255, 255, 255, 255));
    folder_.Write("Data/white.png", WritePngFile(white, 6));
    PixelStore half(4, 4, true, PackPixel(0, 0, 0, 255));
    for (int32_t y = 0; y < 4; ++y) half.Row(y)[0] = half.Row(y)[1] = PackPixel(255, 255, 255, 255);
    folder_.Write("Data/half.png", WritePngFile(half, 6));
  }
  void TearDown() override {
    ResetScreenMask();
    PictureTest::TearDown();
  }

  static std::vector<int32_t> Layer() {
    std::vector<int32_t> bytes;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 64; ++x) bytes.push_back(PlatformGetMaskScreenByte(x, y));
    return bytes;
  }
};

TEST_F(ScreenMaskTest, StepsAreRecordedAndARebuildGivesTheSameLayer) {
  EXPECT_FALSE(MaskScreenExists());
  gScreenMask.Load(2, 2, 1, 0, "white.png");  // OR a white block
  EXPECT_TRUE(MaskScreenExists());
  ASSERT_EQ(gScreenMask.steps.size(), 2u);  // the fill of 0 first
  EXPECT_EQ(gScreenMask.steps[0], (std::array<int32_t, 3>{ScreenMaskFillStep, -1, 0}));
  EXPECT_EQ(PlatformGetMaskScreenByte(3, 3), 255);
  EXPECT_EQ(PlatformGetMaskScreenByte(1, 1), 0);
  gScreenMask.Load(4, 2, 0, 1, "half.png");  // AND, centred on (4, 2): drawn at (2, 0)
  EXPECT_EQ(gScreenMask.steps.back(), (std::array<int32_t, 3>{2, 0, 0}));
  EXPECT_EQ(PlatformGetMaskScreenByte(3, 3), 255);
  EXPECT_EQ(PlatformGetMaskScreenByte(4, 3), 0);
  gScreenMask.Load(-20000, 0, 1, 0, "white.png");
  EXPECT_EQ(gScreenMask.steps.back()[0], -9998);
  gScreenMask.Load(0, 0, 2, 0, "white.png");  // mode 2 draws and records nothing
  EXPECT_EQ(gScreenMask.steps.size(), 4u);
  const std::vector<int32_t> before = Layer();
  gScreenMask.Rebuild();
  EXPECT_EQ(Layer(), before);
  EXPECT_EQ(gScreenMask.steps.size(), 4u);
  // A clear leaves one fill of 0 and an all-zero layer, also after a rebuild.
  ClearScreenMasks();
  EXPECT_TRUE(gScreenMask.masks.empty());
  EXPECT_EQ(gScreenMask.steps.size(), 1u);
  gScreenMask.Rebuild();
  EXPECT_EQ(Layer(), std::vector<int32_t>(64 * 32, 0));
}

TEST_F(ScreenMaskTest, AMissingMaskIsReportedOnceAndStillRecorded) {
  gScreenMask.Load(0, 0, 0, 0, "none.png");
  gScreenMask.Load(0, 0, 0, 0, "none.png");
  EXPECT_EQ(TakeReports().size(), 1u);
  EXPECT_EQ(gScreenMask.masks.at("none.png").get(), -1);
  EXPECT_EQ(gScreenMask.steps.size(), 3u);
}

TEST_F(ScreenMaskTest, PicturesThatUseTheMaskAreDrawnThroughIt) {
  PixelStore red(8, 8, true, PackPixel(255, 0, 0, 255));
  folder_.Write("Data/red.png", WritePngFile(red, 6));
  PictureShowArgs a;
  ShowPictures(1, 1, "red.png", a, false);
  a.x = 20;
  ShowPictures(2, 2, "red.png", a, false);
  gScreenMask.Fill(0);
  gScreenMask.Load(0, 0, 1, 0, "half.png");  // the left half of picture 1 shows
  ApplyPictureEffect(1, 1, PictureEffectMaskOn, 0, 0, 0, 0);
  EXPECT_EQ(gPictures[0].maskUse, 1);
  EXPECT_EQ(gPictures[1].maskUse, 0);
  DrawPictureLayer(0);
  EXPECT_EQ(BackBuffer()->At(1, 1) | 0xFF000000u, PackPixel(255, 0, 0, 255));
  EXPECT_EQ(BackBuffer()->At(3, 1) | 0xFF000000u, PackPixel(0, 0, 0, 255));
  EXPECT_EQ(BackBuffer()->At(23, 1) | 0xFF000000u, PackPixel(255, 0, 0, 255));  // picture 2 ignores it
  EXPECT_FALSE(Renderer().maskEnabled);                                         // the layer walk switched masking off
  // A fill of 1 lets all of picture 1 show.
  gScreenMask.Fill(1);
  EXPECT_EQ(gScreenMask.steps.size(), 1u);
  DrawPictureLayer(0);
  EXPECT_EQ(BackBuffer()->At(3, 1) | 0xFF000000u, PackPixel(255, 0, 0, 255));
}

}  // namespace
