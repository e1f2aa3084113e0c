#include "presentation/picture_draw.h"

#include "data/game_data/game_basic_data.h"
#include "picture_fixture.h"
#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/render/renderer.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_values.h"
#include "presentation/screen_mask.h"
#include "presentation/text_escapes.h"

namespace {

class PictureDrawTest : public PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    PlatformSetScreenMode(96, 64);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformClearDrawTarget();
    gPixelScale = 1;
    // Four solid cells: red, green, blue, white (2 x 2 of 8 x 8).
    PixelStore sheet(16, 16, true, 0);
    const uint32_t colours[4] = {PackPixel(255, 0, 0, 255), PackPixel(0, 255, 0, 255), PackPixel(0, 0, 255, 255),
                                 PackPixel(255, 255, 255, 255)};
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) sheet.Row(y)[x] = colours[(y / 8) * 2 + x / 8];
    folder_.Write("Data/sheet.png", WritePngFile(sheet, 6));
  }

  static uint32_t Pixel(int32_t x, int32_t y) { return BackBuffer()->At(x, y) | 0xFF000000u; }

  static PictureShowArgs Args(int32_t x, int32_t y, int32_t pattern, int32_t anchor = 0) {
    PictureShowArgs a;
    a.divX = 2;
    a.divY = 2;
    a.x = x;
    a.y = y;
    a.pattern = pattern;
    a.anchor = anchor;
    return a;
  }
};

TEST_F(PictureDrawTest, LayersDrawByNumberRangeInNumberOrder) {
  ShowPictures(2, 2, "sheet.png", Args(0, 0, 2), false);  // green over red
  ShowPictures(1, 1, "sheet.png", Args(4, 0, 1), false);  // red, lower number
  ShowPictures(100000, 100000, "sheet.png", Args(40, 0, 3), false);
  ShowPictures(-1, -1, "sheet.png", Args(60, 0, 4), false);
  DrawPictureLayer(0);
  EXPECT_EQ(Pixel(6, 2), PackPixel(0, 255, 0, 255));  // 2 covers 1
  EXPECT_EQ(Pixel(10, 2), PackPixel(255, 0, 0, 255));
  EXPECT_EQ(Pixel(42, 2), PackPixel(0, 0, 0, 255));  // layer 1 not drawn yet
  DrawPictureLayer(1);
  EXPECT_EQ(Pixel(42, 2), PackPixel(0, 0, 255, 255));
  EXPECT_EQ(Pixel(62, 2), PackPixel(0, 0, 0, 255));
  DrawPictureLayer(-1);
  EXPECT_EQ(Pixel(62, 2), PackPixel(255, 255, 255, 255));
}

TEST_F(PictureDrawTest, GoldenPicturesOfEveryKind) {
  PictureShowArgs zoomed = Args(12, 12, 1, 1);
  zoomed.zoomX = 200;
  ShowPictures(1, 1, "sheet.png", zoomed, false);
  PictureShowArgs turned = Args(40, 12, 2, 1);
  turned.angle = 450;
  ShowPictures(2, 2, "sheet.png", turned, false);
  PictureShowArgs faded = Args(56, 4, 3);
  faded.opacity = 128;
  ShowPictures(3, 3, "sheet.png", faded, false);
  PictureShowArgs box = Args(4, 30, 1);
  box.divX = 20;
  box.divY = 10;
  box.colour = 200 * 65536 + 100 * 256 + 0;  // red doubled, no blue
  ShowPictures(4, 4, "<SQUARE>", box, true);
  PictureShowArgs ramp = Args(30, 30, 1);
  ramp.divX = 30;
  ramp.divY = 10;
  ShowPictures(5, 5, "<GRADX-900-009>", ramp, true);
  PictureShowArgs triangle = Args(66, 30, 1);
  triangle.divX = 20;
  triangle.divY = 16;
  ShowPictures(6, 6, "<TRI-UP>", triangle, true);
  PictureShowArgs corners = Args(0, 0, 4);
  corners.corners = {70, 4, 90, 8, 72, 20, 86, 24};
  ShowPicturesExtended(7, 7, "sheet.png", corners);
  PictureShowArgs linked = Args(4, 46, 2);
  linked.flags = PictureScrollLinkFlag;
  ShowPictures(8, 8, "sheet.png", linked, false);
  EXPECT_TRUE(TakeReports().empty());
  DrawPictureLayer(0);
  EXPECT_EQ(CompareWithGolden(*BackBuffer(), "pictures"), "");
}

// A layer's turned pictures are held and drawn together, before any other
// kind of picture and at the end of the walk: the frame is the one the
// pictures drawn one by one give, each with its own blend kind, opacity,
// brighter colour (two passes), filter switch and mask use.
TEST_F(PictureDrawTest, HeldTurnedPicturesGiveTheFrameOfPicturesDrawnOneByOne) {
  for (int32_t n = 1; n <= 30; ++n) {
    PictureShowArgs a = Args((n * 13) % 100 - 4, (n * 7) % 70 - 4, n % 4 + 1, 1);
    a.angle = n % 6 == 5 ? 0 : n * 170;
    a.zoomX = 80 + n * 9;
    a.zoomY = 120 - n * 2;
    a.opacity = 255 - n * 7;
    if (n % 3 == 0) a.colour = 150 * 65536 + 90 * 256 + 120;
    if (n % 7 == 3) {
      a.divX = 12;
      a.divY = 9;
      ShowPictures(n, n, "<SQUARE>", a, true);
    } else {
      ShowPictures(n, n, "sheet.png", a, false);
    }
  }
  ASSERT_TRUE(TakeReports().empty());
  for (size_t i = 0; i < gPictures.size(); ++i) {
    gPictures[i].blendMode = static_cast<int32_t>(i % 5);
    gPictures[i].maskUse = i % 3 == 0 ? 1 : 0;
    gPictures[i].nearestFilter = i % 4 == 1 ? 1 : 0;
  }
  gScreenMask.Fill(1);  // makes the mask layer
  auto& mask = Renderer().mask;
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : i * 29);
  const int32_t filter = PlatformGetDrawFilter();
  PlatformSetDrawFilter(1);
  PlatformClearDrawTarget();
  for (size_t i = 0; i < gPictures.size(); ++i) gPictures[i].Render(1);
  PlatformSetMaskEnabled(0);
  const std::vector<uint32_t> oneByOne = BackBuffer()->pixels;
  for (int32_t bands : {0, 1, 3, 7}) {
    SetTexturedBatchBands(bands);
    PlatformClearDrawTarget();
    DrawPictureLayer(0);
    EXPECT_EQ(BackBuffer()->pixels, oneByOne) << bands << " bands";
  }
  SetTexturedBatchBands(0);
  PlatformSetDrawFilter(filter);
  ResetScreenMask();
}

// A cut picture shows its rectangle of the cell: pixel for pixel when drawn
// plain, and in every other placement the frames pinned below (the cut is
// drawn straight from the cell, so no frame may move).
TEST_F(PictureDrawTest, CutPicturesShowTheirRectangleOfTheCell) {
  // Opaque 2 x 2 cells of 32 x 24; the cut is x 4..20, y 6..22 of a cell.
  const PixelStore sheet = MakeTestPicture(64, 48, false);
  folder_.Write("Data/cut.png", WritePngFile(sheet, 6));
  const std::string cut = "<CUT/X4-20/Y6-22>cut.png";
  ShowPictures(1, 1, cut, Args(2, 2, 4), false);
  PictureShowArgs zoomed = Args(24, 2, 1);
  zoomed.zoomX = 150;
  zoomed.zoomY = 75;
  ShowPictures(2, 2, cut, zoomed, false);
  PictureShowArgs turned = Args(64, 16, 2, 1);
  turned.angle = 300;
  turned.zoomY = 80;
  ShowPictures(3, 3, cut, turned, false);
  PictureShowArgs corners = Args(0, 0, 3);
  corners.corners = {4, 30, 30, 34, 2, 50, 34, 60};
  ShowPicturesExtended(4, 4, cut, corners);
  PictureShowArgs faded = Args(44, 40, 4);
  faded.opacity = 160;
  faded.colour = 180 * 65536 + 100 * 256 + 120;  // brighter red: a second pass
  ShowPictures(5, 5, cut, faded, false);
  ASSERT_TRUE(TakeReports().empty());
  ASSERT_EQ(gPictures.size(), 5u);
  EXPECT_EQ(gPictures[0].cellWidth, 16);
  EXPECT_EQ(gPictures[0].cellHeight, 16);

  DrawPictureLayer(0);
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      ASSERT_EQ(Pixel(2 + x, 2 + y), sheet.At(32 + 4 + x, 24 + 6 + y)) << x << "," << y;
    }
  }
  EXPECT_EQ(Pixel(18, 2), PackPixel(0, 0, 0, 255));  // the cut ends there

  struct Mode {
    int32_t dataVersion, filter;
    uint64_t hash;
  };
  const Mode modes[] = {
      {10000, 0, 3590240858002045684ull},
      {10000, 1, 6283983032927495026ull},  // bilinear
      {200, 0, 9482557622833590418ull},    // older game data: one scale for a turned picture
  };
  const int32_t filter = PlatformGetDrawFilter();
  const int32_t version = gDataVersion;
  const int32_t handles = PlatformGetImageHandleCount();
  for (const Mode& m : modes) {
    gDataVersion = m.dataVersion;
    PlatformSetDrawFilter(m.filter);
    PlatformClearDrawTarget();
    DrawPictureLayer(0);
    const std::vector<uint32_t>& pixels = BackBuffer()->pixels;
    uint64_t h = 1469598103934665603ull;
    for (uint32_t p : pixels) {
      for (int32_t b = 0; b < 4; ++b) h = (h ^ ((p >> (8 * b)) & 0xFF)) * 1099511628211ull;
    }
    EXPECT_EQ(h, m.hash) << m.dataVersion << " " << m.filter;
  }
  EXPECT_EQ(PlatformGetImageHandleCount(), handles);
  PlatformSetDrawFilter(filter);
  gDataVersion = version;
}

TEST_F(PictureDrawTest, AMovingPictureIsDrawnBetweenStartAndTarget) {
  ShowPictures(1, 1, "sheet.png", Args(0, 0, 4), false);
  gPictures[0].Move(40, 0, 4, 255, 0, 10, 100, 100, 0, PictureNoToneBit, 0, 0);
  RunFrames(5);
  DrawPictureLayer(0);
  EXPECT_EQ(Pixel(20, 2), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(Pixel(19, 2), PackPixel(0, 0, 0, 255));
  // Fading out over 4 frames: at half time half the opacity.
  PlatformClearDrawTarget();
  RunFrames(5);
  gPictures[0].Erase(4, 0, PictureNoToneBit);
  RunFrames(2);
  DrawPictureLayer(0);
  EXPECT_EQ(gPictures[0].drawnOpacity, 127);
}

TEST_F(PictureDrawTest, StringPicturesAreMeasuredAndDrawnThroughTheirTextBlock) {
  ShowPictures(1, 1, "sheet.png", Args(50, 50, 1), false);
  PictureShowArgs text = Args(10, 10, 1);
  text.time = 30;
  ShowStringPictures(1, 1, "Hi", text);
  const Game_Picture& p = gPictures[0];
  // The image is released; the text starts at its place and fades in.
  EXPECT_EQ(gPictureImageReleased.count("sheet.png"), 1u);
  EXPECT_EQ(p.image, 0);
  EXPECT_EQ(p.startX, 10);
  EXPECT_EQ(p.startOpacity, 0);
  EXPECT_GT(p.cellWidth, 0);
  EXPECT_GT(p.cellHeight, 0);
  RunFrames(30);
  gPictures[0].textBlock.showAtOnce = 1;
  gPictures[0].textBlock.shownCount = 1000000.0;
  DrawPictureLayer(0);
  bool ink = false;
  for (int32_t y = 10; y < 10 + p.cellHeight; ++y)
    for (int32_t x = 10; x < 10 + p.cellWidth; ++x) ink = ink || (Pixel(x, y) & 0xFFFFFFu) != 0;
  EXPECT_TRUE(ink);
  // An empty text is a 0 x 0 block.
  ShowStringPictures(2, 2, "", text);
  EXPECT_EQ(gPictures[1].cellWidth, 0);
  EXPECT_EQ(gPictures[1].cellHeight, 0);
}

// A report raised part way through a layer (a string picture naming a
// missing image) shows the frame as drawn so far: the turned pictures before
// it, held to be drawn together, are drawn before any other kind of draw,
// so they are in that frame, and the rest of the layer draws after it with
// nothing lost or drawn twice.
TEST_F(PictureDrawTest, AReportPartWayThroughALayerFindsTheHeldTurnedPicturesDrawn) {
  auto showTurned = [](int32_t number, int32_t x, int32_t pattern) {
    PictureShowArgs turned = Args(x, 20, pattern, 1);
    turned.angle = 900;
    turned.opacity = 128;  // a second draw would show
    ShowPictures(number, number, "sheet.png", turned, false);
  };
  showTurned(1, 20, 1);
  showTurned(3, 70, 3);
  DrawPictureLayer(0);
  const uint32_t first = Pixel(20, 20), last = Pixel(70, 20);
  ASSERT_NE(first, PackPixel(0, 0, 0, 255));
  ASSERT_NE(last, PackPixel(0, 0, 0, 255));

  ShowStringPictures(2, 2, ExpandTextEscapes({}, "\\img[nothing.png]"), Args(40, 40, 1));
  RunFrames(5);           // the text shown in full
  TakeReports();          // measuring it at the show reported it already
  ReleaseGraphicCache();  // which lets the next draw try and report it again
  PlatformClearDrawTarget();
  DrawPictureLayer(0);
  const std::vector<std::string> reports = TakeReports();
  ASSERT_FALSE(reports.empty());
  const PixelStore shown = PlatformHeadlessLastFrame();
  ASSERT_EQ(shown.width, 96);
  EXPECT_EQ(shown.At(20, 20) | 0xFF000000u, first);
  EXPECT_EQ(shown.At(70, 20) | 0xFF000000u, PackPixel(0, 0, 0, 255));
  EXPECT_EQ(Pixel(20, 20), first);
  EXPECT_EQ(Pixel(70, 20), last);
}

}  // namespace
