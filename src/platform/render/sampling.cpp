/*
 * Bilinear source sampling for the rasteriser: SampleBilinear is the per-pixel path's form with
 * 64-bit divisions, while the run and row forms step positions and take each sample from
 * SampleBilinearFast, or from the AVX2 sampler when it is built in and chosen at run time.
 */
#include "platform/render/sampling.h"

#include "platform/render/blend.h"
#include "platform/render/sampling_avx2.h"

uint32_t SampleBilinear(const SurfaceView& s, double u, double v) {
  double fu = u - 0.5, fv = v - 0.5;
  double flu = std::floor(fu), flv = std::floor(fv);
  int32_t x0 = static_cast<int32_t>(flu), y0 = static_cast<int32_t>(flv);
  // Weights are out of 256: u = 3.75 gives fu 3.25, x0 3 and wx 64, so texel 3 weighs 192 and
  // texel 4 weighs 64.
  uint32_t wx = static_cast<uint32_t>((fu - flu) * 256.0), wy = static_cast<uint32_t>((fv - flv) * 256.0);
  int32_t xa = std::clamp(x0, 0, s.width - 1), xb = std::clamp(x0 + 1, 0, s.width - 1);
  int32_t ya = std::clamp(y0, 0, s.height - 1), yb = std::clamp(y0 + 1, 0, s.height - 1);
  uint32_t p[4] = {s.At(xa, ya), s.At(xb, ya), s.At(xa, yb), s.At(xb, yb)};
  uint32_t w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
  uint64_t r = 0, g = 0, b = 0, a = 0;
  for (int i = 0; i < 4; ++i) {
    uint64_t wa = static_cast<uint64_t>(w[i]) * PixelA(p[i]);
    r += wa * PixelR(p[i]);
    g += wa * PixelG(p[i]);
    b += wa * PixelB(p[i]);
    a += wa;
  }
  // With all four texels transparent a is zero, so the sample is 0 rather than a division by zero.
  if (!a) return 0;
  return PackPixel(static_cast<uint32_t>((r + a / 2) / a), static_cast<uint32_t>((g + a / 2) / a),
                   static_cast<uint32_t>((b + a / 2) / a), static_cast<uint32_t>((a + 32768) >> 16));
}

void SampleBilinearRun(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv) {
#if defined(VARN_HAVE_AVX2_RUNS)
  if (BlendRunsUseAvx2()) return SampleBilinearRunAvx2(out, count, s, u, v, du, dv);
#endif
  for (int32_t k = 0; k < count; ++k, u += du, v += dv) out[k] = SampleBilinearFast(s, u, v);
}

void SampleBilinearRows(uint32_t* const* out, const int32_t* count, int32_t rows, const Raster& s, double* u, double* v,
                        double du, double dv) {
  if (rows <= 0) return;
#if defined(VARN_HAVE_AVX2_RUNS)
  if (BlendRunsUseAvx2() && SampleBilinearRowsAvx2(out, count, rows, s, u, v, du, dv)) return;
#endif
  // Every row moves on by the longest count rounded up to eight, as the AVX2 row form does, so
  // positions match whichever path runs.
  int32_t most = 0;
  for (int32_t r = 0; r < rows; ++r) most = std::max(most, count[r]);
  const int32_t steps = (most + 7) / 8 * 8;
  for (int32_t r = 0; r < rows; ++r) {
    SampleBilinearRun(out[r], count[r], s, u[r], v[r], du, dv);
    for (int32_t k = count[r]; k < steps; ++k) {
      u[r] += du;
      v[r] += dv;
    }
  }
}
