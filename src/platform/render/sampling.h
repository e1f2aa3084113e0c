// Reading source pixels for the rasteriser: a source as a raw raster, and
// the bilinear sampler's fast form, one pixel at a time or along a run.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/render/surface.h"

// floor(x) without a library call, the same value for every double.
inline double FloorExact(double x) {
  if (!(std::fabs(x) < 4503599627370496.0)) return std::floor(x);  // 2^52: already whole, or not finite
  const double t = static_cast<double>(static_cast<int64_t>(x));
  return t - static_cast<double>(t > x);
}

// A source's pixels as a raw raster (view origin, row pitch, size). Sources
// are at most kPlatformMaxImageSide pixels a side, so an index
// row * stride + column fits in 31 bits.
struct Raster {
  const uint32_t* base = nullptr;
  size_t stride = 0;
  int32_t width = 0, height = 0;
};

inline Raster RasterOf(const SurfaceView& s) {
  Raster r;
  r.stride = static_cast<size_t>(s.store->width);
  r.base = s.store->pixels.data() + static_cast<size_t>(s.y) * r.stride + static_cast<size_t>(s.x);
  r.width = s.width;
  r.height = s.height;
  return r;
}

// The bilinear sample at source position (u, v) (pixel centres at +0.5),
// edges clamped; colours weighed by alpha so that transparent texels do not
// bleed. The general per-pixel path's form, with 64-bit divisions.
uint32_t SampleBilinear(const SurfaceView& s, double u, double v);

// SampleBilinear's result, computed without 64-bit
// divisions: the weights add up to 65536, so with four equal alphas the
// quotient is a shift; else the quotient n / a (n < 2^32, a < 2^24) goes
// through a double reciprocal, which is off by less than 2^-43 while a
// fraction is at least 2^-24 from the next whole number, so the nudged
// truncation is the exact floor.
__attribute__((always_inline)) inline uint32_t SampleBilinearFast(const Raster& s, double u, double v) {
  const double fu = u - 0.5, fv = v - 0.5;
  const double flu = FloorExact(fu), flv = FloorExact(fv);
  const int32_t x0 = static_cast<int32_t>(flu), y0 = static_cast<int32_t>(flv);
  const uint32_t wx = static_cast<uint32_t>((fu - flu) * 256.0), wy = static_cast<uint32_t>((fv - flv) * 256.0);
  const int32_t xa = std::clamp(x0, 0, s.width - 1), xb = std::clamp(x0 + 1, 0, s.width - 1);
  const int32_t ya = std::clamp(y0, 0, s.height - 1), yb = std::clamp(y0 + 1, 0, s.height - 1);
  const uint32_t* rowA = s.base + static_cast<size_t>(ya) * s.stride;
  const uint32_t* rowB = s.base + static_cast<size_t>(yb) * s.stride;
  const uint32_t p0 = rowA[xa], p1 = rowA[xb], p2 = rowB[xa], p3 = rowB[xb];
  const uint32_t w0 = (256 - wx) * (256 - wy), w1 = wx * (256 - wy), w2 = (256 - wx) * wy, w3 = wx * wy;
  const uint32_t a0 = PixelA(p0), a1 = PixelA(p1), a2 = PixelA(p2), a3 = PixelA(p3);
  if (a0 == a1 && a1 == a2 && a2 == a3) {
    if (!a0) return 0;
    auto channel = [&](uint32_t shift) {
      const uint32_t sum = w0 * ((p0 >> shift) & 0xFF) + w1 * ((p1 >> shift) & 0xFF) + w2 * ((p2 >> shift) & 0xFF) +
                           w3 * ((p3 >> shift) & 0xFF);
      return (sum + 32768) >> 16;
    };
    return PackPixel(channel(0), channel(8), channel(16), a0);
  }
  const uint32_t wa0 = w0 * a0, wa1 = w1 * a1, wa2 = w2 * a2, wa3 = w3 * a3;
  const uint32_t a = wa0 + wa1 + wa2 + wa3;  // <= 65536 * 255
  if (!a) return 0;
  const double reciprocal = 1.0 / static_cast<double>(a);
  const uint32_t half = a / 2;
  auto channel = [&](uint32_t shift) {
    // <= 65536 * 255 * 255 + a / 2 < 2^32
    const uint32_t n = wa0 * ((p0 >> shift) & 0xFF) + wa1 * ((p1 >> shift) & 0xFF) + wa2 * ((p2 >> shift) & 0xFF) +
                       wa3 * ((p3 >> shift) & 0xFF) + half;
    return static_cast<uint32_t>(static_cast<double>(n) * reciprocal + 0x1p-30);
  };
  return PackPixel(channel(0), channel(8), channel(16), (a + 32768) >> 16);
}

// SampleBilinearFast at `count` positions along a run into `out`: the first
// at (u, v), each next one a step (du, dv) on, the positions added up one
// by one as a pixel loop would. Leaves u and v at the position after the
// run. Eight samples at a time where the processor has AVX2.
void SampleBilinearRun(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv);

// SampleBilinearRun for up to eight rows at once (`rows` of them): row r
// takes count[r] samples into out[r] from (u[r], v[r]) on, all with the
// same steps. Each out[r] must have room for the largest count rounded up
// to a multiple of eight, and every row's position moves on by that many
// steps. The rows' samples and positions are the same bits as one
// SampleBilinearRun a row.
void SampleBilinearRows(uint32_t* const* out, const int32_t* count, int32_t rows, const Raster& s, double* u, double* v,
                        double du, double dv);
