/*
 * Exercises the drawing API on a 32 x 24 back buffer: whole, part, stretched, rotated, quad and
 * tiled image draws with nearest and bilinear sampling, shape primitives, the mask screen, derived
 * images and reloads, image parts, capture and saving, flips and rule transitions, and image
 * filters. The PlatformDraw fixture resets images, mask, screen mode, target, blend, brightness
 * and filter before each test and clears the target, so every test starts on black. Several tests
 * also compare the whole frame with a stored golden image and expect an empty report.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/golden_compare.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/image_files.h"

namespace {

// Opaque colours used in expectations; kBlack is what a cleared back buffer reads.
constexpr uint32_t kRed = PackPixel(255, 0, 0, 255);
constexpr uint32_t kGreen = PackPixel(0, 255, 0, 255);
constexpr uint32_t kBlue = PackPixel(0, 0, 255, 255);
constexpr uint32_t kYellow = PackPixel(255, 255, 0, 255);
constexpr uint32_t kBlack = PackPixel(0, 0, 0, 255);

// 4 x 4: red, green / blue, yellow quadrants; the top-left pixel is white
// and the bottom-right one transparent, so orientation and transparency show.
PixelStore Quadrants() {
  PixelStore p(4, 4, true);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) p.Row(y)[x] = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kYellow);
  p.Row(0)[0] = PackPixel(255, 255, 255, 255);
  // Packed 0 is a fully transparent pixel, so transparent draws leave the background visible
  // there.
  p.Row(3)[3] = 0;
  return p;
}

// Encodes the store as PNG in memory and loads it through the platform API, returning the new
// image handle.
int32_t ImageOf(const PixelStore& p) {
  auto file = WritePngFile(p, 6);
  return PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

// Shared fixture: the renderer is global, so SetUp puts every setting back and TearDown drops
// images and the mask screen a test created.
class PlatformDraw : public testing::Test {
 protected:
  void SetUp() override {
    PlatformDeleteAllImages(0);
    PlatformDeleteMaskScreen();
    PlatformSetScreenMode(32, 24);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetDrawFilter(0);
    PlatformClearDrawTargetAll();
  }
  void TearDown() override {
    PlatformDeleteMaskScreen();
    PlatformDeleteAllImages(0);
    PlatformSetBlendMode(0, 255);
  }
  uint32_t At(int32_t x, int32_t y) { return BackBuffer()->At(x, y); }
  // Compares the whole back buffer with the named golden image; the tests expect an empty string.
  std::string Golden(const std::string& name) { return CompareWithGolden(*BackBuffer(), name); }
};

}  // namespace

TEST_F(PlatformDraw, WholePartAndStretchedDrawsWithNearestSampling) {
  int32_t image = ImageOf(Quadrants());
  // The 4 x 4 image at (1, 1) covers columns and rows 1 to 4, so source pixel (3, 3), the
  // transparent one, lands on (4, 4).
  PlatformDrawImage(1, 1, image, 1);
  EXPECT_EQ(At(1, 1), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(4, 4), kBlack);  // the transparent pixel lets the black through
  EXPECT_EQ(At(5, 1), kBlack);  // exclusive far edge

  // Destination (6, 1), source (2, 2), size 2 x 2.
  PlatformDrawImagePart(6, 1, 2, 2, 2, 2, image, 1);  // yellow quadrant only
  EXPECT_EQ(At(6, 1), kYellow);
  // (7, 2) takes source (3, 3), the transparent pixel of the yellow quadrant, so the background
  // shows.
  EXPECT_EQ(At(7, 2), kBlack);

  // Stretched x3, x2 into (10, 1)-(22, 9): source pixel (0, 0) fills 3 x 2.
  PlatformDrawImageStretched(10, 1, 22, 9, image, 1);
  // Columns 10 to 21 take three pixels per source column and rows 1 to 8 two per source row; (12,
  // 2) is the last pixel of source (0, 0).
  EXPECT_EQ(At(12, 2), PackPixel(255, 255, 255, 255));
  // Column 13 begins source column 1, which is red in row 0.
  EXPECT_EQ(At(13, 2), kRed);
  // (21, 8) maps to source (3, 3), the transparent corner.
  EXPECT_EQ(At(21, 8), kBlack);
  EXPECT_EQ(At(22, 1), kBlack);

  // Mirrored: the right edge given first.
  PlatformDrawImageStretched(31, 10, 23, 18, image, 1);
  // Reversed x runs from 31 down to 23, two pixels per source column, so column 30 takes source
  // column 0, the white corner in row 0.
  EXPECT_EQ(At(30, 10), PackPixel(255, 255, 255, 255));
  // Column 23 is the last destination column and takes source column 3, green.
  EXPECT_EQ(At(23, 10), kGreen);

  // Float rectangle: pixel centres decide (1.4 .. 5.6 covers columns 1..5).
  PlatformDrawImageStretchedF(1.4f, 12.0f, 5.6f, 16.0f, image, 0);
  // Column 0's centre, 0.5, lies left of 1.4, so that column is not drawn.
  EXPECT_EQ(At(0, 12), kBlack);
  EXPECT_EQ(At(5, 12), kGreen);
  // Column 6's centre, 6.5, lies past 5.6.
  EXPECT_EQ(At(6, 12), kBlack);
  EXPECT_EQ(At(4, 15), kYellow);  // opaque draw: the transparent pixel shows its colour (black here)
  EXPECT_EQ(Golden("stretch_nearest"), "");
}

TEST_F(PlatformDraw, RotatedAndQuadDrawsWithNearestSampling) {
  int32_t image = ImageOf(Quadrants());
  // A quarter turn clockwise about the image centre: the white corner goes
  // to the top right.
  PlatformDrawImageRotatedF(6.0f, 6.0f, 2.0, std::acos(0.0), image, 1);
  // Scale 2 about (6, 6) makes an 8 x 8 square covering 2 to 9 on both axes; after the quarter
  // turn the blue bottom-left quadrant is top left.
  EXPECT_EQ(At(9, 2), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(2, 2), kBlue);
  EXPECT_EQ(At(2, 9), kBlack);  // the transparent corner, now bottom left
  // Rotated about its own top-left corner by 45 degrees, x2.
  PlatformDrawImageRotated(20, 2, 0, 0, 2.0, 2.0, std::acos(0.0) / 2, image, 1);
  // Fast form with separate scales and mirroring.
  PlatformDrawImageRotatedFast(26.0f, 18.0f, 2.0f, 2.0f, 1.5f, 1.0f, 0.0f, image, 1, 1, 0);
  // The image point (2, 2) goes to (26, 18); x scale 1.5 spans columns 23 to 29 and y scale 1 rows
  // 16 to 19, and the x mirror puts source column 0 at the right.
  EXPECT_EQ(At(28, 16), PackPixel(255, 255, 255, 255));  // mirrored: white at the right
  // Free corners: an axis-aligned quad equals a stretch.
  PlatformDrawImageQuadF(2, 14, 10, 14, 10, 22, 2, 22, image, 1);
  // The corners span 8 x 8 at twice the size: (3, 15) takes source (0, 0), (9, 15) source (3, 0)
  // and (3, 21) source (0, 3).
  EXPECT_EQ(At(3, 15), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(9, 15), kGreen);
  EXPECT_EQ(At(3, 21), kBlue);
  EXPECT_EQ(Golden("rotate_nearest"), "");
}

TEST_F(PlatformDraw, BilinearFilterBlendsNeighboursAndKeepsTransparentTexelsOut) {
  PixelStore two(2, 1, true);
  two.Row(0)[0] = kRed;
  two.Row(0)[1] = PackPixel(0, 0, 255, 0);  // transparent blue must not tint
  int32_t image = ImageOf(two);
  PlatformSetDrawFilter(1);
  // Two texels stretched over eight pixels, four pixels per texel, with bilinear sampling.
  PlatformDrawImageStretched(0, 0, 8, 1, image, 1);
  for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(PixelB(At(x, 0)), 0u) << x;
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_GT(PixelR(At(4, 0)), 0u);
  EXPECT_LT(PixelR(At(4, 0)), 255u);  // fading out towards the transparent texel
  // Column 7's centre maps to source x 1.875, past the transparent texel's centre at 1.5, so no
  // red reaches it.
  EXPECT_EQ(At(7, 0), kBlack);
}

TEST_F(PlatformDraw, ShapesCoverPixelCentresWithExclusiveFarEdges) {
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  // A frame with far corner (5, 4) covers columns 1 to 4 and rows 1 to 3.
  PlatformDrawBox(1, 1, 5, 4, white, 0);  // frame 4 x 3
  EXPECT_EQ(At(1, 1), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(4, 3), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(2, 2), kBlack);
  EXPECT_EQ(At(5, 1), kBlack);
  // A filled box from (7, 1) to (9, 3) covers only columns 7 to 8 and rows 1 to 2.
  PlatformDrawBox(7, 1, 9, 3, white, 1);
  EXPECT_EQ(At(8, 2), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(9, 2), kBlack);
  // The line's far end is exclusive as well: x 19 is lit, x 20 is not.
  PlatformDrawLine(11, 1, 20, 1, white, 1);
  EXPECT_EQ(At(19, 1), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(20, 1), kBlack);
  PlatformDrawLine(11, 3, 20, 9, PlatformGetColorCode(255, 0, 0), 2);
  PlatformDrawTriangle(1, 6, 9, 6, 5, 12, PlatformGetColorCode(0, 255, 0), 1);
  EXPECT_EQ(At(5, 7), kGreen);
  PlatformDrawTriangle(22, 2, 30, 2, 26, 10, white, 0);
  PlatformDrawOval(8, 17, 6, 4, PlatformGetColorCode(0, 0, 255), 1);
  EXPECT_EQ(At(8, 17), kBlue);
  EXPECT_EQ(At(1, 13), kBlack);
  PlatformDrawOval(24, 17, 6, 5, white, 0, 1);
  // Drawn as an outline, so the centre keeps the background.
  EXPECT_EQ(At(24, 17), kBlack);
  // Translucent frames blend every pixel once.
  PlatformSetBlendMode(1, 128);
  PlatformDrawBox(12, 11, 16, 13, white, 0);
  // A frame two rows high is all edge; a single blend of white at 128 over black gives 255 * 128 /
  // 255 = 128, while a corner blended twice would come to about 192.
  EXPECT_EQ(At(12, 11), PackPixel(128, 128, 128, 255));
  EXPECT_EQ(At(13, 12), PackPixel(128, 128, 128, 255));
  PlatformSetBlendMode(0, 255);
  EXPECT_EQ(Golden("shapes"), "");
}

TEST_F(PlatformDraw, TiledFillRepeatsFromTheOrigin) {
  int32_t image = ImageOf(Quadrants());
  PlatformDrawImageTiled(2, 2, 14, 10, 2, 0, 1.0, 0.0, image, 1);
  // Offset (2, 0) starts the tiling in source column 2, green in row 0; two pixels on, the source
  // wraps back to column 0, the white corner.
  EXPECT_EQ(At(2, 2), kGreen);  // starts two pixels into the image
  EXPECT_EQ(At(4, 2), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(14, 2), kBlack);
  // A second tiling at scale 2.0 with the 0.3 argument, checked only through the golden image.
  PlatformDrawImageTiled(16, 2, 30, 22, 0, 0, 2.0, 0.3, image, 1);
  EXPECT_EQ(Golden("tiled"), "");
}

TEST_F(PlatformDraw, MaskBytesWeighDrawingOnTheBackBufferOnly) {
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  // Mask image: left half white (shows), right half black (hidden).
  PixelStore maskPicture(8, 4, true, PackPixel(0, 0, 0, 255));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) maskPicture.Row(y)[x] = PackPixel(255, 255, 255, 255);
  // An 8 x 4 picture: mask columns 0 to 3 give 255 and columns 4 to 7 give 0.
  folder.Write("mask.png", WritePngFile(maskPicture, 2));
  // The mask screen has to exist before masks are drawn onto it or read back.
  ASSERT_EQ(PlatformCreateMaskScreen(), 0);
  int32_t mask = PlatformLoadMask(folder.Utf8() + "mask.png");
  ASSERT_GT(mask, 0);
  int32_t w, h;
  PlatformGetMaskSize(mask, &w, &h);
  EXPECT_EQ(w, 8);
  // A new mask screen starts as all zero.
  EXPECT_EQ(PlatformGetMaskScreenByte(0, 0), 0);
  // OR at (2, 2) sets screen columns 2 to 5 of rows 2 to 5 to 255; column 6 takes mask column 4,
  // which is 0.
  PlatformDrawMask(2, 2, mask, 1);  // OR
  EXPECT_EQ(PlatformGetMaskScreenByte(2, 2), 255);
  EXPECT_EQ(PlatformGetMaskScreenByte(6, 2), 0);
  // At x -3 the mask spans screen columns -3 to 4: its white half falls on columns -3 to 0 and its
  // black half clears columns 1 to 4 of rows 0 to 3.
  PlatformDrawMask(-3, 0, mask, 0);  // AND clears the columns it covers but its left half
  EXPECT_EQ(PlatformGetMaskScreenByte(2, 2), 0);
  EXPECT_EQ(PlatformGetMaskScreenByte(5, 2), 255);  // outside the AND rectangle: kept
  // 0 and 1 are the drawing modes used here; 2 is rejected with -1.
  EXPECT_EQ(PlatformDrawMask(0, 0, mask, 2), -1);

  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  PlatformSetMaskEnabled(1);
  // A white box over the whole screen shows only where the mask byte allows, such as column 5 of
  // row 2, kept at 255 by the OR; (0, 0) has byte 0.
  PlatformDrawBox(0, 0, 32, 24, white, 1);
  EXPECT_EQ(At(5, 2), PackPixel(255, 255, 255, 255));
  EXPECT_EQ(At(0, 0), kBlack);
  // Draw targets are not masked.
  int32_t target = PlatformMakeDrawTarget(2, 2, 0);
  PlatformSetDrawTarget(target);
  PlatformDrawBox(0, 0, 2, 2, white, 1);
  EXPECT_EQ(PlatformGetImagePixel(target, 0, 0), PackPixel(255, 255, 255, 255));
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetMaskEnabled(0);
  EXPECT_EQ(Golden("mask"), "");

  // Filling with 1 sets every byte to 255, including the far corner.
  PlatformFillMaskScreen(1);
  EXPECT_EQ(PlatformGetMaskScreenByte(31, 23), 255);
  PlatformDeleteAllMasks();
  // After PlatformDeleteAllMasks the old handle makes PlatformDrawMask fail with -1.
  EXPECT_EQ(PlatformDrawMask(0, 0, mask, 1), -1);
}

TEST_F(PlatformDraw, DerivedCellsDrawTheReloadedPixels) {
  int32_t sheet = ImageOf(Quadrants());
  std::vector<int32_t> cells;
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 2; ++x) cells.push_back(PlatformDeriveImage(x * 2, y * 2, 2, 2, sheet));
  PixelStore swapped = Quadrants();
  for (auto& p : swapped.pixels)
    if (PixelA(p)) p = PackPixel(PixelB(p), PixelG(p), PixelR(p), 255);  // red <-> blue
  auto file = WritePngFile(swapped, 6);
  // Reloads new pixels under the sheet's handle, which the cells were derived from.
  ASSERT_EQ(PlatformReloadImageFromMemory(file.data(), static_cast<int64_t>(file.size()), sheet), 0);
  for (size_t i = 0; i < cells.size(); ++i)
    PlatformDrawImageStretched(2 + 8 * static_cast<int32_t>(i), 4, 8 + 8 * static_cast<int32_t>(i), 10, cells[i], 1);
  // (7, 9) is the bottom-right pixel of cell 0's draw, taken from sheet pixel (1, 1), which the
  // swap turned from red to blue.
  EXPECT_EQ(At(7, 9), kBlue);  // cell 0 was red before the reload
  EXPECT_EQ(Golden("derived_reload"), "");
}

// A part of an image draws the bytes of the image derived from it, in every
// draw that takes one; a part that could not be derived draws nothing.
TEST_F(PlatformDraw, ImagePartsDrawAsTheImagesDerivedFromThem) {
  const int32_t sheet = ImageOf(MakeTestPicture(14, 12, true));
  // Cell x and y are relative to the sheet, so a part of the cell at (1, 2) reads sheet pixels
  // from (3, 5).
  const int32_t cell = PlatformDeriveImage(2, 3, 10, 8, sheet);  // a view: the offsets add up
  ASSERT_NE(cell, -1);
  using Draw = std::function<int32_t(const PlatformImagePart&, int32_t image)>;
  // When given -2, each draw uses the PlatformImagePart overload; otherwise it draws the derived
  // handle, with the same geometry and flags in both forms.
  const std::pair<const char*, Draw> draws[] = {
      {"stretched, own size",
       [](const PlatformImagePart& part, int32_t image) {
         return image != -2 ? PlatformDrawImageStretched(3, 2, 3 + part.width, 2 + part.height, image, 1)
                            : PlatformDrawImageStretched(3, 2, 3 + part.width, 2 + part.height, part, 1);
       }},
      {"stretched, mirrored",
       [](const PlatformImagePart& part, int32_t image) {
         return image != -2 ? PlatformDrawImageStretched(20, 3, 2, 21, image, 1)
                            : PlatformDrawImageStretched(20, 3, 2, 21, part, 1);
       }},
      {"turned",
       [](const PlatformImagePart& part, int32_t image) {
         return image != -2 ? PlatformDrawImageRotatedFast(15, 11, 2.5f, 1.5f, 2.2f, 1.7f, 0.6f, image, 1, 1, 0)
                            : PlatformDrawImageRotatedFast(15, 11, 2.5f, 1.5f, 2.2f, 1.7f, 0.6f, part, 1, 1, 0);
       }},
      {"turned about the centre",
       [](const PlatformImagePart& part, int32_t image) {
         return image != -2 ? PlatformDrawImageRotatedF(16, 12, 1.8, -0.9, image, 1, 0, 1)
                            : PlatformDrawImageRotatedF(16, 12, 1.8, -0.9, part, 1, 0, 1);
       }},
      {"corners",
       [](const PlatformImagePart& part, int32_t image) {
         return image != -2 ? PlatformDrawImageQuadF(2, 3, 27, 1, 30, 22, 4, 18, image, 1)
                            : PlatformDrawImageQuadF(2, 3, 27, 1, 30, 22, 4, 18, part, 1);
       }},
  };
  // Fields are image, x, y, width, height; the first three fit inside their image, while the last
  // four ask for pixels the derivation must refuse.
  const PlatformImagePart parts[] = {
      {cell, 1, 2, 6, 5},
      {cell, 0, 0, 10, 8},
      {sheet, 0, 0, 14, 12},
      // Not derivable: past the cell, outside it, empty, not an image.
      {cell, 5, 2, 6, 5},
      {cell, -1, 0, 4, 4},
      {cell, 2, 2, 0, 3},
      {0, 0, 0, 2, 2},
  };
  // Mode 1 at 200 blends with the background, so differences in coverage or sampling change the
  // bytes.
  PlatformSetBlendMode(1, 200);
  for (int32_t filter : {0, 1}) {
    PlatformSetDrawFilter(filter);
    for (const PlatformImagePart& part : parts) {
      // Derived once per part; the result is -1 when the part cannot be derived.
      const int32_t derived = PlatformDeriveImage(part.x, part.y, part.width, part.height, part.image);
      for (const auto& [what, draw] : draws) {
        SCOPED_TRACE(std::string(what) + " filter " + std::to_string(filter) + " part " + std::to_string(part.x) + "," +
                     std::to_string(part.y) + " " + std::to_string(part.width) + "x" + std::to_string(part.height));
        PlatformClearDrawTargetAll();
        // The derived handle's draw sets the expected frame and return value.
        const int32_t derivedResult = draw(part, derived);
        const std::vector<uint32_t> expected = BackBuffer()->pixels;
        PlatformClearDrawTargetAll();
        // Something must be drawn exactly when the part could be derived.
        EXPECT_EQ(expected != BackBuffer()->pixels, derived != -1) << "drew something";
        EXPECT_EQ(draw(part, -2), derivedResult);
        EXPECT_EQ(BackBuffer()->pixels, expected);
      }
      // Only a successfully derived handle is deleted.
      if (derived != -1) PlatformDeleteHandle(derived);
    }
  }
  PlatformSetDrawFilter(0);
}

TEST_F(PlatformDraw, CaptureCopiesTheCurrentTargetAndSavingWritesFiles) {
  // Fills the left half, columns 0 to 15, over the black background.
  PlatformDrawBox(0, 0, 16, 24, PlatformGetColorCode(10, 200, 30), 1);
  int32_t still = PlatformMakeDrawTarget(32, 24, 0);
  // Captures the whole screen into a target of the same size.
  ASSERT_EQ(PlatformCaptureScreen(0, 0, 32, 24, still), 0);
  EXPECT_EQ(PlatformGetImagePixel(still, 15, 23), PackPixel(10, 200, 30, 255));
  EXPECT_EQ(PlatformGetImagePixel(still, 16, 0), kBlack);
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  EXPECT_EQ(PlatformSaveImagePng(still, folder.Utf8() + "shot.png", 6), 0);
  // 95 is the JPEG quality; the output is lossy, hence the tolerance of 6 below.
  EXPECT_EQ(PlatformSaveScreenJpeg(0, 0, 32, 24, folder.Utf8() + "shot.jpg", 95, 1), 0);
  // Saving into a folder that does not exist returns -1.
  EXPECT_EQ(PlatformSaveImagePng(still, folder.Utf8() + "no/such/folder/x.png", 6), -1);
  int32_t back = PlatformLoadImage(folder.Utf8() + "shot.png");
  EXPECT_EQ(PlatformGetImagePixel(back, 0, 0), PackPixel(10, 200, 30, 255));
  int32_t jpeg = PlatformLoadImage(folder.Utf8() + "shot.jpg");
  int32_t w, h;
  EXPECT_EQ(PlatformGetImageSize(jpeg, &w, &h), 0);
  EXPECT_EQ(w, 32);
  EXPECT_NEAR(static_cast<int>(PixelG(PlatformGetImagePixel(jpeg, 4, 4))), 200, 6);
}

TEST_F(PlatformDraw, FlipShowsTheBackBufferAndTransitionsFadeByTheRule) {
  PlatformDrawBox(0, 0, 32, 24, PlatformGetColorCode(1, 2, 3), 1);
  // With the headless backend every flip counts one present and keeps the frame it showed.
  int32_t before = PlatformHeadlessPresentCount();
  PlatformFlipScreen();
  EXPECT_EQ(PlatformHeadlessPresentCount(), before + 1);
  EXPECT_EQ(PlatformHeadlessLastFrame().At(31, 23), PackPixel(1, 2, 3, 255));

  // Rule: dark on the left, light on the right.
  PixelStore rule(32, 1, true);
  // The rule's grey rises with x: x * 8, from 0 at the left to 248 at column 31.
  for (int32_t x = 0; x < 32; ++x) rule.Row(0)[x] = PackPixel(x * 8, x * 8, x * 8, 255);
  int32_t ruleImage = ImageOf(rule);
  int32_t old = ImageOf(PixelStore(32, 24, true, kRed));
  PlatformClearDrawTargetAll();
  PlatformSetBlendMode(1, 255);
  PlatformDrawTransitionImage(0, 0, old, ruleImage, 0, 64);
  EXPECT_EQ(At(0, 0), kRed);  // border 0: all shown
  PlatformClearDrawTargetAll();
  // At border 160, column 0 (rule 0) is already hidden while column 31 (rule 248) still shows.
  PlatformDrawTransitionImage(0, 0, old, ruleImage, 160, 64);
  EXPECT_EQ(At(0, 5), kBlack);  // dark rule pixels go first
  EXPECT_EQ(At(31, 5), kRed);
  PlatformClearDrawTargetAll();
  // Border 255 is above every rule value, at most 248, so the whole screen is hidden.
  PlatformDrawTransitionImage(0, 0, old, ruleImage, 255, 64);
  EXPECT_EQ(At(31, 23), kBlack);
  PlatformSetBlendMode(0, 255);
}

TEST_F(PlatformDraw, FiltersChangeImagesInPlace) {
  int32_t image = ImageOf(PixelStore(4, 4, true, PackPixel(200, 100, 50, 255)));
  // Filter 6 inverts: 255 - 200, 255 - 100, 255 - 50 give (55, 155, 205).
  EXPECT_EQ(PlatformFilterImage(image, 6), 0);
  EXPECT_EQ(PlatformGetImagePixel(image, 0, 0), PackPixel(55, 155, 205, 255));
  EXPECT_EQ(PlatformFilterImage(image, 7, 55, 205, 100, 0, 255), 0);  // levels stretch 55..205 to 0..255
  // Levels check: green (155 - 55) * 255 / 150 = 170; red 55 maps to 0 and blue 205 to 255.
  EXPECT_EQ(PlatformGetImagePixel(image, 0, 0), PackPixel(0, 170, 255, 255));
  // Hue turned by 180 degrees: pure red becomes cyan; brightness -255 black.
  int32_t red = ImageOf(PixelStore(2, 2, true, kRed));
  PlatformFilterImage(red, 5, 0, 180, 0, 0);
  EXPECT_EQ(PlatformGetImagePixel(red, 0, 0), PackPixel(0, 255, 255, 255));
  // A brightness of -255 takes every channel to 0.
  PlatformFilterImage(red, 5, 1, 0, 0, -255);
  EXPECT_EQ(PlatformGetImagePixel(red, 1, 1), kBlack);
  // Blur spreads a dot and keeps the total roughly.
  PixelStore dot(9, 9, true, kBlack);
  dot.Row(4)[4] = PackPixel(255, 255, 255, 255);
  int32_t blurred = ImageOf(dot);
  // A blur of 8 at strength 100 lowers the lit pixel and spreads some light to its neighbour.
  EXPECT_EQ(PlatformFilterImage(blurred, 1, 8, 100), 0);
  EXPECT_LT(PixelR(PlatformGetImagePixel(blurred, 4, 4)), 255u);
  EXPECT_GT(PixelR(PlatformGetImagePixel(blurred, 5, 4)), 0u);
  EXPECT_EQ(PlatformFilterImage(blurred, 1, 8, 0), 0);  // strength 0 changes nothing
  // An unknown filter type and an invalid handle both return -1.
  EXPECT_EQ(PlatformFilterImage(blurred, 42), -1);
  EXPECT_EQ(PlatformFilterImage(-1, 6), -1);
}
