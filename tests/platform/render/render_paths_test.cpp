// The renderer's fast paths (span runs, SSE2 and AVX2 blending, the faster
// bilinear sampler, glyph rows) against the general per-pixel path: every
// scene must come out byte for byte the same.
#include "platform/render/render_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/render/blend.h"
#include "platform/render/graphics.h"
#include "platform/render/renderer.h"
#include "support/writers/image_files.h"

namespace {

int32_t ImageOf(const PixelStore& p) {
  auto file = WritePngFile(p, 6);
  return PlatformCreateImageFromMemory(file.data(), static_cast<int64_t>(file.size()));
}

// A background with every channel varying, so each blend shows.
void PaintBackground() {
  auto bb = BackBuffer();
  for (int32_t y = 0; y < bb->height; ++y)
    for (int32_t x = 0; x < bb->width; ++x)
      bb->Row(y)[x] = PackPixel((x * 7 + y * 3) & 0xFF, (x * 2 + y * 9) & 0xFF, (x * 5 + 60) & 0xFF, 255);
}

// A sprite whose alpha takes every kind of value: 0, 255, runs of equal
// alpha (the bilinear sampler's shortcut) and varying alpha.
PixelStore Sprite(int32_t w, int32_t h) {
  PixelStore p(w, h, true);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint32_t a = (x * 85 + y * 40) % 256;
      if (y % 5 == 0) a = 255;
      if (x % 7 == 3) a = 0;
      if (y >= h / 2 && x < w / 3) a = 128;
      p.Row(y)[x] = PackPixel((x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * 113 + y * 3) & 0xFF, a);
    }
  return p;
}

enum class Paths { kGeneral, kSse2, kAvx2 };

void UsePaths(Paths paths) {
  SetRendererFastPaths(paths != Paths::kGeneral);
  SetBlendRunsUseAvx2(paths == Paths::kAvx2);
}

class PlatformRenderPaths : public testing::Test {
 protected:
  void SetUp() override {
    PlatformDeleteAllImages(0);
    PlatformDeleteAllFonts();
    PlatformDeleteMaskScreen();
    PlatformSetScreenMode(96, 72);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetDrawFilter(0);
  }
  void TearDown() override {
    UsePaths(Paths::kAvx2);
    PlatformDeleteMaskScreen();
    PlatformDeleteAllImages(0);
    PlatformDeleteAllFonts();
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawFilter(0);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetMaskEnabled(0);
  }
  // The back buffer after `draw` on the background, with the given paths.
  template <class Draw>
  std::vector<uint32_t> Render(Paths paths, Draw&& draw) {
    UsePaths(paths);
    PaintBackground();
    draw();
    UsePaths(Paths::kAvx2);
    return BackBuffer()->pixels;
  }
  template <class Draw>
  void ExpectSameOnEveryPath(const std::string& what, Draw&& draw) {
    const std::vector<uint32_t> general = Render(Paths::kGeneral, draw);
    EXPECT_EQ(Render(Paths::kSse2, draw), general) << what << " (SSE2)";
    EXPECT_EQ(Render(Paths::kAvx2, draw), general) << what << " (AVX2 where the processor has it)";
  }
};

struct RotatedCase {
  float x, y;  // destination of the centre, sub-pixel and clipped positions among them
  float scaleX, scaleY;
  double angle;
  int32_t reverseX, reverseY;
};

const RotatedCase kRotated[] = {
    {48.0f, 36.0f, 1.0f, 1.0f, 0.0, 0, 0},     // unturned: texel edges on pixel centres
    {48.25f, 36.5f, 1.25f, 1.25f, 0.3, 0, 0},  // the benchmark's kind of draw
    {47.75f, 35.125f, 2.5f, 0.75f, -1.2, 1, 0},
    {10.0f, 8.0f, 1.5f, 1.5f, 0.785398, 0, 1},    // clipped by the top-left corner
    {90.5f, 70.5f, 1.0f, 2.0f, 2.0, 1, 1},        // clipped by the bottom-right corner
    {48.0f, 36.0f, 0.3f, 0.3f, 3.14159, 0, 0},    // zoomed out: several texels a pixel
    {48.0f, 36.0f, 3.0f, 3.0f, 1.5707963, 0, 0},  // a quarter turn, zoomed in
    {-20.0f, 36.0f, 1.0f, 1.0f, 0.1, 0, 0},       // almost wholly off the left edge
    {48.0f, 36.0f, 1e-7f, 1e-7f, 0.5, 0, 0},      // vanishing: huge source steps
};

struct BlendCase {
  int32_t mode, param, filter, transparent;
  int32_t bright;  // 255: none
};

const BlendCase kBlends[] = {
    {1, 255, 0, 1, 255}, {1, 160, 0, 1, 255},  {0, 255, 0, 1, 255}, {1, 255, 0, 0, 255},
    {0, 255, 0, 0, 255}, {1, 255, 1, 1, 255},  {1, 77, 1, 1, 255},  {0, 255, 1, 0, 255},
    {2, 200, 0, 1, 255}, {10, 255, 1, 1, 255}, {1, 255, 0, 1, 128}, {4, 255, 1, 1, 200},
};

TEST_F(PlatformRenderPaths, RotatedDrawsMatchTheGeneralPathForEveryBlendAndFilter) {
  // Widths around the eight- and four-pixel steps, so runs end in every way.
  const int32_t wide = ImageOf(Sprite(37, 29)), narrow = ImageOf(Sprite(5, 3));
  for (const BlendCase& b : kBlends)
    for (const RotatedCase& r : kRotated)
      for (int32_t image : {wide, narrow}) {
        PlatformSetBlendMode(b.mode, b.param);
        PlatformSetDrawFilter(b.filter);
        PlatformSetDrawBrightness(b.bright, b.bright, b.bright);
        ExpectSameOnEveryPath(
            "mode " + std::to_string(b.mode) + "/" + std::to_string(b.param) + " filter " + std::to_string(b.filter) +
                " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " angle " + std::to_string(r.angle),
            [&] {
              PlatformDrawImageRotatedFast(r.x, r.y, 18.0f, 14.0f, r.scaleX, r.scaleY, static_cast<float>(r.angle),
                                           image, b.transparent, r.reverseX, r.reverseY);
            });
      }
}

// Turned draws made one by one, or held and drawn as one batch cut into
// `bands` bands (0: one by one).
class TurnedDraws {
 public:
  explicit TurnedDraws(int32_t bands) : bands_(bands) { SetTexturedBatchBands(bands); }
  ~TurnedDraws() { SetTexturedBatchBands(0); }
  void Fast(float x, float y, float cx, float cy, float sx, float sy, float angle, int32_t image, int32_t transparent,
            int32_t reverseX = 0, int32_t reverseY = 0) {
    if (bands_ == 0) {
      PlatformDrawImageRotatedFast(x, y, cx, cy, sx, sy, angle, image, transparent, reverseX, reverseY);
    } else {
      held_.push_back(
          PlatformHoldImageRotatedFast(x, y, cx, cy, sx, sy, angle, image, transparent, reverseX, reverseY));
    }
  }
  void Centred(float x, float y, double scale, double angle, int32_t image, int32_t transparent, int32_t reverseX,
               int32_t reverseY) {
    if (bands_ == 0) {
      PlatformDrawImageRotatedF(x, y, scale, angle, image, transparent, reverseX, reverseY);
    } else {
      held_.push_back(PlatformHoldImageRotatedF(x, y, scale, angle, image, transparent, reverseX, reverseY));
    }
  }
  // Draws what is held.
  void Flush() {
    PlatformDrawImagesRotated(held_.data(), held_.size());
    held_.clear();
  }

 private:
  int32_t bands_;
  std::vector<PlatformRotatedDraw> held_;
};

// The exact bytes of many turned bilinear draws (angles, zooms, mirrors,
// sub-pixel places, clipped at every border, each blend and opacity),
// pinned as a hash of the frames on every path: any change to the sampler,
// the spans or the blend shows here, not only a difference between paths.
// Held and drawn in bands, the same draws give the same bytes.
TEST_F(PlatformRenderPaths, RotatedBilinearFramesKeepTheirExactBytes) {
  const int32_t images[] = {ImageOf(Sprite(37, 29)), ImageOf(Sprite(5, 3)), ImageOf(Sprite(64, 64)),
                            ImageOf(Sprite(1, 9))};
  const BlendCase blends[] = {{1, 255, 1, 1, 255},  {1, 77, 1, 1, 255},  {0, 255, 1, 1, 255},  {0, 255, 1, 0, 255},
                              {2, 200, 1, 1, 255},  {3, 150, 1, 1, 255}, {10, 255, 1, 1, 255}, {4, 255, 1, 1, 200},
                              {11, 180, 1, 1, 255}, {1, 255, 1, 1, 90}};
  auto frames = [&](Paths paths, int32_t bands) {
    uint64_t hash = 1469598103934665603ull;
    for (const BlendCase& b : blends) {
      UsePaths(paths);
      PaintBackground();
      PlatformSetBlendMode(b.mode, b.param);
      PlatformSetDrawFilter(b.filter);
      PlatformSetDrawBrightness(b.bright, b.bright, b.bright);
      TurnedDraws draws(bands);
      for (int32_t n = 0; n < 48; ++n) {
        const float x = static_cast<float>((n * 37) % 120 - 12) + 0.125f * static_cast<float>(n % 8);
        const float y = static_cast<float>((n * 53) % 96 - 12) + 0.0625f * static_cast<float>(n % 16);
        const float zoom = 0.4f + 0.15f * static_cast<float>(n % 13);
        const float angle = 0.001f + 0.37f * static_cast<float>(n);
        draws.Fast(x, y, 9.0f + static_cast<float>(n % 5), 7.0f, zoom, zoom * (n % 3 == 0 ? 1.5f : 1.0f), angle,
                   images[n % 4], b.transparent, n % 5 == 1, n % 7 == 2);
      }
      for (const RotatedCase& r : kRotated)
        draws.Fast(r.x, r.y, 18.0f, 14.0f, r.scaleX, r.scaleY, static_cast<float>(r.angle), images[0], b.transparent,
                   r.reverseX, r.reverseY);
      draws.Centred(50.5f, 20.25f, 2.2, -2.5, images[2], b.transparent, 0, 1);
      draws.Flush();
      PlatformDrawImageRotated(30, 30, 3, 4, 1.7, 0.9, 0.4, images[1], b.transparent, 1, 0);
      UsePaths(Paths::kAvx2);
      for (uint32_t pixel : BackBuffer()->pixels) hash = (hash ^ pixel) * 1099511628211ull;
    }
    return hash;
  };
  constexpr uint64_t kPinned = 15983447816036954815ull;
  EXPECT_EQ(frames(Paths::kGeneral, 0), kPinned);
  EXPECT_EQ(frames(Paths::kSse2, 0), kPinned);
  EXPECT_EQ(frames(Paths::kAvx2, 0), kPinned);
  for (int32_t bands : {1, 2, 3, 7}) EXPECT_EQ(frames(Paths::kAvx2, bands), kPinned) << bands << " bands";
  EXPECT_EQ(frames(Paths::kGeneral, 3), kPinned);
}

// A held batch gives the bytes of the same draws one by one, whatever the
// bands: each draw with its own blend, opacity, brightness, filter and mask
// switch, overlapping, clipped at every edge, onto the back buffer and onto
// an image, from the target image itself, and a batch left empty.
TEST_F(PlatformRenderPaths, HeldTurnedDrawsMatchTheDrawsOneByOne) {
  const int32_t images[] = {ImageOf(Sprite(37, 29)), ImageOf(Sprite(64, 64)), ImageOf(Sprite(5, 3))};
  ASSERT_EQ(PlatformCreateMaskScreen(), 0);
  auto& mask = Renderer().mask;
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i % 5 == 0 ? 255 : i * 13);
  const int32_t target = PlatformMakeDrawTarget(60, 50, 1);
  ASSERT_GT(target, 0);
  struct Step {
    int32_t mode, param, filter, bright, mask;
  };
  const Step steps[] = {{1, 255, 1, 255, 0},  {1, 120, 1, 255, 1},  {2, 200, 1, 255, 0}, {3, 150, 0, 255, 0},
                        {11, 180, 1, 255, 1}, {10, 255, 1, 200, 0}, {1, 255, 0, 90, 1},  {0, 255, 1, 255, 0}};
  auto scene = [&](Paths paths, int32_t bands) {
    UsePaths(paths);
    PaintBackground();
    PlatformSetDrawTarget(target);
    PlatformClearDrawTargetAll();
    PlatformSetBlendMode(0, 255);
    PlatformSetDrawFilter(0);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformDrawImageStretched(0, 0, 60, 50, images[1], 1);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    TurnedDraws draws(bands);
    draws.Flush();  // nothing held
    for (int32_t n = 0; n < 40; ++n) {
      const Step& s = steps[n % 8];
      PlatformSetBlendMode(s.mode, s.param);
      PlatformSetDrawFilter(s.filter);
      PlatformSetDrawBrightness(s.bright, 255, s.bright);
      PlatformSetMaskEnabled(s.mask);
      PlatformSetDrawTarget(n % 9 == 4 ? target : kPlatformBackBuffer);
      // Around every edge of the 96 x 72 screen and across it.
      const float x = static_cast<float>((n * 29) % 116 - 10) + 0.25f * static_cast<float>(n % 4);
      const float y = static_cast<float>((n * 17) % 92 - 10) + 0.125f * static_cast<float>(n % 8);
      const float zoom = 0.5f + 0.3f * static_cast<float>(n % 6);
      if (n % 5 == 3) {
        draws.Centred(x, y, zoom, 0.7 * n, images[n % 3], n % 4 != 1, n % 2, n % 3 == 0);
      } else {
        draws.Fast(x, y, 12.0f, 9.5f, zoom, zoom * 0.8f, 0.45f * static_cast<float>(n) - 3.0f, images[n % 3],
                   n % 4 != 1, n % 3 == 1, n % 4 == 2);
      }
      if (n == 21) draws.Fast(30, 25, 16, 12, 1.3f, 1.3f, 0.5f, target, 1);  // the target as its own source
    }
    PlatformSetDrawTarget(target);
    draws.Fast(30, 25, 16, 12, 1.3f, 1.3f, 0.5f, target, 1);
    draws.Flush();
    PlatformSetDrawTarget(kPlatformBackBuffer);
    PlatformSetMaskEnabled(0);
    UsePaths(Paths::kAvx2);
    std::vector<uint32_t> out = BackBuffer()->pixels;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 60; ++x) out.push_back(PlatformGetImagePixel(target, x, y));
    return out;
  };
  for (Paths paths : {Paths::kGeneral, Paths::kAvx2}) {
    const std::vector<uint32_t> single = scene(paths, 0);
    for (int32_t bands : {1, 2, 3, 7})
      EXPECT_EQ(scene(paths, bands), single) << bands << " bands, general path " << (paths == Paths::kGeneral);
  }
}

TEST_F(PlatformRenderPaths, OtherTexturedFormsMatchTheGeneralPath) {
  const int32_t image = ImageOf(Sprite(21, 17));
  for (int32_t filter : {0, 1})
    for (int32_t param : {255, 90}) {
      PlatformSetDrawFilter(filter);
      PlatformSetBlendMode(1, param);
      ExpectSameOnEveryPath("integer form",
                            [&] { PlatformDrawImageRotated(30, 30, 3, 4, 1.7, 0.9, 0.4, image, 1, 1, 0); });
      ExpectSameOnEveryPath("centred form",
                            [&] { PlatformDrawImageRotatedF(50.5f, 20.25f, 2.2, -2.5, image, 1, 0, 1); });
      ExpectSameOnEveryPath("stretched", [&] { PlatformDrawImageStretchedF(3.5f, 70.0f, 80.25f, 5.0f, image, 1); });
      ExpectSameOnEveryPath("quad", [&] { PlatformDrawImageQuadF(10, 10, 80, 4, 90, 60, 4, 66, image, 1); });
      ExpectSameOnEveryPath("tiled", [&] { PlatformDrawImageTiled(5, 6, 91, 70, 3, 2, 1.3, 0.6, image, 1); });
    }
}

TEST_F(PlatformRenderPaths, MaskedAndAlphaTargetsKeepTheGeneralResults) {
  const int32_t image = ImageOf(Sprite(33, 25));
  PlatformSetBlendMode(1, 255);
  // A mask screen turns the fast runs off; the result must not change.
  ASSERT_EQ(PlatformCreateMaskScreen(), 0);
  auto& mask = Renderer().mask;
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : i % 5 == 0 ? 255 : i * 13);
  PlatformSetMaskEnabled(1);
  ExpectSameOnEveryPath("masked", [&] { PlatformDrawImageRotatedFast(40, 30, 16, 12, 1.3f, 1.3f, 0.5f, image, 1); });
  PlatformDeleteMaskScreen();
  // Onto an image with its own alpha.
  const int32_t target = PlatformMakeDrawTarget(60, 50, 1);
  ASSERT_GT(target, 0);
  auto onTarget = [&](Paths paths) {
    UsePaths(paths);
    PlatformSetDrawTarget(target);
    PlatformClearDrawTargetAll();
    PlatformSetBlendMode(0, 255);
    PlatformDrawImageStretched(0, 0, 60, 50, image, 1);  // a target alpha that varies
    PlatformSetBlendMode(1, 255);
    PlatformDrawImageRotatedFast(30, 25, 16, 12, 1.3f, 1.3f, 0.5f, image, 1);
    PlatformSetDrawTarget(kPlatformBackBuffer);
    UsePaths(Paths::kAvx2);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 60; ++x) out.push_back(PlatformGetImagePixel(target, x, y));
    return out;
  };
  const auto general = onTarget(Paths::kGeneral);
  EXPECT_EQ(onTarget(Paths::kSse2), general);
  EXPECT_EQ(onTarget(Paths::kAvx2), general);
}

// A batch of unscaled draws gives the pixels of the same draws one by one,
// whatever the blend state, mask and target, clipped or whole, from sources
// that are pieces of one image or of the target itself.
TEST_F(PlatformRenderPaths, ImageBatchesMatchSingleDraws) {
  const int32_t sheet = ImageOf(Sprite(40, 24));
  std::vector<int32_t> pieces;
  for (int32_t k = 0; k < 10; ++k)
    pieces.push_back(PlatformDeriveImage((k % 5) * 8, (k / 5) * 8, k % 3 == 0 ? 16 : 8, 8, sheet));
  pieces.push_back(ImageOf(Sprite(5, 3)));  // a narrow image of its own
  pieces.push_back(-1);                     // no image: nothing drawn
  std::vector<PlatformImageDraw> draws;
  for (int32_t k = 0; k < 60; ++k)
    draws.push_back(
        PlatformImageDraw{(k * 29) % 110 - 12, (k * 17) % 86 - 9, pieces[static_cast<size_t>(k) % pieces.size()]});
  struct State {
    int32_t mode, param, bright, transparent;
    bool mask;
  };
  const State states[] = {{0, 255, 255, 1, false}, {0, 255, 255, 0, false}, {1, 255, 255, 1, false},
                          {1, 100, 255, 1, false}, {2, 200, 255, 1, false}, {1, 255, 140, 1, false},
                          {1, 255, 255, 1, true}};
  for (const State& st : states)
    for (Paths paths : {Paths::kGeneral, Paths::kAvx2}) {
      auto render = [&](bool batch) {
        return Render(paths, [&] {
          if (st.mask) {
            ASSERT_EQ(PlatformCreateMaskScreen(), 0);
            auto& mask = Renderer().mask;
            for (size_t i = 0; i < mask.size(); ++i) mask[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i * 7);
            PlatformSetMaskEnabled(1);
          }
          PlatformSetBlendMode(st.mode, st.param);
          PlatformSetDrawBrightness(st.bright, st.bright, st.bright);
          if (batch) {
            PlatformDrawImages(draws.data(), draws.size(), st.transparent);
          } else {
            for (const PlatformImageDraw& d : draws) PlatformDrawImage(d.x, d.y, d.image, st.transparent);
          }
          PlatformDeleteMaskScreen();
          PlatformSetDrawBrightness(255, 255, 255);
        });
      };
      EXPECT_EQ(render(true), render(false)) << "mode " << st.mode << "/" << st.param << " bright " << st.bright
                                             << " mask " << st.mask << " transparent " << st.transparent;
    }

  // Onto an image with its own alpha, with a piece of that image among the
  // sources (an overlapping copy within one store).
  const int32_t target = PlatformMakeDrawTarget(60, 50, 1);
  ASSERT_GT(target, 0);
  const int32_t ownPiece = PlatformDeriveImage(4, 4, 12, 10, target);
  ASSERT_GT(ownPiece, 0);
  draws.push_back(PlatformImageDraw{7, 9, ownPiece});
  draws.push_back(PlatformImageDraw{30, 20, pieces[1]});
  auto onTarget = [&](bool batch) {
    PlatformSetDrawTarget(target);
    PlatformClearDrawTargetAll();
    PlatformSetBlendMode(0, 255);
    PlatformDrawImageStretched(0, 0, 60, 50, sheet, 1);  // a target alpha that varies
    PlatformSetBlendMode(1, 255);
    if (batch) {
      PlatformDrawImages(draws.data(), draws.size(), 1);
    } else {
      for (const PlatformImageDraw& d : draws) PlatformDrawImage(d.x, d.y, d.image, 1);
    }
    PlatformSetDrawTarget(kPlatformBackBuffer);
    std::vector<uint32_t> out;
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 60; ++x) out.push_back(PlatformGetImagePixel(target, x, y));
    return out;
  };
  EXPECT_EQ(onTarget(true), onTarget(false));
}

TEST_F(PlatformRenderPaths, TextWithAndWithoutEdgeMatchesTheGeneralPath) {
  const std::string text = PlatformUtf16ToUtf8(u"Wg\u4E00\u4E8C\u6F22\u5B57 AV");
  for (int32_t fontType : {0, 1, 2, 3}) {
    const int32_t font = PlatformCreateFont("DejaVu Sans", 19, 6, fontType, -1, 2);
    ASSERT_NE(font, -1);
    for (int32_t param : {255, 128}) {
      PlatformSetBlendMode(1, param);
      // Clipped on the left and at the bottom as well as whole.
      for (int32_t x : {-7, 3, 50})
        ExpectSameOnEveryPath("font type " + std::to_string(fontType) + " at " + std::to_string(x), [&] {
          PlatformDrawTextWithFont(x, x == 50 ? 60 : 4, text.c_str(), 0xF0A020, font, 0x2040FF);
        });
    }
    PlatformDeleteHandle(font);
  }
}

// The runs against BlendAlphaFast, the reference they stand in for, on
// every length up to a few steps of eight (each ending of the loops).
TEST(PlatformBlendRuns, CoverageAndNearestRunsEqualTheScalarBlend) {
  uint32_t seed = 99;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  std::vector<uint8_t> coverage(40);
  std::vector<uint32_t> texels(24 * 16), target(40);
  for (uint32_t& t : texels) t = next();
  for (bool avx2 : {false, true}) {
    SetBlendRunsUseAvx2(avx2);
    for (int32_t count = 0; count <= 27; ++count)
      for (uint32_t param : {255u, 200u}) {
        for (auto& c : coverage) {
          const uint32_t r = next() % 4;
          c = r == 0 ? 0 : r == 1 ? 255 : static_cast<uint8_t>(next() >> 8);
        }
        if (count >= 8) std::fill_n(coverage.begin(), 8, 0);         // a wholly empty step
        if (count >= 16) std::fill_n(coverage.begin() + 8, 8, 255);  // a wholly covered one
        for (auto& t : target) t = next() | 0xFF000000u;
        std::vector<uint32_t> expected = target, got = target;
        for (int32_t i = 0; i < count; ++i)
          if (coverage[i]) BlendAlphaFast(expected[i], 0x123456u | (uint32_t{coverage[i]} << 24), param);
        BlendCoverageRun(got.data(), coverage.data(), count, 0x123456u, param);
        ASSERT_EQ(got, expected) << "coverage, count " << count << " avx2 " << avx2;

        // Nearest: slanted walks through a 24 x 16 source, 32.32 positions,
        // forwards and backwards (the lanes carry fractions both ways).
        struct Walk {
          int64_t uf, vf, du, dv;
        };
        const Walk walks[] = {
            {(int64_t{2} << 32) + 123456789, (int64_t{1} << 32) + 987654321, (int64_t{1} << 31) + 77777,
             (int64_t{1} << 30) / 3},
            {(int64_t{23} << 32) + 4000000000, (int64_t{15} << 32) + 5, -((int64_t{7} << 32) / 10),
             -((int64_t{1} << 31) + 3)},
            {(int64_t{0} << 32) + 1, (int64_t{15} << 32) + 4294967295, (int64_t{3} << 32) / 4 + 1,
             -((int64_t{1} << 32) / 2)},
        };
        for (const Walk& w : walks)
          for (uint32_t opaque : {0u, 0xFF000000u}) {
            expected = target;
            got = target;
            for (int32_t i = 0; i < count; ++i) {
              const int64_t u = w.uf + w.du * i, v = w.vf + w.dv * i;
              BlendAlphaFast(expected[i],
                             texels[static_cast<size_t>(v >> 32) * 24 + static_cast<size_t>(u >> 32)] | opaque, param);
            }
            BlendNearestRun(got.data(), count, texels.data(), 24, w.uf, w.vf, w.du, w.dv, param, opaque);
            ASSERT_EQ(got, expected) << "nearest, count " << count << " avx2 " << avx2 << " du " << w.du;
          }
      }
  }
  SetBlendRunsUseAvx2(true);
}

// Rectangles of alpha runs against BlendAlphaFast, with steps of eight
// wholly opaque and wholly clear pixels (which skip the arithmetic) among
// mixed ones, on every width up to a few steps.
TEST(PlatformBlendRuns, AlphaRectsEqualTheScalarBlend) {
  uint32_t seed = 7;
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  constexpr int32_t kRows = 3, kSrcPitch = 31, kDstPitch = 35;
  std::vector<uint32_t> src(static_cast<size_t>(kSrcPitch) * kRows), target(static_cast<size_t>(kDstPitch) * kRows);
  for (bool avx2 : {false, true}) {
    SetBlendRunsUseAvx2(avx2);
    for (int32_t width = 0; width <= 27; ++width)
      for (uint32_t param : {255u, 128u})
        for (uint32_t opaqueBits : {0u, 0xFF000000u}) {
          for (size_t i = 0; i < src.size(); ++i) {
            const int32_t step = static_cast<int32_t>(i % kSrcPitch) / 8 + static_cast<int32_t>(i / kSrcPitch);
            const uint32_t alpha = step % 3 == 0 ? 255u : step % 3 == 1 ? 0u : (next() >> 8) & 0xFF;
            src[i] = (next() & 0x00FFFFFFu) | (alpha << 24);
          }
          for (auto& t : target) t = next() | 0xFF000000u;
          std::vector<uint32_t> expected = target, got = target;
          for (int32_t y = 0; y < kRows; ++y)
            for (int32_t x = 0; x < width; ++x)
              BlendAlphaFast(expected[static_cast<size_t>(y * kDstPitch + x)],
                             src[static_cast<size_t>(y * kSrcPitch + x)] | opaqueBits, param);
          BlendAlphaRect(got.data(), kDstPitch, src.data(), kSrcPitch, width, kRows, param, opaqueBits);
          ASSERT_EQ(got, expected) << "width " << width << " param " << param << " opaque " << opaqueBits << " avx2 "
                                   << avx2;
        }
  }
  SetBlendRunsUseAvx2(true);
}

}  // namespace
