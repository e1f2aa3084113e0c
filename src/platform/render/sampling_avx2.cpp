// The AVX2 bilinear sampler: SampleBilinearFast's samples at eight
// positions at a time (coordinates four to a register as doubles, the rest
// eight to a register as 32-bit integers). The positions and weights take
// the scalar operations lane by lane (the same roundings, no fused
// multiply-add); the weighed division is exact in another way (a float
// quotient mended by its integer remainder), so the samples are the same
// bits.
#include "platform/render/sampling_avx2.h"

#if defined(VARN_HAVE_AVX2_RUNS)

#include <algorithm>

#include "platform/render/avx2_lanes.h"

namespace {

VARN_AVX2 inline __m256i Join(__m128i low, __m128i high) {
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// floor(c - 0.5) and the truncated (c - 0.5 - floor) * 256 of eight
// coordinates (four in each register).
struct Grid {
  __m256i whole, fraction;
};

VARN_AVX2 inline Grid GridOf(__m256d low, __m256d high) {
  const __m256d half = _mm256_set1_pd(0.5), scale = _mm256_set1_pd(256.0);
  const __m256d fl = _mm256_sub_pd(low, half), fh = _mm256_sub_pd(high, half);
  const __m256d wl = _mm256_floor_pd(fl), wh = _mm256_floor_pd(fh);
  return {Join(_mm256_cvttpd_epi32(wl), _mm256_cvttpd_epi32(wh)),
          Join(_mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(fl, wl), scale)),
               _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(fh, wh), scale)))};
}

VARN_AVX2 inline __m256i Clamp(__m256i x, __m256i highest) {
  return _mm256_min_epi32(_mm256_max_epi32(x, _mm256_setzero_si256()), highest);
}

// The sum over the four texels of weight times the channel at kShift.
template <int kShift>
VARN_AVX2 inline __m256i Weighed(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i w0, __m256i w1, __m256i w2,
                                 __m256i w3) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  const __m256i s0 = _mm256_mullo_epi32(w0, _mm256_and_si256(_mm256_srli_epi32(p0, kShift), byte));
  const __m256i s1 = _mm256_mullo_epi32(w1, _mm256_and_si256(_mm256_srli_epi32(p1, kShift), byte));
  const __m256i s2 = _mm256_mullo_epi32(w2, _mm256_and_si256(_mm256_srli_epi32(p2, kShift), byte));
  const __m256i s3 = _mm256_mullo_epi32(w3, _mm256_and_si256(_mm256_srli_epi32(p3, kShift), byte));
  return _mm256_add_epi32(_mm256_add_epi32(s0, s1), _mm256_add_epi32(s2, s3));
}

VARN_AVX2 inline __m256i Pack(__m256i r, __m256i g, __m256i b, __m256i a) {
  return _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                         _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
}

// Samples whose four texels share one alpha: the weights add up to 65536,
// so a shift divides.
VARN_AVX2 inline __m256i SameAlphaSamples(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i w0, __m256i w1,
                                          __m256i w2, __m256i w3, __m256i alpha) {
  const __m256i round = _mm256_set1_epi32(32768);
  const __m256i r = _mm256_srli_epi32(_mm256_add_epi32(Weighed<0>(p0, p1, p2, p3, w0, w1, w2, w3), round), 16);
  const __m256i g = _mm256_srli_epi32(_mm256_add_epi32(Weighed<8>(p0, p1, p2, p3, w0, w1, w2, w3), round), 16);
  const __m256i b = _mm256_srli_epi32(_mm256_add_epi32(Weighed<16>(p0, p1, p2, p3, w0, w1, w2, w3), round), 16);
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), Pack(r, g, b, alpha));
}

// floor(n / total) for unsigned 32-bit n and 0 < total < 2^24 with
// n / total < 257: the float quotient is within 1e-4 of the true one, so its
// truncation is off by at most one, which the exact remainder n - q * total
// (taken modulo 2^32, its true value lies in [-total, 2 * total)) mends.
VARN_AVX2 inline __m256i Quotient(__m256i n, __m256i total, __m256 reciprocal) {
  // n read as signed, plus 2^32 where that is negative.
  const __m256 value =
      _mm256_add_ps(_mm256_cvtepi32_ps(n),
                    _mm256_blendv_ps(_mm256_setzero_ps(), _mm256_set1_ps(4294967296.0f), _mm256_castsi256_ps(n)));
  const __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(value, reciprocal));
  const __m256i rest = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, total));
  const __m256i below = _mm256_cmpgt_epi32(_mm256_setzero_si256(), rest);                         // -1: one less
  const __m256i above = _mm256_cmpgt_epi32(rest, _mm256_sub_epi32(total, _mm256_set1_epi32(1)));  // -1: one more
  return _mm256_sub_epi32(_mm256_add_epi32(q, below), above);
}

// Samples of texels with any alphas: colours weighed by alpha, divided by
// the total weight (with equal alphas this is the shift form's result).
VARN_AVX2 inline __m256i MixedAlphaSamples(__m256i p0, __m256i p1, __m256i p2, __m256i p3, __m256i w0, __m256i w1,
                                           __m256i w2, __m256i w3) {
  const __m256i wa0 = _mm256_mullo_epi32(w0, _mm256_srli_epi32(p0, 24));
  const __m256i wa1 = _mm256_mullo_epi32(w1, _mm256_srli_epi32(p1, 24));
  const __m256i wa2 = _mm256_mullo_epi32(w2, _mm256_srli_epi32(p2, 24));
  const __m256i wa3 = _mm256_mullo_epi32(w3, _mm256_srli_epi32(p3, 24));
  const __m256i total = _mm256_add_epi32(_mm256_add_epi32(wa0, wa1), _mm256_add_epi32(wa2, wa3));
  const __m256i halfTotal = _mm256_srli_epi32(total, 1);
  // Lanes with no weight divide by zero here; they are cleared below.
  const __m256 reciprocal = _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(total));
  const __m256i r =
      Quotient(_mm256_add_epi32(Weighed<0>(p0, p1, p2, p3, wa0, wa1, wa2, wa3), halfTotal), total, reciprocal);
  const __m256i g =
      Quotient(_mm256_add_epi32(Weighed<8>(p0, p1, p2, p3, wa0, wa1, wa2, wa3), halfTotal), total, reciprocal);
  const __m256i b =
      Quotient(_mm256_add_epi32(Weighed<16>(p0, p1, p2, p3, wa0, wa1, wa2, wa3), halfTotal), total, reciprocal);
  const __m256i samples = Pack(r, g, b, _mm256_srli_epi32(_mm256_add_epi32(total, _mm256_set1_epi32(32768)), 16));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(total, _mm256_setzero_si256()), samples);
}

// Eight samples at the coordinates (u, v).
VARN_AVX2 __attribute__((always_inline)) inline __m256i SampleEight(const Raster& s, __m256d uLow, __m256d uHigh,
                                                                    __m256d vLow, __m256d vHigh) {
  const Grid gu = GridOf(uLow, uHigh), gv = GridOf(vLow, vHigh);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i lastX = _mm256_set1_epi32(s.width - 1), lastY = _mm256_set1_epi32(s.height - 1);
  // Rows, strides (at most kPlatformMaxImageSide) and the weights' factors
  // (at most 256) fit in the low 16 bits of their lanes, so one
  // multiply-add of 16-bit halves gives the 32-bit product.
  const __m256i stride = _mm256_set1_epi32(static_cast<int32_t>(s.stride));
  const __m256i rowA = _mm256_madd_epi16(Clamp(gv.whole, lastY), stride);
  const __m256i rowB = _mm256_madd_epi16(Clamp(_mm256_add_epi32(gv.whole, one), lastY), stride);
  __m256i p[4];
  if (s.width >= 2) {
    // The two texels of a row are neighbours in memory: one 64-bit load
    // from clamp(x0, 0, width - 2) takes both, and where x0 lies past
    // either edge, the clamped pair's texel there stands for both.
    const __m256i start = Clamp(gu.whole, _mm256_set1_epi32(s.width - 2));
    const __m256i before = _mm256_cmpgt_epi32(_mm256_setzero_si256(), gu.whole);
    const __m256i after = _mm256_cmpgt_epi32(gu.whole, _mm256_set1_epi32(s.width - 2));
    FetchPairs(s.base, _mm256_add_epi32(rowA, start), p[0], p[1]);
    FetchPairs(s.base, _mm256_add_epi32(rowB, start), p[2], p[3]);
    for (int i = 0; i < 4; i += 2) {
      const __m256i left = p[i], right = p[i + 1];
      p[i] = _mm256_blendv_epi8(left, right, after);
      p[i + 1] = _mm256_blendv_epi8(right, left, before);
    }
  } else {
    const __m256i xa = Clamp(gu.whole, lastX), xb = Clamp(_mm256_add_epi32(gu.whole, one), lastX);
    p[0] = FetchTexels(s.base, _mm256_add_epi32(rowA, xa));
    p[1] = FetchTexels(s.base, _mm256_add_epi32(rowA, xb));
    p[2] = FetchTexels(s.base, _mm256_add_epi32(rowB, xa));
    p[3] = FetchTexels(s.base, _mm256_add_epi32(rowB, xb));
  }
  const __m256i full = _mm256_set1_epi32(256);
  const __m256i ix = _mm256_sub_epi32(full, gu.fraction), iy = _mm256_sub_epi32(full, gv.fraction);
  const __m256i w[4] = {_mm256_madd_epi16(ix, iy), _mm256_madd_epi16(gu.fraction, iy),
                        _mm256_madd_epi16(ix, gv.fraction), _mm256_madd_epi16(gu.fraction, gv.fraction)};
  // One form for all eight lanes: the shift where the texels of every lane
  // share one alpha, else the division, which gives the same where they do.
  const __m256i a0 = _mm256_srli_epi32(p[0], 24);
  const __m256i same = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(p[1], 24), a0),
                                                         _mm256_cmpeq_epi32(_mm256_srli_epi32(p[2], 24), a0)),
                                        _mm256_cmpeq_epi32(_mm256_srli_epi32(p[3], 24), a0));
  if (_mm256_movemask_ps(_mm256_castsi256_ps(same)) == 0xFF)
    return SameAlphaSamples(p[0], p[1], p[2], p[3], w[0], w[1], w[2], w[3], a0);
  return MixedAlphaSamples(p[0], p[1], p[2], p[3], w[0], w[1], w[2], w[3]);
}

VARN_AVX2 void Run(uint32_t* out, int32_t count, const Raster& s, double& uInOut, double& vInOut, double du,
                   double dv) {
  // Locals, so that the stores of samples need not be ordered with them.
  double u = uInOut, v = vInOut;
  int32_t k = 0;
  // The row products below are 16-bit multiplies: larger sources (never
  // made by the loaders) sample one pixel at a time.
  const int32_t vectorCount = s.stride > 32767 || s.height > 32767 ? 0 : count;
  for (; k + 8 <= vectorCount; k += 8) {
    // The positions are added up one by one, as the pixel loop does, and
    // joined into vectors in registers (a vector load of scalars just
    // stored waits for the stores to leave the store buffer).
    __m256d uv[2], vv[2];
    for (int32_t half = 0; half < 2; ++half) {
      __m128d up[2], vp[2];
      for (int32_t pair = 0; pair < 2; ++pair) {
        const double u0 = u, v0 = v;
        u += du;
        v += dv;
        up[pair] = _mm_unpacklo_pd(_mm_set_sd(u0), _mm_set_sd(u));
        vp[pair] = _mm_unpacklo_pd(_mm_set_sd(v0), _mm_set_sd(v));
        u += du;
        v += dv;
      }
      uv[half] = _mm256_insertf128_pd(_mm256_castpd128_pd256(up[0]), up[1], 1);
      vv[half] = _mm256_insertf128_pd(_mm256_castpd128_pd256(vp[0]), vp[1], 1);
    }
    Store8(out + k, SampleEight(s, uv[0], uv[1], vv[0], vv[1]));
  }
  for (; k < count; ++k, u += du, v += dv) out[k] = SampleBilinearFast(s, u, v);
  uInOut = u;
  vInOut = v;
}

// The eight rows of an 8 x 8 block of samples taken column by column:
// samples[j] holds step j of every row, afterwards samples[r] holds the
// eight steps of row r.
VARN_AVX2 inline void Transpose(__m256i (&samples)[8]) {
  __m256i a[8], b[8];
  for (int32_t i = 0; i < 8; i += 2) {
    a[i] = _mm256_unpacklo_epi32(samples[i], samples[i + 1]);
    a[i + 1] = _mm256_unpackhi_epi32(samples[i], samples[i + 1]);
  }
  for (int32_t i = 0; i < 8; i += 4) {
    b[i] = _mm256_unpacklo_epi64(a[i], a[i + 2]);
    b[i + 1] = _mm256_unpackhi_epi64(a[i], a[i + 2]);
    b[i + 2] = _mm256_unpacklo_epi64(a[i + 1], a[i + 3]);
    b[i + 3] = _mm256_unpackhi_epi64(a[i + 1], a[i + 3]);
  }
  for (int32_t i = 0; i < 4; ++i) {
    samples[i] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x20);
    samples[i + 4] = _mm256_permute2x128_si256(b[i], b[i + 4], 0x31);
  }
}

VARN_AVX2 void Rows(uint32_t* const* out, const int32_t* count, int32_t rows, const Raster& s, double* u, double* v,
                    double du, double dv) {
  int32_t most = 0;
  for (int32_t r = 0; r < rows; ++r) most = std::max(most, count[r]);
  const int32_t steps = (most + 7) / 8 * 8;
  // Lanes past the rows given repeat the first row into a spare block.
  alignas(32) double ul[8], vl[8];
  uint32_t spare[8];
  uint32_t* target[8];
  size_t advance[8];
  for (int32_t r = 0; r < 8; ++r) {
    const bool real = r < rows;
    ul[r] = u[real ? r : 0];
    vl[r] = v[real ? r : 0];
    target[r] = real ? out[r] : spare;
    advance[r] = real ? 8 : 0;
  }
  // Each lane adds its row's positions up one by one, as the pixel loop
  // does; the rows' additions run side by side instead of one after another.
  __m256d u0 = _mm256_load_pd(ul), u1 = _mm256_load_pd(ul + 4);
  __m256d v0 = _mm256_load_pd(vl), v1 = _mm256_load_pd(vl + 4);
  const __m256d stepU = _mm256_set1_pd(du), stepV = _mm256_set1_pd(dv);
  for (int32_t k = 0; k < steps; k += 8) {
    // Steps past the longest row (in the last block) are not sampled.
    const int32_t block = std::min(8, most - k);
    __m256i samples[8];
    for (int32_t j = 0; j < 8; ++j) {
      samples[j] = j < block ? SampleEight(s, u0, u1, v0, v1) : _mm256_setzero_si256();
      u0 = _mm256_add_pd(u0, stepU);
      u1 = _mm256_add_pd(u1, stepU);
      v0 = _mm256_add_pd(v0, stepV);
      v1 = _mm256_add_pd(v1, stepV);
    }
    Transpose(samples);
    for (int32_t r = 0; r < 8; ++r) {
      Store8(target[r], samples[r]);
      target[r] += advance[r];
    }
  }
  _mm256_store_pd(ul, u0);
  _mm256_store_pd(ul + 4, u1);
  _mm256_store_pd(vl, v0);
  _mm256_store_pd(vl + 4, v1);
  for (int32_t r = 0; r < rows; ++r) {
    u[r] = ul[r];
    v[r] = vl[r];
  }
}

}  // namespace

bool SampleBilinearRowsAvx2(uint32_t* const* out, const int32_t* count, int32_t rows, const Raster& s, double* u,
                            double* v, double du, double dv) {
  // The row products are 16-bit multiplies: larger sources (never made by
  // the loaders) take the one-row form.
  if (s.stride > 32767 || s.height > 32767) return false;
  Rows(out, count, rows, s, u, v, du, dv);
  return true;
}

void SampleBilinearRunAvx2(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv) {
  Run(out, count, s, u, v, du, dv);
}

#endif
