// The bilinear sampler along runs (eight at a time with AVX2) against the
// one-pixel form, and the one-pixel form against the renderer's general
// sample: the same bits everywhere, the edges and clamps included.
#include "platform/render/sampling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/blend.h"
#include "platform/render/renderer.h"

namespace {

// A view of `width` x `height` at (x, y) in a store `extraWidth` and
// `extraHeight` pixels larger: the texels around the view must never be
// read, and rows wider than 16-bit arithmetic holds are still found.
struct Source {
  int32_t width, height, x = 0, y = 0, extraWidth = 0, extraHeight = 0;
};

// Alphas of every kind: runs of one value (the shift form), 0 (no weight)
// and varying ones (the reciprocal form).
std::shared_ptr<PixelStore> Texture(int32_t width, int32_t height, uint32_t seed) {
  auto store = std::make_shared<PixelStore>(width, height, true);
  for (uint32_t& p : store->pixels) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t kind = (seed >> 28) % 4;
    const uint32_t rgb = (seed >> 3) & 0x00FFFFFFu;
    const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? 128 : (seed >> 20) & 0xFF;
    p = rgb | (alpha << 24);
  }
  return store;
}

TEST(PlatformSampling, BilinearRunsEqualSingleSamplesAndTheGeneralSample) {
  const Source sources[] = {
      {1, 1}, {2, 1}, {1, 3}, {37, 29}, {64, 64}, {5, 4, 3, 2, 9, 8}, {2, 2, 1, 1, 3, 3}, {3, 2, 32766, 1, 32766, 2}};
  struct Walk {
    double u, v, du, dv;
  };
  const Walk walks[] = {
      {0.25, 0.75, 0.8, 0.13},   // zoomed in, inside
      {-3.3, -2.1, 0.37, 0.29},  // from outside the top left: clamped edges
      {70.0, 40.0, -1.9, -0.7},  // from outside the bottom right, backwards
      {10.5, 5.5, 1.0, 0.0},     // texel centres exactly: zero fractions
      {5.0, 5.0, 3.25, 2.5},     // zoomed out, leaving the source
      {-0.0, 0.5, 0.0, 0.125},   // a column, from negative zero
  };
  uint32_t seed = 7;
  for (const Source& src : sources) {
    auto store = Texture(src.width + src.extraWidth, src.height + src.extraHeight, ++seed);
    const SurfaceView view{store, src.x, src.y, src.width, src.height};
    const Raster raster = RasterOf(view);
    for (const Walk& w : walks)
      for (int32_t count : {0, 1, 7, 8, 9, 16, 23, 64}) {
        std::vector<uint32_t> single(count);
        double u = w.u, v = w.v;
        for (int32_t k = 0; k < count; ++k, u += w.du, v += w.dv) {
          single[k] = SampleBilinearFast(raster, u, v);
          ASSERT_EQ(single[k], SampleBilinear(view, u, v)) << src.width << "x" << src.height << " at " << u << "," << v;
        }
        for (bool avx2 : {false, true}) {
          SetBlendRunsUseAvx2(avx2);
          std::vector<uint32_t> run(count + 1, 0xDEADBEEFu);
          double ru = w.u, rv = w.v;
          SampleBilinearRun(run.data(), count, raster, ru, rv, w.du, w.dv);
          EXPECT_EQ(run[count], 0xDEADBEEFu) << "wrote past the run";
          run.pop_back();
          EXPECT_EQ(run, single) << src.width << "x" << src.height << " walk from " << w.u << "," << w.v << " count "
                                 << count << " avx2 " << avx2;
          EXPECT_EQ(ru, u);
          EXPECT_EQ(rv, v);
        }
      }
  }
  SetBlendRunsUseAvx2(true);
}

// Up to eight rows at once (fewer rows than lanes, runs of every length,
// some empty) give each row's own run, and every row's position moves on
// by the longest run rounded up to eight steps.
TEST(PlatformSampling, RowsAtOnceEqualOneRunARow) {
  auto store = Texture(37, 29, 3);
  const Raster raster = RasterOf(SurfaceView{store, 0, 0, 37, 29});
  const double du = 0.731, dv = -0.377;
  for (int32_t rows = 1; rows <= 8; ++rows)
    for (int32_t longest : {1, 8, 13, 64}) {
      int32_t counts[8];
      double us[8], vs[8];
      std::vector<uint32_t> buffers[8];
      uint32_t* out[8];
      for (int32_t r = 0; r < rows; ++r) {
        counts[r] = r == 0 ? longest : (longest * (r + 3) / 11) % (longest + 1);
        us[r] = -2.3 + 3.1 * r;
        vs[r] = 30.5 - 1.7 * r;
        buffers[r].assign(static_cast<size_t>((longest + 7) / 8 * 8), 0);
        out[r] = buffers[r].data();
      }
      const int32_t steps = (longest + 7) / 8 * 8;
      for (bool avx2 : {false, true}) {
        SetBlendRunsUseAvx2(avx2);
        double ru[8], rv[8];
        std::copy(us, us + rows, ru);
        std::copy(vs, vs + rows, rv);
        SampleBilinearRows(out, counts, rows, raster, ru, rv, du, dv);
        for (int32_t r = 0; r < rows; ++r) {
          double u = us[r], v = vs[r];
          for (int32_t k = 0; k < steps; ++k, u += du, v += dv)
            if (k < counts[r]) {
              ASSERT_EQ(buffers[r][static_cast<size_t>(k)], SampleBilinearFast(raster, u, v))
                  << "row " << r << " of " << rows << " step " << k << " avx2 " << avx2;
            }
          EXPECT_EQ(ru[r], u) << "row " << r << " avx2 " << avx2;
          EXPECT_EQ(rv[r], v) << "row " << r << " avx2 " << avx2;
        }
      }
    }
  SetBlendRunsUseAvx2(true);
}

// Texels and weights whose weighed quotient is a whole number that a plain
// product with the reciprocal lands just below: the nudge keeps it exact.
TEST(PlatformSampling, WholeQuotientsStayWhole) {
  struct Case {
    uint32_t alpha[4], red[4];
    int32_t wx, wy;
    uint32_t expectedRed;
  };
  const Case cases[] = {
      {{255, 0, 255, 0}, {200, 0, 128, 254}, 145, 112, 169},
      {{0, 0, 255, 255}, {128, 1, 1, 254}, 128, 192, 128},
  };
  for (const Case& c : cases) {
    auto store = std::make_shared<PixelStore>(2, 2, true);
    for (int32_t i = 0; i < 4; ++i) store->pixels[i] = PackPixel(c.red[i], 0, 0, c.alpha[i]);
    const SurfaceView view{store, 0, 0, 2, 2};
    const double u = 0.5 + c.wx / 256.0, v = 0.5 + c.wy / 256.0;
    ASSERT_EQ(PixelR(SampleBilinear(view, u, v)), c.expectedRed);
    for (bool avx2 : {false, true}) {
      SetBlendRunsUseAvx2(avx2);
      uint32_t run[9];
      double ru = u, rv = v;
      SampleBilinearRun(run, 9, RasterOf(view), ru, rv, 0.0, 0.0);
      for (uint32_t sample : run) EXPECT_EQ(PixelR(sample), c.expectedRed) << "avx2 " << avx2;
    }
  }
  SetBlendRunsUseAvx2(true);
}

// Every one of the 256 x 256 weight pairs over 2 x 2 texels with extreme
// alphas and colours (largest and smallest totals, quotients on and next to
// whole numbers): the runs give the single samples.
TEST(PlatformSampling, EveryWeightPairGivesTheSingleSample) {
  const uint32_t texelSets[][4] = {
      {0xFFFFFFFFu, 0xFE000000u, 0x01FFFFFFu, 0xFFFF00FFu}, {0x01FFFFFFu, 0x02FFFFFFu, 0x01000000u, 0x03808080u},
      {0xFF0000FFu, 0xFEFFFFFFu, 0xFDFFFF00u, 0xFF00FF00u}, {0x00FFFFFFu, 0x01FFFFFFu, 0x00000000u, 0x00FFFFFFu},
      {0x80FF00FFu, 0x7F00FF00u, 0x80FFFFFFu, 0x81010101u}, {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFEFFFFFFu},
  };
  auto store = std::make_shared<PixelStore>(2, 2, true);
  const SurfaceView view{store, 0, 0, 2, 2};
  const Raster raster = RasterOf(view);
  std::vector<uint32_t> single(256), run(256);
  for (const auto& texels : texelSets) {
    std::copy(texels, texels + 4, store->pixels.begin());
    for (int32_t wy = 0; wy < 256; ++wy) {
      // Along the row the x weight takes every value from 0 to 255.
      const double v = 0.5 + wy / 256.0;
      for (int32_t wx = 0; wx < 256; ++wx)
        single[static_cast<size_t>(wx)] = SampleBilinearFast(raster, 0.5 + wx / 256.0, v);
      for (bool avx2 : {false, true}) {
        SetBlendRunsUseAvx2(avx2);
        double ru = 0.5, rv = v;
        SampleBilinearRun(run.data(), 256, raster, ru, rv, 1.0 / 256.0, 0.0);
        ASSERT_EQ(run, single) << std::hex << texels[0] << " " << texels[1] << " " << texels[2] << " " << texels[3]
                               << std::dec << " row weight " << wy << " avx2 " << avx2;
      }
    }
  }
  SetBlendRunsUseAvx2(true);
}

}  // namespace
