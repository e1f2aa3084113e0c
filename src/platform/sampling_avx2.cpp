// The AVX2 bilinear sampler: SampleBilinearFast's arithmetic on eight
// positions at a time (coordinates four to a register as doubles, the rest
// eight to a register as 32-bit integers). Every operation is the scalar
// one lane by lane (the same roundings, no fused multiply-add), so the
// samples are the same bits.
#include "platform/sampling_avx2.h"

#if defined(VARN_HAVE_AVX2_RUNS)

#include "platform/avx2_lanes.h"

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
VARN_AVX2 inline __m256i Weighed(const __m256i (&p)[4], const __m256i (&w)[4]) {
  const __m256i byte = _mm256_set1_epi32(0xFF);
  __m256i sum = _mm256_mullo_epi32(w[0], _mm256_and_si256(_mm256_srli_epi32(p[0], kShift), byte));
  for (int i = 1; i < 4; ++i)
    sum = _mm256_add_epi32(sum, _mm256_mullo_epi32(w[i], _mm256_and_si256(_mm256_srli_epi32(p[i], kShift), byte)));
  return sum;
}

// Truncated n * reciprocal + 2^-30 for unsigned 32-bit n, four lanes.
VARN_AVX2 inline __m128i Quotient4(__m128i n, __m256d reciprocal) {
  // n read as signed with its top bit flipped, then 2^31 added back: exact.
  const __m256d value = _mm256_add_pd(_mm256_cvtepi32_pd(_mm_xor_si128(n, _mm_set1_epi32(INT32_MIN))),
                                      _mm256_set1_pd(2147483648.0));
  return _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(value, reciprocal), _mm256_set1_pd(0x1p-30)));
}

VARN_AVX2 inline __m256i Quotient(__m256i n, __m256d reciprocalLow, __m256d reciprocalHigh) {
  return Join(Quotient4(_mm256_castsi256_si128(n), reciprocalLow),
              Quotient4(_mm256_extracti128_si256(n, 1), reciprocalHigh));
}

VARN_AVX2 inline __m256i Pack(__m256i r, __m256i g, __m256i b, __m256i a) {
  return _mm256_or_si256(_mm256_or_si256(r, _mm256_slli_epi32(g, 8)),
                         _mm256_or_si256(_mm256_slli_epi32(b, 16), _mm256_slli_epi32(a, 24)));
}

// Samples whose four texels share one alpha: the weights add up to 65536,
// so a shift divides.
VARN_AVX2 inline __m256i SameAlphaSamples(const __m256i (&p)[4], const __m256i (&w)[4], __m256i alpha) {
  const __m256i round = _mm256_set1_epi32(32768);
  const __m256i samples = Pack(_mm256_srli_epi32(_mm256_add_epi32(Weighed<0>(p, w), round), 16),
                               _mm256_srli_epi32(_mm256_add_epi32(Weighed<8>(p, w), round), 16),
                               _mm256_srli_epi32(_mm256_add_epi32(Weighed<16>(p, w), round), 16), alpha);
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(alpha, _mm256_setzero_si256()), samples);
}

// Samples of texels with differing alphas: colours weighed by alpha, divided
// through the reciprocal of the total weight.
VARN_AVX2 inline __m256i MixedAlphaSamples(const __m256i (&p)[4], const __m256i (&w)[4], const __m256i (&alpha)[4]) {
  const __m256i wa[4] = {_mm256_mullo_epi32(w[0], alpha[0]), _mm256_mullo_epi32(w[1], alpha[1]),
                         _mm256_mullo_epi32(w[2], alpha[2]), _mm256_mullo_epi32(w[3], alpha[3])};
  const __m256i total = _mm256_add_epi32(_mm256_add_epi32(wa[0], wa[1]), _mm256_add_epi32(wa[2], wa[3]));
  const __m256i halfTotal = _mm256_srli_epi32(total, 1);
  const __m256d unit = _mm256_set1_pd(1.0);
  // Lanes with no weight divide by zero here; they are cleared below.
  const __m256d reciprocalLow = _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_castsi256_si128(total)));
  const __m256d reciprocalHigh = _mm256_div_pd(unit, _mm256_cvtepi32_pd(_mm256_extracti128_si256(total, 1)));
  const __m256i samples =
      Pack(Quotient(_mm256_add_epi32(Weighed<0>(p, wa), halfTotal), reciprocalLow, reciprocalHigh),
           Quotient(_mm256_add_epi32(Weighed<8>(p, wa), halfTotal), reciprocalLow, reciprocalHigh),
           Quotient(_mm256_add_epi32(Weighed<16>(p, wa), halfTotal), reciprocalLow, reciprocalHigh),
           _mm256_srli_epi32(_mm256_add_epi32(total, _mm256_set1_epi32(32768)), 16));
  return _mm256_andnot_si256(_mm256_cmpeq_epi32(total, _mm256_setzero_si256()), samples);
}

// Eight samples at the coordinates (u, v).
VARN_AVX2 __m256i SampleEight(const Raster& s, __m256d uLow, __m256d uHigh, __m256d vLow, __m256d vHigh) {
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
  const __m256i alpha[4] = {_mm256_srli_epi32(p[0], 24), _mm256_srli_epi32(p[1], 24), _mm256_srli_epi32(p[2], 24),
                            _mm256_srli_epi32(p[3], 24)};

  // Each form is worked out only when some lane takes it.
  const __m256i equal = _mm256_and_si256(
      _mm256_cmpeq_epi32(alpha[0], alpha[1]),
      _mm256_and_si256(_mm256_cmpeq_epi32(alpha[1], alpha[2]), _mm256_cmpeq_epi32(alpha[2], alpha[3])));
  const int32_t equalLanes = _mm256_movemask_ps(_mm256_castsi256_ps(equal));
  __m256i same = _mm256_setzero_si256(), mixed = _mm256_setzero_si256();
  if (equalLanes != 0) same = SameAlphaSamples(p, w, alpha[0]);
  if (equalLanes != 0xFF) mixed = MixedAlphaSamples(p, w, alpha);
  return _mm256_blendv_epi8(mixed, same, equal);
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

}  // namespace

void SampleBilinearRunAvx2(uint32_t* out, int32_t count, const Raster& s, double& u, double& v, double du, double dv) {
  Run(out, count, s, u, v, du, dv);
}

#endif
