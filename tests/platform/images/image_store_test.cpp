/*
 * Exercises the platform's image handles: making images from memory, from files by path and as
 * blanks, reading their size and pixels, cutting derived cells that share their parent's pixels
 * and follow its reloads, and deleting one image or all of them. The fixture deletes every image
 * before and after each test, so handle counts start at zero. Other tests cover soft images that
 * outlive a bulk delete, and the draw target falling back to the back buffer when its image goes.
 * The last tests check that blank images read as their fill whatever use comes first, and that
 * they take no resident memory until used.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>

#include "platform/platform.h"
#include "support/game_folder_guard.h"
#include "support/temp_folder.h"
#include "support/writers/image_files.h"

namespace {

// Loads without an alpha file; the last argument is 0, where the mirroring test passes 1 and gets
// a left-to-right flip.
int32_t ImageFrom(const std::vector<uint8_t>& file) {
  return PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()), nullptr, 0, 1, 0);
}

// Every pixel of the w x h store is set to pixel.
PixelStore Solid(int32_t w, int32_t h, uint32_t pixel) { return PixelStore(w, h, true, pixel); }

// The process's resident memory in bytes.
int64_t ResidentBytes() {
  long pages = 0, resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  // The file gives counts of pages, total first and resident second; the resident count times 4096
  // gives bytes, and any open or parse failure returns -1.
  const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? int64_t{resident} * 4096 : -1;
}

class PlatformImages : public testing::Test {
 protected:
  void SetUp() override { PlatformDeleteAllImages(0); }
  void TearDown() override { PlatformDeleteAllImages(0); }
};

}  // namespace

TEST_F(PlatformImages, MadeFromMemoryCountedSizedAndDeleted) {
  const PixelStore picture = MakeTestPicture(6, 4, true);
  int32_t a = ImageFrom(WritePngFile(picture, 6));
  // A 3 x 2 blank with alpha; the third argument matches withAlpha in the blank-image test.
  int32_t b = PlatformMakeImage(3, 2, 1);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(PlatformGetImageHandleCount(), 2);
  int32_t w = 0, h = 0;
  EXPECT_EQ(PlatformGetImageSize(a, &w, &h), 0);
  EXPECT_EQ(w, 6);
  EXPECT_EQ(h, 4);
  EXPECT_EQ(PlatformGetImagePixel(a, 5, 3), picture.At(5, 3));
  EXPECT_EQ(PlatformGetImagePixel(b, 0, 0), 0u);  // blank with alpha: transparent black

  EXPECT_EQ(PlatformDeleteHandle(a), 0);
  // A second delete of the same handle fails rather than reaching another image.
  EXPECT_EQ(PlatformDeleteHandle(a), -1);
  EXPECT_EQ(PlatformGetImageSize(a, &w, &h), -1);
  // A failed size query writes 0 to the width it was given.
  EXPECT_EQ(w, 0);
  EXPECT_EQ(PlatformGetImageHandleCount(), 1);
  EXPECT_EQ(PlatformDeleteAllImages(0), 0);
  EXPECT_EQ(PlatformGetImageHandleCount(), 0);
  EXPECT_EQ(PlatformGetImageSize(b, &w, &h), -1);
}

TEST_F(PlatformImages, RefusedInputGivesMinusOneAndAReason) {
  const std::string junk = "not an image at all";
  // Only two arguments are passed, so the alpha file and flags take their defaults.
  EXPECT_EQ(PlatformCreateImageFromMemory(junk.data(), static_cast<int64_t>(junk.size())), -1);
  EXPECT_NE(PlatformLastImageError().find("unsupported image format"), std::string::npos);
  // A null pointer with a non-zero length is refused, and so is a negative length.
  EXPECT_EQ(PlatformCreateImageFromMemory(nullptr, 10), -1);
  EXPECT_EQ(PlatformCreateImageFromMemory(junk.data(), -5), -1);
  EXPECT_EQ(PlatformMakeImage(0, 5), -1);
  // 100000 x 100000 pixels is refused outright rather than made as a blank.
  EXPECT_EQ(PlatformMakeImage(100000, 100000), -1);
  for (int32_t bad : {0, -1, 12345}) {
    int32_t w = 7;
    // A null height pointer is accepted; the call still fails on the handle.
    EXPECT_EQ(PlatformGetImageSize(bad, &w, nullptr), -1);
    EXPECT_EQ(PlatformDrawImage(0, 0, bad, 1), -1);
    EXPECT_EQ(PlatformDeriveImage(0, 0, 1, 1, bad), -1);
  }
  // None of the refused calls left a handle behind.
  EXPECT_EQ(PlatformGetImageHandleCount(), 0);
}

TEST_F(PlatformImages, DerivedImagesStayInsideAndFollowTheParentsReload) {
  PixelStore red = Solid(8, 8, PackPixel(255, 0, 0, 255));
  red.Row(5)[6] = PackPixel(0, 0, 255, 255);
  int32_t parent = ImageFrom(WritePngFile(red, 6));
  ASSERT_GT(parent, 0);
  // Out-of-range rectangles are refused.
  for (auto r : std::vector<std::array<int32_t, 4>>{{-1, 0, 2, 2}, {7, 7, 2, 2}, {0, 0, 9, 1}, {0, 0, 0, 4}})
    EXPECT_EQ(PlatformDeriveImage(r[0], r[1], r[2], r[3], parent), -1);
  // The bottom-right quarter, after refusals above for a negative corner, a rectangle running one
  // pixel past the 8 x 8 edges, a width of 9 and a width of 0. Parent (6, 5), the blue pixel,
  // becomes cell (2, 1).
  int32_t cell = PlatformDeriveImage(4, 4, 4, 4, parent);
  ASSERT_GT(cell, 0);
  int32_t w, h;
  PlatformGetImageSize(cell, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(PlatformGetImagePixel(cell, 2, 1), PackPixel(0, 0, 255, 255));
  // A cell of a cell.
  int32_t inner = PlatformDeriveImage(2, 1, 1, 1, cell);
  // Offsets add up through the chain: cell (2, 1) is parent (6, 5), still blue.
  EXPECT_EQ(PlatformGetImagePixel(inner, 0, 0), PackPixel(0, 0, 255, 255));

  // Reloading the parent in place: same handle, new pixels in every view.
  std::vector<uint8_t> green = WritePngFile(Solid(8, 8, PackPixel(0, 255, 0, 255)), 2);
  // The reload keeps the handle and returns 0; the parent stays 8 x 8, so cell and inner map to
  // the same parent pixels, now green.
  EXPECT_EQ(PlatformReloadImageFromMemory(green.data(), static_cast<int64_t>(green.size()), parent), 0);
  EXPECT_EQ(PlatformGetImagePixel(parent, 6, 5), PackPixel(0, 255, 0, 255));
  EXPECT_EQ(PlatformGetImagePixel(cell, 2, 1), PackPixel(0, 255, 0, 255));
  EXPECT_EQ(PlatformGetImagePixel(inner, 0, 0), PackPixel(0, 255, 0, 255));

  // A failed reload leaves the pixels alone.
  const std::string junk = "junk";
  // A four-byte junk file is refused with -1, and the green pixels stay.
  EXPECT_EQ(PlatformReloadImageFromMemory(junk.data(), 4, parent), -1);
  EXPECT_EQ(PlatformGetImagePixel(parent, 0, 0), PackPixel(0, 255, 0, 255));

  // Deleting the parent keeps its cells drawable (they share the pixels).
  EXPECT_EQ(PlatformDeleteHandle(parent), 0);
  // The cell keeps reading green after its parent handle is deleted.
  EXPECT_EQ(PlatformGetImagePixel(cell, 0, 0), PackPixel(0, 255, 0, 255));

  // A smaller reloaded parent leaves a cell partly outside: reads give 0.
  int32_t big = ImageFrom(WritePngFile(Solid(8, 8, PackPixel(9, 9, 9, 255)), 2));
  // A 2 x 2 corner cell at (6, 6), the last pixels of the 8 x 8 parent.
  int32_t corner = PlatformDeriveImage(6, 6, 2, 2, big);
  std::vector<uint8_t> small = WritePngFile(Solid(4, 4, PackPixel(1, 1, 1, 255)), 2);
  // After the parent shrinks to 4 x 4, the corner's pixels lie past its edge.
  EXPECT_EQ(PlatformReloadImageFromMemory(small.data(), static_cast<int64_t>(small.size()), big), 0);
  EXPECT_EQ(PlatformGetImagePixel(corner, 0, 0), 0u);
  // Drawing the out-of-range cell still succeeds.
  EXPECT_EQ(PlatformDrawImage(0, 0, corner, 1), 0);
}

TEST_F(PlatformImages, AlphaFileAndMirroringOnLoad) {
  PixelStore colour = MakeTestPicture(4, 2, false);
  PixelStore grey = Solid(4, 2, PackPixel(128, 128, 128, 255));
  auto file = WritePngFile(colour, 2);
  // A grey PNG whose level of 128 becomes the loaded image's alpha.
  auto alphaFile = WritePngFile(grey, 0);
  int32_t image = PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()), alphaFile.data(),
                                                static_cast<int64_t>(alphaFile.size()), 1, 1);
  ASSERT_GT(image, 0);
  uint32_t p = PlatformGetImagePixel(image, 0, 0);
  EXPECT_EQ(PixelA(p), 128u);
  // With width 4 the flip maps x to 3 - x, so pixel 0 takes its colour from source column 3.
  EXPECT_EQ(p & 0x00FFFFFFu, colour.At(3, 0) & 0x00FFFFFFu);  // mirrored left to right
}

TEST_F(PlatformImages, FilesAreReadByPathAndDecodedBySignature) {
  TempFolder folder;
  GameFolderGuard game(folder.Utf8());
  const PixelStore picture = MakeTestPicture(5, 5, true);
  folder.Write("pics/misnamed.bmp", WritePngFile(picture, 6));  // PNG bytes under a BMP name
  // The .bmp name is ignored: the PNG bytes decode and the pixels match the source.
  int32_t image = PlatformLoadImage(folder.Utf8() + "pics/misnamed.bmp");
  ASSERT_GT(image, 0);
  EXPECT_EQ(PlatformGetImagePixel(image, 4, 4), picture.At(4, 4));
  // A missing file gives -1.
  EXPECT_EQ(PlatformLoadImage(folder.Utf8() + "pics/none.png"), -1);
  folder.Write("pics/other.png", WritePngFile(Solid(5, 5, PackPixel(1, 2, 3, 255)), 2));
  // Reloads by path into the same handle.
  EXPECT_EQ(PlatformReloadImage(folder.Utf8() + "pics/other.png", image), 0);
  EXPECT_EQ(PlatformGetImagePixel(image, 0, 0), PackPixel(1, 2, 3, 255));
}

TEST_F(PlatformImages, SoftImagesKeepACaptureAcrossDeleteAllImages) {
  PlatformSetScreenMode(8, 8);
  PlatformSetDrawTarget(kPlatformBackBuffer);
  PlatformSetBlendMode(0, 255);
  // Fills the 8 x 8 back buffer with (10, 20, 30), so the capture has a known colour.
  PlatformDrawBox(0, 0, 8, 8, PlatformGetColorCode(10, 20, 30), 1);
  int32_t soft = PlatformMakeSoftImage(8, 8);
  ASSERT_GT(soft, 0);
  EXPECT_EQ(PlatformCaptureScreenToSoftImage(0, 0, 8, 8, soft), 0);
  // The bulk delete frees images only; the soft image and its capture remain.
  PlatformDeleteAllImages(0);
  int32_t image = PlatformCreateImageFromSoftImage(soft);
  ASSERT_GT(image, 0);
  EXPECT_EQ(PlatformGetImagePixel(image, 7, 7), PackPixel(10, 20, 30, 255));
  PlatformDeleteAllSoftImages();
  // Once all soft images are gone, the old soft handle is refused.
  EXPECT_EQ(PlatformCreateImageFromSoftImage(soft), -1);
}

TEST_F(PlatformImages, DeletingTheDrawTargetReturnsDrawingToTheBackBuffer) {
  int32_t target = PlatformMakeDrawTarget(4, 4, 1);
  EXPECT_EQ(PlatformSetDrawTarget(target), 0);
  EXPECT_EQ(PlatformGetDrawTarget(), target);
  // An unknown handle is refused as a target.
  EXPECT_EQ(PlatformSetDrawTarget(999), -1);
  PlatformDeleteHandle(target);
  // Deleting the image that is the current target resets the target to the back buffer.
  EXPECT_EQ(PlatformGetDrawTarget(), kPlatformBackBuffer);
  int32_t other = PlatformMakeDrawTarget(4, 4, 0);
  PlatformSetDrawTarget(other);
  PlatformDeleteAllImages(0);
  // A bulk delete does the same for a target made without alpha.
  EXPECT_EQ(PlatformGetDrawTarget(), kPlatformBackBuffer);
}

// A blank image reads as its fill (opaque black without an alpha channel,
// transparent black with one) whichever use comes first, and that use takes
// effect on it as on any image.
TEST_F(PlatformImages, ABlankImageIsItsFillWhateverUseComesFirst) {
  const uint32_t red = PackPixel(255, 0, 0, 255);
  const uint32_t green = PackPixel(0, 255, 0, 255);
  struct Case {
    const char* name;
    // Uses the 4 x 4 image; gives the corner (x, y) up to which the use
    // changed the pixels, from (0, 0), and their new pixel; none: x = -1.
    std::function<std::array<int64_t, 3>(int32_t)> use;
  };
  const std::vector<Case> cases = {
      {"read",
       [](int32_t) {
         // Nothing changes: an x of -1 is below every column, so every pixel must read as the
         // fill.
         return std::array<int64_t, 3>{-1, -1, 0};
       }},
      {"sized",
       [](int32_t image) {
         int32_t w = 0, h = 0;
         EXPECT_EQ(PlatformGetImageSize(image, &w, &h), 0);
         EXPECT_EQ(w, 4);
         EXPECT_EQ(h, 4);
         return std::array<int64_t, 3>{-1, -1, 0};
       }},
      {"derived",
       [](int32_t image) {
         const int32_t cell = PlatformDeriveImage(1, 1, 2, 2, image);
         EXPECT_GT(cell, 0);
         // The cell at (1, 1) maps its own (1, 1) to the image's (2, 2), so both must read the
         // same fill.
         EXPECT_EQ(PlatformGetImagePixel(cell, 1, 1), PlatformGetImagePixel(image, 2, 2));
         return std::array<int64_t, 3>{-1, -1, 0};
       }},
      {"drawn on",
       [red](int32_t image) {
         EXPECT_EQ(PlatformSetDrawTarget(image), 0);
         // A 1 x 1 box paints only (0, 0), hence the corner (0, 0).
         PlatformDrawBox(0, 0, 1, 1, PlatformGetColorCode(255, 0, 0), 1);
         PlatformSetDrawTarget(kPlatformBackBuffer);
         return std::array<int64_t, 3>{0, 0, red};
       }},
      {"screen captured into",
       [green](int32_t image) {
         PlatformSetDrawTarget(kPlatformBackBuffer);
         PlatformDrawBox(0, 0, 8, 8, PlatformGetColorCode(0, 255, 0), 1);
         // A 2 x 2 capture of the green back buffer changes (0, 0) through (1, 1).
         EXPECT_EQ(PlatformCaptureScreen(0, 0, 2, 2, image), 0);
         return std::array<int64_t, 3>{1, 1, green};
       }},
      {"reloaded",
       [red](int32_t image) {
         const std::vector<uint8_t> file = WritePngFile(Solid(4, 4, red), 2);
         EXPECT_EQ(PlatformReloadImageFromMemory(file.data(), static_cast<int64_t>(file.size()), image), 0);
         // The reload replaces every pixel, so the corner is (3, 3).
         return std::array<int64_t, 3>{3, 3, red};
       }},
  };
  // The 8 x 8 screen is large enough for the 2 x 2 capture case.
  PlatformSetScreenMode(8, 8);
  PlatformSetBlendMode(0, 255);
  for (const Case& c : cases) {
    for (int32_t withAlpha : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (withAlpha ? " with alpha" : " without alpha"));
      // Opaque black without alpha, transparent black with it.
      const uint32_t fill = withAlpha ? 0u : 0xFF000000u;
      const int32_t image = PlatformMakeImage(4, 4, withAlpha);
      ASSERT_GT(image, 0);
      const std::array<int64_t, 3> changed = c.use(image);
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
          // A pixel counts as changed when it lies between (0, 0) and the returned corner
          // inclusive: with corner (1, 1), four pixels change and the other twelve stay the fill.
          const bool isChanged = x <= changed[0] && y <= changed[1];
          const uint32_t expected = static_cast<uint32_t>(isChanged ? changed[2] : fill);
          EXPECT_EQ(PlatformGetImagePixel(image, x, y), expected) << x << ", " << y;
        }
      // Each case and alpha setting starts from a fresh image, and any derived cell goes with it.
      PlatformDeleteAllImages(0);
    }
  }
}

// Blank images made ahead of need (a screen-sized one for each transition)
// cost no memory until something draws on them or reads them.
TEST_F(PlatformImages, BlankImagesTakeNoMemoryUntilFirstUsed) {
  // 2048 * 2048 pixels at 4 bytes each gives 16,777,216 bytes.
  constexpr int32_t kSide = 2048;  // 16 MiB of pixels each
  constexpr int kCount = 8;
  const int64_t before = ResidentBytes();
  ASSERT_GT(before, 0);
  std::vector<int32_t> images;
  // Even i makes an image without alpha, odd i one with alpha.
  for (int i = 0; i < kCount; ++i) images.push_back(PlatformMakeImage(kSide, kSide, i % 2));
  const int64_t grown = ResidentBytes() - before;
  // Growth must stay below one image's pixels, 16 MiB, while all eight would take 128 MiB if
  // filled when made.
  EXPECT_LT(grown, int64_t{kSide} * kSide * 4) << "the blank images were filled when made";
  // The first use makes the pixels.
  EXPECT_EQ(PlatformGetImagePixel(images[0], kSide - 1, kSide - 1), 0xFF000000u);
  EXPECT_EQ(PlatformGetImagePixel(images[1], kSide - 1, kSide - 1), 0u);
}
