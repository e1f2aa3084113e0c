// The alpha-blending run of the renderer's hot path, with SSE2 where the
// machine has it (every x86-64 does).
#include "platform/blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

#if defined(__SSE2__)
// round(x / 255) in each 16-bit lane, for x <= 65025.
inline __m128i Div255x8(__m128i x) {
  const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Blends two pixels held in the 16-bit lanes of s and d.
inline __m128i BlendTwo(__m128i s, __m128i d, __m128i param) {
  // Alpha of each pixel, spread over its four lanes.
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
  a = Div255x8(_mm_mullo_epi16(a, param));
  const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(s, a), _mm_mullo_epi16(d, ia)));
}
#endif

}  // namespace

void BlendAlphaRun(uint32_t* dst, const uint32_t* src, int32_t count, uint32_t param, uint32_t opaqueBits) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i p = _mm_set1_epi16(static_cast<int16_t>(param));
  const __m128i opaque = _mm_set1_epi32(static_cast<int32_t>(opaqueBits));
  const __m128i alphaOne = _mm_set1_epi32(static_cast<int32_t>(0xFF000000u));
  for (; i + 4 <= count; i += 4) {
    __m128i s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), opaque);
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
    __m128i lo = BlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), p);
    __m128i hi = BlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), alphaOne));
  }
#endif
  for (; i < count; ++i) BlendAlphaFast(dst[i], src[i] | opaqueBits, param);
}
