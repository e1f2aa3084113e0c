// The alpha-blending runs of the renderer's hot paths: AVX2 where the
// processor has it (blend_avx2.cpp), else SSE2 (every x86-64 has it), else
// the scalar BlendAlphaFast. Every run gives the bytes BlendAlphaFast gives,
// pixel for pixel.
#include <cstring>

#include "platform/render/blend.h"
#include "platform/render/blend_avx2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// round(x / 255) in each 16-bit lane, for x <= 65025: ((x + 128) * 257) >> 16,
// which is Div255's formula.
inline __m128i Div255x8(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// Blends two pixels held in the 16-bit lanes of s and d. With a full
// parameter the weight is the source alpha itself (Div255(a * 255) == a).
template <bool kFullParam>
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i param) {
  // Alpha of each pixel, spread over its four lanes.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  if (!kFullParam) a = Div255x8(_mm_mullo_epi16(a, param));
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}

// Four source pixels over four target pixels; the result is opaque.
template <bool kFullParam>
inline __m128i BlendFour(__m128i s, __m128i d, __m128i param) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = BlendTwo<kFullParam>(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), param);
  const __m128i hi = BlendTwo<kFullParam>(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), param);
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int32_t>(0xFF000000u)));
}

inline __m128i Load4(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store4(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

template <bool kFullParam>
int32_t AlphaRunSimd(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
  const __m128i p = _mm_set1_epi16(static_cast<int16_t>(param));
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(opaqueBits));
  int32_t i = 0;
  for (; i + 4 <= count; i += 4)
    Store4(dst + i, BlendFour<kFullParam>(_mm_or_si128(Load4(src + i), opaque), Load4(dst + i), p));
  return i;
}

template <bool kFullParam>
int32_t CoverageRunSimd(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param) {
  const __m128i p = _mm_set1_epi16(static_cast<int16_t>(param));
  const __m128i colour = _mm_set1_epi32(static_cast<int32_t>(rgb));
  const __m128i zero = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + i, 4);
    if (four == 0) continue;  // weight 0 leaves the target as it is
    if (kFullParam && four == 0xFFFFFFFFu) {
      Store4(dst + i, _mm_set1_epi32(static_cast<int32_t>(rgb | 0xFF000000u)));
      continue;
    }
    // Each coverage byte becomes the alpha byte of a pixel in the colour.
    const __m128i c = _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, _mm_cvtsi32_si128(static_cast<int>(four))));
    Store4(dst + i, BlendFour<kFullParam>(_mm_or_si128(c, colour), Load4(dst + i), p));
  }
  return i;
}

// Leaves uf and vf at the first pixel it did not do.
template <bool kFullParam>
int32_t NearestRunSimd(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t& uf, int64_t& vf,
                       int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  const __m128i p = _mm_set1_epi16(static_cast<int16_t>(param));
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(opaqueBits));
  int64_t u = uf, v = vf;
  auto texel = [&]() {
    const uint32_t t = texels[static_cast<size_t>(v >> 32) * stride + static_cast<size_t>(u >> 32)];
    u += du;
    v += dv;
    return static_cast<int32_t>(t);
  };
  int32_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const int32_t t0 = texel(), t1 = texel(), t2 = texel(), t3 = texel();
    const __m128i s = _mm_or_si128(_mm_set_epi32(t3, t2, t1, t0), opaque);
    Store4(dst + i, BlendFour<kFullParam>(s, Load4(dst + i), p));
  }
  uf = u;
  vf = v;
  return i;
}
#endif

bool gUseAvx2 = true;

// Whether the AVX2 runs may be used.
inline bool UseAvx2() {
#if defined(VARN_HAVE_AVX2_RUNS)
  return gUseAvx2 && BlendAvx2Available();
#else
  return false;
#endif
}

}  // namespace

void SetBlendRunsUseAvx2(bool on) { gUseAvx2 = on; }
bool BlendRunsUseAvx2() { return UseAvx2(); }

void BlendAlphaRun(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
#if defined(VARN_HAVE_AVX2_RUNS)
  if (UseAvx2()) return BlendAlphaRunAvx2(dst, src, count, param, opaqueBits);
#endif
  int32_t i = 0;
#if defined(__SSE2__)
  i = param == 255 ? AlphaRunSimd<true>(dst, src, count, param, opaqueBits)
                   : AlphaRunSimd<false>(dst, src, count, param, opaqueBits);
#endif
  for (; i < count; ++i) BlendAlphaFast(dst[i], src[i] | opaqueBits, param);
}

void BlendAlphaRect(uint32_t* dst, size_t dstStride, const uint32_t* src, size_t srcStride, int32_t width,
                    int32_t height, uint32_t param, uint32_t opaqueBits) {
#if defined(VARN_HAVE_AVX2_RUNS)
  if (UseAvx2()) return BlendAlphaRectAvx2(dst, dstStride, src, srcStride, width, height, param, opaqueBits);
#endif
  for (int32_t y = 0; y < height; ++y, dst += dstStride, src += srcStride)
    BlendAlphaRun(dst, src, width, param, opaqueBits);
}

void BlendCoverageRun(uint32_t* dst, const uint8_t* coverage, int32_t count, uint32_t rgb, uint32_t param) {
#if defined(VARN_HAVE_AVX2_RUNS)
  if (UseAvx2()) return BlendCoverageRunAvx2(dst, coverage, count, rgb, param);
#endif
  int32_t i = 0;
#if defined(__SSE2__)
  i = param == 255 ? CoverageRunSimd<true>(dst, coverage, count, rgb, param)
                   : CoverageRunSimd<false>(dst, coverage, count, rgb, param);
#endif
  for (; i < count; ++i)
    if (coverage[i]) BlendAlphaFast(dst[i], rgb | (uint32_t{coverage[i]} << 24), param);
}

void BlendNearestRun(uint32_t* dst, int32_t count, const uint32_t* texels, size_t stride, int64_t uf, int64_t vf,
                     int64_t du, int64_t dv, uint32_t param, uint32_t opaqueBits) {
  const NearestRunJob job{dst, count, uf, vf};
  BlendNearestRuns(&job, 1, texels, stride, du, dv, param, opaqueBits);
}

void BlendNearestRuns(const NearestRunJob* jobs, int32_t jobCount, const uint32_t* texels, size_t stride, int64_t du,
                      int64_t dv, uint32_t param, uint32_t opaqueBits) {
#if defined(VARN_HAVE_AVX2_RUNS)
  if (UseAvx2()) return BlendNearestRunsAvx2(jobs, jobCount, texels, stride, du, dv, param, opaqueBits);
#endif
  for (int32_t k = 0; k < jobCount; ++k) {
    uint32_t* dst = jobs[k].dst;
    const int32_t count = jobs[k].count;
    int64_t uf = jobs[k].uf, vf = jobs[k].vf;
    int32_t i = 0;
#if defined(__SSE2__)
    i = param == 255 ? NearestRunSimd<true>(dst, count, texels, stride, uf, vf, du, dv, param, opaqueBits)
                     : NearestRunSimd<false>(dst, count, texels, stride, uf, vf, du, dv, param, opaqueBits);
#endif
    for (; i < count; ++i, uf += du, vf += dv)
      BlendAlphaFast(
          dst[i], texels[static_cast<size_t>(vf >> 32) * stride + static_cast<size_t>(uf >> 32)] | opaqueBits, param);
  }
}
