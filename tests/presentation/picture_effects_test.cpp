// Picture effects, filters on the effect screen, and copying pictures.
#include "presentation/picture_effects.h"

#include "data/files/save_buffer.h"
#include "picture_fixture.h"
#include "platform/golden_compare.h"
#include "platform/render/render_paths.h"
#include "platform/render/renderer.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_render.h"
#include "presentation/picture_values.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"

namespace {

class PictureEffectsTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    PlatformSetScreenMode(64, 32);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget();
    gPixelScale = 1;
    // Four pixels of known colours in a row, 2 pixels high.
    PixelStore image(4, 2, true, 0);
    const uint32_t colours[4] = {PackPixel(10, 20, 30, 255), PackPixel(60, 200, 130, 255), PackPixel(255, 0, 0, 255),
                                 PackPixel(0, 0, 0, 255)};
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x) image.Row(y)[x] = colours[x];
    folder_.Write("Data/known.png", WritePngFile(image, 6));
  }

  static void Show(int32_t number) {
    PictureShowArgs a;
    ShowPictures(number, number, "known.png", a, false);
  }

  static uint32_t ImagePixel(const Game_Picture& p, int32_t x) {
    return PlatformGetImagePixel(p.image, x, 0) | 0xFF000000u;
  }
};

TEST_F(PictureEffectsTest, TimesAndColoursFollowTheFrameSpeedAndThePacking) {
  EXPECT_EQ(PictureEffectTime(120), 120);
  gFrameSpeed = 2;
  const int32_t times[][2] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {120, 60}};
  for (const auto& t : times) EXPECT_EQ(PictureEffectTime(t[0]), t[1]) << t[0];
  gFrameSpeed = 1;
  Show(1);
  Game_Picture& p = gPictures[0];
  p.ApplyEffect(PictureEffectFlash, 255, -300, 3, 10);
  EXPECT_EQ(p.flashColor, 200 << 16 | 0 << 8 | 101);
  p.ApplyEffect(PictureEffectFlash, -1, 1, 0, 10);
  EXPECT_EQ(p.flashColor, PictureNeutralColor);
}

TEST_F(PictureEffectsTest, EasedEffectsStartFromWhatIsShown) {
  Show(1);
  Game_Picture& p = gPictures[0];
  p.ApplyEffect(PictureEffectTone, 100, 0, 0, 10);  // red 150 over 10 frames
  RunFrames(5);
  // A second tone starts from the red level shown now: 150 - 50 x 5 / 10.
  p.ApplyEffect(PictureEffectTone, 0, 0, 0, 10);
  EXPECT_EQ((p.startToneColor >> 16) & 0xFF, 125);
  // Point zoom from rest: the centre jumps; while zooming it glides.
  p.ApplyEffect(PictureEffectPointZoom, 40, 20, 200, 10);
  EXPECT_EQ(p.startPointZoomCenterX, 40);
  RunFrames(5);
  p.ApplyEffect(PictureEffectPointZoom, 0, 0, 100, 10);
  EXPECT_EQ(p.startPointZoomPercent, 150);
  EXPECT_EQ(p.startPointZoomCenterX, 40);
}

TEST_F(PictureEffectsTest, PatternAnimationAndResetRunAsTheCountersSay) {
  PictureShowArgs a;
  a.divX = 4;
  ShowPictures(1, 1, "known.png", a, false);
  Game_Picture& p = gPictures[0];
  p.ApplyEffect(PictureEffectAnimOnce, 1, 4, 0, 5);
  std::vector<int32_t> seen;
  for (int32_t i = 0; i < 25; ++i) {
    RunFrames(1);
    if (seen.empty() || seen.back() != p.pattern) seen.push_back(p.pattern);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(p.animStepFrames, 0);
  // The reset stops a flash and a blink and keeps the filters.
  p.ApplyEffect(PictureEffectFlash, 100, 0, 0, 30);
  p.ApplyEffect(PictureEffectBlink, 100, 0, 0, 30);
  p.ApplyEffect(PictureEffectInvert, 0, 0, 0, 0);
  p.ApplyEffect(PictureEffectReset, 0, 0, 0, 0);
  EXPECT_EQ(p.flashFramesLeft, 0);
  EXPECT_EQ(p.blinkPeriod, 0);
  EXPECT_EQ(p.toneColor, PictureNeutralColor);
  EXPECT_EQ(p.filters.size(), 1u);
}

// Every image a picture shows has one owner: the image cache, the system
// state (the screen captures) or, for an effect screen, the picture. A
// reload makes them anew without keeping the old ones, and a cleared list
// leaves none behind.
TEST_F(PictureEffectsTest, ReloadsAndAClearedListLeaveNoImageBehind) {
  const int32_t before = PlatformGetImageHandleCount();
  Show(1);
  ApplyPictureEffect(1, 1, PictureEffectInvert, 0, 0, 0, 0);
  PictureShowArgs a;
  ShowPictures(2, 2, "<SCREENSHOT>", a, false);
  ASSERT_EQ(gPictures.size(), 2u);
  const int32_t shown = PlatformGetImageHandleCount();
  for (const int32_t mode : {1, 0, 1, 1}) {
    SCOPED_TRACE(mode);
    ReloadPictureImages(mode);
    EXPECT_EQ(PlatformGetImageHandleCount(), shown);
    EXPECT_EQ(ImagePixel(gPictures[0], 0), PackPixel(245, 235, 225, 255));     // still inverted
    EXPECT_EQ(PlatformGetImageSize(gPictures[1].image, nullptr, nullptr), 0);  // the capture still shows
  }
  gPictures.Clear(true);
  RebuildGameSystem();  // the captures go with the system state that took them
  EXPECT_EQ(PlatformGetImageHandleCount(), before);
}

TEST_F(PictureEffectsTest, FiltersChangeTheEffectScreenOnly) {
  Show(1);
  Show(2);  // shares the cached image
  Game_Picture& p = gPictures[0];
  const int32_t own = p.image;
  // Invert is exact.
  ApplyPictureEffect(1, 1, PictureEffectInvert, 0, 0, 0, 0);
  ASSERT_NE(p.effectScreen.get(), -1);
  EXPECT_EQ(p.image, p.effectScreen.get());
  EXPECT_EQ(p.savedImage, own);
  EXPECT_EQ(ImagePixel(p, 0), PackPixel(245, 235, 225, 255));
  EXPECT_EQ(PlatformGetImagePixel(own, 0, 0) | 0xFF000000u, PackPixel(10, 20, 30, 255));
  EXPECT_EQ(gPictures[1].image, own);
  // A second filter acts on the same screen: inverting back.
  ApplyPictureEffect(1, 1, PictureEffectInvert, 0, 0, 0, 0);
  EXPECT_EQ(ImagePixel(p, 0), PackPixel(10, 20, 30, 255));
  EXPECT_EQ(p.filters.size(), 2u);
  // Removing the filters gives the own image and cells back.
  ApplyPictureEffect(1, 1, PictureEffectRemoveFilters, 0, 0, 0, 0);
  EXPECT_EQ(p.effectScreen.get(), -1);
  EXPECT_EQ(p.image, own);
  EXPECT_TRUE(p.filters.empty());
  EXPECT_EQ(p.cells.size(), 1u);

  // Levels (60, 200, 0, 255): 60 becomes 0 and 200 becomes 255.
  ApplyPictureEffect(1, 1, PictureEffectLevels, 60, 200, 0, 255);
  EXPECT_EQ(PixelR(ImagePixel(p, 1)), 0u);
  EXPECT_EQ(PixelG(ImagePixel(p, 1)), 255u);
  ApplyPictureEffect(1, 1, PictureEffectRemoveFilters, 0, 0, 0, 0);
  // Hue turned by 180 degrees makes red cyan.
  ApplyPictureEffect(1, 1, PictureEffectHsbRelative, 180, 0, 0, 0);
  EXPECT_EQ(ImagePixel(p, 2), PackPixel(0, 255, 255, 255));
}

TEST_F(PictureEffectsTest, FiltersSkipTextShapesAndAFailedEffectScreen) {
  PictureShowArgs a;
  a.divX = 10;
  a.divY = 10;
  ShowPictures(1, 1, "<SQUARE>", a, true);
  ShowStringPictures(2, 2, "Hi", a);
  ApplyPictureEffect(1, 2, PictureEffectBlur, 5, 0, 0, 0);
  EXPECT_TRUE(gPictures[0].filters.empty());
  EXPECT_TRUE(gPictures[1].filters.empty());
  // No effect screen can be made: the picture keeps its own image.
  Show(3);
  Game_Picture& p = gPictures[2];
  const int32_t own = p.image;
  p.imageWidth = 0;
  ApplyPictureEffect(3, 3, PictureEffectInvert, 0, 0, 0, 0);
  EXPECT_EQ(p.effectScreen.get(), -1);
  EXPECT_EQ(p.image, own);
  EXPECT_EQ(PlatformGetImagePixel(own, 0, 0) | 0xFF000000u, PackPixel(10, 20, 30, 255));
}

TEST_F(PictureEffectsTest, CopyingAFilteredPictureGivesEachCopyItsOwnEffectScreen) {
  Show(1);
  Show(10);
  Show(12);
  ApplyPictureEffect(1, 1, PictureEffectBlur, 5, 0, 0, 0);
  const int32_t sourceScreen = gPictures[0].effectScreen.get();
  ApplyPictureEffect(10, 12, PictureEffectCopy, 1, 0, 0, 0);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 10, 11, 12}));
  std::set<int32_t> screens{sourceScreen};
  for (size_t i = 1; i < 4; ++i) {
    const Game_Picture& c = gPictures[i];
    EXPECT_NE(c.effectScreen.get(), -1);
    EXPECT_EQ(c.filters.size(), 1u);
    screens.insert(c.effectScreen.get());
  }
  EXPECT_EQ(screens.size(), 4u);
  // Releasing one copy leaves the others and the source alone.
  const int32_t other = gPictures[2].effectScreen.get();
  gPictures[1].ReleaseEffectScreen();
  EXPECT_NE(PlatformGetImagePixel(other, 0, 0), 0u);
  EXPECT_NE(PlatformGetImagePixel(sourceScreen, 0, 0), 0u);
  // Moving 1 to 5 removes it; a copy to its own single number does nothing.
  ApplyPictureEffect(5, 5, PictureEffectMove, 1, 0, 0, 0);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 10, 11, 12}));
  ApplyPictureEffect(5, 5, PictureEffectMove, 5, 0, 0, 0);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 10, 11, 12}));
  // A range wider than INT32_MAX is reported and copies nothing.
  CopyPicture(-2147483647 - 1, 0, 5, false);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 10, 11, 12}));
  EXPECT_EQ(TakeReports().size(), 1u);
}

TEST_F(PictureEffectsTest, DrawingShowsToneFadeAndUnknownBlendKinds) {
  Show(1);
  Game_Picture& p = gPictures[0];
  p.targetX = p.startX = 10;
  // Tone red -100 (level 50): the red brightness falls to 0.
  p.ApplyEffect(PictureEffectTone, 0, 0, 0, 0);
  p.ApplyEffect(PictureEffectTone, -100, 0, 0, 0);
  DrawPictureLayer(0);
  EXPECT_EQ(BackBuffer()->At(11, 0) | 0xFF000000u, PackPixel(0, 200, 130, 255));
  p.ApplyEffect(PictureEffectTone, 0, 0, 0, 0);
  // A blend kind past the table draws without blending, even half opaque.
  p.blendMode = 9;
  p.opacity = p.startOpacity = 128;
  PlatformClearDrawTarget();
  DrawPictureLayer(0);
  EXPECT_EQ(BackBuffer()->At(12, 0) | 0xFF000000u, PackPixel(255, 0, 0, 255));
  // Opacity 200 fading out over 30 frames: parameter 100 with 15 left.
  p.blendMode = 0;
  p.opacity = p.startOpacity = 200;
  p.Erase(30, 0, PictureNoToneBit);
  RunFrames(15);
  DrawPictureLayer(0);
  EXPECT_EQ(p.drawnOpacity, 100);
}

TEST_F(PictureEffectsTest, GradationEndsInTheLastColour) {
  PlatformSetScreenMode(120, 16);
  PictureShowArgs a;
  a.divX = 100;
  a.divY = 4;
  ShowPictures(1, 1, "<GRADX-900-009>", a, true);
  ASSERT_EQ(gPictures[0].shapeParameter, 900009);
  DrawPictureLayer(0);
  EXPECT_EQ(BackBuffer()->At(0, 1) | 0xFF000000u, PackPixel(255, 0, 0, 255));
  EXPECT_EQ(BackBuffer()->At(99, 1) | 0xFF000000u, PackPixel(3, 0, 252, 255));
}

TEST_F(PictureEffectsTest, GoldenSceneWithSeveralEffectsAtOnce) {
  PlatformSetScreenMode(128, 96);
  PlatformClearDrawTarget();
  PixelStore sheet(16, 16, true, 0);
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x)
      sheet.Row(y)[x] = PackPixel(static_cast<uint32_t>(x * 16), static_cast<uint32_t>(y * 16), 160, 255);
  folder_.Write("Data/sheet.png", WritePngFile(sheet, 6));
  PixelStore mask(40, 40, true, PackPixel(0, 0, 0, 255));
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 40; ++x)
      if ((x - 20) * (x - 20) + (y - 20) * (y - 20) < 400) mask.Row(y)[x] = PackPixel(255, 255, 255, 255);
  folder_.Write("Data/round.png", WritePngFile(mask, 6));
  PictureShowArgs a;
  a.divX = 128;
  a.divY = 96;
  ShowPictures(0, 0, "<GRADY-119-911>", a, true);  // background
  auto show = [](int32_t n, int32_t x, int32_t y, int32_t zoom, int32_t angle) {
    PictureShowArgs s;
    s.x = x;
    s.y = y;
    s.zoomX = s.zoomY = zoom;
    s.angle = angle;
    s.anchor = 1;
    ShowPictures(n, n, "sheet.png", s, false);
  };
  show(1, 16, 16, 150, 0);
  ApplyPictureEffect(1, 1, PictureEffectFlash, 200, 200, 200, 10);  // half a white flash
  show(2, 48, 16, 150, 300);
  ApplyPictureEffect(2, 2, PictureEffectPivot, 6, 0, 0, 0);  // turned about a point off its centre
  show(3, 80, 16, 150, 0);
  ApplyPictureEffect(3, 3, PictureEffectTone, 100, -100, -100, 0);  // red tone
  show(4, 112, 16, 150, 0);
  ApplyPictureEffect(4, 4, PictureEffectInvert, 0, 0, 0, 0);
  show(5, 16, 56, 200, 0);
  gPictures.FindExact(5)->blendMode = 1;  // additive
  show(6, 48, 56, 150, 0);
  ApplyPictureEffect(6, 6, PictureEffectHsbRelative, 120, 0, 0, 0);
  ApplyPictureEffect(6, 6, PictureEffectBlur, 1, 0, 0, 0);
  show(7, 88, 60, 250, 0);
  ApplyPictureEffect(7, 7, PictureEffectExtraZoom, 120, 80, 0, 0);
  ApplyPictureEffect(7, 7, PictureEffectShake, 3, 0, 5, 4);
  gScreenMask.Load(88, 60, 0, 1, "round.png");  // fill 0, then the round hole by AND...
  gScreenMask.Load(88, 60, 1, 1, "round.png");  // ...and by OR
  ApplyPictureEffect(7, 7, PictureEffectMaskOn, 0, 0, 0, 0);
  RunFrames(5);
  DrawPictureLayer(0);
  EXPECT_TRUE(TakeReports().empty());
  ResetScreenMask();
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "picture_effects"), "");
}

TEST_F(PictureEffectsTest, TurnedBilinearPicturesDrawTheSameBitsOnTheFastAndTheGeneralPath) {
  PlatformSetScreenMode(160, 120);
  folder_.Write("Data/alpha.png", WritePngFile(MakeTestPicture(64, 64, true), 6));
  for (int32_t n = 0; n < 12; ++n) {
    PictureShowArgs a;
    a.x = 10 + (n * 37) % 140;
    a.y = 8 + (n * 53) % 100;
    a.anchor = 1;
    a.angle = 1 + n * 311;
    a.zoomX = 60 + n * 10;
    a.zoomY = 140 - n * 5;
    a.opacity = n % 3 == 0 ? 255 : 180;
    ShowPictures(n, n, "alpha.png", a, false);
    gPictures[static_cast<size_t>(n)].blendMode = n % 5;
  }
  const int32_t filter = PlatformGetDrawFilter();
  PlatformSetDrawFilter(1);
  auto draw = [](bool fast) {
    SetRendererFastPaths(fast);
    PlatformClearDrawTarget();
    DrawPictureLayer(0);
    return *BackBuffer();
  };
  const PixelStore general = draw(false);
  const PixelStore fast = draw(true);
  PlatformSetDrawFilter(filter);
  SetRendererFastPaths(true);
  ASSERT_EQ(general.pixels.size(), fast.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < fast.pixels.size(); ++i) differing += fast.pixels[i] != general.pixels[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  size_t drawn = 0;
  for (uint32_t p : fast.pixels) drawn += (p & 0xFFFFFFu) != 0 ? 1 : 0;
  EXPECT_GT(drawn, 1000u);
}

TEST_F(PictureEffectsTest, FiltersComeBackAfterALoadAndAGraphicsReload) {
  const int32_t savedVersion = gSaveVersion;
  const int32_t savedUtf8 = gSaveTextUtf8;
  gSaveVersion = SaveFormatVersion;
  gSaveTextUtf8 = 1;
  Show(1);
  ApplyPictureEffect(1, 1, PictureEffectInvert, 0, 0, 0, 0);
  SaveBeginMeasuringPass();
  gPictures.WriteSave();
  const int32_t size = gSavePos;
  SaveBeginWritingPass(size);
  gPictures.WriteSave();
  std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + gSavePos);
  SaveReleaseBuffer();
  gPictures.Clear(true);
  SaveBeginReading(std::move(bytes), 0);
  ASSERT_TRUE(gPictures.ReadSave(true));
  SaveReleaseBuffer();
  ASSERT_EQ(gPictures.size(), 1u);
  Game_Picture& p = gPictures[0];
  EXPECT_NE(p.effectScreen.get(), -1);
  EXPECT_EQ(ImagePixel(p, 0), PackPixel(245, 235, 225, 255));
  // A reload that makes new images builds the effect screen again.
  ReloadPictureImages(1);
  EXPECT_NE(p.effectScreen.get(), -1);
  EXPECT_EQ(p.filters.size(), 1u);
  EXPECT_EQ(ImagePixel(p, 0), PackPixel(245, 235, 225, 255));
  EXPECT_EQ(PlatformGetImagePixel(p.savedImage, 0, 0) | 0xFF000000u, PackPixel(10, 20, 30, 255));
  gSaveVersion = savedVersion;
  gSaveTextUtf8 = savedUtf8;
}

TEST_F(PictureEffectsTest, SizedPicturesGlideBetweenAnchorsAndKeepRightHandEdgesWhole) {
  PictureShowArgs a;
  a.divX = 21;
  a.divY = 11;
  a.x = 50;
  a.y = 30;
  a.anchor = 4;
  ShowPictures(1, 1, "<SQUARE>", a, true);
  Game_Picture& p = gPictures[0];
  p.zoomX = p.startZoomX = 50;
  p.Render(0);
  // Bottom right at (50, 30): the right and bottom edges sit on the point.
  EXPECT_EQ(p.drawRight, 50);
  EXPECT_EQ(p.drawBottom, 30);
  EXPECT_EQ(p.drawLeft, 39);  // 50 - 10.5, truncated
  EXPECT_EQ(p.drawTop, 19);
}

}  // namespace
